#pragma once
// Extracting a ZIP archive below a folder. An archive is outside input:
// every stored name is checked before anything is written, and nothing
// outside the folder is ever created, replaced or followed.
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"

namespace rav {

inline constexpr const char* kFaultyArchive = "Faulty ZIP archive";

// A failure to extract, with the archive library's message, or
// "Faulty ZIP archive" for an entry that may not be extracted: a name that
// is absolute, carries a drive letter or climbs out with "..", and entries
// that are symbolic links or other special files.
class ArchiveError : public Error {
 public:
  explicit ArchiveError(const std::string& message) : Error(message) {}
};

// A failure of the disk, not of the archive: the archive's file could not
// be opened, or a file or folder of the extraction not written (a full
// disk, a name taken by a folder). The archive itself may be sound. The
// message is the system's, followed by the path in parentheses.
class ExtractDiskError : public ArchiveError {
 public:
  explicit ExtractDiskError(const FileError& failure);
};

// Which entries to extract, by their path below the folder; every entry
// of the archive is checked all the same.
using EntryFilter = std::function<bool(const std::vector<std::string>& components, bool folder)>;

// Extracts every entry of the archive (or those Wanted) below Folder
// (which must exist), creating sub-folders as the stored names require
// (both "/" and "\" separate them) and replacing files of the same name;
// each file takes its entry's modification time. Returns the names the
// extraction wrote at the top of Folder, in archive order. Throws
// ArchiveError; on a failure what the extraction added at the top of
// Folder is removed again.
std::vector<std::string> ExtractArchiveReportingCause(const std::string& archivePath, const std::string& folder,
                                                      FileSystem& files = SystemFiles(),
                                                      const EntryFilter& wanted = {});

// The same, with every failure of the archive reported as one ArchiveError
// whose message is "Faulty ZIP archive"; a failure of the disk is thrown as
// it is.
std::vector<std::string> ExtractArchive(const std::string& archivePath, const std::string& folder,
                                        FileSystem& files = SystemFiles(), const EntryFilter& wanted = {});

// The paths of the archive's files below the folder it would be extracted
// into, checked as for an extraction; throws "Faulty ZIP archive", or
// ExtractDiskError when the archive's file cannot be opened.
std::vector<std::vector<std::string>> ArchiveFilePaths(const std::string& archivePath,
                                                       FileSystem& files = SystemFiles());

}  // namespace rav
