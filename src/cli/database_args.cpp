/*
 * Turns command-line arguments into an absolute database folder and a record-type index, and
 * writes the refusal reports the database commands share. Each Report function returns the
 * command's exit status. Under --json it also prints one object with ok false and the prompter's
 * messages; those messages have already gone to standard error through Notify.
 */
#include "cli/database_args.h"

#include <iostream>

#include "app/database_lock.h"
#include "cli/json_report.h"
#include "definitions/db_defs.h"
#include "platform/path.h"
#include "platform/real_path.h"
#include "records/size_types.h"

namespace rav::cli {

std::string DatabaseFolder(const std::string& argument) { return WithoutTrailingSeparators(AbsolutePath(argument)); }

std::string NotDatabaseText(const std::string& folder) {
  return "Not a database folder (its name must end in .tav, .tvg, .tvh, .tvj or .tvm): " + folder;
}

std::string CannotOpenText(OpenStatus status, const std::string& folder) {
  // The path itself is tested first, so a missing or non-folder path is reported as "No such
  // folder" whatever the status. Statuses other than the two named give empty text, which
  // ReportCannotOpen then does not notify.
  if (KindFollowingLinks(folder) != EntryKind::Folder) return folder + ": No such folder";
  if (status == OpenStatus::NotDatabase) return NotDatabaseText(folder);
  if (status == OpenStatus::NoDefinitionFile) return std::string(kNoDefinitionFileText) + ": " + folder;
  return {};
}

std::string MissingFolderText(const std::string& command, const std::string& path) {
  const EntryKind kind = KindFollowingLinks(path);
  if (kind == EntryKind::Folder) return {};
  return command + ": " + path + (kind != EntryKind::None ? ": Not a folder" : ": No such folder");
}

std::string MissingFileText(const std::string& command, const std::string& path) {
  const EntryKind kind = KindFollowingLinks(path);
  if (kind == EntryKind::File) return {};
  return command + ": " + path + (kind == EntryKind::Folder ? ": Is a folder" : ": No such file");
}

// A name is tried first against the defined types, which run up to the first empty name and at
// most 8. Otherwise a one- or two-digit number is an index, valid only if every type up to it has
// a name. E.g. "2" with types 0 to 4 defined gives 2; with only 0 and 1 defined it gives -1; "12"
// gives -1.
int FindRecordType(const TDBDef& defs, const std::string& argument) {
  for (int i = 0; i < 8 && !defs.DefName(i).empty(); ++i)
    if (defs.DefName(i) == argument) return i;
  // Fewer than three digits keeps std::stoi within int.
  if (!argument.empty() && argument.find_first_not_of("0123456789") == std::string::npos && argument.size() < 3) {
    const int index = std::stoi(argument);
    for (int i = 0; i <= index && i < 8; ++i)
      if (defs.DefName(i).empty()) return -1;
    return index < 8 ? index : -1;
  }
  return -1;
}

std::string UnknownRecordTypeText(const TDBDef& defs, const std::string& argument, const std::string& folder) {
  std::string names;
  for (int i = 0; i < 8 && !defs.DefName(i).empty(); ++i)
    names += (names.empty() ? "" : ", ") + std::to_string(i) + " " + defs.DefName(i);
  return "No record-type " + argument + " in " + folder + "; its record types are " + (names.empty() ? "none" : names);
}

namespace {

// The prompter's messages are copied into the JSON only under --json; otherwise only the status is
// returned.
int Report(int status, CliPrompter& prompter, bool json) {
  if (json) PrintJson(nlohmann::json{{"ok", false}, {"messages", prompter.MessagesJson()}});
  return status;
}

}  // namespace

int ReportCannotOpen(OpenStatus status, const std::string& folder, CliPrompter& prompter, bool json) {
  const std::string text = CannotOpenText(status, folder);
  if (!text.empty()) prompter.Notify(Notice{NoticeKind::Error, text, 0});
  return Report(kExitCannotStart, prompter, json);
}

bool LockForCommand(FolderLock& lock, const std::string& folder, LockMode mode, const std::string& activity,
                    CliPrompter& prompter) {
  // No lock is taken for a path that has no size type or is not a folder, and true lets the
  // command's own open refuse it with its proper message.
  if (SizeTypeOfFolder(folder) < 0 || KindFollowingLinks(folder) != EntryKind::Folder) return true;
  return LockDatabase(lock, folder, mode, activity, prompter);
}

int ReportInUse(CliPrompter& prompter, bool json) { return Report(kExitCannotStart, prompter, json); }

int ReportFailed(CliPrompter& prompter, bool json) { return Report(kExitErrors, prompter, json); }

int ReportUsage(const std::string& text, CliPrompter& prompter, bool json) {
  prompter.Notify(Notice{NoticeKind::Error, text, 0});
  return Report(kExitUsage, prompter, json);
}

}  // namespace rav::cli
