// The record-type sheet driven through its widgets: rows and counts, the
// selected record's fields and the repair button's caption, what the list
// shows, Re-scan with its progress bar, and saving and copying the lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "form_fixture.h"

namespace rav::gui::test {
namespace {

using rav::test::ReadFileBytes;

Record Person(int rin, const std::string& name = "Ann Smith") { return Record(rin).Text(0, name); }

// Person in Expert mode: a sound RIN 1, a spare copy of RIN 12, a deleted
// RIN 30, a RIN 5 whose index points past the file, a RIN 2 with a wrong
// own RIN.
DatabaseBuilder MixedDatabase() {
  DatabaseBuilder db("elm.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  db.Type("Person")
      .Add(Person(1))
      .Lost(Person(12, "old"))
      .Add(Person(12))
      .Lost(Person(30).Deleted())
      .Add(Person(2).OwnRin(7))
      .IndexEntry(5, 1000);
  return db;
}

class SheetTest : public FormTest {
 protected:
  // Both Expert settings are made before Open, so the mode is already in force when the folder is
  // read.
  void OpenMixed(bool expert) {
    const auto folder = Write(MixedDatabase());
    Start();
    if (expert) {
      form->ExpertBox->setEnabled(true);
      form->ExpertBox->setChecked(true);
    }
    Open(folder);
    ASSERT_EQ(form->SheetCount(), 1);
  }
  // Makes the row with that caption current, which runs the sheet's selection handling.
  void Select(const QString& caption) {
    TRecTabSh& sheet = Sheet(0);
    sheet.RecordList->setCurrentIndex(Row(sheet.RecordList, caption));
  }
};

TEST_F(SheetTest, PlainModeListsErrorsWithTwoColumns) {
  OpenMixed(false);
  TRecTabSh& sheet = Sheet(0);
  EXPECT_EQ(sheet.Caption(), "Person");
  // In the default errors-only view, each row of the scan is one list row.
  ASSERT_EQ(RowCount(sheet.RecordList), static_cast<int>(sheet.Scan().Rows().size()));
  for (int r = 0; r < RowCount(sheet.RecordList); ++r)
    EXPECT_EQ(Texts(sheet.RecordList->model()->index(r, 0)).size(), 2);
  // The RIN is padded to five characters: four spaces and the digit.
  EXPECT_EQ(Texts(Row(sheet.RecordList, "5")), (QStringList{"    5", "missing"}));
  const TScanCounts& counts = sheet.Scan().Counts();
  EXPECT_EQ(sheet.RecordsValue->text(), QString::number(counts.records));
  EXPECT_EQ(sheet.LastRinValue->text(), "12");
  EXPECT_EQ(sheet.ErrorsValue->text(), QString::number(counts.errors));
  EXPECT_EQ(sheet.WarningsValue->text(), QString::number(counts.warnings));
  // Nothing is selected yet, so the fields and progress bar are hidden and Erase is disabled.
  EXPECT_FALSE(sheet.FieldList->isVisibleTo(&sheet));
  EXPECT_FALSE(sheet.ProgressBar->isVisibleTo(&sheet));
  EXPECT_FALSE(sheet.EraseBut->isEnabled());
  EXPECT_TRUE(sheet.ReScanBut->isEnabled());
  EXPECT_EQ(sheet.RecordList->toolTip(),
            "Click to select and display record, double-click to save text, Ctrl+C to clipboard");
  EXPECT_EQ(sheet.FieldList->toolTip(), "Double-click to save text, Ctrl+C to clipboard");
  EXPECT_EQ(sheet.GroupBox->title(), "&Show in List");
  EXPECT_EQ(sheet.EraseBut->text(), "&Erase Record");
  // x 10, y 264, width 450, height 600 − 264 − 50 = 286.
  EXPECT_EQ(sheet.FieldList->geometry(), QRect(10, 264, 450, 600 - 264 - 50));
}

TEST_F(SheetTest, SelectingARecordShowsItsFieldsUnderItsTitle) {
  OpenMixed(true);
  TRecTabSh& sheet = Sheet(0);
  Select("2");
  EXPECT_TRUE(sheet.FieldList->isVisibleTo(&sheet));
  EXPECT_EQ(sheet.CurRin(), 2);
  EXPECT_EQ(sheet.FieldList->headerItem()->text(5), "Text for RIN 2");
  ASSERT_GE(sheet.FieldList->topLevelItemCount(), 1);
  const QTreeWidgetItem* name = Row(sheet.FieldList, "Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(5), "Ann Smith");
  EXPECT_EQ(sheet.EraseBut->text(), "&Erase Record");
  EXPECT_TRUE(sheet.EraseBut->isEnabled());
}

TEST_F(SheetTest, RepairButtonFollowsTheSelectedRow) {
  OpenMixed(true);
  TRecTabSh& sheet = Sheet(0);
  struct Case {
    const char* row;
    const char* caption;
    bool enabled;
    bool fields;
    const char* title;
  };
  // The cases run in order on one sheet: the repeated "12" comes right before "space", and
  // selecting "space" keeps the earlier caption and title, so "&Use Record" is expected there.
  const Case cases[] = {
      {"12", "&Use Record", true, true, "Text for RIN 12"},     // spare
      {"5", "&Erase Record", true, true, "RIN 5 missing"},      // missing
      {"30", "&Erase Record", false, true, "Text for RIN 30"},  // deleted
      {"12", "&Use Record", true, true, "Text for RIN 12"},
      {"space", "&Use Record", false, false, "Text for RIN 12"},  // neither caption nor title change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Select(c.row);
    EXPECT_EQ(sheet.EraseBut->text(), c.caption);
    EXPECT_EQ(sheet.EraseBut->isEnabled(), c.enabled);
    EXPECT_EQ(sheet.FieldList->isVisibleTo(&sheet), c.fields);
    if (c.fields) {
      EXPECT_EQ(sheet.FieldList->headerItem()->text(5), c.title);
    }
  }
  // Selecting rows changed the caption to "&Use Record" several times, yet UseMode is still false
  // afterwards.
  EXPECT_FALSE(sheet.UseMode());
}

TEST_F(SheetTest, DeselectingHidesTheFields) {
  OpenMixed(true);
  TRecTabSh& sheet = Sheet(0);
  Select("2");
  // Clearing the selection undoes what Select did: fields hidden, button disabled.
  sheet.RecordList->clearSelection();
  EXPECT_FALSE(sheet.FieldList->isVisibleTo(&sheet));
  EXPECT_FALSE(sheet.EraseBut->isEnabled());
}

TEST_F(SheetTest, CtrlCCopiesTheListWithCrLf) {
  OpenMixed(false);
  TRecTabSh& sheet = Sheet(0);
  Select("5");
  // RIN 5 has no fields, so the copy is only the title, a blank line and the column header, each
  // ended with CR LF.
  QTest::keyClick(sheet.FieldList, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "Tavrin Ravkit: elm.tav: Person\r\n\r\nField\tType\tRIN 5 missing\r\n");

  QTest::keyClick(sheet.RecordList, Qt::Key_C, Qt::ControlModifier);
  // The plain-mode copy is built from the two visible columns of each row.
  QString expected = "Tavrin Ravkit: elm.tav: Person\r\n\r\nRIN\tStatus";
  for (int r = 0; r < RowCount(sheet.RecordList); ++r)
    expected += "\r\n" + Text(sheet.RecordList, r, 0) + "\t" + Text(sheet.RecordList, r, 1);
  EXPECT_EQ(QApplication::clipboard()->text(), expected + "\r\n");

  QApplication::clipboard()->setText("unchanged");
  // Neither Ctrl+V nor a bare C changes the clipboard; only Ctrl+C copies.
  QTest::keyClick(sheet.RecordList, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(sheet.RecordList, Qt::Key_C);
  EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");
}

TEST_F(SheetTest, ExpertListTextLeavesOutAMissingSizeColumn) {
  OpenMixed(true);
  TRecTabSh& sheet = Sheet(0);
  const QStringList lines = sheet.ListText(sheet.RecordList).split('\r');
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[0], "Tavrin Ravkit: elm.tav: Person");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "RIN\tStatus\tRemarks\tStart\tSize");
  for (int r = 0; r < RowCount(sheet.RecordList); ++r) {
    const TRecordRow& row = sheet.Scan().Rows()[r];
    // A row with size 0 has no Size column, giving 3 tabs (four columns) instead of 4.
    EXPECT_EQ(lines[3 + r].count('\t'), row.size == 0 ? 3 : 4) << lines[3 + r].toStdString();
  }
  // Unlike the clipboard copy, ListText has no trailing line break.
  EXPECT_FALSE(sheet.ListText(sheet.RecordList).endsWith('\r'));
}

TEST_F(SheetTest, DoubleClickSavesTheListAsText) {
  OpenMixed(false);
  TRecTabSh& sheet = Sheet(0);
  QString askedFolder;
  const auto saved = Home() / "list.txt";
  // Replaces the file dialog; it records the start folder it is given and returns the target path.
  sheet.SetSaveNameChooser([&](QWidget*, const QString& folder) {
    askedFolder = folder;
    return Q(saved);
  });
  QTest::mouseDClick(sheet.RecordList->viewport(), Qt::LeftButton);
  // The start folder is the data folder with a trailing slash.
  EXPECT_EQ(askedFolder, Q(DataFolder()) + "/");
  EXPECT_EQ(ReadFileBytes(saved), sheet.ListText(sheet.RecordList).toStdString());

  Select("5");
  QTest::mouseDClick(sheet.FieldList->viewport(), Qt::LeftButton);
  // The field list saves its own text, again with bare CRs and no trailing break.
  EXPECT_EQ(ReadFileBytes(saved), "Tavrin Ravkit: elm.tav: Person\r\rField\tType\tRIN 5 missing");

  // An empty name counts as cancelled, so the earlier file stays as it was.
  sheet.SetSaveNameChooser([](QWidget*, const QString&) { return QString(); });
  QTest::mouseDClick(sheet.RecordList->viewport(), Qt::LeftButton);
  EXPECT_EQ(ReadFileBytes(saved), "Tavrin Ravkit: elm.tav: Person\r\rField\tType\tRIN 5 missing")
      << "cancelled: nothing written";
}

TEST_F(SheetTest, AFailedSaveIsToldAndTheSheetStaysUsable) {
  OpenMixed(false);
  TRecTabSh& sheet = Sheet(0);
  // Clears the notices from opening, so exactly one is expected below.
  prompter.Clear();
  sheet.SetSaveNameChooser([&](QWidget*, const QString&) { return Q(Home() / "no such folder" / "list.txt"); });
  QTest::mouseDClick(sheet.RecordList->viewport(), Qt::LeftButton);
  ASSERT_EQ(prompter.Notices().size(), 1u) << prompter.Transcript();
  EXPECT_EQ(prompter.Notices()[0].kind, NoticeKind::Error);
  EXPECT_NE(prompter.Notices()[0].text.find("list.txt"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Home() / "no such folder"));

  // After the failure, Re-scan still rebuilds the list.
  sheet.ReScanBut->click();
  EXPECT_EQ(RowCount(sheet.RecordList), static_cast<int>(sheet.Scan().Rows().size()));
}

TEST_F(SheetTest, AllRecordsAddsAnOkRowForEverySoundRecord) {
  OpenMixed(false);
  TRecTabSh& sheet = Sheet(0);
  const int errorsOnly = RowCount(sheet.RecordList);
  sheet.AllRecs->click();
  EXPECT_TRUE(sheet.ShowAll());
  EXPECT_EQ(Texts(Row(sheet.RecordList, "1")), (QStringList{"    1", "OK"}));
  // The only sound records are RINs 1 and 12, so two OK rows are added.
  EXPECT_EQ(RowCount(sheet.RecordList), errorsOnly + 2);  // RINs 1 and 12
  sheet.ErrorOnly->click();
  EXPECT_FALSE(sheet.ShowAll());
  EXPECT_EQ(RowCount(sheet.RecordList), errorsOnly);
}

TEST_F(SheetTest, RescanStepsTheProgressBarOncePerHundredRins) {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  // 384 index entries; the bar steps once per hundred RINs: 384 / 100 = 3 by integer division, so
  // both maximum and final value are 3.
  db.Type("Person").Add(Person(1)).IndexEntries(384);
  const auto folder = Write(db);
  Start();
  Open(folder);
  TRecTabSh& sheet = Sheet(0);
  EXPECT_EQ(sheet.ProgressBar->maximum(), 3);
  EXPECT_EQ(sheet.ProgressBar->value(), 3);
  // All records must be shown to list RIN 1, which has no error.
  sheet.AllRecs->click();
  Select("1");
  EXPECT_TRUE(sheet.FieldList->isVisibleTo(&sheet));
  // Re-scan hides the progress bar and the field list, ending at the full value of 3.
  sheet.ReScanBut->click();
  EXPECT_EQ(sheet.ProgressBar->value(), 3);
  EXPECT_FALSE(sheet.ProgressBar->isVisibleTo(&sheet));
  EXPECT_FALSE(sheet.FieldList->isVisibleTo(&sheet));
  // Only RIN 1 holds a record, so the count is 1.
  EXPECT_EQ(sheet.RecordsValue->text(), "1");
}

TEST_F(SheetTest, RescanRedrawsTheSummaryRow) {
  OpenMixed(false);
  TRecTabSh& sheet = Sheet(0);
  const QStringList before = *form->Image1->RowTexts(0);
  // Row 0 of Image1 holds the summary; it is cleared so that only Re-scan can bring it back.
  form->Image1->ClearSummary();
  sheet.ReScanBut->click();
  ASSERT_TRUE(form->Image1->RowTexts(0).has_value());
  EXPECT_EQ(*form->Image1->RowTexts(0), before);
  EXPECT_EQ(form->Message->text(), "Errors must be removed");
}

TEST_F(SheetTest, StoredTextIsShownDecodedFromWindows1252) {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  db.Type("Person").Add(Person(1, "M\xfcller \x80")).Add(Person(2).OwnRin(9));
  const auto folder = Write(db);
  Start();
  form->ExpertBox->setEnabled(true);
  form->ExpertBox->setChecked(true);
  Open(folder);
  TRecTabSh& sheet = Sheet(0);
  // RIN 1 is sound, so it appears only when all records are shown.
  sheet.AllRecs->click();
  Select("1");
  // Same stored-text conversion that MessageText uses for message boxes.
  EXPECT_EQ(Row(sheet.FieldList, "Name")->text(5), QString::fromUtf8("M\xc3\xbcller \xe2\x82\xac"));
}

// Without Expert mode a long list gets a vertical scroll bar; the RIN and
// Status columns still fit beside it, so no horizontal one appears and the
// status ("end wrong") is shown whole.
TEST_F(SheetTest, PlainModeLongListNeedsNoHorizontalScrollBar) {
  DatabaseBuilder db("long.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  for (int rin = 1; rin <= 60; ++rin) db.Type("Person").Add(Person(rin));
  db.Type("Person").EndChunk(500);
  const auto folder = Write(db);
  Start();
  Open(folder);
  ASSERT_EQ(form->SheetCount(), 1);
  TRecTabSh& sheet = Sheet(0);
  sheet.AllRecs->setChecked(true);
  // Scroll-bar visibility and viewport width are real only after the form is shown and its events
  // are processed.
  form->show();
  form->PageControl1->setCurrentWidget(&sheet);
  QCoreApplication::processEvents();
  ASSERT_GT(RowCount(sheet.RecordList), 50);
  EXPECT_EQ(Texts(Row(sheet.RecordList, "space")).value(1), "end wrong");
  EXPECT_TRUE(sheet.RecordList->verticalScrollBar()->isVisible());
  EXPECT_FALSE(sheet.RecordList->horizontalScrollBar()->isVisible());
  EXPECT_LE(sheet.RecordList->columnWidth(0) + sheet.RecordList->columnWidth(1), sheet.RecordList->viewport()->width());
  // The Status column is 70 wide, so the two columns fit beside the vertical scroll bar.
  EXPECT_EQ(sheet.RecordList->columnWidth(1), 70);
}

}  // namespace
}  // namespace rav::gui::test
