#pragma once
// Where the desktop program keeps its settings file: the user's
// application-data folder + "/Tavrin Software/" + the program file's name
// with the extension ".INI".
#include <string>

namespace rav {

// The environment the settings path is built from; empty means unset.
struct SettingsEnvironment {
  std::string appdata;          // APPDATA, preferred when set
  std::string xdg_config_home;  // XDG_CONFIG_HOME
  std::string home;             // the user's home folder

  static SettingsEnvironment FromProcess();
};

inline constexpr const char* kSettingsFolderName = "Tavrin Software";

// The folder that holds the settings folder: APPDATA when set, else
// XDG_CONFIG_HOME when it is an absolute path, else home + "/.config".
std::string ApplicationDataFolder(const SettingsEnvironment& env);

// "name.ext" -> "name.INI", "name" -> "name.INI"; only the file name of a
// path counts.
std::string SettingsFileName(const std::string& program_file);

// The full settings path, built without touching the disk.
std::string SettingsPath(const SettingsEnvironment& env, const std::string& program_file);

// Builds the settings path and creates the settings folder, one level only,
// when it is missing. A folder that cannot be created is not an error here:
// reads then give defaults and the first write reports the failure.
std::string PrepareSettingsPath(const SettingsEnvironment& env, const std::string& program_file);

}  // namespace rav
