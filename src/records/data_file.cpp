#include "records/data_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/errors.h"

namespace rav {

namespace {

// Files larger than this are never expected in a database; they are read
// piecewise instead of being held in memory.
constexpr int64_t kMaxLoadedSize = 256LL * 1024 * 1024;

}  // namespace

int OpenForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InOutError::FromErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw InOutError::FromErrno(EISDIR);
  }
  return fd;
}

TDataFile::TDataFile(const std::string& path, Prompter& prompter) : fd_(OpenForReading(path)), prompter_(prompter) {
  RefreshSize();
}

TDataFile::~TDataFile() {
  Unload();
  ::close(fd_);
}

void TDataFile::RefreshSize() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw InOutError::FromErrno(errno);
  size_ = st.st_size;
}

void TDataFile::Load() {
  Unload();
  RefreshSize();
  if (size_ == 0 || size_ > kMaxLoadedSize) return;
  const size_t size = static_cast<size_t>(size_);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, 0);
  if (mapped != MAP_FAILED) {
    mapping_ = mapped;
    mappedSize_ = size;
    contents_ = static_cast<const uint8_t*>(mapped);
    loaded_ = true;
    return;
  }
  copy_.reset(new uint8_t[size]);
  int64_t done = 0;
  while (done < size_) {
    const ssize_t n = ::pread(fd_, copy_.get() + done, static_cast<size_t>(size_ - done), done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      copy_.reset();
      throw InOutError(n == 0 ? kReadPastEnd : "Disk read error");
    }
    done += n;
  }
  contents_ = copy_.get();
  loaded_ = true;
}

void TDataFile::Unload() noexcept {
  if (mapping_) ::munmap(mapping_, mappedSize_);
  mapping_ = nullptr;
  copy_.reset();
  contents_ = nullptr;
  loaded_ = false;
}

void TDataFile::ReadBytes(int64_t pos, void* out, int64_t len) {
  if (loaded_) {
    std::memcpy(out, contents_ + pos, static_cast<size_t>(len));
    return;
  }
  int64_t done = 0;
  while (done < len) {
    const ssize_t n = ::pread(fd_, static_cast<char*>(out) + done, static_cast<size_t>(len - done), pos + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw InOutError(n == 0 ? kReadPastEnd : "Disk read error");
    done += n;
  }
}

uint32_t TDataFile::ReadNumberFromFile(int64_t pos, int width) {
  if (pos < 0 || pos + width > size_) {
    char text[80];
    std::snprintf(text, sizeof text, "Cannot read posn %lld width %d", static_cast<long long>(pos), width);
    prompter_.Notify(Notice{NoticeKind::Information, text, 0});
    return 0;
  }
  uint8_t bytes[4] = {0, 0, 0, 0};
  ReadBytes(pos, bytes, width);
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

std::string TDataFile::ReadText(int64_t pos, int len) {
  // Text running past the end of the file shows what is there.
  const int64_t available = pos < 0 || pos >= size_ ? 0 : std::min<int64_t>(len, size_ - pos);
  std::string text(static_cast<size_t>(available), '\0');
  if (available > 0) ReadBytes(pos, text.data(), available);
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

}  // namespace rav
