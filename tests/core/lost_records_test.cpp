// The search for lost records in the gaps of a data file (Expert mode).
#include <gtest/gtest.h>

#include <functional>

#include "support/checked_database.h"

namespace rav::test {
namespace {

Record Person(int rin) { return Record(rin).Text(0, "Ann Smith"); }  // 17 bytes: 2 chunks

// The rows of a one-record-type database checked in Expert mode, space rows left out.
Rows LostRows(const std::function<void(RecordTypeBuilder&)>& make) {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  make(db.Type("Person"));
  // Expert mode turns on the search of the gaps; a plain check (see below) reports only the space
  // row.
  CheckedDatabase checked(db, {.expert = true});
  Rows rows = checked.Statuses(0);
  // Space rows carry the share of lost space in the file, so they are dropped to compare only
  // record rows.
  std::erase_if(rows, [](const auto& row) { return row.first == "space"; });
  return rows;
}

TEST(LostRecords, FoundInGapsAndSortedByRin) {
  struct Case {
    const char* what;
    std::function<void(RecordTypeBuilder&)> make;
    Rows rows;
  };
  // Each row pairs the RIN, right-aligned to five characters, with its status. A lost copy whose
  // RIN is also a live record is "spare", and any other lost copy is "deleted"; RIN 3 comes before
  // RIN 4 even though it was written after it.
  const std::vector<Case> cases = {
      {"records packed without a gap", [](RecordTypeBuilder& t) { t.Add(Person(1)).Add(Person(2)); }, {}},
      {"a spare copy and a deleted record",
       [](RecordTypeBuilder& t) {
         t.Add(Person(1)).Lost(Person(12).Text(0, "old")).Add(Person(12)).Lost(Person(30).Deleted()).Add(Person(2));
       },
       {{"   12", "spare"}, {"   30", "deleted"}}},
      {"an old record in the unused space of the one before",
       [](RecordTypeBuilder& t) { t.Add(Person(1).Space(4)).Lost(Person(5).AtChunk(2)).Add(Person(2).AtChunk(4)); },
       {{"    5", "deleted"}}},
      {"a record that ends exactly at the end of the file",
       [](RecordTypeBuilder& t) { t.Add(Person(1)).Lost(Person(7).Text(0, "abcdefghijklm")).DataFileSize(64); },
       {}},
      {"RIN 0 and an empty record are skipped",
       [](RecordTypeBuilder& t) { t.Add(Person(1)).Lost(Person(0)).Lost(Record(3)).Add(Person(2)); },
       {}},
      {"an index without records: the whole file is one gap",
       [](RecordTypeBuilder& t) { t.Lost(Person(4)).Lost(Person(3)).IndexEntries(128); },
       {{"    3", "deleted"}, {"    4", "deleted"}}},
      {"an index without entries: nothing is searched",
       [](RecordTypeBuilder& t) { t.Lost(Person(4)).IndexEntries(0); },
       {}},
      {"a record whose fields fail hides nothing",
       [](RecordTypeBuilder& t) { t.Add(Person(1)).Add(Person(2).Raw({0x40})).Add(Person(3)); },
       {{"    2", "Corrupt"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LostRows(c.make), c.rows);
  }
}

TEST(LostRecords, RowsCarryPositionLengthAndMark) {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  auto& people = db.Type("Person");
  people.Add(Person(1)).Lost(Person(2).Deleted()).Add(Person(2));
  CheckedDatabase checked(db, {.expert = true});
  // The fields are RIN, status, mark, position in hex and length: 20h is 32, the same as the row
  // key on the next line, and 17 is the byte length of Person.
  EXPECT_EQ(checked.Lines(0)[0], "    2|spare|marked deleted|20h|17");
  EXPECT_EQ(checked.RowsOf(0)[0].key, 32);
  EXPECT_EQ(checked.Sheet(0).Counts().errors, 0);
  EXPECT_EQ(checked.Sheet(0).Counts().warnings, 1);  // its chunks are claimed by nothing

  // The lost copy is opened by its position; row 0 is its deletion mark and row 1 its Name field.
  const TFieldListing shown = checked.Sheet(0).ShowRecord(32, 2);
  EXPECT_EQ(shown.rows.at(0).text, "marked deleted");
  EXPECT_EQ(shown.rows.at(1).text, "Ann Smith");

  // Without Expert mode the same database gives only the space row, with no rows for lost copies.
  CheckedDatabase plain(db);
  EXPECT_EQ(plain.Statuses(0), (Rows{{"space", "33% lost"}}));
}

}  // namespace
}  // namespace rav::test
