#include "platform/file_read.h"

#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

namespace rav {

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
