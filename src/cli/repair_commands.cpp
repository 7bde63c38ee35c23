// ravkit-cli erase and use-spare: the single-record repairs of a record-type
// sheet, with the same questions (answered by --yes or on a terminal).
#include <iostream>
#include <memory>

#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/database_args.h"
#include "cli/json_report.h"
#include "cli/position_arg.h"
#include "records/index_file.h"
#include "records/record_repair.h"

namespace rav::cli {

namespace {

// Shows the record's fields on standard error before the erase question.
class CliRepairView : public RepairView {
 public:
  // Prints the listing's title and then one tab-separated line of caption, type and text per
  // field, all on standard error.
  void ShowFields(const TFieldListing& listing) override {
    std::cerr << Utf8FromAnsi(listing.title) << "\n";
    for (const TFieldRow& row : listing.rows)
      std::cerr << "  " << Utf8FromAnsi(row.caption) << "\t" << Utf8FromAnsi(row.type) << "\t" << Utf8FromAnsi(row.text)
                << "\n";
  }
};

// Shared by erase and use-spare. at stays -1 unless --at is given, and use-spare requires it.
struct RepairArgs {
  std::string folder, recType;
  int64_t rin = 0, at = -1;
  bool yes = false, json = false;
};

// The report's result string; the final return covers values outside the three cases.
const char* OutcomeName(RepairOutcome outcome) {
  switch (outcome) {
    case RepairOutcome::Written: return "written";
    case RepairOutcome::NotDone: return "not done";
    case RepairOutcome::Failed: return "failed";
  }
  return "";
}

// Only Written counts as ok; NotDone and Failed both give exit errors.
int Finish(RepairOutcome outcome, CliPrompter& prompter, bool json) {
  if (json)
    PrintJson({{"ok", outcome == RepairOutcome::Written},
               {"result", OutcomeName(outcome)},
               {"messages", prompter.MessagesJson()}});
  return outcome == RepairOutcome::Written ? kExitOk : kExitErrors;
}

// Opens the database and scans the record type as its sheet does; the
// lost-record search runs when Expert is set.
template <typename Repair>
int WithSheet(const RepairArgs& args, const char* activity, bool expert, Repair repair) {
  // Order: lock exclusively, open the definitions, resolve the record type by name or index, scan
  // it in kScanOnly mode, then repair. An exception from the repair becomes an error notice and
  // leaves the outcome Failed.
  CliPrompter prompter(args.yes);
  TDatabaseState state;
  state.Expert = expert;
  const std::string folder = DatabaseFolder(args.folder);
  if (!LockForCommand(state.Lock, folder, LockMode::Exclusive, activity, prompter))
    return ReportInUse(prompter, args.json);
  const OpenStatus status = OpenDefinitions(state, folder, prompter);
  if (status != OpenStatus::Opened) return ReportCannotOpen(status, folder, prompter, args.json);
  const int recType = FindRecordType(*state.DBDef, args.recType);
  // FindRecordType gives a negative value when nothing matches, which is a usage error naming the
  // folder's record types.
  if (recType < 0) return ReportUsage(UnknownRecordTypeText(*state.DBDef, args.recType, folder), prompter, args.json);
  TRecordTypeScan sheet(state, prompter);
  uint8_t scanMode = kScanOnly;
  if (!sheet.CheckRecords(folder, recType, scanMode, *state.DBDef)) return ReportFailed(prompter, args.json);
  CliRepairView view;
  TRecordRepair repairs(sheet, state, prompter, view);
  RepairOutcome outcome = RepairOutcome::Failed;
  try {
    outcome = repair(repairs, sheet, state, prompter);
  } catch (const std::exception& e) {
    prompter.Notify(Notice{NoticeKind::Error, e.what(), 0});
  }
  return Finish(outcome, prompter, args.json);
}

int RunErase(const RepairArgs& args) {
  // The range is checked before any lock is taken; 0x7FFF is 32767, as the message says.
  if (args.rin < 1 || args.rin > 0x7FFF) {
    CliPrompter prompter(false);
    return ReportUsage("RIN " + std::to_string(args.rin) + ": a RIN is a number from 1 to 32767", prompter, args.json);
  }
  return WithSheet(args, "erase", false,
                   [&](TRecordRepair& repairs, TRecordTypeScan& sheet, TDatabaseState& state, CliPrompter& prompter) {
                     const int32_t rin = static_cast<int32_t>(args.rin);
                     // The index may end before the RIN: then there is no entry to clear.
                     if (rin > sheet.IndexEntryCount()) {
                       prompter.Notify(Notice{NoticeKind::Error, "RIN " + std::to_string(rin) + " has no record", 0});
                       return RepairOutcome::NotDone;
                     }
                     // The index entry times the chunk size is the record's byte position; for
                     // example, entry 3 with 144-byte chunks gives 432. When fewer than 6 bytes
                     // from there lie within the data file, EraseRecord gets kKeyMissing instead.
                     // A kNoRecord entry passes its computed position unchanged.
                     const uint16_t entry = sheet.IndexEntry(rin);
                     const int64_t pos = static_cast<int64_t>(entry) * state.ChunkSize();
                     const int64_t key = entry != kNoRecord && pos + 6 > sheet.DataSize() ? kKeyMissing : pos;
                     return repairs.EraseRecord(key, rin);
                   });
}

int RunUseSpare(const RepairArgs& args) {
  // Runs with expert set so that the scan's lost-record search produces spare rows. The scan row
  // at the --at position with status spare supplies the number in its caption, where atoi gives 0
  // if the caption has no leading number. With no such row, 0 is passed and UseSpareRecord
  // decides.
  return WithSheet(args, "use-spare", true,
                   [&](TRecordRepair& repairs, TRecordTypeScan& sheet, TDatabaseState&, CliPrompter&) {
                     for (const TRecordRow& row : sheet.Rows())
                       if (row.key == args.at && row.status == "spare")
                         return repairs.UseSpareRecord(args.at, std::atoi(row.caption.c_str()));
                     return repairs.UseSpareRecord(args.at, 0);
                   });
}

}  // namespace

// Both subcommands bind into one RepairArgs, shared by the callbacks through the shared_ptr.
void AddRepairCommands(CLI::App& app, int& status) {
  auto args = std::make_shared<RepairArgs>();
  auto* erase =
      app.add_subcommand("erase", "Erase a RIN: its index entry is cleared, its record stays in the data file");
  erase->add_option("FOLDER", args->folder, "Database folder")->required();
  erase->add_option("RECTYPE", args->recType, "Record-type name or index")->required();
  erase->add_option("RIN", args->rin, "RIN to erase")->required();
  erase->add_flag("--yes", args->yes, "Answer OK/Yes to the questions");
  erase->add_flag("--json", args->json, "Print one JSON report");
  SetExitStatuses(erase, {{kExitOk, "the index entry was cleared"},
                          {kExitErrors,
                           "not erased: the RIN has no record, the question was answered Cancel, "
                           "or the write failed"},
                          {kExitCannotStart, "not a database, or control.ged missing or incomplete"}});
  erase->callback([args, &status] { status = RunErase(*args); });

  auto* use = app.add_subcommand("use-spare", "Point a RIN at the spare copy of its record found at a position");
  use->add_option("FOLDER", args->folder, "Database folder")->required();
  use->add_option("RECTYPE", args->recType, "Record-type name or index")->required();
  // The transform rewrites 270h or 0x270 to decimal before CLI11 stores it in the int64 at.
  use->add_option("--at", args->at,
                  "Position of the spare copy, as a \"spare\" row of check --expert shows it "
                  "(270h, 0x270 or 624)")
      ->required()
      ->transform(PositionArgument());
  use->add_flag("--yes", args->yes, "Answer OK/Yes to the questions");
  use->add_flag("--json", args->json, "Print one JSON report");
  SetExitStatuses(use, {{kExitOk, "the RIN now uses the spare copy"},
                        {kExitErrors,
                         "not done: no spare record at the position, the question was answered "
                         "Cancel, or the write failed"},
                        {kExitCannotStart, "not a database, or control.ged missing or incomplete"}});
  use->callback([args, &status] { status = RunUseSpare(*args); });
}

}  // namespace rav::cli
