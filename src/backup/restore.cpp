#include "backup/restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "backup/archive_extract.h"
#include "platform/file_actions.h"
#include "backup/folder_entries.h"
#include "definitions/db_defs.h"
#include "platform/errors.h"
#include "platform/file_read.h"
#include "platform/file_sync.h"
#include "undo/journalled_change.h"

namespace rav {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseMask = "*.t*";
constexpr const char* kStagedSuffix = ".rs$";

bool IsRealFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The temporary folder, made if missing. What an earlier, interrupted run
// extracted into it (folders named like databases) is removed first.
std::string PrepareTempFolder(const std::string& dbFolder) {
  const std::string temp = JoinPath(dbFolder, kTempFolderName);
  struct stat st {};
  if (::lstat(temp.c_str(), &st) != 0) {
    if (::mkdir(temp.c_str(), 0777) != 0) throw InOutError::FromErrno(errno);
    return temp;
  }
  if (!S_ISDIR(st.st_mode)) throw InOutError::FromErrno(EEXIST);  // a file or a link: not ours to use
  for (const std::string& name : ListFolder(temp, kDatabaseMask, EntryKinds::FilesAndFolders)) {
    const std::string path = JoinPath(temp, name);
    std::error_code ec;
    if (IsRealFolder(path)) fs::remove_all(path, ec);
  }
  return temp;
}

void RemoveExtracted(const std::string& temp, const std::vector<std::string>& topLevel) {
  for (const std::string& name : topLevel) {
    std::error_code ec;
    fs::remove_all(JoinPath(temp, name), ec);
  }
  ::rmdir(temp.c_str());
}

struct StagedFile {
  std::string staged;
  std::string target;
  uint64_t size = 0;
  uint64_t hash = 0;
};

// Moves every file of Source, folders included, into Target under a
// temporary name beside the file it will replace, so that nothing of the
// database changes until every file is in place.
class TreeInstaller {
 public:
  bool Install(const std::string& source, const std::string& target) {
    try {
      Stage(source, target, true);
    } catch (const std::exception&) {
      Undo();
      return false;
    }
    // The replaced files go into the undo journal, moved rather than
    // copied; any failure puts every one of them back.
    try {
      UndoJournal journal(target);
      JournalledChange change(journal, ChangeKind::Restore);
      for (const StagedFile& file : staged_) {
        const std::string name = file.target.substr(target.size() + 1);
        change.Whole(name, true, file.size, file.hash);
      }
      for (const std::string& folder : createdFolders_) change.Folder(folder.substr(target.size() + 1));
      change.Begin();
      for (const StagedFile& file : staged_) {
        change.SetAside(file.target.substr(target.size() + 1));
        if (::rename(file.staged.c_str(), file.target.c_str()) != 0) throw InOutError::FromErrno(errno);
      }
      for (const std::string& folder : touchedFolders_) FlushFolder(folder);
      change.Finish();
    } catch (const std::exception&) {
      Undo();
      return false;
    }
    return true;
  }

 private:
  void Stage(const std::string& source, const std::string& target, bool top) {
    touchedFolders_.push_back(target);
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
      const std::string name = entry.path().filename().string();
      // The folder the restore works in, and the journal that keeps what it replaces.
      if (top && (EqualIgnoringCase(name, kTempFolderName) || EqualIgnoringCase(name, kUndoFolderName))) continue;
      const fs::file_status status = entry.symlink_status();
      const std::string existing = JoinPath(target, FindIgnoringCase(target, name).value_or(name));
      if (fs::is_directory(status)) {
        StageFolder(entry.path().string(), existing);
      } else if (fs::is_regular_file(status)) {
        StageFile(entry.path().string(), existing);
      }
    }
  }

  void StageFolder(const std::string& source, const std::string& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
      if (::mkdir(target.c_str(), 0777) != 0) throw InOutError::FromErrno(errno);
      createdFolders_.push_back(target);
    } else if (!S_ISDIR(st.st_mode)) {
      throw InOutError::FromErrno(ENOTDIR);  // never through a link, never over a file
    }
    Stage(source, target, false);
  }

  void StageFile(const std::string& source, const std::string& target) {
    if (IsRealFolder(target)) throw InOutError::FromErrno(EISDIR);
    const std::string staged = target + kStagedSuffix;
    ::unlink(staged.c_str());
    MoveNew(SystemFiles(), source, staged);
    staged_.push_back({staged, target, 0, 0});
    const struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    if (::utimensat(AT_FDCWD, staged.c_str(), now, AT_SYMLINK_NOFOLLOW) != 0) throw InOutError::FromErrno(errno);
    staged_.back().size = SystemFiles().Open(staged, OpenMode::Read).Size();
    staged_.back().hash = HashOfFile(SystemFiles(), staged);
  }

  void Undo() {
    for (const StagedFile& file : staged_) ::unlink(file.staged.c_str());
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) ::rmdir(it->c_str());
  }

  std::vector<StagedFile> staged_;
  std::vector<std::string> createdFolders_;
  std::vector<std::string> touchedFolders_;
};

void EmptyFile(const std::string& path) {
  // Never through a link, never waiting on a FIFO.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) throw InOutError(errno == ELOOP || errno == ENXIO ? NotRegularText(path) : path + ": " + InOutError::FromErrno(errno).what());
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    throw InOutError(NotRegularText(path));
  }
  if (::close(fd) != 0) throw InOutError::FromErrno(errno);
}

std::string ExistingOrNamed(const std::string& folder, const std::string& name) {
  return JoinPath(folder, FindIgnoringCase(folder, name).value_or(name));
}

RestoreResult RestoreControlGed(const std::string& dbFolder, const std::string& extracted, Prompter& prompter) {
  const uint16_t baseCount = CountIndexFiles(dbFolder);
  const uint16_t archiveCount = CountIndexFiles(extracted);
  if (baseCount != archiveCount) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Record-types base %d <> archive %d don't match\rLook for another archive ZIP that is suitable",
                  baseCount, archiveCount);
    prompter.Notify({NoticeKind::Information, text, 0});
    return RestoreResult::CountsDiffer;
  }
  const auto archived = FindIgnoringCase(extracted, "control.ged");
  if (!archived) return RestoreResult::Failed;
  const std::string target = ExistingOrNamed(dbFolder, "control.ged");
  const std::string lists = ExistingOrNamed(dbFolder, "lists.dat");
  UndoJournal journal(dbFolder);
  JournalledChange change(journal, ChangeKind::RestoreControlGed);
  change.Whole(LastComponent(target));
  change.Whole(fs::path(LastComponent(target)).replace_extension(".gbu").string());  // as ResetSizeLines names it
  change.Whole(LastComponent(lists), false, std::string());
  try {
    change.Begin();
    CopyFileReplacing(SystemFiles(), JoinPath(extracted, *archived), target);
  } catch (const Error&) {
    return RestoreResult::Failed;
  }
  ResetSizeLines(target);
  EmptyFile(lists);
  change.Finish();
  return RestoreResult::Restored;
}

}  // namespace

uint16_t CountIndexFiles(const std::string& folder) {
  return static_cast<uint16_t>(ListFolder(folder, "*.ind", EntryKinds::PlainFiles).size());
}

bool DeleteFolderFiles(const std::string& folder) {
  const std::vector<std::string> files = ListFolder(folder, "*", EntryKinds::PlainFiles);
  for (const std::string& name : files) ::unlink(JoinPath(folder, name).c_str());
  return !files.empty();
}

std::optional<std::string> FindDatabaseFolder(const std::string& folder) {
  for (const std::string& name : ListFolder(folder, kDatabaseMask, EntryKinds::FilesAndFolders))
    if (IsRealFolder(JoinPath(folder, name))) return name;
  return std::nullopt;
}

RestoreResult RestoreFromArchive(const std::string& dbFolder, const std::string& archivePath, bool controlGedOnly,
                                 Prompter& prompter) {
  const std::string temp = PrepareTempFolder(dbFolder);
  std::vector<std::string> extractedNames;
  try {
    extractedNames = ExtractArchive(archivePath, temp);
  } catch (const ExtractWriteError& e) {
    ::rmdir(temp.c_str());
    throw InOutError(std::string("Restore failed: ") + e.what());
  } catch (const ArchiveError& e) {
    prompter.Notify({NoticeKind::Error, e.what(), kBackupHelpContext});
    ::rmdir(temp.c_str());
    return RestoreResult::FaultyArchive;
  }
  const auto found = FindDatabaseFolder(temp);
  if (!found) {
    prompter.Notify({NoticeKind::Error, "The archive holds no database folder", kBackupHelpContext});
    RemoveExtracted(temp, extractedNames);
    return RestoreResult::NoDatabaseFolder;
  }
  const std::string extracted = JoinPath(temp, *found);
  RestoreResult result;
  if (controlGedOnly) {
    result = RestoreControlGed(dbFolder, extracted, prompter);
  } else {
    result = TreeInstaller().Install(extracted, dbFolder) ? RestoreResult::Restored : RestoreResult::Failed;
  }
  RemoveExtracted(temp, extractedNames);
  return result;
}

}  // namespace rav
