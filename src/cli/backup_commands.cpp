// ravkit-cli backup, archives, restore, import-archive, import-database,
// export and delete-archive: the backup frame's actions on paths given as
// arguments, without the settings file.
#include <cerrno>
#include <iostream>

#include "app/database_open.h"
#include "backup/archive_files.h"
#include "backup/archive_list.h"
#include "backup/archive_names.h"
#include "backup/database_import.h"
#include "backup/folder_entries.h"
#include "backup/list_entry.h"
#include "backup/restore.h"
#include "backup/zip_backup.h"
#include "cli/cli_prompter.h"
#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/database_args.h"
#include "cli/json_report.h"
#include "platform/data_folder.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"
#include "platform/temp_folder.h"

namespace rav::cli {

namespace {

// Each path argument is made absolute before it is checked, used and named in a message.
std::string FullPath(const std::string& argument) { return AbsolutePath(argument); }

// Prints the command's result: its JSON report, or Line on standard output.
int Finish(int status, CliPrompter& prompter, bool json, nlohmann::json report, const std::string& line) {
  if (json) {
    // A back-up that is written but carries warnings still reports ok, since kExitWarnings counts
    // as success here.
    report["ok"] = status == kExitOk || status == kExitWarnings;
    report["messages"] = prompter.MessagesJson();
    PrintJson(report);
  } else if (!line.empty()) {
    // An empty Line prints nothing, as with every call from Fail, so a failed command's text
    // reaches the user only through the prompter.
    std::cout << Utf8FromName(line) << "\n";
  }
  return status;
}

// Text is left empty when the prompter has already been told, as after a failed lock. A defaulted
// report is null and is replaced by an empty object, so that Finish adds ok and messages to an
// object.
int Fail(int status, const std::string& text, CliPrompter& prompter, bool json, nlohmann::json report = {}) {
  if (!text.empty()) prompter.Notify({NoticeKind::Error, text, 0});
  return Finish(status, prompter, json, report.is_null() ? nlohmann::json::object() : report, "");
}

// The first text that is not empty: what keeps a command from starting.
std::string FirstProblem(std::initializer_list<std::string> texts) {
  // The order of Texts decides which problem is told: restore names a missing archive before a
  // missing folder.
  for (const std::string& text : texts)
    if (!text.empty()) return text;
  return {};
}

// Checks the backup folder, takes a shared lock, opens and scans the database for the fault mark,
// then writes the archive. Problems with the database folder itself come out of OpenAndScan, not
// the early check.
int RunBackup(const std::string& folderArg, const std::string& backupDir, bool json) {
  CliPrompter prompter(false);
  TDatabaseState state;
  const std::string folder = DatabaseFolder(folderArg);
  if (const std::string missing = FirstProblem({MissingFolderText("backup", FullPath(backupDir))}); !missing.empty())
    return Fail(kExitCannotStart, missing, prompter, json);
  // The archive must hold one consistent database: no writer may change it
  // between the scan that gives the fault mark and the last file read.
  if (!LockForCommand(state.Lock, folder, LockMode::Shared, "backup", prompter)) return ReportInUse(prompter, json);
  const OpenStatus status = OpenAndScan(state, folder, prompter);
  // A database with no record types can still be backed up: its archive then holds only
  // control.ged, lists.dat and Local.ini when present.
  if (status != OpenStatus::Scanned && status != OpenStatus::NoRecordTypes)
    return ReportCannotOpen(status, folder, prompter, json);
  // The mark comes from the scan and decides both the archive's name and the exit status.
  const char mark = FaultMark(state.HasErrors, state.HasWarnings, state.MissingSpace);
  std::string archive;
  try {
    archive = SaveAsZip(folder, FullPath(backupDir), mark, LocalTimeNow());
  } catch (const rav::Error& e) {
    return Fail(kExitErrors, e.what(), prompter, json);
  }
  // kExitWarnings is returned for any mark other than kFaultFree; the printed line is the
  // archive's path.
  return Finish(mark == kFaultFree ? kExitOk : kExitWarnings, prompter, json,
                {{"archive", Utf8FromName(archive)}, {"fault_mark", std::string(1, mark)}}, archive);
}

int RunArchives(const std::string& backupDir, bool dateOrder, bool json) {
  CliPrompter prompter(false);
  if (const std::string missing = FirstProblem({MissingFolderText("archives", FullPath(backupDir))}); !missing.empty())
    return Fail(kExitCannotStart, missing, prompter, json);
  // The second argument is true for alphabetic order, so --date turns it to false.
  const std::vector<std::string> names = FillList(FullPath(backupDir), !dateOrder);
  nlohmann::json entries = nlohmann::json::array();
  for (const std::string& name : names) {
    // Each name is split into its database, date, mark and time for the JSON report; the plain
    // output lists the names alone.
    const ParsedEntry parsed = ParseListEntry(name);
    entries.push_back({{"name", Utf8FromName(name)},
                       {"database", Utf8FromName(parsed.Database)},
                       {"date", Utf8FromName(parsed.Date)},
                       {"mark", parsed.Mark},
                       {"time", Utf8FromName(parsed.Time)}});
  }
  if (!json)
    for (const std::string& name : names) std::cout << Utf8FromName(name) << "\n";
  return Finish(kExitOk, prompter, json, {{"entries", entries}}, "");
}

int RunRestore(const std::string& archiveArg, const std::string& folderArg, bool controlGedOnly, bool json) {
  CliPrompter prompter(false);
  const std::string archive = FullPath(archiveArg);
  const std::string folder = DatabaseFolder(folderArg);
  // Both keys are set up front, so even a restore that never starts reports a verdict (empty) and
  // reopen false.
  nlohmann::json report = {{"verdict", ""}, {"reopen", false}};
  if (const std::string missing =
          FirstProblem({MissingFileText("restore", archive), MissingFolderText("restore", folder)});
      !missing.empty())
    return Fail(kExitCannotStart, missing, prompter, json, report);
  // Exclusive, unlike backup's shared lock: the database's files are replaced. When the lock is
  // refused, LockForCommand has already told why, so Fail gets no text.
  FolderLock lock;
  if (!LockForCommand(lock, folder, LockMode::Exclusive, "restore", prompter))
    return Fail(kExitCannotStart, "", prompter, json, report);
  EntryDisplay shown;
  try {
    // The archive's name is judged against the folder; an error while judging stops the command
    // before anything is touched.
    shown = DisplayListEntry(LastComponent(archive), folder, controlGedOnly);
  } catch (const rav::Error& e) {
    return Fail(kExitCannotStart, e.what(), prompter, json, report);
  }
  report["verdict"] = shown.Verdict.Text;
  // Without JSON the file to restore and the verdict are printed before the restore runs, whether
  // or not the verdict allows it.
  if (!json) std::cout << Utf8FromName(shown.RestoreFile) << "\n" << shown.Verdict.Text << "\n";
  if (!shown.Verdict.RestoreEnabled)
    return Fail(kExitCannotStart, "Restore refused: " + archive + ": " + shown.Verdict.Text, prompter, json, report);
  try {
    // Results other than Restored were already told through the prompter, so they exit with
    // kExitErrors and no extra line; only thrown errors go through Fail with their message.
    const RestoreResult result = RestoreFromArchive(folder, archive, controlGedOnly, prompter);
    // Only a full or control.ged-only restore that ends Restored asks the caller to reopen the
    // database.
    report["reopen"] = result == RestoreResult::Restored;
    return Finish(result == RestoreResult::Restored ? kExitOk : kExitErrors, prompter, json, report,
                  result == RestoreResult::Restored ? "Restored" : "");
  } catch (const rav::Error& e) {
    return Fail(kExitErrors, e.what(), prompter, json, report);
  }
}

int RunImportArchive(const std::string& file, const std::string& backupDir, bool json) {
  CliPrompter prompter(false);
  if (const std::string missing = FirstProblem({MissingFileText("import-archive", FullPath(file)),
                                                MissingFolderText("import-archive", FullPath(backupDir))});
      !missing.empty())
    return Fail(kExitCannotStart, missing, prompter, json);
  std::string reason;
  // Success is only a result equal to kZipAdded; any other result is still printed, and a
  // non-empty reason is added as an error notice.
  const std::string result = AddZipToBackups(FullPath(file), FullPath(backupDir), &reason);
  if (!reason.empty()) prompter.Notify({NoticeKind::Error, reason, 0});
  return Finish(result == kZipAdded ? kExitOk : kExitErrors, prompter, json, {{"result", result}}, result);
}

// A private parent for the import's temporary folder, removed afterwards.
class ImportWorkspace {
 public:
  // The folder is made when the workspace is built and removed, with any failure ignored, when it
  // goes out of scope; in RunImportDatabase that happens even when the import throws.
  ImportWorkspace() : path_(MakeTempFolder("ravkit-import-")) {}
  ~ImportWorkspace() { RemoveQuietly(SystemFiles(), path_); }
  ImportWorkspace(const ImportWorkspace&) = delete;
  ImportWorkspace& operator=(const ImportWorkspace&) = delete;
  // Only the path is given here: a folder named like restore's temporary folder inside the private
  // parent.
  std::string TempFolder() const { return JoinPath(path_, kTempFolderName); }

 private:
  std::string path_;
};

// With --yes the prompter answers OK to the question about an existing name.bak; without a data
// folder argument the default from DataFolder() is used.
int RunImportDatabase(const std::string& file, const std::string& dataFolderArg, bool yes, bool json) {
  CliPrompter prompter(yes);
  if (const std::string missing = FirstProblem({MissingFileText("import-database", FullPath(file))}); !missing.empty())
    return Fail(kExitCannotStart, missing, prompter, json);
  const std::string dataFolder = dataFolderArg.empty() ? DataFolder() : FullPath(dataFolderArg);
  nlohmann::json report = {{"result", ""}};
  try {
    const ImportWorkspace workspace;
    const ImportResult result = AddDatabaseFromZip(FullPath(file), dataFolder, workspace.TempFolder(), prompter);
    report["result"] = result.Text;
    // The database's name is reported only when the import produced a result text.
    if (!result.Text.empty()) report["database"] = Utf8FromName(result.Name);
    // Added and AddedAsBackup succeed with the result text printed; NoDatabaseName counts as
    // cannot start; FaultyArchive, like any other outcome, falls to the errors exit below with no
    // line.
    switch (result.Outcome) {
      case ImportOutcome::Added:
      case ImportOutcome::AddedAsBackup: return Finish(kExitOk, prompter, json, report, result.Text);
      case ImportOutcome::NoDatabaseName: return Finish(kExitCannotStart, prompter, json, report, "");
      case ImportOutcome::NotAdded: return Finish(kExitErrors, prompter, json, report, result.Text);
      case ImportOutcome::FaultyArchive: break;
    }
    return Finish(kExitErrors, prompter, json, report, "");
  } catch (const rav::Error& e) {
    return Fail(kExitErrors, e.what(), prompter, json, report);
  }
}

int RunExport(const std::string& archive, const std::string& folder, bool json) {
  CliPrompter prompter(false);
  if (const std::string missing =
          FirstProblem({MissingFileText("export", FullPath(archive)), MissingFolderText("export", FullPath(folder))});
      !missing.empty())
    return Fail(kExitCannotStart, missing, prompter, json);
  try {
    const std::string written = ExportArchive(FullPath(archive), FullPath(folder));
    return Finish(kExitOk, prompter, json, {{"result", kCopyComplete}, {"file", Utf8FromName(written)}}, kCopyComplete);
  } catch (const rav::Error& e) {
    // A failed copy is told as a warning, not an error, and still exits with kExitErrors.
    prompter.Notify({NoticeKind::Warning, e.what(), 0});
    return Finish(kExitErrors, prompter, json, {{"result", ""}}, "");
  }
}

// Checks that the file exists and is named like a back-up, tries the trash, and only with --yes
// deletes the file outright when the trash cannot be used.
int RunDeleteArchive(const std::string& archiveArg, bool yes, bool json) {
  CliPrompter prompter(yes);
  const std::string archive = FullPath(archiveArg);
  if (const std::string missing = FirstProblem({MissingFileText("delete-archive", archive)}); !missing.empty())
    return Fail(kExitCannotStart, missing, prompter, json);
  // As in the frame, only an entry recognised as a back-up can be deleted.
  if (!ParseListEntry(LastComponent(archive)).Recognised)
    return Fail(kExitCannotStart, "Not a back-up archive: " + archive, prompter, json);
  const TrashResult trashed = TrashArchive(archive);
  if (trashed.Moved)
    return Finish(kExitOk, prompter, json, {{"trash", Utf8FromName(trashed.TrashedAs)}},
                  TrashedText(archive, trashed.TrashedAs));
  // Removing for good is never done on a guess: only when asked for.
  if (!yes) {
    return Fail(kExitCannotStart,
                LastComponent(archive) + " cannot be moved to the trash (" + trashed.Reason +
                    "); give --yes to delete it for good",
                prompter, json);
  }
  // A failed outright delete is told as information, with kDeleteFailed and the path, and exits
  // with kExitErrors.
  if (!DeleteArchive(archive)) {
    prompter.Notify({NoticeKind::Information, std::string(kDeleteFailed) + ": " + archive, 0});
    return Finish(kExitErrors, prompter, json, nlohmann::json::object(), "");
  }
  return Finish(kExitOk, prompter, json, {{"deleted", true}}, LastComponent(archive) + " was deleted for good");
}

}  // namespace

// Registers the seven commands on App. Their options share one Args block, held by a shared
// pointer that each callback copies, so the block outlives this function until the callbacks run
// after parsing. Status is captured by reference and must outlive the parse.
void AddBackupCommands(CLI::App& app, int& status) {
  struct Args {
    // Fields are reused across commands: archives stores its BACKUPDIR in folder, and backup,
    // import-archive and export all use to.
    std::string folder, archive, file, to, dataFolder;
    bool json = false, date = false, controlGedOnly = false, yes = false;
  };
  auto args = std::make_shared<Args>();
  // Adds the same --json flag to a command, bound to the shared json field.
  auto jsonFlag = [args](CLI::App* command) { command->add_flag("--json", args->json, "Print one JSON report"); };

  auto* backup = app.add_subcommand("backup", "Scan a database, then write its ZIP back-up into a backup folder");
  backup->add_option("FOLDER", args->folder, "Database folder")->required();
  backup->add_option("--to", args->to, "Backup folder")->required();
  jsonFlag(backup);
  // Gives each exit status a text for the command's help; RunBackup must return only these.
  SetExitStatuses(
      backup, {{kExitOk, "the archive was written; the database has no faults"},
               {kExitWarnings, "the archive was written; the database has warnings (its name carries the fault mark)"},
               {kExitErrors, "the archive could not be written"},
               {kExitCannotStart, "the database or the backup folder is not there, or the database cannot be opened"}});
  backup->callback([args, &status] { status = RunBackup(args->folder, args->to, args->json); });

  auto* archives = app.add_subcommand("archives", "List the back-up archives of a backup folder");
  archives->add_option("BACKUPDIR", args->folder, "Backup folder")->required();
  archives->add_flag("--date", args->date, "Date order instead of alphabetic order");
  jsonFlag(archives);
  SetExitStatuses(archives,
                  {{kExitOk, "the archives were listed"}, {kExitCannotStart, "the backup folder is not there"}});
  archives->callback([args, &status] { status = RunArchives(args->folder, args->date, args->json); });

  auto* restore = app.add_subcommand("restore", "Restore a database, or only its control.ged, from an archive");
  restore->add_option("ARCHIVE", args->archive, "Back-up archive")->required();
  restore->add_option("FOLDER", args->folder, "Database folder to restore into")->required();
  // Besides control.ged, this mode empties lists.dat, which the help text warns of.
  restore->add_flag("--control-ged-only", args->controlGedOnly, "Restore only control.ged (empties lists.dat)");
  jsonFlag(restore);
  SetExitStatuses(restore,
                  {{kExitOk, "restored"},
                   {kExitErrors, "the restore failed"},
                   {kExitCannotStart, "the archive or the folder is not there, or the verdict refuses the restore"}});
  restore->callback(
      [args, &status] { status = RunRestore(args->archive, args->folder, args->controlGedOnly, args->json); });

  auto* importArchive = app.add_subcommand("import-archive", "Copy a ZIP archive into a backup folder");
  importArchive->add_option("FILE", args->file, "ZIP archive")->required();
  importArchive->add_option("--to", args->to, "Backup folder")->required();
  jsonFlag(importArchive);
  SetExitStatuses(importArchive, {{kExitOk, "the archive was copied"},
                                  {kExitErrors, "the archive was not copied"},
                                  {kExitCannotStart, "the archive or the backup folder is not there"}});
  importArchive->callback([args, &status] { status = RunImportArchive(args->file, args->to, args->json); });

  auto* importDatabase =
      app.add_subcommand("import-database", "Install the database held in a ZIP archive in the data folder");
  importDatabase->add_option("FILE", args->file, "ZIP archive of a database")->required();
  importDatabase->add_option("--data-folder", args->dataFolder, "Data folder (default ~/Tavrin)");
  // Passed to the import's prompter as its answer to the name.bak question.
  importDatabase->add_flag("--yes", args->yes, "Answer OK to the question about an existing name.bak");
  jsonFlag(importDatabase);
  SetExitStatuses(importDatabase, {{kExitOk, "the database was installed"},
                                   {kExitErrors, "the database was not installed"},
                                   {kExitCannotStart, "the archive is not there, or holds no database"}});
  importDatabase->callback(
      [args, &status] { status = RunImportDatabase(args->file, args->dataFolder, args->yes, args->json); });

  auto* exportCommand = app.add_subcommand("export", "Copy an archive into another folder");
  exportCommand->add_option("ARCHIVE", args->archive, "Back-up archive")->required();
  exportCommand->add_option("--to", args->to, "Folder to copy it into")->required();
  jsonFlag(exportCommand);
  SetExitStatuses(exportCommand, {{kExitOk, "the archive was copied"},
                                  {kExitErrors, "the copy failed"},
                                  {kExitCannotStart, "the archive or the folder is not there"}});
  exportCommand->callback([args, &status] { status = RunExport(args->archive, args->to, args->json); });

  auto* deleteArchive = app.add_subcommand(
      "delete-archive", "Move a back-up archive to the trash (or, with --yes where there is none, delete it)");
  deleteArchive->add_option("ARCHIVE", args->archive, "Back-up archive")->required();
  // Without this flag an archive that cannot be trashed is left in place and the command cannot
  // start.
  deleteArchive->add_flag("--yes", args->yes, "Delete the archive for good when no trash can be had");
  jsonFlag(deleteArchive);
  SetExitStatuses(
      deleteArchive,
      {{kExitOk, "the archive was moved to the trash, or deleted for good with --yes"},
       {kExitErrors, "the delete failed"},
       {kExitCannotStart,
        "the archive is not there, is no back-up archive, or no trash can be had and --yes was not given"}});
  deleteArchive->callback([args, &status] { status = RunDeleteArchive(args->archive, args->yes, args->json); });
}

}  // namespace rav::cli
