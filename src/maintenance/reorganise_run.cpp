#include "maintenance/reorganise_run.h"

#include <cerrno>
#include <exception>
#include <optional>

#include "maintenance/rebuild_files.h"
#include "maintenance/run_listings.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"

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
    CopyFileReplacing(files, JoinPath(dbFolder, definitions), JoinPath(newFolder, definitions));
    if (lists) CopyFileReplacing(files, JoinPath(dbFolder, *lists), JoinPath(newFolder, *lists));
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

std::string MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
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

// Each record type is rebuilt into its temporary files in turn, and its
// status told as soon as it failed; those rebuilt are then installed
// together, and their statuses told in order.
RunOutcome RunRebuilds(const TDBDef& defs, const RebuildTarget& target, FileSystem& ops, Prompter& prompter,
                       RunListener* listener) {
  RunOutcome outcome;
  outcome.started = true;
  TRecordRebuild rebuild(target, ops, prompter, listener);
  const std::vector<std::string> names = RecordTypeNames(defs);
  const auto tell = [&](size_t index, const std::exception_ptr& error, bool ok) {
    RebuildStatus status = ok ? RebuildStatus::Ok : RebuildStatus::Failed;
    if (error) {
      status = RebuildStatus::Error;
      prompter.Notify(Notice{NoticeKind::Error, "Error in ProcessRecordType: " + MessageOf(error), kErrorHelp});
    }
    outcome.recordTypes[index].status = status;
    if (listener) listener->RecordTypeStatus(static_cast<int>(index), names[index], status);
  };

  std::vector<RebuiltFiles> batch;
  std::vector<size_t> batchIndex;
  for (size_t i = 0; i < names.size(); ++i) {
    outcome.recordTypes.push_back(RecordTypeOutcome{names[i], RebuildStatus::Processing});
    if (listener) listener->RecordTypeStatus(static_cast<int>(i), names[i], RebuildStatus::Processing);
    try {
      std::optional<RebuiltFiles> built = rebuild.Build(names[i]);
      if (!built) {
        tell(i, nullptr, false);
        continue;
      }
      batch.push_back(std::move(*built));
      batchIndex.push_back(i);
    } catch (const std::exception&) {
      tell(i, std::current_exception(), false);
    }
  }
  const std::vector<InstallResult> results = rebuild.Install(batch);
  for (size_t j = 0; j < results.size(); ++j) tell(batchIndex[j], results[j].error, results[j].installed);

  outcome.ok = true;
  for (const RecordTypeOutcome& t : outcome.recordTypes)
    if (t.status != RebuildStatus::Ok) outcome.ok = false;
  return outcome;
}

RunOutcome ReorganiseInPlace(TDatabaseState& state, FileSystem& system, Prompter& prompter, RunListener* listener) {
  RunListings ops(system);
  if (!state.DBDef || !NamesDistinct(*state.DBDef, state.DBFolder, ops, prompter)) return RunOutcome{};
  RebuildTarget target;
  target.dbFolder = state.DBFolder;
  target.oldChunk = target.newChunk = state.ChunkSize();
  RunOutcome outcome = RunRebuilds(*state.DBDef, target, ops, prompter, listener);
  state.Reorganised = outcome.ok;
  return outcome;
}

RunOutcome ResizeInto(TDatabaseState& state, int newSizeType, const std::string& newFolder, FileSystem& system,
                      Prompter& prompter, RunListener* listener) {
  RunListings ops(system);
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
