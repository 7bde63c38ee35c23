// The folder lock over Win32 byte-range locks. The system's locks are
// mandatory, so the lock is taken on bytes far beyond the end of the
// file: the holder's activity at the start stays readable to everyone.
//
// The system cannot change a lock between shared and exclusive in place,
// so two bytes are used. The hold byte carries the lock itself; the intent
// byte is taken alone, for a moment, by whoever asks for the hold byte
// alone. With the intent byte in hand, a holder may let its shared hold go
// and ask for it alone: nobody else can take it alone in between, so a
// refusal gives it back its shared hold.
#include <windows.h>

#include "platform/errors.h"
#include "platform/folder_lock.h"
#include "platform/lock_activity.h"
#include "platform/windows_text.h"

namespace rav {

namespace {

constexpr DWORD kLockOffsetHigh = 0x40000000;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

enum class LockByte : DWORD { Hold = 0, Intent = 1 };

OVERLAPPED LockRange(LockByte byte) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(byte);
  where.OffsetHigh = kLockOffsetHigh;
  return where;
}

bool Lock(HANDLE file, LockByte byte, LockMode mode) {
  OVERLAPPED where = LockRange(byte);
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return ::LockFileEx(file, flags, 0, 1, 0, &where);
}

void Unlock(HANDLE file, LockByte byte) {
  OVERLAPPED where = LockRange(byte);
  ::UnlockFileEx(file, 0, 1, 0, &where);
}

enum class Change { Made, Refused, Lost };

// Makes a shared hold exclusive when nobody else holds it; a refusal
// leaves the shared hold as it was. Refused too when the intent byte is
// another's: that one is about to hold the lock, or holds it.
Change Upgrade(HANDLE file) {
  if (!Lock(file, LockByte::Intent, LockMode::Exclusive)) return Change::Refused;
  Unlock(file, LockByte::Hold);
  Change change = Change::Made;
  // Nobody can take the hold byte alone in between: the shared hold comes
  // back unless the system itself fails.
  if (!Lock(file, LockByte::Hold, LockMode::Exclusive))
    change = Lock(file, LockByte::Hold, LockMode::Shared) ? Change::Refused : Change::Lost;
  Unlock(file, LockByte::Intent);
  return change;
}

// Makes an exclusive hold shared. One handle may share a range it holds
// alone; the first unlock of the range then ends the exclusive lock. When
// the system will not share it, the hold stays exclusive.
bool Downgrade(HANDLE file) {
  if (!Lock(file, LockByte::Hold, LockMode::Shared)) return false;
  Unlock(file, LockByte::Hold);
  return true;
}

// Takes the hold byte alone, as only the holder of the intent byte may:
// ERROR_SUCCESS, ERROR_LOCK_VIOLATION when another stands in the way, or
// why the system has no lock to give.
DWORD LockAlone(HANDLE file) {
  if (!Lock(file, LockByte::Intent, LockMode::Exclusive)) return ::GetLastError();
  const DWORD error = Lock(file, LockByte::Hold, LockMode::Exclusive) ? ERROR_SUCCESS : ::GetLastError();
  Unlock(file, LockByte::Intent);
  return error;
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
    if (mode == LockMode::Shared) {
      if (!Downgrade(impl_->file)) return false;
    } else if (const Change change = Upgrade(impl_->file); change != Change::Made) {
      if (holder) *holder = ReadActivity(impl_->file);
      if (change == Change::Lost) impl_.reset();
      return false;
    }
    mode_ = mode;
  }
  activity_ = activity;
  WriteActivity(impl_->file, activity);
  return true;
}

void FolderLock::Release() {
  if (!impl_) return;
  // Only the last holder removes the file.
  if (mode_ == LockMode::Exclusive || Upgrade(impl_->file) == Change::Made) RemoveOpenFile(impl_->file);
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
    const DWORD error = LockAlone(file);
    if (error != ERROR_SUCCESS && error != ERROR_LOCK_VIOLATION) return attempt;  // a file system without locks
    if (error == ERROR_SUCCESS) {
      WriteActivity(file, activity);
      if (mode == LockMode::Shared && !Downgrade(file)) mode = LockMode::Exclusive;
    } else if (mode == LockMode::Exclusive || !Lock(file, LockByte::Hold, LockMode::Shared)) {
      attempt.refused = true;
      attempt.holder = ReadActivity(file);
      return attempt;
    }
    attempt.lock = FolderLock(std::move(impl), mode, activity);
    return attempt;
  }
  return attempt;
}

}  // namespace rav
