#include "cli/database_args.h"

#include <filesystem>
#include <iostream>

#include "definitions/db_defs.h"

namespace rav::cli {

std::string DatabaseFolder(const std::string& argument) {
  std::string folder = std::filesystem::absolute(argument).lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string NotDatabaseText(const std::string& folder) {
  return "Not a database folder (its name must end in .tav, .tvg, .tvh, .tvj or .tvm): " + folder;
}

int FindRecordType(const TDBDef& defs, const std::string& argument) {
  for (int i = 0; i < 8 && !defs.DefName(i).empty(); ++i)
    if (defs.DefName(i) == argument) return i;
  if (!argument.empty() && argument.find_first_not_of("0123456789") == std::string::npos && argument.size() < 3) {
    const int index = std::stoi(argument);
    for (int i = 0; i <= index && i < 8; ++i)
      if (defs.DefName(i).empty()) return -1;
    return index < 8 ? index : -1;
  }
  return -1;
}

namespace {

int Report(int status, CliPrompter& prompter, bool json) {
  if (json) std::cout << nlohmann::json{{"ok", false}, {"messages", prompter.MessagesJson()}}.dump(2) << "\n";
  return status;
}

}  // namespace

int ReportCannotOpen(OpenStatus status, const std::string& folder, CliPrompter& prompter, bool json) {
  if (status == OpenStatus::NotDatabase) prompter.Notify(Notice{NoticeKind::Error, NotDatabaseText(folder), 0});
  if (status == OpenStatus::NoDefinitionFile) prompter.Notify(Notice{NoticeKind::Error, kNoDefinitionFileText, 0});
  return Report(kExitCannotStart, prompter, json);
}

int ReportFailed(CliPrompter& prompter, bool json) { return Report(kExitErrors, prompter, json); }

int ReportUsage(const std::string& text, CliPrompter& prompter, bool json) {
  prompter.Notify(Notice{NoticeKind::Error, text, 0});
  return Report(kExitUsage, prompter, json);
}

}  // namespace rav::cli
