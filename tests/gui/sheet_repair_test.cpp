// The repair button of a record-type sheet: erase a RIN, use a spare copy.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include "form_fixture.h"

namespace rav::gui::test {
namespace {

using rav::test::GetU16;
using rav::test::ReadFileBytes;

// Person: sound 1, a spare copy of 12 before the indexed 12, 2 with a wrong
// own RIN, and RIN 5 pointing past the end of the data file.
class SheetRepairTest : public FormTest {
 protected:
  // Builds elm.tav with one Person type, writes it, and opens it with the expert box already
  // checked, so the sheet is first scanned in expert mode.
  void OpenExpert() {
    DatabaseBuilder db("elm.tav");
    db.Ged(GedText().Record("Person", {{"Name", "text"}}));
    // Records take chunks in the order given, so the lost copy of 12 lies before the indexed 12;
    // RIN 5 gets only an index entry, naming chunk 1000, with no record placed there.
    db.Type("Person")
        .Add(Record(1).Text(0, "Ann"))
        .Lost(Record(12).Text(0, "old"))
        .Add(Record(12).Text(0, "Cy"))
        .Add(Record(2).Text(0, "Bob").OwnRin(7))
        .IndexEntry(5, 1000);
    folder_ = Write(db);
    Start();
    form->ExpertBox->setEnabled(true);
    form->ExpertBox->setChecked(true);
    Open(folder_);
    ASSERT_EQ(form->SheetCount(), 1);
  }
  TRecTabSh& Person() { return Sheet(0); }
  // Selects the row the way a click does, by making it the current index of the record list.
  void Select(const QString& caption) { Person().RecordList->setCurrentIndex(Row(Person().RecordList, caption)); }
  // Captions are compared trimmed, so a padded caption such as "    5" still matches "5".
  bool Listed(const QString& caption) {
    for (int r = 0; r < RowCount(Person().RecordList); ++r)
      if (Text(Person().RecordList, r, 0).trimmed() == caption) return true;
    return false;
  }
  // The index holds one 16-bit entry per RIN from RIN 1, so RIN 12 is read at byte offset 22.
  uint16_t Entry(int rin) { return GetU16(ReadFileBytes(folder_ / "Person.ind"), 2 * (rin - 1)); }

  std::filesystem::path folder_;
};

TEST_F(SheetRepairTest, EraseShowsTheRecordAsksAndRemovesTheRow) {
  OpenExpert();
  // Taken before the erase to show that erasing rewrites only the index entry and leaves every
  // data byte as it was.
  const std::string data = ReadFileBytes(folder_ / "Person.dat");
  Select("2");
  // Cleared so that only the questions the erase asks are counted.
  prompter.Clear();
  prompter.Answer(Button::Ok);
  Person().EraseBut->click();
  ASSERT_EQ(prompter.Questions().size(), 1u) << prompter.Transcript();
  EXPECT_EQ(prompter.Questions()[0].text, "Erase record RIN 2?\r(Note: Re-scan to update record-counts)");
  EXPECT_FALSE(Listed("2"));
  EXPECT_FALSE(Person().FieldList->isVisibleTo(&Person()));
  EXPECT_EQ(Entry(2), 0xFFFF);
  EXPECT_EQ(ReadFileBytes(folder_ / "Person.dat"), data);
  EXPECT_TRUE(form->State().RecordsChanged);

  // After the erase the index still names RINs 1, 12 and 5, so the rescan counts three records.
  Person().ReScanBut->click();
  EXPECT_EQ(Person().RecordsValue->text(), "3");
}

// RIN 5 points past the data, yet Cancel must still leave it listed, with no index byte written
// and no change recorded.
TEST_F(SheetRepairTest, CancelLeavesTheRecordShownAndNothingWritten) {
  OpenExpert();
  const std::string index = ReadFileBytes(folder_ / "Person.ind");
  Select("5");
  prompter.Answer(Button::Cancel);
  Person().EraseBut->click();
  EXPECT_TRUE(Listed("5"));
  EXPECT_EQ(ReadFileBytes(folder_ / "Person.ind"), index);
  EXPECT_FALSE(form->State().RecordsChanged);
}

TEST_F(SheetRepairTest, UseRecordPointsTheRinAtTheSpareCopy) {
  OpenExpert();
  // The spare copy's key is taken from the scanned rows before anything is selected; -1 stands for
  // none found, which the assertion below rejects.
  const int64_t spare = [&] {
    for (const TRecordRow& row : Person().Scan().Rows())
      if (row.status == "spare") return row.key;
    return int64_t{-1};
  }();
  ASSERT_GT(spare, 0);
  Select("12");
  // On a RIN that has a spare copy, the erase button becomes Use Record.
  ASSERT_EQ(Person().EraseBut->text(), "&Use Record");
  prompter.Clear();
  // Answers are given in the order asked: Ok to the first question, Yes to the second.
  prompter.Answer(Button::Ok).Answer(Button::Yes);
  Person().EraseBut->click();
  EXPECT_EQ(prompter.Questions().size(), 2u) << prompter.Transcript();
  // The index entry for 12 must now be the spare row's key divided by 16.
  EXPECT_EQ(Entry(12), spare / 16);
  EXPECT_TRUE(form->State().RecordsChanged);
}

}  // namespace
}  // namespace rav::gui::test
