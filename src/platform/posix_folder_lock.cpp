// The folder lock over open-file-description locks on the whole lock file.
// Such a lock belongs to the one opening of the file that took it: another
// descriptor of the same file closed elsewhere in the program leaves it be,
// and changing it between shared and exclusive is one step of the system,
// with no moment in which another program could take it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/folder_lock.h"
#include "platform/lock_activity.h"

namespace rav {

namespace {

short LockType(LockMode mode) { return mode == LockMode::Shared ? F_RDLCK : F_WRLCK; }

struct flock WholeFile(short type) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  return region;
}

// Never waits: another holder in the way fails it at once, and the lock
// held before stays as it was.
bool SetLock(int fd, short type) {
  struct flock region = WholeFile(type);
  return ::fcntl(fd, F_OFD_SETLK, &region) == 0;
}

bool HeldByAnother(int err) { return err == EAGAIN || err == EACCES; }

// Whether an exclusive lock could be had now, for a lock file opened
// read-only, where it cannot be taken.
bool OthersHold(int fd) {
  struct flock region = WholeFile(F_WRLCK);
  return ::fcntl(fd, F_OFD_GETLK, &region) == 0 && region.l_type != F_UNLCK;
}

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

struct OpenedLockFile {
  int fd = -1;
  int writeError = 0;  // why it could not be opened for writing, if it could not
};

OpenedLockFile OpenLockFile(const std::string& path) {
  // Never through a link, and never blocking on something that is no file.
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  OpenedLockFile opened{::open(path.c_str(), O_RDWR | O_CREAT | flags, 0666), 0};
  if (opened.fd < 0 && (errno == EACCES || errno == EROFS)) {
    opened.writeError = errno;
    opened.fd = ::open(path.c_str(), O_RDONLY | flags);
  }
  return opened;
}

// What came of trying the lock on an opened lock file.
enum class Taking {
  Held,       // in the mode asked for
  HeldAlone,  // the same, and nobody else held it: the activity is ours to write
  Refused,    // another holder stands in the way
  Unguarded,  // no lock to be had here (a file system without locks, read-only media)
  Forbidden,  // a lock file this user may only read, for a writer
};

Taking RefusedOrUnguarded(int err) { return HeldByAnother(err) ? Taking::Refused : Taking::Unguarded; }

// A lock file this user may only read can be shared but never held alone:
// a writer goes ahead only on read-only media, where its writes fail anyway.
Taking TakeReadOnly(int fd, int writeError, LockMode mode) {
  if (mode == LockMode::Shared) return SetLock(fd, F_RDLCK) ? Taking::Held : RefusedOrUnguarded(errno);
  if (OthersHold(fd)) return Taking::Refused;
  return writeError == EROFS ? Taking::Unguarded : Taking::Forbidden;
}

// A reader that finds others reading leaves their word in the file: it
// names whoever came first and is still there. The first takes the lock
// alone, and a reader then makes it shared in one step.
Taking Take(int fd, int writeError, LockMode mode) {
  if (writeError != 0) return TakeReadOnly(fd, writeError, mode);
  if (SetLock(fd, F_WRLCK)) {
    if (mode == LockMode::Shared) SetLock(fd, F_RDLCK);
    return Taking::HeldAlone;
  }
  if (!HeldByAnother(errno)) return Taking::Unguarded;
  return SetLock(fd, LockType(mode)) ? Taking::Held : RefusedOrUnguarded(errno);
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
    if (!SetLock(impl_->fd, LockType(mode))) {
      if (holder) *holder = ReadActivity(impl_->fd);
      return false;
    }
    mode_ = mode;
  }
  activity_ = activity;
  WriteActivity(impl_->fd, activity);
  return true;
}

void FolderLock::Release() {
  if (!impl_) return;
  // Only the last holder removes the file; a program that opened it in the
  // meantime sees it gone after taking its lock and makes a new one.
  if (SetLock(impl_->fd, F_WRLCK)) {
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
    const OpenedLockFile opened = OpenLockFile(path);
    const int fd = opened.fd;
    if (fd < 0) {
      const int err = errno;
      if (err == EACCES || err == EROFS) return attempt;
      // None can be made here (read-only media), or the one there has just
      // been removed: in the first case every try ends here.
      if (err == ENOENT && opened.writeError != 0) continue;
      if (err == ELOOP || err == ENXIO || err == EISDIR) throw InOutError(path + " is not a regular file");
      throw InOutError(path + ": " + InOutError::FromErrno(err).what());
    }
    FolderLock::ImplPtr impl(new FolderLock::Impl(fd, path));
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) throw InOutError(path + " is not a regular file");
    const Taking taking = Take(fd, opened.writeError, mode);
    if (taking == Taking::Unguarded) return attempt;
    if (taking == Taking::Forbidden) throw InOutError(path + ": " + InOutError::FromErrno(opened.writeError).what());
    if (taking == Taking::Refused) {
      attempt.refused = true;
      attempt.holder = ReadActivity(fd);
      return attempt;
    }
    struct stat onDisk {};
    if (::lstat(path.c_str(), &onDisk) != 0 || !SameFile(held, onDisk)) continue;
    if (taking == Taking::HeldAlone) WriteActivity(fd, activity);
    attempt.lock = FolderLock(std::move(impl), mode, activity);
    return attempt;
  }
  return attempt;
}

}  // namespace rav
