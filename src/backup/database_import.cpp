#include "backup/database_import.h"

#include <optional>
#include <vector>

#include "backup/archive_extract.h"
#include "backup/database_name_pattern.h"
#include "backup/folder_entries.h"
#include "backup/name_pattern.h"
#include "backup/restore.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"

namespace rav {

namespace {

const NamePattern& ImportNamePattern() {
  static const NamePattern pattern(std::string(R"([\\/]((?i)\w[\w.)") + kNamePunctuation + R"(]*?\.t\w\w))",
                                   PatternMode::Unicode);
  return pattern;
}

constexpr const char* kNotAdded = "No database added";
constexpr const char* kAsideSuffix = ".rm$";

// The temporary folder lives exactly as long as the import: everything in
// it was made by this import.
class ImportFolder {
 public:
  ImportFolder(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {
    files_.CreateFolder(path_);
  }
  ~ImportFolder() { RemoveQuietly(files_, path_); }
  ImportFolder(const ImportFolder&) = delete;
  ImportFolder& operator=(const ImportFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  FileSystem& files_;
  std::string path_;
};

std::vector<std::string> EntriesOf(FileSystem& files, const std::string& folder) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : files.List(folder)) names.push_back(entry.Name);
  return names;
}

// Moves everything in Temp into DataFolder, all or nothing. Nothing that
// is already in the data folder is replaced or added to: an entry whose
// name is taken there (ignoring case) makes the whole copy fail (false).
// A failure of the file system puts back what was moved and throws.
bool CopyAll(FileSystem& files, const std::string& temp, const std::string& dataFolder) {
  CreateFolders(files, dataFolder);
  const std::vector<std::string> names = EntriesOf(files, temp);
  for (const std::string& name : names)
    if (FindName(files, dataFolder, name)) return false;
  std::vector<std::string> moved;
  try {
    for (const std::string& name : names) {
      MoveNew(files, JoinPath(temp, name), JoinPath(dataFolder, name));
      moved.push_back(name);
    }
  } catch (const Error&) {
    for (const std::string& name : moved) {
      try {
        MoveNew(files, JoinPath(dataFolder, name), JoinPath(temp, name));
      } catch (const Error&) {
        RemoveQuietly(files, JoinPath(dataFolder, name));  // the archive still holds it
      }
    }
    throw;
  }
  return true;
}

void RenameToBackup(FileSystem& files, const std::string& temp, const std::string& name) {
  const auto extracted = FindName(files, temp, name);
  if (!extracted) return;
  files.RenameNew(JoinPath(temp, *extracted), JoinPath(temp, name + ".bak"));
}

std::optional<std::string> FindEntry(const std::vector<std::string>& entries, const std::string& name) {
  for (const std::string& entry : entries)
    if (EqualIgnoringCase(entry, name)) return entry;
  return std::nullopt;
}

// The backup copy the user agreed to dispose of, moved aside until the new
// one is in place: a failed import leaves it where it was.
class DisposedBackup {
 public:
  DisposedBackup(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {
    if (files_.KindOf(path_) != EntryKind::Folder) return;
    RemoveTree(files_, path_ + kAsideSuffix);  // what an earlier disposal could not remove
    files_.RenameNew(path_, path_ + kAsideSuffix);
    aside_ = true;
  }
  ~DisposedBackup() {
    if (!aside_) return;
    try {
      files_.RenameNew(path_ + kAsideSuffix, path_);
    } catch (const Error&) {
      // Stays under the aside name, whole.
    }
  }
  DisposedBackup(const DisposedBackup&) = delete;
  DisposedBackup& operator=(const DisposedBackup&) = delete;

  // The new copy is in place: the old one goes for good.
  void Dispose() {
    if (!aside_) return;
    aside_ = false;
    RemoveQuietly(files_, path_ + kAsideSuffix);
  }

 private:
  FileSystem& files_;
  std::string path_;
  bool aside_ = false;
};

bool CopyAsBackup(FileSystem& files, const std::string& temp, const std::string& dataFolder, const std::string& name,
                  const std::optional<std::string>& disposed) {
  if (!disposed) {
    RenameToBackup(files, temp, name);
    return CopyAll(files, temp, dataFolder);
  }
  DisposedBackup old(files, JoinPath(dataFolder, *disposed));
  RenameToBackup(files, temp, name);
  if (!CopyAll(files, temp, dataFolder)) return false;
  old.Dispose();
  return true;
}

}  // namespace

std::string ImportDatabaseName(const std::string& path) {
  const auto groups = ImportNamePattern().Match(path);
  return groups ? (*groups)[1] : std::string();
}

ImportResult AddDatabaseFromZip(const std::string& archivePath, const std::string& dataFolder,
                                const std::string& tempFolder, Prompter& prompter, FileSystem& files) {
  ImportResult result;
  result.Name = ImportDatabaseName(archivePath);
  if (result.Name.empty()) {
    prompter.Notify(
        {NoticeKind::Information, "New data must have valid Tavrin format\re.g. foobar.tav", kBackupHelpContext});
    result.Outcome = ImportOutcome::NoDatabaseName;
    return result;
  }
  const ImportFolder temp(files, tempFolder);
  try {
    ExtractArchiveReportingCause(archivePath, temp.Path(), files);
  } catch (const ExtractDiskError& e) {
    // The archive may be sound: the disk is what failed, and says why.
    throw InOutError(std::string(kNotAdded) + ": " + e.what());
  } catch (const ArchiveError& e) {
    prompter.Notify({NoticeKind::Error, e.what(), kBackupHelpContext});
    result.Outcome = ImportOutcome::FaultyArchive;
    return result;
  }
  try {
    if (CopyAll(files, temp.Path(), dataFolder)) {
      result.Outcome = ImportOutcome::Added;
      result.Text = "Database " + result.Name + " added";
      return result;
    }
    const std::vector<std::string> present = ListFolder(dataFolder, "*.t*", EntryKinds::FilesAndFolders, files);
    const auto existing = FindEntry(present, result.Name);
    const auto backup = FindEntry(present, result.Name + ".bak");
    bool added = false;
    if (existing && !backup) {
      added = CopyAsBackup(files, temp.Path(), dataFolder, result.Name, std::nullopt);
    } else if (existing && backup) {
      const Button answer =
          prompter.Ask({NoticeKind::Warning,
                        "Previous database with backup copy\rDispose of backup to accept new database?",
                        {Button::Ok, Button::Cancel},
                        kBackupHelpContext});
      if (answer == Button::Ok) added = CopyAsBackup(files, temp.Path(), dataFolder, result.Name, backup);
    } else {
      added = CopyAll(files, temp.Path(), dataFolder);
    }
    result.Outcome = added ? ImportOutcome::AddedAsBackup : ImportOutcome::NotAdded;
    result.Text = added ? "Database " + result.Name + ".bak added" : kNotAdded;
  } catch (const Error& e) {
    throw InOutError(std::string(kNotAdded) + ": " + e.what());
  }
  return result;
}

}  // namespace rav
