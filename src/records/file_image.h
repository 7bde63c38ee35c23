#pragma once
// A whole file's bytes in memory of our own, and the reading of the next
// one in the background while the current one is decoded: a check spends
// about as long copying a data file from the cache as decoding it, and the
// two can run on different processors. Fresh memory costs a page fault per
// page on first use, so the memory of a finished image is used again.
#include <cstdint>
#include <future>
#include <string>

#include "platform/file_system.h"
#include "platform/reserved_memory.h"

namespace rav {

class TFileImage {
 public:
  TFileImage() = default;
  ~TFileImage();
  TFileImage(TFileImage&& other) noexcept;
  TFileImage& operator=(TFileImage&& other) noexcept;
  // The memory is the image's own: a copy would release it twice.
  TFileImage(const TFileImage&) = delete;
  TFileImage& operator=(const TFileImage&) = delete;

  // The bytes of the open File, in Reuse's memory when it is large enough;
  // throws InOutError when a read fails. An empty image when the file is
  // empty or too large, or the memory cannot be had.
  static TFileImage Read(File& file, TFileImage reuse);

  bool Empty() const { return size_ == 0; }
  // Forgets the contents, keeping the memory for another Read.
  void Clear() { size_ = 0; }
  const uint8_t* Bytes() const { return bytes_; }
  int64_t Size() const { return size_; }
  // Whether the image still holds what the open File holds: the same
  // file, unchanged in size and time since it was read.
  bool Matches(File& file) const;

 private:
  void Release() noexcept;
  // Makes room for Size bytes, keeping the memory it has when that will do.
  bool Reserve(int64_t size);

  MemoryArea area_;
  uint8_t* bytes_ = nullptr;  // huge-page aligned start within Area
  int64_t capacity_ = 0;      // bytes from Bytes to the end of Area
  int64_t size_ = 0;
  FileIdentity identity_;
  FileTime modified_;
};

// Reads the file at Path into a TFileImage on another thread. Take waits
// for it; any failure leaves an empty image, so the file is then read (and
// its failure reported) in the ordinary way.
class TReadAhead {
 public:
  TReadAhead() = default;
  TReadAhead(const std::string& path, TFileImage reuse);
  bool Valid() const { return image_.valid(); }
  TFileImage Take();

 private:
  std::future<TFileImage> image_;
};

}  // namespace rav
