// The Maintenance sheet driven through its widgets: sizes and capacities
// from a scan, the size radios and the two modes of the proceed button, a
// reorganisation in place with its previous version restored or purged, a
// resize named through the name dialog, and the main window's Maintenance
// button that opens the sheet and re-scans after it.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "app/help_gui.h"
#include "core/maintenance_fixture.h"
#include "form_fixture.h"
#include "maintenance/cmpct_sh_gui.h"
#include "maintenance/setdbname_gui.h"
#include "support/folder_snapshot.h"

namespace rav::gui::test {
namespace {

namespace fs = std::filesystem;
using rav::test::Differences;
using rav::test::FilesIn;
using rav::test::ScannedState;
using rav::test::TemporariesIn;

// Three sound record types that are not packed: holes between records, a
// long index, and (unless SourceSpace) a record type without its space file.
DatabaseBuilder Packable(const std::string& name = "oak.tav", bool sourceSpace = false) {
  // Returned by value so each test can write it into its own temporary parent folder through
  // WriteDb or Write.
  DatabaseBuilder db(name);
  db.Ged(GedText()
             .Record("Person", {{"Name", "text"}, {"Note", "longtext"}})
             .Record("Family", {{"Husband", "Person"}, {"Wife", "Person"}})
             .Record("Source", {{"Title", "text"}}));
  // Person gets record 2 with a 40-byte long text and record 1 placed at chunk 12, so
  // FreeUnclaimedChunks leaves freed chunks between them; the 300 index entries are what the
  // reorganise test later sees cut down.
  db.Type("Person")
      .Add(Record(2).Text(0, "Smith").LongText(1, std::string(40, 'n')))
      .Add(Record(1).Text(0, "Jones").AtChunk(12))
      .FreeUnclaimedChunks()
      .IndexEntries(300);
  // Family record 1 links Person 1 and Person 2, and record 3 sits at chunk 6, leaving a second
  // record type with holes.
  db.Type("Family").Add(Record(1).Link(0, 1).Link(1, 2)).Add(Record(3).Link(0, 2).AtChunk(6)).FreeUnclaimedChunks();
  db.Type("Source").Add(Record(5).Text(0, std::string(200, 's')));
  // Without the space file a scan reports MissingSpace, which the restore test asserts and the
  // main window turns into the "Reorganise to add missing Space-file(s)" message.
  if (!sourceSpace) db.Type("Source").NoSpaceFile();
  return db;
}

// A scan with the size-type test, as the Advanced box makes it.
std::unique_ptr<TDatabaseState> CheckedState(const fs::path& folder, OpenStatus* status = nullptr) {
  // Set before OpenAndScan so that the scan it starts runs with it; SizeType, HasErrors and
  // HasWarnings are then read from this state.
  auto state = std::make_unique<TDatabaseState>();
  state->Expert = true;
  // The silent prompter keeps the scan from asking anything; callers judge the result by the
  // returned state and the optional status.
  SilentPrompter quiet;
  const OpenStatus result = OpenAndScan(*state, folder.string(), quiet);
  // Only the resize test asks for the status, to check that the new folder scans as
  // OpenStatus::Scanned.
  if (status) *status = result;
  return state;
}

// Gathers all kGridColumns cell texts of one row so a whole row compares in a single EXPECT; a row
// with no record type gives empty strings.
QStringList RowTexts(const TCmpctSh& sheet, int row) {
  QStringList texts;
  for (int c = 0; c < TCmpctSh::kGridColumns; ++c) texts << sheet.CellText(row, c);
  return texts;
}

class MaintenanceSheetTest : public ::testing::Test {
 protected:
  fs::path Parent() const { return parent_; }
  // The written folder is remembered, so OpenSheet and Folder() always refer to the database
  // written last.
  fs::path WriteDb(const DatabaseBuilder& db) { return folder_ = db.Write(parent_); }
  fs::path Folder() const { return folder_; }

  // The state of a scan of the database; Adjust may change its statistics
  // before the sheet is made from them.
  void OpenSheet(const std::function<void(TDatabaseState&)>& adjust = {}) {
    // A fresh scan of the files as they are now; a scan with errors stops here before any sheet is
    // made.
    state = std::make_unique<TDatabaseState>(ScannedState(folder_));
    ASSERT_FALSE(state->HasErrors);
    // Runs before the sheet is built, so the sheet's rows and size radios come from the adjusted
    // statistics, not from the files.
    if (adjust) adjust(*state);
    // help stays null unless a test makes a HelpSystem before calling OpenSheet, as the
    // help-button test does.
    sheet = std::make_unique<TCmpctSh>(*state, prompter, help.get());
  }

  QStringList Row(int row) const { return RowTexts(*sheet, row); }
  // Sorted, so comparisons do not depend on the order directory_iterator returns entries in.
  std::vector<std::string> FoldersInParent() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(parent_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Records every notice and question the sheet raises; an empty Log() shows that no dialog came
  // up, and Answer() queues the reply to the next question.
  ScriptedPrompter prompter;
  std::unique_ptr<HelpSystem> help;
  std::unique_ptr<TDatabaseState> state;
  std::unique_ptr<TCmpctSh> sheet;

 private:
  TempFolder tmp_;
  // tmp_ must stay declared before parent_, since members initialise in declaration order;
  // canonical makes the path match the folder names the sheet and the name dialog report.
  fs::path parent_ = fs::canonical(tmp_.Path());
  fs::path folder_;
};

TEST_F(MaintenanceSheetTest, ShowsTheSizesOfTheScannedDatabase) {
  // The .tvg extension goes with size type 1, as the resize test shows, so radio 1 carries the
  // "<<" mark and is the checked one.
  WriteDb(Packable("oak.tvg"));
  OpenSheet();
  EXPECT_EQ(sheet->windowTitle(), "Maintenance");
  // The maintenance help context is attached to the grid's cells as well as to the sheet.
  EXPECT_EQ(HelpSystem::HelpContextOf(sheet->Grid[1][0]), HelpSystem::kMaintenanceContext);
  EXPECT_EQ(sheet->dbSizeGroup->title(), "Database Size");
  const QStringList captions{"1 Mb", "3 Mb <<", "4 Mb", "6 Mb", "9 Mb"};
  for (int s = 0; s < kSizeTypeCount; ++s) {
    EXPECT_EQ(sheet->SizeRadio[s]->text(), captions[s]);
    EXPECT_EQ(sheet->SizeRadio[s]->isChecked(), s == 1);
    EXPECT_TRUE(sheet->SizeRadio[s]->isEnabled());
  }
  EXPECT_EQ(Row(0), (QStringList{"Record-type", "Records", "", "Data", ""}));
  // Data size at size type 1 is chunks times 48 bytes, divided by 1000 in integers, so for example
  // 100 chunks give 4800 / 1000 = 4 kb.
  const auto kb = [&](int type) { return QString::number(state->ChunkCount(type, 1) * 48 / 1000) + " kb"; };
  // Percentages of a few records round down to 0%.
  EXPECT_EQ(Row(1), (QStringList{"Person", "2", "0%", kb(0), "0%"}));
  EXPECT_EQ(Row(2), (QStringList{"Family", "2", "0%", kb(1), "0%"}));
  EXPECT_EQ(Row(3), (QStringList{"Source", "1", "0%", kb(2), "0%"}));
  // The grid has rows beyond the three record types; an unused one stays blank.
  EXPECT_EQ(Row(4), (QStringList{"", "", "", "", ""}));
  EXPECT_EQ(sheet->ProceedBut->text(), "Reorganize");
  EXPECT_TRUE(sheet->ProceedBut->isEnabled());
  EXPECT_EQ(sheet->PrevState->text(), "none");
  EXPECT_FALSE(sheet->RestoreBut->isEnabled());
  EXPECT_FALSE(sheet->PurgeBut->isEnabled());
  EXPECT_FALSE(sheet->ProgressBar->isVisibleTo(sheet.get()));
  EXPECT_TRUE(sheet->GroupBox->isVisibleTo(sheet.get()));
}

TEST_F(MaintenanceSheetTest, PercentagesAndKilobytesOfLargeRecordTypes) {
  WriteDb(Packable("oak.tav"));
  // The statistics are replaced after the scan, so the row values below follow only from the
  // counts and sizes set here.
  OpenSheet([](TDatabaseState& s) {
    s.ResetRecordStats(0);
    for (int i = 0; i < 1000; ++i) s.AddRecordStats(0, 10);  // one chunk each at every size
    s.ResetRecordStats(1);
    for (int i = 0; i < 6554; ++i) s.AddRecordStats(1, 16);
    s.ResetRecordStats(2);
  });
  // The kilobyte figure is shown as a whole number, without a fraction.
  EXPECT_EQ(Row(1), (QStringList{"Person", "1000", "3%", "16 kb", "2%"}));
  EXPECT_EQ(Row(2), (QStringList{"Family", "6554", "20%", "104 kb", "10%"}));
  // Source has its statistics reset and gets none added, so every figure in its row is zero.
  EXPECT_EQ(Row(3), (QStringList{"Source", "0", "0%", "0 kb", "0%"})) << "no records";
}

TEST_F(MaintenanceSheetTest, AnEighthRecordTypeHasARowOfItsOwn) {
  DatabaseBuilder db("oak.tav");
  GedText ged;
  // Eight record types, one more than rows 1 to 7 hold, check that the grid grows a row for the
  // eighth.
  for (int t = 1; t <= 8; ++t) ged.Record("Type" + std::to_string(t), {{"Name", "text"}});
  db.Ged(ged);
  for (int t = 1; t <= 8; ++t) db.Type("Type" + std::to_string(t)).Add(Record(1).Text(0, "x"));
  WriteDb(db);
  OpenSheet();
  // Only the name and record-count columns are compared; after the run the same cell shows the
  // status.
  EXPECT_EQ(Row(8).mid(0, 2), (QStringList{"Type8", "1"}));
  sheet->ProceedBut->click();
  EXPECT_EQ(Row(8).mid(0, 2), (QStringList{"Type8", "OK"}));
  // The run over all eight types raises no notice.
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
}

TEST_F(MaintenanceSheetTest, ASizeTooSmallForARecordTypeIsNeverOffered) {
  WriteDb(Packable("oak.tvg"));
  // Person is made too large for size type 0, so that radio has to be disabled from the start.
  OpenSheet([](TDatabaseState& s) {
    s.ResetRecordStats(0);
    for (int i = 0; i < 33; ++i) s.AddRecordStats(0, 32000);  // 66033 chunks of 16 bytes
  });
  EXPECT_FALSE(sheet->SizeRadio[0]->isEnabled());
  for (int s = 1; s < kSizeTypeCount; ++s) EXPECT_TRUE(sheet->SizeRadio[s]->isEnabled());
  // Clicking other radios recomputes the choice; the disabled radio must not come back.
  sheet->SizeRadio[2]->click();
  sheet->SizeRadio[1]->click();
  EXPECT_FALSE(sheet->SizeRadio[0]->isEnabled()) << "stays disabled";
}

TEST_F(MaintenanceSheetTest, AnotherSizeTurnsTheButtonIntoNewSize) {
  WriteDb(Packable("oak.tav"));
  OpenSheet();
  // Radio 4 differs from the database's own size type 0, so the sheet switches into resize mode.
  sheet->SizeRadio[4]->click();
  EXPECT_TRUE(sheet->Resizing());
  EXPECT_EQ(sheet->SelSize(), 4);
  // The group with the previous-version controls is hidden while resizing.
  EXPECT_FALSE(sheet->GroupBox->isVisibleTo(sheet.get()));
  EXPECT_EQ(sheet->ProceedBut->text(), "New Size");
  EXPECT_TRUE(sheet->ProceedBut->isEnabled());
  // The Data column is recomputed for the chosen size: 144 bytes a chunk at size type 4.
  EXPECT_EQ(sheet->CellText(1, 3), QString::number(state->ChunkCount(0, 4) * 144 / 1000) + " kb");

  // Size type 0 is the database's own, so choosing it returns to reorganise mode and shows the
  // group again.
  sheet->SizeRadio[0]->click();
  EXPECT_FALSE(sheet->Resizing());
  EXPECT_TRUE(sheet->GroupBox->isVisibleTo(sheet.get()));
  EXPECT_EQ(sheet->ProceedBut->text(), "Reorganize");
  EXPECT_TRUE(sheet->ProceedBut->isEnabled());
}

TEST_F(MaintenanceSheetTest, ReorganizePacksTheDatabaseAndKeepsThePreviousVersion) {
  // With Source's space file present, only the holes and the long index need packing.
  WriteDb(Packable("oak.tav", true));
  // Snapshot taken before the run, to compare with the copies kept in rvk$bk.
  const auto before = FilesIn(Folder());
  OpenSheet();
  // A successful run emits no advice; only a failed run does, as the failure test shows.
  QSignalSpy advice(sheet.get(), &TCmpctSh::AdviceChanged);
  sheet->ProceedBut->click();

  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
  // During and after a run only the status column is filled; the count and size headers are
  // cleared.
  EXPECT_EQ(Row(0), (QStringList{"Record-type", "", "", "", ""}));
  EXPECT_EQ(Row(1), (QStringList{"Person", "OK", "", "", ""}));
  EXPECT_EQ(Row(2), (QStringList{"Family", "OK", "", "", ""}));
  EXPECT_EQ(Row(3), (QStringList{"Source", "OK", "", "", ""}));
  const QLabel* status = sheet->Grid[1][1];
  // The status label must be wide enough for "processing", so no status is cut off.
  EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance("processing")) << "no status is cut off";
  EXPECT_EQ(advice.count(), 0);
  EXPECT_TRUE(state->Reorganised);
  // The previous-version label reads a date from the flag file followed by " complete".
  EXPECT_TRUE(sheet->PrevState->text().endsWith(" complete")) << sheet->PrevState->text().toStdString();
  EXPECT_GT(sheet->PrevState->text().size(), QString(" complete").size()) << "dated by the flag file";
  // While a previous version is kept, Proceed is off and Restore and Purge take over.
  EXPECT_FALSE(sheet->ProceedBut->isEnabled());
  EXPECT_TRUE(sheet->RestoreBut->isEnabled());
  EXPECT_TRUE(sheet->PurgeBut->isEnabled());
  EXPECT_FALSE(sheet->ProgressBar->isVisibleTo(sheet.get()));

  // A scan with the size-type test of the packed folder finds no errors or warnings.
  const auto after = CheckedState(Folder());
  EXPECT_FALSE(after->HasErrors);
  EXPECT_FALSE(after->HasWarnings);
  // 128 entries in 256 bytes, that is 2 bytes for each entry, down from the 300 entries written.
  EXPECT_EQ(FilesIn(Folder()).at("Person.ind").size(), 256u) << "the index is cut to 128 entries";
  // The old index is kept unchanged in the rvk$bk folder.
  EXPECT_EQ(FilesIn(Folder() / "rvk$bk").at("Person.ind"), before.at("Person.ind"));
  EXPECT_TRUE(TemporariesIn(Folder()).empty());

  // Sizes come back with a click on a size type.
  sheet->SizeRadio[0]->click();
  // Clicking a size type brings back the record counts in place of the status texts.
  EXPECT_EQ(Row(1).mid(0, 2), (QStringList{"Person", "2"}));
}

TEST_F(MaintenanceSheetTest, RestoreBringsTheOldFilesBack) {
  WriteDb(Packable());
  // A precondition: Source was written without its space file.
  ASSERT_TRUE(ScannedState(Folder()).MissingSpace);
  const auto before = FilesIn(Folder());
  OpenSheet();
  sheet->ProceedBut->click();
  ASSERT_FALSE(Differences(FilesIn(Folder()), before).empty());
  // The run wrote the missing space file, so a new scan no longer reports it.
  EXPECT_FALSE(CheckedState(Folder())->MissingSpace);
  // Source had no space file to keep; every file moved away is kept.
  EXPECT_TRUE(sheet->PrevState->text().endsWith(" complete"));
  ASSERT_TRUE(sheet->RestoreBut->isEnabled());
  sheet->RestoreBut->click();

  // The space file written for Source goes too: the folder is as it was.
  EXPECT_EQ(Differences(FilesIn(Folder()), before), std::vector<std::string>{});
  // Restoring also removes the rvk$bk folder that held the old files.
  EXPECT_FALSE(fs::exists(Folder() / "rvk$bk"));
  EXPECT_EQ(sheet->PrevState->text(), "none");
  EXPECT_FALSE(sheet->RestoreBut->isEnabled());
  EXPECT_FALSE(sheet->PurgeBut->isEnabled());
  EXPECT_TRUE(sheet->ProceedBut->isEnabled());
  // Reorganised goes back to false, so the main window's advice is again that of the old database.
  EXPECT_FALSE(state->Reorganised) << "the closing advice is again the old database's";
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
}

TEST_F(MaintenanceSheetTest, PurgeDeletesThePreviousVersionOnly) {
  WriteDb(Packable());
  OpenSheet();
  sheet->ProceedBut->click();
  const auto reorganised = FilesIn(Folder());
  sheet->PurgeBut->click();

  // Purge leaves the reorganised files exactly as they were and removes only rvk$bk.
  EXPECT_EQ(Differences(FilesIn(Folder()), reorganised), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(Folder() / "rvk$bk"));
  EXPECT_EQ(sheet->PrevState->text(), "none");
  EXPECT_TRUE(sheet->ProceedBut->isEnabled());
  // The reorganised database stays current, so Reorganised stays true.
  EXPECT_TRUE(state->Reorganised);
}

TEST_F(MaintenanceSheetTest, AFailingRecordTypeIsShownAndTheOthersGoOn) {
  WriteDb(Packable());
  OpenSheet();
  // Removed after the sheet was built: the sheet still lists Family, but processing it fails.
  fs::remove(Folder() / "Family.ind");
  QSignalSpy advice(sheet.get(), &TCmpctSh::AdviceChanged);
  sheet->ProceedBut->click();

  EXPECT_EQ(Row(1).mid(0, 2), (QStringList{"Person", "OK"}));
  EXPECT_EQ(Row(2).mid(0, 2), (QStringList{"Family", "error"}));
  EXPECT_EQ(Row(3).mid(0, 2), (QStringList{"Source", "OK"}));
  // Exactly one notice, for Family alone; Person and Source go on without any.
  ASSERT_EQ(prompter.Notices().size(), 1u) << prompter.Transcript();
  // rfind with position 0 checks that the text begins with the prefix.
  EXPECT_EQ(prompter.Notices()[0].text.rfind("Error in ProcessRecordType: ", 0), 0u);
  EXPECT_EQ(prompter.Notices()[0].kind, NoticeKind::Error);
  ASSERT_EQ(advice.count(), 1);
  // The advice signal carries the failure text to whoever listens, as the main-window test shows.
  EXPECT_EQ(advice[0][0].toString(), "Reorganisation failed");
  EXPECT_FALSE(state->Reorganised);
  // Family's files were never moved, so what was moved is all there.
  EXPECT_TRUE(sheet->PrevState->text().endsWith(" complete"));
  EXPECT_TRUE(sheet->PurgeBut->isEnabled());
  // Restore stays on so the files already moved to rvk$bk can be brought back.
  EXPECT_TRUE(sheet->RestoreBut->isEnabled()) << "the way back to the files that were moved";
  EXPECT_FALSE(sheet->ProceedBut->isEnabled());
}

TEST_F(MaintenanceSheetTest, NewSizeCreatesTheResizedDatabaseBesideIt) {
  WriteDb(Packable("oak.tav"));
  const auto before = FilesIn(Folder());
  OpenSheet();
  // On a size type 0 database, radio 1 means resize, so Proceed asks for a name first.
  sheet->SizeRadio[1]->click();
  QString dirName, dbName, extension;
  // The runner stands in for the dialog's exec: it reads the proposed values and accepts without
  // showing anything.
  sheet->SetNameDialogRunner([&](TSetName& dialog) {
    dirName = dialog.DirName();
    dbName = dialog.DbName();
    extension = dialog.Extension->text();
    return int(QDialog::Accepted);
  });
  sheet->ProceedBut->click();

  // The proposed folder is the parent, beside the open database, with the old name and the
  // extension of the chosen size.
  EXPECT_EQ(dirName, Q(Parent()));
  EXPECT_EQ(dbName, "oak");
  EXPECT_EQ(extension, ".tvg");
  const fs::path resized = Parent() / "oak.tvg";
  EXPECT_EQ(sheet->NewFolder(), resized.string());
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(sheet->CellText(row, 1), "OK");

  OpenStatus status;
  const auto checked = CheckedState(resized, &status);
  EXPECT_EQ(status, OpenStatus::Scanned);
  EXPECT_EQ(checked->SizeType, 1);
  EXPECT_FALSE(checked->HasErrors);
  EXPECT_FALSE(checked->HasWarnings);
  EXPECT_EQ(checked->RecordCount(0), 2);
  EXPECT_EQ(checked->RecordCount(2), 1);
  // 2 + 3 × 3 = 11 files in the new folder.
  EXPECT_EQ(FilesIn(resized).size(), 2u + 3 * 3) << "control.ged, lists.dat and three files a record type";
  EXPECT_EQ(Differences(FilesIn(Folder()), before), std::vector<std::string>{})
      << "the open database is left as it was";
  EXPECT_FALSE(fs::exists(Folder() / "rvk$bk"));
  // The button stays in New Size mode and is enabled, so another resize is possible.
  EXPECT_TRUE(sheet->ProceedBut->isEnabled()) << "a second resize asks for another name";
  EXPECT_EQ(sheet->ProceedBut->text(), "New Size");
}

// A parent folder that is itself a database folder is said, and asked about.
TEST_F(MaintenanceSheetTest, AParentThatIsADatabaseFolderIsAskedAbout) {
  WriteDb(Packable("oak.tav"));
  OpenSheet();
  sheet->SizeRadio[1]->click();
  int shown = 0;
  sheet->SetNameDialogRunner([&](TSetName& dialog) {
    // First pass points the folder inside oak.tav, and the queued No makes the dialog come up a
    // second time.
    if (++shown == 1) dialog.SetDirName(Q(Folder()));  // inside oak.tav itself
    if (shown == 2) dialog.SetDirName(Q(Parent()));
    return int(QDialog::Accepted);
  });
  // Queued before the click, since the question comes up during the click.
  prompter.Answer(Button::No);
  sheet->ProceedBut->click();

  EXPECT_EQ(shown, 2);
  ASSERT_EQ(prompter.Log().size(), 1u) << prompter.Transcript();
  EXPECT_TRUE(prompter.Log()[0].question);
  EXPECT_NE(prompter.Log()[0].text.find("is itself a database folder"), std::string::npos) << prompter.Transcript();
  // Nothing was written inside the database folder; the resize went to the parent given on the
  // second pass.
  EXPECT_FALSE(fs::exists(Folder() / "oak.tvg"));
  EXPECT_TRUE(fs::exists(Parent() / "oak.tvg"));
}

TEST_F(MaintenanceSheetTest, AnExistingFolderIsRefusedAndTheDialogShownAgain) {
  WriteDb(Packable("oak.tav"));
  // An empty folder with the proposed name already exists, so the first pass is refused.
  fs::create_directory(Parent() / "oak.tvg");
  OpenSheet();
  sheet->SizeRadio[1]->click();
  QStringList shownNames;
  sheet->SetNameDialogRunner([&](TSetName& dialog) {
    shownNames << dialog.DbName();
    // Only on the second pass is the name changed, to one that is free.
    if (shownNames.size() == 2) dialog.SetDbName(QStringLiteral("elm"));
    return int(QDialog::Accepted);
  });
  sheet->ProceedBut->click();

  // The second pass shows the name the user entered before, not a new default.
  EXPECT_EQ(shownNames, (QStringList{"oak", "oak"})) << "the entry is kept";
  ASSERT_EQ(prompter.Notices().size(), 1u) << prompter.Transcript();
  EXPECT_EQ(prompter.Notices()[0].text, "Database " + (Parent() / "oak.tvg").string() + " exists - please change");
  EXPECT_EQ(prompter.Notices()[0].kind, NoticeKind::Information);
  // The notice carries help context 40.
  EXPECT_EQ(prompter.Notices()[0].help, 40);
  // The existing folder is left empty and untouched.
  EXPECT_TRUE(fs::is_empty(Parent() / "oak.tvg"));
  EXPECT_TRUE(fs::exists(Parent() / "elm.tvg" / "Person.dat"));
}

TEST_F(MaintenanceSheetTest, CancellingOrGivingNoNameChangesNothing) {
  WriteDb(Packable("oak.tav"));
  OpenSheet();
  sheet->SizeRadio[2]->click();
  const QStringList sizes = Row(1);
  int shown = 0;
  sheet->SetNameDialogRunner([&](TSetName& dialog) {
    // An empty name first: it would make a hidden folder named ".tvh".
    if (++shown == 1) dialog.SetDbName(QString());
    // Rejected on the second pass, which ends the resize.
    return int(shown == 1 ? QDialog::Accepted : QDialog::Rejected);
  });
  sheet->ProceedBut->click();

  EXPECT_EQ(shown, 2);
  EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Please give the new database a name"});
  EXPECT_EQ(Row(1), sizes) << "the grid still shows the sizes";
  // No new folder was made in the parent.
  EXPECT_EQ(FoldersInParent(), std::vector<std::string>{"oak.tav"});
  EXPECT_TRUE(sheet->ProceedBut->isEnabled());
}

TEST_F(MaintenanceSheetTest, TheRealDialogNamesTheNewDatabase) {
  WriteDb(Packable("oak.tav"));
  OpenSheet();
  sheet->SizeRadio[3]->click();
  sheet->SetNameDialogRunner([](TSetName& dialog) {
    // A zero-delay timer runs only once exec has started its event loop, so the typing and the OK
    // click reach the dialog while it is up.
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.NameEdit->selectAll();
      QTest::keyClicks(dialog.NameEdit, "New.Oak");
      dialog.OKBut->click();
    });
    return dialog.exec();
  });
  sheet->ProceedBut->click();
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
  // The dot typed in "New.Oak" does not appear in the folder name, and size type 3 gives the .tvj
  // extension.
  EXPECT_EQ(FoldersInParent(), (std::vector<std::string>{"NewOak.tvj", "oak.tav"}));
  EXPECT_EQ(CheckedState(Parent() / "NewOak.tvj")->SizeType, 3);
}

TEST_F(MaintenanceSheetTest, HelpButtonOpensTheMaintenancePage) {
  WriteDb(Packable());
  // Made before OpenSheet, since the sheet is given the help pointer when it is built.
  help = std::make_unique<HelpSystem>();
  OpenSheet();
  sheet->HelpBut->click();
  EXPECT_EQ(help->LastSource(), HelpSystem::PageUrl(HelpSystem::kMaintenancePage));
  // Closes the help windows so they do not outlive the test.
  help->CloseAll();
}

// The main window's Maintenance button: the sheet instead of the
// record-type sheets, and back to a fresh scan.
TEST_F(FormTest, MaintenanceSheetReorganizesAndReScanShowsTheDatabaseSound) {
  const auto folder = Write(Packable());
  Start();
  Open(folder);
  ASSERT_TRUE(form->MaintenanceBut->isEnabled());
  // The missing space file of Source is advised before any maintenance.
  EXPECT_EQ(form->Message->text(), "Reorganise to add missing Space-file(s)");

  form->MaintenanceBut->click();
  // While the sheet is open the main window hands it out through MaintSheet.
  auto* sheet = qobject_cast<TCmpctSh*>(form->MaintSheet());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(form->PageControl1->tabText(1), "Maintenance");
  // The same button now re-scans, and the sheet takes the second tab.
  EXPECT_EQ(form->MaintenanceBut->text(), "Re-scan");
  EXPECT_EQ(sheet->CellText(1, 0), "Person");
  sheet->ProceedBut->click();
  EXPECT_EQ(sheet->CellText(3, 1), "OK");
  // After a successful run the advice asks for a re-scan.
  EXPECT_EQ(form->Message->text(), "Re-scan to update summary");

  // The second click closes the sheet, scans again and rebuilds the three record-type sheets.
  form->MaintenanceBut->click();
  EXPECT_EQ(form->MaintSheet(), nullptr);
  EXPECT_EQ(form->MaintenanceBut->text(), "Maintenance");
  EXPECT_EQ(form->SheetCount(), 3);
  EXPECT_FALSE(form->State().HasWarnings);
  EXPECT_FALSE(form->State().MissingSpace);
  EXPECT_EQ(form->Message->text(), "");
  // Reorganised is still true after the re-scan.
  EXPECT_TRUE(form->State().Reorganised);
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
}

TEST_F(FormTest, AFailedRunIsAdvisedInTheMainWindow) {
  const auto folder = Write(Packable());
  Start();
  Open(folder);
  form->MaintenanceBut->click();
  auto* sheet = qobject_cast<TCmpctSh*>(form->MaintSheet());
  ASSERT_NE(sheet, nullptr);
  // Removed after the sheet is open, so only Source, the third row, fails.
  fs::remove(folder / "Source.dat");
  sheet->ProceedBut->click();
  EXPECT_EQ(sheet->CellText(3, 1), "error");
  // The failure advice shows in the main window's message line.
  EXPECT_EQ(form->Message->text(), "Reorganisation failed");
  EXPECT_FALSE(form->State().Reorganised);
}

}  // namespace
}  // namespace rav::gui::test
