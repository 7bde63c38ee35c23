#include "undo/undo_journal.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/local_time.h"
#include "platform/path.h"

namespace rav {

namespace {

constexpr const char* kRecordName = "change";
constexpr const char* kDoneName = "done";
constexpr const char* kUndoingName = "undoing";
constexpr const char* kGoneSuffix = ".gone";
constexpr const char* kReplaceTempSuffix = ".rv$";  // ReplaceFile's temporary beside its target

// The number of a change folder ("000012"), or -1 for any other name.
int NumberOf(const std::string& name) {
  if (name.size() != 6 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  return std::stoi(name);
}

std::string FolderName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%06d", number);
  return name;
}

bool SameTime(FileTime a, FileTime b) { return a.Seconds == b.Seconds && a.Nanoseconds == b.Nanoseconds; }

std::string Title(const ChangeRecord& r) { return ChangeTitle(r.Kind, r.RecordType, r.Rin); }

// The folders, relative to the database folder ("" for itself), whose
// entries a revert of Record may change.
std::vector<std::string> FoldersTouched(const ChangeRecord& record) {
  std::vector<std::string> folders = {""};
  auto add = [&](const std::string& name) {
    const std::string parent = ParentFolder(name);
    if (std::find(folders.begin(), folders.end(), parent) == folders.end()) folders.push_back(parent);
  };
  for (const WholeItem& w : record.Wholes) add(w.Name);
  for (const std::string& folder : record.Folders) add(folder);
  return folders;
}

std::string TakenBackNotice(const ChangeRecord& r) {
  return Title(r) + " was interrupted; it has been taken back and the files are as they were before it.";
}

}  // namespace

std::string UndoTimeText(int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  const std::tm local = LocalTime(t);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

UndoJournal::UndoJournal(std::string dbFolder, FileSystem& files) : dbFolder_(std::move(dbFolder)), files_(files) {}

std::string UndoJournal::Folder() { return PathOfName(files_, dbFolder_, kUndoFolderName); }

std::string UndoJournal::Path(const std::string& name) const { return JoinPath(dbFolder_, name); }

std::string UndoJournal::ChangeFolder(int number) { return JoinPath(Folder(), FolderName(number)); }

bool UndoJournal::Has(const std::string& changeFolder, const char* name) {
  return files_.KindOf(JoinPath(changeFolder, name)) == EntryKind::File;
}

ChangeRecord UndoJournal::ReadRecord(const std::string& changeFolder) {
  return ParseChangeRecord(ReadWholeFile(files_, JoinPath(changeFolder, kRecordName)));
}

std::vector<AfterState> UndoJournal::ReadAfter(const std::string& changeFolder) {
  return ParseAfterStates(ReadWholeFile(files_, JoinPath(changeFolder, kDoneName)));
}

std::vector<int> UndoJournal::ChangeNumbers() {
  std::vector<int> numbers;
  const std::string folder = Folder();
  if (files_.KindOf(folder) != EntryKind::Folder) return numbers;
  for (const FolderEntry& entry : files_.List(folder)) {
    const int number = NumberOf(entry.Name);
    if (number >= 0 && entry.Kind == EntryKind::Folder) numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string UndoJournal::NewChangeFolder() {
  const std::string folder = Folder();
  if (files_.KindOf(folder) == EntryKind::None) {
    files_.CreateFolder(folder);
    files_.FlushFolder(dbFolder_);
  } else if (files_.KindOf(folder) != EntryKind::Folder) {
    throw Error("The undo journal " + folder + " is not a folder");
  }
  int next = 1;
  for (const FolderEntry& entry : files_.List(folder)) {
    const int number = NumberOf(entry.Name.substr(0, 6));
    if (number >= next) next = number + 1;
  }
  const std::string change = JoinPath(folder, FolderName(next));
  files_.CreateFolder(change);
  try {
    files_.FlushFolder(folder);
  } catch (...) {
    RemoveQuietly(files_, change);
    throw;
  }
  return change;
}

std::vector<AfterState> UndoJournal::StatesNow(const ChangeRecord& record) {
  std::vector<AfterState> states;
  std::set<std::string> seen;
  auto add = [&](const std::string& name, bool whole) {
    if (!seen.insert(name).second) return;
    AfterState state;
    state.Name = name;
    const std::string path = Path(name);
    if (files_.KindOf(path) == EntryKind::File) {
      File file = files_.Open(path, OpenMode::Read);
      state.Present = true;
      state.Size = file.Size();
      state.Time = file.Modified();
      file.Close();
      if (whole) state.Hash = HashOfFile(files_, path);
    }
    states.push_back(state);
  };
  for (const WholeItem& w : record.Wholes) add(w.Name, true);
  for (const PatchItem& p : record.Patches) add(p.Name, false);
  return states;
}

void UndoJournal::Prune() {
  std::vector<int> done;
  for (int number : ChangeNumbers())
    if (Has(ChangeFolder(number), kDoneName) && !Has(ChangeFolder(number), kUndoingName)) done.push_back(number);
  for (size_t i = 0; i + kUndoChangesKept < done.size(); ++i) Retire(ChangeFolder(done[i]));
}

void UndoJournal::Retire(const std::string& changeFolder) {
  const std::string gone = changeFolder + kGoneSuffix;
  RemoveTree(files_, gone);
  files_.Rename(changeFolder, gone);
  files_.FlushFolder(ParentFolder(changeFolder));
  RemoveQuietly(files_, gone);
}

namespace {

// The bytes of Name at a patch's place, or nothing when the file is too short
// or missing.
std::optional<std::string> BytesAt(FileSystem& files, const std::string& path, const PatchItem& p) {
  if (files.KindOf(path) != EntryKind::File) return std::nullopt;
  File file = files.Open(path, OpenMode::Read);
  if (file.Size() < p.Offset + p.OldBytes.size()) return std::nullopt;
  std::string bytes(p.OldBytes.size(), '\0');
  file.ReadExactlyAt(p.Offset, bytes.data(), bytes.size());
  return bytes;
}

void WritePatch(FileSystem& files, const std::string& path, uint64_t offset, const std::string& bytes) {
  File file = files.Open(path, OpenMode::ReadWrite);
  file.WriteAt(offset, bytes);
  file.Flush();
  file.Close();
}

}  // namespace

void UndoJournal::MarkUndoing(const std::string& changeFolder) {
  ReplaceFileWith(files_, JoinPath(changeFolder, kUndoingName), "");
}

// Every step can run again after a crash: a patch is written back only where
// the file holds the change's bytes; a kept file is moved back only while it
// is still in the journal; a file the change created is removed only while
// it is as the change left it (After) or, for an unfinished change, at all;
// a folder the change made is removed only while it is empty.
// A patch's file gets its old time back with its old bytes; a pass resumed
// after a crash between the two also gives the time to a file that already
// holds the old bytes. A first pass gives it back only to such a file
// touched since the change began: a write killed at its start changes the
// file's time without changing a byte.
void UndoJournal::Revert(const std::string& changeFolder, const ChangeRecord& record,
                         const std::vector<AfterState>* after, bool resumed) {
  for (auto p = record.Patches.rbegin(); p != record.Patches.rend(); ++p) {
    const std::string path = Path(p->Name);
    const std::optional<std::string> bytes = BytesAt(files_, path, *p);
    if (bytes == p->NewBytes && p->NewBytes != p->OldBytes) {
      WritePatch(files_, path, p->Offset, p->OldBytes);
    } else if (bytes != p->OldBytes || !(resumed || files_.Modified(path).Seconds + 1 >= record.Time)) {
      continue;
    }
    if (!SameTime(files_.Modified(path), p->OldTime)) files_.SetModified(path, p->OldTime);
  }
  for (auto w = record.Wholes.rbegin(); w != record.Wholes.rend(); ++w) {
    const std::string path = Path(w->Name);
    if (w->Existed) {
      const std::string saved = JoinPath(changeFolder, w->Saved);
      if (files_.KindOf(saved) == EntryKind::File) files_.Rename(saved, path);
      continue;
    }
    if (files_.KindOf(path) != EntryKind::File) continue;
    if (after) {
      const auto state =
          std::find_if(after->begin(), after->end(), [&](const AfterState& s) { return s.Name == w->Name; });
      if (state == after->end() || !state->Present) continue;
      if (files_.Modified(path).Seconds != state->Time.Seconds || HashOfFile(files_, path) != state->Hash) continue;
    }
    files_.Remove(path);
  }
  for (auto f = record.Folders.rbegin(); f != record.Folders.rend(); ++f) {
    const std::string path = Path(*f);
    if (files_.KindOf(path) == EntryKind::Folder && files_.List(path).empty()) files_.RemoveFolder(path);
  }
  for (const std::string& folder : FoldersTouched(record)) {
    const std::string path = folder.empty() ? dbFolder_ : Path(folder);
    if (files_.KindOf(path) == EntryKind::Folder) files_.FlushFolder(path);
  }
}

bool UndoJournal::IsDoneNow(const ChangeRecord& record) {
  for (const PatchItem& p : record.Patches)
    if (BytesAt(files_, Path(p.Name), p) != p.NewBytes) return false;
  for (const WholeItem& w : record.Wholes) {
    const std::string path = Path(w.Name);
    if (!w.NewSize || !w.NewHash || files_.KindOf(path) != EntryKind::File) return false;
    File file = files_.Open(path, OpenMode::Read);
    const uint64_t size = file.Size();
    file.Close();
    if (size != *w.NewSize || HashOfFile(files_, path) != *w.NewHash) return false;
  }
  return true;
}

std::string UndoJournal::SettleUnfinished(const std::string& changeFolder) {
  const ChangeRecord record = ReadRecord(changeFolder);
  // A whole file being written when the change stopped is left under the
  // file layer's temporary name beside it; it is no part of the database.
  for (const WholeItem& w : record.Wholes)
    if (files_.KindOf(Path(w.Name) + kReplaceTempSuffix) == EntryKind::File)
      files_.Remove(Path(w.Name) + kReplaceTempSuffix);
  if (IsDoneNow(record)) {
    ReplaceFileWith(files_, JoinPath(changeFolder, kDoneName), AfterStatesText(StatesNow(record)));
    return Title(record) + " was interrupted after its last write; it is kept as done and can be undone.";
  }
  MarkUndoing(changeFolder);
  Revert(changeFolder, record, nullptr, false);
  Retire(changeFolder);
  return TakenBackNotice(record);
}

std::vector<std::string> UndoJournal::Settle() {
  std::vector<std::string> notices;
  const std::string folder = Folder();
  if (files_.KindOf(folder) != EntryKind::Folder) return notices;
  for (const FolderEntry& entry : files_.List(folder)) {
    const std::string name = entry.Name;
    if (name.size() > 6 && NumberOf(name.substr(0, 6)) >= 0 && name.substr(6) == kGoneSuffix)
      RemoveTree(files_, JoinPath(folder, name));
  }
  for (int number : ChangeNumbers()) {
    const std::string change = ChangeFolder(number);
    if (!Has(change, kRecordName)) {
      // Nothing of the database was touched before the record was on the disk.
      RemoveTree(files_, change);
    } else if (Has(change, kUndoingName)) {
      // Either an undo of a done change or the taking back of an unfinished
      // one; both are finished the same way.
      const ChangeRecord record = ReadRecord(change);
      const bool done = Has(change, kDoneName);
      const std::vector<AfterState> after = done ? ReadAfter(change) : std::vector<AfterState>();
      Revert(change, record, done ? &after : nullptr, true);
      Retire(change);
      notices.push_back(done ? "The undo of " + Title(record) + " was interrupted; it has been completed."
                             : TakenBackNotice(record));
    } else if (!Has(change, kDoneName)) {
      notices.push_back(SettleUnfinished(change));
    }
  }
  return notices;
}

bool UndoJournal::HasUnfinished() {
  for (int number : ChangeNumbers()) {
    const std::string change = ChangeFolder(number);
    if (Has(change, kRecordName) && (Has(change, kUndoingName) || !Has(change, kDoneName))) return true;
  }
  return false;
}

std::vector<UndoEntry> UndoJournal::List() {
  std::vector<UndoEntry> entries;
  const std::vector<int> numbers = ChangeNumbers();
  for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) {
    const std::string change = ChangeFolder(*n);
    if (!Has(change, kDoneName) || Has(change, kUndoingName)) continue;
    const ChangeRecord record = ReadRecord(change);
    entries.push_back(UndoEntry{*n, record.Time, record.Kind, record.RecordType, record.Rin});
  }
  return entries;
}

std::string UndoJournal::ChangedFile(const ChangeRecord& record, const std::vector<AfterState>& after) {
  std::map<std::string, const AfterState*> states;
  for (const AfterState& s : after) states[s.Name] = &s;
  const std::vector<AfterState> now = StatesNow(record);
  for (const AfterState& current : now) {
    const auto was = states.find(current.Name);
    if (was == states.end()) return current.Name;
    const AfterState& s = *was->second;
    if (s.Present != current.Present) return current.Name;
    if (!s.Present) continue;
    if (s.Size != current.Size || !SameTime(s.Time, current.Time) || s.Hash != current.Hash) return current.Name;
  }
  for (const PatchItem& p : record.Patches)
    if (BytesAt(files_, Path(p.Name), p) != p.NewBytes) return p.Name;
  return "";
}

UndoResult UndoJournal::UndoNewest() {
  const std::vector<UndoEntry> entries = List();
  if (entries.empty()) return {UndoOutcome::Nothing, "There is no change to undo"};
  const std::string change = ChangeFolder(entries.front().Number);
  const ChangeRecord record = ReadRecord(change);
  const std::vector<AfterState> after = ReadAfter(change);
  const std::string changed = ChangedFile(record, after);
  if (!changed.empty())
    return {UndoOutcome::Refused, LastComponent(changed) + " has changed since " + ChangeDescription(record)};
  MarkUndoing(change);
  // The files were just found as the change left them: a patch already
  // holding its old bytes was never changed, so its time can be given back.
  Revert(change, record, &after, true);
  Retire(change);
  return {UndoOutcome::Undone, Title(record) + " undone"};
}

}  // namespace rav
