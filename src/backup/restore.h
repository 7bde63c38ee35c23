#pragma once
// Putting an archive back into the open database folder, whole or only its
// control.ged, through a temporary folder "Temp" inside the database folder.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/prompter.h"

namespace rav {

inline constexpr const char* kTempFolderName = "Temp";
inline constexpr int kBackupHelpContext = 100;

enum class RestoreResult {
  Restored,          // the caller reopens the database (ReopenDatabase)
  Failed,            // a file could not be put in place; the folder is as it was
  FaultyArchive,     // the archive could not be extracted ("Faulty ZIP archive")
  NoDatabaseFolder,  // the archive holds no folder named like a database
  CountsDiffer,      // control.ged only: the record-type counts differ
};

// The number of plain "*.ind" files in Folder.
uint16_t CountIndexFiles(const std::string& folder);

// Deletes the plain files directly inside Folder, ignoring single failures;
// true when there was at least one. Sub-folders are never touched.
bool DeleteFolderFiles(const std::string& folder);

// The first folder in Folder whose name matches the database folder mask
// "*.t*", in the file system's order.
std::optional<std::string> FindDatabaseFolder(const std::string& folder);

// Restores the archive into DBFolder. A full restore puts every file of the
// archive's database folder in place of the database's file of that name,
// all of them or, when one cannot be, none; the files take the time of the
// restore. With ControlGedOnly and equal record-type counts, control.ged is
// replaced (keeping the archived file's time), its SIZE lines are reset and
// lists.dat is emptied.
// Tells the user of a faulty archive, of a missing database folder and of
// different counts through Prompter. Throws InOutError when the temporary
// folder cannot be made, when a file cannot be written while the archive is
// extracted ("Restore failed: " and the system's message with the path;
// nothing of the database has changed), and when resetting control.ged or emptying
// lists.dat fails (the extracted files then stay in the temporary folder).
RestoreResult RestoreFromArchive(const std::string& dbFolder, const std::string& archivePath, bool controlGedOnly,
                                 Prompter& prompter);

}  // namespace rav
