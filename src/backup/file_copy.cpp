/*
 * Copies and moves files and folder trees with raw POSIX calls. WriteCopy is the core. It streams
 * bytes through CopyBytes into a newly created file, keeps the source's modification time and
 * syncs before closing, and it unlinks its output on failure. CopyFileReplacing writes that copy
 * under a side name and renames it over the target. MoveNew tries a rename first and copies only
 * when the paths lie on different file systems.
 */
#include "backup/file_copy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/errors.h"
#include "platform/file_read.h"

namespace rav {

namespace fs = std::filesystem;

namespace {

// Owns one descriptor and closes it when destroyed unless Release handed it over, so every early
// throw still closes the files.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

void CopyBytes(int in, int out) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      throw InOutError::FromErrno(errno);
    }
    if (got == 0) return;
    // A write may take fewer bytes than asked, so this loop resumes at Done until the whole chunk
    // is written.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        throw InOutError::FromErrno(errno);
      }
      done += put;
    }
  }
}

// Writes From's bytes and time into a new file at Path, flushed to disk.
void WriteCopy(const std::string& from, const std::string& path) {
  Descriptor in(OpenPlainFileForReading(from));
  struct stat st {};
  if (::fstat(in.Get(), &st) != 0) throw InOutError::FromErrno(errno);
  // O_EXCL and O_NOFOLLOW make this open fail on any existing entry or link at Path, so the unlink
  // below removes only a file that this call created.
  Descriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (out.Get() < 0) throw InOutError::FromErrno(errno);
  try {
    CopyBytes(in.Get(), out.Get());
    // The access time becomes now; the modification time is copied from the source's stat.
    const struct timespec times[2] = {{0, UTIME_NOW}, st.st_mtim};
    if (::futimens(out.Get(), times) != 0 || ::fsync(out.Get()) != 0) throw InOutError::FromErrno(errno);
    // The descriptor is released before closing so that a failing close is reported and the
    // destructor does not close it a second time.
    if (::close(out.Release()) != 0) throw InOutError::FromErrno(errno);
  } catch (...) {
    ::unlink(path.c_str());
    throw;
  }
}

void CopyContents(const fs::path& from, const fs::path& to) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::file_status status = entry.symlink_status();
    const fs::path target = to / entry.path().filename();
    // Entries are judged by symlink_status, so links and anything that is neither a folder nor a
    // plain file are skipped.
    if (fs::is_directory(status)) {
      if (::mkdir(target.c_str(), 0777) != 0) throw InOutError::FromErrno(errno);
      CopyContents(entry.path(), target);
    } else if (fs::is_regular_file(status)) {
      WriteCopy(entry.path().string(), target.string());
    }
  }
}

}  // namespace

void CopyFileReplacing(const std::string& from, const std::string& to) {
  const std::string partial = to + ".cp$";
  ::unlink(partial.c_str());
  WriteCopy(from, partial);
  if (::rename(partial.c_str(), to.c_str()) != 0) {
    const int err = errno;
    ::unlink(partial.c_str());
    throw InOutError::FromErrno(err);
  }
}

void MoveNew(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  // EINVAL or ENOSYS means the no-replace flag was refused, so existence is checked before a plain
  // rename.
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system that cannot promise not to replace: look first.
    if (fs::exists(fs::symlink_status(to, ec))) throw InOutError::FromErrno(EEXIST);
    if (::rename(from.c_str(), to.c_str()) == 0) return;
  }
  // EXDEV means From and To are on different file systems, and only then is the move done by
  // copying.
  if (errno != EXDEV) throw InOutError::FromErrno(errno);
  if (!fs::is_directory(fs::symlink_status(from, ec))) {
    WriteCopy(from, to);  // creates To exclusively, removes it on failure
    ::unlink(from.c_str());
    return;
  }
  if (::mkdir(to.c_str(), 0777) != 0) throw InOutError::FromErrno(errno);
  try {
    CopyContents(from, to);
  } catch (const fs::filesystem_error& e) {
    fs::remove_all(to, ec);
    throw InOutError::FromErrno(e.code().value());
  } catch (...) {
    fs::remove_all(to, ec);
    throw;
  }
  // The source is removed only after the whole tree was copied, and errors in that removal are
  // ignored.
  fs::remove_all(from, ec);
}

}  // namespace rav
