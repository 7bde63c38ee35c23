#include "app/database_open.h"

#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "app/database_lock.h"
#include "app/interrupted_changes.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/folder_listings.h"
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
TReadAhead ReadAheadOf(const TDatabaseState& state, int recType, TFileImage reuse, FolderListings& listings) {
  if (recType >= kMaxRecordTypes) return TReadAhead();
  const std::string& name = state.DBDef->DefName(recType);
  if (name.empty() || !IsPlainRecordTypeName(name)) return TReadAhead();
  try {
    return TReadAhead(listings.PathOf(state.DBFolder, name + ".dat"), std::move(reuse));
  } catch (const Error&) {
    return TReadAhead();  // two files of that name: the scan says so
  }
}

// The record types up to the first empty name.
int RecordTypeCount(const TDatabaseState& state) {
  int count = 0;
  while (count < kMaxRecordTypes && !state.DBDef->DefName(count).empty()) ++count;
  return count;
}

// Where a record type stands before the scans run side by side.
enum class SheetStep : uint8_t {
  Check,  // to open and scan
  Scan,   // opened and tested: to scan
  Done,   // failed or stopped while it was tested
};

struct PendingSheet {
  TRecordTypeScan* scan;
  int recType;
  SheetStep step;
};

// Creates the sheets of the record types in turn, each holding its
// reports. Until a record type settles the size type, each test depends on
// the ones before: those record types are opened and tested here, which
// reads only a few numbers of each. A wrong size type creates no more.
std::vector<PendingSheet> CreateSheets(TDatabaseState& state, RecordSheetHost& host, int count,
                                       FolderListings& listings) {
  std::vector<PendingSheet> sheets;
  for (int recType = 0; recType < count && state.ScanMode != kScanStop; ++recType) {
    TRecordTypeScan& sheet = host.CreateSheet(recType, state.DBDef->DefName(recType));
    sheet.HoldReports();
    SheetStep step = SheetStep::Check;
    if (state.ScanMode == kScanTestSize)
      step = sheet.OpenRecords(state.DBFolder, recType, state.ScanMode, *state.DBDef, &listings) ? SheetStep::Scan
                                                                                                 : SheetStep::Done;
    sheets.push_back(PendingSheet{&sheet, recType, step});
  }
  return sheets;
}

// Scans every record type on worker threads, each worker reading its data
// files into memory of its own, then passes on what each told and drops
// the sheets that failed, in definition order. A scan that throws is
// rethrown once the record types before it have reported. While they run,
// the scans only read the state, but for the statistics of their own
// record types. False when the files fit another size type.
bool ScanSideBySide(TDatabaseState& state, RecordSheetHost& host, int count) {
  FolderListings listings(SystemFiles());
  TReadAhead next = ReadAheadOf(state, 0, TFileImage(), listings);
  const std::vector<PendingSheet> sheets = CreateSheets(state, host, count, listings);
  std::vector<size_t> toScan;
  for (size_t item = 0; item < sheets.size(); ++item)
    if (sheets[item].step != SheetStep::Done) toScan.push_back(item);
  if (!toScan.empty()) sheets[toScan.front()].scan->SetReadAhead(std::move(next));
  const size_t workers = WorkerCount(toScan.size());
  std::vector<TFileImage> spares(workers);
  std::vector<uint8_t> checked(sheets.size(), 0);
  std::vector<std::exception_ptr> failures(sheets.size());
  RunOnWorkers(
      toScan.size(),
      [&](size_t item, size_t worker) {
        const size_t at = toScan[item];
        TRecordTypeScan& sheet = *sheets[at].scan;
        sheet.SetSpareImage(std::move(spares[worker]));
        // The size type is settled for the record types not tested.
        uint8_t scanMode = kScanOnly;
        try {
          checked[at] = sheets[at].step == SheetStep::Scan
                            ? sheet.ScanOpened()
                            : sheet.CheckRecords(state.DBFolder, sheets[at].recType, scanMode, *state.DBDef, &listings);
        } catch (...) {
          failures[at] = std::current_exception();
        }
        spares[worker] = sheet.TakeSpareImage();
      },
      workers);
  for (size_t at = 0; at < sheets.size(); ++at) {
    sheets[at].scan->TellHeldReports();
    if (failures[at]) std::rethrow_exception(failures[at]);
    if (!checked[at]) host.DropSheet(sheets[at].recType);
  }
  return state.ScanMode != kScanStop;
}

// Scans every record type in turn on this thread, each data file read
// while the one before is checked, into the memory of the one before that.
bool ScanInTurn(TDatabaseState& state, RecordSheetHost& host, int count) {
  FolderListings listings(SystemFiles());
  TReadAhead next = ReadAheadOf(state, 0, TFileImage(), listings);
  TFileImage spare;
  for (int i = 0; i < count; ++i) {
    TRecordTypeScan& sheet = host.CreateSheet(i, state.DBDef->DefName(i));
    sheet.SetReadAhead(std::move(next));
    next = ReadAheadOf(state, i + 1, std::move(spare), listings);
    const bool checked = sheet.CheckRecords(state.DBFolder, i, state.ScanMode, *state.DBDef, &listings);
    spare = sheet.TakeSpareImage();
    if (!checked) {
      host.DropSheet(i);
      if (state.ScanMode == kScanStop) return false;
    }
  }
  return true;
}

}  // namespace

OpenStatus OpenDefinitions(TDatabaseState& state, const std::string& folder, Prompter& prompter) {
  state.DBFolder = folder;
  state.DBDef.reset();
  state.Summary.Clear();
  state.ErrorSet = 0;
  state.WarningSet = 0;
  if (!state.RecogniseSizeType(folder)) return OpenStatus::NotDatabase;
  // Before anything is read: an interrupted change may have left control.ged
  // set aside in the journal, or any file half written.
  if (SettleLeftovers(state.Lock, folder, prompter) == Leftovers::Unsettled) return OpenStatus::Unsettled;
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
  return host.ScansInParallel() ? ScanSideBySide(state, host, count) : ScanInTurn(state, host, count);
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
