#include "maintenance/rebuild_install.h"

#include <algorithm>
#include <system_error>

#include "maintenance/rebuild_files.h"
#include "maintenance/saved_list.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"
#include "platform/worker_threads.h"

namespace rav {

namespace {

// A flush waits for the disk, not for a processor: the files of a batch
// not yet flushed get a thread each, so that the system can put them out
// together.
constexpr size_t kMostFlushThreads = 32;

}  // namespace

TRebuildInstall::TRebuildInstall(const RebuildTarget& target, FileSystem& files, Prompter& prompter)
    : target_(target), files_(files), prompter_(prompter) {}

std::vector<InstallResult> TRebuildInstall::Install(std::vector<RebuiltFiles>& batch) {
  std::vector<InstallResult> results(batch.size());
  FlushAll(batch, results);
  if (target_.resizing)
    InstallResized(batch, results);
  else
    InstallInPlace(batch, results);
  for (size_t t = 0; t < batch.size(); ++t)
    if (!results[t].installed) RemoveTemporaries(batch[t]);
  return results;
}

void TRebuildInstall::FlushAhead(RebuiltFiles& type) {
  std::vector<OpenFile*> open;
  for (File& file : type.files)
    if (file.IsOpen()) open.push_back(&file.Inner());
  const auto flush = [open] {
    try {
      for (OpenFile* file : open) file->Flush();
      return std::exception_ptr();
    } catch (...) {
      return std::current_exception();
    }
  };
  try {
    type.flushing = std::async(std::launch::async, flush);
  } catch (const std::system_error&) {
    // no thread to be had: the files are flushed with the batch
  }
}

// Every new file is on the disk and closed before the first one is moved:
// a record type with a file that cannot be flushed or closed keeps its
// old files.
void TRebuildInstall::FlushAll(std::vector<RebuiltFiles>& batch, std::vector<InstallResult>& results) {
  std::vector<File*> open;
  std::vector<size_t> owner;
  for (size_t t = 0; t < batch.size(); ++t) {
    if (batch[t].flushing.valid()) {
      results[t].error = batch[t].flushing.get();
      continue;
    }
    for (File& file : batch[t].files) {
      if (!file.IsOpen()) continue;
      open.push_back(&file);
      owner.push_back(t);
    }
  }
  std::vector<std::exception_ptr> failures(open.size());
  RunOnWorkers(
      open.size(),
      [&](size_t item, size_t) {
        try {
          open[item]->Flush();
        } catch (...) {
          failures[item] = std::current_exception();
        }
      },
      std::min(open.size(), kMostFlushThreads));
  for (size_t item = 0; item < open.size(); ++item)
    if (failures[item] && !results[owner[item]].error) results[owner[item]].error = failures[item];
  for (size_t t = 0; t < batch.size(); ++t) {
    for (File& file : batch[t].files) {
      try {
        if (results[t].error)
          file = File();
        else if (file.IsOpen())
          file.Close();
      } catch (...) {
        results[t].error = std::current_exception();
      }
    }
  }
}

// The current files that a record type replaces must not meet files of an
// earlier run that nobody restored or purged.
bool TRebuildInstall::SavedBefore(const std::string& prev, const RebuiltFiles& type) {
  for (const char* extension : kFinalExtensions)
    if (FindName(files_, prev, type.name + extension)) return true;
  return false;
}

// Each record type's current files are moved into the previous-version
// folder and its new files into their places; a record type whose moves
// fail is moved back at once. Before the first move, the flag lists every
// file that the moves will save: a run cut short at any point (the machine
// stopping) leaves a list from which Restore tells the space files that the
// run wrote from those it saved. After the moves the two folders are
// flushed once for the whole batch and the flag is written again with what
// was saved, dating the previous version; when that fails, every record
// type is moved back. Each is moved back in reverse order, stopping at its
// first move that fails: what stays in the previous-version folder is then
// always a leading run of data, index and space file, which the
// previous-version status finds and Restore moves back.
void TRebuildInstall::InstallInPlace(const std::vector<RebuiltFiles>& batch, std::vector<InstallResult>& results) {
  const std::string prev = PrevFolderOf(files_, target_.dbFolder);
  std::vector<size_t> touched;
  for (size_t t = 0; t < batch.size(); ++t) {
    if (results[t].error) continue;
    if (SavedBefore(prev, batch[t]))
      Tell("Previous back-up exists");
    else
      touched.push_back(t);
  }
  if (touched.empty()) return;
  if (!PrevFolderReady(prev) || !ListedAhead(prev, batch, touched)) {
    Tell("RenameFiles failed");
    return;
  }
  std::vector<Moves> moves(batch.size());
  bool undone = true, anyInstalled = false;
  for (size_t t : touched) {
    results[t].installed = MoveIntoPlace(batch[t], prev, moves[t]);
    anyInstalled = anyInstalled || results[t].installed;
    if (results[t].installed) continue;
    Tell("RenameFiles failed");
    undone = MoveBack(batch[t], prev, moves[t]) && undone;
  }
  if (anyInstalled) {
    if (FoldersFlushed({prev, target_.dbFolder}) && ListSaved(prev, batch, touched)) return;
    Tell("RenameFiles failed");
    for (size_t i = touched.size(); i-- > 0;) {
      const size_t t = touched[i];
      if (results[t].installed) undone = MoveBack(batch[t], prev, moves[t]) && undone;
    }
    for (InstallResult& result : results) result.installed = false;
  }
  FoldersFlushed({target_.dbFolder, prev});
  if (undone)
    UnlistQuietly(prev);
  else
    ListSaved(prev, batch, touched);
}

// The previous-version folder, created when missing, must be on the disk
// before anything is listed or moved into it.
bool TRebuildInstall::PrevFolderReady(const std::string& prev) {
  if (Exists(files_, prev)) return true;
  return TryCreateFolder(files_, prev) && FoldersFlushed({target_.dbFolder});
}

bool TRebuildInstall::MoveIntoPlace(const RebuiltFiles& type, const std::string& prev, Moves& moves) {
  bool ok = true;
  for (size_t i = 0; i < kFinalExtensions.size() && ok; ++i) {
    const std::string current = Final(type, i);
    const bool spaceMissing = i == 2 && !Exists(files_, current);  // a record type may lack its space file
    if (!spaceMissing) ok = moves.moved[i] = TryMoveReplacing(files_, current, JoinPath(prev, type.finalNames[i]));
    if (ok) ok = moves.installed[i] = TryMoveReplacing(files_, Temp(type, i), current);
  }
  return ok;
}

// Undoes the moves in reverse order, stopping at the first that fails.
bool TRebuildInstall::MoveBack(const RebuiltFiles& type, const std::string& prev, Moves& moves) {
  bool undone = true;
  for (size_t i = kFinalExtensions.size(); i-- > 0 && undone;) {
    const std::string current = Final(type, i);
    if (moves.moved[i])
      undone = TryMoveReplacing(files_, JoinPath(prev, type.finalNames[i]), current);
    else if (moves.installed[i])
      undone = TryRemove(files_, current);
    if (undone) moves.moved[i] = moves.installed[i] = false;
  }
  return undone;
}

void TRebuildInstall::InstallResized(const std::vector<RebuiltFiles>& batch, std::vector<InstallResult>& results) {
  if (!Exists(files_, target_.newFolder)) {
    try {
      files_.CreateFolder(target_.newFolder);
    } catch (const FileError&) {
      // told as the failed rename that follows
    }
  }
  bool anyInstalled = false;
  for (size_t t = 0; t < batch.size(); ++t) {
    if (results[t].error) continue;
    bool ok = true;
    for (size_t i = 0; i < kFinalExtensions.size() && ok; ++i)
      ok = TryMoveReplacing(files_, Temp(batch[t], i), JoinPath(target_.newFolder, batch[t].finalNames[i]));
    if (!ok) Tell("Rename new files failed");
    results[t].installed = ok;
    anyInstalled = anyInstalled || ok;
  }
  if (!anyInstalled || FoldersFlushed({target_.newFolder})) return;
  Tell("Rename new files failed");
  for (InstallResult& result : results) result.installed = false;
}

// After an installation was undone, the flag lists files that were not
// saved: it goes back to the list of earlier runs, or away when there was
// none.
void TRebuildInstall::UnlistQuietly(const std::string& prev) {
  if (!savedList_) return;
  try {
    if (flagBefore_)
      WriteSavedList(files_, prev, *savedList_);
    else
      files_.Remove(JoinPath(prev, kFlagFileName));
  } catch (const Error&) {}
}

// The entries of the flag from earlier runs whose files are still there.
const std::vector<std::string>& TRebuildInstall::EarlierList(const std::string& prev) {
  if (!savedList_) {
    flagBefore_ = FindName(files_, prev, kFlagFileName).has_value();
    // Entries of an earlier run whose files are gone describe nothing.
    std::vector<std::string> earlier;
    for (const std::string& file : ReadSavedList(files_, prev).value_or(std::vector<std::string>{}))
      if (Exists(files_, JoinPath(prev, file))) earlier.push_back(file);
    savedList_ = std::move(earlier);
  }
  return *savedList_;
}

// Writes the flag listing, besides the earlier entries, every current file
// of the touched record types, which the moves are about to save. False
// when the list could not be written.
bool TRebuildInstall::ListedAhead(const std::string& prev, const std::vector<RebuiltFiles>& batch,
                                  const std::vector<size_t>& touched) {
  try {
    std::vector<std::string> list = EarlierList(prev);
    for (size_t t : touched)
      for (size_t i = 0; i < kFinalExtensions.size(); ++i)
        if (Exists(files_, Final(batch[t], i))) list.push_back(batch[t].finalNames[i]);
    WriteSavedList(files_, prev, list);
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Writes the flag listing, besides the earlier entries, the files of the
// touched record types that lie in the previous-version folder. False when
// the list could not be written.
bool TRebuildInstall::ListSaved(const std::string& prev, const std::vector<RebuiltFiles>& batch,
                                const std::vector<size_t>& touched) {
  try {
    std::vector<std::string> list = EarlierList(prev);
    for (size_t t : touched)
      for (const std::string& file : batch[t].finalNames)
        if (Exists(files_, JoinPath(prev, file))) list.push_back(file);
    WriteSavedList(files_, prev, list);
    return true;
  } catch (const Error&) {
    return false;
  }
}

void TRebuildInstall::RemoveTemporaries(const RebuiltFiles& type) {
  for (size_t i = 0; i < type.tempNames.size(); ++i)
    if (Exists(files_, Temp(type, i))) TryRemove(files_, Temp(type, i));
}

// Every folder is flushed, even after one has failed.
bool TRebuildInstall::FoldersFlushed(const std::vector<std::string>& folders) {
  bool ok = true;
  for (const std::string& folder : folders) {
    if (!TryFlushFolder(files_, folder)) ok = false;
  }
  return ok;
}

std::string TRebuildInstall::Final(const RebuiltFiles& type, size_t i) const {
  return JoinPath(target_.dbFolder, type.finalNames[i]);
}

std::string TRebuildInstall::Temp(const RebuiltFiles& type, size_t i) const {
  return JoinPath(target_.dbFolder, type.tempNames[i]);
}

void TRebuildInstall::Tell(const std::string& text) { prompter_.Notify(Notice{NoticeKind::Error, text, 0}); }

}  // namespace rav
