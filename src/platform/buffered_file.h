#pragma once
// The buffering every system's open file shares: a file read or written
// sequentially through one buffer of its own. Records are read mostly in
// file order, so a seek nearly always lands inside the buffer and costs no
// system call; writes go out in large blocks. Positioned reads and writes
// bypass the buffer. A system's file supplies the positioned calls.
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace rav {

class BufferedFile : public OpenFile {
 public:
  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  void Seek(uint64_t position) override;
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;
  void WriteAt(uint64_t offset, const void* buffer, size_t count) override;

 protected:
  // One positioned read: returns 0 at the end of the file, fewer bytes than
  // asked when the system gives fewer; throws on failure.
  virtual size_t ReadSomeAt(uint64_t offset, void* buffer, size_t count) = 0;
  // Writes everything or throws.
  virtual void WriteAllAt(uint64_t offset, const void* buffer, size_t count) = 0;
  // Lets the disk take a written block while the next is being made.
  virtual void StartWriteBack(uint64_t offset, size_t length) {
    (void)offset;
    (void)length;
  }
  // Writes out what is buffered; every call that looks at the file as the
  // system holds it comes here first.
  void Drain();

 private:
  bool Fill();
  void EnsureBuffer();

  std::unique_ptr<uint8_t[]> buffer_;
  uint64_t position_ = 0;      // the file position of the next sequential byte
  uint64_t cacheStart_ = 0;    // reading: the file position of buffer_[0]
  size_t cacheLength_ = 0;     // reading: bytes held ahead
  uint64_t pendingStart_ = 0;  // writing: the file position of buffer_[0]
  size_t pending_ = 0;         // writing: bytes waiting to be written
};

}  // namespace rav
