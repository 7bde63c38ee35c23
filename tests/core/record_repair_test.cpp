// Erasing a RIN and using a spare copy: what is asked, what is written.
#include <gtest/gtest.h>

#include "platform/file_patch.h"
#include "records/index_file.h"
#include "records/record_repair.h"
#include "support/checked_database.h"
#include "support/failing_file_system.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

// Field 0 holds "Person <rin>", so two records with the same RIN can still differ by text, as the
// "old" copy in People does.
Record Person(int rin) { return Record(rin).Text(0, "Person " + std::to_string(rin)); }

// Keeps each title the repair shows and counts each row it removes, so tests can check what the
// user saw without a window.
struct RecordingView : RepairView {
  std::vector<std::string> shown;
  int removed = 0;
  void ShowFields(const TFieldListing& listing) override { shown.push_back(listing.title); }
  void RemoveRow() override { ++removed; }
};

// Person 1, 2 and 3 indexed; a deleted-marked copy of 2 lies between 1 and 2.
DatabaseBuilder People() {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  // RIN 2 has two records: a lost copy marked deleted that lies right after Person 1, and the
  // indexed one after it. IndexEntry(4, 3000) gives RIN 4 an entry that the erase test later
  // treats as a missing row.
  db.Type("Person")
      .Add(Person(1))
      .Lost(Person(2).Text(0, "old").Deleted())
      .Add(Person(2))
      .Add(Person(3))
      .IndexEntry(4, 3000);
  return db;
}

struct Fixture {
  // Expert mode is on for every repair test, and the repair works on sheet 0, the Person record
  // type.
  CheckedDatabase checked{People(), {.expert = true}};
  RecordingView view;
  TRecordRepair repair{checked.Sheet(0), checked.state, checked.prompter, view};

  std::string File(const char* ext) { return ReadFileBytes(checked.folder / (std::string("Person") + ext)); }
  // The index holds one 16-bit entry per RIN starting at RIN 1, so RIN 3's entry is at byte 4. An
  // entry is a chunk number: tests multiply it by 16 to get a byte position in the data file.
  uint16_t Entry(int rin) { return GetU16(File(".ind"), 2 * (rin - 1)); }
  // Gives the position of the first row whose status is "spare", or -1 if there is none. In People
  // that row is the deleted copy of RIN 2.
  int64_t SparePos() {
    for (const TRecordRow& row : checked.RowsOf(0))
      if (row.status == "spare") return row.key;
    return -1;
  }
};

TEST(EraseRecord, ClearsTheIndexEntryOnly) {
  Fixture f;
  const std::string data = f.File(".dat");
  f.checked.prompter.Answer(Button::Ok);
  // The repair takes a byte position, so the chunk number from the index is multiplied by 16.
  EXPECT_EQ(f.repair.EraseRecord(f.checked.Sheet(0).IndexEntry(3) * 16, 3), RepairOutcome::Written);
  EXPECT_EQ(f.view.shown, std::vector<std::string>{"Text for RIN 3"});
  EXPECT_EQ(f.view.removed, 1);
  EXPECT_EQ(f.Entry(3), kNoRecord);
  // Erasing rewrites only the index entry. The data file stays byte for byte the same, and the
  // record itself is left in place.
  EXPECT_EQ(f.File(".dat"), data);
  const auto questions = f.checked.prompter.Questions();
  ASSERT_EQ(questions.size(), 1u);
  // "\r" splits the question into two lines. The count note is there because the erase does not
  // update the record counts itself.
  EXPECT_EQ(questions[0].text, "Erase record RIN 3?\r(Note: Re-scan to update record-counts)");
  EXPECT_EQ(questions[0].help, 55);
  EXPECT_EQ(questions[0].buttons, (std::vector<Button>{Button::Ok, Button::Cancel}));
  EXPECT_TRUE(f.checked.state.RecordsChanged);

  // The same sheet still knows RIN 3, so its record is now a spare copy.
  f.checked.Sheet(0).ReScan();
  // Still 3 records: the sheet's own rescan counts the erased record as a spare copy of RIN 3.
  EXPECT_EQ(f.checked.Sheet(0).Counts().records, 3);
  EXPECT_EQ(f.checked.Statuses(0).at(1), (std::pair<std::string, std::string>{"    3", "spare"}));
  // A sheet built anew does not.
  f.checked.Recheck();
  EXPECT_EQ(f.checked.Statuses(0).at(1), (std::pair<std::string, std::string>{"    3", "deleted"}));
}

TEST(EraseRecord, CancelWritesNothingAndMissingRowsShowNoFields) {
  Fixture f;
  const std::string index = f.File(".ind");
  f.checked.state.Reorganised = true;
  // No answer is queued, so the question is not accepted. The fields are still shown once, and
  // both flags are left as they were.
  EXPECT_EQ(f.repair.EraseRecord(16 * f.checked.Sheet(0).IndexEntry(1), 1), RepairOutcome::NotDone);
  EXPECT_EQ(f.File(".ind"), index);
  EXPECT_EQ(f.view.shown.size(), 1u);
  EXPECT_EQ(f.view.removed, 0);
  EXPECT_FALSE(f.checked.state.RecordsChanged);
  EXPECT_TRUE(f.checked.state.Reorganised);

  f.checked.prompter.Answer(Button::Ok);
  // kKeyMissing names a row that has no record behind it, so no fields are shown. The index entry
  // is still cleared, and a written erase resets Reorganised.
  EXPECT_EQ(f.repair.EraseRecord(kKeyMissing, 4), RepairOutcome::Written);
  EXPECT_EQ(f.view.shown.size(), 1u);
  EXPECT_EQ(f.Entry(4), kNoRecord);
  EXPECT_FALSE(f.checked.state.Reorganised);

  f.checked.prompter.Clear();
  // RIN 4's entry is already kNoRecord, so the erase is refused with a notice and no question is
  // asked.
  EXPECT_EQ(f.repair.EraseRecord(kKeyMissing, 4), RepairOutcome::NotDone);
  EXPECT_EQ(f.checked.prompter.Texts(), std::vector<std::string>{"Record already erased"});
}

TEST(EraseRecord, WriteFailureIsReportedAndFlagsAreSet) {
  Fixture f;
  fs::remove(f.checked.folder / "Person.ind");
  // A directory at the index's path makes the write fail, but the already-open index can still be
  // read. The erase therefore gets as far as writing before it fails.
  fs::create_directory(f.checked.folder / "Person.ind");  // the open index still reads
  f.checked.prompter.Answer(Button::Ok);
  EXPECT_EQ(f.repair.EraseRecord(0, 1), RepairOutcome::Failed);
  EXPECT_EQ(f.checked.prompter.Notices().back().text,
            "Error in Erase Index entry: " + (f.checked.folder / "Person.ind").string() + " is not a regular file");
  EXPECT_EQ(f.checked.prompter.Notices().back().help, 100);
  // RecordsChanged is set even though the write failed.
  EXPECT_TRUE(f.checked.state.RecordsChanged);
}

TEST(UseSpareRecord, PointsTheRinAtTheCopyAndClearsItsMark) {
  Fixture f;
  const int64_t spare = f.SparePos();
  ASSERT_GT(spare, 0);
  const uint16_t before = f.Entry(2);
  // Two answers are queued: Ok to use the spare copy, then Yes to replace the record RIN 2 still
  // points at.
  f.checked.prompter.Answer(Button::Ok).Answer(Button::Yes);
  EXPECT_EQ(f.repair.UseSpareRecord(spare, 2), RepairOutcome::Written);
  EXPECT_EQ(f.checked.prompter.Texts(),
            (std::vector<std::string>{"Use spare record, Rin 2?\r(Note: Re-scan to update display)",
                                      "Replace existing record, Rin 2?"}));
  EXPECT_EQ(f.Entry(2), spare / 16);
  // The high bit of byte 3 in the record is the deleted mark that the spare copy carried. Using
  // the copy clears it.
  EXPECT_EQ(static_cast<uint8_t>(f.File(".dat")[spare + 3]) & 0x80, 0);
  EXPECT_EQ(f.view.removed, 1);

  // The record the index pointed to before is the lost copy now.
  f.checked.Sheet(0).ReScan();
  const TRecordRow& lost = f.checked.RowsOf(0).at(0);
  EXPECT_EQ(lost.caption, "    2");
  EXPECT_EQ(lost.status, "spare");
  // The record the index pointed at is now found at before * 16 and is listed as RIN 2's spare.
  EXPECT_EQ(lost.key, before * 16);
}

// Each repair failed at every step of the file layer: the record type's
// files are as they were, or the repair is complete; the message names the
// file.
TEST(RepairFaults, EraseAndUseSpareLoseNothingAtAnyStep) {
  for (const bool spare : {false, true}) {
    for (FaultStep step : kFaultSteps) {
      // For each step, count grows until the injected fault no longer fires, which means the
      // repair completed without meeting it. The assertion at the end stops the loop at 50.
      for (int count = 1;; ++count) {
        Fixture f;
        const auto before = FolderSnapshot(f.checked.folder);
        const int64_t at = f.SparePos();
        FailingFileSystem files;
        files.FailAt(step, count, EIO);
        TRecordRepair repair{f.checked.Sheet(0), f.checked.state, f.checked.prompter, f.view, files};
        f.checked.prompter.Answer(Button::Ok).Answer(Button::Yes);
        const RepairOutcome outcome = spare ? repair.UseSpareRecord(at, 2) : repair.EraseRecord(at, 3);
        if (!files.Failed()) {
          EXPECT_EQ(outcome, RepairOutcome::Written);
          break;
        }
        const std::string label =
            std::string(spare ? "use-spare " : "erase ") + StepName(step) + " " + std::to_string(count);
        auto after = FolderSnapshot(f.checked.folder);
        // The undo journal's folder may stay, empty, once a change was begun.
        after.erase("rvk$undo/");
        // Only a Failed outcome is checked here: the files must match the first snapshot, and the
        // notice must name the path that failed.
        if (outcome == RepairOutcome::Failed) {
          EXPECT_EQ(after, before) << label;
          const std::string said = f.checked.prompter.Notices().back().text;
          EXPECT_NE(said.find(files.FailedPath()), std::string::npos) << label << ": " << said;
        }
        ASSERT_LT(count, 50);
      }
    }
  }
}

TEST(UseSpareRecord, QuestionsAndRefusals) {
  Fixture f;
  const int64_t spare = f.SparePos();
  const std::string index = f.File(".ind");
  // No to the replacement leaves everything.
  f.checked.prompter.Answer(Button::Ok).Answer(Button::No);
  // Ok to the first question but No to the replacement: NotDone, and the index is unchanged.
  EXPECT_EQ(f.repair.UseSpareRecord(spare, 2), RepairOutcome::NotDone);
  EXPECT_EQ(f.File(".ind"), index);
  // A position that is no spare row is refused before any question.
  f.checked.prompter.Clear();
  // spare + 16 is the next chunk, which is not the start of a spare row, so it is refused with a
  // notice naming that position.
  EXPECT_EQ(f.repair.UseSpareRecord(spare + 16, 2), RepairOutcome::NotDone);
  EXPECT_EQ(f.checked.prompter.Texts(),
            std::vector<std::string>{"No spare record at position " + std::to_string(spare + 16)});
  EXPECT_EQ(f.repair.UseSpareRecord(-1, 2), RepairOutcome::NotDone);
  EXPECT_EQ(f.File(".ind"), index);
  EXPECT_FALSE(f.checked.state.RecordsChanged);
}

TEST(UseSpareRecord, ErasedRinAsksOnlyOnce) {
  Fixture f;
  const int64_t spare = f.SparePos();
  // Writing 0xFFFF over bytes 2 and 3, RIN 2's entry, leaves the RIN erased. With no record to
  // replace, only the first question is asked.
  PatchFile((f.checked.folder / "Person.ind").string(), 2, std::string("\xFF\xFF", 2));
  f.checked.prompter.Answer(Button::Ok);
  EXPECT_EQ(f.repair.UseSpareRecord(spare, 2), RepairOutcome::Written);
  EXPECT_EQ(f.checked.prompter.Questions().size(), 1u);
  EXPECT_EQ(f.Entry(2), spare / 16);
}

}  // namespace
}  // namespace rav::test
