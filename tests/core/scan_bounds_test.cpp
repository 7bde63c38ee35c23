// Index and space files longer than the format can hold: only what the
// format can hold is read, and the excess is reported like other damage.
#include <gtest/gtest.h>

#include "support/checked_database.h"

namespace rav::test {
namespace {

DatabaseBuilder Oak() {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  db.Type("Person").Add(Record(1).Text(0, "Jones"));
  return db;
}

const TRecordRow* RowWith(CheckedDatabase& checked, int64_t key, const std::string& status) {
  for (const TRecordRow& row : checked.RowsOf(0))
    if (row.key == key && row.status == status) return &row;
  return nullptr;
}

TEST(ScanBounds, EntriesPastTheLongestIndexAreDamageAndAreNotRead) {
  DatabaseBuilder db = Oak();
  // Entries past the longest index that point at a record would each be checked.
  db.Type("Person").IndexEntries(32768 + 5000);
  for (int rin = 32769; rin <= 32768 + 5000; ++rin) db.Type("Person").IndexEntry(rin, 0);
  CheckedDatabase checked(db, {.expert = true});
  const TRecordRow* row = RowWith(checked, kKeyRins, "too long");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->remarks, "beyond format");
  EXPECT_EQ(row->start, 32768 * 2);
  EXPECT_EQ(row->size, 5000 * 2);
  EXPECT_EQ(checked.Sheet(0).Counts().errors, 1);
  EXPECT_EQ(checked.Sheet(0).Counts().records, 1);
  EXPECT_TRUE(checked.state.HasErrors);
}

TEST(ScanBounds, TheLongestIndexTheReorganiserWritesIsSound) {
  DatabaseBuilder db = Oak();
  db.Type("Person").IndexEntries(32768);
  CheckedDatabase checked(db);
  EXPECT_EQ(RowWith(checked, kKeyRins, "too long"), nullptr);
  EXPECT_EQ(checked.Sheet(0).Counts().errors, 0);
}

TEST(ScanBounds, ASpaceFileLongerThanTheSpaceMapIsReadOnlyThatFar) {
  DatabaseBuilder db = Oak();
  db.Type("Person").SpaceSlots(65536 + 100);
  CheckedDatabase checked(db);
  const TRecordRow* row = RowWith(checked, kKeySpace, "too long");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->remarks, "beyond format");
  EXPECT_EQ(row->start, 4 * (1 + 65536));
  EXPECT_EQ(row->size, 4 * 100);
  EXPECT_GE(checked.Sheet(0).Counts().warnings, 1);

  DatabaseBuilder exact = Oak();
  exact.Type("Person").SpaceSlots(65536);
  CheckedDatabase fits(exact);
  EXPECT_EQ(RowWith(fits, kKeySpace, "too long"), nullptr);
}

}  // namespace
}  // namespace rav::test
