// Restore of the previous version must give back the database exactly as it
// was before the reorganisation: the same files, the same bytes, nothing
// more, whatever the reorganisation found or left undone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "maintenance/previous_version.h"
#include "maintenance/rebuild_files.h"
#include "maintenance/reorganise_run.h"
#include "maintenance_fixture.h"
#include "support/failing_file_system.h"
#include "support/folder_snapshot.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* label;
  std::function<void(DatabaseBuilder&)> shape;
  std::vector<std::string> statuses;
  PrevStatus status;
};

GedText TwoTypesGed() { return GedText().Record("Person", {{"Name", "text"}}).Record("Note", {{"Text", "longtext"}}); }

DatabaseBuilder TwoTypes() {
  DatabaseBuilder db("oak.tav");
  db.Ged(TwoTypesGed());
  db.Type("Person").Add(Record(1).Text(0, "Ann")).Add(Record(2).Text(0, "Bob").AtChunk(20)).IndexEntries(200);
  db.Type("Note").Add(Record(1).LongText(0, std::string(90, 'n'))).Add(Record(3).LongText(0, "x").AtChunk(30));
  return db;
}

// A third record type with a zero-byte index and no records.
void AddEmptyType(DatabaseBuilder& db) {
  db.Ged(TwoTypesGed().Record("Empty", {{"Text", "text"}}));
  db.Type("Empty").IndexEntries(0);
}

TEST(PreviousVersionRestore, GivesBackEveryByteOfTheFolder) {
  const Case cases[] = {
      {"no space file before",
       [](DatabaseBuilder& db) { db.Type("Note").NoSpaceFile(); },
       {"Person OK", "Note OK"},
       PrevStatus::Complete},
      {"no space file for either",
       [](DatabaseBuilder& db) {
         db.Type("Note").NoSpaceFile();
         db.Type("Person").NoSpaceFile();
       },
       {"Person OK", "Note OK"},
       PrevStatus::Complete},
      {"no index entries",
       [](DatabaseBuilder& db) {
         AddEmptyType(db);
         db.Type("Empty").NoSpaceFile();
       },
       {"Person OK", "Note OK", "Empty OK"},
       PrevStatus::Complete},
      {"no index entries, with a space file",
       [](DatabaseBuilder& db) { AddEmptyType(db); },
       {"Person OK", "Note OK", "Empty OK"},
       PrevStatus::Complete},
      {"one record type failed",
       [](DatabaseBuilder& db) {
         db.Type("Person").Add(Record(5).OwnRin(9));
         db.Type("Note").NoSpaceFile();
       },
       {"Person failed", "Note OK"},
       PrevStatus::Complete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder tmp;
    DatabaseBuilder db = TwoTypes();
    c.shape(db);
    const fs::path folder = db.Write(tmp.Path());
    const auto before = FolderSnapshot(folder);
    TDatabaseState state = ScannedState(folder);

    FileSystem& ops = SystemFiles();
    ScriptedPrompter prompter;
    const RunOutcome outcome = ReorganiseInPlace(state, ops, prompter);
    std::vector<std::string> statuses;
    for (const auto& t : outcome.recordTypes) statuses.push_back(t.name + " " + RebuildStatusText(t.status));
    EXPECT_EQ(statuses, c.statuses);

    TPreviousVersion prev(folder.string(), RecordTypeNames(*state.DBDef), ops);
    EXPECT_EQ(prev.Status().status, c.status);
    EXPECT_TRUE(ButtonsFor(prev.Status().status, false, false).restore);
    prev.Restore();
    EXPECT_EQ(Differences(FolderSnapshot(folder), before), std::vector<std::string>{});
    EXPECT_EQ(prev.Status().status, PrevStatus::None);
  }
}

// With the flag's list, the status follows the files listed: a record type
// that the run never moved does not make it partial, a listed file that is
// gone does. An empty flag is read from the files, as before.
TEST(PreviousVersionRestore, StatusFollowsTheList) {
  struct StatusCase {
    const char* label;
    std::string flag;
    std::vector<std::string> files;
    PrevStatus status;
  };
  const StatusCase cases[] = {
      {"no space file saved", "A.dat\r\nA.ind\r\n", {"A.dat", "A.ind"}, PrevStatus::Complete},
      {"without the list", "", {"A.dat", "A.ind"}, PrevStatus::Partial},
      {"a listed space file gone", "A.dat\r\nA.ind\r\nA.spc\r\n", {"A.dat", "A.ind"}, PrevStatus::Partial},
      {"a listed data file gone", "A.dat\r\nA.ind\r\n", {"A.ind"}, PrevStatus::Partial},
      {"all listed files gone", "A.dat\r\nA.ind\r\n", {}, PrevStatus::None},
      {"an unlisted record type's files", "A.dat\nA.ind\n", {"A.dat", "A.ind", "B.dat", "B.ind"}, PrevStatus::Partial},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder tmp;
    const fs::path folder = tmp / "db.tav";
    fs::create_directories(folder / "rvk$bk");
    WriteFileBytes(folder / "rvk$bk" / "flag", c.flag);
    for (const std::string& f : c.files) WriteFileBytes(folder / "rvk$bk" / f, f);
    FileSystem& ops = SystemFiles();
    EXPECT_EQ(TPreviousVersion(folder.string(), {"A", "B"}, ops).Status().status, c.status);
  }
}

// A restore or purge whose step fails goes on with the rest and says what
// stood in its way, naming the path; done again on a sound disk it
// finishes, and a restore then gives back every byte.
TEST(PreviousVersionRestore, ARestoreOrPurgeThatCannotFinishSaysWhatBlockedIt) {
  struct Case {
    const char* what;
    FaultStep step;
    bool restore;
  };
  const Case cases[] = {
      {"restore, a move back fails", FaultStep::Rename, true},
      {"restore, the flag cannot be removed", FaultStep::Remove, true},
      {"purge, a file cannot be removed", FaultStep::Remove, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder tmp;
    const fs::path folder = TwoTypes().Write(tmp.Path());
    const auto before = FolderSnapshot(folder);
    TDatabaseState state = ScannedState(folder);
    ScriptedPrompter prompter;
    ReorganiseInPlace(state, SystemFiles(), prompter);

    FailingFileSystem failing;
    failing.FailAt(c.step, 1, EIO);
    TPreviousVersion blocked(folder.string(), RecordTypeNames(*state.DBDef), failing);
    const std::vector<std::string> why = c.restore ? blocked.Restore() : blocked.Purge();
    ASSERT_TRUE(failing.Failed());
    ASSERT_EQ(why.size(), 1u);
    EXPECT_NE(why[0].find(failing.FailedPath()), std::string::npos) << why[0];

    TPreviousVersion again(folder.string(), RecordTypeNames(*state.DBDef), SystemFiles());
    EXPECT_EQ(c.restore ? again.Restore() : again.Purge(), std::vector<std::string>{});
    EXPECT_EQ(again.Status().status, PrevStatus::None);
    if (c.restore) {
      EXPECT_EQ(Differences(FolderSnapshot(folder), before), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace rav::test
