#include "app/interrupted_changes.h"

#include <exception>

#include "app/database_lock.h"
#include "backup/staged_copies.h"
#include "platform/errors.h"
#include "platform/path.h"
#include "undo/undo_journal.h"

namespace rav {

namespace {

// What the lock file says while the settling holds the folder.
constexpr const char* kSettleActivity = "settling an interrupted change";

// What a crash left, seen without writing anything.
struct Found {
  bool unfinished = false;  // a change or an undo in the journal
  bool staged = false;      // a killed restore's copies
};

Found Look(const std::string& folder) {
  Found found;
  try {
    found.unfinished = UndoJournal(folder).HasUnfinished();
  } catch (const std::exception&) {
    found.unfinished = true;  // a journal that cannot be read: settling it says why
  }
  try {
    found.staged = HasStagedCopies(folder);
  } catch (const Error&) {
    // A folder that cannot be listed: the open itself will say so.
  }
  return found;
}

// The journal first: until it is settled the staged copies may be what an
// interrupted restore was putting in place. Where no lock can be had at
// all, a restore could be at work unseen: its copies stay.
void Settle(const std::string& folder, Prompter& prompter, bool heldAlone) {
  if (!SettleUndoJournal(folder, prompter) || !heldAlone) return;
  try {
    ClearStagedCopies(folder);
  } catch (const Error&) {
    // The next restore replaces them.
  }
}

Leftovers Refused(const Found& found, const std::string& folder, const std::string& holder, Prompter& prompter) {
  if (!found.unfinished) return Leftovers::Settled;
  prompter.Notify(Notice{NoticeKind::Warning, UnsettledText(folder, holder), 0});
  return Leftovers::Unsettled;
}

// For an opener that holds no lock: the lock alone for the moment.
Leftovers SettleUnheld(const Found& found, const std::string& folder, Prompter& prompter) {
  LockAttempt attempt;
  try {
    attempt = TryLockFolder(folder, LockMode::Exclusive, kSettleActivity);
  } catch (const Error& e) {
    if (!found.unfinished) return Leftovers::Settled;
    prompter.Notify(Notice{NoticeKind::Warning, std::string("The undo journal could not be settled: ") + e.what(), 0});
    return Leftovers::Unsettled;
  }
  if (attempt.refused) return Refused(found, folder, attempt.holder, prompter);
  Settle(folder, prompter, attempt.lock.Held());
  return Leftovers::Settled;
}

}  // namespace

std::string UnsettledText(const std::string& folder, const std::string& holder) {
  const std::string doing = holder.empty() ? "" : " (" + holder + ")";
  return LastComponent(folder) + " holds an interrupted change, and another Tavrin Ravkit" + doing +
         " is using the database, so the change cannot be settled now. Until it is, the database cannot be read "
         "consistently: try again when the other has finished";
}

bool SettleUndoJournal(const std::string& folder, Prompter& prompter) {
  try {
    for (const std::string& text : UndoJournal(folder).Settle())
      prompter.Notify(Notice{NoticeKind::Information, text, 0});
    return true;
  } catch (const std::exception& e) {
    prompter.Notify(Notice{NoticeKind::Warning, std::string("The undo journal could not be settled: ") + e.what(), 0});
    return false;
  }
}

Leftovers SettleLeftovers(FolderLock& lock, const std::string& folder, Prompter& prompter) {
  if (lock.Held() && lock.Mode() == LockMode::Exclusive) {
    Settle(folder, prompter, true);
    return Leftovers::Settled;
  }
  // Under a shared hold nothing writes the folder: what is seen now stays
  // so until the hold is made exclusive. Readers with nothing to settle
  // never stand in each other's way.
  const Found found = Look(folder);
  if (!found.unfinished && !found.staged) return Leftovers::Settled;
  if (!lock.Held()) return SettleUnheld(found, folder, prompter);
  const std::string activity = lock.Activity();
  std::string holder;
  if (!lock.ChangeMode(LockMode::Exclusive, kSettleActivity, &holder))
    return Refused(found, folder, OtherHolder(lock, holder), prompter);
  Settle(folder, prompter, true);
  lock.ChangeMode(LockMode::Shared, activity);
  return Leftovers::Settled;
}

}  // namespace rav
