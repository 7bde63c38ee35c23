#include "records/file_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/errors.h"
#include "platform/file_read.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RAV_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define RAV_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define RAV_POISON(address, size) ((void)(address), (void)(size))
#define RAV_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace rav {

namespace {

// Files larger than this are never expected in a database; they are read
// piecewise instead of being held in memory.
constexpr int64_t kMaxImageSize = 256LL * 1024 * 1024;
constexpr uintptr_t kHugePage = 2 * 1024 * 1024;

int64_t ModifiedNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

}  // namespace

TFileImage::~TFileImage() { Release(); }

TFileImage::TFileImage(TFileImage&& other) noexcept { *this = std::move(other); }

TFileImage& TFileImage::operator=(TFileImage&& other) noexcept {
  if (this != &other) {
    Release();
    area_ = std::exchange(other.area_, nullptr);
    areaSize_ = std::exchange(other.areaSize_, 0);
    bytes_ = std::exchange(other.bytes_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    device_ = other.device_;
    inode_ = other.inode_;
    modifiedNs_ = other.modifiedNs_;
  }
  return *this;
}

void TFileImage::Release() noexcept {
  RAV_UNPOISON(area_, areaSize_);
  if (area_) ::munmap(area_, areaSize_);
  area_ = nullptr;
  areaSize_ = 0;
  bytes_ = nullptr;
  capacity_ = 0;
  size_ = 0;
}

bool TFileImage::Reserve(int64_t size) {
  size_ = 0;
  if (size <= capacity_) return true;
  Release();
  // Copying into private memory decodes faster than mapping the file: the
  // copy lands in the processor's cache, and huge pages spare the address
  // translations (and most page faults) of a large mapping.
  const size_t reserved = (static_cast<size_t>(size) + kHugePage - 1) / kHugePage * kHugePage + kHugePage;
  void* area = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return false;
  area_ = area;
  areaSize_ = reserved;
  const uintptr_t start = reinterpret_cast<uintptr_t>(area);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  bytes_ = reinterpret_cast<uint8_t*>(aligned);
  capacity_ = static_cast<int64_t>(reserved - (aligned - start));
  ::madvise(bytes_, static_cast<size_t>(capacity_), MADV_HUGEPAGE);
  return true;
}

TFileImage TFileImage::Read(int fd, TFileImage reuse) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw InOutError::FromErrno(errno);
  TFileImage image = std::move(reuse);
  if (!S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxImageSize || !image.Reserve(st.st_size)) {
    image.size_ = 0;
    return image;
  }
  // Under the address sanitizer, reading past the file's end in memory is
  // an error even where the memory exists.
  RAV_UNPOISON(image.bytes_, static_cast<size_t>(image.capacity_));
  RAV_POISON(image.bytes_ + st.st_size, static_cast<size_t>(image.capacity_ - st.st_size));
  ReadExactly(fd, 0, image.bytes_, st.st_size);
  image.size_ = st.st_size;
  image.device_ = st.st_dev;
  image.inode_ = st.st_ino;
  image.modifiedNs_ = ModifiedNs(st);
  return image;
}

bool TFileImage::Matches(int fd) const {
  struct stat st {};
  return size_ > 0 && ::fstat(fd, &st) == 0 && st.st_dev == device_ && st.st_ino == inode_ && st.st_size == size_ &&
         ModifiedNs(st) == modifiedNs_;
}

TReadAhead::TReadAhead(const std::string& path, TFileImage reuse) {
  try {
    image_ = std::async(std::launch::async, [path, reuse = std::move(reuse)]() mutable {
      TFileImage image;
      // Not blocking on a pipe that stands where the file should be.
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) return image;
      try {
        image = TFileImage::Read(fd, std::move(reuse));
      } catch (...) {
        image = TFileImage();
      }
      ::close(fd);
      return image;
    });
  } catch (...) {
    // No thread to be had: the file is read when it is needed.
  }
}

TFileImage TReadAhead::Take() {
  if (!image_.valid()) return TFileImage();
  return image_.get();
}

}  // namespace rav
