// Two Tavrin Ravkits on one database: readers share it, a writer has it
// alone, and whoever cannot have what it needs is refused at once, told
// what the other is doing.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "app/database_lock.h"
#include "maintenance_fixture.h"
#include "platform/errors.h"
#include "platform/folder_lock.h"
#include "support/cli_run.h"
#include "support/scripted_prompter.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

CliOutcome RunCli(const std::vector<std::string>& args) { return RunProgram(RAVKIT_CLI_PATH, args); }

DatabaseBuilder SmallDatabase() {
  DatabaseBuilder db("Oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  db.Type("Person").Add(Record(1).Text(0, "Jones")).Add(Record(2).Text(0, "Smith"));
  return db;
}

// The database's own files, without the lock file of whoever holds it.
std::map<std::string, std::string> DatabaseFiles(const fs::path& folder) {
  auto files = FilesIn(folder);
  files.erase(kLockFileName);
  return files;
}

FolderLock Hold(const fs::path& folder, LockMode mode, const std::string& activity) {
  LockAttempt attempt = TryLockFolder(folder.string(), mode, activity);
  EXPECT_TRUE(attempt.lock.Held());
  return std::move(attempt.lock);
}

TEST(DatabaseLock, InUseTextNamesTheDatabaseAndWhatHoldsIt) {
  EXPECT_EQ(InUseText("/data/Oak.tav", "reorganise"),
            "Oak.tav is in use by another Tavrin Ravkit (reorganise); try again when it has finished");
  EXPECT_EQ(InUseText("/data/Oak.tav/", ""),
            "Oak.tav is in use by another Tavrin Ravkit; try again when it has finished");
}

TEST(DatabaseLock, ReadersShareWritersAreAlone) {
  TempFolder tmp;
  const fs::path folder = SmallDatabase().Write(tmp.Path());
  FolderLock reader = Hold(folder, LockMode::Shared, "check");
  EXPECT_TRUE(TryLockFolder(folder.string(), LockMode::Shared, "backup").lock.Held());
  LockAttempt writer = TryLockFolder(folder.string(), LockMode::Exclusive, "erase");
  EXPECT_TRUE(writer.refused);
  EXPECT_EQ(writer.holder, "check");

  // The reader becomes a writer only while nobody else reads.
  FolderLock other = Hold(folder, LockMode::Shared, "backup");
  std::string holder;
  EXPECT_FALSE(reader.ChangeMode(LockMode::Exclusive, "erase", &holder));
  EXPECT_TRUE(reader.Held());
  EXPECT_EQ(reader.Mode(), LockMode::Shared);
  other.Release();
  EXPECT_TRUE(reader.ChangeMode(LockMode::Exclusive, "erase"));
  EXPECT_EQ(TryLockFolder(folder.string(), LockMode::Shared, "check").holder, "erase");
  reader.Release();
  EXPECT_FALSE(fs::exists(folder / kLockFileName)) << "the last holder removes the lock file";
}

TEST(DatabaseLock, AStaleLockFileHoldsNothing) {
  TempFolder tmp;
  const fs::path folder = SmallDatabase().Write(tmp.Path());
  WriteFileBytes(folder / kLockFileName, "reorganise");  // left by a program that was killed
  EXPECT_EQ(RunCli({"reorganise", folder.string()}).status, 0);
  EXPECT_FALSE(fs::exists(folder / kLockFileName));
}

TEST(DatabaseLock, ALockFileThatIsNoFileIsRefusedByName) {
  TempFolder tmp;
  const fs::path folder = SmallDatabase().Write(tmp.Path());
  WriteFileBytes(tmp / "outside", "keep");
  fs::create_symlink(tmp / "outside", folder / kLockFileName);
  const CliOutcome run = RunCli({"check", folder.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find((folder / kLockFileName).string() + " is not a regular file"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFileBytes(tmp / "outside"), "keep");
}

TEST(DatabaseLock, ALockFileThatIsAFolderIsRefusedByName) {
  TempFolder tmp;
  const fs::path folder = SmallDatabase().Write(tmp.Path());
  fs::create_directory(folder / kLockFileName);
  const auto before = DatabaseFiles(folder);
  for (const char* command : {"check", "reorganise"}) {
    const CliOutcome run = RunCli({command, folder.string()});
    EXPECT_EQ(run.status, 3) << command;
    EXPECT_NE(run.err.find((folder / kLockFileName).string() + " is not a regular file"), std::string::npos)
        << command << ": " << run.err;
  }
  EXPECT_TRUE(DatabaseFiles(folder) == before);
  EXPECT_TRUE(fs::is_directory(folder / kLockFileName));
}

// Every command against a holder: refused (exit 3, the holder named) or
// run, as reading and writing go together.
TEST(DatabaseLock, CommandsAgainstAHolder) {
  struct Case {
    LockMode held;
    const char* holder;
    std::vector<std::string> args;  // "DB" stands for the folder, "ARCHIVE" for a back-up of it
    int status;
  };
  const std::vector<Case> cases = {
      {LockMode::Exclusive, "reorganise", {"reorganise", "DB"}, 3},
      {LockMode::Exclusive, "reorganise", {"check", "DB"}, 3},
      {LockMode::Exclusive, "reorganise", {"show", "DB", "Person", "1"}, 3},
      {LockMode::Exclusive, "reorganise", {"backup", "DB", "--to", "BACKUPS"}, 3},
      {LockMode::Exclusive, "reorganise", {"restore", "ARCHIVE", "DB"}, 3},
      {LockMode::Exclusive, "reorganise", {"erase", "DB", "Person", "1", "--yes"}, 3},
      {LockMode::Exclusive, "reorganise", {"resize", "DB", "--to", ".tvg"}, 3},
      {LockMode::Exclusive, "reorganise", {"previous", "DB", "--purge"}, 3},
      {LockMode::Exclusive, "reorganise", {"previous", "DB"}, 3},
      {LockMode::Shared, "check", {"reorganise", "DB"}, 3},
      {LockMode::Shared, "check", {"use-spare", "DB", "Person", "--at", "0", "--yes"}, 3},
      {LockMode::Shared, "check", {"restore", "ARCHIVE", "DB", "--control-ged-only"}, 3},
      {LockMode::Shared, "check", {"previous", "DB", "--restore"}, 3},
      {LockMode::Shared, "check", {"undo", "DB", "--yes"}, 3},
      {LockMode::Exclusive, "reorganise", {"undo", "DB", "--list"}, 3},
      {LockMode::Shared, "backup", {"check", "DB"}, 0},
      {LockMode::Shared, "check", {"backup", "DB", "--to", "BACKUPS"}, 0},
  };
  TempFolder tmp;
  const fs::path folder = SmallDatabase().Write(tmp.Path());
  fs::create_directory(tmp / "backups");
  const CliOutcome backup = RunCli({"backup", folder.string(), "--to", (tmp / "backups").string(), "--json"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  const std::string archive = backup.json()["archive"];
  const auto before = FilesIn(folder);

  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const std::string& a : c.args)
      args.push_back(a == "DB"        ? folder.string()
                     : a == "ARCHIVE" ? archive
                     : a == "BACKUPS" ? (tmp / "backups").string()
                                      : a);
    FolderLock held = Hold(folder, c.held, c.holder);
    const CliOutcome run = RunCli(args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << " " << run.err;
    if (c.status == 3) {
      EXPECT_NE(run.err.find(InUseText(folder.string(), c.holder)), std::string::npos) << c.args[0] << ": " << run.err;
      EXPECT_TRUE(DatabaseFiles(folder) == before) << c.args[0];
    }
    EXPECT_TRUE(held.Held());
  }
  EXPECT_FALSE(fs::exists(tmp / "Oak.tvg"));
}

TEST(DatabaseLock, TheJsonReportOfARefusal) {
  TempFolder tmp;
  const fs::path folder = SmallDatabase().Write(tmp.Path());
  FolderLock held = Hold(folder, LockMode::Exclusive, "restore");
  const CliOutcome run = RunCli({"reorganise", folder.string(), "--json"});
  EXPECT_EQ(run.status, 3);
  EXPECT_FALSE(run.json()["ok"].get<bool>());
  EXPECT_EQ(run.json()["messages"][0]["text"],
            "Oak.tav is in use by another Tavrin Ravkit (restore); try again when it has finished");
}

// A window's shared hold through its writes: a refused change keeps it,
// another lock of the same process coming and going leaves it, and a
// writer is refused at every moment of the changes.
TEST(DatabaseLock, TheSharedHoldOfAnOpenDatabaseLastsThroughItsChanges) {
  TempFolder tmp;
  const fs::path folder = SmallDatabase().Write(tmp.Path());
  const std::vector<std::string> reorganise = {"reorganise", folder.string()};
  FolderLock window = Hold(folder, LockMode::Shared, kOpenActivity);
  FolderLock check = Hold(folder, LockMode::Shared, "check");
  EXPECT_FALSE(window.ChangeMode(LockMode::Exclusive, "erase"));
  check.Release();
  EXPECT_TRUE(window.Held());
  EXPECT_EQ(RunCli(reorganise).status, 3);
  EXPECT_TRUE(TryLockFolder(folder.string(), LockMode::Exclusive, "erase").refused);
  EXPECT_EQ(RunCli(reorganise).status, 3) << "a refused lock of the same program let the hold go";

  ASSERT_TRUE(window.ChangeMode(LockMode::Exclusive, "erase"));
  const CliOutcome refused = RunCli({"check", folder.string()});
  EXPECT_EQ(refused.status, 3);
  EXPECT_NE(refused.err.find(InUseText(folder.string(), "erase")), std::string::npos) << refused.err;
  ASSERT_TRUE(window.ChangeMode(LockMode::Shared, kOpenActivity));
  EXPECT_EQ(RunCli({"check", folder.string()}).status, 0);
  EXPECT_EQ(RunCli(reorganise).status, 3);
  EXPECT_TRUE(window.Held());
}

// A refused change names another holder by the word the lock file holds,
// and nobody when that word is the refused holder's own: a reader that
// joins a held lock says nothing, so the window that opened the database
// first is never told it is in use by a database open.
// A write under a reader's shared hold gives the hold back saying what the
// reader said before, not what the window would say.
TEST(DatabaseLock, AnExclusiveUseGivesTheHoldBackWithItsOwnWord) {
  TempFolder tmp;
  const fs::path folder = SmallDatabase().Write(tmp.Path());
  FolderLock reader = Hold(folder, LockMode::Shared, "show");
  test::ScriptedPrompter prompter;
  {
    const ExclusiveUse use(reader, folder.string(), "erase", prompter);
    ASSERT_TRUE(use.Granted());
    EXPECT_EQ(TryLockFolder(folder.string(), LockMode::Shared, "check").holder, "erase");
  }
  EXPECT_EQ(reader.Mode(), LockMode::Shared);
  EXPECT_EQ(reader.Activity(), "show");
  EXPECT_EQ(TryLockFolder(folder.string(), LockMode::Exclusive, "reorganise").holder, "show");
}

TEST(DatabaseLock, ARefusedChangeNamesNoHolderByItsOwnWord) {
  TempFolder tmp;
  const fs::path folder = SmallDatabase().Write(tmp.Path());
  for (const bool windowWroteFirst : {false, true}) {
    SCOPED_TRACE(windowWroteFirst ? "after a write" : "as opened");
    FolderLock window = Hold(folder, LockMode::Shared, kOpenActivity);
    if (windowWroteFirst) {
      ASSERT_TRUE(window.ChangeMode(LockMode::Exclusive, "erase"));
      ASSERT_TRUE(window.ChangeMode(LockMode::Shared, kOpenActivity));
    }
    FolderLock check = Hold(folder, LockMode::Shared, "check");
    std::string holder;
    EXPECT_FALSE(window.ChangeMode(LockMode::Exclusive, "erase", &holder));
    EXPECT_EQ(OtherHolder(window, holder), "");
    EXPECT_FALSE(check.ChangeMode(LockMode::Exclusive, "use-spare", &holder));
    EXPECT_EQ(OtherHolder(check, holder), kOpenActivity) << "the check is told of the window";
  }
}

// While a holder changes between shared and exclusive, over and over, with
// readers coming and going (so that some changes are refused), a writer
// trying all the while never finds the lock free: there is no moment
// between the two modes, and a refused change keeps the shared hold.
TEST(DatabaseLock, AChangeOfModeLeavesNoMomentFree) {
  TempFolder tmp;
  const fs::path folder = SmallDatabase().Write(tmp.Path());
  FolderLock window = Hold(folder, LockMode::Shared, kOpenActivity);
  std::atomic<bool> done = false;
  std::atomic<int> taken = 0, tries = 0;
  std::thread reader([&] {
    while (!done) TryLockFolder(folder.string(), LockMode::Shared, "check");
  });
  std::thread writer([&] {
    while (!done || tries < 100) {
      if (TryLockFolder(folder.string(), LockMode::Exclusive, "reorganise").lock.Held()) ++taken;
      ++tries;
    }
  });
  int changes = 0, refusals = 0;
  for (int round = 0; round < 10000 && window.Held(); ++round) {
    if (!window.ChangeMode(LockMode::Exclusive, "erase")) {
      ++refusals;
      continue;
    }
    ++changes;
    EXPECT_TRUE(window.ChangeMode(LockMode::Shared, kOpenActivity));
  }
  done = true;
  reader.join();
  writer.join();
  EXPECT_TRUE(window.Held());
  EXPECT_EQ(window.Mode(), LockMode::Shared);
  EXPECT_EQ(taken, 0);
  EXPECT_GT(changes + refusals, 0);
}

// Two runs started together: one reorganises, the other is refused (or,
// starting after the first ended, finds its previous version); the
// original files are whole in the previous version either way.
TEST(DatabaseLock, TwoReorganisationsAtOnce) {
  TempFolder tmp;
  DatabaseBuilder db("Oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  for (int rin = 1; rin <= 3000; ++rin) db.Type("Person").Add(Record(rin).Text(0, "Name " + std::to_string(rin)));
  for (int round = 0; round < 3; ++round) {
    const fs::path folder = tmp / std::to_string(round);
    fs::create_directory(folder);
    const fs::path dbFolder = db.Write(folder);
    const auto before = FilesIn(dbFolder);
    const std::vector<std::string> args = {"reorganise", dbFolder.string()};
    int a = -1, b = -1;
    std::thread first([&] { a = RunCli(args).status; });
    b = RunCli(args).status;
    first.join();
    EXPECT_EQ(std::min(a, b), 0);
    EXPECT_EQ(std::max(a, b), 3);
    for (const char* ext : {".dat", ".ind", ".spc"})
      EXPECT_EQ(ReadFileBytes(dbFolder / "rvk$bk" / (std::string("Person") + ext)),
                before.at(std::string("Person") + ext));
    EXPECT_EQ(RunCli({"previous", dbFolder.string(), "--restore"}).status, 0);
    EXPECT_TRUE(FilesIn(dbFolder) == before);
  }
}

}  // namespace
}  // namespace rav::test
