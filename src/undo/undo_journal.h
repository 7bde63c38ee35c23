#pragma once
// The undo journal of a database: the folder "rvk$undo" inside it holds one
// folder per change the program made, newest highest. A change's folder
// holds its record ("change"), the files it replaced, and once the change
// is done how it left the files ("done"); an undo in progress is marked by
// "undoing". Every step is on the disk before the next one starts, so that
// the journal and the database agree again after a crash (Settle).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "undo/change_record.h"

namespace rav {

inline constexpr const char* kUndoFolderName = "rvk$undo";
inline constexpr size_t kUndoChangesKept = 20;

// One change that can be undone, as the list shows it.
struct UndoEntry {
  int Number = 0;
  int64_t Time = 0;  // seconds since the epoch
  ChangeKind Kind = ChangeKind::Erase;
  std::string RecordType;  // "" when the change has none
  int32_t Rin = 0;         // 0 when the change has none
};

enum class UndoOutcome {
  Undone,   // the newest change was taken back
  Nothing,  // there is no change to undo
  Refused,  // a file changed since; Message names it
};

struct UndoResult {
  UndoOutcome Outcome;
  std::string Message;  // what was undone, or why not
};

// The date and time of an entry in local time, "2026-12-16 21:30:05".
std::string UndoTimeText(int64_t time);

class UndoJournal {
 public:
  explicit UndoJournal(std::string dbFolder, FileSystem& files = SystemFiles());

  const std::string& DatabaseFolder() const { return dbFolder_; }
  FileSystem& Files() { return files_; }
  // The journal's folder (its on-disk name when it exists).
  std::string Folder();

  // Brings the journal and the files into agreement after a crash: a change
  // left unfinished is completed when its bytes show it was, otherwise taken
  // back; an undo left unfinished is completed. Returns a notice for each.
  std::vector<std::string> Settle();
  // Whether Settle would take back or complete a change or an undo: until
  // then the files may be half changed. Reads only.
  bool HasUnfinished();

  // The changes that can be undone, newest first.
  std::vector<UndoEntry> List();

  // Takes back the newest change, when every file is still as it left them.
  UndoResult UndoNewest();

  // For a change being recorded: a new, empty change folder.
  std::string NewChangeFolder();
  // Removes the oldest changes beyond the number kept.
  void Prune();
  // Marks a change as being taken back, so that a crash midway is finished
  // on the next open instead of being taken for a change in progress.
  void MarkUndoing(const std::string& changeFolder);
  // Puts back what a change replaced, as far as it got (see the source).
  // Resumed: an earlier pass may already have written some of it back.
  void Revert(const std::string& changeFolder, const ChangeRecord& record, const std::vector<AfterState>* after,
              bool resumed);
  // Removes a change's folder, first renaming it so that a crash midway
  // leaves no half folder that could be taken for a change.
  void Retire(const std::string& changeFolder);
  // How the files of Record are now.
  std::vector<AfterState> StatesNow(const ChangeRecord& record);

 private:
  std::vector<int> ChangeNumbers();
  std::string ChangeFolder(int number);
  bool Has(const std::string& changeFolder, const char* name);
  ChangeRecord ReadRecord(const std::string& changeFolder);
  std::vector<AfterState> ReadAfter(const std::string& changeFolder);
  std::string SettleUnfinished(const std::string& changeFolder);
  bool IsDoneNow(const ChangeRecord& record);
  std::string ChangedFile(const ChangeRecord& record, const std::vector<AfterState>& after);
  std::string Path(const std::string& name) const;

  std::string dbFolder_;
  FileSystem& files_;
};

}  // namespace rav
