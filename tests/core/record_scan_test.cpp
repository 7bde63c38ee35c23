// The scan of a record type: which rows a record, the index and the space
// file give, and the counts that reach the summary.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "support/checked_database.h"
#include "support/person_ged.h"
#include "support/scripted_prompter.h"

namespace rav::test {
namespace {

// A record with no faults: a text, a date and a choice field.
Record Sound(int rin) { return Record(rin).Text(0, "Ann Smith").Date(1, DateValue(3, 3, 1850)).Choice(2, 2); }

// A one-record database, the record built by Make.
template <typename Make>
DatabaseBuilder OneRecord(Make make) {
  DatabaseBuilder db("oak.tav");
  db.Ged(PersonGed());
  db.Type("Person").Add(Sound(1)).Add(make()).Add(Sound(3));
  return db;
}

int SpaceRows(CheckedDatabase& checked) {
  int n = 0;
  for (const TRecordRow& row : checked.RowsOf(0)) n += row.key == kKeySpace;
  return n;
}

TEST(RecordScan, EachRecordFaultGivesItsRow) {
  struct Case {
    const char* what;
    Record record;
    const char* status;
    const char* remarks;
    int errors, warnings;
  };
  // Each case names one fault in record 2. A wrong own RIN together with an unknown field still
  // counts one error, reported as a header error. DataLength 17 and 19 bracket the 18 bytes that
  // Sound's fields take, so both give a single warning. A record only marked deleted is an error
  // with no remark.
  const Case cases[] = {
      {"sound", Sound(2), "OK", "", 0, 0},
      {"no fields at all", Record(2), "OK", "", 0, 0},
      {"a repeat count of 0", Sound(2).Repeat(5, {}), "OK", "", 0, 0},
      {"own RIN differs", Sound(2).OwnRin(9), "Corrupt", "Header Errors", 1, 0},
      {"space too small", Sound(2).Space(1), "Corrupt", "Header Errors", 1, 0},
      {"unknown field code", Sound(2).Raw({0x20, 0x00}), "Corrupt", "Field Errors", 1, 0},
      {"group shorter than its members",
       Sound(2).GroupWithLength(4, 10, Fields().Text(0, "Leeds").Date(1, DateValue(0, 0, 1900))), "Corrupt",
       "Field Errors", 1, 0},
      {"only marked deleted", Sound(2).Deleted(), "1 error", "", 1, 0},
      {"wrong RIN and unknown field", Sound(2).OwnRin(9).Raw({0x20}), "Corrupt", "Header Errors", 1, 0},
      {"fields run past the length", Sound(2).DataLength(17), "1 warning", "", 0, 1},
      {"fields end short of the length", Sound(2).DataLength(19), "1 warning", "", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // showAll gives sound records rows too, so the "sound" cases have a row to check.
    CheckedDatabase checked(OneRecord([&] { return c.record; }), {.showAll = true});
    ASSERT_EQ(checked.status, OpenStatus::Scanned) << checked.prompter.Transcript();
    const TRecordRow& row = checked.RowsOf(0).at(1);
    EXPECT_EQ(row.caption, "    2");
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.remarks, c.remarks);
    // For a record that is found, the row's key is its start position.
    EXPECT_EQ(row.key, row.start);
    EXPECT_EQ(checked.Sheet(0).Counts().errors, c.errors);
    EXPECT_EQ(checked.Sheet(0).Counts().warnings, c.warnings + SpaceRows(checked));
    EXPECT_TRUE(checked.prompter.Log().empty()) << checked.prompter.Transcript();
  }
}

TEST(RecordScan, CountsReachTheSheetAndTheSummary) {
  DatabaseBuilder db("oak.tav");
  db.Ged(PersonGed().Record("Place", {{"Name", "text"}}));
  auto& people = db.Type("Person");
  // Five records claim RIN 99 and so give 5 errors. RIN 6 has one length warning. The entry for
  // RIN 9 has no record, so it adds neither a record nor a later lastRin.
  for (int rin = 1; rin <= 5; ++rin) people.Add(Sound(rin).OwnRin(99));
  people.Add(Sound(6).DataLength(17)).IndexEntry(9, kNoRecord);
  db.Type("Place").Add(Record(1).Text(0, "Leeds"));
  CheckedDatabase checked(db);
  const TScanCounts& counts = checked.Sheet(0).Counts();
  EXPECT_EQ(counts.records, 6);
  EXPECT_EQ(counts.lastRin, 6);
  EXPECT_EQ(counts.errors, 5);
  EXPECT_EQ(counts.warnings, 1);
  const auto& line = checked.state.Summary.Line(0);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->name, "Person");
  EXPECT_EQ(line->errors, 5);
  EXPECT_EQ(line->warnings, 1);
  EXPECT_EQ(line->note, "0%");
  EXPECT_TRUE(checked.state.HasErrors);
  EXPECT_EQ(checked.state.ErrorSet, 1);
  // With errors present, the advice is to remove them. Place's single record is counted separately
  // as record type 1.
  EXPECT_EQ(checked.state.Advice(), "Errors must be removed");
  EXPECT_EQ(checked.state.RecordCount(1), 1);
}

TEST(RecordScan, IndexEntriesWithoutRecords) {
  struct Case {
    const char* what;
    std::function<void(RecordTypeBuilder&)> make;
    int records, lastRin, errors;
    Rows rows;
  };
  // An entry at chunk kDataFileUnit / 16 lies just past the data file and gives a "missing" row,
  // while one at the last chunk inside the file finds no valid record and gives "Corrupt". Both
  // count as an error. The RIN cases show a limit of 32767: RIN 32760 leaves 7 and gets a row,
  // while 32757 leaves exactly 10 and gets none.
  const std::vector<Case> cases = {
      {"zero-byte index", [](RecordTypeBuilder& t) { t.IndexEntries(0); }, 0, 0, 0, {}},
      {"only NoRecord entries", [](RecordTypeBuilder& t) { t.IndexEntries(300); }, 0, 0, 0, {}},
      {"an entry one chunk beyond the file",
       [](RecordTypeBuilder& t) { t.Add(Sound(1)).IndexEntry(2, kDataFileUnit / 16); },
       2,
       2,
       1,
       {{"    2", "missing"}}},
      {"an entry at the last chunk of the file",
       [](RecordTypeBuilder& t) { t.Add(Sound(1)).IndexEntry(2, kDataFileUnit / 16 - 1); },
       2,
       2,
       1,
       {{"    2", "Corrupt"}}},
      {"fewer than ten RINs left",
       [](RecordTypeBuilder& t) { t.Add(Sound(32760)); },
       1,
       32760,
       0,
       {{"RINs", "7 left"}}},
      {"ten RINs left", [](RecordTypeBuilder& t) { t.Add(Sound(32757)); }, 1, 32757, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DatabaseBuilder db("oak.tav");
    db.Ged(PersonGed());
    c.make(db.Type("Person"));
    CheckedDatabase checked(db);
    Rows rows = checked.Statuses(0);
    // Space rows are removed here because these cases test only the index and the records.
    std::erase_if(rows, [](const auto& row) { return row.first == "space"; });
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(checked.Sheet(0).Counts().records, c.records);
    EXPECT_EQ(checked.Sheet(0).Counts().lastRin, c.lastRin);
    EXPECT_EQ(checked.Sheet(0).Counts().errors, c.errors);
  }
}

TEST(RecordScan, MissingRowShowsItsPositionAndNoSize) {
  DatabaseBuilder db("oak.tav");
  db.Ged(PersonGed());
  db.Type("Person").Add(Sound(1)).IndexEntry(2, 1000);
  CheckedDatabase checked(db, {.expert = true});
  // Entry 1000 is chunk 1000, byte 16000, which is 3E80h. A missing row has no size, shown as -1.
  EXPECT_EQ(checked.Lines(0), (std::vector<std::string>{"    2|missing|beyond EOF|3E80h|-1"}));
  EXPECT_EQ(checked.RowsOf(0)[0].key, kKeyMissing);
}

TEST(SpaceCheck, RowsForEachSpaceFileProblem) {
  struct Case {
    const char* what;
    std::function<void(RecordTypeBuilder&)> make;
    std::vector<std::string> lines;
  };
  // Three sound records take chunks 0 to 5.
  const std::vector<Case> cases = {
      {"header only, no gaps", [](RecordTypeBuilder& t) { t.SpaceHeaderOnly(); }, {}},
      {"end 0 with records", [](RecordTypeBuilder& t) { t.EndChunk(0); }, {"space|end wrong|position|6h|-6"}},
      {"a free extent over one chunk of a record",
       [](RecordTypeBuilder& t) { t.FreeExtent(1, 1); },
       {"space|corrupt|overlap|1h|1"}},
      {"free extents overlapping by 2",
       [](RecordTypeBuilder& t) { t.FreeExtent(6, 5).FreeExtent(9, 4).EndChunk(13); },
       {"space|corrupt|overlap|9h|2"}},
      {"empty slots before a used one",
       [](RecordTypeBuilder& t) { t.EmptySlot().EmptySlot().FreeExtent(0, 1); },
       {"space|corrupt|overlap|0h|1"}},
      {"chunks claimed by nothing",
       [](RecordTypeBuilder& t) { t.FreeExtent(16, 84).EndChunk(100); },
       {"space|10% lost|not mapped| |10"}},
      {"an end beyond what is claimed",
       [](RecordTypeBuilder& t) { t.EndChunk(8); },
       {"space|end wrong|position|6h|2", "space|25% lost|not mapped| |2"}},
      {"no space file", [](RecordTypeBuilder& t) { t.NoSpaceFile(); }, {"space|no file||0h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DatabaseBuilder db("oak.tav");
    db.Ged(PersonGed());
    auto& people = db.Type("Person");
    people.Add(Sound(1)).Add(Sound(2)).Add(Sound(3));
    c.make(people);
    CheckedDatabase checked(db, {.expert = true});
    EXPECT_EQ(checked.Lines(0), c.lines);
    // Each space row is one warning.
    EXPECT_EQ(checked.Sheet(0).Counts().warnings, static_cast<int>(c.lines.size()));
    EXPECT_EQ(checked.state.MissingSpace, std::string(c.what) == "no space file");
  }
}

TEST(SpaceCheck, MissingSpaceFileAsksForAReorganisation) {
  DatabaseBuilder db("oak.tav");
  db.Ged(PersonGed());
  db.Type("Person").Add(Sound(1)).NoSpaceFile();
  CheckedDatabase checked(db);
  EXPECT_EQ(checked.Statuses(0), (Rows{{"space", "no file"}}));
  // Without expert mode the line has only caption and status.
  EXPECT_EQ(checked.Lines(0), (std::vector<std::string>{"space|no file"}));
  EXPECT_EQ(checked.state.Advice(), "Reorganise to add missing Space-file(s)");
}

TEST(SpaceCheck, ClashIsNotedForTheLaterRecordOnly) {
  DatabaseBuilder db("oak.tav");
  db.Ged(PersonGed());
  auto& people = db.Type("Person");
  // Record 1 takes chunks 0 to 2 and record 2 starts at chunk 2, so they share one chunk. The
  // clash is charged only to record 2, the one found later.
  people.Add(Sound(1).Space(3)).Add(Sound(2).AtChunk(2));
  CheckedDatabase checked(db, {.expert = true});
  EXPECT_EQ(checked.Lines(0), (std::vector<std::string>{"    2|1 warning||20h|24"}));
  TFieldListing first = checked.Sheet(0).ShowRecord(0, 1);
  // ShowRecord takes a byte position and a RIN: 32 is chunk 2, where record 2 starts.
  TFieldListing second = checked.Sheet(0).ShowRecord(32, 2);
  EXPECT_NE(first.rows.at(0).caption, "<warning>");
  EXPECT_EQ(second.rows.at(0).caption, "<warning>");
  EXPECT_EQ(second.rows.at(0).text, "1 chunks clash");
  EXPECT_EQ(second.rows.at(0).start, 32);
}

TEST(SpaceCheck, RunBeyondTheMapEndsTheScanInOrder) {
  DatabaseBuilder db("oak.tav");
  db.Ged(PersonGed().Record("Place", {{"Name", "text"}}));
  // Chunks 65533 to 65537 are claimed, and 65536 is the first outside the map's 0 to 65535. The
  // scan of Person stops with an error, while Place is still scanned.
  db.Type("Person").Add(Sound(1)).Add(Sound(2).AtChunk(65533).Space(5));
  db.Type("Place").Add(Record(1).Text(0, "Leeds"));
  CheckedDatabase checked(db);
  ASSERT_EQ(checked.prompter.Notices().size(), 1u) << checked.prompter.Transcript();
  const Notice notice = checked.prompter.Notices()[0];
  EXPECT_EQ(notice.kind, NoticeKind::Error);
  EXPECT_EQ(notice.help, 120);
  EXPECT_EQ(notice.text,
            "CheckRecords error : chunk 65536 lies beyond the space map (chunks 0 to 65535) in Person record-type");
  EXPECT_TRUE(checked.dropped.count(0));
  EXPECT_FALSE(checked.dropped.count(1));
  EXPECT_EQ(checked.state.Summary.Line(0)->errors, 1);

  checked.prompter.Clear();
  // A rescan of the same sheet reports the same error again.
  checked.Sheet(0).ReScan();
  EXPECT_EQ(checked.prompter.Notices().size(), 1u);
  EXPECT_EQ(checked.prompter.Notices()[0].text, notice.text);
}

TEST(SizeTypeTest, ExpertScanFindsTheWrongSizeType) {
  DatabaseBuilder db("oak.tav");
  db.Ged(PersonGed().Record("Place", {{"Name", "text"}}));
  // The files use 48-byte chunks inside a .tav folder. Only the expert scan tests the size type:
  // it stops after Person and never creates Place's sheet. The plain scan reports Scanned with
  // both sheets.
  db.ChunkSize(48);
  for (int rin = 1; rin <= 12; ++rin) db.Type("Person").Add(Sound(rin).Text(3, std::string(rin * 7, 'x')));
  db.Type("Place").Add(Record(1).Text(0, "Leeds"));
  CheckedDatabase checked(db, {.expert = true});
  EXPECT_EQ(checked.status, OpenStatus::WrongSizeType);
  EXPECT_EQ(checked.state.ScanMode, kScanStop);
  EXPECT_EQ(
      checked.prompter.Texts(),
      (std::vector<std::string>{"This database appears to have the wrong size-type\rit should have extension .tvg"}));
  EXPECT_EQ(checked.sheets.size(), 1u);
  EXPECT_TRUE(checked.dropped.count(0));

  CheckedDatabase plain(db);
  EXPECT_EQ(plain.status, OpenStatus::Scanned);
  EXPECT_EQ(plain.sheets.size(), 2u);
}

TEST(SizeTypeTest, UndecidedRecordTypeLeavesTheTestToTheNext) {
  // Person's single record cannot decide the size type, so the test passes to Place, which settles
  // it: the mode becomes kScanOnly. With no other record type, the mode stays kScanTestSize.
  DatabaseBuilder db("oak.tvg");
  db.Ged(PersonGed().Record("Place", {{"Name", "text"}}).Record("Event", {{"Name", "text"}}));
  db.Type("Person").Add(Sound(1));
  for (int rin = 1; rin <= 4; ++rin) db.Type("Place").Add(Record(rin).Text(0, "Leeds"));
  db.Type("Event").Add(Record(1)).Add(Record(2));
  CheckedDatabase checked(db, {.expert = true});
  EXPECT_EQ(checked.status, OpenStatus::Scanned) << checked.prompter.Transcript();
  EXPECT_EQ(checked.state.ScanMode, kScanOnly);
  EXPECT_TRUE(checked.prompter.Log().empty()) << checked.prompter.Transcript();

  DatabaseBuilder undecided("oak.tav");
  undecided.Ged(PersonGed());
  undecided.Type("Person").Add(Sound(1));
  CheckedDatabase none(undecided, {.expert = true});
  EXPECT_EQ(none.status, OpenStatus::Scanned);
  EXPECT_EQ(none.state.ScanMode, kScanTestSize);
}

TEST(RecordScan, UsageTextComparesReachWithNeed) {
  struct Case {
    int records, lastChunks;  // records of 10 chunks, and one of lastChunks
    uint16_t end;             // a free extent reaches up to here
    const char* usage;
  };
  // 151 text bytes plus 9 make 160, which is 10 chunks. A text of lastChunks * 16 - 9 bytes fills
  // exactly lastChunks chunks. Against 65536 chunks: 6554 reached and 3277 needed give "10%/5%".
  // 655 reached and 600 needed both round to 1%, so only one figure is shown.
  const Case cases[] = {{60, 0, 655, "1%"}, {327, 7, 6554, "10%/5%"}};
  for (const Case& c : cases) {
    DatabaseBuilder db("oak.tav");
    db.Ged(PersonGed());
    auto& people = db.Type("Person");
    for (int rin = 1; rin <= c.records; ++rin) people.Add(Record(rin).LongText(3, std::string(151, 'n')));
    if (c.lastChunks) people.Add(Record(c.records + 1).LongText(3, std::string(c.lastChunks * 16 - 9, 'n')));
    const uint16_t used = static_cast<uint16_t>(c.records * 10 + c.lastChunks);
    people.FreeExtent(used, static_cast<uint16_t>(c.end - used));
    CheckedDatabase checked(db);
    EXPECT_EQ(checked.Sheet(0).UsageText(), c.usage);
    EXPECT_EQ(checked.state.Summary.Line(0)->note, c.usage);
  }
}

TEST(RecordScan, ReadsBeyondTheDataFileAreRefusedWithAMessage) {
  DatabaseBuilder db("oak.tav");
  db.Ged(PersonGed());
  auto& people = db.Type("Person");
  people.Add(Sound(1)).Add(Record(2).LongText(3, std::string(40, 'x')));
  // A 40-byte file ends at byte 39, so a 2-byte read at 39 runs past it. The scan reports this as
  // an information notice.
  people.DataFileSize(32 + 6 + 2);  // record 2's header, its field code and half its length
  CheckedDatabase checked(db);
  ASSERT_FALSE(checked.prompter.Notices().empty());
  const Notice first = checked.prompter.Notices()[0];
  EXPECT_EQ(first.kind, NoticeKind::Information);
  EXPECT_EQ(first.help, 0);
  EXPECT_EQ(first.text, "Cannot read posn 39 width 2");
}

TEST(BuildRecordSheets, WalkStopsAtTheFirstEmptyName) {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText()
             .Record("Person", {{"Name", "text"}})
             .Record("Family", {{"Husband", "Nobody"}})
             .Record("Place", {{"Name", "text"}}));
  db.Type("Person").Add(Record(1).Text(0, "Ann"));
  db.Type("Place").Add(Record(1).Text(0, "Leeds"));
  // Only Person gets a sheet; the walk does not reach Place.
  CheckedDatabase checked(db);
  EXPECT_EQ(checked.status, OpenStatus::Scanned);
  EXPECT_EQ(checked.sheets.size(), 1u);
}

TEST(BuildRecordSheets, FailedRecordTypeIsDroppedAndTheRestScanned) {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}).Record("Place", {{"Name", "text"}}));
  // Person has no index file, so it is dropped with error notice 120. Its summary line still shows
  // 0 records and 1 error, Place is scanned, and the open still counts as Scanned.
  db.Type("Person").Add(Record(1).Text(0, "Ann")).NoIndexFile();
  db.Type("Place").Add(Record(1).Text(0, "Leeds"));
  CheckedDatabase checked(db);
  EXPECT_EQ(checked.prompter.Texts(),
            (std::vector<std::string>{"CheckRecords error : File not found in Person record-type"}));
  EXPECT_EQ(checked.prompter.Notices()[0].help, 120);
  EXPECT_TRUE(checked.dropped.count(0));
  EXPECT_EQ(checked.Sheet(1).Counts().records, 1);
  const auto& line = checked.state.Summary.Line(0);
  EXPECT_EQ(std::make_tuple(line->records, line->errors, line->warnings), std::make_tuple(0, 1, 0));
  EXPECT_EQ(checked.status, OpenStatus::Scanned);
}

// The same folder checked again with every sheet scanned on worker threads.
class SideBySideCheck : public RecordSheetHost {
 public:
  SideBySideCheck(const std::filesystem::path& folder, bool expert) {
    state.Expert = expert;
    status = OpenAndScan(state, folder.string(), prompter, this);
  }
  // Each record type gets its own sheet with showAll on, so its rows match those of a
  // CheckedDatabase opened with showAll.
  TRecordTypeScan& CreateSheet(int recType, const std::string&) override {
    auto& sheet = sheets[recType];
    sheet = std::make_unique<TRecordTypeScan>(state, prompter);
    sheet->SetShowAll(true);
    return *sheet;
  }
  void DropSheet(int recType) override { dropped.insert(recType); }
  bool ScansInParallel() const override { return true; }

  ScriptedPrompter prompter;
  TDatabaseState state;
  std::map<int, std::unique_ptr<TRecordTypeScan>> sheets;
  std::set<int> dropped;
  OpenStatus status;
};

// Joins every summary line that is present across all kMaxRecordTypes, with the advice at the end.
std::string SummaryText(const TDatabaseState& state) {
  std::string text;
  for (int recType = 0; recType < kMaxRecordTypes; ++recType)
    if (const auto& line = state.Summary.Line(recType))
      text += line->name + " " + std::to_string(line->records) + " " + std::to_string(line->errors) + " " +
              std::to_string(line->warnings) + " " + line->note + "\n";
  return text + state.Advice();
}

std::vector<std::string> RowLines(const TRecordTypeScan& scan) {
  std::vector<std::string> lines;
  for (const TRecordRow& row : scan.Rows())
    lines.push_back(row.caption + "|" + row.status + "|" + row.remarks + "|" + std::to_string(row.start) + "|" +
                    std::to_string(row.size));
  return lines;
}

// Everything the user is told, scanned side by side as scanned in turn.
void ExpectReportedAlike(const SideBySideCheck& sideBySide, const CheckedDatabase& inTurn) {
  EXPECT_EQ(sideBySide.status, inTurn.status);
  EXPECT_EQ(sideBySide.prompter.Transcript(), inTurn.prompter.Transcript());
  EXPECT_EQ(SummaryText(sideBySide.state), SummaryText(inTurn.state));
  EXPECT_EQ(sideBySide.state.MissingSpace, inTurn.state.MissingSpace);
  EXPECT_EQ(sideBySide.state.ScanMode, inTurn.state.ScanMode);
  EXPECT_EQ(sideBySide.dropped, inTurn.dropped);
  EXPECT_EQ(sideBySide.sheets.size(), inTurn.sheets.size());
  // Dropped record types are skipped, so the loop compares only sheets that were scanned.
  for (const auto& [recType, sheet] : inTurn.sheets) {
    if (inTurn.dropped.count(recType)) continue;
    const TRecordTypeScan& other = *sideBySide.sheets.at(recType);
    EXPECT_EQ(RowLines(other), RowLines(*sheet)) << "record type " << recType;
    EXPECT_EQ(other.ReScanEnabled(), sheet->ReScanEnabled()) << "record type " << recType;
  }
}

TEST(BuildRecordSheets, RecordTypesScannedSideBySideReportAsInTurn) {
  const std::vector<FieldDef> fields = {{"Name", "text"}, {"Notes", "longtext"}};
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText()
             .Record("Person", fields)
             .Record("Family", fields)
             .Record("Place", fields)
             .Record("Event", fields)
             .Record("Note", fields)
             .Record("Media", fields));
  const auto named = [](int rin) { return Record(rin).Text(0, "Leeds").LongText(1, std::string(30, 'n')); };
  // Each record type carries a different fault: a lost copy, no index, an unknown field with no
  // space file, a data file cut 8 bytes into record 2, a wrong own RIN, and no data file. Family
  // and Media, types 1 and 5, are the ones dropped.
  db.Type("Person").Add(named(1)).Add(named(2)).Lost(named(3));
  db.Type("Family").Add(named(1)).NoIndexFile();
  db.Type("Place").Add(named(1)).Add(named(2).Raw({0x20})).NoSpaceFile();
  auto& events = db.Type("Event");
  events.Add(named(1)).Add(named(2));
  events.DataFileSize(events.PositionOf(2) + 8);
  db.Type("Note").Add(named(1).OwnRin(7)).Lost(named(2));
  db.Type("Media").Add(named(1)).NoDataFile();
  for (const bool expert : {false, true}) {
    SCOPED_TRACE(expert ? "expert" : "plain");
    CheckedDatabase inTurn(db, {.expert = expert, .showAll = true});
    const SideBySideCheck sideBySide(inTurn.folder, expert);
    ASSERT_EQ(inTurn.status, OpenStatus::Scanned);
    EXPECT_EQ(inTurn.dropped, (std::set<int>{1, 5}));
    ExpectReportedAlike(sideBySide, inTurn);
  }
}

// In Expert mode the record types test the size type in turn until one
// settles it; scanned side by side, they must still report as in turn:
// the ones before a wrong size type scanned, none after it created.
TEST(BuildRecordSheets, SizeTypeSettledLateReportsAsInTurn) {
  struct Case {
    const char* what;
    int chunkSize;  // the files' own; the folder says 16
    OpenStatus status;
    std::set<int> dropped;
    size_t sheets;
  };
  // Person cannot decide the size type and Family is dropped, so Place, with 12 records, settles
  // it. With 48-byte chunks Place finds the wrong size type: it is dropped too, and Event and Note
  // never get sheets, leaving 3.
  const Case cases[] = {
      {"settled by the third record type", 16, OpenStatus::Scanned, {1}, 5},
      {"the third record type finds the wrong size type", 48, OpenStatus::WrongSizeType, {1, 2}, 3},
  };
  const std::vector<FieldDef> fields = {{"Name", "text"}, {"Notes", "longtext"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DatabaseBuilder db("oak.tav");
    db.Ged(GedText()
               .Record("Person", fields)
               .Record("Family", fields)
               .Record("Place", fields)
               .Record("Event", fields)
               .Record("Note", fields));
    db.ChunkSize(c.chunkSize);
    // Text lengths grow with the RIN, so the records differ in size.
    const auto named = [](int rin) { return Record(rin).Text(0, "Leeds").LongText(1, std::string(rin * 9, 'n')); };
    db.Type("Person").Add(named(1)).Lost(named(1));  // one record: too few to tell the size type
    db.Type("Family").Add(named(1)).NoIndexFile();
    for (int rin = 1; rin <= 12; ++rin) db.Type("Place").Add(named(rin));
    db.Type("Event").Add(named(1)).Add(named(2).Raw({0x20}));
    db.Type("Note").Add(named(1)).Add(named(2)).Add(named(3)).NoSpaceFile();
    CheckedDatabase inTurn(db, {.expert = true, .showAll = true});
    const SideBySideCheck sideBySide(inTurn.folder, true);
    ASSERT_EQ(inTurn.status, c.status) << inTurn.prompter.Transcript();
    EXPECT_EQ(inTurn.dropped, c.dropped);
    EXPECT_EQ(inTurn.sheets.size(), c.sheets);
    ExpectReportedAlike(sideBySide, inTurn);
  }
}

TEST(BuildRecordSheets, FoldersThatCannotBeChecked) {
  struct Case {
    const char* what;
    DatabaseBuilder db;
    OpenStatus status;
    std::vector<std::string> said;
  };
  std::vector<Case> cases;
  // None of these folders gets as far as a sheet. Only the incomplete and empty control.ged cases
  // show a message.
  cases.push_back({"no size-type extension", DatabaseBuilder("oak.txt"), OpenStatus::NotDatabase, {}});
  cases.push_back({"no control.ged", DatabaseBuilder("oak.tav"), OpenStatus::NoDefinitionFile, {}});
  cases.back().db.NoGed();
  cases.push_back({"incomplete control.ged",
                   DatabaseBuilder("oak.tav"),
                   OpenStatus::Incomplete,
                   {"File control.ged not complete"}});
  cases.back().db.Ged(GedText().Record("Person", {{"Name", "text"}}, true).NoEof());
  cases.push_back({"no record types",
                   DatabaseBuilder("oak.tav"),
                   OpenStatus::NoRecordTypes,
                   {"No record-types defined\rPossible corrupt control.ged?"}});
  cases.back().db.Ged(GedText());
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckedDatabase checked(c.db);
    EXPECT_EQ(checked.status, c.status);
    EXPECT_EQ(checked.prompter.Texts(), c.said);
    EXPECT_TRUE(checked.sheets.empty());
  }
}

}  // namespace
}  // namespace rav::test
