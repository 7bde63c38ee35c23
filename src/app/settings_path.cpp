/*
 * Builds the settings file's path from the process environment and the program file's name.
 * FromProcess reads the variables, ApplicationDataFolder picks the base folder, and SettingsPath
 * joins the pieces without touching the disk. PrepareSettingsPath does the same and also tries to
 * create the settings folder first.
 */
#include "app/settings_path.h"

#include <cstdlib>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process_info.h"

namespace rav {

namespace {

// An unset variable becomes an empty string, which the other functions treat as unset.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string SettingsFolder(const SettingsEnvironment& env) {
  return JoinPath(ApplicationDataFolder(env), kSettingsFolderName);
}

}  // namespace

SettingsEnvironment SettingsEnvironment::FromProcess() {
  SettingsEnvironment env;
  env.appdata = Variable("APPDATA");
  env.xdg_config_home = Variable("XDG_CONFIG_HOME");
  env.home = Variable("HOME");
  // An empty HOME falls back to the user's home folder from the system.
  if (env.home.empty()) env.home = HomeFolderOfUser();
  return env;
}

std::string ApplicationDataFolder(const SettingsEnvironment& env) {
  if (!env.appdata.empty()) return env.appdata;
  // The XDG rules say a relative XDG_CONFIG_HOME is to be ignored.
  if (IsAbsolutePath(env.xdg_config_home)) return env.xdg_config_home;
  return JoinPath(env.home, ".config");
}

std::string SettingsFileName(const std::string& program_file) {
  std::string name = LastComponent(program_file);
  const auto dot = name.rfind('.');
  // Only the last dot is cut, and never one at position 0: "ravkit.exe" gives "ravkit.INI",
  // "a.b.exe" gives "a.b.INI", and ".ravkit" gives ".ravkit.INI".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".INI";
}

std::string SettingsPath(const SettingsEnvironment& env, const std::string& program_file) {
  return JoinPath(SettingsFolder(env), SettingsFileName(program_file));
}

std::string PrepareSettingsPath(const SettingsEnvironment& env, const std::string& program_file) {
  const std::string folder = SettingsFolder(env);
  try {
    SystemFiles().CreateFolder(folder);
  } catch (const FileError&) {
    // Already there, or the first write will tell why not.
  }
  return JoinPath(folder, SettingsFileName(program_file));
}

}  // namespace rav
