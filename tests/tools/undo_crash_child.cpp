// Makes and undoes journalled changes to the database folder given, over and
// over, until it is killed: the crash test kills it at random points and
// then checks that opening the database settles the journal.
#include <exception>
#include <iostream>
#include <string>

#include "platform/file_actions.h"
#include "undo/journalled_change.h"

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  const std::string folder = argv[1];
  rav::UndoJournal journal(folder);
  try {
    for (;;) {
      {
        rav::JournalledChange change(journal, rav::ChangeKind::Erase, "Person", 1);
        change.Patch("Person.ind", 0, std::string(2, '\xFF'));
        change.Begin();
        change.ApplyPatch(0);
        change.Finish();
      }
      {
        const std::string bytes = "lists of Kinhold";
        rav::JournalledChange change(journal, rav::ChangeKind::ListsFile);
        change.Whole("lists.dat", false, bytes);
        change.Begin();
        rav::ReplaceFileWith(rav::SystemFiles(), folder + "/lists.dat", bytes);
        change.Finish();
      }
      journal.UndoNewest();
      journal.UndoNewest();
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}
