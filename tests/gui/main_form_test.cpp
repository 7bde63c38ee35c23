// The main window driven through its widgets: start-up and settings,
// opening a database through the folder list, the summary picture and the
// advice line, the Advanced box, closing, and the two sheet buttons.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include "app/interrupted_changes.h"
#include "app/summary_picture_gui.h"
#include "form_fixture.h"
#include "platform/folder_lock.h"
#include "platform/ini_file.h"
#include "support/crashed_change.h"

namespace rav::gui::test {
namespace {

using rav::test::ReadFileBytes;
using rav::test::WriteFileBytes;

// Collects each tab's caption in tab order.
QStringList TabCaptions(const QTabWidget* tabs) {
  QStringList captions;
  for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
  return captions;
}

TEST_F(FormTest, FirstRunIsCentredWithNothingOpen) {
  Start();
  const QRect screen = form->screen()->geometry();
  // With no settings the window is centred on its screen, using integer division, at 772 by 600.
  EXPECT_EQ(form->pos(), QPoint((screen.width() - form->width()) / 2, (screen.height() - form->height()) / 2));
  EXPECT_EQ(form->size(), QSize(772, 600));
  EXPECT_FALSE(form->ExpertBox->isChecked());
  EXPECT_FALSE(form->ExpertBox->isEnabled());
  EXPECT_FALSE(form->MaintenanceBut->isEnabled());
  EXPECT_FALSE(form->BackupBut->isEnabled());
  EXPECT_EQ(form->FolderOutline->FolderPath(), Q(DataFolder()));
  EXPECT_EQ(form->windowTitle(), "Tavrin Ravkit");
  EXPECT_EQ(TabCaptions(form->PageControl1), QStringList{"Summary"});
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
}

TEST_F(FormTest, MissingDataFolderStartsAtTheRoot) {
  // With no data folder, start-up falls back to the root folder given in the environment, here the
  // home folder.
  std::filesystem::remove_all(DataFolder());
  Start();
  EXPECT_EQ(form->FolderOutline->FolderPath(), Q(Home()));
}

TEST_F(FormTest, OpeningADatabaseThroughTheFolderListShowsItsSummary) {
  const auto folder = Write(SoundDatabase());
  Start();
  // The data folder lists the database; Enter on its item opens it.
  const auto items = form->FolderOutline->findItems("oak.tav", Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  form->FolderOutline->setCurrentItem(items.front());
  // Return on the database's item opens it as a database folder.
  QTest::keyClick(form->FolderOutline, Qt::Key_Return);

  EXPECT_EQ(form->FolderOutline->FolderPath(), Q(folder));
  EXPECT_EQ(form->windowTitle(), "Tavrin Ravkit: oak.tav");
  EXPECT_EQ(TabCaptions(form->PageControl1), (QStringList{"Summary", "Person", "Place"}));
  EXPECT_EQ(form->PageControl1->currentIndex(), 0) << "back on the page the build started from";
  EXPECT_EQ(form->SheetCount(), 2);
  ASSERT_TRUE(form->Image1->RowTexts(0).has_value());
  // The fifth column holds the usage text, taken from the first sheet's scan.
  const QString usage = QString::fromStdString(Sheet(0).Scan().UsageText());
  EXPECT_EQ(*form->Image1->RowTexts(0), (QStringList{"Person", "3", "0", "0", usage}));
  // Only the first four columns of the Place row are compared.
  EXPECT_EQ(form->Image1->RowTexts(1)->mid(0, 4), (QStringList{"Place", "1", "0", "0"}));
  // There are two record types, so no third row.
  EXPECT_FALSE(form->Image1->RowTexts(2).has_value());
  EXPECT_EQ(form->Message->text(), "");
  EXPECT_TRUE(form->MaintenanceBut->isEnabled());
  EXPECT_TRUE(form->BackupBut->isEnabled());
  EXPECT_TRUE(form->ExpertBox->isEnabled());
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();

  IniFile settings(SettingsFile().string());
  // The start folder saved is the folder that holds the opened database, with a trailing slash.
  EXPECT_EQ(settings.ReadString("Folder", "StartFolder", ""), DataFolder().string() + "/");
}

TEST_F(FormTest, SummaryPictureDrawsEachRecordTypeInItsOwnRow) {
  Start();
  TSummaryPicture& picture = *form->Image1;
  const int row = picture.RowHeight();
  // Reports whether any pixel across a row's band of the picture is not white.
  auto inked = [&](int top) {
    for (int y = top; y < top + row; ++y)
      for (int x = 0; x < TSummaryPicture::kWidth; ++x)
        if (picture.Image().pixelColor(x, y) != Qt::white) return true;
    return false;
  };
  picture.ShowSummaryLine(2, TSummaryLine{"Source", 12, 3, 0, ""});
  EXPECT_FALSE(inked(0));
  EXPECT_FALSE(inked(row));
  EXPECT_TRUE(inked(2 * row));
  // An empty note leaves the row with four texts.
  EXPECT_EQ(*picture.RowTexts(2), (QStringList{"Source", "12", "3", "0"})) << "no note drawn when empty";
  picture.ClearSummary();
  EXPECT_FALSE(inked(2 * row));
  EXPECT_FALSE(picture.RowTexts(2).has_value());
  EXPECT_EQ(picture.Font().pointSize(), 10);
  EXPECT_TRUE(picture.Font().families().contains("Carlito"));
}

TEST_F(FormTest, ErrorsBlockMaintenanceAndAreAdvisedAtClose) {
  DatabaseBuilder db("elm.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  // The second record's own RIN of 7 differs from its number 2, and the summary counts one error
  // in its third column.
  db.Type("Person").Add(Record(1).Text(0, "Ann")).Add(Record(2).Text(0, "Bob").OwnRin(7));
  const auto folder = Write(db);
  Start();
  Open(folder);
  EXPECT_EQ(form->Message->text(), "Errors must be removed");
  EXPECT_FALSE(form->MaintenanceBut->isEnabled());
  EXPECT_EQ(form->Image1->RowTexts(0)->at(2), "1");
  Close();
  // The advice is given at close as an Information notice with help context 50.
  ASSERT_EQ(prompter.Notices().size(), 1u) << prompter.Transcript();
  EXPECT_EQ(prompter.Notices()[0].kind, NoticeKind::Information);
  EXPECT_EQ(prompter.Notices()[0].text, "Errors must be removed");
  EXPECT_EQ(prompter.Notices()[0].help, 50);
}

TEST_F(FormTest, LeavingADatabaseGivesItsAdviceAndClosingASoundOneNone) {
  DatabaseBuilder bad("elm.tav");
  bad.Ged(GedText().Record("Person", {{"Name", "text"}}));
  bad.Type("Person").Add(Record(1).Text(0, "Ann").OwnRin(9));
  const auto badFolder = Write(bad);
  const auto goodFolder = Write(SoundDatabase());
  Start();
  Open(badFolder);
  Open(goodFolder);
  // Leaving the faulty database for the sound one gives its advice once.
  EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Errors must be removed"});
  EXPECT_EQ(form->Message->text(), "");
  EXPECT_TRUE(form->MaintenanceBut->isEnabled());
  // The log is cleared so that only what Close says is checked.
  prompter.Clear();
  Close();
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
}

TEST_F(FormTest, FolderWithoutDefinitionFile) {
  DatabaseBuilder db("ash.tav");
  db.NoGed();
  const auto folder = Write(db);
  Start();
  Open(folder);
  EXPECT_EQ(form->Message->text(), "No definition file (control.ged) present");
  EXPECT_EQ(form->windowTitle(), "Tavrin Ravkit");
  EXPECT_EQ(form->SheetCount(), 0);
  EXPECT_FALSE(form->BackupBut->isEnabled());
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
  // A folder without a definition file does not become the saved start folder, so no settings file
  // is written.
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "the start folder is not changed";
}

TEST_F(FormTest, FolderWithIncompleteDefinitionFile) {
  DatabaseBuilder db("ash.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}).NoEof());
  const auto folder = Write(db);
  Start();
  Open(folder);
  // An incomplete control.ged is reported once as an Error with help context 110.
  ASSERT_EQ(prompter.Notices().size(), 1u) << prompter.Transcript();
  EXPECT_EQ(prompter.Notices()[0].kind, NoticeKind::Error);
  EXPECT_EQ(prompter.Notices()[0].text, "File control.ged not complete");
  EXPECT_EQ(prompter.Notices()[0].help, 110);
  EXPECT_EQ(form->SheetCount(), 0);
  EXPECT_TRUE(form->BackupBut->isEnabled()) << "a back-up can still be opened";
  EXPECT_FALSE(form->ExpertBox->isEnabled());
  EXPECT_FALSE(form->MaintenanceBut->isEnabled());
  EXPECT_EQ(form->windowTitle(), "Tavrin Ravkit: ash.tav");
}

// After a crash, another program holding the database keeps the window
// from settling the change left in it: the window says so, shows nothing
// of the half-changed database and lets it go, so that the other program
// is not kept from settling it either; chosen again when the other has
// finished, the change is taken back and the database opens.
TEST_F(FormTest, AnInterruptedChangeThatCannotBeSettledIsSaidAndNothingShown) {
  const auto folder = rav::test::WriteCrashedWithControlGedAside(SoundDatabase(), DataFolder());
  Start();
  {
    // A shared lock held for the scope of this block stands for the other program.
    LockAttempt other = TryLockFolder(folder.string(), LockMode::Shared, "check");
    ASSERT_TRUE(other.lock.Held());
    Open(folder);
    ASSERT_EQ(prompter.Notices().size(), 1u) << prompter.Transcript();
    EXPECT_EQ(prompter.Notices()[0].kind, NoticeKind::Warning);
    EXPECT_EQ(prompter.Notices()[0].text, UnsettledText(folder.string(), "check"));
    EXPECT_EQ(form->Message->text(), kUnsettledShortText);
    EXPECT_LE(form->Message->fontMetrics().horizontalAdvance(form->Message->text()), form->Message->width())
        << "the message line shows all of it";
    EXPECT_EQ(form->SheetCount(), 0);
    EXPECT_FALSE(form->BackupBut->isEnabled());
    EXPECT_FALSE(form->ExpertBox->isEnabled());
    EXPECT_FALSE(form->UndoBut->isEnabled());
    // Moving the lock to exclusive succeeds only if the window holds no lock on the folder.
    EXPECT_TRUE(other.lock.ChangeMode(LockMode::Exclusive, "check")) << "the window still holds the database";
  }
  prompter.Clear();
  // Going to the data folder first makes choosing the database again a real change of folder.
  Open(DataFolder());
  Open(folder);
  EXPECT_EQ(prompter.Texts(), std::vector<std::string>{rav::test::kControlGedRestoreTakenBack});
  EXPECT_EQ(form->SheetCount(), 2);
  EXPECT_EQ(form->Message->text(), "");
  EXPECT_TRUE(form->BackupBut->isEnabled());
}

TEST_F(FormTest, MissingListsFileIsRecreatedOnlyWhenTheUserSaysYes) {
  // Each answer gets its own database, so the No case cannot see files the Yes case wrote.
  for (const Button answer : {Button::No, Button::Yes}) {
    SCOPED_TRACE(answer == Button::Yes ? "Yes" : "No");
    DatabaseBuilder db(answer == Button::Yes ? "yes.tav" : "no.tav");
    db.Ged(GedText().Record("Person", {{"Name", "text"}}).Line("1 SIZE 12"));
    db.Type("Person").Add(Record(1).Text(0, "Ann"));
    db.NoListsFile();
    const auto folder = Write(db);
    const std::string ged = ReadFileBytes(folder / "control.ged");
    // The answer is scripted before the window starts, since the question comes while the folder
    // opens.
    prompter.Answer(answer);
    Start();
    Open(folder);
    ASSERT_EQ(prompter.Questions().size(), 1u) << prompter.Transcript();
    const Question asked = prompter.Questions()[0];
    EXPECT_EQ(asked.kind, NoticeKind::Warning);
    // The lines of the question are separated by carriage returns.
    EXPECT_EQ(asked.text,
              "File Lists.dat missing\rDo you wish to re-create it?\r(Kinhold will re-create indexes on next use)");
    EXPECT_EQ(asked.buttons, (std::vector<Button>{Button::Yes, Button::No}));
    EXPECT_EQ(asked.help, 115);
    if (answer == Button::Yes) {
      EXPECT_TRUE(std::filesystem::exists(folder / "lists.dat"));
      EXPECT_EQ(std::filesystem::file_size(folder / "lists.dat"), 0u);
      EXPECT_EQ(ReadFileBytes(folder / "control.gbu"), ged);
      // After Yes, an empty lists.dat exists, control.gbu holds the old control.ged bytes, and
      // control.ged now reads "1 SIZE 0" in place of "1 SIZE 12".
      EXPECT_NE(ReadFileBytes(folder / "control.ged").find("1 SIZE 0"), std::string::npos);
    } else {
      EXPECT_FALSE(std::filesystem::exists(folder / "lists.dat"));
      EXPECT_FALSE(std::filesystem::exists(folder / "control.gbu"));
      EXPECT_EQ(ReadFileBytes(folder / "control.ged"), ged);
    }
    // Closing and clearing at the end of each pass keeps the counts per answer.
    Close();
    prompter.Clear();
  }
}

TEST_F(FormTest, SettingsAreWrittenAtCloseAndReadAtTheNextStart) {
  const auto folder = Write(SoundDatabase());
  Start();
  Open(folder);
  form->ExpertBox->setChecked(true);
  form->move(123, 45);
  Close();

  IniFile settings(SettingsFile().string());
  // Position and the expert state are written at close; -1 as the default shows whether a key was
  // written at all.
  EXPECT_EQ(settings.ReadInteger("Form", "Left", -1), 123);
  EXPECT_EQ(settings.ReadInteger("Form", "Top", -1), 45);
  EXPECT_EQ(settings.ReadInteger("Form", "expert", -1), 1);
  EXPECT_EQ(settings.ReadString("Folder", "StartFolder", ""), DataFolder().string() + "/");

  Start();
  EXPECT_EQ(form->pos(), QPoint(123, 45));
  EXPECT_TRUE(form->ExpertBox->isChecked());
  EXPECT_TRUE(form->State().Expert);
  EXPECT_EQ(form->FolderOutline->FolderPath(), Q(DataFolder()));
  Close();
  // A second close writes the expert state again as 1.
  EXPECT_EQ(IniFile(SettingsFile().string()).ReadInteger("Form", "expert", -1), 1);
}

TEST_F(FormTest, SettingsThatAreNotNumbersReadAsDefaults) {
  std::filesystem::create_directories(SettingsFile().parent_path());
  // Values that are not numbers read as defaults, and a start folder that does not exist falls
  // back to the home folder.
  WriteFileBytes(SettingsFile(),
                 "[Form]\r\nLeft=abc\r\nTop=\r\nexpert=yes\r\n[Folder]\r\nStartFolder=C:\\Tavrin\\\r\n");
  Start();
  const QRect screen = form->screen()->geometry();
  EXPECT_EQ(form->pos(), QPoint((screen.width() - form->width()) / 2, (screen.height() - form->height()) / 2));
  EXPECT_FALSE(form->ExpertBox->isChecked());
  EXPECT_EQ(form->FolderOutline->FolderPath(), Q(Home())) << "a start folder that is not there";
}

TEST_F(FormTest, APlaceOffEveryScreenIsNotUsed) {
  std::filesystem::create_directories(SettingsFile().parent_path());
  // A position off every screen is dropped, and the window is centred.
  WriteFileBytes(SettingsFile(), "[Form]\r\nLeft=-5000\r\nTop=-5000\r\n");
  Start();
  const QRect screen = form->screen()->geometry();
  EXPECT_EQ(form->pos(), QPoint((screen.width() - form->width()) / 2, (screen.height() - form->height()) / 2));
}

TEST_F(FormTest, SettingsFolderThatCannotBeCreated) {
  // A file where the application-data folder should be.
  WriteFileBytes(Home() / "appdata-file", "");
  // A plain file stands where the application-data folder should be, so the settings folder cannot
  // be created.
  UseAppData((Home() / "appdata-file").string());
  Start();
  EXPECT_FALSE(form->ExpertBox->isChecked());
  const auto first = Write(SoundDatabase("oak.tav"));
  const auto second = Write(SoundDatabase("ash.tav"));
  Open(first);
  EXPECT_EQ(form->SheetCount(), 2) << "the database opens all the same";
  Open(second);
  EXPECT_EQ(form->SheetCount(), 2);
  Close();
  // Across two opens and a close, the failure is reported only once, as an Error.
  ASSERT_EQ(prompter.Notices().size(), 1u) << "told once: " << prompter.Transcript();
  EXPECT_EQ(prompter.Notices()[0].kind, NoticeKind::Error);
}

TEST_F(FormTest, AdvancedBoxRebuildsEverySheetInExpertMode) {
  const auto folder = Write(SoundDatabase());
  Start();
  Open(folder);
  // The old sheet is deleted; its memory may well hold the new one.
  QPointer<const TRecTabSh> before(form->RecSheet(0));
  EXPECT_EQ(Headers(Sheet(0).RecordList), (QStringList{"RIN", "Status"}));
  EXPECT_EQ(Sheet(0).ErrorOnly->text(), "Errors only");

  form->ExpertBox->click();
  EXPECT_TRUE(form->State().Expert);
  EXPECT_EQ(form->SheetCount(), 2);
  EXPECT_TRUE(before.isNull()) << "a new sheet, scanned again";
  // Expert mode adds the Remarks, Start and Size columns and renames the filter box.
  EXPECT_EQ(Headers(Sheet(0).RecordList), (QStringList{"RIN", "Status", "Remarks", "Start", "Size"}));
  EXPECT_EQ(Headers(Sheet(0).FieldList), (QStringList{"Field", "Type", "Start", "Length", "!", "Text"}));
  EXPECT_EQ(Sheet(0).ErrorOnly->text(), "Exceptions only");
  // In expert mode the record list is at x 10 and 400 wide; in plain mode it is at x 110 and 130
  // wide.
  EXPECT_EQ(Sheet(0).RecordList->geometry(), QRect(10, 16, 400, 233));

  form->ExpertBox->click();
  EXPECT_EQ(Headers(Sheet(0).RecordList), (QStringList{"RIN", "Status"}));
  EXPECT_EQ(Headers(Sheet(0).FieldList), (QStringList{"Field", "Type", "Text"}));
  EXPECT_EQ(Sheet(0).RecordList->geometry(), QRect(110, 16, 130, 233));
}

TEST_F(FormTest, AdvancedBoxWithNothingOpenOnlyRecordsTheState) {
  Start();
  // The box is disabled while nothing is open, so the test enables it by hand.
  form->ExpertBox->setEnabled(true);
  form->ExpertBox->click();
  EXPECT_TRUE(form->State().Expert);
  EXPECT_EQ(form->SheetCount(), 0);
}

TEST_F(FormTest, WrongSizeTypeStopsTheBuildInExpertMode) {
  DatabaseBuilder db("big.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}).Record("Place", {{"Town", "text"}}));
  // With chunk size 48 and five records, opening in expert mode stops the build with the wrong
  // size-type notice.
  db.ChunkSize(48);
  auto& people = db.Type("Person");
  for (int rin = 1; rin <= 5; ++rin) people.Add(Record(rin).Text(0, "Ann Smith"));
  db.Type("Place").Add(Record(1).Text(0, "Leeds"));
  const auto folder = Write(db);
  Start();
  form->ExpertBox->setEnabled(true);
  form->ExpertBox->setChecked(true);
  Open(folder);
  EXPECT_EQ(form->SheetCount(), 0);
  EXPECT_FALSE(form->MaintenanceBut->isEnabled());
  ASSERT_FALSE(prompter.Notices().empty());
  EXPECT_EQ(prompter.Notices()[0].text,
            "This database appears to have the wrong size-type\rit should have extension .tvg");
}

TEST_F(FormTest, ARecordTypeThatCannotBeScannedLosesItsSheet) {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText()
             .Record("Person", {{"Name", "text"}})
             .Record("Place", {{"Town", "text"}})
             .Record("Source", {{"Title", "text"}}));
  db.Type("Person").Add(Record(1).Text(0, "Ann"));
  db.Type("Place").NoIndexFile();
  db.Type("Source").Add(Record(1).Text(0, "Census"));
  const auto folder = Write(db);
  Start();
  Open(folder);
  EXPECT_EQ(TabCaptions(form->PageControl1), (QStringList{"Summary", "Person", "Source"}));
  // The type without an index file loses its sheet but keeps its summary row, with 0, 1 and 0 in
  // its count columns.
  EXPECT_EQ(form->Image1->RowTexts(1)->mid(0, 4), (QStringList{"Place", "0", "1", "0"}));
  EXPECT_EQ(form->Image1->RowTexts(2)->at(0), "Source") << "each record type keeps its own row";
  ASSERT_EQ(prompter.Notices().size(), 1u) << prompter.Transcript();
  // rfind at position 0 checks that the notice starts with the given words.
  EXPECT_EQ(prompter.Notices()[0].text.rfind("CheckRecords error : ", 0), 0u);
}

TEST_F(FormTest, MaintenanceButtonTogglesBetweenItsSheetAndFreshRecordSheets) {
  const auto folder = Write(SoundDatabase());
  Start();
  Open(folder);
  // Reorganised is set so the test can see the maintenance click clear it.
  form->State().Reorganised = true;
  form->MaintenanceBut->click();
  EXPECT_EQ(form->SheetCount(), 0) << "no record-type file stays open";
  ASSERT_NE(form->MaintSheet(), nullptr);
  EXPECT_EQ(form->PageControl1->currentWidget(), form->MaintSheet());
  EXPECT_EQ(form->MaintenanceBut->text(), "Re-scan");
  EXPECT_EQ(form->Message->text(), "Re-scan to update summary");
  EXPECT_FALSE(form->State().Reorganised);

  // A second click closes the maintenance sheet and rebuilds fresh record sheets.
  form->MaintenanceBut->click();
  EXPECT_EQ(form->MaintSheet(), nullptr);
  EXPECT_EQ(form->MaintenanceBut->text(), "Maintenance");
  EXPECT_EQ(TabCaptions(form->PageControl1), (QStringList{"Summary", "Person", "Place"}));
}

TEST_F(FormTest, BackupSheetComesAndGoesAndAskForARescan) {
  const auto folder = Write(SoundDatabase());
  Start();
  Open(folder);
  form->BackupBut->click();
  EXPECT_EQ(form->SheetCount(), 0);
  ASSERT_NE(form->BackupFrame(), nullptr);
  EXPECT_FALSE(form->MaintenanceBut->isEnabled());
  EXPECT_EQ(TabCaptions(form->PageControl1), (QStringList{"Summary", "Backup and Restore"}));
  EXPECT_EQ(form->PageControl1->currentWidget(), form->BackupSheet());
  QWidget* const frame = form->BackupFrame();
  form->BackupBut->click();
  EXPECT_EQ(form->BackupFrame(), frame) << "clicks are ignored while it is open";

  // Returning to the Summary tab closes the backup frame and turns the button into Re-scan.
  form->PageControl1->setCurrentIndex(0);
  EXPECT_EQ(form->BackupFrame(), nullptr);
  EXPECT_EQ(TabCaptions(form->PageControl1), QStringList{"Summary"});
  EXPECT_EQ(form->BackupBut->text(), "Re-scan");

  // Clicking Re-scan scans again and restores the Back-up caption.
  form->BackupBut->click();
  EXPECT_EQ(form->BackupBut->text(), "Back-up");
  EXPECT_EQ(form->SheetCount(), 2);
  EXPECT_TRUE(form->MaintenanceBut->isEnabled()) << "a scan without errors enables it";
}

TEST_F(FormTest, ReturnAfterARestoreReopensTheDatabase) {
  const auto folder = Write(SoundDatabase());
  Start();
  Open(folder);
  form->BackupBut->click();
  // With ReopenDatabase set, returning to Summary reopens the database at once, without waiting
  // for Re-scan.
  form->State().ReopenDatabase = true;
  form->PageControl1->setCurrentIndex(0);
  EXPECT_EQ(form->SheetCount(), 2);
  EXPECT_EQ(form->BackupBut->text(), "Back-up");
  EXPECT_TRUE(form->State().ReopenDatabase) << "stays set until the program ends";
}

TEST_F(FormTest, ExitClosesWithTheAdvice) {
  Start();
  // The Exit button closes the window, which is then hidden.
  form->ExitButton->click();
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace rav::gui::test
