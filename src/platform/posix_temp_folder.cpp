/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp.
 */
#include <stdlib.h>

#include <cerrno>
#include <filesystem>

#include "platform/errors.h"
#include "platform/path.h"
#include "platform/temp_folder.h"

namespace rav {

std::string MakeTempFolder(const std::string& prefix) {
  // mkdtemp rewrites the six trailing X characters in place, so pattern ends up holding the new
  // folder's path.
  std::string pattern = JoinPath(Utf8Path(std::filesystem::temp_directory_path()), prefix + "XXXXXX");
  if (!::mkdtemp(pattern.data())) throw FileError(errno, pattern);
  return pattern;
}

}  // namespace rav
