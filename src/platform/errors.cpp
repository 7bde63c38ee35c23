#include "platform/errors.h"

#include <cerrno>
#include <cstring>

namespace rav {

InOutError InOutError::FromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return InOutError("File not found");
    case EACCES:
    case EPERM:
    case EROFS: return InOutError("Access denied");
    case EISDIR: return InOutError("Access denied");
    case EMFILE:
    case ENFILE: return InOutError("Too many open files");
    case ENOSPC: return InOutError("Disk Full");
    case ENAMETOOLONG: return InOutError("Invalid filename");
    case EIO: return InOutError("Disk read error");
    default: return InOutError(std::strerror(err));
  }
}

}  // namespace rav
