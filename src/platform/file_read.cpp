#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

namespace rav {

std::string NotRegularText(const std::string& path) { return path + " is not a regular file"; }

int OpenPlainFile(const std::string& path, int flags) {
  // Opening a FIFO waits for its other end unless told not to; only a plain
  // file is then kept, and it is read and written blocking as usual.
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw InOutError(NotRegularText(path));
  }
  const int fdFlags = ::fcntl(fd, F_GETFL);
  if (fdFlags >= 0) ::fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK);
  return fd;
}

int OpenPlainFileForReading(const std::string& path) {
  const int fd = OpenPlainFile(path, O_RDONLY);
  if (fd < 0) throw InOutError::FromErrno(errno);
  return fd;
}

File OpenForReading(const std::string& path, FileSystem& files) {
  try {
    return files.Open(path, OpenMode::Read);
  } catch (const FileError& e) {
    throw InOutError(e.SystemMessage());
  }
}

void ReadExactly(File& file, int64_t offset, void* out, int64_t len) {
  size_t got = 0;
  try {
    got = file.ReadAt(static_cast<uint64_t>(offset), out, static_cast<size_t>(len));
  } catch (const FileError&) {
    throw InOutError("Disk read error");
  }
  if (got != static_cast<size_t>(len)) throw InOutError(kReadPastEnd);
}

void ReadExactly(int fd, int64_t offset, void* out, int64_t len) {
  char* bytes = static_cast<char*>(out);
  int64_t done = 0;
  while (done < len) {
    const ssize_t n = ::pread(fd, bytes + done, static_cast<size_t>(len - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw InOutError("Disk read error");
    if (n == 0) throw InOutError(kReadPastEnd);
    done += n;
  }
}

}  // namespace rav
