// A database copied from a disk that ignores letter case may name its files
// "person.dat", "CONTROL.GED" or "Lists.dat". Every part of the program finds
// them, keeps the names it found when it rewrites them, and refuses to choose
// between two names that differ only in case.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/database_open.h"
#include "backup/archive_names.h"
#include "backup/database_import.h"
#include "backup/list_entry.h"
#include "backup/restore.h"
#include "backup/zip_backup.h"
#include "backup_fixture.h"
#include "maintenance/previous_version.h"
#include "maintenance/rebuild_files.h"
#include "maintenance/reorganise_run.h"
#include "maintenance_fixture.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "support/checked_database.h"
#include "support/cli_run.h"
#include "support/folder_snapshot.h"
#include "support/local_date.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

using Renames = std::vector<std::pair<std::string, std::string>>;

// Builds a database folder, "oak.tav" by default, with record types Person and Place and two
// records each. Bob is placed at chunk 9 and Person has 200 index entries. Place's records have
// ids 1 and 4.
DatabaseBuilder People(const std::string& folder = "oak.tav") {
  DatabaseBuilder db(folder);
  db.Ged(GedText().Record("Person", {{"Name", "text"}}).Record("Place", {{"Name", "text"}}));
  db.Type("Person").Add(Record(1).Text(0, "Ann")).Add(Record(2).Text(0, "Bob").AtChunk(9)).IndexEntries(200);
  db.Type("Place").Add(Record(1).Text(0, "Leeds")).Add(Record(4).Text(0, "York"));
  return db;
}

void Rename(const fs::path& folder, const Renames& renames) {
  // Each pair is renamed in order inside the folder. fs::rename throws if a source name is absent,
  // so every "from" must match a name as written.
  for (const auto& [from, to] : renames) fs::rename(folder / from, folder / to);
}

// One fixed time is used for every archive, so archive names are the same in each test.
const std::tm kAnyTime = LocalDate(2026, 12, 16, 23);

// Shared renamings: Person's three files in lower case, Place's in upper case, control.ged in
// upper case and lists.dat capitalised.
const Renames kLowerPerson{{"Person.ind", "person.ind"}, {"Person.dat", "person.dat"}, {"Person.spc", "person.spc"}};
const Renames kUpperPlace{{"Place.ind", "PLACE.IND"}, {"Place.dat", "PLACE.DAT"}, {"Place.spc", "PLACE.SPC"}};
const Renames kUpperGed{{"control.ged", "CONTROL.GED"}};
const Renames kListsCapital{{"lists.dat", "Lists.dat"}};

struct NamesCase {
  const char* label;
  Renames renames;
};

// Each case changes the case of some files. The last one also mixes case inside a name, such as
// "person.DAT", and touches several kinds of file at once.
const NamesCase kNamesCases[] = {
    {"lower-case record-type files", kLowerPerson},
    {"upper-case record-type files", kUpperPlace},
    {"CONTROL.GED", kUpperGed},
    {"Lists.dat", kListsCapital},
    {"all at once",
     {{"Person.ind", "PERSON.ind"},
      {"Person.dat", "person.DAT"},
      {"Place.spc", "place.Spc"},
      {"control.ged", "Control.Ged"},
      {"lists.dat", "LISTS.DAT"}}},
};

// The check of a copy finds what the check of the database finds.
TEST(FileNameCase, CheckFindsEveryFileAndAsksForNoListsFile) {
  // The check of the unrenamed database is the reference: its messages, error and warning flags
  // and line listings must be matched by every renamed copy.
  CheckedDatabase original(People(), {.expert = true, .showAll = true});
  ASSERT_EQ(original.status, OpenStatus::Scanned);
  for (const NamesCase& c : kNamesCases) {
    SCOPED_TRACE(c.label);
    CheckedDatabase checked(People(), {.expert = true, .showAll = true});
    Rename(checked.folder, c.renames);
    const std::set<std::string> before = NamesIn(checked.folder);
    // Clearing the prompter leaves only the recheck's messages for the comparison below.
    checked.prompter.Clear();
    ASSERT_EQ(checked.Recheck(), OpenStatus::Scanned) << checked.prompter.Transcript();
    EXPECT_EQ(checked.prompter.Texts(), original.prompter.Texts());
    EXPECT_EQ(checked.state.HasErrors, original.state.HasErrors);
    EXPECT_EQ(checked.state.HasWarnings, original.state.HasWarnings);
    EXPECT_FALSE(checked.state.MissingSpace);
    for (int recType : {0, 1}) {
      EXPECT_EQ(checked.Lines(recType), original.Lines(recType));
      // Each of the two record types must still show its two records after the renames.
      EXPECT_EQ(checked.Sheet(recType).Counts().records, 2);
    }

    // The lists file is found whatever its case, so no question is asked. The names on disk stay
    // as they were, so the check renames nothing.
    EXPECT_FALSE(CheckListsFile(checked.folder.string(), checked.prompter));
    EXPECT_TRUE(checked.prompter.Questions().empty());
    EXPECT_EQ(NamesIn(checked.folder), before);
  }
}

// Two names that differ only in case, and what each part of the program
// must say of them: the check reports them, every writer refuses.
struct TwinCase {
  const char* label;
  std::string original;
  std::string twin;
};

// One twin for each kind of file. The twin is a copy of the original under a name that differs
// only in letter case.
const TwinCase kTwinCases[] = {
    {"data file", "Person.dat", "person.dat"},  {"index file", "Place.ind", "PLACE.IND"},
    {"space file", "Person.spc", "Person.SPC"}, {"control.ged", "control.ged", "CONTROL.GED"},
    {"lists.dat", "lists.dat", "Lists.dat"},
};

bool NamesBoth(const std::string& text, const TwinCase& c) {
  // find is case-sensitive, so this holds only when the text spells both names exactly, such as
  // "Person.dat" and "person.dat".
  return text.find(c.original) != std::string::npos && text.find(c.twin) != std::string::npos;
}

bool SaidNamingBoth(const ScriptedPrompter& prompter, const TwinCase& c) {
  // A single recorded message must carry both names; one name in each of two messages does not
  // count.
  for (const std::string& text : prompter.Texts())
    if (NamesBoth(text, c)) return true;
  return false;
}

fs::path WithTwin(const fs::path& parent, const TwinCase& c) {
  // Writes a fresh database under parent and copies the original file to the twin name, so both
  // names exist with the same bytes.
  const fs::path folder = People().Write(parent);
  fs::copy_file(folder / c.original, folder / c.twin);
  return folder;
}

TEST(FileNameCase, CheckReportsTwinsNamingBoth) {
  for (const TwinCase& c : kTwinCases) {
    SCOPED_TRACE(c.label);
    TempFolder tmp;
    const fs::path folder = WithTwin(tmp.Path(), c);
    const auto before = FolderContents(folder);
    TDatabaseState state;
    ScriptedPrompter prompter;
    const OpenStatus status = OpenAndScan(state, folder.string(), prompter);
    // A lists.dat twin does not stop the scan. It must instead make CheckListsFile throw an error
    // naming both before any question is asked.
    if (c.original == "lists.dat") {
      EXPECT_EQ(status, OpenStatus::Scanned);
      try {
        CheckListsFile(folder.string(), prompter);
        ADD_FAILURE() << "the lists.dat question was asked";
      } catch (const Error& e) {
        EXPECT_TRUE(NamesBoth(e.what(), c)) << e.what();
      }
    } else {
      // For a record-type or control.ged twin, the open must fail or record errors, and some
      // message must name both files.
      EXPECT_TRUE(status == OpenStatus::Unreadable || state.HasErrors);
      EXPECT_TRUE(SaidNamingBoth(prompter, c)) << prompter.Transcript();
    }
    // An empty difference shows the check wrote, renamed and removed nothing.
    EXPECT_EQ(Differences(FolderContents(folder), before), std::vector<std::string>{});
  }
}

TEST(FileNameCase, WritersRefuseTwinsNamingBothAndChangeNothing) {
  TempFolder tmp;
  const fs::path backups = tmp / "backups";
  fs::create_directories(backups);
  // A good archive, made from a copy without twins, serves as the restore source in every case.
  const std::string archive = SaveAsZip(People().Write(tmp / "made").string(), backups.string(), '-', kAnyTime);
  for (const TwinCase& c : kTwinCases) {
    SCOPED_TRACE(c.label);
    TempFolder work;
    const fs::path folder = WithTwin(work.Path(), c);
    const auto before = FolderContents(folder);

    // Backup must refuse with an error naming both. Restore must throw too instead of returning
    // any result.
    try {
      SaveAsZip(folder.string(), backups.string(), '-', kAnyTime);
      ADD_FAILURE() << "backed up";
    } catch (const Error& e) {
      EXPECT_TRUE(NamesBoth(e.what(), c)) << e.what();
    }
    ScriptedPrompter prompter;
    try {
      const RestoreResult result = RestoreFromArchive(folder.string(), archive, false, prompter);
      ADD_FAILURE() << "restored: " << static_cast<int>(result) << prompter.Transcript();
    } catch (const Error& e) {
      EXPECT_TRUE(NamesBoth(e.what(), c)) << e.what();
    }
    // After both refusals the folder is unchanged and no temporary folder is left in it.
    EXPECT_EQ(Differences(FolderContents(folder), before), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(folder / kTempFolderName));
  }
}

TEST(FileNameCase, ReorganiseAndResizeRefuseRecordTypeTwins) {
  for (const TwinCase& c : kTwinCases) {
    if (c.original == "control.ged") continue;  // the database does not open
    SCOPED_TRACE(c.label);
    TempFolder tmp;
    const fs::path folder = WithTwin(tmp.Path(), c);
    const auto before = FolderContents(folder);
    TDatabaseState state = ScannedState(folder);
    ScriptedPrompter prompter;
    // A lists.dat twin is tried only with resize. Reorganise is run only for record-type twins and
    // must neither start nor leave a previous-version folder.
    const bool recordType = c.original != "lists.dat";
    if (recordType) {
      EXPECT_FALSE(ReorganiseInPlace(state, SystemFiles(), prompter).started);
      EXPECT_TRUE(SaidNamingBoth(prompter, c)) << prompter.Transcript();
      EXPECT_FALSE(fs::exists(folder / kPrevFolderName));
    }
    prompter.Clear();
    // Resize must refuse before creating oak.tvg, so that folder must not exist afterwards.
    EXPECT_FALSE(ResizeInto(state, 1, (tmp / "oak.tvg").string(), SystemFiles(), prompter).started);
    EXPECT_TRUE(SaidNamingBoth(prompter, c)) << prompter.Transcript();
    EXPECT_EQ(Differences(FolderContents(folder), before), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(tmp / "oak.tvg"));
  }
}

TEST(FileNameCase, ReorganiseKeepsTheNamesOnDiskAndRestoreGivesBackTheFolder) {
  TempFolder tmp;
  auto db = People();
  // Place is written without a space file. Reorganise creates it under the default name
  // "Place.spc", while every file it found keeps its case.
  db.Type("Place").NoSpaceFile();
  const fs::path folder = db.Write(tmp.Path());
  Rename(folder, kLowerPerson);
  Rename(folder, {{"Place.ind", "PLACE.IND"}, {"Place.dat", "PLACE.DAT"}});
  Rename(folder, kUpperGed);
  const auto before = FolderContents(folder);

  TDatabaseState state = ScannedState(folder);
  ScriptedPrompter prompter;
  ASSERT_TRUE(ReorganiseInPlace(state, SystemFiles(), prompter).ok) << prompter.Transcript();
  EXPECT_EQ(NamesIn(folder), (std::set<std::string>{"CONTROL.GED", "lists.dat", "person.dat", "person.ind",
                                                    "person.spc", "PLACE.DAT", "PLACE.IND", "Place.spc", "rvk$bk"}));
  // The previous-version folder holds "flag" and the record-type files as they were found.
  // Place.spc is absent, since there was none before.
  EXPECT_EQ(NamesIn(folder / kPrevFolderName),
            (std::set<std::string>{"flag", "person.dat", "person.ind", "person.spc", "PLACE.DAT", "PLACE.IND"}));
  TPreviousVersion prev(folder.string(), {"Person", "Place"}, SystemFiles());
  EXPECT_EQ(prev.Status().status, PrevStatus::Complete);

  // Restore gives back exactly the folder as it was before the reorganise. This removes the
  // Place.spc it made and the previous-version folder.
  prev.Restore();
  EXPECT_EQ(Differences(FolderContents(folder), before), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(folder / kPrevFolderName));
}

TEST(FileNameCase, PreviousVersionFromAWindowsCopyIsFoundWhateverItsCase) {
  TempFolder tmp;
  const fs::path folder = People().Write(tmp.Path());
  const auto before = FolderContents(folder);
  TDatabaseState state = ScannedState(folder);
  ScriptedPrompter prompter;
  ASSERT_TRUE(ReorganiseInPlace(state, SystemFiles(), prompter).ok) << prompter.Transcript();
  // As a copy from Windows may name them.
  fs::rename(folder / "rvk$bk" / "Person.dat", folder / "rvk$bk" / "PERSON.DAT");
  fs::rename(folder / "rvk$bk" / "flag", folder / "rvk$bk" / "FLAG");
  fs::rename(folder / "rvk$bk", folder / "RVK$BK");

  TPreviousVersion prev(folder.string(), {"Person", "Place"}, SystemFiles());
  EXPECT_EQ(prev.Status().status, PrevStatus::Complete);
  TDatabaseState again = ScannedState(folder);
  // The renamed previous version still blocks a second reorganise.
  EXPECT_FALSE(ReorganiseInPlace(again, SystemFiles(), prompter).ok);  // "Previous back-up exists"
  prev.Restore();
  // Restore must work through the upper-case names and leave none of them behind.
  EXPECT_FALSE(fs::exists(folder / "RVK$BK"));
  EXPECT_FALSE(fs::exists(folder / "PERSON.DAT"));
  EXPECT_EQ(Differences(FolderContents(folder), before), std::vector<std::string>{});
}

TEST(FileNameCase, ResizeKeepsTheNamesOnDisk) {
  TempFolder tmp;
  const fs::path folder = People().Write(tmp.Path());
  Rename(folder, kLowerPerson);
  Rename(folder, kUpperGed);
  Rename(folder, kListsCapital);
  TDatabaseState state = ScannedState(folder);
  ScriptedPrompter prompter;
  const fs::path resized = tmp / "oak.tvg";
  ASSERT_TRUE(ResizeInto(state, 1, resized.string(), SystemFiles(), prompter).ok) << prompter.Transcript();
  // The resized database carries the source's names on disk. Place's files keep the case in which
  // they were written.
  EXPECT_EQ(NamesIn(resized), (std::set<std::string>{"CONTROL.GED", "Lists.dat", "person.dat", "person.ind",
                                                     "person.spc", "Place.dat", "Place.ind", "Place.spc"}));
}

// A back-up made before the database went through Windows, restored into
// the copy: each file replaces the one of its name whatever its case.
TEST(FileNameCase, RestoreReplacesFilesUnderTheirNamesOnDisk) {
  TempFolder tmp;
  const fs::path backups = tmp / "backups";
  fs::create_directories(backups);
  // Two databases with the same record types: "made" carries the content tag "a" and is archived,
  // while the renamed target carries "b".
  const fs::path made = WriteDatabase(tmp / "made", "oak.tav", {"Person", "Place"}, "a");
  const auto archived = FolderContents(made);
  const std::string archive = SaveAsZip(made.string(), backups.string(), '-', kAnyTime);

  const fs::path folder = WriteDatabase(tmp.Path(), "oak.tav", {"Person", "Place"}, "b");
  const Renames renames{{"Person.dat", "person.dat"},
                        {"Person.ind", "PERSON.IND"},
                        {"control.ged", "Control.ged"},
                        {"lists.dat", "LISTS.DAT"}};
  Rename(folder, renames);
  const std::set<std::string> names = NamesIn(folder);
  ScriptedPrompter prompter;
  ASSERT_EQ(RestoreFromArchive(folder.string(), archive, false, prompter), RestoreResult::Restored)
      << prompter.Transcript();
  std::set<std::string> after = NamesIn(folder);
  // Apart from "rvk$undo", the restore leaves exactly the names the folder had.
  after.erase("rvk$undo");  // what the restore replaced, to take it back
  EXPECT_EQ(after, names);
  std::map<std::string, std::string> expected = archived;
  // Each renamed name takes the archived bytes of its original name; for example,
  // expected["person.dat"] gets the bytes archived as "Person.dat".
  for (const auto& [from, to] : renames) {
    expected[to] = expected[from];
    expected.erase(from);
  }
  EXPECT_EQ(Differences(FolderContents(folder), expected), std::vector<std::string>{});
}

TEST(FileNameCase, BackupStoresFilesFoundWhateverTheirCase) {
  TempFolder tmp;
  // LOCAL.INI, an extra file in the folder, is backed up as well, under the name found.
  const fs::path folder = People().File("LOCAL.INI", "[x]\r\n").Write(tmp.Path());
  Rename(folder, kLowerPerson);
  Rename(folder, kUpperGed);
  Rename(folder, kListsCapital);
  std::set<std::string> sources;
  // The last component of DiskPath is the name on disk from which each item is read.
  for (const ArchiveItem& item : BackupItems(folder.string())) sources.insert(LastComponent(item.DiskPath));
  EXPECT_EQ(sources, (std::set<std::string>{"CONTROL.GED", "Lists.dat", "LOCAL.INI", "person.dat", "person.ind",
                                            "person.spc", "Place.dat", "Place.ind", "Place.spc"}));
}

TEST(FileNameCase, ImportRefusesADataFolderHoldingTwins) {
  TempFolder tmp;
  const fs::path backups = tmp / "backups";
  fs::create_directories(backups);
  const std::string archive = SaveAsZip(People().Write(tmp / "made").string(), backups.string(), '-', kAnyTime);
  const fs::path data = tmp / "data";
  // "oak.tav" and "OAK.tav" differ only in case. The import must refuse with both names, leave the
  // data folder as it was and leave no "Temp" folder.
  fs::create_directories(data / "oak.tav");
  fs::create_directories(data / "OAK.tav");
  ScriptedPrompter prompter;
  try {
    AddDatabaseFromZip(archive, data.string(), (tmp / "Temp").string(), prompter);
    ADD_FAILURE() << "imported";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("oak.tav"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("OAK.tav"), std::string::npos) << e.what();
  }
  EXPECT_EQ(NamesIn(data), (std::set<std::string>{"OAK.tav", "oak.tav"}));
  EXPECT_FALSE(fs::exists(tmp / "Temp"));
}

// The archive of a database is restorable into it whatever the letter case
// of either name, in any script.
TEST(FileNameCase, RestoreVerdictIgnoresTheCaseOfLettersOutsideAscii) {
  struct Case {
    const char* open;
    const char* archived;
    bool restorable;
  };
  const Case cases[] = {
      {"oak.tav", "OAK.TAV", true}, {"Müller.tav", "MÜLLER.tav", true},  {"ørsted.tvg", "Ørsted.TVG", true},
      {"Ζωή.tav", "ΖΩΉ.tav", true}, {"Müller.tav", "Muller.tav", false}, {"Müller.tav", "Müller.tvg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archived);
    // The entry name is the archived name, then the date part, then ".zip". Restore is enabled
    // only when it matches the open folder's last component with case ignored, including in Greek
    // and other non-ASCII letters.
    const std::string entry = std::string(c.archived) + ArchiveDatePart(kAnyTime, '-') + ".zip";
    // "Muller" differs from "Müller" by a letter, not by case, and ".tvg" differs from ".tav", so
    // both are refused.
    EXPECT_EQ(DisplayListEntry(entry, std::string("/data/") + c.open, false).Verdict.RestoreEnabled, c.restorable);
  }
}

TEST(FileNameCase, RecordTypesNamedOutsideAsciiAreBackedUp) {
  TempFolder tmp;
  const fs::path folder = WriteDatabase(tmp.Path(), "oak.tav", {"Person", "Übung"});
  std::set<std::string> stored;
  for (const ArchiveItem& item : BackupItems(folder.string())) stored.insert(item.StoredName);
  // Stored names join the database folder and the record-type file with a backslash, and "Übung"
  // keeps its letters.
  for (const char* name : {"oak.tav\\Übung.dat", "oak.tav\\Übung.ind", "oak.tav\\Übung.spc"})
    EXPECT_EQ(stored.count(name), 1u) << name;
}

// Runs the program at RAVKIT_CLI_PATH with the given arguments and collects its status and output.
CliOutcome RunCli(const std::vector<std::string>& args) { return RunProgram(RAVKIT_CLI_PATH, args); }

// What a user tries on a copy from Windows, in the order a user would.
TEST(FileNameCase, CommandLineOnAWindowsCopy) {
  TempFolder tmp;
  const fs::path folder = People().Write(tmp.Path());
  Rename(folder, kLowerPerson);
  Rename(folder, kUpperGed);
  Rename(folder, kListsCapital);
  const std::string path = folder.string();
  const std::string backups = (tmp / "backups").string();
  fs::create_directories(backups);

  const fs::path plain = People().Write(tmp / "plain");
  // The run on an unrenamed copy is the reference. The renamed copy must report the same status,
  // record types and messages, and must find its lists file.
  const CliOutcome expected = RunCli({"check", plain.string(), "--expert", "--all", "--json"});
  CliOutcome run = RunCli({"check", path, "--expert", "--all", "--json"});
  EXPECT_EQ(run.status, expected.status) << run.err;
  EXPECT_EQ(run.json()["lists_dat"], true);
  EXPECT_EQ(run.json()["record_types"], expected.json()["record_types"]);
  EXPECT_EQ(run.json()["messages"], expected.json()["messages"]);
  run = RunCli({"show", path, "Person", "2", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.json()["rows"][0]["text"], "Bob");
  // Bob, record 2 of Person, is erased before the backup, so the archive holds Person with one
  // record.
  run = RunCli({"erase", path, "Person", "2", "--yes"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = RunCli({"reorganise", path});
  EXPECT_EQ(run.status, 0) << run.err;
  run = RunCli({"backup", path, "--to", backups, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string archive = run.json()["archive"];
  run = RunCli({"previous", path, "--purge"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The restore keeps every name as found on disk and adds "rvk$undo". The final check sees the
  // single record the archive held.
  run = RunCli({"restore", archive, path});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(NamesIn(folder), (std::set<std::string>{"CONTROL.GED", "Lists.dat", "person.dat", "person.ind",
                                                    "person.spc", "Place.dat", "Place.ind", "Place.spc", "rvk$undo"}));
  run = RunCli({"check", path, "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.json()["record_types"][0]["records"], 1);
}

TEST(FileNameCase, CommandLineSaysWhichTwoNamesItCannotChooseBetween) {
  TempFolder tmp;
  const TwinCase c = kTwinCases[0];
  const fs::path folder = WithTwin(tmp.Path(), c);
  const std::string path = folder.string();
  fs::create_directories(tmp / "backups");
  const auto before = FolderContents(folder);
  struct Step {
    std::vector<std::string> args;
    int status;
  };
  // Each command must end with the status given, 2 or 3 for reorganise, and name both twins on
  // stderr. Afterwards the folder must be unchanged and the backups folder still empty.
  const Step steps[] = {
      {{"check", path}, 2},
      {{"show", path, "Person", "1"}, 2},
      {{"erase", path, "Person", "1", "--yes"}, 2},
      {{"reorganise", path}, 3},
      {{"backup", path, "--to", (tmp / "backups").string()}, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.args[0]);
    const CliOutcome run = RunCli(step.args);
    EXPECT_EQ(run.status, step.status) << run.err;
    EXPECT_TRUE(NamesBoth(run.err, c)) << run.err;
  }
  EXPECT_EQ(Differences(FolderContents(folder), before), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_empty(tmp / "backups"));
}

}  // namespace
}  // namespace rav::test
