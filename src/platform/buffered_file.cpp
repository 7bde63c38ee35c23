/*
 * Implements sequential reads and writes over one 256 KiB buffer, allocated on first use, which
 * holds either cached read data or a pending write block, never both. Write drops the read cache,
 * and every read, seek or positioned call drains pending bytes first, so the system's file matches
 * everything written before it is looked at.
 */
#include "platform/buffered_file.h"

#include <algorithm>
#include <cstring>

namespace rav {

namespace {
constexpr size_t kStreamBuffer = 256 * 1024;
}

size_t BufferedFile::Read(void* buffer, size_t count) {
  // Pending bytes must reach the file first, or Fill would read stale data; draining also leaves
  // the buffer free to serve as a read cache.
  Drain();
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    // A position inside the cached range is served without a system call; otherwise Fill reads
    // from position_, and a read of 0 bytes at the end of the file ends the loop with a short
    // count.
    if (position_ < cacheStart_ || position_ >= cacheStart_ + cacheLength_) {
      if (!Fill()) break;
    }
    const size_t offset = static_cast<size_t>(position_ - cacheStart_);
    const size_t take = std::min(count - done, cacheLength_ - offset);
    std::memcpy(out + done, buffer_.get() + offset, take);
    done += take;
    position_ += take;
  }
  return done;
}

void BufferedFile::Write(const void* buffer, size_t count) {
  // The read cache is dropped because the same buffer now collects write data.
  cacheLength_ = 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    // A full block is written out before more is taken; a new block starts at position_, which
    // Seek may have moved.
    if (pending_ == kStreamBuffer) Drain();
    if (pending_ == 0) {
      EnsureBuffer();
      pendingStart_ = position_;
    }
    const size_t take = std::min(count, kStreamBuffer - pending_);
    std::memcpy(buffer_.get() + pending_, in, take);
    pending_ += take;
    position_ += take;
    in += take;
    count -= take;
  }
}

void BufferedFile::Seek(uint64_t position) {
  Drain();
  position_ = position;
}

size_t BufferedFile::ReadAt(uint64_t offset, void* buffer, size_t count) {
  Drain();
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const size_t got = ReadSomeAt(offset + done, out + done, count - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

void BufferedFile::WriteAt(uint64_t offset, const void* buffer, size_t count) {
  Drain();
  // The cache is dropped because the positioned write may overwrite bytes it holds.
  cacheLength_ = 0;
  WriteAllAt(offset, buffer, count);
}

void BufferedFile::EnsureBuffer() {
  if (!buffer_) buffer_.reset(new uint8_t[kStreamBuffer]);
}

bool BufferedFile::Fill() {
  EnsureBuffer();
  const size_t got = ReadSomeAt(position_, buffer_.get(), kStreamBuffer);
  cacheStart_ = position_;
  cacheLength_ = got;
  return got > 0;
}

void BufferedFile::Drain() {
  if (pending_ == 0) return;
  const size_t count = pending_;
  // pending_ is cleared before the write, so if WriteAllAt throws, a later Drain does not write
  // the same block again.
  pending_ = 0;
  WriteAllAt(pendingStart_, buffer_.get(), count);
  StartWriteBack(pendingStart_, count);
}

}  // namespace rav
