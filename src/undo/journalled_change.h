#pragma once
// One change to a database, recorded in its undo journal around the writes:
//
//   JournalledChange change(journal, ChangeKind::Erase, "Person", 8);
//   change.Patch("Person.ind", 14, "\xFF\xFF");
//   change.Begin();        // the record and the kept files are on the disk
//   change.ApplyPatch(0);  // the writes themselves
//   change.Finish();       // marked done: it can be undone from now on
//
// A change that fails between Begin and Finish is taken back with Abandon
// (the destructor does it for a change left neither finished nor
// abandoned); a crash there is settled on the next open of the database.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "undo/undo_journal.h"

namespace rav {

class JournalledChange {
 public:
  JournalledChange(UndoJournal& journal, ChangeKind kind, std::string recordType = "", int32_t rin = 0);
  ~JournalledChange();
  JournalledChange(const JournalledChange&) = delete;
  JournalledChange& operator=(const JournalledChange&) = delete;

  // Before Begin: the bytes at Offset of the file Name (in the database
  // folder) will become NewBytes.
  void Patch(const std::string& name, uint64_t offset, std::string newBytes);
  // Before Begin: the file Name will be replaced, created or emptied whole.
  // Unless MoveAside, Begin keeps a copy of it; with MoveAside the writer
  // calls SetAside just before putting the new file in place. NewBytes
  // (when known) lets a crash after the last write count as done.
  void Whole(const std::string& name, bool moveAside = false,
             const std::optional<std::string>& newBytes = std::nullopt);
  // Before Begin, for a file too big to hold in memory: its size and hash.
  void Whole(const std::string& name, bool moveAside, uint64_t newSize, uint64_t newHash);
  // Before Begin: the folder Name was made for the change (parents first);
  // taking the change back removes it while it is empty.
  void Folder(const std::string& name);

  // Records the change and keeps the files it replaces, all on the disk.
  // On a failure nothing is left of the change and nothing was changed.
  void Begin();
  // Writes the Index-th patch in place, on the disk.
  void ApplyPatch(size_t index);
  // Moves the file Name (a MoveAside item) into the journal.
  void SetAside(const std::string& name);
  // Marks the change done and drops the oldest changes beyond those kept.
  void Finish();
  // Takes back what was written and forgets the change. False when that
  // failed; the next open of the database then finishes the job.
  bool Abandon();

 private:
  WholeItem& AddWhole(const std::string& name, bool moveAside);

  UndoJournal& journal_;
  ChangeRecord record_;
  std::vector<bool> moveAside_;
  std::unordered_map<std::string, size_t> setAsideItems_;  // name -> index of a MoveAside item that exists
  std::string folder_;
  bool begun_ = false;
  bool settled_ = false;
};

}  // namespace rav
