#pragma once
// The backup frame's keys in the settings file: the backup folder, and the
// folders last used for export and the two imports. Defaults are read here
// so that the frame and its tests agree on them.
#include <string>

#include "platform/ini_file.h"

namespace rav {

class BackupSettings {
 public:
  // DataFolder is the default backup folder.
  BackupSettings(IniFile& settings, std::string dataFolder) : settings_(settings), dataFolder_(std::move(dataFolder)) {}

  std::string BackupFolder() const;         // Backup/Folder, default the data folder
  std::string ExportFolder() const;         // Export/Folder, default empty
  std::string ImportFolder() const;         // Import/Folder, default Backup/Folder as stored
  std::string ImportArchiveFolder() const;  // Import/Archive, default empty

  // Each write is saved at once; a failure throws rav::Error.
  void SetBackupFolder(const std::string& folder);
  void SetExportFolder(const std::string& folder);
  void SetImportFolder(const std::string& folder);
  void SetImportArchiveFolder(const std::string& folder);

 private:
  IniFile& settings_;
  std::string dataFolder_;
};

}  // namespace rav
