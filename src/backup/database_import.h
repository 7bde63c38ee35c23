#pragma once
// Installing the database held in a ZIP archive in the data folder, beside
// the databases already there and without ever changing one of them: under
// its own name when that is free, else as name.bak.
#include <string>

#include "platform/file_system.h"
#include "platform/prompter.h"

namespace rav {

enum class ImportOutcome {
  Added,           // under its own name
  AddedAsBackup,   // as name.bak
  NotAdded,        // "No database added"
  NoDatabaseName,  // the archive's path names no database
  FaultyArchive,   // the archive could not be extracted
};

struct ImportResult {
  ImportOutcome Outcome = ImportOutcome::NotAdded;
  std::string Text;  // the result line; empty when the import stopped with a message
  std::string Name;  // the database name found in the path
};

// The database name in Path: the first component, after a separator, made
// of word characters, a dot, a "t" and two word characters (e.g. oak.tav in
// /backups/oak.tav(250314-0930).zip); empty when there is none.
std::string ImportDatabaseName(const std::string& path);

// Imports the archive at ArchivePath (a full path) into DataFolder, made if
// missing, extracting through TempFolder, which must not exist yet and is
// removed again. Asks through Prompter before disposing of an existing
// name.bak (which goes only once the new one is in place). Throws
// InOutError when TempFolder cannot be made, and "No database added: "
// with the system's message and the path when the file system fails while
// the archive is extracted (a full disk) or the database is put in place;
// the data folder is then as it was.
ImportResult AddDatabaseFromZip(const std::string& archivePath, const std::string& dataFolder,
                                const std::string& tempFolder, Prompter& prompter, FileSystem& files = SystemFiles());

}  // namespace rav
