/*
 * Carries one change through its journal. Patch, Whole and Folder gather items into the record;
 * Begin writes the record and kept copies into a new change folder; the caller writes; Finish
 * stores the after-states as the done marker. Abandon, or the destructor, reverts a change that
 * was begun and not finished. begun_ and settled_ track these steps, so a change is reverted at
 * most once and never after Finish.
 */
#include "undo/journalled_change.h"

#include <ctime>

#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"

namespace rav {

namespace {

constexpr const char* kRecordName = "change";
constexpr const char* kDoneName = "done";
constexpr const char* kPartSuffix = ".part";

}  // namespace

JournalledChange::JournalledChange(UndoJournal& journal, ChangeKind kind, std::string recordType, int32_t rin)
    : journal_(journal) {
  record_.Kind = kind;
  // The wall-clock second the change was set up, kept in the record.
  record_.Time = static_cast<int64_t>(std::time(nullptr));
  record_.RecordType = std::move(recordType);
  record_.Rin = rin;
}

JournalledChange::~JournalledChange() {
  // The result of Abandon is dropped here; on failure the next open of the database settles the
  // change.
  if (begun_ && !settled_) Abandon();
}

void JournalledChange::Patch(const std::string& name, uint64_t offset, std::string newBytes) {
  FileSystem& files = journal_.Files();
  const std::string path = JoinPath(journal_.DatabaseFolder(), name);
  File file = files.Open(path, OpenMode::Read);
  // The old bytes are read at the same offset and length as the new ones, so an undo writes back
  // exactly the patched range.
  std::string old(newBytes.size(), '\0');
  file.ReadExactlyAt(offset, old.data(), old.size());
  // The time before the write is kept so that an undo can give it back.
  const FileTime time = file.Modified();
  file.Close();
  record_.Patches.push_back(PatchItem{name, offset, std::move(old), std::move(newBytes), time});
}

WholeItem& JournalledChange::AddWhole(const std::string& name, bool moveAside) {
  const EntryKind kind = journal_.Files().KindOf(JoinPath(journal_.DatabaseFolder(), name));
  if (kind != EntryKind::None && kind != EntryKind::File) throw Error(name + " is not a plain file");
  WholeItem item;
  item.Name = name;
  item.Existed = kind == EntryKind::File;
  // Kept copies are named by their index among the whole items: the second one is saved.1.
  if (item.Existed) item.Saved = "saved." + std::to_string(record_.Wholes.size());
  // Only existing MoveAside items are mapped, so SetAside for a file that did not exist does
  // nothing.
  if (moveAside && item.Existed) setAsideItems_.emplace(name, record_.Wholes.size());
  record_.Wholes.push_back(item);
  moveAside_.push_back(moveAside);
  return record_.Wholes.back();
}

void JournalledChange::Whole(const std::string& name, bool moveAside, const std::optional<std::string>& newBytes) {
  WholeItem& item = AddWhole(name, moveAside);
  if (newBytes) {
    item.NewSize = newBytes->size();
    item.NewHash = HashOfBytes(*newBytes);
  }
}

void JournalledChange::Whole(const std::string& name, bool moveAside, uint64_t newSize, uint64_t newHash) {
  WholeItem& item = AddWhole(name, moveAside);
  item.NewSize = newSize;
  item.NewHash = newHash;
}

void JournalledChange::Folder(const std::string& name) { record_.Folders.push_back(name); }

void JournalledChange::Begin() {
  FileSystem& files = journal_.Files();
  folder_ = journal_.NewChangeFolder();
  try {
    // The record goes down before any copy, so the folder always says what its kept files belong
    // to.
    ReplaceFileWith(files, JoinPath(folder_, kRecordName), ChangeRecordText(record_));
    for (size_t i = 0; i < record_.Wholes.size(); ++i) {
      const WholeItem& item = record_.Wholes[i];
      if (!item.Existed || moveAside_[i]) continue;
      // Copying to a .part name and renaming means a Saved name only ever names a complete copy.
      const std::string part = JoinPath(folder_, item.Saved + kPartSuffix);
      CopyFileNew(files, JoinPath(journal_.DatabaseFolder(), item.Name), part);
      files.Rename(part, JoinPath(folder_, item.Saved));
    }
    files.FlushFolder(folder_);
  } catch (...) {
    // On any failure the change folder goes and the error is rethrown; begun_ stays false, so the
    // destructor does nothing.
    RemoveQuietly(files, folder_);
    throw;
  }
  begun_ = true;
}

void JournalledChange::ApplyPatch(size_t index) {
  // at() throws for an index past the recorded patches.
  const PatchItem& p = record_.Patches.at(index);
  // Writing the bytes a file already holds would change only its time,
  // which nothing could tell apart from a patch never written.
  if (p.NewBytes == p.OldBytes) return;
  File file = journal_.Files().Open(JoinPath(journal_.DatabaseFolder(), p.Name), OpenMode::ReadWrite);
  file.WriteAt(p.Offset, p.NewBytes);
  // Flushed before Close so the write is on the disk before Finish records the change as done.
  file.Flush();
  file.Close();
}

void JournalledChange::SetAside(const std::string& name) {
  const auto found = setAsideItems_.find(name);
  if (found == setAsideItems_.end()) return;
  const WholeItem& item = record_.Wholes[found->second];
  // The original moves into the change folder under its Saved name; Begin made no copy of it.
  journal_.Files().Rename(JoinPath(journal_.DatabaseFolder(), name), JoinPath(folder_, item.Saved));
}

void JournalledChange::Finish() {
  FileSystem& files = journal_.Files();
  // Both folders are flushed before the done file is written, so the done marker never lands ahead
  // of the changes it vouches for.
  files.FlushFolder(journal_.DatabaseFolder());
  files.FlushFolder(folder_);
  ReplaceFileWith(files, JoinPath(folder_, kDoneName), AfterStatesText(journal_.StatesNow(record_)));
  // Set before Prune so that a failing Prune never makes the destructor take back a finished
  // change.
  settled_ = true;
  try {
    journal_.Prune();
  } catch (const std::exception&) {
    // The change is done; older changes go at the next change instead.
  }
}

bool JournalledChange::Abandon() {
  if (!begun_ || settled_) return true;
  // Set first, so a second call, or the destructor after a failed attempt, does not try again.
  settled_ = true;
  try {
    try {
      journal_.MarkUndoing(folder_);
    } catch (const std::exception&) {
      // Without the mark a crash midway is still settled, as an unfinished change.
    }
    journal_.Revert(folder_, record_, nullptr, false);
    journal_.Retire(folder_);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace rav
