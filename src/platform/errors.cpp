/*
 * Maps errno values to the classic program's wording and builds the file errors that carry them.
 * FileError keeps code, path and message apart and joins message and path for what().
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstring>

namespace rav {

std::string SystemMessageFor(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return "File not found";
    case EACCES:
    case EPERM:
    case EROFS: return "Access denied";
    case EISDIR: return "Access denied";
    case EMFILE:
    case ENFILE: return "Too many open files";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "Disk Full";
    case ENAMETOOLONG: return "Invalid filename";
    case EIO: return "Disk read error";
    // Any other error number gets the C library's text for it.
    default: return std::strerror(err);
  }
}

InOutError InOutError::FromErrno(int err) { return InOutError(SystemMessageFor(err)); }

FileError::FileError(int code, std::string path) : FileError(code, std::move(path), SystemMessageFor(code)) {}

FileError::FileError(int code, std::string path, std::string systemMessage)
    : InOutError(systemMessage + " (" + path + ")"),
      code_(code),
      path_(std::move(path)),
      systemMessage_(std::move(systemMessage)) {}

FileError FileError::Writing(int code, std::string path) {
  // Only EIO is reworded, to "Disk write error"; every other code keeps its usual message, so
  // ENOSPC stays "Disk Full".
  return code == EIO ? FileError(code, std::move(path), "Disk write error") : FileError(code, std::move(path));
}

bool FileError::DiskFull() const {
#ifdef EDQUOT
  // Where the system defines EDQUOT, it counts as a full disk alongside ENOSPC, matching the
  // message both get.
  if (code_ == EDQUOT) return true;
#endif
  return code_ == ENOSPC;
}

}  // namespace rav
