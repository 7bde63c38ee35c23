#pragma once
// What a crash leaves in a database folder for whoever opens it next: a
// change or an undo the undo journal holds unfinished, and the copies a
// killed restore staged. Settling them writes the database, so it happens
// only while the folder's lock is held alone: two programs opening the
// database after a crash must never take the same change back at once.
#include <string>

#include "platform/folder_lock.h"
#include "platform/prompter.h"

namespace rav {

enum class Leftovers {
  Settled,    // nothing was left, or it has been settled (or only copies wait)
  Unsettled,  // an unfinished change is still in the journal: the files may
              // be half changed (control.ged may be set aside), and a warning
              // has said why it could not be settled
};

// Settles what a crash left in Folder, under Lock (the opener's own hold
// on the folder): held alone, the settling goes ahead; held shared, it is
// made exclusive for the moment, in one step, and shared again; not held,
// the lock is taken alone for the moment. Another program standing in the
// way leaves everything as it is: a change still unfinished is told as a
// warning and gives Unsettled; staged copies wait for the next opener, as
// they keep no reader from reading.
Leftovers SettleLeftovers(FolderLock& lock, const std::string& folder, Prompter& prompter);

// Settles the undo journal, with a notice for each change settled (a
// failure is a warning, and false). Only for a caller that holds the
// folder alone, or where no lock can be had.
bool SettleUndoJournal(const std::string& folder, Prompter& prompter);

// What the user is told when another Tavrin Ravkit, doing Holder, keeps an
// interrupted change from being settled.
std::string UnsettledText(const std::string& folder, const std::string& holder);

}  // namespace rav
