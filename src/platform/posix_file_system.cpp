// The file layer over POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/buffered_file.h"
#include "platform/errors.h"
#include "platform/file_read.h"
#include "platform/file_system.h"

namespace rav {

namespace {

// Takes errno at the throw, so it must follow the failing call before anything else can change
// errno.
[[noreturn]] void Fail(const std::string& path) { throw FileError(errno, path); }
[[noreturn]] void FailWriting(int err, const std::string& path) { throw FileError::Writing(err, path); }

std::string Both(const std::string& from, const std::string& to) { return from + " -> " + to; }

FileTime TimeOf(const struct timespec& t) { return FileTime{t.tv_sec, static_cast<int32_t>(t.tv_nsec)}; }

struct timespec SpecOf(FileTime t) {
  struct timespec spec {};
  spec.tv_sec = static_cast<time_t>(t.Seconds);
  spec.tv_nsec = t.Nanoseconds;
  return spec;
}

// A file of the system, buffered by BufferedFile.
class PosixFile : public BufferedFile {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  uint64_t Size() override {
    // Drain runs first so the size counts bytes still held in the buffer.
    Drain();
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail(path_);
    return static_cast<uint64_t>(st.st_size);
  }

  FileTime Modified() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail(path_);
    return TimeOf(st.st_mtim);
  }

  FileIdentity Identity() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail(path_);
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }

  void SetModified(FileTime time) override {
    Drain();  // a later write would change the time again
    // UTIME_NOW sets the access time to now; the second entry sets the modification time to Time.
    const struct timespec times[2] = {{0, UTIME_NOW}, SpecOf(time)};
    if (::futimens(fd_, times) != 0) Fail(path_);
  }

  bool ReadOnly() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail(path_);
    // Only the owner's write bit is looked at; group, other and access lists are not.
    return (st.st_mode & S_IWUSR) == 0;
  }

  void Flush() override {
    Drain();
    if (::fsync(fd_) != 0) FailWriting(errno, path_);
  }

  void Close() override {
    // The descriptor is closed and fd_ cleared even when Drain throws, so the destructor never
    // closes it a second time; EINTR from close is not counted as a failure.
    const int fd = fd_;
    try {
      Drain();
    } catch (...) {
      fd_ = -1;
      ::close(fd);
      throw;
    }
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) FailWriting(errno, path_);
  }

 protected:
  size_t ReadSomeAt(uint64_t offset, void* buffer, size_t count) override {
    ssize_t got;
    do {
      // pread reads at Offset without moving the file position, and is retried while interrupted
      // by a signal.
      got = ::pread(fd_, buffer, count, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got < 0) Fail(path_);
    // A short count, 0 at the end of the file, is returned for the caller to handle.
    return static_cast<size_t>(got);
  }

  void WriteAllAt(uint64_t offset, const void* buffer, size_t count) override {
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
      // Each retry writes the rest at offset + done until every byte is out.
      const ssize_t put = ::pwrite(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) FailWriting(errno, path_);
      // A write that puts nothing is reported as a full disk instead of looping forever.
      if (put == 0) FailWriting(ENOSPC, path_);
      done += static_cast<size_t>(put);
    }
  }

  // On Linux it asks the system to start writing the range back without waiting, its result
  // ignored; elsewhere it does nothing.
  void StartWriteBack(uint64_t offset, size_t length) override {
#ifdef __linux__
    ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)length;
#endif
  }

 private:
  int fd_;
  std::string path_;
};

// Opens Path with the system's Flags; -1 with errno set when the open
// itself fails. Only a plain file is kept (a link to one counts as one):
// anything else is refused with NotRegularText, without waiting on it.
int OpenPlainFile(const std::string& path, int flags) {
  // Opening a FIFO waits for its other end unless told not to; only a plain
  // file is then kept, and it is read and written blocking as usual.
  int fd;
  do {
    // 0666, narrowed by the umask, applies only when the open creates the file; O_CLOEXEC keeps
    // the descriptor from child processes.
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fd;
  struct stat st {};
  // fstat checks the file actually opened, so a directory, device or FIFO is closed and refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw InOutError(NotRegularText(path));
  }
  const int fdFlags = ::fcntl(fd, F_GETFL);
  if (fdFlags >= 0) ::fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK);
  return fd;
}

int FlagsFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return O_RDONLY;
    case OpenMode::ReadWrite: return O_RDWR;
    // O_NOFOLLOW makes creating or replacing fail on a symbolic link at Path rather than write
    // where it points; Read and ReadWrite follow links.
    case OpenMode::CreateNew: return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    case OpenMode::Replace: return O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;
  }
  return O_RDONLY;
}

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  return EntryKind::Other;
}

class PosixFileSystem : public FileSystem {
 public:
  File Open(const std::string& path, OpenMode mode) override {
    const int fd = OpenPlainFile(path, FlagsFor(mode));
    // A negative descriptor means open itself failed, with errno still as open left it.
    if (fd < 0) Fail(path);
    return File(std::make_unique<PosixFile>(fd, path), path);
  }

  EntryKind KindOf(const std::string& path) override {
    struct stat st {};
    // lstat reports a link as Other rather than as what it points to.
    if (::lstat(path.c_str(), &st) != 0) {
      // ENOTDIR means some folder along the path is a file, so nothing can be there.
      if (errno == ENOENT || errno == ENOTDIR) return EntryKind::None;
      Fail(path);
    }
    return KindOfMode(st.st_mode);
  }

  std::vector<FolderEntry> List(const std::string& folder) override {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) Fail(folder);
    std::vector<FolderEntry> entries;
    // readdir returns null both at the end and on an error, so errno is cleared before each call
    // and only a nonzero value after the loop means failure.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      entries.push_back({name, KindOfEntry(folder, *entry)});
      errno = 0;
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0) throw FileError(err, folder);
    return entries;
  }

  void Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) Fail(Both(from, to));
  }

  void RenameNew(const std::string& from, const std::string& to) override {
#ifdef RENAME_NOREPLACE
    // RENAME_NOREPLACE refuses an existing To in the same step as the rename; EINVAL or ENOSYS
    // mean the flag or call is unsupported here, so the code falls back.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno != EINVAL && errno != ENOSYS) Fail(Both(from, to));
#endif
    // A file system that cannot promise not to replace: look first.
    if (KindOf(to) != EntryKind::None) throw FileError(EEXIST, to);
    Rename(from, to);
  }

  void Remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) Fail(path);
  }

  void CreateFolder(const std::string& path) override {
    if (::mkdir(path.c_str(), 0777) != 0) Fail(path);
  }

  void RemoveFolder(const std::string& path) override {
    if (::rmdir(path.c_str()) != 0) Fail(path);
  }

  void FlushFolder(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail(path);
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot flush a folder
    // errno is saved before close, which may change it.
    const int err = errno;
    ::close(fd);
    if (!ok) FailWriting(err, path);
  }

  FileTime Modified(const std::string& path) override {
    struct stat st {};
    // lstat, so a link's own time is read, matching SetModified's AT_SYMLINK_NOFOLLOW.
    if (::lstat(path.c_str(), &st) != 0) Fail(path);
    return TimeOf(st.st_mtim);
  }

  void SetModified(const std::string& path, FileTime time) override {
    const struct timespec times[2] = {{0, UTIME_NOW}, SpecOf(time)};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) Fail(path);
  }

 private:
  EntryKind KindOfEntry(const std::string& folder, const dirent& entry) {
    // d_type spares a stat per entry; DT_UNKNOWN, left by file systems that do not fill it, falls
    // back to lstat, and a link counts as Other either way.
    switch (entry.d_type) {
      case DT_REG: return EntryKind::File;
      case DT_DIR: return EntryKind::Folder;
      case DT_UNKNOWN: break;
      default: return EntryKind::Other;
    }
    const std::string path =
        folder.empty() || folder.back() == '/' ? folder + entry.d_name : folder + "/" + entry.d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return EntryKind::None;  // gone meanwhile
    return KindOfMode(st.st_mode);
  }
};

}  // namespace

FileSystem& SystemFiles() {
  static PosixFileSystem files;  // holds no state
  return files;
}

}  // namespace rav
