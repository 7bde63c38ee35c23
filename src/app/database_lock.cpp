/*
 * Takes a database folder's lock and tells the user, through an error notice, when another program
 * refuses it. LockDatabase takes the lock once. ExclusiveUse raises a lock that is already held
 * shared to exclusive for its own lifetime. Its destructor lowers the lock again with the activity
 * text that was there before.
 */
#include "app/database_lock.h"

#include "platform/errors.h"
#include "platform/path.h"

namespace rav {

namespace {

void TellInUse(Prompter& prompter, const std::string& folder, const std::string& holder) {
  prompter.Notify(Notice{NoticeKind::Error, InUseText(folder, holder), 0});
}

}  // namespace

std::string InUseText(const std::string& folder, const std::string& holder) {
  // E.g. holder "reorganise" gives " (reorganise)"; an empty holder adds nothing.
  const std::string doing = holder.empty() ? "" : " (" + holder + ")";
  return LastComponent(folder) + " is in use by another Tavrin Ravkit" + doing + "; try again when it has finished";
}

std::string OtherHolder(const FolderLock& lock, const std::string& inFile) {
  // A file that still names this lock's own activity was not rewritten by anyone else, so it names
  // nobody.
  return inFile == lock.Activity() ? std::string() : inFile;
}

bool LockDatabase(FolderLock& lock, const std::string& folder, LockMode mode, const std::string& activity,
                  Prompter& prompter) {
  try {
    LockAttempt attempt = TryLockFolder(folder, mode, activity);
    if (attempt.refused) {
      TellInUse(prompter, folder, attempt.holder);
      return false;
    }
    lock = std::move(attempt.lock);
    return true;
  } catch (const Error& e) {
    prompter.Notify(Notice{NoticeKind::Error, e.what(), 0});
    return false;
  }
}

ExclusiveUse::ExclusiveUse(FolderLock& lock, const std::string& folder, const std::string& activity, Prompter& prompter)
    : lock_(lock), before_(lock.Activity()) {
  // With no lock held, or one already exclusive, granted_ stays true and changed_ false, so the
  // write goes ahead and the destructor does nothing.
  if (!lock_.Held() || lock_.Mode() == LockMode::Exclusive) return;
  std::string holder;
  granted_ = changed_ = lock_.ChangeMode(LockMode::Exclusive, activity, &holder);
  if (!granted_) TellInUse(prompter, folder, OtherHolder(lock_, holder));
}

ExclusiveUse::~ExclusiveUse() {
  if (changed_) lock_.ChangeMode(LockMode::Shared, before_);
}

}  // namespace rav
