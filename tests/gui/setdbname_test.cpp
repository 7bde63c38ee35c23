// The database name dialog: refused characters never stay in the name,
// whether typed, pasted or set; the folder is the one opened in the list;
// OK and Cancel end the real modal loop with their results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/help_gui.h"
#include "maintenance/resize_target.h"
#include "maintenance/setdbname_gui.h"
#include "support/temp_folder.h"

namespace rav::gui::test {
namespace {

using rav::test::TempFolder;

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

TEST(SetName, TypedRefusedCharactersAreDroppedAtOnce) {
  TSetName dialog;
  QTest::keyClicks(dialog.NameEdit, "Smith.new");
  EXPECT_EQ(dialog.DbName(), "Smithnew");
  EXPECT_EQ(dialog.NameEdit->cursorPosition(), 8);

  // In the middle of the name the caret stays where the character went.
  dialog.NameEdit->setCursorPosition(5);
  QTest::keyClicks(dialog.NameEdit, "/x");
  EXPECT_EQ(dialog.DbName(), "Smithxnew");
  EXPECT_EQ(dialog.NameEdit->cursorPosition(), 6);
}

// Typing goes to the name, not to the folder list's type-ahead, and Enter
// there presses OK instead of opening a folder.
TEST(SetName, OpensWithTheFocusInTheNameAndEnterPressesOK) {
  TempFolder tmp;
  std::filesystem::create_directories(tmp / "sub");
  TSetName dialog;
  dialog.SetDirName(Q(tmp.Path()));
  int result = -1;
  QString typed;
  QTimer::singleShot(0, &dialog, [&] {
    ASSERT_NE(dialog.focusWidget(), nullptr);
    QTest::keyClicks(dialog.focusWidget(), "Smith");
    typed = dialog.DbName();
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
  });
  result = dialog.exec();
  EXPECT_EQ(typed, "Smith");
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(dialog.DirName(), Q(tmp.Path())) << "no folder was opened";
}

TEST(SetName, PastedAndSetTextLosesEveryRefusedCharacter) {
  TSetName dialog;
  QApplication::clipboard()->setText(QStringLiteral("a/b:c"));
  dialog.NameEdit->paste();
  EXPECT_EQ(dialog.DbName(), "abc");
  EXPECT_EQ(dialog.NameEdit->cursorPosition(), 3);

  dialog.NameEdit->clear();
  dialog.NameEdit->insert(QStringLiteral("M\u00fcller \u00e9t\u00e9 \U0001F600*?\"<>|~{},;=+\t"));
  EXPECT_EQ(dialog.DbName(), "Mller t ") << "letters outside ASCII, emoji and symbols go";

  dialog.SetDbName(QStringLiteral("..\\up/../Smith's (1) [old] #2 $&!@^_`-%"));
  EXPECT_EQ(dialog.DbName(), "upSmith's (1) [old] #2 $&!@^_`-%");
}

TEST(SetName, TheDialogRefusesExactlyWhatTheNameCheckRefuses) {
  TSetName dialog;
  for (int code = 1; code < 0x100; ++code) {
    const QString one(QChar(static_cast<char16_t>(code)));
    dialog.SetDbName(one);
    const bool allowed = code < 0x80 && IsAllowedNameChar(static_cast<char>(code));
    EXPECT_EQ(dialog.DbName(), allowed ? one : QString()) << "character " << code;
  }
}

TEST(SetName, NameIsAtMostAHundredCharacters) {
  TSetName dialog;
  dialog.SetDbName(QString(150, QChar('a')));
  EXPECT_EQ(dialog.DbName().size(), 100);
}

TEST(SetName, ShowsTheExtensionAndTheOpenedFolder) {
  TempFolder tmp;
  const auto parent = std::filesystem::canonical(tmp.Path());
  std::filesystem::create_directories(parent / "alpha");
  std::filesystem::create_directories(parent / "beta");
  TSetName dialog;
  EXPECT_EQ(dialog.windowTitle(), "Set Database Name");
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(HelpSystem::HelpContextOf(dialog.NameEdit), HelpSystem::kDatabaseNameContext);
  EXPECT_EQ(dialog.DirectoryList->Columns(), 2);

  dialog.SetNewExt(QStringLiteral(".tvj"));
  EXPECT_EQ(dialog.Extension->text(), ".tvj");

  dialog.SetDirName(Q(parent));
  EXPECT_EQ(dialog.DirName(), Q(parent));
  // A highlighted folder is not the chosen one until it is opened.
  for (int i = 0; i < dialog.DirectoryList->count(); ++i)
    if (dialog.DirectoryList->ItemFolder(i) == Q(parent / "beta")) dialog.DirectoryList->setCurrentRow(i);
  EXPECT_EQ(dialog.DirName(), Q(parent));
  dialog.DirectoryList->OpenSelected();
  EXPECT_EQ(dialog.DirName(), Q(parent / "beta"));
}

// The modal loop as the user ends it: typing into the dialog while it is
// shown, then one of the two buttons or a key.
int RunModal(TSetName& dialog, std::function<void()> user) {
  QTimer::singleShot(0, &dialog, std::move(user));
  return dialog.exec();
}

TEST(SetName, OkAndCancelEndTheModalDialog) {
  TSetName dialog;
  dialog.SetDbName(QStringLiteral("oak"));
  EXPECT_EQ(RunModal(dialog,
                     [&] {
                       QTest::keyClicks(dialog.NameEdit, ".2");
                       dialog.OKBut->click();
                     }),
            QDialog::Accepted);
  EXPECT_EQ(dialog.DbName(), "oak2") << "the entry survives the showing";

  EXPECT_EQ(RunModal(dialog, [&] { dialog.CancelBut->click(); }), QDialog::Rejected);
  EXPECT_EQ(RunModal(dialog,
                     [&] {
                       dialog.NameEdit->setFocus();
                       QTest::keyClick(dialog.NameEdit, Qt::Key_Escape);
                     }),
            QDialog::Rejected);
  EXPECT_EQ(RunModal(dialog,
                     [&] {
                       dialog.NameEdit->setFocus();
                       QTest::keyClick(dialog.NameEdit, Qt::Key_Return);
                     }),
            QDialog::Accepted)
      << "Enter in the name confirms it";
  EXPECT_EQ(dialog.DbName(), "oak2");
}

}  // namespace
}  // namespace rav::gui::test
