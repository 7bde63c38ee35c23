#pragma once
// Putting an archive back into the open database folder, whole or only its
// control.ged, through a temporary folder "Temp" inside the database folder.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/prompter.h"

namespace rav {

inline constexpr const char* kTempFolderName = "Temp";
inline constexpr int kBackupHelpContext = 100;

// The temporary folder of a database folder, as named on the disk whatever
// its letter case ("TEMP" in a copy from Windows).
std::string TempFolderOf(FileSystem& files, const std::string& dbFolder);

enum class RestoreResult {
  Restored,          // the caller reopens the database (ReopenDatabase)
  Failed,            // control.ged only: the archive holds none (the user was told)
  FaultyArchive,     // the archive could not be extracted ("Faulty ZIP archive")
  NoDatabaseFolder,  // the archive holds no folder named like a database
  CountsDiffer,      // control.ged only: the record-type counts differ
};

// The number of plain "*.ind" files in Folder.
uint16_t CountIndexFiles(const std::string& folder, FileSystem& files = SystemFiles());

// Deletes the plain files directly inside Folder, ignoring single failures;
// true when there was at least one. Sub-folders are never touched.
bool DeleteFolderFiles(const std::string& folder, FileSystem& files = SystemFiles());

// The first folder in Folder whose name matches the database folder mask
// "*.t*", in the file system's order.
std::optional<std::string> FindDatabaseFolder(const std::string& folder, FileSystem& files = SystemFiles());

// Restores the archive into DBFolder. A full restore puts every file of the
// archive's database folder in place of the database's file of that name,
// all of them or, when one cannot be, none; the files take the time of the
// restore. With ControlGedOnly only control.ged is extracted, and with
// equal record-type counts it replaces the database's (keeping the
// archived file's time), its SIZE lines are reset and lists.dat is emptied.
// Tells the user of a faulty archive, of a missing database folder or
// control.ged and of different counts through Prompter. Every other failure
// throws InOutError, "Restore failed: " and the system's message with the
// path; the database folder is then as it was and the temporary folder is
// gone (unless it could not be made or is not a real folder).
RestoreResult RestoreFromArchive(const std::string& dbFolder, const std::string& archivePath, bool controlGedOnly,
                                 Prompter& prompter, FileSystem& files = SystemFiles());

}  // namespace rav
