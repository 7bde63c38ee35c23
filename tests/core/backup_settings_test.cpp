/*
 * Checks that the data folder is a Tavrin folder inside the given home, whether the home ends in a
 * slash or is empty. It also checks that BackupSettings reports the data folder as its backup
 * folder until one is stored, that the other folders read empty, and that each setter writes its
 * own section and key.
 */
#include <gtest/gtest.h>

#include "backup/backup_settings.h"
#include "platform/data_folder.h"
#include "support/temp_folder.h"

namespace rav {
namespace {

TEST(DataFolder, IsTavrinInTheHomeFolder) {
  EXPECT_EQ(DataFolderIn("/home/ann"), "/home/ann/Tavrin");
  EXPECT_EQ(DataFolderIn("/home/ann/"), "/home/ann/Tavrin");
  EXPECT_EQ(DataFolderIn(""), "/Tavrin");
}

TEST(BackupSettings, DefaultsAndKeys) {
  test::TempFolder tmp;
  const std::string path = (tmp / "ravkit.INI").string();
  IniFile ini(path);
  BackupSettings settings(ini, "/home/ann/Tavrin");
  EXPECT_EQ(settings.BackupFolder(), "/home/ann/Tavrin");
  EXPECT_EQ(settings.ImportFolder(), "");  // Backup/Folder as stored: not yet written
  EXPECT_EQ(settings.ExportFolder(), "");
  EXPECT_EQ(settings.ImportArchiveFolder(), "");

  settings.SetBackupFolder("/backups");
  EXPECT_EQ(settings.ImportFolder(), "/backups");
  settings.SetImportFolder("/incoming");
  settings.SetExportFolder("/copies");
  settings.SetImportArchiveFolder("/archives");

  // A second IniFile on the same path, read while settings is still alive, shows that each value
  // has already reached the file.
  const IniFile reread(path);
  EXPECT_EQ(reread.ReadString("Backup", "Folder", ""), "/backups");
  EXPECT_EQ(reread.ReadString("Import", "Folder", ""), "/incoming");
  EXPECT_EQ(reread.ReadString("Export", "Folder", ""), "/copies");
  EXPECT_EQ(reread.ReadString("Import", "Archive", ""), "/archives");
}

}  // namespace
}  // namespace rav
