// Settings where Windows keeps them: under the user's application-data
// folder, built with the backslash.
#include <gtest/gtest.h>

#include "app/settings_path.h"

namespace rav {
namespace {

TEST(WindowsSettingsPath, PrefersAppdataThenXdgThenHome) {
  struct Case {
    SettingsEnvironment env;
    const char* expected;
  };
  const Case cases[] = {
      {{"C:\\Users\\Ann\\AppData\\Roaming", "D:\\xdg", "C:\\Users\\Ann"},
       "C:\\Users\\Ann\\AppData\\Roaming\\Tavrin Software\\ravkit.INI"},
      {{"", "D:\\xdg", "C:\\Users\\Ann"}, "D:\\xdg\\Tavrin Software\\ravkit.INI"},
      {{"", "\\xdg", "C:\\Users\\Ann"}, "C:\\Users\\Ann\\.config\\Tavrin Software\\ravkit.INI"},
      {{"", "", "C:\\Users\\Ann"}, "C:\\Users\\Ann\\.config\\Tavrin Software\\ravkit.INI"},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsPath(c.env, "C:\\Program Files\\Tavrin\\ravkit.exe"), c.expected);
}

}  // namespace
}  // namespace rav
