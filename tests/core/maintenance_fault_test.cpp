// A reorganisation in place replaces the user's only copy of their data, so
// it is run here with the file operations failing at each step in turn:
// whatever fails, every record type is either untouched or comes back to
// its original bytes with Restore.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "maintenance/previous_version.h"
#include "maintenance/rebuild_files.h"
#include "maintenance/reorganise_run.h"
#include "maintenance_fixture.h"
#include "platform/errors.h"
#include "support/failing_file_system.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

// Small, so that every step can be tried: three record types, a few
// records; the last has no space file, so the reorganisation writes one that
// Restore must take away again.
DatabaseBuilder SmallThreeTypes() {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText()
             .Record("Person", {{"Name", "text"}})
             .Record("Family", {{"Husband", "Person"}})
             .Record("Source", {{"Title", "text"}}));
  db.Type("Person").Add(Record(2).Text(0, "Smith")).Add(Record(1).Text(0, "Jones").AtChunk(6)).IndexEntries(4);
  db.Type("Family").Add(Record(1).Link(0, 1).AtChunk(2)).IndexEntries(2);
  db.Type("Source").Add(Record(1).Text(0, "Parish")).IndexEntries(1).NoSpaceFile();
  return db;
}

// The small database written afresh into a folder of its own and opened,
// with its files as they were written.
struct SmallDatabase {
  TempFolder tmp;
  fs::path folder = SmallThreeTypes().Write(tmp.Path());
  std::map<std::string, std::string> before = FilesIn(folder);
  TDatabaseState state;
  OpenStatus opened = Open(state, folder);

  TPreviousVersion PreviousVersion(FileSystem& files = SystemFiles()) const {
    return TPreviousVersion(folder.string(), RecordTypeNames(*state.DBDef), files);
  }

 private:
  static OpenStatus Open(TDatabaseState& state, const fs::path& folder) {
    SilentPrompter quiet;
    return OpenDefinitions(state, folder.string(), quiet);
  }
};

std::map<std::string, std::string> FilesOf(const std::map<std::string, std::string>& files, const std::string& type) {
  std::map<std::string, std::string> out;
  for (const auto& [name, bytes] : files)
    if (name.rfind(type + ".", 0) == 0) out[name] = bytes;
  return out;
}

// Reorganises with the Count-th call of Step failing (and every later one
// of that kind when Sticky); true when that call was reached.
bool RunWithFaultAt(FaultStep step, int count, bool sticky) {
  SmallDatabase db;
  EXPECT_EQ(db.opened, OpenStatus::Opened);
  const fs::path& folder = db.folder;

  FailingFileSystem files;
  files.FailAt(step, count, EIO, sticky);
  ScriptedPrompter prompter;
  const RunOutcome outcome = ReorganiseInPlace(db.state, files, prompter);
  const std::string label = std::string(sticky ? "from " : "at ") + StepName(step) + " " + std::to_string(count) +
                            " (" + files.FailedPath() + ")\n" + prompter.Transcript();

  EXPECT_TRUE(TemporariesIn(folder).empty()) << label;
  const auto after = FilesIn(folder);
  for (const RecordTypeOutcome& t : outcome.recordTypes) {
    // A record type whose rebuild failed is as it was, unless the disk
    // failed under the undoing of its installation too.
    if (t.status != RebuildStatus::Ok && !sticky) {
      EXPECT_EQ(FilesOf(after, t.name), FilesOf(db.before, t.name)) << t.name << " " << label;
    }
  }
  if (!files.Failed()) {
    EXPECT_TRUE(outcome.ok) << label;
  }

  TPreviousVersion prev = db.PreviousVersion();
  const PrevVersion status = prev.Status();
  // Whatever stays in the previous-version folder is offered for Restore.
  if (fs::exists(folder / "rvk$bk" / "Person.dat") || fs::exists(folder / "rvk$bk" / "Family.dat") ||
      fs::exists(folder / "rvk$bk" / "Source.dat")) {
    EXPECT_TRUE(ButtonsFor(status.status, false, false).restore) << label;
  }

  prev.Restore();
  EXPECT_EQ(FilesIn(folder), db.before) << label;
  EXPECT_FALSE(fs::exists(folder / "rvk$bk")) << label;
  return files.Failed();
}

TEST(MaintenanceFaults, ReorganiseWithAPassingFaultAtEachStep) {
  int steps = 0;
  for (FaultStep step : kFaultSteps) {
    for (int count = 1; RunWithFaultAt(step, count, false); ++count) {
      ++steps;
      ASSERT_LT(count, 1000);
    }
  }
  EXPECT_GT(steps, 40);  // every open, write, flush, close and rename was tried
}

TEST(MaintenanceFaults, ReorganiseWithTheDiskGoneFromEachStep) {
  for (FaultStep step : kFaultSteps)
    for (int count = 1; RunWithFaultAt(step, count, true); ++count) ASSERT_LT(count, 1000);
}

// The machine may stop at any step of a reorganisation. After the restart,
// either the previous version is offered for Restore, which gives every
// record type its own files back, or nothing was moved at all; the run
// leaves at most its temporaries behind.
TEST(MaintenanceFaults, ReorganiseStoppedAtEachStepIsRestoredWhole) {
  for (int count = 1;; ++count) {
    SmallDatabase db;
    ASSERT_EQ(db.opened, OpenStatus::Opened);
    const fs::path& folder = db.folder;

    FailingFileSystem files;
    files.StopAt(count);
    SilentPrompter quiet;
    ReorganiseInPlace(db.state, files, quiet);
    const std::string label = "stopped at step " + std::to_string(count) + " (" + files.FailedPath() + ")";

    const auto withoutTemporaries = [&] {
      auto now = FilesIn(folder);
      for (const std::string& temp : TemporariesIn(folder)) now.erase(temp);
      return now;
    };
    TPreviousVersion prev = db.PreviousVersion();
    if (ButtonsFor(prev.Status().status, false, false).restore) {
      prev.Restore();
      EXPECT_FALSE(fs::exists(folder / "rvk$bk")) << label;
    }
    EXPECT_EQ(ChangedFiles(db.before, withoutTemporaries()), std::vector<std::string>{}) << label;
    if (!files.Failed()) break;
    ASSERT_LT(count, 5000);
  }
}

// Restore itself may be cut short; doing it again finishes the job.
TEST(MaintenanceFaults, RestoreInterruptedAtEachStepCanBeDoneAgain) {
  for (FaultStep step : kFaultSteps) {
    for (int count = 1;; ++count) {
      SmallDatabase db;
      ASSERT_EQ(db.opened, OpenStatus::Opened);
      SilentPrompter quiet;
      ASSERT_TRUE(ReorganiseInPlace(db.state, SystemFiles(), quiet).ok);

      FailingFileSystem failing;
      failing.FailAt(step, count, EIO, true);
      try {
        db.PreviousVersion(failing).Restore();
      } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(failing.FailedPath()), std::string::npos) << e.what();
      }
      db.PreviousVersion().Restore();
      EXPECT_EQ(FilesIn(db.folder), db.before) << StepName(step) << " " << count;
      if (!failing.Failed()) break;
      ASSERT_LT(count, 100);
    }
  }
}

}  // namespace
}  // namespace rav::test
