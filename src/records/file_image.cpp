#include "records/file_image.h"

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

bool SameTime(FileTime a, FileTime b) { return a.Seconds == b.Seconds && a.Nanoseconds == b.Nanoseconds; }

}  // namespace

TFileImage::~TFileImage() { Release(); }

TFileImage::TFileImage(TFileImage&& other) noexcept { *this = std::move(other); }

TFileImage& TFileImage::operator=(TFileImage&& other) noexcept {
  if (this != &other) {
    Release();
    area_ = std::exchange(other.area_, MemoryArea());
    bytes_ = std::exchange(other.bytes_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    identity_ = other.identity_;
    modified_ = other.modified_;
  }
  return *this;
}

void TFileImage::Release() noexcept {
  RAV_UNPOISON(area_.Start, area_.Size);
  ReleaseMemory(std::exchange(area_, MemoryArea()));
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
  area_ = ReserveMemory(reserved);
  if (!area_.Start) return false;
  const uintptr_t start = reinterpret_cast<uintptr_t>(area_.Start);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  bytes_ = reinterpret_cast<uint8_t*>(aligned);
  capacity_ = static_cast<int64_t>(reserved - (aligned - start));
  PreferHugePages(bytes_, static_cast<size_t>(capacity_));
  return true;
}

TFileImage TFileImage::Read(File& file, TFileImage reuse) {
  const int64_t size = static_cast<int64_t>(file.Size());
  TFileImage image = std::move(reuse);
  if (size <= 0 || size > kMaxImageSize || !image.Reserve(size)) {
    image.size_ = 0;
    return image;
  }
  // Under the address sanitizer, reading past the file's end in memory is
  // an error even where the memory exists.
  RAV_UNPOISON(image.bytes_, static_cast<size_t>(image.capacity_));
  RAV_POISON(image.bytes_ + size, static_cast<size_t>(image.capacity_ - size));
  ReadExactly(file, 0, image.bytes_, size);
  image.size_ = size;
  image.identity_ = file.Identity();
  image.modified_ = file.Modified();
  return image;
}

bool TFileImage::Matches(File& file) const {
  try {
    return size_ > 0 && file.Identity() == identity_ && static_cast<int64_t>(file.Size()) == size_ &&
           SameTime(file.Modified(), modified_);
  } catch (const FileError&) {
    return false;
  }
}

TReadAhead::TReadAhead(const std::string& path, TFileImage reuse) {
  try {
    image_ = std::async(std::launch::async, [path, reuse = std::move(reuse)]() mutable {
      try {
        File file = OpenForReading(path);
        return TFileImage::Read(file, std::move(reuse));
      } catch (...) {
        return TFileImage();
      }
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
