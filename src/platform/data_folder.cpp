#include "platform/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace rav {

std::string DataFolderIn(const std::string& home) {
  if (home.empty() || home == "/") return "/Tavrin";
  return (home.back() == '/' ? home : home + "/") + "Tavrin";
}

std::string DataFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return DataFolderIn(home);
  const passwd* user = ::getpwuid(::getuid());
  return DataFolderIn(user && user->pw_dir ? user->pw_dir : "");
}

}  // namespace rav
