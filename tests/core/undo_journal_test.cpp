// The undo journal: every journalled change taken back to the byte, refusals
// after a later edit, failures at every step, and settling after a crash.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <random>

#include "app/database_open.h"
#include "app/interrupted_changes.h"
#include "backup/restore.h"
#include "backup/zip_backup.h"
#include "backup_fixture.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"
#include "records/index_file.h"
#include "records/record_repair.h"
#include "support/checked_database.h"
#include "support/failing_file_system.h"
#include "support/local_date.h"
#include "undo/journalled_change.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

// Every file and folder of the database, with its bytes and time, leaving
// out the journal itself.
std::map<std::string, std::string> DatabaseFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : FolderSnapshot(folder)) {
    if (name.rfind("rvk$undo", 0) == 0) continue;
    std::string entry = bytes;
    if (name.back() != '/') {
      const auto time = fs::last_write_time(folder / name).time_since_epoch().count();
      entry += "@" + std::to_string(time);
    }
    files[name] = entry;
  }
  return files;
}

Record Person(int rin) { return Record(rin).Text(0, "Person " + std::to_string(rin)); }

// Person 1, 2 and 3 indexed; a deleted-marked copy of 2 lies between 1 and 2.
DatabaseBuilder People() {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}).Line("1 SIZE 40"));
  db.Type("Person").Add(Person(1)).Lost(Person(2).Text(0, "old").Deleted()).Add(Person(2)).Add(Person(3));
  return db;
}

const std::tm kAnyTime = LocalDate(2025, 3, 14);

struct NoView : RepairView {};

class Undo : public ::testing::Test {
 public:
  std::string Folder() const { return checked_.folder.string(); }

  RepairOutcome Erase(int rin, FileSystem& files = SystemFiles()) {
    checked_.prompter.Answer(Button::Ok);
    TRecordRepair repair(checked_.Sheet(0), checked_.state, checked_.prompter, view_, files);
    return repair.EraseRecord(checked_.Sheet(0).IndexEntry(rin) * 16, rin);
  }
  RepairOutcome UseSpare(FileSystem& files = SystemFiles()) {
    int64_t spare = -1;
    for (const TRecordRow& row : checked_.RowsOf(0))
      if (row.status == "spare") spare = row.key;
    checked_.prompter.Answer(Button::Ok).Answer(Button::Yes);
    TRecordRepair repair(checked_.Sheet(0), checked_.state, checked_.prompter, view_, files);
    return repair.UseSpareRecord(spare, 2);
  }
  void RecreateLists() {
    fs::remove(checked_.folder / "lists.dat");  // gone, as Kinhold can leave it
    checked_.prompter.Answer(Button::Yes);
    ASSERT_TRUE(CheckListsFile(Folder(), checked_.prompter));
  }
  RestoreResult Restore(bool controlGedOnly) {
    const fs::path made = checked_.tmp / "made";
    fs::create_directories(made);
    const fs::path other = WriteDatabase(made, "oak.tav", {"Person"}, "new");
    const std::string archive = SaveAsZip(other.string(), made.string(), '-', kAnyTime);
    return RestoreFromArchive(Folder(), archive, controlGedOnly, checked_.prompter);
  }
  // A restore of control.ged and a picture in folders the database lacks.
  RestoreResult RestoreWithFolders() {
    const fs::path made = checked_.tmp / "pictures";
    fs::create_directories(made);
    WriteFileBytes(made / "control.ged", ReadFileBytes(checked_.folder / "control.ged"));
    WriteFileBytes(made / "p.jpg", "picture");
    const std::string archive = (checked_.tmp / "pictures.zip").string();
    WriteArchive(archive, {{"oak.tav\\control.ged", (made / "control.ged").string()},
                           {"oak.tav\\Pictures\\Old\\p.jpg", (made / "p.jpg").string()}});
    return RestoreFromArchive(Folder(), archive, false, checked_.prompter);
  }
  UndoResult UndoNewest() { return UndoJournal(Folder()).UndoNewest(); }

  CheckedDatabase checked_{People(), {.expert = true}};
  NoView view_;
};

TEST_F(Undo, EachChangeIsTakenBackToTheByteAndTheTime) {
  struct Change {
    std::string name;
    std::function<void(Undo&)> prepare, change;
  };
  const std::function<void(Undo&)> nothing = [](Undo&) {};
  const std::vector<Change> changes = {
      {"erase", nothing, [](Undo& t) { EXPECT_EQ(t.Erase(3), RepairOutcome::Written); }},
      {"use spare", nothing, [](Undo& t) { EXPECT_EQ(t.UseSpare(), RepairOutcome::Written); }},
      {"lists.dat", [](Undo& t) { fs::remove(t.checked_.folder / "lists.dat"); }, [](Undo& t) { t.RecreateLists(); }},
      {"restore", nothing, [](Undo& t) { EXPECT_EQ(t.Restore(false), RestoreResult::Restored); }},
      {"restore control.ged", nothing, [](Undo& t) { EXPECT_EQ(t.Restore(true), RestoreResult::Restored); }},
      {"restore into new folders", nothing,
       [](Undo& t) { EXPECT_EQ(t.RestoreWithFolders(), RestoreResult::Restored); }},
  };
  for (const auto& [name, prepare, change] : changes) {
    prepare(*this);
    const auto before = DatabaseFiles(checked_.folder);
    change(*this);
    EXPECT_NE(DatabaseFiles(checked_.folder), before) << name;
    ASSERT_EQ(UndoJournal(Folder()).List().size(), 1u) << name;
    const UndoResult result = UndoNewest();
    EXPECT_EQ(result.Outcome, UndoOutcome::Undone) << name << ": " << result.Message;
    EXPECT_EQ(DatabaseFiles(checked_.folder), before) << name;
    EXPECT_TRUE(UndoJournal(Folder()).List().empty()) << name;
    EXPECT_TRUE(FolderSnapshot(checked_.folder / "rvk$undo").empty()) << name;
  }
  EXPECT_EQ(UndoNewest().Outcome, UndoOutcome::Nothing);
}

TEST_F(Undo, NewestFirstAndOnlyTheLastTwentyKept) {
  const auto before = DatabaseFiles(checked_.folder);
  EXPECT_EQ(Erase(1), RepairOutcome::Written);
  EXPECT_EQ(Erase(2), RepairOutcome::Written);
  auto list = UndoJournal(Folder()).List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Rin, 2);
  EXPECT_EQ(list[0].RecordType, "Person");
  EXPECT_EQ(list[0].Kind, ChangeKind::Erase);
  EXPECT_EQ(UndoNewest().Outcome, UndoOutcome::Undone);
  EXPECT_EQ(UndoNewest().Outcome, UndoOutcome::Undone);
  EXPECT_EQ(DatabaseFiles(checked_.folder), before);

  for (int i = 0; i < 11; ++i) {
    RecreateLists();
    EXPECT_EQ(Restore(true), RestoreResult::Restored);
  }
  list = UndoJournal(Folder()).List();
  ASSERT_EQ(list.size(), kUndoChangesKept);
  EXPECT_EQ(list.front().Kind, ChangeKind::RestoreControlGed);
  EXPECT_EQ(list.front().Number, 22);  // numbering starts again in an empty journal
  EXPECT_EQ(list.back().Number, 3);    // the first two went
  EXPECT_EQ(list.back().Kind, ChangeKind::ListsFile);
}

TEST_F(Undo, RefusedAfterALaterEditNamingTheFile) {
  EXPECT_EQ(Erase(3), RepairOutcome::Written);
  const fs::path index = checked_.folder / "Person.ind";
  std::string bytes = ReadFileBytes(index);
  bytes[0] = '\x07';  // Kinhold wrote another entry since
  WriteFileBytes(index, bytes);
  const auto edited = DatabaseFiles(checked_.folder);
  const UndoResult result = UndoNewest();
  EXPECT_EQ(result.Outcome, UndoOutcome::Refused);
  EXPECT_EQ(result.Message, "Person.ind has changed since the repair of RIN 3");
  EXPECT_EQ(DatabaseFiles(checked_.folder), edited);
  EXPECT_EQ(UndoJournal(Folder()).List().size(), 1u);

  // A restore is refused the same way once a restored file was touched.
  fs::remove_all(checked_.folder / "rvk$undo");
  EXPECT_EQ(Restore(false), RestoreResult::Restored);
  WriteFileBytes(checked_.folder / "control.ged", ReadFileBytes(checked_.folder / "control.ged") + "0 TRLR\r\n");
  EXPECT_EQ(UndoNewest().Message, "control.ged has changed since the restore");
}

TEST_F(Undo, TheJournalIsNoRecordTypeNoBackupEntryAndNoRestoreTarget) {
  EXPECT_EQ(Erase(3), RepairOutcome::Written);
  // Names that a careless pattern could take for database files.
  WriteFileBytes(checked_.folder / "rvk$undo" / "Person.ind", "xx");
  EXPECT_EQ(CountIndexFiles(Folder()), 1);
  EXPECT_EQ(ListRecordTypes(Folder()), std::vector<std::string>{"Person"});
  for (const ArchiveItem& item : BackupItems(Folder()))
    EXPECT_EQ(item.StoredName.find("rvk$undo"), std::string::npos) << item.StoredName;
  EXPECT_EQ(checked_.Recheck(), OpenStatus::Scanned);
  EXPECT_EQ(checked_.sheets.size(), 1u);
  EXPECT_FALSE(checked_.state.HasErrors);
  fs::remove(checked_.folder / "rvk$undo" / "Person.ind");

  // An archive that carries a journal of its own does not replace this one.
  const fs::path made = checked_.tmp / "hostile";
  fs::create_directories(made / "oak.tav" / "rvk$undo" / "000001");
  WriteFileBytes(made / "oak.tav" / "rvk$undo" / "000001" / "change", "forged");
  WriteFileBytes(made / "oak.tav" / "control.ged", ReadFileBytes(checked_.folder / "control.ged"));
  const std::string archive = (checked_.tmp / "hostile.zip").string();
  WriteArchive(archive,
               {{"oak.tav\\control.ged", (made / "oak.tav" / "control.ged").string()},
                {"oak.tav\\rvk$undo\\000001\\change", (made / "oak.tav" / "rvk$undo" / "000001" / "change").string()}});
  EXPECT_EQ(RestoreFromArchive(Folder(), archive, false, checked_.prompter), RestoreResult::Restored);
  const auto list = UndoJournal(Folder()).List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Kind, ChangeKind::Erase);
}

// A failure at any step of a change leaves the folder as it was or the
// change done and journalled; in either case what the journal holds undoes
// to the original bytes.
TEST_F(Undo, AFailureAtAnyStepOfAChangeOrAnUndoLosesNothing) {
  const auto original = DatabaseFiles(checked_.folder);
  const std::string index = ReadFileBytes(checked_.folder / "Person.ind");
  const std::string data = ReadFileBytes(checked_.folder / "Person.dat");
  auto reset = [&] {
    fs::remove_all(checked_.folder / "rvk$undo");
    WriteFileBytes(checked_.folder / "Person.ind", index);
    WriteFileBytes(checked_.folder / "Person.dat", data);
  };
  // Bytes and times of every file before the change, taken afresh for each run.
  std::map<std::string, std::string> before;
  int runs = 0;
  ForEachFault(
      [&] {
        reset();
        checked_.Sheet(0).ReScan();
        before = DatabaseFiles(checked_.folder);
      },
      [&](FileSystem& files) { UseSpare(files); },
      [&](const FaultRun& run) {
        ++runs;
        const std::string where = std::string(StepName(run.Step)) + " " + std::to_string(run.Count);
        SettleUndoJournal(Folder(), checked_.prompter);
        const auto list = UndoJournal(Folder()).List();
        if (!list.empty()) {
          EXPECT_EQ(UndoNewest().Outcome, UndoOutcome::Undone) << where;
        }
        EXPECT_EQ(DatabaseFiles(checked_.folder), before) << where;
      });
  EXPECT_GT(runs, 10);

  ForEachFault(
      [&] {
        reset();
        checked_.Sheet(0).ReScan();
        before = DatabaseFiles(checked_.folder);
        ASSERT_EQ(UseSpare(), RepairOutcome::Written);
      },
      [&](FileSystem& files) {
        const UndoResult result = UndoJournal(Folder(), files).UndoNewest();
        if (result.Outcome != UndoOutcome::Undone) throw Error(result.Message);
      },
      [&](const FaultRun& run) {
        const std::string where = std::string(StepName(run.Step)) + " " + std::to_string(run.Count);
        SettleUndoJournal(Folder(), checked_.prompter);
        if (!UndoJournal(Folder()).List().empty()) {
          EXPECT_EQ(UndoNewest().Outcome, UndoOutcome::Undone) << where;
        }
        EXPECT_EQ(DatabaseFiles(checked_.folder), before) << where;
      });
  reset();
  EXPECT_EQ(DatabaseFiles(checked_.folder).size(), original.size());
}

// An erase and a lists.dat re-creation, failed at every step: the failure
// names its file, and once the journal is settled the database holds its
// bytes as before or the change undoes to them, with no file left over.
TEST_F(Undo, AFailureAtAnyStepOfAnEraseOrAListsRecreationLosesNothing) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::function<void(FileSystem&)> change;
  };
  const Case cases[] = {
      {"erase", [] {},
       [&](FileSystem& files) {
         if (Erase(3, files) != RepairOutcome::Written) throw Error(checked_.prompter.Log().back().text);
       }},
      {"lists.dat re-creation", [&] { fs::remove(checked_.folder / "lists.dat"); },
       [&](FileSystem& files) {
         checked_.prompter.Answer(Button::Yes);
         CheckListsFile(Folder(), checked_.prompter, nullptr, files);
       }},
  };
  auto snapshot = [&] {
    auto files = FolderSnapshot(checked_.folder);
    std::erase_if(files, [](const auto& entry) { return entry.first.rfind("rvk$undo", 0) == 0; });
    return files;
  };
  const auto pristine = FolderSnapshot(checked_.folder);
  for (const Case& c : cases) {
    auto reset = [&] {
      // In place: the sheet keeps its files open.
      for (const auto& entry : fs::directory_iterator(checked_.folder))
        if (!pristine.count(entry.path().filename().string())) fs::remove_all(entry.path());
      for (const auto& [name, bytes] : pristine) WriteFileBytes(checked_.folder / name, bytes);
      c.setUp();
      checked_.Sheet(0).ReScan();
    };
    reset();
    const auto original = snapshot();
    int failures = 0;
    ForEachFault(reset, c.change, [&](const FaultRun& run) {
      const std::string where = std::string(c.name) + ", " + StepName(run.Step) + " " + std::to_string(run.Count);
      if (!run.Message.empty()) {
        ++failures;
        EXPECT_NE(run.Message.find(run.Path), std::string::npos) << where << ": " << run.Message;
      }
      SettleUndoJournal(Folder(), checked_.prompter);
      if (!UndoJournal(Folder()).List().empty()) {
        EXPECT_EQ(UndoNewest().Outcome, UndoOutcome::Undone) << where;
      }
      EXPECT_EQ(snapshot(), original) << where;
    });
    EXPECT_GT(failures, 5) << c.name;
  }
}

// A change shaped like a use-spare: an index entry and a data byte together.
void IndexAndDataChange(UndoJournal& journal) {
  const std::string data = ReadWholeFile(SystemFiles(), JoinPath(journal.DatabaseFolder(), "Person.dat"));
  JournalledChange change(journal, ChangeKind::UseSpare, "Person", 1);
  change.Patch("Person.ind", 0, std::string(2, '\xFF'));
  change.Patch("Person.dat", 3, std::string(1, static_cast<char>(data.at(3) ^ 0x80)));
  change.Begin();
  change.ApplyPatch(0);
  change.ApplyPatch(1);
  change.Finish();
}

void ListsChange(UndoJournal& journal) {
  const std::string bytes = "lists of Kinhold";
  JournalledChange change(journal, ChangeKind::ListsFile);
  change.Whole("lists.dat", false, bytes);
  change.Begin();
  ReplaceFileWith(SystemFiles(), JoinPath(journal.DatabaseFolder(), "lists.dat"), bytes);
  change.Finish();
}

// What a forked child does until it is killed: a walk between no change, the
// index change, and both, going on from wherever the last child stopped.
// One byte on Ready says the changes begin, so that the test's delay falls
// inside them however late the child was given the processor.
[[noreturn]] void MakeAndUndoChangesUntilKilled(const std::string& folder, unsigned seed, int ready) {
  std::mt19937 random(seed);
  UndoJournal journal(folder);
  if (::write(ready, "r", 1) != 1) ::_exit(3);
  try {
    for (;;) {
      const size_t held = journal.List().size();
      if (held == 0) {
        IndexAndDataChange(journal);
      } else if (held == 1 && random() % 2 == 0) {
        ListsChange(journal);
      } else if (journal.UndoNewest().Outcome != UndoOutcome::Undone) {
        ::_exit(4);
      }
    }
  } catch (const std::exception&) {
    ::_exit(2);
  }
}

// Children make and undo changes, each killed at a random moment; after each
// kill, opening the database settles the journal, and the files hold the
// bytes of the changes it holds. At the end, undoing them gives back every
// file with its bytes and time.
TEST_F(Undo, KilledAtRandomPointsOfChangesAndUndosLosesNothing) {
  const auto original = DatabaseFiles(checked_.folder);
  const fs::path index = checked_.folder / "Person.ind", data = checked_.folder / "Person.dat";
  const fs::path lists = checked_.folder / "lists.dat";
  // The bytes of the three files with no change, one and two changes held.
  std::string dataChanged = ReadFileBytes(data);
  dataChanged[3] = static_cast<char>(dataChanged[3] ^ 0x80);
  const std::string indexChanged = "\xFF\xFF" + ReadFileBytes(index).substr(2);
  const std::vector<std::array<std::string, 3>> held = {
      {ReadFileBytes(index), ReadFileBytes(data), ReadFileBytes(lists)},
      {indexChanged, dataChanged, ReadFileBytes(lists)},
      {indexChanged, dataChanged, "lists of Kinhold"},
  };
  std::mt19937 random(15);
  std::uniform_int_distribution<int> delay(0, 25000);  // microseconds, about one change or undo
  int settled = 0;
  for (int run = 0; run < 200; ++run) {
    const unsigned seed = random();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) MakeAndUndoChangesUntilKilled(Folder(), seed, ready[1]);
    ::close(ready[1]);
    char began = 0;
    ASSERT_EQ(::read(ready[0], &began, 1), 1);
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;

    checked_.prompter.Clear();
    SettleUndoJournal(Folder(), checked_.prompter);
    settled += static_cast<int>(checked_.prompter.Notices().size());
    const size_t changes = UndoJournal(Folder()).List().size();
    ASSERT_LT(changes, held.size()) << "run " << run;
    ASSERT_EQ(ReadFileBytes(index), held[changes][0]) << "run " << run;
    ASSERT_EQ(ReadFileBytes(data), held[changes][1]) << "run " << run;
    ASSERT_EQ(ReadFileBytes(lists), held[changes][2]) << "run " << run;
    if (changes == 0) {
      ASSERT_EQ(DatabaseFiles(checked_.folder), original)
          << "run " << run << ", times included; said: "
          << (checked_.prompter.Notices().empty() ? std::string("nothing") : checked_.prompter.Notices().front().text);
    }
  }
  EXPECT_GT(settled, 0);  // some kills landed inside a change or an undo
  UndoJournal journal(Folder());
  for (size_t i = journal.List().size(); i > 0; --i) ASSERT_EQ(journal.UndoNewest().Outcome, UndoOutcome::Undone);
  EXPECT_EQ(DatabaseFiles(checked_.folder), original);
  EXPECT_TRUE(FolderSnapshot(checked_.folder / "rvk$undo").empty());
}

}  // namespace
}  // namespace rav::test
