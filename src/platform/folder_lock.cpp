// The system-neutral part of the folder lock: ownership of the system's
// handle, and the lock file's activity record.
#include "platform/folder_lock.h"

#include "platform/lock_activity.h"

namespace rav {

FolderLock::FolderLock() = default;
FolderLock::FolderLock(ImplPtr impl, LockMode mode, std::string activity)
    : impl_(std::move(impl)), mode_(mode), activity_(std::move(activity)) {}
FolderLock::~FolderLock() { Release(); }
FolderLock::FolderLock(FolderLock&& other) noexcept = default;

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // The lock this object holds is released before it takes over the other's, so no held lock is
    // dropped without Release.
    Release();
    impl_ = std::move(other.impl_);
    mode_ = other.mode_;
    activity_ = std::move(other.activity_);
  }
  return *this;
}

bool FolderLock::Held() const { return impl_ != nullptr; }

// An empty handle reports Shared, whatever mode_ last held.
LockMode FolderLock::Mode() const { return impl_ ? mode_ : LockMode::Shared; }

std::string ActivityRecord(const std::string& activity) {
  // Cut or padded with blanks to exactly kActivityLength, so every record written has the same
  // size.
  std::string record = activity.substr(0, kActivityLength);
  record.resize(kActivityLength, ' ');
  return record;
}

std::string ActivityOfRecord(std::string_view record) {
  std::string text(record);
  // The length 4 keeps the NUL in the set, which a plain literal would end at; trailing blanks,
  // NULs and line breaks go, then other control bytes become blanks so the holder's words print on
  // one line.
  const size_t end = text.find_last_not_of(std::string(" \0\r\n", 4));
  text.resize(end == std::string::npos ? 0 : end + 1);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return text;
}

}  // namespace rav
