// Every writer of the back-up side run with the file system failing at each
// step in turn, on a full disk and on a failing one: whatever fails, the
// folders it writes into are byte-identical to before or as a clean run
// leaves them, no temporary file is left, and the message names the path
// that failed.
#include <gtest/gtest.h>

#include <functional>

#include "backup/archive_files.h"
#include "backup/archive_names.h"
#include "backup/database_import.h"
#include "backup/restore.h"
#include "backup/zip_backup.h"
#include "backup_fixture.h"
#include "platform/errors.h"
#include "support/failing_file_system.h"
#include "support/local_date.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::FaultRun;
using test::TempFolder;

using test::Snapshot;

const char* const kArchive = "oak.tav(250314-0930).zip";

// One writer: Prepare builds its scene afresh below Root (the same every
// time); Run does the work and throws when it failed.
struct Writer {
  std::function<void(const fs::path& root)> prepare;
  std::function<void(const fs::path& root, FileSystem& files)> run;
};

// The undo journal keeps what a change replaced, with the time of the
// change: two clean runs differ there.
Snapshot WithoutJournal(Snapshot files) {
  for (auto it = files.begin(); it != files.end();)
    it = it->first.find("rvk$undo") != std::string::npos ? files.erase(it) : std::next(it);
  return files;
}

// A name the writers use only for a file or folder on its way.
bool IsTemporary(const std::string& path) {
  const std::string name = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  const std::string last = name.substr(name.find_last_of('/') + 1);
  return last.back() == '$' || last == "Temp";
}

// A change that was taken back may leave the journal's folder, empty.
Snapshot WithoutEmptyJournal(Snapshot files) {
  for (auto it = files.begin(); it != files.end();) {
    const std::string& path = it->first;
    const bool journalFolder = path.size() >= 9 && path.compare(path.size() - 9, 9, "rvk$undo/") == 0;
    it = journalFolder ? files.erase(it) : std::next(it);
  }
  return files;
}

std::string Label(const FaultRun& run) {
  return std::string(test::StepName(run.Step)) + " " + std::to_string(run.Count) + " (" + run.Path + ") with error " +
         std::to_string(run.Code);
}

// What the clean-up could not remove after the work was done stays, and
// only that (with the folders that hold it): it is left out of the
// comparison.
Snapshot WithoutUnremoved(Snapshot files, const Snapshot& done, const fs::path& root, const FaultRun& run) {
  if (run.Step != test::FaultStep::Remove || !run.Message.empty()) return files;
  std::string failed = fs::path(run.Path).lexically_relative(root).generic_string();
  // The outermost folder holding it that a clean run removes.
  for (size_t slash = 0; (slash = failed.find('/', slash)) != std::string::npos; ++slash) {
    if (!done.count(failed.substr(0, slash + 1))) {
      failed = failed.substr(0, slash + 1);
      break;
    }
  }
  for (auto it = files.begin(); it != files.end();) {
    const std::string& path = it->first;
    const bool holder = path.back() == '/' && failed.rfind(path, 0) == 0 && !done.count(path);
    it = path.rfind(failed, 0) == 0 || holder ? files.erase(it) : std::next(it);
  }
  return files;
}

void ExpectEveryFaultLosesNothing(const Writer& writer) {
  TempFolder tmp;
  const fs::path root = tmp / "scene";
  auto prepare = [&] {
    fs::remove_all(root);
    fs::create_directories(root);
    writer.prepare(root);
  };
  prepare();
  const Snapshot before = test::FolderSnapshot(root);
  writer.run(root, SystemFiles());
  const Snapshot done = WithoutJournal(test::FolderSnapshot(root));
  ASSERT_NE(done, WithoutJournal(before));

  for (int code : {ENOSPC, EIO}) {
    int faults = 0;
    test::ForEachFault(
        prepare, [&](FileSystem& files) { writer.run(root, files); },
        [&](const FaultRun& run) {
          ++faults;
          const Snapshot now = WithoutUnremoved(test::FolderSnapshot(root), done, root, run);
          if (run.Message.empty()) {
            EXPECT_TRUE(WithoutJournal(now) == done)
                << Label(run) << " reported success\nchanged:"
                << ::testing::PrintToString(test::Differences(done, WithoutJournal(now)));
          } else {
            EXPECT_TRUE(WithoutEmptyJournal(now) == before || WithoutJournal(now) == done)
                << Label(run) << ": " << run.Message
                << "\nchanged:" << ::testing::PrintToString(test::Differences(before, now));
            EXPECT_NE(run.Message.find(run.Path), std::string::npos) << Label(run) << ": " << run.Message;
          }
          for (const auto& [path, bytes] : now) EXPECT_FALSE(IsTemporary(path)) << path << " after " << Label(run);
        },
        code);
    EXPECT_GT(faults, 0);
  }
}

TEST(BackupFaults, ImportArchive) {
  ExpectEveryFaultLosesNothing({[](const fs::path& root) {
                                  fs::create_directories(root / "elsewhere");
                                  fs::create_directories(root / "backups");
                                  test::WriteFileBytes(root / "elsewhere" / "oak.tav(250314-0930).zip", "PK new");
                                  test::WriteFileBytes(root / "backups" / "oak.tav(250314-0930).zip", "PK old");
                                },
                                [](const fs::path& root, FileSystem& files) {
                                  std::string reason;
                                  if (AddZipToBackups((root / "elsewhere" / "oak.tav(250314-0930).zip").string(),
                                                      (root / "backups").string(), &reason, files) != kZipAdded)
                                    throw Error(reason);
                                }});
}

TEST(BackupFaults, Export) {
  ExpectEveryFaultLosesNothing({[](const fs::path& root) {
                                  fs::create_directories(root / "copies");
                                  test::WriteFileBytes(root / "oak.tav(250314-0930).zip", "PK new");
                                },
                                [](const fs::path& root, FileSystem& files) {
                                  ExportArchive((root / "oak.tav(250314-0930).zip").string(),
                                                (root / "copies").string(), files);
                                }});
}

const std::tm kAnyTime = test::LocalDate(2025, 3, 14);

// Oak.tav with Types below Root/data, and an archive of another oak.tav
// (the same record types, other bytes, and one more when Extra is given)
// at Root/oak.tav(250314-0930).zip.
void DatabaseAndArchive(const fs::path& root, const std::vector<std::string>& types, const std::string& extra = "") {
  fs::create_directories(root / "data");
  fs::create_directories(root / "made");
  test::WriteDatabase(root / "data", "oak.tav", types, "old");
  std::vector<std::string> archived = types;
  if (!extra.empty()) archived.push_back(extra);
  const fs::path made = test::WriteDatabase(root / "made", "oak.tav", archived, "new");
  for (const auto& entry : fs::directory_iterator(made))
    test::SetModTime(entry.path(), 1700000000);  // the same archive each time
  fs::rename(SaveAsZip(made.string(), root.string(), '-', kAnyTime), root / kArchive);
  fs::remove_all(root / "made");
}

// A restore that ends without replacing anything (counts that differ, no
// database folder) is no success: the test wants the files changed.
void Restore(const fs::path& root, bool controlGedOnly, FileSystem& files) {
  test::ScriptedPrompter prompter;
  if (RestoreFromArchive((root / "data" / "oak.tav").string(), (root / kArchive).string(), controlGedOnly, prompter,
                         files) != RestoreResult::Restored)
    throw Error("not restored: " + prompter.Transcript());
}

TEST(BackupFaults, FullRestore) {
  // The archive brings a record type the database lacks: new files too.
  ExpectEveryFaultLosesNothing({[](const fs::path& root) {
                                  DatabaseAndArchive(root, {"Person", "Family"}, "Note");
                                },
                                [](const fs::path& root, FileSystem& files) { Restore(root, false, files); }});
}

TEST(BackupFaults, ControlGedOnlyRestore) {
  ExpectEveryFaultLosesNothing({[](const fs::path& root) {
                                  DatabaseAndArchive(root, {"Person", "Family"});
                                },
                                [](const fs::path& root, FileSystem& files) { Restore(root, true, files); }});
}

// Imports Root/oak.tav(250314-0930).zip into Root/Tavrin, agreeing to dispose of a backup
// copy; anything but a database added is a failure.
void Import(const fs::path& root, FileSystem& files) {
  test::ScriptedPrompter prompter;
  prompter.Answer(Button::Ok);
  const ImportResult result = AddDatabaseFromZip((root / kArchive).string(), (root / "Tavrin").string(),
                                                 (root / "open.tav" / "Temp").string(), prompter, files);
  if (result.Outcome != ImportOutcome::Added && result.Outcome != ImportOutcome::AddedAsBackup)
    throw Error(result.Text + prompter.Transcript());
}

TEST(BackupFaults, ImportDatabase) {
  struct Case {
    const char* what;
    std::vector<std::string> present;  // databases already in the data folder
  };
  const Case cases[] = {
      {"a new name", {}},
      {"beside a database and its backup copy", {"oak.tav", "oak.tav.bak"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectEveryFaultLosesNothing({[&](const fs::path& root) {
                                    DatabaseAndArchive(root, {"Person"});
                                    fs::remove_all(root / "data");
                                    fs::create_directories(root / "open.tav");
                                    fs::create_directories(root / "Tavrin");
                                    for (const std::string& name : c.present)
                                      test::WriteDatabase(root / "Tavrin", name, {"Person", "Family"}, name);
                                  },
                                  [](const fs::path& root, FileSystem& files) { Import(root, files); }});
  }
}

// The earlier archive of the same name is replaced only by a whole new one.
TEST(BackupFaults, BackUp) {
  ExpectEveryFaultLosesNothing(
      {[](const fs::path& root) {
         fs::create_directories(root / "backups");
         const fs::path db = test::WriteDatabase(root, "oak.tav", {"Person", "Family"}, "now");
         for (const auto& entry : fs::directory_iterator(db)) test::SetModTime(entry.path(), 1700000000);
         test::WriteFileBytes(ArchiveFileName((root / "backups").string(), db.string(), '-', kAnyTime), "PK earlier");
       },
       [](const fs::path& root, FileSystem& files) {
         SaveAsZip((root / "oak.tav").string(), (root / "backups").string(), '-', kAnyTime, files);
       }});
}

}  // namespace
}  // namespace rav
