#include "backup/database_import.h"

#include <stdio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "backup/archive_extract.h"
#include "backup/database_name_pattern.h"
#include "platform/file_actions.h"
#include "backup/folder_entries.h"
#include "backup/name_pattern.h"
#include "backup/restore.h"
#include "platform/errors.h"

namespace rav {

namespace fs = std::filesystem;

namespace {

const NamePattern& ImportNamePattern() {
  static const NamePattern pattern(std::string(R"([\\/]((?i)\w[\w.)") + kNamePunctuation + R"(]*?\.t\w\w))",
                                   PatternMode::Unicode);
  return pattern;
}

// The temporary folder lives exactly as long as the import: everything in
// it was made by this import.
class ImportFolder {
 public:
  explicit ImportFolder(std::string path) : path_(std::move(path)) {
    if (::mkdir(path_.c_str(), 0777) != 0) throw InOutError::FromErrno(errno);
  }
  ~ImportFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ImportFolder(const ImportFolder&) = delete;
  ImportFolder& operator=(const ImportFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  return names;
}

// Moves everything in Temp into DataFolder, all or nothing. Nothing that
// is already in the data folder is replaced or added to: an entry whose
// name is taken there (ignoring case) makes the whole copy fail.
bool CopyAll(const std::string& temp, const std::string& dataFolder) {
  std::error_code ec;
  fs::create_directories(dataFolder, ec);
  if (!fs::is_directory(dataFolder, ec)) return false;
  const std::vector<std::string> names = EntriesOf(temp);
  for (const std::string& name : names)
    if (FindIgnoringCase(dataFolder, name)) return false;
  std::vector<std::string> moved;
  try {
    for (const std::string& name : names) {
      MoveNew(SystemFiles(), JoinPath(temp, name), JoinPath(dataFolder, name));
      moved.push_back(name);
    }
  } catch (const Error&) {
    for (const std::string& name : moved) {
      try {
        MoveNew(SystemFiles(), JoinPath(dataFolder, name), JoinPath(temp, name));
      } catch (const Error&) {
        fs::remove_all(JoinPath(dataFolder, name), ec);
      }
    }
    return false;
  }
  return true;
}

void RenameToBackup(const std::string& temp, const std::string& name) {
  const auto extracted = FindIgnoringCase(temp, name);
  if (!extracted) return;
  ::renameat2(AT_FDCWD, JoinPath(temp, *extracted).c_str(), AT_FDCWD, JoinPath(temp, name + ".bak").c_str(),
              RENAME_NOREPLACE);
}

std::optional<std::string> FindEntry(const std::vector<std::string>& entries, const std::string& name) {
  for (const std::string& entry : entries)
    if (EqualIgnoringCase(entry, name)) return entry;
  return std::nullopt;
}

void DisposeOfBackup(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  DeleteFolderFiles(folder);
  ::rmdir(folder.c_str());
}

}  // namespace

std::string ImportDatabaseName(const std::string& path) {
  const auto groups = ImportNamePattern().Match(path);
  return groups ? (*groups)[1] : std::string();
}

ImportResult AddDatabaseFromZip(const std::string& archivePath, const std::string& dataFolder,
                                const std::string& tempFolder, Prompter& prompter) {
  ImportResult result;
  result.Name = ImportDatabaseName(archivePath);
  if (result.Name.empty()) {
    prompter.Notify({NoticeKind::Information, "New data must have valid Tavrin format\re.g. foobar.tav",
                     kBackupHelpContext});
    result.Outcome = ImportOutcome::NoDatabaseName;
    return result;
  }
  const ImportFolder temp(tempFolder);
  try {
    ExtractArchiveReportingCause(archivePath, temp.Path());
  } catch (const ArchiveError& e) {
    prompter.Notify({NoticeKind::Error, e.what(), kBackupHelpContext});
    result.Outcome = ImportOutcome::FaultyArchive;
    return result;
  }
  if (CopyAll(temp.Path(), dataFolder)) {
    result.Outcome = ImportOutcome::Added;
    result.Text = "Database " + result.Name + " added";
    return result;
  }
  const std::vector<std::string> present = ListFolder(dataFolder, "*.t*", EntryKinds::FilesAndFolders);
  const auto existing = FindEntry(present, result.Name);
  const auto backup = FindEntry(present, result.Name + ".bak");
  if (existing && !backup) {
    RenameToBackup(temp.Path(), result.Name);
  } else if (existing && backup) {
    const Button answer =
        prompter.Ask({NoticeKind::Warning, "Previous database with backup copy\rDispose of backup to accept new database?",
                      {Button::Ok, Button::Cancel}, kBackupHelpContext});
    if (answer == Button::Ok) {
      DisposeOfBackup(JoinPath(dataFolder, *backup));
      RenameToBackup(temp.Path(), result.Name);
    }
  }
  if (CopyAll(temp.Path(), dataFolder)) {
    result.Outcome = ImportOutcome::AddedAsBackup;
    result.Text = "Database " + result.Name + ".bak added";
  } else {
    result.Outcome = ImportOutcome::NotAdded;
    result.Text = "No database added";
  }
  return result;
}

}  // namespace rav
