#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/lock_activity.h"

namespace rav {

namespace {

int FlockOperation(LockMode mode) { return (mode == LockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB; }

void WriteActivity(int fd, const std::string& activity) {
  const std::string record = ActivityRecord(activity);
  // A lock file opened read-only cannot say it; the refusal is then vaguer.
  [[maybe_unused]] const ssize_t put = ::pwrite(fd, record.data(), record.size(), 0);
}

std::string ReadActivity(int fd) {
  char bytes[kActivityLength];
  const ssize_t got = ::pread(fd, bytes, sizeof bytes, 0);
  if (got <= 0) return "";
  return ActivityOfRecord(std::string_view(bytes, static_cast<size_t>(got)));
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int OpenLockFile(const std::string& path) {
  // Never through a link, and never blocking on something that is no file.
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | flags);
  return fd;
}

}  // namespace

struct FolderLock::Impl {
  int fd = -1;
  std::string path;
  Impl(int fd, std::string path) : fd(fd), path(std::move(path)) {}
  ~Impl() {
    if (fd >= 0) ::close(fd);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  Impl(Impl&&) = delete;
  Impl& operator=(Impl&&) = delete;
};

void FolderLock::ImplDeleter::operator()(Impl* impl) const { delete impl; }

bool FolderLock::ChangeMode(LockMode mode, const std::string& activity, std::string* holder) {
  if (!impl_) return false;
  if (mode != mode_) {
    // The system gives up the old lock before it tries the new one, so a
    // refused change takes the old mode back at once.
    if (::flock(impl_->fd, FlockOperation(mode)) != 0) {
      if (holder) *holder = ReadActivity(impl_->fd);
      if (::flock(impl_->fd, FlockOperation(mode_)) != 0) impl_.reset();
      return false;
    }
    mode_ = mode;
  }
  WriteActivity(impl_->fd, activity);
  return true;
}

void FolderLock::Release() {
  if (!impl_) return;
  // Only the last holder removes the file; a program that opened it in the
  // meantime sees it gone after taking its lock and makes a new one.
  if (::flock(impl_->fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat held {
    }, onDisk{};
    if (::fstat(impl_->fd, &held) == 0 && ::lstat(impl_->path.c_str(), &onDisk) == 0 && SameFile(held, onDisk))
      ::unlink(impl_->path.c_str());
  }
  impl_.reset();
}

LockAttempt TryLockFolder(const std::string& folder, LockMode mode, const std::string& activity) {
  LockAttempt attempt;
  const std::string path = folder + "/" + kLockFileName;
  // A lock file removed by its last holder between our open and our lock
  // is no lock at all: try again with the file that is there now.
  for (int tries = 0; tries < 16; ++tries) {
    const int fd = OpenLockFile(path);
    if (fd < 0) {
      const int err = errno;
      if (err == EACCES || err == EROFS) return attempt;
      if (err == ELOOP || err == ENXIO || err == EISDIR) throw InOutError(path + " is not a regular file");
      throw InOutError(path + ": " + InOutError::FromErrno(err).what());
    }
    FolderLock::ImplPtr impl(new FolderLock::Impl(fd, path));
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) throw InOutError(path + " is not a regular file");
    // A reader that finds others reading leaves their word in the file: it
    // names whoever came first and is still there.
    const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!alone && errno != EWOULDBLOCK) return attempt;  // a file system without locks
    const bool done = alone && mode == LockMode::Exclusive;
    if (!done && ::flock(fd, FlockOperation(mode)) != 0) {
      attempt.refused = true;
      attempt.holder = ReadActivity(fd);
      return attempt;
    }
    struct stat onDisk {};
    if (::lstat(path.c_str(), &onDisk) != 0 || !SameFile(held, onDisk)) continue;
    if (alone) WriteActivity(fd, activity);
    attempt.lock = FolderLock(std::move(impl), mode);
    return attempt;
  }
  return attempt;
}

}  // namespace rav
