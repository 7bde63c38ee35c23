#include "app/settings_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace rav {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string HomeFromPasswordFile() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return "";
}

}  // namespace

SettingsEnvironment SettingsEnvironment::FromProcess() {
  SettingsEnvironment env;
  env.appdata = Variable("APPDATA");
  env.xdg_config_home = Variable("XDG_CONFIG_HOME");
  env.home = Variable("HOME");
  if (env.home.empty()) env.home = HomeFromPasswordFile();
  return env;
}

std::string ApplicationDataFolder(const SettingsEnvironment& env) {
  if (!env.appdata.empty()) return env.appdata;
  // The XDG rules say a relative XDG_CONFIG_HOME is to be ignored.
  if (!env.xdg_config_home.empty() && env.xdg_config_home.front() == '/') return env.xdg_config_home;
  return env.home + "/.config";
}

std::string SettingsFileName(const std::string& program_file) {
  std::string name = std::filesystem::path(program_file).filename().string();
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".INI";
}

std::string SettingsPath(const SettingsEnvironment& env, const std::string& program_file) {
  return ApplicationDataFolder(env) + "/" + kSettingsFolderName + "/" + SettingsFileName(program_file);
}

std::string PrepareSettingsPath(const SettingsEnvironment& env, const std::string& program_file) {
  const std::string folder = ApplicationDataFolder(env) + "/" + kSettingsFolderName;
  std::error_code ignored;
  std::filesystem::create_directory(folder, ignored);
  return folder + "/" + SettingsFileName(program_file);
}

}  // namespace rav
