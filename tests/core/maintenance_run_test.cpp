/*
 * Runs whole maintenance operations over every record type of a database: ReorganiseInPlace,
 * ResizeInto, and the TPreviousVersion status, Restore and Purge that follow a reorganisation.
 * Each test writes a database with DatabaseBuilder and scans it with ScannedState to get the
 * TDatabaseState the runs take. It then checks the files left on disk and the notices a
 * ScriptedPrompter collected. Through StatusLog or the event list of FailingFileSystem it also
 * checks what was reported, or asked of the disk, and in what order. The later tests call the
 * helpers behind the maintenance sheet directly: ButtonsFor, PrevStateText, the resize naming
 * functions and TSizeTable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "maintenance/previous_version.h"
#include "maintenance/rebuild_files.h"
#include "maintenance/reorganise_run.h"
#include "maintenance/resize_target.h"
#include "maintenance/size_table.h"
#include "maintenance_fixture.h"
#include "support/failing_file_system.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

// Records what the sheet would show, in order.
class StatusLog : public RunListener {
 public:
  // One line per status change; Index is the record type's position in the run.
  void RecordTypeStatus(int index, const std::string& name, RebuildStatus status) override {
    lines.push_back(std::to_string(index) + " " + name + " " + RebuildStatusText(status));
  }
  // Progress maxima go into the same list, so their order among the statuses is checked; single
  // steps are only counted.
  void ProgressStart(int32_t maximum) override { lines.push_back("progress " + std::to_string(maximum)); }
  void ProgressStep() override { ++steps; }
  std::vector<std::string> lines;
  int steps = 0;
};

// Record type name and status text, in run order.
std::vector<std::string> Statuses(const RunOutcome& outcome) {
  std::vector<std::string> out;
  for (const auto& t : outcome.recordTypes) out.push_back(t.name + " " + RebuildStatusText(t.status));
  return out;
}

// A TPreviousVersion over Folder for every record type the definitions name, working through Ops.
TPreviousVersion PreviousOf(const fs::path& folder, const TDatabaseState& state, FileSystem& ops) {
  return TPreviousVersion(folder.string(), RecordTypeNames(*state.DBDef), ops);
}

TEST(ReorganiseRun, MiddleRecordTypeFailsTheOthersAreReorganised) {
  TempFolder tmp;
  DatabaseBuilder db = ThreeTypes();
  // A further Family record whose header claims RIN 12; the rebuild refuses it with a notice.
  db.Type("Family").Add(Record(2).OwnRin(12));
  const fs::path folder = db.Write(tmp.Path());
  const auto before = FilesIn(folder);

  TDatabaseState state = ScannedState(folder);
  // Set beforehand so the test shows that a failed run clears it.
  state.Reorganised = true;
  FileSystem& ops = SystemFiles();
  ScriptedPrompter prompter;
  StatusLog log;
  const RunOutcome outcome = ReorganiseInPlace(state, ops, prompter, &log);

  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(state.Reorganised);
  EXPECT_EQ(Statuses(outcome), (std::vector<std::string>{"Person OK", "Family failed", "Source OK"}));
  // The refusal comes as one error notice with help 0, unlike the help 100 that a thrown error
  // gets in MissingIndexFileIsAnErrorAndTheRunGoesOn.
  EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"header RIN 12 <> record rin 2"});
  EXPECT_EQ(prompter.Notices().at(0).kind, NoticeKind::Error);
  EXPECT_EQ(prompter.Notices().at(0).help, 0);
  // A failed rebuild is told at once; the others once all are installed.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0 Person processing", "progress 3", "1 Family processing",
                                                 "progress 1", "1 Family failed", "2 Source processing", "progress 0",
                                                 "0 Person OK", "2 Source OK"}));
  EXPECT_EQ(log.steps, 3);

  // The failed record type keeps its files; the others' old files are kept.
  for (const char* ext : {".dat", ".ind", ".spc"}) {
    EXPECT_EQ(ReadFileBytes(folder / (std::string("Family") + ext)), before.at(std::string("Family") + ext));
    EXPECT_FALSE(fs::exists(folder / "rvk$bk" / (std::string("Family") + ext)));
    EXPECT_TRUE(fs::exists(folder / "rvk$bk" / (std::string("Person") + ext)));
    EXPECT_TRUE(fs::exists(folder / "rvk$bk" / (std::string("Source") + ext)));
  }
  EXPECT_TRUE(TemporariesIn(folder).empty());

  // Complete: every file that the run moved away is there (the failed
  // record type's files were never moved). The way back is offered as well
  // as Purge, and a new reorganisation is not.
  TPreviousVersion prev = PreviousOf(folder, state, ops);
  EXPECT_EQ(prev.Status().status, PrevStatus::Complete);
  // ButtonsFor takes the status, whether a resize is under way and whether errors were found;
  // while a previous version exists, only Restore and Purge are offered.
  const MaintenanceButtons buttons = ButtonsFor(PrevStatus::Complete, false, false);
  EXPECT_TRUE(buttons.restore);
  EXPECT_TRUE(buttons.purge);
  EXPECT_FALSE(buttons.proceed);

  // Restore brings back every moved file and removes rvk$bk, after which the status is None.
  prev.Restore();
  EXPECT_EQ(FilesIn(folder), before);
  EXPECT_FALSE(fs::exists(folder / "rvk$bk"));
  EXPECT_EQ(prev.Status().status, PrevStatus::None);
}

// The order in which the disk is asked: every new file is flushed, and the
// list of the files to be saved is in the flag, before any current file is
// moved; the folders are flushed once, after the last move, and then the
// flag is written again.
TEST(ReorganiseRun, NewFilesAreOnTheDiskBeforeAnyMoveAndTheFoldersAreFlushedOnce) {
  TempFolder tmp;
  const fs::path folder = ThreeTypes().Write(tmp.Path());
  TDatabaseState state = ScannedState(folder);
  // With no fault set, FailingFileSystem carries out each operation and logs it as text in Events,
  // which the checks search by prefix.
  FailingFileSystem ops;
  SilentPrompter quiet;
  ASSERT_TRUE(ReorganiseInPlace(state, ops, quiet).ok);

  const std::vector<std::string> events = ops.Events();
  // Index of the first event that starts with Prefix, or the event count if there is none, which
  // makes any less-than check against it fail.
  const auto first = [&](const std::string& prefix) {
    const auto at =
        std::find_if(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    return at - events.begin();
  };
  // Forward index of the last event that starts with Prefix; -1 if there is none.
  const auto last = [&](const std::string& prefix) {
    const auto at =
        std::find_if(events.rbegin(), events.rend(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    return events.rend() - at - 1;
  };
  const std::string db = folder.string() + "/";
  const std::string prev = db + "rvk$bk";
  // Person is the first record type, so the rename of its data file is taken as the start of the
  // moves.
  const auto firstMove = first("rename " + db + "Person.dat");
  for (const char* name : {"Person", "Family", "Source"}) {
    for (const char* temp : {".da$", ".in$", ".sp$"}) {
      const std::string path = db + name + temp;
      // Each temporary must be flushed before any move and before its own rename.
      EXPECT_LT(first("flush " + path), firstMove) << path;
      EXPECT_LT(first("flush " + path), first("rename " + path)) << path;
    }
  }
  EXPECT_LT(first("rename " + prev + "/flag"), firstMove);
  EXPECT_LT(first("flush folder " + prev), firstMove);
  // Source.sp$ is the last temporary renamed into place, which ends the moves.
  const auto lastMove = last("rename " + db + "Source.sp$");
  const std::string dbFlush = "flush folder " + db.substr(0, db.size() - 1);
  // Found by exact match, since the folder flush event names the path without its trailing slash.
  const auto dbFlushed = events.rend() - std::find(events.rbegin(), events.rend(), dbFlush) - 1;
  EXPECT_GT(dbFlushed, lastMove);
  EXPECT_GT(last("flush folder " + prev), lastMove);
  EXPECT_LT(dbFlushed, last("rename " + prev + "/flag"));
  // From the last move to the end, the database folder is flushed exactly once.
  EXPECT_EQ(std::count(events.begin() + lastMove, events.end(), dbFlush), 1);
}

// Person's index is removed after the scan, so the state still lists Person and its rebuild meets
// the missing file.
TEST(ReorganiseRun, MissingIndexFileIsAnErrorAndTheRunGoesOn) {
  TempFolder tmp;
  DatabaseBuilder db = ThreeTypes();
  const fs::path folder = db.Write(tmp.Path());
  TDatabaseState state = ScannedState(folder);
  fs::remove(folder / "Person.ind");

  FileSystem& ops = SystemFiles();
  ScriptedPrompter prompter;
  const RunOutcome outcome = ReorganiseInPlace(state, ops, prompter);
  EXPECT_EQ(Statuses(outcome), (std::vector<std::string>{"Person error", "Family OK", "Source OK"}));
  ASSERT_EQ(prompter.Notices().size(), 1u);
  // The thrown error's text is prefixed with the method name and shown as a notice; the run then
  // goes on with Family and Source.
  EXPECT_EQ(prompter.Notices()[0].text,
            "Error in ProcessRecordType: File not found (" + (folder / "Person.ind").string() + ")");
  EXPECT_EQ(prompter.Notices()[0].help, 100);
  EXPECT_FALSE(state.Reorganised);
  EXPECT_TRUE(TemporariesIn(folder).empty());
}

TEST(ReorganiseRun, SuccessLeavesACompletePreviousVersionThatRestores) {
  TempFolder tmp;
  DatabaseBuilder db = ThreeTypes();
  const fs::path folder = db.Write(tmp.Path());
  const auto before = FilesIn(folder);
  TDatabaseState state = ScannedState(folder);

  FileSystem& ops = SystemFiles();
  ScriptedPrompter prompter;
  const RunOutcome outcome = ReorganiseInPlace(state, ops, prompter);
  EXPECT_TRUE(outcome.ok);
  EXPECT_TRUE(state.Reorganised);
  // A clean run shows no notice at all.
  EXPECT_TRUE(prompter.Log().empty());

  TPreviousVersion prev = PreviousOf(folder, state, ops);
  const PrevVersion status = prev.Status();
  EXPECT_EQ(status.status, PrevStatus::Complete);
  ASSERT_TRUE(status.flagTime.has_value());
  // The flag was written during this run, so its time is within a minute of now.
  EXPECT_LT(std::abs(std::difftime(*status.flagTime, std::time(nullptr))), 60.0);
  // The formatter stands in for the date text. Whether the time is included depends on the flag
  // time, as MidnightLeavesTheTimeOut shows, so both results are accepted.
  const std::string text = PrevStateText(
      status, [](std::time_t, bool withTime) { return withTime ? std::string("DATE TIME") : std::string("DATE"); });
  EXPECT_TRUE(text == "DATE TIME complete" || text == "DATE complete") << text;
  const MaintenanceButtons buttons = ButtonsFor(status.status, false, false);
  EXPECT_TRUE(buttons.restore && buttons.purge);
  EXPECT_FALSE(buttons.proceed);

  // The reorganised database checks clean.
  EXPECT_FALSE(ScannedState(folder).HasWarnings);

  prev.Restore();
  EXPECT_EQ(FilesIn(folder), before);
  EXPECT_FALSE(fs::exists(folder / "rvk$bk"));
  EXPECT_EQ(PrevStateText(prev.Status()), "none");
}

TEST(PreviousVersion, StatusOfWhatTheFolderHolds) {
  struct Case {
    const char* label;
    std::vector<std::string> files;  // in rvk$bk; "-" for no folder at all
    PrevStatus status;
    bool flag;
  };
  // Two defined record types, A and B, each with data, index and space file, plus the flag.
  const std::vector<std::string> all = {"A.dat", "A.ind", "A.spc", "B.dat", "B.ind", "B.spc", "flag"};
  const Case cases[] = {
      {"no folder", {"-"}, PrevStatus::None, false},
      {"empty folder", {}, PrevStatus::None, false},
      {"only a flag", {"flag"}, PrevStatus::None, true},
      {"everything", all, PrevStatus::Complete, true},
      {"flag removed", {"A.dat", "A.ind", "A.spc", "B.dat", "B.ind", "B.spc"}, PrevStatus::Complete, false},
      {"second record type missing", {"A.dat", "A.ind", "A.spc", "flag"}, PrevStatus::Partial, true},
      {"first record type missing", {"B.dat", "B.ind", "B.spc", "flag"}, PrevStatus::Partial, true},
      {"a space file missing", {"A.dat", "A.ind", "B.dat", "B.ind", "B.spc"}, PrevStatus::Partial, false},
      {"index without its data file", {"A.ind", "flag"}, PrevStatus::None, true},
      {"files of another record type", {"C.dat", "C.ind", "C.spc"}, PrevStatus::None, false},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    const fs::path folder = tmp / "db.tav";
    fs::create_directory(folder);
    if (c.files != std::vector<std::string>{"-"}) {
      fs::create_directory(folder / "rvk$bk");
      for (const std::string& f : c.files) WriteFileBytes(folder / "rvk$bk" / f, "");
    }
    FileSystem& ops = SystemFiles();
    TPreviousVersion prev(folder.string(), {"A", "B"}, ops);
    const PrevVersion got = prev.Status();
    EXPECT_EQ(got.status, c.status) << c.label;
    // A flag time is reported only when the flag exists and the status is not None.
    EXPECT_EQ(got.flagTime.has_value(), c.flag && c.status != PrevStatus::None) << c.label;
    const std::string text = PrevStateText(got, [](std::time_t, bool) { return std::string("D"); });
    // Without a flag time the date part is empty, which leaves a leading space before the status
    // word.
    const char* expected = c.status == PrevStatus::None       ? "none"
                           : c.status == PrevStatus::Complete ? (c.flag ? "D complete" : " complete")
                                                              : (c.flag ? "D partial" : " partial");
    EXPECT_EQ(text, expected) << c.label;
  }
}

TEST(PreviousVersion, MidnightLeavesTheTimeOut) {
  // tm_isdst -1 lets mktime decide whether summer time applies, so the value is local midnight in
  // either case.
  std::tm midnight{};
  midnight.tm_year = 125;
  midnight.tm_mon = 2;
  midnight.tm_mday = 4;
  midnight.tm_isdst = -1;
  std::tm later = midnight;
  later.tm_sec = 1;
  // At exactly midnight the formatter is asked for the date only; one second later, for the date
  // and the time.
  PrevVersion prev{PrevStatus::Partial, std::mktime(&midnight)};
  auto format = [](std::time_t, bool withTime) { return std::string(withTime ? "date time" : "date"); };
  EXPECT_EQ(PrevStateText(prev, format), "date partial");
  prev.flagTime = std::mktime(&later);
  EXPECT_EQ(PrevStateText(prev, format), "date time partial");
}

TEST(PreviousVersion, ButtonsFollowStatusModeAndErrors) {
  struct Case {
    PrevStatus status;
    bool resizing, errors, restore, purge, proceed;
  };
  // Proceed is offered only when nothing is saved, no resize is under way and there are no errors;
  // Restore and Purge whenever a complete or partial previous version exists.
  const Case cases[] = {
      {PrevStatus::None, false, false, false, false, true},   {PrevStatus::None, false, true, false, false, false},
      {PrevStatus::None, true, false, false, false, false},   {PrevStatus::Complete, false, false, true, true, false},
      {PrevStatus::Partial, false, false, true, true, false},
  };
  for (const Case& c : cases) {
    const MaintenanceButtons b = ButtonsFor(c.status, c.resizing, c.errors);
    EXPECT_EQ(b.restore, c.restore);
    EXPECT_EQ(b.purge, c.purge);
    EXPECT_EQ(b.proceed, c.proceed);
  }
}

TEST(PreviousVersion, PurgeLeavesFilesOfUndefinedRecordTypes) {
  TempFolder tmp;
  const fs::path folder = tmp / "db.tav";
  fs::create_directories(folder / "rvk$bk");
  // Z is not a defined record type, so Purge leaves its file, and with it the folder.
  for (const char* f : {"A.dat", "A.ind", "A.spc", "flag", "Z.dat"}) WriteFileBytes(folder / "rvk$bk" / f, "x");
  WriteFileBytes(folder / "A.dat", "new");
  FileSystem& ops = SystemFiles();
  TPreviousVersion prev(folder.string(), {"A"}, ops);
  prev.Purge();
  EXPECT_EQ(FilesIn(folder / "rvk$bk"), (std::map<std::string, std::string>{{"Z.dat", "x"}}));
  EXPECT_EQ(prev.Status().status, PrevStatus::None);
  // Purge deletes only the saved copies; the current A.dat is left as it is.
  EXPECT_EQ(ReadFileBytes(folder / "A.dat"), "new");
}

TEST(PreviousVersion, RestoreMovesBackWhatIsThere) {
  TempFolder tmp;
  const fs::path folder = tmp / "db.tav";
  fs::create_directories(folder / "rvk$bk");
  // An interrupted installation: the data file was moved and replaced, the
  // index not yet.
  WriteFileBytes(folder / "rvk$bk" / "A.dat", "old data");
  WriteFileBytes(folder / "rvk$bk" / "flag", "");
  WriteFileBytes(folder / "A.dat", "new data");
  WriteFileBytes(folder / "A.ind", "old index");
  FileSystem& ops = SystemFiles();
  // Partial, because A's index and space file and all of B are missing from rvk$bk.
  TPreviousVersion prev(folder.string(), {"A", "B"}, ops);
  EXPECT_EQ(prev.Status().status, PrevStatus::Partial);
  prev.Restore();
  // A.dat comes back from rvk$bk over the new one; A.ind stays as it was, having never been moved.
  EXPECT_EQ(FilesIn(folder), (std::map<std::string, std::string>{{"A.dat", "old data"}, {"A.ind", "old index"}}));
  EXPECT_FALSE(fs::exists(folder / "rvk$bk"));
}

// A previous version written before the flag listed the saved files cannot
// tell a space file that the reorganisation wrote for a record type that had
// none from an original one left in place by an interrupted installation:
// Restore keeps it. The check then finds that it does not fit the restored
// data, and asks for a reorganisation.
TEST(PreviousVersion, WithoutTheListASpaceFileLeftBesideRestoredFilesIsFlaggedByTheCheck) {
  TempFolder tmp;
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  // Person has no space file and a record at chunk 20, so the scan reports missing space and the
  // reorganisation writes a new .spc.
  db.Type("Person").Add(Record(1).Text(0, "Ann")).Add(Record(2).Text(0, "Bob").AtChunk(20)).NoSpaceFile();
  const fs::path folder = db.Write(tmp.Path());
  TDatabaseState state = ScannedState(folder);
  ASSERT_TRUE(state.MissingSpace);
  ASSERT_FALSE(state.HasErrors);
  FileSystem& ops = SystemFiles();
  ScriptedPrompter prompter;
  ASSERT_TRUE(ReorganiseInPlace(state, ops, prompter).ok) << prompter.Transcript();
  // The flag lists only the files saved; Person.spc did not exist before, so it is not among them.
  EXPECT_EQ(ReadFileBytes(folder / "rvk$bk" / "flag"), "Person.dat\r\nPerson.ind\r\n");
  // Emptying the flag leaves Restore with no list to go by.
  WriteFileBytes(folder / "rvk$bk" / "flag", "");

  TPreviousVersion prev = PreviousOf(folder, state, ops);
  EXPECT_EQ(prev.Status().status, PrevStatus::Partial) << "the old space file was never there";
  prev.Restore();
  // Restore keeps the space file that the reorganisation wrote for the packed data, which no
  // longer matches the restored data.
  EXPECT_TRUE(fs::exists(folder / "Person.spc"));
  const TDatabaseState restored = ScannedState(folder);
  EXPECT_FALSE(restored.HasErrors);
  EXPECT_TRUE(restored.HasWarnings);
  EXPECT_EQ(restored.Advice(), "Reorganise to clear space warnings");
}

TEST(Resize, BuildsANewDatabaseBesideTheOldOne) {
  TempFolder tmp;
  DatabaseBuilder db = ThreeTypes("Smith.tav");
  const fs::path folder = db.Write(tmp.Path());
  // lists.dat is copied into the resized database and Local.ini is not, as the expected name list
  // shows.
  WriteFileBytes(folder / "lists.dat", "lists");
  WriteFileBytes(folder / "Local.ini", "x=1");
  const auto before = FilesIn(folder);
  TDatabaseState state = ScannedState(folder);

  // The folder is split into its parent, with a trailing slash, and its name without the
  // extension; the new folder's extension comes from the size type, .tvm for 4.
  const ResizeName name = DefaultResizeName(folder.string());
  EXPECT_EQ(name.dbName, "Smith");
  EXPECT_EQ(fs::path(name.dirName), fs::path(tmp.Path().string() + "/"));
  const std::string target = NewDatabaseFolder(name, 4);
  EXPECT_EQ(fs::path(target), tmp / "Smith.tvm");

  FileSystem& ops = SystemFiles();
  ScriptedPrompter prompter;
  const RunOutcome outcome = ResizeInto(state, 4, target, ops, prompter);
  EXPECT_TRUE(outcome.started);
  EXPECT_TRUE(outcome.ok) << prompter.Transcript();
  // A resize only reads the old database: its files are unchanged and no previous-version folder
  // appears.
  EXPECT_EQ(FilesIn(folder), before);
  EXPECT_FALSE(fs::exists(folder / "rvk$bk"));

  const auto made = FilesIn(target);
  std::vector<std::string> names;
  for (const auto& [n, bytes] : made) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"Family.dat", "Family.ind", "Family.spc", "Person.dat", "Person.ind",
                                             "Person.spc", "Source.dat", "Source.ind", "Source.spc", "control.ged",
                                             "lists.dat"}));
  EXPECT_EQ(made.at("control.ged"), before.at("control.ged"));
  EXPECT_EQ(made.at("lists.dat"), "lists");
  RecordTypeBuilder source("Source", 144);
  source.Add(Record(5).Text(0, std::string(200, 's'))).IndexEntries(5);
  // Source's data is checked in the 144-byte chunk layout that size type 4 gets.
  EXPECT_EQ(made.at("Source.dat"), source.DataBytes());

  const TDatabaseState resized = ScannedState(target);
  EXPECT_EQ(resized.SizeType, 4);
  EXPECT_FALSE(resized.HasErrors);
  EXPECT_FALSE(resized.HasWarnings);
  // Every record type keeps its record count.
  for (int t = 0; t < 3; ++t) EXPECT_EQ(resized.RecordCount(t), state.RecordCount(t));
}

TEST(Resize, FolderThatCannotBeMadeStopsBeforeAnyRecordType) {
  TempFolder tmp;
  DatabaseBuilder db = ThreeTypes();
  const fs::path folder = db.Write(tmp.Path());
  TDatabaseState state = ScannedState(folder);
  state.Reorganised = true;
  FileSystem& ops = SystemFiles();
  ScriptedPrompter prompter;
  // The parent folder does not exist, so the new database folder cannot be made.
  const RunOutcome outcome = ResizeInto(state, 1, (tmp / "missing" / "oak.tvg").string(), ops, prompter);
  EXPECT_FALSE(outcome.started);
  EXPECT_TRUE(outcome.recordTypes.empty());
  EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Error in creating resized database: File not found (" +
                                                       (tmp / "missing" / "oak.tvg").string() + ")"});
  EXPECT_EQ(prompter.Notices()[0].help, 100);
  // A run that never started leaves the state as it was.
  EXPECT_TRUE(state.Reorganised);
}

TEST(Resize, NamesAndTheExistsMessage) {
  // A trailing slash and an upper-case extension are still taken apart, and only the last dot
  // starts the extension; NewDatabaseFolder adds a separator when dirName lacks one, even for an
  // empty name.
  EXPECT_EQ(DefaultResizeName("/data/Smith.tav").dirName, "/data/");
  EXPECT_EQ(DefaultResizeName("/data/Smith.TAV/").dbName, "Smith");
  EXPECT_EQ(DefaultResizeName("/data/my.family.tvg").dbName, "my.family");
  EXPECT_EQ(NewDatabaseFolder(ResizeName{"/data/", "Smith"}, 1), "/data/Smith.tvg");
  EXPECT_EQ(NewDatabaseFolder(ResizeName{"/data", ""}, 3), "/data/.tvj");
  EXPECT_EQ(DatabaseExistsText("/data/Smith.tvg"), "Database /data/Smith.tvg exists - please change");
  EXPECT_TRUE(IsAllowedDatabaseName("Smith (1) & Co-op_[x]^`@#$%!'"));
  // Refused: path separators, a dot, a colon, an asterisk, a byte above 127, a tab and a tilde.
  for (const char* bad : {"a/b", "a.b", "a\\b", "a:b", "..", "a*", "caf\xE9", "a\tb", "a~"})
    EXPECT_FALSE(IsAllowedDatabaseName(bad)) << bad;
}

TEST(SizeTable, CapacitiesAndTexts) {
  TRecData data;
  for (int i = 0; i < 1000; ++i) data.Add(0, 10);  // 1000 records of one chunk at every size
  for (int i = 0; i < 6554; ++i) data.Add(1, 16);  // 6554 chunks of 16
  // The third record type, Empty, gets no records, so its row shows zeros.
  TSizeTable table(data, {"Person", "Family", "Empty"}, 1);

  const char* captions[] = {"1 Mb", "3 Mb <<", "4 Mb", "6 Mb", "9 Mb"};
  for (int s = 0; s < 5; ++s) EXPECT_EQ(table.RadioCaption(s), captions[s]);

  const std::vector<SizeRow> rows = table.Rows(0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].records, "1000");
  EXPECT_EQ(rows[0].recordPercent, "3%");
  EXPECT_EQ(rows[1].data, "104 kb");
  EXPECT_EQ(rows[1].dataPercent, "10%");
  EXPECT_EQ(rows[2].records, "0");
  EXPECT_EQ(rows[2].recordPercent, "0%");
  EXPECT_EQ(rows[2].data, "0 kb");
  EXPECT_EQ(rows[2].dataPercent, "0%");
  EXPECT_TRUE(table.Fits(0));
  EXPECT_FALSE(table.ResizeAllowed(1));
  // Resize is allowed to size 0, which fits, but not to size 1, the size given to the table.
  EXPECT_TRUE(table.ResizeAllowed(0));
}

TEST(SizeTable, ARecordTypeTooBigForSmallChunks) {
  TRecData data;
  // 70000 chunks are too many at size 0, so C is the first type too big there; at size 1 it fits.
  for (int i = 0; i < 35000; ++i) data.Add(2, 20);  // 2 chunks of 16 each: 70000
  TSizeTable table(data, {"A", "B", "C"}, 4);
  EXPECT_FALSE(table.Fits(0));
  EXPECT_EQ(table.FirstTooBig(0), "C");
  EXPECT_TRUE(table.Rows(0)[2].tooBig);
  EXPECT_FALSE(table.ResizeAllowed(0));
  EXPECT_TRUE(table.ResizeAllowed(1));
}

}  // namespace
}  // namespace rav::test
