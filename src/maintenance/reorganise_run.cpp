#include "maintenance/reorganise_run.h"

#include <cerrno>
#include <optional>

#include "maintenance/rebuild_files.h"
#include "platform/errors.h"
#include "platform/file_actions.h"

namespace rav {

namespace {

constexpr int kErrorHelp = 100;

// Creates the new folder and copies control.ged and lists.dat into it. A
// database without lists.dat gets none; every other failure stops the resize.
bool PrepareResizedDatabase(const std::string& dbFolder, const std::string& newFolder, FileSystem& files,
                            Prompter& prompter) {
  try {
    // Named as on the disk ("CONTROL.GED" stays so); two names that differ
    // only in letter case stop the resize before anything is made.
    const std::string definitions = FindName(files, dbFolder, "control.ged").value_or("control.ged");
    const std::optional<std::string> lists = FindName(files, dbFolder, "lists.dat");
    if (files.KindOf(newFolder) != EntryKind::Folder) files.CreateFolder(newFolder);
    CopyFileReplacing(files, FolderFile(dbFolder, definitions), FolderFile(newFolder, definitions));
    if (lists) CopyFileReplacing(files, FolderFile(dbFolder, *lists), FolderFile(newFolder, *lists));
    return true;
  } catch (const std::exception& e) {
    prompter.Notify(
        Notice{NoticeKind::Error, std::string("Error in creating resized database: ") + e.what(), kErrorHelp});
    return false;
  }
}

// Whether every file that a run reads, writes or moves has one name ignoring
// letter case. Two names that differ only in case stop the run before any
// record type is rebuilt: the program cannot tell which one is meant.
bool NamesDistinct(const TDBDef& defs, const std::string& dbFolder, FileSystem& files, Prompter& prompter) {
  try {
    FindName(files, dbFolder, kPrevFolderName);
    for (const std::string& name : RecordTypeNames(defs)) {
      for (size_t i = 0; i < kFinalExtensions.size(); ++i) {
        FindName(files, dbFolder, name + kFinalExtensions[i]);
        FindName(files, dbFolder, name + kTempExtensions[i]);
      }
    }
    return true;
  } catch (const Error& e) {
    prompter.Notify(Notice{NoticeKind::Error, e.what(), kErrorHelp});
    return false;
  }
}

}  // namespace

const char* RebuildStatusText(RebuildStatus status) {
  switch (status) {
    case RebuildStatus::Processing: return "processing";
    case RebuildStatus::Ok: return "OK";
    case RebuildStatus::Failed: return "failed";
    case RebuildStatus::Error: return "error";
  }
  return "";
}

RunOutcome RunRebuilds(const TDBDef& defs, const RebuildTarget& target, FileSystem& ops, Prompter& prompter,
                       RunListener* listener) {
  RunOutcome outcome;
  outcome.started = true;
  outcome.ok = true;
  TRecordRebuild rebuild(target, ops, prompter, listener);
  const std::vector<std::string> names = RecordTypeNames(defs);
  for (size_t i = 0; i < names.size(); ++i) {
    const int index = static_cast<int>(i);
    if (listener) listener->RecordTypeStatus(index, names[i], RebuildStatus::Processing);
    RebuildStatus status;
    try {
      status = rebuild.ProcessRecordType(names[i]) ? RebuildStatus::Ok : RebuildStatus::Failed;
    } catch (const std::exception& e) {
      prompter.Notify(Notice{NoticeKind::Error, std::string("Error in ProcessRecordType: ") + e.what(), kErrorHelp});
      status = RebuildStatus::Error;
    }
    if (status != RebuildStatus::Ok) outcome.ok = false;
    outcome.recordTypes.push_back(RecordTypeOutcome{names[i], status});
    if (listener) listener->RecordTypeStatus(index, names[i], status);
  }
  return outcome;
}

RunOutcome ReorganiseInPlace(TDatabaseState& state, FileSystem& ops, Prompter& prompter, RunListener* listener) {
  if (!state.DBDef || !NamesDistinct(*state.DBDef, state.DBFolder, ops, prompter)) return RunOutcome{};
  RebuildTarget target;
  target.dbFolder = state.DBFolder;
  target.oldChunk = target.newChunk = state.ChunkSize();
  RunOutcome outcome = RunRebuilds(*state.DBDef, target, ops, prompter, listener);
  state.Reorganised = outcome.ok;
  return outcome;
}

RunOutcome ResizeInto(TDatabaseState& state, int newSizeType, const std::string& newFolder, FileSystem& ops,
                      Prompter& prompter, RunListener* listener) {
  if (!state.DBDef || newSizeType < 0 || newSizeType >= kSizeTypeCount) return RunOutcome{};
  if (!NamesDistinct(*state.DBDef, state.DBFolder, ops, prompter)) return RunOutcome{};
  if (!PrepareResizedDatabase(state.DBFolder, newFolder, ops, prompter)) return RunOutcome{};
  RebuildTarget target;
  target.dbFolder = state.DBFolder;
  target.oldChunk = state.ChunkSize();
  target.newChunk = kSizeTypes[newSizeType].chunkSize;
  target.resizing = true;
  target.newFolder = newFolder;
  RunOutcome outcome = RunRebuilds(*state.DBDef, target, ops, prompter, listener);
  state.Reorganised = outcome.ok;
  return outcome;
}

}  // namespace rav
