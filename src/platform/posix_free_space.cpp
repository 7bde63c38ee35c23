/*
 * Bytes still free to an ordinary user on a folder's volume, or nothing when statvfs fails.
 */
#include "platform/free_space.h"

#include <sys/statvfs.h>

namespace rav {

std::optional<uint64_t> FreeSpaceOf(const std::string& folder) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
  // f_bavail counts blocks left to unprivileged users, each f_frsize bytes long.
  return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

}  // namespace rav
