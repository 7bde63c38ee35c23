// The Backup-and-Restore page driven through its widgets: the archive list
// and its two orders, the verdict on a chosen entry, back-up, restore,
// import, export and delete, and the page's place in the main window.
// Dialogs are answered by a script, message boxes by the scripted prompter.
#include "backup/bk_frame_gui.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <filesystem>
#include <memory>

#include "app/database_state.h"
#include "app/help_gui.h"
#include "backup/archive_names.h"
#include "backup/directory_edit_gui.h"
#include "backup/zip_backup.h"
#include "form_fixture.h"
#include "platform/ini_file.h"
#include "support/scoped_env.h"

namespace rav::gui::test {
namespace {

namespace fs = std::filesystem;
using rav::test::ReadFileBytes;
using rav::test::WriteFileBytes;

// Answers the frame's dialogs from a script and keeps what was asked.
class ScriptedDialogs : public TBkDialogs {
 public:
  // One record per dialog call: which dialog was opened and the folder or file it was told to
  // start in. Tests compare `start` to see which setting, or which earlier answer, seeded the
  // dialog.
  struct Asked {
    std::string dialog;  // "backup folder", "import file", "export folder"
    QString start;
  };

  // Answers are consumed first in, first out, so two Answer calls feed the next two dialogs in
  // that order. Cancel queues an empty string; the tests expect the frame to keep its current
  // state when it gets one.
  void Answer(const fs::path& path) { answers_.push_back(Q(path)); }
  void Cancel() { answers_.push_back(QString()); }
  // The log grows across every call in a test and is never cleared, so later checks use back() to
  // reach the latest dialog.
  const std::vector<Asked>& Log() const { return log_; }

  // Each override tags the call with its dialog name and defers to Next; the parent widget is
  // ignored.
  QString ChooseBackupFolder(QWidget*, const QString& start) override { return Next("backup folder", start); }
  QString ChooseImportFile(QWidget*, const QString& start) override { return Next("import file", start); }
  QString ChooseExportFolder(QWidget*, const QString& start) override { return Next("export folder", start); }

 private:
  // The call is logged before the queue is looked at, so a dialog opened with nothing scripted
  // still shows in the log. With an empty queue it returns an empty string, the same answer Cancel
  // scripts.
  QString Next(const std::string& dialog, const QString& start) {
    log_.push_back({dialog, start});
    if (answers_.empty()) return QString();
    const QString answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  std::deque<QString> answers_;
  std::vector<Asked> log_;
};

// Texts in row order, so comparing the result checks the order the list actually displays, not
// just its contents.
QStringList ListTexts(const QListWidget* list) {
  QStringList texts;
  for (int r = 0; r < list->count(); ++r) texts << list->item(r)->text();
  return texts;
}

// Exactly one exact match is required; ASSERT_EQ in a void helper only leaves this helper, so the
// calling test carries on. The click goes to the viewport, which receives the list's mouse events,
// at the centre of the item's rectangle. With `twice`, a single click comes first, so the entry is
// chosen before the double-click is handled.
void ClickItem(QListWidget* list, const QString& text, bool twice = false) {
  const auto items = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1) << text.toStdString();
  const QPoint where = list->visualItemRect(items.front()).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where);
  if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, where);
}

// The name the frame is expected to give an archive: the database folder name, the date part
// ArchiveDatePart builds from the time and fault mark, then ".zip".
std::string ArchiveName(const std::string& db, char mark, const std::tm& when) {
  return db + ArchiveDatePart(when, mark) + ".zip";
}

// Each test gets a fresh temporary home that holds a data folder with the default sound database,
// an empty backups folder, and a settings file whose Backup/Folder points at backups.
class BkFrameTest : public ::testing::Test {
 protected:
  // home_ can use tmp_ because members initialise in declaration order and tmp_ is declared first.
  // The canonical path resolves any link in the temp location, so paths compare equal to those the
  // frame reports. Folders and the setting exist before any frame is built, and a frame reads them
  // when it is constructed.
  BkFrameTest()
      : dialogs_(std::make_shared<ScriptedDialogs>()),
        home_(fs::canonical(tmp_.Path())),
        settings_((home_ / "settings.ini").string()) {
    fs::create_directories(DataFolder());
    fs::create_directories(BackupFolder());
    settings_.WriteString("Backup", "Folder", BackupFolder().string());
    // The open database is whatever the default builder writes; BackUp later looks for archives of
    // oak.tav, so that is its folder name.
    state_.DBFolder = SoundDatabase().Write(DataFolder()).string();
  }

  fs::path DataFolder() const { return home_ / "Tavrin"; }
  fs::path BackupFolder() const { return home_ / "backups"; }
  // The open database's folder, taken from state_ rather than recomputed, so a test that changes
  // state_ sees the change.
  fs::path Database() const { return state_.DBFolder; }
  fs::path Home() const { return home_; }

  // Built lazily, so a test can first create files, rewrite settings, set state_ flags or install
  // help_, and the frame sees them when it fills its list. Showing it and processing events
  // settles the layout before geometry checks and clicks. help_ is passed as a raw pointer and
  // stays null unless a test set it first.
  TBkFrame& Frame() {
    if (!frame_) {
      frame_ = std::make_unique<TBkFrame>(
          TBkFrameContext{state_, &settings_, prompter_, help_.get(), DataFolder().string(), dialogs_});
      frame_->show();
      QCoreApplication::processEvents();
    }
    return *frame_;
  }
  // Placeholder bytes only. The verdict tests judge such files valid, so choosing an entry goes by
  // its name and the open database rather than by the archive's contents.
  void Touch(const std::string& name) { WriteFileBytes(BackupFolder() / name, "not read"); }
  // Backs the open database up through the frame; the archive's name.
  std::string BackUp() {
    // The archive name carries the time of the back-up, and the clock can pass a minute boundary
    // during the click. Both the time before and the time after are tried. ADD_FAILURE does not
    // stop the test, so callers assert the name is not empty.
    const std::tm before = LocalTimeNow();
    Frame().BackupBut->click();
    for (const std::tm& when : {before, LocalTimeNow()}) {
      const std::string name = ArchiveName("oak.tav", kFaultFree, when);
      if (fs::exists(BackupFolder() / name)) return name;
    }
    ADD_FAILURE() << "no archive written: " << prompter_.Transcript();
    return {};
  }
  // Chooses by exact list text, through a real mouse click on the frame's list.
  void Choose(const std::string& entry) { ClickItem(Frame().BackupList, QString::fromStdString(entry)); }
  // A fresh IniFile reads the file from disk, so this checks what was saved, not what the frame's
  // settings object holds. "(none)" marks a missing key.
  std::string Setting(const std::string& section, const std::string& key) {
    return IniFile(settings_.Path()).ReadString(section, key, "(none)");
  }

  // Records notices and questions and returns queued button answers; tests inspect it after
  // clicks.
  ScriptedPrompter prompter_;
  // Shared with the frame: the frame reads DBFolder and MissingSpace from it and sets
  // ReopenDatabase after a restore.
  TDatabaseState state_;
  // Shared so the test can keep scripting answers after the frame holds its copy.
  std::shared_ptr<ScriptedDialogs> dialogs_;
  // Null by default; only the help test creates one before the frame is built.
  std::unique_ptr<HelpSystem> help_;

 protected:
  // Follows the XDG_DATA_HOME that trashHome_ sets, plus "Trash"; the freedesktop trash layout
  // keeps files/ and info/ beneath it.
  fs::path TrashFolder() const { return home_ / "data" / "Trash"; }

 private:
  TempFolder tmp_;
  fs::path home_;
  IniFile settings_;
  // A deleted archive goes to a trash of the test's own.
  rav::test::ScopedEnv trashHome_{"XDG_DATA_HOME", (home_ / "data").string()};
  // Declared last, so it is destroyed first, before the environment variable scope, the settings
  // and the temporary folder it may still refer to.
  std::unique_ptr<TBkFrame> frame_;
};

// The frame's starting state: alphabetical order, archive import, control.ged only cleared, and
// nothing chosen, so Delete and Restore are off. Building it raises no message.
TEST_F(BkFrameTest, CreatedWithTheBackupFolderAndNothingChosen) {
  TBkFrame& frame = Frame();
  EXPECT_EQ(frame.DirectoryEdit->Directory(), Q(BackupFolder()));
  EXPECT_EQ(frame.ArchivLabel->text(), "Backup to Archive");
  EXPECT_EQ(frame.BackupBut->text(), "Do Back-up");
  EXPECT_TRUE(frame.BackupBut->isEnabled());
  EXPECT_EQ(frame.DelArchBut->text(), "Delete archive entry");
  EXPECT_FALSE(frame.DelArchBut->isEnabled());
  EXPECT_EQ(frame.RestoreBut->text(), "Restore Database");
  EXPECT_FALSE(frame.RestoreBut->isEnabled());
  EXPECT_TRUE(frame.RadioButAlpha->isChecked());
  EXPECT_FALSE(frame.RadioButDate->isChecked());
  EXPECT_TRUE(frame.AlphaOrder());
  EXPECT_TRUE(frame.ImportArchive->isChecked());
  EXPECT_FALSE(frame.ImportDbase->isChecked());
  EXPECT_FALSE(frame.CtrlGed->isChecked());
  EXPECT_EQ(frame.BrowseBut->text(), QString::fromUtf8("\u00B7\u00B7\u00B7"));
  EXPECT_EQ(frame.ChosenFile->text(), "Chosen back-up entry");
  EXPECT_EQ(frame.RestoreFile->text(), "");
  EXPECT_EQ(frame.ChoiceStatus->text(), "");
  EXPECT_EQ(frame.CopyRes->text(), "");
  EXPECT_TRUE(frame.ChosenEntry().empty());
  EXPECT_EQ(HelpSystem::HelpContextOf(frame.BackupList), 70);
  EXPECT_EQ(frame.BackupList->count(), 0);
  EXPECT_TRUE(prompter_.Log().empty()) << prompter_.Transcript();
}

// Both an empty settings file and no settings object at all fall back to the data folder given in
// the context. These frames are built directly, without help.
TEST_F(BkFrameTest, WithoutASettingTheDataFolderIsTheBackupFolder) {
  IniFile empty((Home() / "empty.ini").string());
  TBkFrame frame(TBkFrameContext{state_, &empty, prompter_, nullptr, DataFolder().string(), dialogs_});
  EXPECT_EQ(frame.DirectoryEdit->Directory(), Q(DataFolder()));
  TBkFrame without(TBkFrameContext{state_, nullptr, prompter_, nullptr, DataFolder().string(), dialogs_});
  EXPECT_EQ(without.DirectoryEdit->Directory(), Q(DataFolder()));
}

// Every control lies on the page, none covers another, and no caption is
// cut off in the font at hand.
TEST_F(BkFrameTest, ControlsFitThePageWithoutOverlapping) {
  // Every top-level control must lie inside the fixed page rectangle and be disjoint from all the
  // others. Each pair is checked both ways, so an overlap fails twice.
  TBkFrame& frame = Frame();
  const QWidgetList top = {frame.ArchivLabel, frame.DirectoryEdit, frame.BackupBut, frame.DelArchBut, frame.SortBox,
                           frame.BackupList,  frame.HelpBut,       frame.ImportBox, frame.RestoreBox};
  const QRect page(0, 0, 764, 567);
  for (const QWidget* w : top) {
    EXPECT_TRUE(page.contains(w->geometry())) << w->objectName().toStdString() << " " << w->metaObject()->className();
    for (const QWidget* other : top) {
      if (other != w) {
        EXPECT_FALSE(w->geometry().intersects(other->geometry()));
      }
    }
  }
  // Inside each group box, its direct children must fit the box's contents rectangle and not touch
  // one another.
  for (const QGroupBox* box : {frame.SortBox, frame.ImportBox, frame.RestoreBox}) {
    const QList<QWidget*> children = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* w : children) {
      EXPECT_TRUE(box->contentsRect().contains(w->geometry())) << box->title().toStdString();
      for (const QWidget* other : children) {
        if (other != w) {
          EXPECT_FALSE(w->geometry().intersects(other->geometry())) << box->title().toStdString();
        }
      }
    }
  }
  // Every push, radio and check button in the frame is checked; tool buttons are skipped. Radio
  // and check buttons must be at least as wide as their size hint.
  for (const QAbstractButton* b : frame.findChildren<QAbstractButton*>()) {
    // A push button's hint has a style minimum; its caption is what must fit.
    const int needed = qobject_cast<const QPushButton*>(b) ? b->fontMetrics().horizontalAdvance(b->text()) + 12
                                                           : b->sizeHint().width();
    if (!qobject_cast<const QToolButton*>(b)) {
      EXPECT_GE(b->width(), needed) << b->text().toStdString();
    }
  }
}

// The expected tab stops, starting from the directory edit's line edit.
TEST_F(BkFrameTest, TabOrderWalksTheControlsOnce) {
  TBkFrame& frame = Frame();
  const QWidgetList expected = {frame.DirectoryEdit->Edit(), frame.BackupBut,   frame.DelArchBut, frame.RadioButAlpha,
                                frame.RadioButDate,          frame.BackupList,  frame.CtrlGed,    frame.RestoreBut,
                                frame.ImportArchive,         frame.ImportDbase, frame.BrowseBut,  frame.HelpBut};
  // The walk starts at expected[0], so the loop begins at index 1. Widgets without tab focus, such
  // as labels and group boxes, are stepped over. Wrap-around back to the start is not checked.
  QWidget* w = frame.DirectoryEdit->Edit();
  for (int i = 1; i < expected.size(); ++i) {
    w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
    EXPECT_EQ(w, expected[i]) << i;
  }
}

// Only regular .zip files are listed. Names starting with "(" or "." are left out, and so is a
// folder whose name looks like an archive.
TEST_F(BkFrameTest, ListInBothOrders) {
  Touch("b.tav(250101-1200).zip");
  Touch("a.tav(250102-0800).zip");
  Touch("a.tav.zip");
  Touch("(a).zip");     // begins with a parenthesis: not listed
  Touch(".a.tav.zip");  // hidden
  Touch("a.tav.txt");   // no archive
  fs::create_directory(BackupFolder() / "c.tav(250101-1200).zip");
  TBkFrame& frame = Frame();
  // In byte order '(' sorts before '.', so "a.tav(250102-0800).zip" comes before "a.tav.zip".
  EXPECT_EQ(ListTexts(frame.BackupList),
            (QStringList{"a.tav(250102-0800).zip", "a.tav.zip", "b.tav(250101-1200).zip"}));
  frame.RadioButDate->click();
  EXPECT_FALSE(frame.AlphaOrder());
  // The files were written in the order b, a(0102), a.tav.zip, and neither that order nor its
  // reverse matches. Date order follows the date in the name, with the undated entry first and
  // then 250101 before 250102.
  EXPECT_EQ(ListTexts(frame.BackupList),
            (QStringList{"a.tav.zip", "b.tav(250101-1200).zip", "a.tav(250102-0800).zip"}));
  frame.RadioButAlpha->click();
  EXPECT_TRUE(frame.AlphaOrder());
  EXPECT_EQ(ListTexts(frame.BackupList).front(), "a.tav(250102-0800).zip");
}

TEST_F(BkFrameTest, AFolderThatIsNotThereListsNothing) {
  // The setting is rewritten before Frame() builds the frame, so the frame starts on a folder that
  // does not exist. It shows an empty list and says nothing.
  IniFile((Home() / "settings.ini").string()).WriteString("Backup", "Folder", (Home() / "gone").string());
  EXPECT_EQ(Frame().BackupList->count(), 0);
  EXPECT_TRUE(prompter_.Log().empty()) << prompter_.Transcript();
}

// One row of expectations: the entry, the state of the control.ged-only box, the panel's file
// text, the status line, and whether Restore and Delete end up enabled.
struct EntryCase {
  const char* entry;
  bool controlGedOnly;
  const char* restoreFile;
  const char* status;
  bool restore;
  bool remove;  // the Delete button
};

// Case by case: 'x' where the oak case has '-' makes an archive with faults; the database name
// matches regardless of case; another database (elm.tav) is only good for control.ged; a name not
// ending .tav is refused even then; an undated name is faulty but deletable; an unrecognised name
// is neither shown nor chosen.
TEST_F(BkFrameTest, ChoosingAnEntryShowsItsVerdict) {
  const EntryCase cases[] = {
      {"oak.tav(250314x0930).zip", false, "oak.tav 14 Mar 2025 09:30", "Archive not suitable, with various faults.",
       false, true},
      {"OAK.TAV(250314-0930).zip", false, "OAK.TAV 14 Mar 2025 09:30", "Valid to Restore.", true, true},
      {"elm.tav(250314-0930).zip", false, "elm.tav 14 Mar 2025 09:30", "Not valid to Restore.", false, true},
      {"elm.tav(250314-0930).zip", true, "elm.tav 14 Mar 2025 09:30", "OK to restore file control.ged.", true, true},
      {"elm.tvg(250314-0930).zip", true, "elm.tvg 14 Mar 2025 09:30", "Not valid to Restore.", false, true},
      {"oak.tav(250314-0930).zip", true, "oak.tav 14 Mar 2025 09:30", "Valid to Restore.", true, true},
      {"oak.tav copy (2).zip", false, "oak.tav  copy (2)", "Archive not suitable, with various faults.", false, true},
      {"oak.tav.zip", false, "oak.tav", "Archive not suitable, with various faults.", false, true},
      {"notes.zip", true, "", "Not valid to Restore.", false, false},
  };
  // All files exist before the frame lists them; each entry is then chosen on the same frame in
  // turn. elm.tav appears twice, and the second click must give the verdict for the new box state.
  for (const EntryCase& c : cases) Touch(c.entry);
  TBkFrame& frame = Frame();
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.entry);
    // The box is set before choosing, so the verdict is made with it.
    frame.CtrlGed->setChecked(c.controlGedOnly);
    Choose(c.entry);
    EXPECT_EQ(frame.RestoreFile->text(), c.restoreFile);
    EXPECT_EQ(frame.ChoiceStatus->text(), c.status);
    EXPECT_EQ(frame.RestoreBut->isEnabled(), c.restore);
    EXPECT_EQ(frame.DelArchBut->isEnabled(), c.remove);
    if (c.remove) {
      EXPECT_EQ(frame.ChosenEntry(), c.entry);
      EXPECT_EQ(frame.ChosenPath(), (BackupFolder() / c.entry).string());
    } else {
      EXPECT_EQ(frame.ChosenEntry(), "") << "an entry not recognised is not chosen";
    }
  }
  EXPECT_TRUE(prompter_.Log().empty()) << prompter_.Transcript();
}

// Alphabetical order puts elm before oak, so Down moves the selection to oak. A selection changed
// by keys must choose the entry just as a click does.
TEST_F(BkFrameTest, KeysThatMoveTheSelectionChooseTheEntry) {
  Touch("elm.tav(250314-0930).zip");
  Touch("oak.tav(250314-0930).zip");
  TBkFrame& frame = Frame();
  Choose("elm.tav(250314-0930).zip");
  QTest::keyClick(frame.BackupList, Qt::Key_Down);
  EXPECT_EQ(frame.ChosenEntry(), "oak.tav(250314-0930).zip");
  EXPECT_EQ(frame.ChoiceStatus->text(), "Valid to Restore.");
}

// Names read as yymmdd-hhmm, as the 250314 → 14 Mar 2025 cases show. In 251301 the month would be
// 13.
TEST_F(BkFrameTest, ADateThatIsNoDateEndsTheClickWithAnError) {
  Touch("oak.tav(250314-0930).zip");
  Touch("oak.tav(251301-0930).zip");
  TBkFrame& frame = Frame();
  // The valid entry is chosen first, so Restore is already on. The check then shows the bad entry
  // turns it off and no earlier verdict lingers.
  Choose("oak.tav(250314-0930).zip");
  ASSERT_TRUE(frame.RestoreBut->isEnabled());
  Choose("oak.tav(251301-0930).zip");
  ASSERT_EQ(prompter_.Notices().size(), 1u);
  EXPECT_EQ(prompter_.Notices()[0].kind, NoticeKind::Error);
  EXPECT_EQ(frame.ChosenEntry(), "oak.tav(251301-0930).zip");
  EXPECT_TRUE(frame.DelArchBut->isEnabled());
  // What Delete would remove is what the panel shows, and it is no
  // archive to restore.
  EXPECT_EQ(frame.RestoreFile->text(), "oak.tav(251301-0930).zip");
  EXPECT_FALSE(frame.RestoreBut->isEnabled());
}

TEST_F(BkFrameTest, RefillingTheListKeepsTheChosenEntry) {
  Touch("oak.tav(250314-0930).zip");
  Touch("elm.tav(250314-0930).zip");
  TBkFrame& frame = Frame();
  Choose("oak.tav(250314-0930).zip");
  // Switching the order refills the list; the chosen entry, its panel text, verdict and both
  // buttons must survive that refill.
  frame.RadioButDate->click();
  EXPECT_EQ(frame.RestoreFile->text(), "oak.tav 14 Mar 2025 09:30");
  EXPECT_EQ(frame.ChoiceStatus->text(), "Valid to Restore.");
  EXPECT_TRUE(frame.RestoreBut->isEnabled());
  EXPECT_TRUE(frame.DelArchBut->isEnabled());
  EXPECT_EQ(frame.ChosenEntry(), "oak.tav(250314-0930).zip");
}

TEST_F(BkFrameTest, BackUpWritesAnArchiveThatAppearsInTheList) {
  TBkFrame& frame = Frame();
  const std::string name = BackUp();
  ASSERT_FALSE(name.empty());
  // After a back-up the button reads "Done!" and is disabled, so a second click cannot start
  // another.
  EXPECT_EQ(frame.BackupBut->text(), "Done!");
  EXPECT_FALSE(frame.BackupBut->isEnabled());
  EXPECT_EQ(ListTexts(frame.BackupList), QStringList{QString::fromStdString(name)});
  Choose(name);
  // An archive of the open database marked fault-free is judged valid.
  EXPECT_EQ(frame.ChoiceStatus->text(), "Valid to Restore.");
  EXPECT_TRUE(frame.RestoreFile->text().startsWith("oak.tav "));
  EXPECT_TRUE(prompter_.Log().empty()) << prompter_.Transcript();
}

TEST_F(BkFrameTest, BackUpOfADatabaseWithFaultsCarriesTheMark) {
  // Set before the frame is built, so the back-up should carry the faulty mark. The two possible
  // minutes are checked, as in BackUp.
  state_.MissingSpace = true;
  const std::tm when = LocalTimeNow();
  Frame().BackupBut->click();
  ASSERT_EQ(Frame().BackupList->count(), 1);
  const std::string listed = Frame().BackupList->item(0)->text().toStdString();
  EXPECT_TRUE(listed == ArchiveName("oak.tav", kFaulty, when) ||
              listed == ArchiveName("oak.tav", kFaulty, LocalTimeNow()))
      << listed;
  Choose(listed);
  EXPECT_EQ(Frame().ChoiceStatus->text(), "Archive not suitable, with various faults.");
}

TEST_F(BkFrameTest, AFailedBackUpIsToldAndCanBeTriedAgain) {
  TBkFrame& frame = Frame();
  // Set through SetDirectory, not through the browse dialog. The failed back-up gives one error
  // and puts the button back so it can be tried again, and the missing folder is not created.
  frame.DirectoryEdit->SetDirectory(Q(Home() / "no such folder"));
  frame.BackupBut->click();
  ASSERT_EQ(prompter_.Notices().size(), 1u) << prompter_.Transcript();
  EXPECT_EQ(prompter_.Notices()[0].kind, NoticeKind::Error);
  EXPECT_EQ(frame.BackupBut->text(), "Do Back-up");
  EXPECT_TRUE(frame.BackupBut->isEnabled());
  EXPECT_FALSE(fs::exists(Home() / "no such folder"));
}

TEST_F(BkFrameTest, ATypedFolderIsUsedButNotRemembered) {
  fs::create_directory(Home() / "typed");
  TBkFrame& frame = Frame();
  // Typing into the line edit changes where the back-up goes and which folder is listed, but
  // Backup/Folder keeps its saved value. The typed folder must hold exactly the one new archive.
  frame.DirectoryEdit->Edit()->setText(Q(Home() / "typed"));
  frame.BackupBut->click();
  EXPECT_EQ(frame.BackupList->count(), 1) << "the list follows the back-up";
  EXPECT_EQ(std::distance(fs::directory_iterator(Home() / "typed"), fs::directory_iterator()), 1);
  EXPECT_EQ(Setting("Backup", "Folder"), BackupFolder().string());
}

TEST_F(BkFrameTest, AFolderChosenWithTheButtonIsRememberedAndListed) {
  fs::create_directory(Home() / "other");
  WriteFileBytes(Home() / "other" / "oak.tav(250314-0930).zip", "x");
  TBkFrame& frame = Frame();
  // The dialog opens at the current backup folder. The answer sets the edit, refills the list from
  // the new folder and saves Backup/Folder.
  dialogs_->Answer(Home() / "other");
  frame.DirectoryEdit->BrowseButton()->click();
  ASSERT_EQ(dialogs_->Log().size(), 1u);
  EXPECT_EQ(dialogs_->Log()[0].start, Q(BackupFolder()));
  EXPECT_EQ(frame.DirectoryEdit->Directory(), Q(Home() / "other"));
  EXPECT_EQ(ListTexts(frame.BackupList), QStringList{"oak.tav(250314-0930).zip"});
  EXPECT_EQ(Setting("Backup", "Folder"), (Home() / "other").string());

  // A cancelled dialog leaves the folder as it was.
  dialogs_->Cancel();
  frame.DirectoryEdit->BrowseButton()->click();
  EXPECT_EQ(frame.DirectoryEdit->Directory(), Q(Home() / "other"));
}

TEST_F(BkFrameTest, RestoreBringsTheFilesBackAndAsksForAReopen) {
  const std::string name = BackUp();
  // The archive is taken first, then one file is damaged and another removed. The restore must
  // bring both back byte for byte and leave no Temp folder in the database folder.
  const std::string personDat = ReadFileBytes(Database() / "Person.dat");
  WriteFileBytes(Database() / "Person.dat", "damaged");
  fs::remove(Database() / "lists.dat");
  TBkFrame& frame = Frame();
  Choose(name);
  frame.RestoreBut->click();
  EXPECT_EQ(ReadFileBytes(Database() / "Person.dat"), personDat);
  EXPECT_TRUE(fs::exists(Database() / "lists.dat"));
  EXPECT_FALSE(fs::exists(Database() / "Temp"));
  // ReopenDatabase asks the main window to reopen the restored files. Restore turns off after use
  // while the status line keeps its last verdict.
  EXPECT_TRUE(state_.ReopenDatabase);
  EXPECT_FALSE(frame.RestoreBut->isEnabled());
  EXPECT_EQ(frame.ChoiceStatus->text(), "Valid to Restore.") << "the status line stays";
  EXPECT_TRUE(prompter_.Log().empty()) << prompter_.Transcript();
}

TEST_F(BkFrameTest, ControlGedOnlyFromAnotherDatabase) {
  // elm.tav has the same two record types; its control.ged differs.
  DatabaseBuilder elm = SoundDatabase("elm.tav");
  // The archived control.ged has an extra Died field and a SIZE line of 77.
  elm.Ged(GedText()
              .Record("Person", {{"Name", "text"}, {"Born", "date"}, {"Died", "date"}})
              .Line("1 SIZE 77")
              .Record("Place", {{"Town", "text"}}));
  const fs::path elmFolder = elm.Write(Home() / "elsewhere");
  const std::string archive = SaveAsZip(elmFolder.string(), BackupFolder().string(), kFaultFree, LocalTimeNow());
  // Given content so the test can see that restoring control.ged empties it.
  WriteFileBytes(Database() / "lists.dat", "lists");
  const std::string personDat = ReadFileBytes(Database() / "Person.dat");
  TBkFrame& frame = Frame();
  frame.CtrlGed->setChecked(true);
  Choose(fs::path(archive).filename().string());
  // After restoring control.ged only: the archive's fields arrive (Died), the SIZE line reads 0
  // rather than 77, lists.dat is emptied and record data such as Person.dat is left alone.
  ASSERT_EQ(frame.ChoiceStatus->text(), "OK to restore file control.ged.");
  frame.RestoreBut->click();
  const std::string ged = ReadFileBytes(Database() / "control.ged");
  EXPECT_NE(ged.find("Died"), std::string::npos);
  EXPECT_NE(ged.find("1 SIZE 0"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(Database() / "lists.dat"), "");
  EXPECT_EQ(ReadFileBytes(Database() / "Person.dat"), personDat);
  EXPECT_TRUE(state_.ReopenDatabase);
  EXPECT_TRUE(prompter_.Log().empty()) << prompter_.Transcript();
}

// The verdict was given with the box checked; a whole restore of another
// database must not follow from it once the box is cleared.
TEST_F(BkFrameTest, ClearingControlGedOnlyAfterTheVerdictRestoresNothing) {
  // Same other-database archive as above, without changing its control.ged.
  const fs::path elmFolder = SoundDatabase("elm.tav").Write(Home() / "elsewhere");
  const std::string archive = SaveAsZip(elmFolder.string(), BackupFolder().string(), kFaultFree, LocalTimeNow());
  const std::string ged = ReadFileBytes(Database() / "control.ged");
  TBkFrame& frame = Frame();
  frame.CtrlGed->setChecked(true);
  Choose(fs::path(archive).filename().string());
  // Clearing the box after the verdict makes the click judge again: the archive is not valid for a
  // whole restore, so nothing is touched, no Temp is left and no reopen is asked for.
  frame.CtrlGed->setChecked(false);
  frame.RestoreBut->click();
  EXPECT_EQ(frame.ChoiceStatus->text(), "Not valid to Restore.");
  EXPECT_FALSE(frame.RestoreBut->isEnabled());
  EXPECT_FALSE(state_.ReopenDatabase);
  EXPECT_FALSE(fs::exists(Database() / "Temp"));
  EXPECT_EQ(ReadFileBytes(Database() / "control.ged"), ged);
}

TEST_F(BkFrameTest, RestoreOfAnArchiveDeletedAfterItWasChosen) {
  const std::string name = BackUp();
  TBkFrame& frame = Frame();
  Choose(name);
  // The file goes missing between choosing and restoring. The restore reports a faulty archive
  // with help context 100, asks for no reopen and leaves Restore enabled.
  fs::remove(BackupFolder() / name);
  frame.RestoreBut->click();
  ASSERT_EQ(prompter_.Notices().size(), 1u) << prompter_.Transcript();
  EXPECT_EQ(prompter_.Notices()[0].text, "Faulty ZIP archive");
  EXPECT_EQ(prompter_.Notices()[0].help, 100);
  EXPECT_FALSE(state_.ReopenDatabase);
  EXPECT_TRUE(frame.RestoreBut->isEnabled());
  EXPECT_FALSE(fs::exists(Database() / "Temp"));
}

TEST_F(BkFrameTest, ImportOfAnArchiveCopiesItIntoTheBackupFolder) {
  const fs::path elsewhere = Home() / "elsewhere";
  const fs::path elmFolder = SoundDatabase("elm.tav").Write(elsewhere);
  const std::string archive = SaveAsZip(elmFolder.string(), elsewhere.string(), kFaultFree, LocalTimeNow());
  const QString name = Q(fs::path(archive).filename());
  TBkFrame& frame = Frame();
  // Preset text shows that a successful import clears the old verdict.
  frame.ChoiceStatus->setText("old verdict");
  dialogs_->Answer(archive);
  frame.BrowseBut->click();
  ASSERT_EQ(dialogs_->Log().size(), 1u);
  EXPECT_EQ(dialogs_->Log()[0].dialog, "import file");
  // With Import/Folder unset the dialog starts at the backup folder. After the copy, Import/Folder
  // holds the source archive's folder, not the backup folder.
  EXPECT_EQ(dialogs_->Log()[0].start, Q(BackupFolder())) << "Import/Folder defaults to Backup/Folder";
  EXPECT_EQ(frame.CopyRes->text(), "ZIP file added");
  EXPECT_EQ(frame.ChoiceStatus->text(), "");
  EXPECT_EQ(ListTexts(frame.BackupList), QStringList{name});
  EXPECT_EQ(ReadFileBytes(BackupFolder() / name.toStdString()), ReadFileBytes(archive));
  EXPECT_EQ(Setting("Import", "Folder"), elsewhere.string());

  // The cancelled second import starts at the folder saved by the first and clears the result
  // line.
  dialogs_->Cancel();
  frame.BrowseBut->click();
  EXPECT_EQ(dialogs_->Log().back().start, Q(elsewhere));
  EXPECT_EQ(frame.CopyRes->text(), "");
}

TEST_F(BkFrameTest, ImportOfAnArchiveIntoAMissingBackupFolderFails) {
  WriteFileBytes(Home() / "oak.tav(250314-0930).zip", "zip");
  TBkFrame& frame = Frame();
  // The backup folder is set to one that does not exist. The copy fails, and the folder is not
  // created to make it work.
  frame.DirectoryEdit->SetDirectory(Q(Home() / "gone"));
  dialogs_->Answer(Home() / "oak.tav(250314-0930).zip");
  frame.BrowseBut->click();
  EXPECT_EQ(frame.CopyRes->text(), "ZIP file failed");
  EXPECT_FALSE(fs::exists(Home() / "gone"));
}

// A database import unpacks the archive into a folder of the data folder named after the database.
// It saves Import/Archive, a different key from archive import's Import/Folder.
TEST_F(BkFrameTest, ImportOfADatabaseInstallsItInTheDataFolder) {
  const fs::path elsewhere = Home() / "elsewhere";
  const fs::path elmFolder = SoundDatabase("elm.tav").Write(elsewhere);
  const std::string archive = SaveAsZip(elmFolder.string(), elsewhere.string(), kFaultFree, LocalTimeNow());
  TBkFrame& frame = Frame();
  frame.ImportDbase->click();
  dialogs_->Answer(archive);
  frame.BrowseBut->click();
  EXPECT_EQ(frame.CopyRes->text(), "Database elm.tav added");
  EXPECT_EQ(ReadFileBytes(DataFolder() / "elm.tav" / "Person.dat"), ReadFileBytes(elmFolder / "Person.dat"));
  EXPECT_FALSE(fs::exists(Database() / "Temp"));
  EXPECT_EQ(Setting("Import", "Archive"), elsewhere.string());
  EXPECT_TRUE(prompter_.Log().empty()) << prompter_.Transcript();

  // Again: the name is taken, so it arrives as elm.tav.bak.
  dialogs_->Answer(archive);
  // The second import starts in the folder saved by the first.
  frame.BrowseBut->click();
  EXPECT_EQ(dialogs_->Log().back().start, Q(elsewhere));
  EXPECT_EQ(frame.CopyRes->text(), "Database elm.tav.bak added");
  EXPECT_TRUE(fs::exists(DataFolder() / "elm.tav.bak" / "Person.dat"));

  // Both taken; Cancel keeps them.
  dialogs_->Answer(archive);
  // The answer is queued before the click, because the question is asked during it. Cancel adds
  // nothing, and exactly one question is asked.
  prompter_.Answer(Button::Cancel);
  frame.BrowseBut->click();
  EXPECT_EQ(frame.CopyRes->text(), "No database added");
  ASSERT_EQ(prompter_.Questions().size(), 1u);
}

TEST_F(BkFrameTest, ImportOfADatabaseNeedsADatabaseName) {
  // A .zip whose name holds no database name is refused with one notice, and the result line stays
  // empty.
  WriteFileBytes(Home() / "data.zip", "zip");
  TBkFrame& frame = Frame();
  frame.ImportDbase->click();
  dialogs_->Answer(Home() / "data.zip");
  frame.BrowseBut->click();
  ASSERT_EQ(prompter_.Notices().size(), 1u);
  EXPECT_EQ(prompter_.Notices()[0].text, "New data must have valid Tavrin format\re.g. foobar.tav");
  EXPECT_EQ(frame.CopyRes->text(), "");
}

TEST_F(BkFrameTest, DoubleClickExportsACopy) {
  const std::string name = BackUp();
  const fs::path copies = Home() / "copies";
  fs::create_directory(copies);
  TBkFrame& frame = Frame();
  dialogs_->Answer(copies);
  // The first click of the pair chooses the entry; the double-click then asks for an export
  // folder. Export/Folder is unset, so the dialog starts empty, and the copy must match the
  // archive byte for byte.
  ClickItem(frame.BackupList, QString::fromStdString(name), true);
  ASSERT_EQ(dialogs_->Log().size(), 1u);
  EXPECT_EQ(dialogs_->Log()[0].dialog, "export folder");
  EXPECT_EQ(dialogs_->Log()[0].start, "") << "Export/Folder defaults to empty";
  EXPECT_EQ(frame.CopyRes->text(), "Copy complete");
  EXPECT_EQ(ReadFileBytes(copies / name), ReadFileBytes(BackupFolder() / name));
  EXPECT_EQ(Setting("Export", "Folder"), copies.string());

  // Into a folder that is not there: the copy's own message, no result.
  dialogs_->Answer(Home() / "gone");
  ClickItem(frame.BackupList, QString::fromStdString(name), true);
  EXPECT_EQ(dialogs_->Log().back().start, Q(copies));
  EXPECT_EQ(frame.CopyRes->text(), "");
  ASSERT_EQ(prompter_.Notices().size(), 1u);
  EXPECT_EQ(prompter_.Notices()[0].kind, NoticeKind::Warning);
}

TEST_F(BkFrameTest, DeleteMovesTheChosenArchiveToTheTrashAndSaysWhere) {
  Touch("oak.tav(250314-0930).zip");
  Touch("elm.tav(250314-0930).zip");
  TBkFrame& frame = Frame();
  Choose("oak.tav(250314-0930).zip");
  // The archive goes to the test's own trash, with its file under files/ and its record under
  // info/. The list is refilled, Delete turns off, the status clears and the panel still shows the
  // deleted entry. One notice gives the trashed path.
  frame.DelArchBut->click();
  EXPECT_FALSE(fs::exists(BackupFolder() / "oak.tav(250314-0930).zip"));
  const fs::path trashed = TrashFolder() / "files" / "oak.tav(250314-0930).zip";
  EXPECT_EQ(ReadFileBytes(trashed), "not read");
  EXPECT_TRUE(fs::exists(TrashFolder() / "info" / "oak.tav(250314-0930).zip.trashinfo"));
  EXPECT_EQ(ListTexts(frame.BackupList), QStringList{"elm.tav(250314-0930).zip"});
  EXPECT_FALSE(frame.DelArchBut->isEnabled());
  EXPECT_EQ(frame.ChoiceStatus->text(), "");
  EXPECT_EQ(frame.RestoreFile->text(), "oak.tav 14 Mar 2025 09:30");
  ASSERT_EQ(prompter_.Log().size(), 1u) << prompter_.Transcript();
  EXPECT_EQ(prompter_.Notices()[0].text, "oak.tav(250314-0930).zip was moved to the trash: " + trashed.string());
}

// Where no trash can be had the user is asked before anything is removed
// for good.
TEST_F(BkFrameTest, WithoutATrashDeleteAsksFirst) {
  // Home()/plain is a regular file, so no trash can be made beneath it. This scope is set after
  // the fixture's and before Frame() builds the frame, so the frame sees it.
  WriteFileBytes(Home() / "plain", "");
  const rav::test::ScopedEnv noTrash("XDG_DATA_HOME", (Home() / "plain" / "data").string());
  Touch("oak.tav(250314-0930).zip");
  TBkFrame& frame = Frame();
  // No must keep the file and Yes must remove it. Clearing the prompter each round makes index 0
  // this round's question; Yes and No are offered in that order.
  for (const Button answer : {Button::No, Button::Yes}) {
    Choose("oak.tav(250314-0930).zip");
    prompter_.Clear();
    prompter_.Answer(answer);
    frame.DelArchBut->click();
    ASSERT_EQ(prompter_.Questions().size(), 1u) << prompter_.Transcript();
    const Question asked = prompter_.Questions()[0];
    EXPECT_EQ(asked.text.rfind("oak.tav(250314-0930).zip cannot be moved to the trash (", 0), 0u) << asked.text;
    EXPECT_NE(asked.text.find("Delete it for good?"), std::string::npos);
    EXPECT_EQ(asked.buttons, (std::vector<Button>{Button::Yes, Button::No}));
    EXPECT_EQ(fs::exists(BackupFolder() / "oak.tav(250314-0930).zip"), answer == Button::No);
  }
  EXPECT_EQ(frame.BackupList->count(), 0);
}

TEST_F(BkFrameTest, DeleteOfAnArchiveThatIsGone) {
  Touch("oak.tav(250314-0930).zip");
  TBkFrame& frame = Frame();
  Choose("oak.tav(250314-0930).zip");
  // The file vanishes after it is chosen. Delete reports the failure, stays enabled and does not
  // refill the list.
  fs::remove(BackupFolder() / "oak.tav(250314-0930).zip");
  frame.DelArchBut->click();
  ASSERT_EQ(prompter_.Notices().size(), 1u);
  EXPECT_EQ(prompter_.Notices()[0].text, "Delete failed");
  EXPECT_TRUE(frame.DelArchBut->isEnabled());
  EXPECT_EQ(frame.BackupList->count(), 1) << "the list is not refilled";
}

// Delete removes the archive that was chosen, in the folder it was listed
// from, even when another folder has been typed since.
TEST_F(BkFrameTest, DeleteNeverReachesIntoATypedFolder) {
  fs::create_directory(Home() / "typed");
  Touch("oak.tav(250314-0930).zip");
  WriteFileBytes(Home() / "typed" / "oak.tav(250314-0930).zip", "keep");
  TBkFrame& frame = Frame();
  // The path is fixed when the entry is chosen. Changing the folder afterwards does not redirect
  // Delete, and the same-named file in the typed folder keeps its bytes.
  Choose("oak.tav(250314-0930).zip");
  frame.DirectoryEdit->SetDirectory(Q(Home() / "typed"));
  frame.DelArchBut->click();
  EXPECT_FALSE(fs::exists(BackupFolder() / "oak.tav(250314-0930).zip"));
  EXPECT_EQ(ReadFileBytes(Home() / "typed" / "oak.tav(250314-0930).zip"), "keep");
}

// File names are bytes: one that is no UTF-8 is shown as well as it can be
// and still deleted by its own name.
TEST_F(BkFrameTest, AnEntryNamedInAnotherCodePageIsDeletedByItsBytes) {
  const std::string name = "oak.tav(250314-0930)\xE9.zip";
  Touch(name);
  TBkFrame& frame = Frame();
  ASSERT_EQ(frame.BackupList->count(), 1);
  // Clicked by row rather than by text, since the shown text need not equal the name's bytes. The
  // chosen entry must be the original bytes, and Delete must remove that exact file.
  QTest::mouseClick(frame.BackupList->viewport(), Qt::LeftButton, {},
                    frame.BackupList->visualItemRect(frame.BackupList->item(0)).center());
  EXPECT_EQ(frame.ChosenEntry(), name);
  EXPECT_EQ(frame.ChoiceStatus->text(), "Valid to Restore.");
  frame.DelArchBut->click();
  EXPECT_FALSE(fs::exists(BackupFolder() / name));
  EXPECT_EQ(frame.BackupList->count(), 0);
}

// The settings file is a convenience: when it cannot be written the user
// is told, and the chosen folder is used all the same.
TEST_F(BkFrameTest, ASettingThatCannotBeSavedIsToldAndTheFolderStillUsed) {
  // The settings path lies beneath a regular file, so saving Backup/Folder fails. The frame is
  // built directly with the backup folder as its data folder.
  WriteFileBytes(Home() / "not-a-folder", "");
  IniFile unwritable((Home() / "not-a-folder" / "ravkit.INI").string());
  fs::create_directory(Home() / "other");
  Touch("oak.tav(250314-0930).zip");
  fs::copy_file(BackupFolder() / "oak.tav(250314-0930).zip", Home() / "other" / "elm.tav(250314-0930).zip");
  TBkFrame frame(TBkFrameContext{state_, &unwritable, prompter_, nullptr, BackupFolder().string(), dialogs_});
  dialogs_->Answer(Home() / "other");
  // Browsing still moves to the chosen folder: one Error notice about the setting, and the list
  // shows the new folder's archive.
  frame.DirectoryEdit->BrowseButton()->click();
  ASSERT_EQ(prompter_.Notices().size(), 1u) << prompter_.Transcript();
  EXPECT_EQ(prompter_.Notices()[0].kind, NoticeKind::Error);
  EXPECT_EQ(ListTexts(frame.BackupList), QStringList{"elm.tav(250314-0930).zip"});
}

TEST_F(BkFrameTest, HelpShowsTheBackupTopic) {
  // Set before Frame() so the frame receives it. The help button opens the topic page for the same
  // context number the first test found on the list.
  help_ = std::make_unique<HelpSystem>();
  Frame().HelpBut->click();
  EXPECT_EQ(help_->LastSource(), HelpSystem::PageUrl(HelpSystem::TopicPage(70)));
}

// The page in the main window: back-up, restore, and the return to the
// Summary sheet that reopens the restored database.
TEST_F(FormTest, BackupPageRestoresAndTheSummaryReopensTheDatabase) {
  // Inside the main window the page is opened from the form's back-up button, and the frame is a
  // child of the backup sheet.
  const auto folder = Write(SoundDatabase());
  Start();
  Open(folder);
  form->BackupBut->click();
  auto* frame = qobject_cast<TBkFrame*>(form->BackupFrame());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->parentWidget(), form->BackupSheet());
  EXPECT_EQ(frame->DirectoryEdit->Directory(), Q(DataFolder())) << "the data folder by default";
  // A back-up into the data folder, which then lists just the new archive.
  frame->BackupBut->click();
  ASSERT_EQ(frame->BackupList->count(), 1) << prompter.Transcript();
  const QString archive = frame->BackupList->item(0)->text();

  // A record type's index lost: the restore brings it back.
  const std::string index = ReadFileBytes(folder / "Person.ind");
  // An emptied index file is the damage the restore must undo.
  WriteFileBytes(folder / "Person.ind", "");
  ClickItem(frame->BackupList, archive);
  ASSERT_TRUE(frame->RestoreBut->isEnabled()) << frame->ChoiceStatus->text().toStdString();
  frame->RestoreBut->click();
  EXPECT_TRUE(form->State().ReopenDatabase);
  EXPECT_EQ(ReadFileBytes(folder / "Person.ind"), index);

  // Returning to the first sheet must drop the backup page and restore the form's button text. The
  // summary's first row is then read from the reopened database.
  form->PageControl1->setCurrentIndex(0);
  EXPECT_EQ(form->BackupFrame(), nullptr);
  EXPECT_EQ(form->SheetCount(), 2);
  EXPECT_EQ(form->BackupBut->text(), "Back-up");
  ASSERT_TRUE(form->Image1->RowTexts(0).has_value());
  EXPECT_EQ(form->Image1->RowTexts(0)->mid(0, 4), (QStringList{"Person", "3", "0", "0"}));
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
}

}  // namespace
}  // namespace rav::gui::test
