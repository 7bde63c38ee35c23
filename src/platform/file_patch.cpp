#include "platform/file_patch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/file_read.h"

namespace rav {

namespace {

class Fd {
 public:
  Fd(const std::string& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC)) {
    if (fd_ < 0) throw InOutError::FromErrno(errno);
  }
  ~Fd() { ::close(fd_); }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string ReadAt(int fd, int64_t offset, size_t count) {
  std::string bytes(count, '\0');
  ReadExactly(fd, offset, bytes.data(), static_cast<int64_t>(count));
  return bytes;
}

bool WriteAt(int fd, int64_t offset, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string ReadFileBytesAt(const std::string& path, int64_t offset, size_t count) {
  Fd fd(path, O_RDONLY);
  return ReadAt(fd.get(), offset, count);
}

void PatchFile(const std::string& path, int64_t offset, const std::string& bytes) {
  Fd fd(path, O_RDWR);
  // Only bytes that are there are changed: a patch never grows the file.
  const std::string old = ReadAt(fd.get(), offset, bytes.size());
  if (WriteAt(fd.get(), offset, bytes) && ::fsync(fd.get()) == 0) return;
  const int err = errno;
  WriteAt(fd.get(), offset, old);
  ::fsync(fd.get());
  throw InOutError(err == ENOSPC ? "Disk Full" : "Disk write error");
}

}  // namespace rav
