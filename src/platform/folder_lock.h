#pragma once
// An advisory lock on a database folder, held through a lock file inside
// it, so that two Tavrin Ravkits never work on one database at the same
// time: readers (the check, the back-up) share it, a writer holds it alone.
// Nobody waits for it: a program that cannot have it is told at once what
// the holder is doing. The lock file lives only while someone holds it.
#include <memory>
#include <string>

namespace rav {

enum class LockMode { Shared, Exclusive };

inline constexpr const char* kLockFileName = "rvk$lock";

struct LockAttempt;

class FolderLock {
 public:
  FolderLock();
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const;
  LockMode Mode() const;
  // What this holder last said it is doing, taking the lock or changing it.
  const std::string& Activity() const { return activity_; }
  // Changes a held lock to Mode for Activity, in one step: no other
  // program can take the lock in between. False when another holder
  // stands in the way; the lock then stays as it was (unless the system
  // itself failed: Held() tells).
  bool ChangeMode(LockMode mode, const std::string& activity, std::string* holder = nullptr);
  // Lets the lock go, and removes the lock file when nobody else holds it.
  void Release();

 private:
  // The system's handle on the lock file, made and freed by the system's
  // side of the lock alone.
  struct Impl;
  struct ImplDeleter {
    void operator()(Impl* impl) const;
  };
  using ImplPtr = std::unique_ptr<Impl, ImplDeleter>;
  FolderLock(ImplPtr impl, LockMode mode, std::string activity);

  ImplPtr impl_;
  LockMode mode_ = LockMode::Shared;
  std::string activity_;
  friend LockAttempt TryLockFolder(const std::string& folder, LockMode mode, const std::string& activity);
};

struct LockAttempt {
  FolderLock lock;       // held when it could be had
  bool refused = false;  // another program holds it
  std::string holder;    // what that program said it does ("reorganise")
};

// Tries to take the lock of Folder in Mode, writing Activity into the lock
// file for whoever is refused. A folder where no lock file can be made
// (read-only media) gives an attempt that is neither held nor refused: the
// operation's own writes, if any, will fail there with their own reasons.
// Throws InOutError naming the lock file when it is a link or no plain file.
LockAttempt TryLockFolder(const std::string& folder, LockMode mode, const std::string& activity);

}  // namespace rav
