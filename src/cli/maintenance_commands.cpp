// ravkit-cli reorganise, resize and previous: the Maintenance sheet's run and
// its "Previous Version" box, refused where the sheet would not offer them.
#include <cerrno>
#include <iostream>
#include <memory>
#include <optional>

#include "app/database_open.h"
#include "cli/cli_prompter.h"
#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/database_args.h"
#include "cli/json_report.h"
#include "maintenance/previous_version.h"
#include "maintenance/rebuild_files.h"
#include "maintenance/reorganise_run.h"
#include "maintenance/resize_target.h"
#include "maintenance/size_table.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"

namespace rav::cli {

namespace {

// Refusal texts for a previous version that is present where none may be, and absent where one is
// needed.
constexpr const char* kPrevExistsText = "Previous back-up exists - restore or purge it first";
constexpr const char* kNoPreviousText = "There is no previous version";

// Prints each record type's status as the sheet's grid shows it.
class StatusPrinter : public RunListener {
 public:
  // Only statuses other than Processing are printed, on standard error; names pass through
  // Utf8FromAnsi for the console.
  void RecordTypeStatus(int, const std::string& name, RebuildStatus status) override {
    if (status == RebuildStatus::Processing) return;
    std::cerr << Utf8FromAnsi(name) << ": " << RebuildStatusText(status) << "\n";
  }
};

// One object of name and status text for each record type in the outcome, in the outcome's order;
// this becomes the report's record_types.
nlohmann::json RecordTypesJson(const RunOutcome& outcome) {
  nlohmann::json types = nlohmann::json::array();
  for (const RecordTypeOutcome& t : outcome.recordTypes)
    types.push_back({{"name", Utf8FromAnsi(t.name)}, {"status", RebuildStatusText(t.status)}});
  return types;
}

// The reason becomes an error notice, so it is among the prompter's messages that the JSON report
// carries; the caller gets the cannot-start status.
int Refuse(const std::string& text, CliPrompter& prompter, bool json) {
  prompter.Notify(Notice{NoticeKind::Error, text, 0});
  if (json) PrintJson(nlohmann::json{{"ok", false}, {"messages", prompter.MessagesJson()}});
  return kExitCannotStart;
}

// Opens and scans the database as the desktop program does before its
// Maintenance sheet can be opened. The size-type test is always made: a
// rebuild with the wrong chunk size would cut every record apart.
OpenStatus Scan(TDatabaseState& state, const std::string& folder, CliPrompter& prompter) {
  state.Expert = true;
  return OpenAndScan(state, folder, prompter);
}

// A run is ok only if it started and ended ok. Advice is given only when it started but failed: it
// goes to standard error without --json, and into the report with it. A run that never started
// gives exit errors with empty advice. The caller's report is extended in place, so resize's
// folder key sits beside ok, record_types, advice and messages.
int FinishRun(const RunOutcome& outcome, CliPrompter& prompter, bool json, nlohmann::json report) {
  const bool ok = outcome.started && outcome.ok;
  const std::string advice = outcome.started && !outcome.ok ? kReorganisationFailed : "";
  if (!advice.empty() && !json) std::cerr << advice << "\n";
  if (json) {
    report["ok"] = ok;
    report["record_types"] = RecordTypesJson(outcome);
    report["advice"] = advice;
    report["messages"] = prompter.MessagesJson();
    PrintJson(report);
  }
  return ok ? kExitOk : kExitErrors;
}

// The folder is locked exclusively before it is opened and scanned, and the previous-version state
// is read only after the scan, so every check sees the files under the lock.
int RunReorganise(const std::string& folderArg, bool json) {
  CliPrompter prompter(false);
  TDatabaseState state;
  const std::string folder = DatabaseFolder(folderArg);
  if (!LockForCommand(state.Lock, folder, LockMode::Exclusive, "reorganise", prompter))
    return ReportInUse(prompter, json);
  const OpenStatus status = Scan(state, folder, prompter);
  if (status != OpenStatus::Scanned) return ReportCannotOpen(status, folder, prompter, json);

  FileSystem& ops = SystemFiles();
  TPreviousVersion prev(folder, RecordTypeNames(*state.DBDef), ops);
  const PrevStatus prevStatus = prev.Status().status;
  // ButtonsFor decides, as the sheet's buttons would, whether a run may proceed. The refusal names
  // an existing previous version if there is one, and otherwise gives the scan's advice.
  if (!ButtonsFor(prevStatus, false, state.HasErrors).proceed)
    return Refuse(prevStatus != PrevStatus::None ? kPrevExistsText : state.Advice(), prompter, json);

  StatusPrinter printer;
  // Rebuilds the record types in place; the printer reports each record type's status as it
  // changes.
  const RunOutcome outcome = ReorganiseInPlace(state, ops, prompter, &printer);
  return FinishRun(outcome, prompter, json, nlohmann::json::object());
}

// Accepts the extension with or without its dot and looks it up by giving SizeTypeOfFolder a name
// ending in it: tvg becomes .tvg and is looked up as x.tvg. A negative result means no size type
// has that extension.
int FindSizeType(std::string ext) {
  if (!ext.empty() && ext[0] != '.') ext.insert(0, ".");
  return SizeTypeOfFolder("x" + ext);
}

// Creates the resized database's folder: making it is the test that it does
// not exist. The notice that refuses the resize when it cannot be made.
std::optional<Notice> CreateNewFolder(const std::string& folder) {
  FileSystem& files = SystemFiles();
  // The same Information notice serves when the folder is found beforehand and when creating it
  // fails with EEXIST because it appeared between the check and the create.
  const Notice exists{NoticeKind::Information, DatabaseExistsText(folder), 40};
  if (Exists(files, folder)) return exists;
  try {
    files.CreateFolder(folder);
    return std::nullopt;
  } catch (const FileError& e) {
    if (e.Code() == EEXIST) return exists;
    // Any other failure to create the folder refuses the resize with the file error's text.
    return Notice{NoticeKind::Error, std::string("Error in creating resized database: ") + e.what(), 100};
  }
}

// Checks that need no database come first: the size type, the --dir folder and the name. Bad
// arguments are therefore refused before the database is locked. Then come the lock and scan, and
// refusals for scan errors, for the size the database already has, and for a record type too big
// for the target. Only then is the new folder created and locked before ResizeInto runs.
int RunResize(const std::string& folderArg, const std::string& ext, const std::string* name, const std::string* parent,
              bool json) {
  CliPrompter prompter(false);
  const int sizeType = FindSizeType(ext);
  if (sizeType < 0) return ReportUsage("--to " + ext + ": must be one of .tav, .tvg, .tvh, .tvj, .tvm", prompter, json);
  if (parent) {
    // A non-empty text means the --dir folder cannot be used, and that text is the refusal.
    const std::string missing = MissingFolderText("resize", DatabaseFolder(*parent));
    if (!missing.empty()) return Refuse(missing, prompter, json);
  }
  if (name && !IsAllowedDatabaseName(*name))
    return ReportUsage(
        "--name " + *name + ": a database name may hold only letters, digits, blanks and ! # $ % & ' ( ) - @ [ ] ^ _ `",
        prompter, json);

  TDatabaseState state;
  const std::string folder = DatabaseFolder(folderArg);
  // The rebuild writes its temporary files into the database folder, so a
  // resize holds it alone, like a reorganisation.
  if (!LockForCommand(state.Lock, folder, LockMode::Exclusive, "resize", prompter)) return ReportInUse(prompter, json);
  const OpenStatus status = Scan(state, folder, prompter);
  if (status != OpenStatus::Scanned) return ReportCannotOpen(status, folder, prompter, json);

  // The Maintenance sheet cannot be opened while the scan finds errors.
  if (state.HasErrors) return Refuse(state.Advice(), prompter, json);
  // sizeType is known to be non-negative here, so it indexes kSizeTypes directly.
  const std::string extension(kSizeTypes[sizeType].extension);
  if (sizeType == state.SizeType)
    return Refuse(folder + ": the database already has the size " + extension, prompter, json);
  // The table is built from the record data at the current size type; Fits and FirstTooBig judge
  // the target size against it.
  const TSizeTable table(state.RecData, RecordTypeNames(*state.DBDef), state.SizeType);
  if (!table.Fits(sizeType))
    return Refuse("Record-type " + table.FirstTooBig(sizeType) + " does not fit the size " + extension, prompter, json);

  // The target name starts from DefaultResizeName of the source folder; --name and --dir replace
  // only the parts that were given.
  ResizeName target = DefaultResizeName(folder);
  if (name) target.dbName = *name;
  if (parent) target.dirName = DatabaseFolder(*parent);
  const std::string newFolder = NewDatabaseFolder(target, sizeType);
  // Creating the folder is the test that it does not exist: of two resizes
  // to one name, only one can make it. The new database is then locked
  // until it is complete.
  if (const std::optional<Notice> refusal = CreateNewFolder(newFolder)) {
    prompter.Notify(*refusal);
    if (json) PrintJson(nlohmann::json{{"ok", false}, {"messages", prompter.MessagesJson()}});
    return kExitCannotStart;
  }
  // targetLock lives until the function returns, so the new folder stays locked through ResizeInto
  // and the report.
  FolderLock targetLock;
  if (!LockForCommand(targetLock, newFolder, LockMode::Exclusive, "resize", prompter))
    return ReportInUse(prompter, json);

  FileSystem& ops = SystemFiles();
  StatusPrinter printer;
  const RunOutcome outcome = ResizeInto(state, sizeType, newFolder, ops, prompter, &printer);
  // Without --json, the new folder's path goes to standard output whenever the run started, even
  // if a record type then failed; the JSON report carries it as folder instead.
  if (!json && outcome.started) std::cout << newFolder << "\n";
  return FinishRun(outcome, prompter, json, {{"folder", Utf8FromName(newFolder)}});
}

// Showing the state takes a shared lock and only opens the definitions, with no scan; restore and
// purge take the folder exclusively.
int RunPrevious(const std::string& folderArg, bool restore, bool purge, bool json) {
  CliPrompter prompter(false);
  TDatabaseState state;
  const std::string folder = DatabaseFolder(folderArg);
  const bool writes = restore || purge;
  const char* activity = restore ? "previous --restore" : purge ? "previous --purge" : "previous";
  if (!LockForCommand(state.Lock, folder, writes ? LockMode::Exclusive : LockMode::Shared, activity, prompter))
    return ReportInUse(prompter, json);
  const OpenStatus status = OpenDefinitions(state, folder, prompter);
  if (status != OpenStatus::Opened) return ReportCannotOpen(status, folder, prompter, json);

  FileSystem& ops = SystemFiles();
  TPreviousVersion prev(folder, RecordTypeNames(*state.DBDef), ops);
  // ButtonsFor, given no errors, tells which of restore and purge the sheet would offer for this
  // state; asking for one it would not offer is refused before anything is moved.
  const MaintenanceButtons buttons = ButtonsFor(prev.Status().status, false, false);
  if ((restore && !buttons.restore) || (purge && !buttons.purge))
    return Refuse(std::string(kNoPreviousText) + ": " + folder, prompter, json);
  std::vector<std::string> blocked;
  // At most one of these two runs, since the flags exclude each other. Each returns what stood in
  // its way, and each item is reported as an error notice prefixed with the matching blocked text.
  if (restore) blocked = prev.Restore();
  if (purge) blocked = prev.Purge();
  const std::string stopped = restore ? kRestoreBlockedText : kPurgeBlockedText;
  for (const std::string& why : blocked) prompter.Notify(Notice{NoticeKind::Error, stopped + why, 0});

  // The state is read again after the action, so the status and text describe what is left on
  // disk.
  const PrevVersion after = prev.Status();
  const std::string text = PrevStateText(after);
  // A restore or purge that leaves files behind could not move or delete them.
  const bool finished = !(restore || purge) || (blocked.empty() && after.status == PrevStatus::None);
  if (json) {
    PrintJson({{"ok", finished},
               {"status", PrevStatusName(after.status)},
               {"text", text},
               {"messages", prompter.MessagesJson()}});
  } else {
    std::cout << text << "\n";
  }
  return finished ? kExitOk : kExitErrors;
}

}  // namespace

// All three subcommands bind into one Args. The shared_ptr captured by each callback keeps it
// alive after this function returns, and only the chosen subcommand's callback runs. status is
// captured by reference, so it must outlive parsing.
void AddMaintenanceCommands(CLI::App& app, int& status) {
  struct Args {
    std::string folder, to, name, dir;
    bool json = false, restore = false, purge = false;
  };
  auto args = std::make_shared<Args>();

  auto* reorganise = app.add_subcommand("reorganise",
                                        "Rebuild every record type packed, keeping the old files as "
                                        "the previous version");
  reorganise->add_option("FOLDER", args->folder, "Database folder")->required();
  reorganise->add_flag("--json", args->json, "Print one JSON report");
  SetExitStatuses(reorganise, {{kExitOk, "every record type was rebuilt"},
                               {kExitErrors, "a record type could not be rebuilt; the messages say which"},
                               {kExitCannotStart, "not a database, it has errors, or a previous version exists"}});
  reorganise->callback([args, &status] { status = RunReorganise(args->folder, args->json); });

  auto* resize = app.add_subcommand("resize", "Build a copy of the database with another chunk size");
  resize->add_option("FOLDER", args->folder, "Database folder")->required();
  resize->add_option("--to", args->to, "Extension of the new size type (.tav, .tvg, .tvh, .tvj, .tvm)")->required();
  auto* nameOption = resize->add_option("--name", args->name, "Name of the new database (default: the same)");
  auto* dirOption = resize->add_option("--dir", args->dir, "Folder to put it in (default: beside the database)");
  resize->add_flag("--json", args->json, "Print one JSON report");
  SetExitStatuses(resize, {{kExitOk, "the new database was built"},
                           {kExitErrors, "a record type could not be rebuilt; the messages say which"},
                           {kExitCannotStart,
                            "not a database, it has errors, a record type does not fit, the "
                            "folder is not there, or the new database exists"}});
  // count() tells whether --name or --dir was given at all, so an omitted option passes null and
  // keeps the default rather than an empty string.
  resize->callback([args, &status, nameOption, dirOption] {
    status = RunResize(args->folder, args->to, nameOption->count() ? &args->name : nullptr,
                       dirOption->count() ? &args->dir : nullptr, args->json);
  });

  auto* previous = app.add_subcommand("previous", "Show, restore or purge the previous version");
  previous->add_option("FOLDER", args->folder, "Database folder")->required();
  auto* restoreFlag = previous->add_flag("--restore", args->restore, "Put the previous files back");
  auto* purgeFlag = previous->add_flag("--purge", args->purge, "Delete the previous files");
  // CLI11 refuses --restore and --purge together as a parse error.
  restoreFlag->excludes(purgeFlag);
  previous->add_flag("--json", args->json, "Print one JSON report");
  SetExitStatuses(previous,
                  {{kExitOk, "the status was shown, or the restore or purge is complete"},
                   {kExitErrors, "the restore or purge could not finish; the messages say what stood in the way"},
                   {kExitCannotStart, "not a database, or there is no previous version"}});
  previous->callback([args, &status] { status = RunPrevious(args->folder, args->restore, args->purge, args->json); });
}

}  // namespace rav::cli
