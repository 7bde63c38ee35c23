#pragma once
// Moving whole archives: a copy into the backup folder, an export to
// another folder, and the deletion of a chosen archive.
#include <string>

#include "platform/file_system.h"
#include "platform/trash.h"

namespace rav {

inline constexpr const char* kZipAdded = "ZIP file added";
inline constexpr const char* kZipFailed = "ZIP file failed";
inline constexpr const char* kCopyComplete = "Copy complete";
inline constexpr const char* kDeleteFailed = "Delete failed";

// Copies File into BackupFolder under its own name, replacing a file of that
// name and keeping the file's time. Returns the result line; a failure
// (Reason receives the system's message and the path) leaves the backup
// folder as it was.
std::string AddZipToBackups(const std::string& file, const std::string& backupFolder, std::string* reason = nullptr,
                            FileSystem& files = SystemFiles());

// Where an export of Archive into Folder goes: Folder and the archive's
// file name, with one separator between them (also for a root folder).
std::string ExportTarget(const std::string& archive, const std::string& folder);

// Copies Archive into Folder, replacing a file of that name and keeping the
// file's time; returns the path written. Throws FileError with the system's
// message and the path; on a failure Folder is as it was.
std::string ExportArchive(const std::string& archive, const std::string& folder, FileSystem& files = SystemFiles());

// Deletes the archive file at Path for good; false when it could not be
// deleted.
bool DeleteArchive(const std::string& path, FileSystem& files = SystemFiles());

// Moves the archive file at Path into the desktop's trash. Not moved, with
// a reason, when Path is no plain file or no trash can be had; a deletion
// then asks before DeleteArchive removes it for good.
TrashResult TrashArchive(const std::string& path, FileSystem& files = SystemFiles(),
                         TrashPlaces& places = SystemTrashPlaces());

// "oak.tav(250314-0930).zip was moved to the trash: /home/ann/.local/share/Trash/files/oak.tav(250314-0930).zip"
std::string TrashedText(const std::string& archive, const std::string& trashedAs);
// The question before a deletion for good, naming why there is no trash.
std::string NoTrashText(const std::string& archive, const std::string& reason);

}  // namespace rav
