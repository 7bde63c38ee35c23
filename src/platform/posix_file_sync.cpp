/*
 * Pushes a stdio file's buffer to the system and fsyncs it, and fsyncs a folder opened read-only.
 */
#include "platform/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

namespace rav {

bool FlushFile(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  return ::fsync(::fileno(file)) == 0;
}

bool FlushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace rav
