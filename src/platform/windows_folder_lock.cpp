// The folder lock over Win32 byte-range locks. The system's locks are
// mandatory, so the lock is taken on one byte far beyond the end of the
// file: the holder's activity at the start stays readable to everyone.
#include <windows.h>

#include "platform/errors.h"
#include "platform/folder_lock.h"
#include "platform/lock_activity.h"
#include "platform/windows_text.h"

namespace rav {

namespace {

constexpr DWORD kLockOffsetHigh = 0x40000000;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

OVERLAPPED LockRange() {
  OVERLAPPED where{};
  where.OffsetHigh = kLockOffsetHigh;
  return where;
}

bool Lock(HANDLE file, LockMode mode) {
  OVERLAPPED where = LockRange();
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return ::LockFileEx(file, flags, 0, 1, 0, &where);
}

void Unlock(HANDLE file) {
  OVERLAPPED where = LockRange();
  ::UnlockFileEx(file, 0, 1, 0, &where);
}

void WriteActivity(HANDLE file, const std::string& activity) {
  const std::string record = ActivityRecord(activity);
  OVERLAPPED at{};
  DWORD put = 0;
  // A lock file opened read-only cannot say it; the refusal is then vaguer.
  ::WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &put, &at);
}

std::string ReadActivity(HANDLE file) {
  char bytes[kActivityLength];
  OVERLAPPED at{};
  DWORD got = 0;
  if (!::ReadFile(file, bytes, sizeof bytes, &got, &at) || got == 0) return "";
  return ActivityOfRecord(std::string_view(bytes, got));
}

bool IsPlainFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Deleting with DELETE access lets the last holder remove the file while
// it is still open; it goes when the handle closes.
HANDLE OpenLockFile(const std::wstring& path, bool* readOnly) {
  constexpr DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  *readOnly = false;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, nullptr, OPEN_ALWAYS,
                              flags, nullptr);
  if (file != INVALID_HANDLE_VALUE) return file;
  const DWORD error = ::GetLastError();
  if (error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT) return file;
  *readOnly = true;
  file = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  return file;
}

void RemoveOpenFile(HANDLE file) {
  FILE_DISPOSITION_INFO dispose{};
  dispose.DeleteFile = TRUE;
  ::SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
}

}  // namespace

struct FolderLock::Impl {
  HANDLE file = INVALID_HANDLE_VALUE;
  explicit Impl(HANDLE file) : file(file) {}
  ~Impl() {
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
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
    // The system cannot change a lock in place: the old one goes first, and
    // a refused change takes it back at once.
    Unlock(impl_->file);
    if (!Lock(impl_->file, mode)) {
      if (holder) *holder = ReadActivity(impl_->file);
      if (!Lock(impl_->file, mode_)) impl_.reset();
      return false;
    }
    mode_ = mode;
  }
  WriteActivity(impl_->file, activity);
  return true;
}

void FolderLock::Release() {
  if (!impl_) return;
  // Only the last holder removes the file.
  Unlock(impl_->file);
  if (Lock(impl_->file, LockMode::Exclusive)) RemoveOpenFile(impl_->file);
  impl_.reset();
}

LockAttempt TryLockFolder(const std::string& folder, LockMode mode, const std::string& activity) {
  LockAttempt attempt;
  const std::string path = folder + "\\" + kLockFileName;
  const std::wstring wide = WideFromUtf8(path);
  for (int tries = 0; tries < 16; ++tries) {
    bool readOnly = false;
    const HANDLE file = OpenLockFile(wide, &readOnly);
    if (file == INVALID_HANDLE_VALUE) {
      // Read-only media, or a lock file on its way out: both refuse for a
      // moment; only the first lasts.
      const DWORD error = ::GetLastError();
      // A folder refuses every open as access denied, as a file on its way
      // out does; only the folder stays.
      if (IsFolder(wide)) throw InOutError(path + " is not a regular file");
      if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
        ::Sleep(1);
        continue;
      }
      if (readOnly && error == ERROR_FILE_NOT_FOUND) return attempt;
      throw InOutError(path + ": " + InOutError::FromErrno(ErrnoFromWin32(error)).what());
    }
    FolderLock::ImplPtr impl(new FolderLock::Impl(file));
    if (!IsPlainFile(file)) throw InOutError(path + " is not a regular file");
    // A reader that finds others reading leaves their word in the file.
    const bool alone = Lock(file, LockMode::Exclusive);
    if (!alone && ::GetLastError() != ERROR_LOCK_VIOLATION) return attempt;  // a file system without locks
    if (alone && mode == LockMode::Shared) {
      WriteActivity(file, activity);
      Unlock(file);
    }
    if (!(alone && mode == LockMode::Exclusive) && !Lock(file, mode)) {
      attempt.refused = true;
      attempt.holder = ReadActivity(file);
      return attempt;
    }
    if (alone && mode == LockMode::Exclusive) WriteActivity(file, activity);
    attempt.lock = FolderLock(std::move(impl), mode);
    return attempt;
  }
  return attempt;
}

}  // namespace rav
