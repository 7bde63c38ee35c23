/*
 * Reads and writes the backup frame's folders as string keys in the Backup, Export and Import
 * sections of the settings file, each getter supplying its own default.
 */
#include "backup/backup_settings.h"

namespace rav {

namespace {
constexpr const char* kFolderKey = "Folder";
}  // namespace

std::string BackupSettings::BackupFolder() const { return settings_.ReadString("Backup", kFolderKey, dataFolder_); }

std::string BackupSettings::ExportFolder() const { return settings_.ReadString("Export", kFolderKey, ""); }

std::string BackupSettings::ImportFolder() const {
  // The fallback reads Backup/Folder with an empty default, not the data folder. With neither key
  // stored, the import folder is empty while BackupFolder gives the data folder.
  return settings_.ReadString("Import", kFolderKey, settings_.ReadString("Backup", kFolderKey, ""));
}

std::string BackupSettings::ImportArchiveFolder() const { return settings_.ReadString("Import", "Archive", ""); }

void BackupSettings::SetBackupFolder(const std::string& folder) { settings_.WriteString("Backup", kFolderKey, folder); }

void BackupSettings::SetExportFolder(const std::string& folder) { settings_.WriteString("Export", kFolderKey, folder); }

void BackupSettings::SetImportFolder(const std::string& folder) { settings_.WriteString("Import", kFolderKey, folder); }

void BackupSettings::SetImportArchiveFolder(const std::string& folder) {
  settings_.WriteString("Import", "Archive", folder);
}

}  // namespace rav
