/*
 * Takes the home folder from a non-empty HOME, else the user's password entry, else empty text.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/data_folder.h"

namespace rav {

std::string DataFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return DataFolderIn(home);
  const passwd* user = ::getpwuid(::getuid());
  return DataFolderIn(user && user->pw_dir ? user->pw_dir : "");
}

}  // namespace rav
