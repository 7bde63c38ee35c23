/*
 * Puts the file-operations interface onto the disk through POSIX descriptors: buffered files, a
 * copy that is on the disk when it returns, and a rename that falls back to copy-then-remove
 * between file systems. A DiskFile holds one buffer that is read-ahead when reading and bytes
 * still to be written when writing; Drain hands those bytes to the system and starts their
 * write-back at once. The base FileOps flushes several files or folders one after another, while
 * DiskFileOps runs each flush on a thread of its own through SideBySide and reports only after all
 * have ended.
 */
#include "maintenance/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/file_sync.h"

namespace rav {

namespace {

namespace fs = std::filesystem;

// One size serves as the DiskFile buffer and as the chunk that CopyFileFlushed moves per loop.
constexpr size_t kStreamBuffer = 256 * 1024;

// A file read or written through one buffer of its own. Records are read
// mostly in file order, so a seek nearly always lands inside the buffer and
// costs no system call; writes go out in large blocks.
class DiskFile : public OpenFile {
 public:
  DiskFile(int fd, bool writing) : fd_(fd), writing_(writing), buffer_(new uint8_t[kStreamBuffer]) {}
  ~DiskFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  size_t Read(void* buffer, size_t count) override {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
      // Refills only when position_ lies outside the window held; with bytes 0..262143 buffered, a
      // Seek to 300000 makes Fill read from 300000, and a Fill that finds the end makes Read
      // return short.
      if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) {
        if (!Fill()) break;
      }
      const size_t offset = static_cast<size_t>(position_ - bufferStart_);
      const size_t take = std::min(count - done, bufferLength_ - offset);
      std::memcpy(out + done, buffer_.get() + offset, take);
      done += take;
      position_ += take;
    }
    return done;
  }

  void Write(const void* buffer, size_t count) override {
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
      // A buffer that has just become full stays until the next Write, Seek, Size, Flush or Close
      // drains it.
      if (bufferLength_ == kStreamBuffer) Drain();
      const size_t take = std::min(count, kStreamBuffer - bufferLength_);
      std::memcpy(buffer_.get() + bufferLength_, in, take);
      bufferLength_ += take;
      in += take;
      count -= take;
    }
  }

  void Seek(uint64_t position) override {
    // Buffered bytes must go out at the old position before the descriptor moves; written_ then
    // follows the new offset. When reading, only position_ moves, and the buffer is reused if the
    // target lies inside it.
    if (writing_) {
      Drain();
      if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) throw InOutError::FromErrno(errno);
      written_ = position;
    }
    position_ = position;
  }

  uint64_t Size() override {
    // Drains first so the reported size counts the bytes still buffered.
    if (writing_) Drain();
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw InOutError::FromErrno(errno);
    return static_cast<uint64_t>(st.st_size);
  }

  void Flush() override {
    Drain();
    if (::fsync(fd_) != 0) throw InOutError::FromErrno(errno);
  }

  void Close() override {
    if (writing_) Drain();
    const int fd = fd_;
    // fd_ is cleared before close, so the destructor never closes it again, even when close
    // throws.
    fd_ = -1;
    if (::close(fd) != 0) throw InOutError::FromErrno(errno);
  }

 private:
  bool Fill() {
    ssize_t got;
    do {
      // pread reads at position_ whatever the descriptor's own offset is, and is retried when a
      // signal interrupts it.
      got = ::pread(fd_, buffer_.get(), kStreamBuffer, static_cast<off_t>(position_));
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw InOutError::FromErrno(errno);
    bufferStart_ = position_;
    bufferLength_ = static_cast<size_t>(got);
    return got > 0;
  }

  void Drain() {
    size_t done = 0;
    while (done < bufferLength_) {
      const ssize_t put = ::write(fd_, buffer_.get() + done, bufferLength_ - done);
      if (put < 0 && errno == EINTR) continue;
      // A write that makes no progress counts as a full disk; the buffer is emptied before the
      // throw.
      if (put <= 0) {
        bufferLength_ = 0;
        throw InOutError::FromErrno(put < 0 ? errno : ENOSPC);
      }
      done += static_cast<size_t>(put);
    }
    StartWriteBack(written_, done);
    written_ += done;
    bufferLength_ = 0;
  }

  // Lets the disk take each block while the next is being made, so that
  // the flush before installing the file has little left to wait for.
  void StartWriteBack(uint64_t offset, size_t length) {
#ifdef __linux__
    if (length > 0) ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)length;
#endif
  }

  int fd_;
  bool writing_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint64_t position_ = 0;     // reading: the file position of the next byte
  uint64_t bufferStart_ = 0;  // reading: the file position of buffer_[0]
  size_t bufferLength_ = 0;   // bytes held: read ahead, or waiting to be written
  uint64_t written_ = 0;      // writing: bytes passed to the system so far
};

std::unique_ptr<OpenFile> OpenStream(const std::string& path, bool writing) {
  // Writing truncates an existing file; the mode 0666 is reduced by the process umask.
  const int flags = writing ? (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) throw InOutError::FromErrno(errno);
  return std::make_unique<DiskFile>(fd, writing);
}

}  // namespace

void CopyFileFlushed(const std::string& from, const std::string& to) {
  auto in = OpenStream(from, false);
  auto out = OpenStream(to, true);
  try {
    std::vector<char> buffer(kStreamBuffer);
    // Copies until Read returns 0, which happens only at the end of From.
    for (size_t got; (got = in->Read(buffer.data(), buffer.size())) > 0;) out->Write(buffer.data(), got);
    out->Flush();
    out->Close();
  } catch (const Error&) {
    // Closing the descriptor before removing To leaves no partial copy behind.
    out.reset();
    std::error_code ec;
    fs::remove(to, ec);
    throw;
  }
  std::error_code ec;
  // The time is copied only after a successful copy; a failure here is ignored.
  const auto time = fs::last_write_time(from, ec);
  if (!ec) fs::last_write_time(to, time, ec);
}

std::unique_ptr<OpenFile> DiskFileOps::OpenRead(const std::string& path) { return OpenStream(path, false); }

std::unique_ptr<OpenFile> DiskFileOps::Create(const std::string& path) { return OpenStream(path, true); }

bool DiskFileOps::Rename(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  // Only a cross-device failure is worth a copy; any other rename error is reported as false.
  if (errno != EXDEV) return false;
  try {
    CopyFileFlushed(from, to);
  } catch (const Error&) {
    return false;
  }
  std::error_code ec;
  // The source goes only after its copy is flushed, and the result stays true even when this
  // removal fails.
  fs::remove(from, ec);
  return true;
}

bool DiskFileOps::Remove(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec);
}

bool DiskFileOps::Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool DiskFileOps::CreateFolder(const std::string& path) {
  std::error_code ec;
  return fs::create_directory(path, ec);
}

bool DiskFileOps::RemoveFolder(const std::string& path) {
  std::error_code ec;
  // fs::remove fails on a folder that is not empty, which gives false and leaves it.
  return fs::is_directory(path, ec) && fs::remove(path, ec);
}

bool DiskFileOps::FlushFolder(const std::string& path) { return rav::FlushFolder(path); }

void FileOps::FlushFiles(const std::vector<OpenFile*>& files) {
  for (OpenFile* file : files) file->Flush();
}

bool FileOps::FlushFolders(const std::vector<std::string>& paths) {
  bool ok = true;
  // The flush comes before && ok, so a failure does not skip the folders after it.
  for (const std::string& path : paths) ok = FlushFolder(path) && ok;
  return ok;
}

namespace {

// Runs Work(i) for every i below Count, all but the first on threads of
// their own (or here, when no thread can be had), and waits for them all.
template <class Work>
void SideBySide(size_t count, const Work& work) {
  std::vector<std::thread> helpers;
  for (size_t i = 1; i < count; ++i) {
    try {
      // Each thread captures work by reference, which stays valid because every thread is joined
      // before return.
      helpers.emplace_back([&work, i] { work(i); });
    } catch (const std::system_error&) {
      // When no thread can be started, that item runs here, before the remaining ones are started.
      work(i);
    }
  }
  if (count > 0) work(0);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace

void DiskFileOps::FlushFiles(const std::vector<OpenFile*>& files) {
  std::vector<std::exception_ptr> errors(files.size());
  // Every flush records its own exception, so none can escape a thread; the first by index is
  // rethrown after all have ended.
  SideBySide(files.size(), [&](size_t i) {
    try {
      files[i]->Flush();
    } catch (...) {
      errors[i] = std::current_exception();
    }
  });
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

bool DiskFileOps::FlushFolders(const std::vector<std::string>& paths) {
  // A vector of char rather than bool gives each thread a byte of its own; a vector<bool> packs
  // bits, and writes from two threads would touch the same word.
  std::vector<char> ok(paths.size(), 0);
  SideBySide(paths.size(), [&](size_t i) { ok[i] = rav::FlushFolder(paths[i]) ? 1 : 0; });
  for (char each : ok)
    if (!each) return false;
  return true;
}

}  // namespace rav
