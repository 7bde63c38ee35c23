#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

namespace rav {

std::string NotRegularText(const std::string& path) { return path + " is not a regular file"; }

int OpenPlainFileForReading(const std::string& path) {
  // Opening a FIFO for reading waits for a writer unless told not to.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw InOutError::FromErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw InOutError(NotRegularText(path));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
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
