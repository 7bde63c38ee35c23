#include "backup/restore.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "backup/archive_extract.h"
#include "backup/folder_entries.h"
#include "backup/staged_copies.h"
#include "definitions/db_defs.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/file_read.h"
#include "platform/folder_listings.h"
#include "platform/folder_lock.h"
#include "platform/path.h"
#include "undo/journalled_change.h"

namespace rav {

namespace {

constexpr const char* kDatabaseMask = "*.t*";
constexpr const char* kRestoreFailed = "Restore failed: ";

bool IsDatabaseLike(const std::string& name) { return !IsHiddenName(name) && MatchesMask(name, kDatabaseMask); }

bool IsIndexFileName(const std::string& name) { return !IsHiddenName(name) && MatchesMask(name, "*.ind"); }

FileTime Now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  return FileTime{seconds.count(),
                  static_cast<int32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
}

// The temporary folder, made if missing. What an earlier, interrupted run
// extracted into it (folders named like databases) is removed first.
std::string PrepareTempFolder(FileSystem& files, const std::string& dbFolder) {
  const std::string temp = TempFolderOf(files, dbFolder);
  const EntryKind kind = files.KindOf(temp);
  if (kind == EntryKind::None) {
    files.CreateFolder(temp);
    return temp;
  }
  if (kind != EntryKind::Folder) throw FileError(EEXIST, temp);  // a file or a link: not ours to use
  for (const FolderEntry& entry : files.List(temp))
    if (entry.Kind == EntryKind::Folder && IsDatabaseLike(entry.Name)) RemoveTree(files, JoinPath(temp, entry.Name));
  return temp;
}

void RemoveExtracted(FileSystem& files, const std::string& temp, const std::vector<std::string>& topLevel) {
  for (const std::string& name : topLevel) RemoveQuietly(files, JoinPath(temp, name));
  try {
    files.RemoveFolder(temp);
  } catch (const Error&) {
    // Something else is in it, or the disk failed: the next restore clears it.
  }
}

struct StagedFile {
  std::string staged;
  std::string target;
  uint64_t size = 0;
  uint64_t hash = 0;
};

// Moves every file of Source, folders included, into Target under a
// temporary name beside the file it will replace, so that nothing of the
// database changes until every file is in place. Throws on a failure,
// with the database folder as it was.
class TreeInstaller {
 public:
  explicit TreeInstaller(FileSystem& files) : files_(files) {}

  void Install(const std::string& source, const std::string& target) {
    try {
      Stage(source, target, true);
      PutInPlace(target);
    } catch (...) {
      Undo();
      throw;
    }
  }

 private:
  // The replaced files go into the undo journal, moved rather than
  // copied; any failure puts every one of them back.
  void PutInPlace(const std::string& target) {
    UndoJournal journal(target, files_);
    JournalledChange change(journal, ChangeKind::Restore);
    for (const StagedFile& file : staged_) change.Whole(NameIn(target, file.target), true, file.size, file.hash);
    for (const std::string& folder : createdFolders_) change.Folder(NameIn(target, folder));
    change.Begin();
    for (const StagedFile& file : staged_) {
      change.SetAside(NameIn(target, file.target));
      files_.Rename(file.staged, file.target);
    }
    for (const std::string& folder : touchedFolders_) files_.FlushFolder(folder);
    change.Finish();
  }

  static std::string NameIn(const std::string& folder, const std::string& path) {
    return path.substr(folder.size() + 1);
  }

  void Stage(const std::string& source, const std::string& target, bool top) {
    touchedFolders_.push_back(target);
    FolderListings present(files_);  // as the folder was before anything was staged
    for (const FolderEntry& entry : files_.List(source)) {
      // The folder the restore works in, the journal that keeps what it
      // replaces, and the lock of whoever uses the database.
      if (top && (EqualIgnoringCase(entry.Name, kTempFolderName) || EqualIgnoringCase(entry.Name, kUndoFolderName) ||
                  EqualIgnoringCase(entry.Name, kLockFileName)))
        continue;
      const std::string existing = present.PathOf(target, entry.Name);
      if (entry.Kind == EntryKind::Folder) {
        StageFolder(JoinPath(source, entry.Name), existing);
      } else if (entry.Kind == EntryKind::File) {
        StageFile(JoinPath(source, entry.Name), existing);
      }
    }
  }

  void StageFolder(const std::string& source, const std::string& target) {
    const EntryKind kind = files_.KindOf(target);
    if (kind == EntryKind::None) {
      files_.CreateFolder(target);
      createdFolders_.push_back(target);
    } else if (kind != EntryKind::Folder) {
      throw FileError(ENOTDIR, target);  // never through a link, never over a file
    }
    Stage(source, target, false);
  }

  void StageFile(const std::string& source, const std::string& target) {
    const EntryKind kind = files_.KindOf(target);
    if (kind != EntryKind::None && kind != EntryKind::File) throw Error(NotRegularText(target));
    const std::string staged = StagedPathOf(target);
    // Left by an interrupted restore; anything else of that name (a link)
    // is refused by the move, which never replaces.
    if (files_.KindOf(staged) == EntryKind::File) files_.Remove(staged);
    MoveNew(files_, source, staged);
    staged_.push_back({staged, target, 0, 0});
    files_.SetModified(staged, Now());
    staged_.back().size = files_.Open(staged, OpenMode::Read).Size();
    staged_.back().hash = HashOfFile(files_, staged);
  }

  void Undo() {
    for (const StagedFile& file : staged_) RemoveQuietly(files_, file.staged);
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) RemoveQuietly(files_, *it);
  }

  FileSystem& files_;
  std::vector<StagedFile> staged_;
  std::vector<std::string> createdFolders_;
  std::vector<std::string> touchedFolders_;
};

// Empties Path, creating it when missing; never through a link, never
// waiting on a FIFO.
void EmptyFile(FileSystem& files, const std::string& path) {
  const EntryKind kind = files.KindOf(path);
  if (kind != EntryKind::None && kind != EntryKind::File) throw Error(NotRegularText(path));
  File out = files.Open(path, OpenMode::Replace);
  out.Flush();
  out.Close();
}

// The number of plain "*.ind" files the archive holds in its database
// folder Folder.
uint16_t CountArchivedIndexFiles(const std::string& archivePath, const std::string& folder, FileSystem& files) {
  uint16_t count = 0;
  for (const std::vector<std::string>& path : ArchiveFilePaths(archivePath, files))
    if (path.size() == 2 && path[0] == folder && IsIndexFileName(path[1])) ++count;
  return count;
}

bool IsArchivedControlGed(const std::vector<std::string>& components, bool folder) {
  return !folder && components.size() == 2 && IsDatabaseLike(components[0]) &&
         EqualIgnoringCase(components[1], "control.ged");
}

RestoreResult RestoreControlGed(FileSystem& files, const std::string& dbFolder, const std::string& archivePath,
                                const std::string& extracted, Prompter& prompter) {
  const uint16_t baseCount = CountIndexFiles(dbFolder, files);
  const uint16_t archiveCount = CountArchivedIndexFiles(archivePath, LastComponent(extracted), files);
  if (baseCount != archiveCount) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Record-types base %d <> archive %d don't match\rLook for another archive ZIP that is suitable",
                  baseCount, archiveCount);
    prompter.Notify({NoticeKind::Information, text, 0});
    return RestoreResult::CountsDiffer;
  }
  const auto archived = FindName(files, extracted, "control.ged");
  if (!archived) {
    prompter.Notify(
        {NoticeKind::Error, std::string(kRestoreFailed) + "the archive holds no control.ged", kBackupHelpContext});
    return RestoreResult::Failed;
  }
  const std::string target = PathOfName(files, dbFolder, "control.ged");
  const std::string lists = PathOfName(files, dbFolder, "lists.dat");
  UndoJournal journal(dbFolder, files);
  JournalledChange change(journal, ChangeKind::RestoreControlGed);
  change.Whole(LastComponent(target));
  change.Whole(LastComponent(SizeLinesBackupPath(target)));
  change.Whole(LastComponent(lists), false, std::string());
  change.Begin();
  CopyFileReplacing(files, JoinPath(extracted, *archived), target);
  ResetSizeLines(target, files);
  EmptyFile(files, lists);
  change.Finish();
  return RestoreResult::Restored;
}

}  // namespace

std::string TempFolderOf(FileSystem& files, const std::string& dbFolder) {
  return PathOfName(files, dbFolder, kTempFolderName);
}

uint16_t CountIndexFiles(const std::string& folder, FileSystem& files) {
  return static_cast<uint16_t>(ListFolder(folder, "*.ind", EntryKinds::PlainFiles, files).size());
}

bool DeleteFolderFiles(const std::string& folder, FileSystem& files) {
  const std::vector<std::string> names = ListFolder(folder, "*", EntryKinds::PlainFiles, files);
  for (const std::string& name : names) {
    try {
      files.Remove(JoinPath(folder, name));
    } catch (const Error&) {
      // Single failures are passed over; the folder then stays.
    }
  }
  return !names.empty();
}

std::optional<std::string> FindDatabaseFolder(const std::string& folder, FileSystem& files) {
  for (const std::string& name : ListFolder(folder, kDatabaseMask, EntryKinds::FilesAndFolders, files))
    if (files.KindOf(JoinPath(folder, name)) == EntryKind::Folder) return name;
  return std::nullopt;
}

RestoreResult RestoreFromArchive(const std::string& dbFolder, const std::string& archivePath, bool controlGedOnly,
                                 Prompter& prompter, FileSystem& files) {
  const std::string temp = PrepareTempFolder(files, dbFolder);
  std::vector<std::string> extractedNames;
  try {
    extractedNames = ExtractArchive(archivePath, temp, files, controlGedOnly ? IsArchivedControlGed : EntryFilter());
  } catch (const ExtractDiskError& e) {
    RemoveExtracted(files, temp, {});
    throw InOutError(kRestoreFailed + std::string(e.what()));
  } catch (const ArchiveError& e) {
    prompter.Notify({NoticeKind::Error, e.what(), kBackupHelpContext});
    RemoveExtracted(files, temp, {});
    return RestoreResult::FaultyArchive;
  }
  try {
    const auto found = FindDatabaseFolder(temp, files);
    RestoreResult result = RestoreResult::NoDatabaseFolder;
    if (!found) {
      prompter.Notify({NoticeKind::Error, "The archive holds no database folder", kBackupHelpContext});
    } else if (controlGedOnly) {
      result = RestoreControlGed(files, dbFolder, archivePath, JoinPath(temp, *found), prompter);
    } else {
      TreeInstaller(files).Install(JoinPath(temp, *found), dbFolder);
      result = RestoreResult::Restored;
    }
    RemoveExtracted(files, temp, extractedNames);
    return result;
  } catch (const Error& e) {
    RemoveExtracted(files, temp, extractedNames);
    throw InOutError(kRestoreFailed + std::string(e.what()));
  }
}

}  // namespace rav
