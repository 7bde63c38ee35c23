// ravkit-cli undo: lists the journalled changes of a database, or takes back
// the newest one (asked first, answered by --yes or on a terminal).
#include <iostream>
#include <memory>

#include "app/database_open.h"
#include "app/database_state.h"
#include "app/interrupted_changes.h"
#include "cli/cli_prompter.h"
#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/database_args.h"
#include "cli/json_report.h"
#include "undo/undo_journal.h"

namespace rav::cli {

namespace {

struct UndoArgs {
  std::string folder;
  bool list = false, yes = false, json = false;
};

// One object per entry in the journal's order: the time through UndoTimeText, the kind as its
// title, the record type converted to UTF-8, and the RIN as stored.
nlohmann::json EntriesJson(const std::vector<UndoEntry>& entries) {
  nlohmann::json list = nlohmann::json::array();
  for (const UndoEntry& e : entries)
    list.push_back({{"number", e.Number},
                    {"time", UndoTimeText(e.Time)},
                    {"what", ChangeKindTitle(e.Kind)},
                    {"record_type", Utf8FromAnsi(e.RecordType)},
                    {"rin", e.Rin}});
  return list;
}

void PrintEntries(const std::vector<UndoEntry>& entries) {
  for (const UndoEntry& e : entries) {
    // The RIN column is left empty when Rin is not positive.
    std::cout << UndoTimeText(e.Time) << "\t" << ChangeKindTitle(e.Kind) << "\t" << Utf8FromAnsi(e.RecordType) << "\t"
              << (e.Rin > 0 ? std::to_string(e.Rin) : "") << "\n";
  }
}

// ok is true only for kExitOk; the caller's report supplies the command's own keys, such as undone
// or changes.
int Finish(int status, CliPrompter& prompter, bool json, nlohmann::json report) {
  if (json) {
    report["ok"] = status == kExitOk;
    report["messages"] = prompter.MessagesJson();
    PrintJson(std::move(report));
  }
  return status;
}

// entries.front() is taken as the newest, as List gives them newest first. An empty list, any
// answer but Yes, and a journal that does not report Undone all return cannot-start with undone
// false.
int UndoNewest(UndoJournal& journal, const std::vector<UndoEntry>& entries, CliPrompter& prompter, bool json) {
  if (entries.empty()) {
    prompter.Notify(Notice{NoticeKind::Error, "There is no change to undo", 0});
    return Finish(kExitCannotStart, prompter, json, {{"undone", false}});
  }
  const UndoEntry& newest = entries.front();
  const std::string title = ChangeTitle(newest.Kind, newest.RecordType, newest.Rin);
  const Button answer = prompter.Ask(Question{NoticeKind::Confirmation,
                                              "Undo " + title + " of " + UndoTimeText(newest.Time) + "?",
                                              {Button::Yes, Button::No},
                                              0});
  if (answer != Button::Yes) return Finish(kExitCannotStart, prompter, json, {{"undone", false}});
  const UndoResult result = journal.UndoNewest();
  if (result.Outcome != UndoOutcome::Undone) {
    prompter.Notify(Notice{NoticeKind::Error, result.Message, 0});
    return Finish(kExitCannotStart, prompter, json, {{"undone", false}});
  }
  // Without --json, the journal's message goes to standard output; the report carries it as text.
  if (!json) std::cout << result.Message << "\n";
  return Finish(kExitOk, prompter, json, {{"undone", true}, {"text", result.Message}});
}

int RunUndo(const UndoArgs& args) {
  CliPrompter prompter(args.yes);
  const std::string folder = DatabaseFolder(args.folder);
  TDatabaseState state;
  // The size type is recognised before locking, so a folder that is no database is reported
  // without taking a lock.
  if (!state.RecogniseSizeType(folder)) return ReportCannotOpen(OpenStatus::NotDatabase, folder, prompter, args.json);
  // Listing only reads, so it takes a shared lock; undoing takes the folder exclusively.
  const LockMode mode = args.list ? LockMode::Shared : LockMode::Exclusive;
  if (!LockForCommand(state.Lock, folder, mode, "undo", prompter)) return ReportInUse(prompter, args.json);
  // Any exception from settling, opening the journal, listing or undoing becomes an error notice
  // and the failed report.
  try {
    // A change left unsettled is no entry of the list: the warning says
    // why it stays, and the list is still true.
    SettleLeftovers(state.Lock, folder, prompter);
    UndoJournal journal(folder);
    const std::vector<UndoEntry> entries = journal.List();
    if (!args.list) return UndoNewest(journal, entries, prompter, args.json);
    if (!args.json) PrintEntries(entries);
    return Finish(kExitOk, prompter, args.json, {{"changes", EntriesJson(entries)}});
  } catch (const std::exception& e) {
    prompter.Notify(Notice{NoticeKind::Error, e.what(), 0});
    return ReportFailed(prompter, args.json);
  }
}

}  // namespace

void AddUndoCommands(CLI::App& app, int& status) {
  auto args = std::make_shared<UndoArgs>();
  auto* undo = app.add_subcommand("undo", "Take back the newest change made to a database, or list the changes");
  undo->add_option("FOLDER", args->folder, "Database folder")->required();
  undo->add_flag("--list", args->list, "List the changes that can be undone, newest first");
  undo->add_flag("--yes", args->yes, "Answer Yes to the question");
  undo->add_flag("--json", args->json, "Print a JSON report");
  SetExitStatuses(
      undo, {{kExitOk, "the newest change was undone, or the list was printed"},
             {kExitErrors, "the undo failed"},
             {kExitCannotStart, "not a database, nothing to undo, the question answered No, or a file changed since"}});
  undo->callback([args, &status] { status = RunUndo(*args); });
}

}  // namespace rav::cli
