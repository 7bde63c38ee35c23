#pragma once
// Writing a database folder into one ZIP archive: the database's own files,
// under a single folder named like the database folder, so that a restore
// or an import finds the database folder again.
#include <ctime>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace rav {

// The record types of a folder as its index files show them, in the file
// system's order: names of plain "*.ind" files of the form word.word.
std::vector<std::string> ListRecordTypes(const std::string& folder);

struct ArchiveItem {
  std::string StoredName;  // e.g. "oak.tav\control.ged"
  std::string DiskPath;
};

// What a back-up of DBFolder stores, in order: control.ged and lists.dat
// always, Local.ini when present, then each record type's .dat, .ind and
// .spc files that exist. Stored names carry a backslash and the fixed
// letter case of the fixed names and extensions.
std::vector<ArchiveItem> BackupItems(const std::string& dbFolder, FileSystem& files = SystemFiles());

// Writes the archive of DBFolder into BackupFolder, named after the folder,
// When and FaultMark, replacing an archive of that name; returns its path.
// Throws rav::Error with the system's or the archive library's message and
// the path when a file cannot be read or the archive cannot be written; a
// failed back-up leaves no archive, and any earlier archive of the same
// name as it was.
std::string SaveAsZip(const std::string& dbFolder, const std::string& backupFolder, char faultMark, const std::tm& when,
                      FileSystem& files = SystemFiles());

// Writes Items into a new archive at ArchivePath (the work behind
// SaveAsZip): built whole in memory, then put in place as one file. Each
// file is deflated on a worker thread, at zlib's default level (6), and
// stored when deflating does not make it smaller.
void WriteArchive(const std::string& archivePath, const std::vector<ArchiveItem>& items,
                  FileSystem& files = SystemFiles());

}  // namespace rav
