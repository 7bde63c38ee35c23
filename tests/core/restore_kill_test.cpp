// A restore killed at any moment: once the next open has settled what it
// left, the database holds either every file as it was or every file of
// the archive, never some of each.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <random>
#include <system_error>

#include "app/database_open.h"
#include "backup/restore.h"
#include "backup_fixture.h"
#include "platform/folder_lock.h"
#include "platform/prompter.h"
#include "support/failing_file_system.h"

namespace rav::test {
namespace {

const std::vector<std::string> kTypes = {"Person", "Family", "Event"};

// The database files of Folder by name: the plain files directly inside it,
// without a restore's staged copies and the lock of whoever holds it.
std::map<std::string, std::string> DatabaseFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.ends_with(".rs$") || name == "rvk$lock") continue;
    files[name] = ReadFileBytes(entry.path());
  }
  return files;
}

bool HasStagedCopies(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().ends_with(".rs$")) return true;
  return false;
}

// An archive of a database with Tag in its records, and its files.
std::map<std::string, std::string> ArchiveOf(const fs::path& parent, const std::string& tag, const fs::path& archive) {
  const fs::path folder = WriteDatabase(parent / tag, "oak.tav", kTypes, tag);
  const auto files = DatabaseFiles(folder);
  std::vector<ArchiveEntry> entries;
  for (const auto& [name, bytes] : files) entries.push_back({"oak.tav\\" + name, bytes});
  BuildArchive(archive, entries);
  return files;
}

// Restores Archive into Folder through Files; ends the process when the
// restore reports anything but success.
void RestoreThrough(const std::string& folder, const std::string& archive, FileSystem& files) {
  SilentPrompter prompter;
  if (RestoreFromArchive(folder, archive, false, prompter, files) != RestoreResult::Restored) ::_exit(4);
}

// A kill loses nothing that reached the page cache, so the disk's flushes
// need not be waited for: in memory, where the system offers it, the runs
// take a fraction of the time.
fs::path MemoryOrTemporaryFolder() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// The kills land on file-system calls, the only moments at which what is on
// the disk changes: the child ends itself with SIGKILL just before the call
// chosen at random, from whichever thread makes it.
TEST(RestoreKill, KilledAtRandomPointsTheDatabaseIsAsBeforeOrAsTheArchive) {
  TempFolder tmp(MemoryOrTemporaryFolder());
  const fs::path db = WriteDatabase(tmp / "live", "oak.tav", kTypes, "old");
  const auto old = ArchiveOf(tmp.Path(), "old", tmp / "old.zip");
  const auto fresh = ArchiveOf(tmp.Path(), "new", tmp / "new.zip");
  const std::string newZip = (tmp / "new.zip").string(), oldZip = (tmp / "old.zip").string();
  ASSERT_EQ(DatabaseFiles(db), old);

  std::atomic<int> calls = 0;
  FailingFileSystem counted;
  counted.WatchSteps([&] { ++calls; });
  RestoreThrough(db.string(), oldZip, counted);
  ASSERT_EQ(DatabaseFiles(db), old);

  std::mt19937 random(16);
  std::uniform_int_distribution<int> killAt(1, calls.load());
  int settled = 0, staging = 0, asBefore = 0, asArchive = 0;
  bool isOld = true;
  for (int run = 0; run < 200; ++run) {
    const int chosen = killAt(random);
    const std::string& archive = isOld ? newZip : oldZip;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::atomic<int> made = 0;
      FailingFileSystem files;
      files.WatchSteps([&] {
        if (++made == chosen) ::raise(SIGKILL);
      });
      RestoreThrough(db.string(), archive, files);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) ? WTERMSIG(status) == SIGKILL : WEXITSTATUS(status) == 0) << status;

    staging += HasStagedCopies(db) ? 1 : 0;
    ScriptedPrompter prompter;
    TDatabaseState state;
    ASSERT_EQ(OpenDefinitions(state, db.string(), prompter), OpenStatus::Opened) << "run " << run;
    settled += static_cast<int>(prompter.Notices().size());
    ASSERT_FALSE(HasStagedCopies(db)) << "run " << run << ", killed at call " << chosen << ": staged copies left";
    const auto now = DatabaseFiles(db);
    ASSERT_TRUE(now == old || now == fresh) << "run " << run << ", killed at call " << chosen << ": a mixed database";
    const bool nowOld = now == old;
    (nowOld == isOld ? asBefore : asArchive) += 1;
    isOld = nowOld;
  }
  EXPECT_GT(settled, 0);  // some kills landed while files were being replaced
  EXPECT_GT(staging, 0);  // and some while they were being staged
  EXPECT_GT(asBefore, 0);
  EXPECT_GT(asArchive, 0);
}

// The copies a killed restore staged go with the next open that can hold
// the folder alone, its own shared hold made exclusive for the moment:
// another holder may be a restore at work, whose copies they are. Only
// plain files of the staged name are copies; a link of that name, and
// what it points to, stay whoever holds the folder.
TEST(RestoreKill, StagedCopiesGoWithTheNextOpenThatHoldsTheFolderAlone) {
  struct Case {
    std::optional<LockMode> own;
    std::optional<LockMode> other;
    bool copyStays;
  };
  const Case cases[] = {{std::nullopt, std::nullopt, false},        {LockMode::Shared, std::nullopt, false},
                        {LockMode::Exclusive, std::nullopt, false}, {std::nullopt, LockMode::Shared, true},
                        {LockMode::Shared, LockMode::Shared, true}, {std::nullopt, LockMode::Exclusive, true}};
  for (const Case& c : cases) {
    TempFolder tmp;
    const fs::path db = WriteDatabase(tmp.Path(), "oak.tav", kTypes, "old");
    const auto before = DatabaseFiles(db);
    WriteFileBytes(db / "Person.dat.rs$", "staged");
    WriteFileBytes(tmp / "outside", "not ours");
    fs::create_symlink(tmp / "outside", db / "Family.dat.rs$");
    LockAttempt other;
    if (c.other) other = TryLockFolder(db.string(), *c.other, "restore");
    ASSERT_EQ(other.lock.Held(), c.other.has_value());
    ScriptedPrompter prompter;
    TDatabaseState state;
    if (c.own) state.Lock = TryLockFolder(db.string(), *c.own, "check").lock;
    ASSERT_EQ(state.Lock.Held(), c.own.has_value());
    ASSERT_EQ(OpenDefinitions(state, db.string(), prompter), OpenStatus::Opened);
    EXPECT_EQ(fs::exists(db / "Person.dat.rs$"), c.copyStays);
    EXPECT_TRUE(prompter.Log().empty()) << "copies keep no reader from reading: " << prompter.Transcript();
    EXPECT_TRUE(fs::is_symlink(db / "Family.dat.rs$"));
    EXPECT_EQ(ReadFileBytes(tmp / "outside"), "not ours");
    EXPECT_EQ(DatabaseFiles(db), before);
  }
}

}  // namespace
}  // namespace rav::test
