#include "app/database_open.h"

#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "app/database_lock.h"
#include "backup/staged_copies.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"
#include "platform/worker_threads.h"
#include "records/record_type_scan.h"
#include "undo/journalled_change.h"

namespace rav {

namespace {

// As named on the disk: a database copied from Windows may hold CONTROL.GED.
std::string DefinitionPath(const std::string& folder, FileSystem& files = SystemFiles()) {
  return PathOfName(files, folder, "control.ged");
}

// Keeps the scans while the database is checked, and lets them run side by
// side: nothing shows them as they run.
class TransientHost : public RecordSheetHost {
 public:
  TransientHost(TDatabaseState& state, Prompter& prompter) : state_(state), prompter_(prompter) {}
  TRecordTypeScan& CreateSheet(int recType, const std::string&) override {
    std::unique_ptr<TRecordTypeScan>& scan = scans_[recType];
    scan = std::make_unique<TRecordTypeScan>(state_, prompter_);
    return *scan;
  }
  void DropSheet(int recType) override { scans_.erase(recType); }
  bool ScansInParallel() const override { return true; }

 private:
  TDatabaseState& state_;
  Prompter& prompter_;
  std::map<int, std::unique_ptr<TRecordTypeScan>> scans_;
};

// Starts reading record type RecType's data file while another is checked.
TReadAhead ReadAheadOf(const TDatabaseState& state, int recType, TFileImage reuse) {
  if (recType >= kMaxRecordTypes) return TReadAhead();
  const std::string& name = state.DBDef->DefName(recType);
  if (name.empty() || !IsPlainRecordTypeName(name)) return TReadAhead();
  try {
    return TReadAhead(PathOfName(SystemFiles(), state.DBFolder, name + ".dat"), std::move(reuse));
  } catch (const Error&) {
    return TReadAhead();  // two files of that name: the scan says so
  }
}

// A restore killed while it staged its files leaves copies beside the
// database's files. They are cleared only while the folder's lock can be
// shared: a restore at work holds it alone, and its copies must stay. An
// opener that holds it alone itself leaves them to the next restore.
void ClearInterruptedStaging(const std::string& folder) {
  try {
    const LockAttempt attempt = TryLockFolder(folder, LockMode::Shared, kOpenActivity);
    if (attempt.lock.Held()) ClearStagedCopies(folder);
  } catch (const Error&) {
    // No lock to be had, or the folder cannot be read: the next restore
    // replaces the copies.
  }
}

// The record types up to the first empty name.
int RecordTypeCount(const TDatabaseState& state) {
  int count = 0;
  while (count < kMaxRecordTypes && !state.DBDef->DefName(count).empty()) ++count;
  return count;
}

// Scans record types First to Count - 1 on worker threads, each worker
// reading its data files into memory of its own, then passes on what each
// told and drops the sheets that failed, in definition order. A scan that
// throws is rethrown once the record types before it have reported.
// While they run, the scans only read the state, but for the statistics of
// their own record types.
void ScanSideBySide(TDatabaseState& state, RecordSheetHost& host, int first, int count, TReadAhead next,
                    TFileImage spare) {
  std::vector<TRecordTypeScan*> sheets;
  for (int recType = first; recType < count; ++recType) {
    TRecordTypeScan& sheet = host.CreateSheet(recType, state.DBDef->DefName(recType));
    sheet.HoldReports();
    sheets.push_back(&sheet);
  }
  sheets.front()->SetReadAhead(std::move(next));
  const size_t workers = WorkerCount(sheets.size());
  std::vector<TFileImage> spares(workers);
  spares[0] = std::move(spare);
  std::vector<uint8_t> checked(sheets.size(), 0);
  std::vector<std::exception_ptr> failures(sheets.size());
  const uint8_t settledMode = state.ScanMode;
  RunOnWorkers(
      sheets.size(),
      [&](size_t item, size_t worker) {
        TRecordTypeScan& sheet = *sheets[item];
        sheet.SetSpareImage(std::move(spares[worker]));
        uint8_t scanMode = settledMode;
        try {
          checked[item] = sheet.CheckRecords(state.DBFolder, first + static_cast<int>(item), scanMode, *state.DBDef);
        } catch (...) {
          failures[item] = std::current_exception();
        }
        spares[worker] = sheet.TakeSpareImage();
      },
      workers);
  for (size_t item = 0; item < sheets.size(); ++item) {
    sheets[item]->TellHeldReports();
    if (failures[item]) std::rethrow_exception(failures[item]);
    if (!checked[item]) host.DropSheet(first + static_cast<int>(item));
  }
}

}  // namespace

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

OpenStatus OpenDefinitions(TDatabaseState& state, const std::string& folder, Prompter& prompter) {
  state.DBFolder = folder;
  state.DBDef.reset();
  state.Summary.Clear();
  state.ErrorSet = 0;
  state.WarningSet = 0;
  if (!state.RecogniseSizeType(folder)) return OpenStatus::NotDatabase;
  // Before anything is read: an interrupted change may have left control.ged
  // set aside in the journal. A restore's staged copies go only once the
  // journal is settled: until then they may be what it was putting in place.
  if (SettleUndoJournal(folder, prompter)) ClearInterruptedStaging(folder);
  try {
    const std::string definitions = DefinitionPath(folder);
    ClearInterruptedReset(definitions);
    if (SystemFiles().KindOf(definitions) == EntryKind::None) return OpenStatus::NoDefinitionFile;
    state.DBDef = std::make_unique<TDBDef>(definitions, prompter);
  } catch (const Error& e) {
    prompter.Notify(Notice{NoticeKind::Error, e.what(), 110});
    return OpenStatus::Unreadable;
  }
  if (!state.DBDef->Complete()) {
    prompter.Notify(Notice{NoticeKind::Error, "File control.ged not complete", 110});
    return OpenStatus::Incomplete;
  }
  return OpenStatus::Opened;
}

bool BuildRecordSheets(TDatabaseState& state, Prompter& prompter, RecordSheetHost& host) {
  state.Summary.Clear();
  state.ScanMode = state.Expert ? kScanTestSize : kScanOnly;
  state.MissingSpace = false;
  const int count = RecordTypeCount(state);
  if (count == 0) {
    prompter.Notify(Notice{NoticeKind::Warning, "No record-types defined\rPossible corrupt control.ged?", 110});
    return false;
  }
  // Each record type's data file is read while the one before is checked,
  // into the memory of the one before that.
  TReadAhead next = ReadAheadOf(state, 0, TFileImage());
  TFileImage spare;
  int i = 0;
  // Until a record type settles the size type, each test depends on the
  // ones before: those record types are scanned in turn.
  for (; i < count && !(host.ScansInParallel() && state.ScanMode == kScanOnly); ++i) {
    TRecordTypeScan& sheet = host.CreateSheet(i, state.DBDef->DefName(i));
    sheet.SetReadAhead(std::move(next));
    next = ReadAheadOf(state, i + 1, std::move(spare));
    const bool checked = sheet.CheckRecords(state.DBFolder, i, state.ScanMode, *state.DBDef);
    spare = sheet.TakeSpareImage();
    if (!checked) {
      host.DropSheet(i);
      if (state.ScanMode == kScanStop) return false;
    }
  }
  if (i < count) ScanSideBySide(state, host, i, count, std::move(next), std::move(spare));
  return true;
}

OpenStatus OpenAndScan(TDatabaseState& state, const std::string& folder, Prompter& prompter, RecordSheetHost* host) {
  const OpenStatus status = OpenDefinitions(state, folder, prompter);
  if (status != OpenStatus::Opened) return status;
  TransientHost transient(state, prompter);
  if (BuildRecordSheets(state, prompter, host ? *host : transient)) return OpenStatus::Scanned;
  return state.ScanMode == kScanStop ? OpenStatus::WrongSizeType : OpenStatus::NoRecordTypes;
}

bool HasDefinitionFile(const std::string& folder) { return FindName(SystemFiles(), folder, "control.ged").has_value(); }

bool HasListsFile(const std::string& folder, FileSystem& files) {
  return FindName(files, folder, "lists.dat").has_value();
}

bool CheckListsFile(const std::string& folder, Prompter& prompter, FolderLock* lock, FileSystem& files) {
  if (HasListsFile(folder, files)) return false;
  const Button answer = prompter.Ask(
      Question{NoticeKind::Warning,
               "File Lists.dat missing\rDo you wish to re-create it?\r(Kinhold will re-create indexes on next use)",
               {Button::Yes, Button::No},
               115});
  if (answer != Button::Yes) return false;
  FolderLock none;
  const ExclusiveUse use(lock ? *lock : none, folder, "lists.dat re-creation", prompter);
  if (!use.Granted()) return false;
  UndoJournal journal(folder, files);
  JournalledChange change(journal, ChangeKind::ListsFile);
  const std::string lists = JoinPath(folder, "lists.dat");
  const std::string definitions = DefinitionPath(folder, files);
  change.Whole(LastComponent(lists), false, std::string());
  change.Whole(LastComponent(definitions));
  change.Whole(LastComponent(SizeLinesBackupPath(definitions, files)));
  change.Begin();
  File empty = files.Open(lists, OpenMode::CreateNew);
  empty.Flush();
  empty.Close();
  ResetSizeLines(definitions, files);
  change.Finish();
  return true;
}

}  // namespace rav
