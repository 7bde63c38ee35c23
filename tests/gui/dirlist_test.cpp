/*
 * Tests the folder list and the drive combo over a temporary folder tree and a scripted set of
 * volumes. The fixture builds the tree and hands each widget a volume source that reads the
 * fixture's volume list at each call. The tests check what the list shows for an open folder, how
 * keys, double clicks and written paths open folders, and when OnChange fires. They also cover the
 * error box for a folder that vanished, the combo's drive texts and case, and the binding that
 * keeps combo and list on the same drive. The last tests cover pictures, item heights, columns and
 * a volume that ignores case.
 */
#include "widgets/dirlist_gui.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/error_application_gui.h"
#include "platform/errors.h"
#include "support/scripted_prompter.h"

namespace rav::gui {
namespace {

namespace fs = std::filesystem;
using dirlist::FolderRole;

// A folder tree under /tmp with two of its folders posing as drives of
// their own: a USB stick and a CD.
class DirListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The array is writable because mkdtemp replaces the trailing X characters in place with a
    // unique name.
    char name[] = "/tmp/ravkit-dirlist-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    // fs::canonical resolves any symbolic links in the temporary path, so every expected path
    // built from base_ is in resolved form.
    base_ = QString::fromStdString(fs::canonical(name).string());
    // The usb and cd folders become volume roots below; the two differently cased names under
    // Family give the list something to order.
    for (const char* d : {"Data/Family/smith", "Data/Family/Jones", "Data/Other", "usb/Backups", "cd/Photos"})
      fs::create_directories(Path(d).toStdString());

    // The root volume sets only its root and label; the other volumes set a kind and either a
    // label or a source.
    Volume root;
    root.root = "/";
    root.label = "System";
    Volume usb;
    usb.root = Path("usb").toStdString();
    usb.kind = DriveKind::Removable;
    usb.label = "STICK";
    Volume cd;
    cd.root = Path("cd").toStdString();
    cd.kind = DriveKind::CdRom;
    cd.label = "Family CD";
    // The nas root is never created on disk, and this volume has a source but no label, so the
    // combo test expects its path followed by that source.
    Volume nas;
    nas.root = Path("nas").toStdString();
    nas.kind = DriveKind::Network;
    nas.source = "//NAS/Family";
    // The combo test expects its items in exactly this order: root, cd, nas, usb.
    volumes_ = {root, cd, nas, usb};
  }
  // remove_all also takes away any folders a test adds under base_.
  void TearDown() override { fs::remove_all(base_.toStdString()); }

  QString Path(const QString& relative) const { return base_ + "/" + relative; }
  // The lambda captures this, so each call returns volumes_ as it stands then, and no widget may
  // outlive the fixture.
  VolumeSource Volumes() const {
    return [this] { return volumes_; };
  }
  static QStringList Texts(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
    return texts;
  }
  static QStringList Texts(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
    return texts;
  }
  // Returns the first row whose text matches exactly, or -1 when none does.
  int Row(const TDirectoryListBox& list, const QString& text) const {
    for (int i = 0; i < list.count(); ++i)
      if (list.item(i)->text() == text) return i;
    return -1;
  }

  QString base_;
  std::vector<Volume> volumes_;
};

TEST_F(DirListTest, OpenFolderShowsItsPathThenItsSubfoldersInCaseBlindOrder) {
  TDirectoryListBox list(nullptr, Volumes());
  QSignalSpy changes(&list, &TDirectoryListBox::OnChange);
  list.SetDirectory(Path("Data/Family"));

  EXPECT_EQ(list.Directory(), Path("Data/Family"));
  EXPECT_EQ(changes.count(), 1);
  // mid(1) drops the leading slash so split yields no empty first part; for a base of /tmp/d the
  // list reads "/", "tmp", "d", "Data", "Family", "Jones", "smith".
  QStringList expected{"/"};
  expected << base_.mid(1).split('/') << "Data"
           << "Family"
           << "Jones"
           << "smith";
  EXPECT_EQ(Texts(list), expected);

  // The open folder's row equals the number of ancestors above it; with a base of /tmp/d, Family
  // is row 4.
  const int family = Row(list, "Family");
  EXPECT_EQ(list.currentRow(), family);
  EXPECT_TRUE(list.item(family)->isSelected());
  EXPECT_EQ(list.ItemRole(0), FolderRole::Ancestor);
  EXPECT_EQ(list.ItemRole(family - 1), FolderRole::Ancestor);
  EXPECT_EQ(list.ItemRole(family), FolderRole::Current);
  EXPECT_EQ(list.ItemRole(family + 1), FolderRole::Subfolder);
  EXPECT_EQ(list.ItemFolder(0), "/");
  EXPECT_EQ(list.ItemFolder(family - 1), Path("Data"));
  EXPECT_EQ(list.ItemFolder(family), Path("Data/Family"));
  EXPECT_EQ(list.ItemFolder(family + 2), Path("Data/Family/smith"));
  // An index one past the last row gives an empty folder.
  EXPECT_EQ(list.ItemFolder(list.count()), "");

  // Subfolders sit one step deeper than the open folder's own item.
  EXPECT_EQ(list.ItemIndent(family), family * 4 + 2);
  // With Family on row 4 its indent is 4 * 4 + 2 = 18, and the first subfolder's is 5 * 4 + 2 =
  // 22.
  EXPECT_EQ(list.ItemIndent(family + 1), (family + 1) * 4 + 2);
}

TEST_F(DirListTest, ArrowsMoveAndEnterOpensTheFolder) {
  TDirectoryListBox list(nullptr, Volumes());
  list.SetDirectory(Path("Data"));
  // The list is shown and focused so that QTest key clicks reach it.
  list.resize(300, 400);
  list.show();
  list.setFocus();
  QSignalSpy changes(&list, &TDirectoryListBox::OnChange);

  QTest::keyClick(&list, Qt::Key_Down);  // from Data to its first subfolder
  EXPECT_EQ(list.currentItem()->text(), "Family");
  EXPECT_EQ(changes.count(), 0) << "moving the selection opens nothing";
  // Return opens the selected folder, which fires OnChange once.
  QTest::keyClick(&list, Qt::Key_Return);
  EXPECT_EQ(list.Directory(), Path("Data/Family"));
  EXPECT_EQ(changes.count(), 1);

  QTest::keyClick(&list, Qt::Key_Up);  // the ancestor Data
  // Key_Enter is the keypad key; it opens the selected folder just as Return does.
  QTest::keyClick(&list, Qt::Key_Enter);
  EXPECT_EQ(list.Directory(), Path("Data"));
  EXPECT_EQ(changes.count(), 2);
}

// Items are as wide as the list: no horizontal scroll bar, whether the list
// needs a vertical one or, after going to a parent, no longer does.
TEST_F(DirListTest, NoHorizontalScrollBarAfterGoingToTheParent) {
  // Forty subfolders in a list 200 pixels high make the vertical scroll bar appear.
  for (int i = 0; i < 40; ++i)
    std::filesystem::create_directories(Path(QStringLiteral("Data/Many/sub%1").arg(i)).toStdString());
  TDirectoryListBox list(nullptr, Volumes());
  list.resize(264, 200);
  list.show();
  list.SetDirectory(Path("Data/Many"));
  // processEvents lets the list lay out and update its scroll bars before they are checked.
  QApplication::processEvents();
  EXPECT_TRUE(list.verticalScrollBar()->isVisible());
  EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
  list.SetDirectory(Path("Data"));
  QApplication::processEvents();
  EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
  // A maximum of 0 shows there is no horizontal range at all, not just a hidden bar.
  EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
}

TEST_F(DirListTest, DoubleClickOpensTheFolderOnce) {
  TDirectoryListBox list(nullptr, Volumes());
  list.SetDirectory(Path("Data/Family"));
  list.resize(300, 400);
  list.show();
  QSignalSpy changes(&list, &TDirectoryListBox::OnChange);

  // visualItemRect is in viewport coordinates, so the double click goes to the viewport at the
  // item's centre.
  const QRect jones = list.visualItemRect(list.item(Row(list, "Jones")));
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, jones.center());
  EXPECT_EQ(list.Directory(), Path("Data/Family/Jones"));
  EXPECT_EQ(changes.count(), 1);

  // Data is an ancestor two levels up, and double-clicking it opens it directly.
  const QRect data = list.visualItemRect(list.item(Row(list, "Data")));
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, data.center());
  EXPECT_EQ(list.Directory(), Path("Data"));
  EXPECT_EQ(changes.count(), 2);

  // Double-clicking the open folder itself changes nothing.
  const QRect self = list.visualItemRect(list.item(list.currentRow()));
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, self.center());
  EXPECT_EQ(changes.count(), 2);
}

TEST_F(DirListTest, WritingTheDirectoryFiresTheChangeOnlyForAnotherText) {
  TDirectoryListBox list(nullptr, Volumes());
  auto label = std::make_unique<QLabel>();
  // The label is made wide so that its width places no limit on the text compared below.
  label->resize(2000, 20);
  list.SetDirLabel(label.get());
  list.SetDirectory(Path("Data"));
  EXPECT_EQ(label->text(), Path("Data"));

  QSignalSpy changes(&list, &TDirectoryListBox::OnChange);
  list.SetDirectory(Path("Data"));
  // Neither the same path again nor an empty string fires OnChange.
  list.SetDirectory("");
  EXPECT_EQ(changes.count(), 0);
  list.SetDirectory("Other");  // relative to the open folder
  EXPECT_EQ(list.Directory(), Path("Data/Other"));
  EXPECT_EQ(changes.count(), 1);

  // The label is forgotten when it goes.
  label.reset();
  // After the label is destroyed, SetDirectory must not touch it and DirLabel reads null.
  list.SetDirectory(Path("Data"));
  EXPECT_EQ(list.DirLabel(), nullptr);
}

TEST_F(DirListTest, FolderThatCannotBeOpenedChangesNothing) {
  TDirectoryListBox list(nullptr, Volumes());
  list.SetDirectory(Path("Data"));
  QSignalSpy changes(&list, &TDirectoryListBox::OnChange);
  // A missing folder throws InOutError, and both the open folder and the change count stay as they
  // were.
  EXPECT_THROW(list.SetDirectory(Path("Data/missing")), InOutError);
  EXPECT_EQ(list.Directory(), Path("Data"));
  EXPECT_EQ(changes.count(), 0);

  // A subfolder that vanished after it was listed: Enter reports the error
  // in the error box and the list stays where it was.
  auto* app = qobject_cast<ErrorReportingApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  // The previous prompter is restored before any assertion below, so a failed check cannot leave
  // the scripted one installed for later tests.
  Prompter& previous = app->ErrorPrompter();
  test::ScriptedPrompter errors;
  app->SetErrorPrompter(&errors);
  // Data/Other is empty, so fs::remove deletes it even though the list still shows its item.
  fs::remove(Path("Data/Other").toStdString());
  list.setCurrentRow(Row(list, "Other"));
  QTest::keyClick(&list, Qt::Key_Return);
  app->SetErrorPrompter(&previous);

  ASSERT_EQ(errors.Notices().size(), 1u);
  EXPECT_EQ(errors.Notices()[0].kind, NoticeKind::Error);
  // The whole notice text is printed when the expected words are missing.
  EXPECT_NE(errors.Notices()[0].text.find("File not found"), std::string::npos) << errors.Notices()[0].text;
  EXPECT_EQ(list.Directory(), Path("Data"));
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(DirListTest, ComboListsTheDrivesWithLabelsInTheChosenCase) {
  // Labels are shown in square brackets and in lower case by default; the nas entry shows its
  // source in their place.
  TDriveComboBox combo(nullptr, Volumes());
  EXPECT_EQ(Texts(combo),
            (QStringList{"/ [system]", Path("cd") + " [family cd]", Path("nas") + " //nas/family", Path("usb")}));
  EXPECT_EQ(combo.ItemRoot(1), Path("cd"));

  QSignalSpy changes(&combo, &TDriveComboBox::OnChange);
  // Changing the text case rewrites every item, keeps the selected index and fires OnChange once.
  combo.SetTextCase(TTextCase::tcUpperCase);
  EXPECT_EQ(Texts(combo),
            (QStringList{"/ [SYSTEM]", Path("cd") + " [FAMILY CD]", Path("nas") + " //NAS/FAMILY", Path("usb")}));
  EXPECT_EQ(combo.currentIndex(), 0) << "the drive stays selected";
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(DirListTest, ChoosingADriveOpensItInTheBoundList) {
  TDriveComboBox combo(nullptr, Volumes());
  TDirectoryListBox list(nullptr, Volumes());
  // Binding from the combo side also makes the list report the combo as its bound combo.
  combo.SetDirList(&list);
  EXPECT_EQ(list.BoundComboBox(), &combo);
  list.SetDirectory(Path("Data/Family"));
  // Data/Family lies under no volume root but "/", so the combo follows the list to "/".
  EXPECT_EQ(combo.DriveLetter(), "/");

  QSignalSpy list_changes(&list, &TDirectoryListBox::OnChange);
  QSignalSpy combo_changes(&combo, &TDriveComboBox::OnChange);
  // findText matches the usb entry on its bare path, since it is expected with no suffix.
  const int usb = combo.findText(Path("usb"));
  combo.setCurrentIndex(usb);
  // activated is a user-interaction signal that setCurrentIndex does not emit, so the test emits
  // it itself.
  emit combo.activated(usb);  // as when the user picks it
  EXPECT_EQ(list.Directory(), Path("usb"));
  EXPECT_EQ(list.DriveLetter(), Path("usb"));
  EXPECT_EQ(list_changes.count(), 1);
  EXPECT_EQ(combo_changes.count(), 1);

  // Walking the list onto another drive moves the combo along, with one
  // change of the list.
  list.SetDirectory(Path("cd/Photos"));
  EXPECT_EQ(combo.DriveLetter(), Path("cd"));
  EXPECT_EQ(combo.currentText(), Path("cd") + " [family cd]");
  EXPECT_EQ(list_changes.count(), 2);
  EXPECT_EQ(combo_changes.count(), 2);

  // A drive chosen again opens where it was left.
  combo.SetDriveLetter("/");
  EXPECT_EQ(list.Directory(), Path("Data/Family"));
  EXPECT_EQ(list_changes.count(), 3);
}

TEST_F(DirListTest, BindingIsForgottenWhenEitherSideGoes) {
  // Both widgets are held in unique_ptrs so that either can be destroyed first.
  auto combo = std::make_unique<TDriveComboBox>(nullptr, Volumes());
  auto list = std::make_unique<TDirectoryListBox>(nullptr, Volumes());
  combo->SetDirList(list.get());
  list.reset();
  EXPECT_EQ(combo->DirList(), nullptr);
  combo->SetDriveLetter(Path("usb"));  // no list to tell

  list = std::make_unique<TDirectoryListBox>(nullptr, Volumes());
  combo->SetDirList(list.get());
  combo.reset();
  EXPECT_EQ(list->BoundComboBox(), nullptr);
  // Without a combo, the list still works out its own drive from the volumes: usb for usb/Backups.
  list->SetDirectory(Path("usb/Backups"));
  EXPECT_EQ(list->DriveLetter(), Path("usb"));
}

TEST_F(DirListTest, PicturesAndItemHeights) {
  TDriveComboBox combo(nullptr, Volumes());
  for (DriveKind kind :
       {DriveKind::Removable, DriveKind::Fixed, DriveKind::Network, DriveKind::CdRom, DriveKind::RamDisk})
    EXPECT_EQ(combo.Picture(kind).size(), QSize(16, 11));
  EXPECT_GE(combo.ItemHeight(), 11);
  EXPECT_GE(combo.ItemHeight(), combo.fontMetrics().height());

  TDirectoryListBox list(nullptr, Volumes());
  for (FolderRole role : {FolderRole::Ancestor, FolderRole::Current, FolderRole::Subfolder})
    EXPECT_EQ(list.Picture(role).size(), QSize(16, 15));
  EXPECT_GE(list.ItemHeight(), 16);
  list.SetItemHeight(20);
  EXPECT_EQ(list.sizeHintForRow(0), 20);
  list.resize(400, 200);
  // With two columns, each column's size hint is half the viewport width, and the list wraps.
  list.SetColumns(2);
  EXPECT_EQ(list.sizeHintForColumn(0), list.viewport()->width() / 2);
  EXPECT_TRUE(list.isWrapping());

  // A 40-point font makes the list refit its item height to the font, replacing the 20 set above.
  QFont big = list.font();
  big.setPointSize(40);
  list.setFont(big);
  EXPECT_EQ(list.ItemHeight(), list.fontMetrics().height()) << "refitted to the new font";
}

TEST_F(DirListTest, VolumeWithoutCaseShowsLowerCaseAndIgnoresCaseOfPaths) {
  // The volume is appended before the list is built, and the source lambda reads volumes_ at each
  // call in any case.
  fs::create_directories(Path("old/Letters").toStdString());
  Volume old;
  old.root = Path("old").toStdString();
  old.case_preserved = false;
  old.case_sensitive = false;
  volumes_.push_back(old);
  TDirectoryListBox list(nullptr, Volumes());
  list.SetDirectory(Path("old/Letters"));
  // On a volume that does not preserve case, names are shown in lower case.
  EXPECT_EQ(list.ShownText("Letters"), "letters");

  QSignalSpy changes(&list, &TDirectoryListBox::OnChange);
  // On a volume without case sensitivity, LETTERS is the folder already open, so nothing changes.
  list.SetDirectory(Path("old/LETTERS"));
  EXPECT_EQ(changes.count(), 0);

  list.SetDirectory(Path("Data"));
  // Data lies on the root volume, which keeps the name's case as it is.
  EXPECT_EQ(list.ShownText("Family"), "Family");
}

}  // namespace
}  // namespace rav::gui
