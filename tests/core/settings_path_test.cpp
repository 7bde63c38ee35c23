/*
 * Tests of where the settings file lives. SettingsPath picks a base folder from the environment,
 * first appdata, then an absolute XDG folder, then home's .config, and names the file after the
 * program with an INI extension. PrepareSettingsPath also creates the company folder, but only one
 * level, below an existing base. An IniFile whose folder could not be made still answers reads
 * with their defaults and throws on writes. When the base itself was missing at start, a write
 * creates the missing folders.
 */
#include "app/settings_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"

namespace rav {
namespace {

namespace fs = std::filesystem;

TEST(SettingsPath, PrefersAppdataThenXdgThenHome) {
  struct Case {
    SettingsEnvironment env;
    const char* expected;
  };
  const Case cases[] = {
      {{"/c/appdata", "/xdg", "/home/ann"}, "/c/appdata/Tavrin Software/ravkit.INI"},
      {{"", "/xdg", "/home/ann"}, "/xdg/Tavrin Software/ravkit.INI"},
      {{"", "", "/home/ann"}, "/home/ann/.config/Tavrin Software/ravkit.INI"},
      {{"", "relative/xdg", "/home/ann"}, "/home/ann/.config/Tavrin Software/ravkit.INI"},
  };
  // As the table shows, an empty or relative XDG folder is skipped in favour of home.
  for (const Case& c : cases) EXPECT_EQ(SettingsPath(c.env, "/usr/bin/ravkit"), c.expected);
}

TEST(SettingsPath, ProgramFileNameTakesTheIniExtension) {
  EXPECT_EQ(SettingsFileName("/usr/bin/ravkit"), "ravkit.INI");
  EXPECT_EQ(SettingsFileName("C:/Program Files/Tavrin/Ravkit.exe"), "Ravkit.INI");
  // Only the last extension is replaced, so "ravkit.v2.bin" becomes "ravkit.v2.INI".
  EXPECT_EQ(SettingsFileName("./build/ravkit.v2.bin"), "ravkit.v2.INI");
}

class SettingsFolderTest : public ::testing::Test {
 protected:
  test::TempFolder tmp_;
  // This reference is bound during construction, so tmp_ must stay declared before dir_.
  const fs::path& dir_ = tmp_.Path();
};

TEST_F(SettingsFolderTest, CreatesTheSettingsFolderOneLevelOnly) {
  SettingsEnvironment env;
  env.appdata = (dir_ / "appdata").string();
  fs::create_directory(env.appdata);
  EXPECT_EQ(PrepareSettingsPath(env, "ravkit"), (dir_ / "appdata" / "Tavrin Software" / "ravkit.INI").string());
  EXPECT_TRUE(fs::is_directory(dir_ / "appdata" / "Tavrin Software"));

  SettingsEnvironment missing;
  missing.appdata = (dir_ / "no" / "such").string();
  PrepareSettingsPath(missing, "ravkit");
  // The missing parent "no" is not created, because only the last level is.
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(SettingsFolderTest, FolderThatCannotBeCreatedReadsDefaultsAndFailsOnWrite) {
  // A plain file sits where appdata should be a folder, so the company folder beneath it cannot be
  // created.
  std::ofstream(dir_ / "appdata") << "a file, not a folder";
  SettingsEnvironment env;
  env.appdata = (dir_ / "appdata").string();
  const std::string path = PrepareSettingsPath(env, "ravkit");
  IniFile settings(path);
  EXPECT_EQ(settings.ReadString("Folder", "StartFolder", "/home/ann/Tavrin"), "/home/ann/Tavrin");
  EXPECT_EQ(settings.ReadInteger("Form", "Left", 123), 123);
  EXPECT_THROW(settings.WriteInteger("Form", "Left", 5), Error);
}

TEST_F(SettingsFolderTest, WriteCreatesFoldersThatWereMissingAtStart) {
  SettingsEnvironment env;
  // With only home set, the path falls under home/.config, which the write itself must create.
  env.home = dir_.string();  // ~/.config does not exist yet
  const std::string path = PrepareSettingsPath(env, "ravkit");
  IniFile settings(path);
  settings.WriteInteger("Form", "expert", 1);
  EXPECT_EQ(IniFile(path).ReadInteger("Form", "expert", 0), 1);
}

}  // namespace
}  // namespace rav
