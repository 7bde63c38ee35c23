// What a crash left in a database is settled by whoever opens it next,
// only while that opener holds the folder alone: a reader switches its
// shared hold to exclusive for the moment, and when another program
// stands in the way nothing is settled, the opener says so and reads
// nothing that may be half changed.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "app/database_open.h"
#include "app/interrupted_changes.h"
#include "maintenance_fixture.h"
#include "platform/folder_lock.h"
#include "support/cli_run.h"
#include "support/crashed_change.h"
#include "support/folder_snapshot.h"
#include "undo/undo_journal.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTakenBack = kControlGedRestoreTakenBack;

DatabaseBuilder SmallDatabase() {
  DatabaseBuilder db("Oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  db.Type("Person").Add(Record(1).Text(0, "Jones")).Add(Record(2).Text(0, "Smith"));
  return db;
}

// control.ged as the database holds it before any change.
std::string OriginalGed() {
  TempFolder tmp;
  return ReadFileBytes(SmallDatabase().Write(tmp.Path()) / "control.ged");
}

fs::path CrashedWithControlGedAside(const fs::path& parent) {
  return WriteCrashedWithControlGedAside(SmallDatabase(), parent);
}

// The database and its journal, without the lock file of whoever holds it.
Snapshot Contents(const fs::path& db) {
  Snapshot files = FolderSnapshot(db);
  files.erase(kLockFileName);
  return files;
}

FolderLock Hold(const fs::path& folder, LockMode mode, const std::string& activity) {
  LockAttempt attempt = TryLockFolder(folder.string(), mode, activity);
  EXPECT_TRUE(attempt.lock.Held()) << activity;
  return std::move(attempt.lock);
}

// Notes, at each notice, whether a third program could have had the lock
// shared at that moment, and what the lock file then said.
class WatchingPrompter : public ScriptedPrompter {
 public:
  explicit WatchingPrompter(fs::path folder) : folder_(std::move(folder)) {}
  void Notify(const Notice& notice) override {
    const LockAttempt third = TryLockFolder(folder_.string(), LockMode::Shared, "check");
    thirdRefused.push_back(third.refused);
    holders.push_back(third.holder);
    ScriptedPrompter::Notify(notice);
  }
  std::vector<bool> thirdRefused;
  std::vector<std::string> holders;

 private:
  fs::path folder_;
};

TEST(InterruptedChange, SettledOnlyWhileTheOpenerHoldsTheFolderAlone) {
  struct Case {
    const char* name;
    std::optional<LockMode> own;    // the opener's hold, taken for "show"
    std::optional<LockMode> other;  // another program's
    const char* otherActivity;
    bool settled;
    bool ownFirst = false;  // the opener took its hold before the other program came
  };
  const Case cases[] = {
      {"a reader alone", LockMode::Shared, std::nullopt, "", true},
      {"a writer", LockMode::Exclusive, std::nullopt, "", true},
      {"an opener without a lock", std::nullopt, std::nullopt, "", true},
      {"a reader beside another", LockMode::Shared, LockMode::Shared, "backup", false},
      {"an opener without a lock beside a reader", std::nullopt, LockMode::Shared, "backup", false},
      {"an opener without a lock beside a writer", std::nullopt, LockMode::Exclusive, "reorganise", false},
      // The lock file holds the opener's own word: the other said nothing.
      {"a reader that came first beside another", LockMode::Shared, LockMode::Shared, "backup", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    const fs::path db = CrashedWithControlGedAside(tmp.Path());
    const Snapshot crashed = Contents(db);
    ASSERT_FALSE(fs::exists(db / "control.ged"));
    FolderLock other;
    TDatabaseState state;
    if (c.own && c.ownFirst) state.Lock = Hold(db, *c.own, "show");
    if (c.other) other = Hold(db, *c.other, c.otherActivity);
    if (c.own && !c.ownFirst) state.Lock = Hold(db, *c.own, "show");
    WatchingPrompter prompter(db);

    const OpenStatus status = OpenDefinitions(state, db.string(), prompter);
    ASSERT_EQ(prompter.Notices().size(), 1u) << prompter.Transcript();
    const Notice told = prompter.Notices()[0];
    if (c.settled) {
      EXPECT_EQ(status, OpenStatus::Opened);
      EXPECT_EQ(told.kind, NoticeKind::Information);
      EXPECT_EQ(told.text, kTakenBack);
      EXPECT_TRUE(prompter.thirdRefused[0]) << "settled while another program could read";
      EXPECT_EQ(prompter.holders[0], c.own == LockMode::Exclusive ? "show" : "settling an interrupted change");
      EXPECT_EQ(ReadFileBytes(db / "control.ged"), OriginalGed());
      EXPECT_FALSE(UndoJournal(db.string()).HasUnfinished());
    } else {
      EXPECT_EQ(status, OpenStatus::Unsettled);
      EXPECT_EQ(told.kind, NoticeKind::Warning);
      EXPECT_EQ(told.text, UnsettledText(db.string(), c.ownFirst ? "" : c.otherActivity));
      EXPECT_EQ(state.DBDef, nullptr) << "nothing read";
      EXPECT_TRUE(Differences(crashed, Contents(db)).empty());
    }
    // The opener's own hold is as it was, and says again what it does.
    EXPECT_EQ(state.Lock.Held(), c.own.has_value());
    if (c.own) {
      EXPECT_EQ(state.Lock.Mode(), *c.own);
      EXPECT_EQ(state.Lock.Activity(), "show");
    }
    if (c.own == LockMode::Shared) {
      EXPECT_TRUE(TryLockFolder(db.string(), LockMode::Shared, "check").lock.Held());
    }
  }
}

// Two readers open the database after the crash, one after the other while
// the first still holds it: the first settles, the second finds nothing
// left to settle and reads the database as it was before the change.
TEST(InterruptedChange, TwoReadersInTurnSettleItOnce) {
  TempFolder tmp;
  const fs::path db = CrashedWithControlGedAside(tmp.Path());
  TDatabaseState first, second;
  first.Lock = Hold(db, LockMode::Shared, "check");
  ScriptedPrompter firstSaid, secondSaid;
  EXPECT_EQ(OpenDefinitions(first, db.string(), firstSaid), OpenStatus::Opened);
  EXPECT_EQ(firstSaid.Texts(), std::vector<std::string>{kTakenBack});
  second.Lock = Hold(db, LockMode::Shared, "backup");
  EXPECT_EQ(OpenDefinitions(second, db.string(), secondSaid), OpenStatus::Opened);
  EXPECT_TRUE(secondSaid.Log().empty()) << secondSaid.Transcript();
  EXPECT_TRUE(first.Lock.Held());
  EXPECT_EQ(first.Lock.Mode(), LockMode::Shared);
}

// Readers that find nothing to settle never ask for the lock alone, so
// they never stand in each other's way.
TEST(InterruptedChange, ReadersWithNothingToSettleShareTheDatabase) {
  TempFolder tmp;
  const fs::path db = SmallDatabase().Write(tmp.Path());
  FolderLock other = Hold(db, LockMode::Shared, "backup");
  TDatabaseState state;
  state.Lock = Hold(db, LockMode::Shared, "check");
  ScriptedPrompter prompter;
  EXPECT_EQ(OpenDefinitions(state, db.string(), prompter), OpenStatus::Opened);
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
}

CliOutcome RunCli(const std::vector<std::string>& args) { return RunProgram(RAVKIT_CLI_PATH, args); }

int SettleNotices(const CliOutcome& run) {
  if (run.out.empty()) return 0;
  int count = 0;
  const nlohmann::json report = run.json();
  for (const auto& message : report["messages"])
    if (message["text"] == kTakenBack) ++count;
  return count;
}

TEST(InterruptedChange, ACheckBesideAReaderSaysWhyItCannotReadTheDatabase) {
  TempFolder tmp;
  const fs::path db = CrashedWithControlGedAside(tmp.Path());
  const Snapshot crashed = Contents(db);
  {
    FolderLock other = Hold(db, LockMode::Shared, "backup");
    const CliOutcome run = RunCli({"check", db.string(), "--json"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_FALSE(run.json()["ok"].get<bool>());
    ASSERT_EQ(run.json()["messages"].size(), 1u) << run.out;
    EXPECT_EQ(run.json()["messages"][0]["kind"], "warning");
    EXPECT_EQ(run.json()["messages"][0]["text"], UnsettledText(db.string(), "backup"));
    EXPECT_TRUE(Differences(crashed, Contents(db)).empty());
  }
  const CliOutcome run = RunCli({"check", db.string(), "--json"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(SettleNotices(run), 1) << run.out;
}

// Two checks started together after the crash: each reads the database
// settled or says it cannot yet (exit 3), the change is taken back at most
// once between them, and a later check finds the database as before.
TEST(InterruptedChange, TwoChecksAtOnceSettleItAtMostOnce) {
  TempFolder tmp;
  for (int round = 0; round < 4; ++round) {
    const fs::path parent = tmp / std::to_string(round);
    fs::create_directory(parent);
    const fs::path db = CrashedWithControlGedAside(parent);
    const std::vector<std::string> args = {"check", db.string(), "--json"};
    CliOutcome a, b;
    std::thread first([&] { a = RunCli(args); });
    b = RunCli(args);
    first.join();
    for (const CliOutcome* run : {&a, &b}) {
      EXPECT_TRUE(run->status == 0 || run->status == 3) << run->status << " " << run->out << run->err;
      if (run->status == 0) {
        EXPECT_TRUE(run->json()["ok"].get<bool>());
      }
    }
    const int settled = SettleNotices(a) + SettleNotices(b);
    EXPECT_LE(settled, 1);
    const CliOutcome after = RunCli(args);
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_EQ(settled + SettleNotices(after), 1);
    EXPECT_EQ(ReadFileBytes(db / "control.ged"), OriginalGed());
  }
}

}  // namespace
}  // namespace rav::test
