#pragma once
// Who may work on a database at a time: any number of readers (the check,
// the back-up, a database open in the main window) or one writer. A second
// Tavrin Ravkit that wants what it cannot have is refused at once and told
// what the other one is doing; nothing waits.
#include <string>

#include "platform/folder_lock.h"
#include "platform/prompter.h"

namespace rav {

// "Oak.tav is in use by another Tavrin Ravkit (reorganise); try again when
// it has finished" (without the parenthesis when the holder said nothing).
std::string InUseText(const std::string& folder, const std::string& holder);

// Who stood in the way of Lock's refused change of mode, as the lock file
// names it (InFile), or nobody when it names what Lock itself says it does:
// a reader that joins a held lock writes nothing, so the file may still
// hold the word of the one refused.
std::string OtherHolder(const FolderLock& lock, const std::string& inFile);

// Takes Folder's lock in Mode for Activity into Lock. When another program
// holds it, tells the user so (an error notice) and returns false. A lock
// file that is no plain file is told the same way.
bool LockDatabase(FolderLock& lock, const std::string& folder, LockMode mode, const std::string& activity,
                  Prompter& prompter);

// A write by a program that keeps its database open under the shared lock:
// the lock is exclusive while this lives (when it could be had: Granted())
// and shared again afterwards, saying again what its holder said before.
// Without a held lock (read-only media, or none was taken) the write goes
// ahead unguarded.
class ExclusiveUse {
 public:
  ExclusiveUse(FolderLock& lock, const std::string& folder, const std::string& activity, Prompter& prompter);
  ~ExclusiveUse();
  ExclusiveUse(const ExclusiveUse&) = delete;
  ExclusiveUse& operator=(const ExclusiveUse&) = delete;
  bool Granted() const { return granted_; }

 private:
  FolderLock& lock_;
  std::string before_;  // the holder's own activity, said again afterwards
  bool changed_ = false;
  bool granted_ = true;
};

// What the main window's shared lock says it is doing.
inline constexpr const char* kOpenActivity = "database open";

}  // namespace rav
