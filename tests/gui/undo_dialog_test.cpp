// The Undo… button of the Summary sheet: enabled while there is a change to
// take back, its list of changes, and Undo newest under the database lock,
// with the database scanned again afterwards.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "form_fixture.h"
#include "platform/folder_lock.h"
#include "undo/undo_dialog_gui.h"
#include "undo/undo_journal.h"

namespace rav::gui::test {
namespace {

using rav::test::ReadFileBytes;
using rav::test::WriteFileBytes;

class UndoButtonTest : public FormTest {
 protected:
  void OpenOak() {
    folder_ = Write(SoundDatabase());
    index_ = ReadFileBytes(folder_ / "Person.ind");
    Start();
    Open(folder_);
    ASSERT_EQ(form->SheetCount(), 2);
  }
  // Erases RIN on the Person sheet as the user does, then goes back to the
  // Summary sheet.
  void Erase(int rin) {
    TRecTabSh& person = Sheet(0);
    form->PageControl1->setCurrentWidget(&person);
    if (!person.ShowAll()) person.AllRecs->click();  // lists the sound records too
    person.RecordList->setCurrentIndex(Row(person.RecordList, QString::number(rin)));
    prompter.Answer(Button::Ok);
    person.EraseBut->click();
    form->PageControl1->setCurrentIndex(0);
  }
  TUndoDialog* Dialog() { return form->findChild<TUndoDialog*>(); }
  static QStringList RowTexts(const QTreeWidget* list, int row) {
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c) texts << list->topLevelItem(row)->text(c);
    return texts;
  }

  std::filesystem::path folder_;
  std::string index_;
};

TEST_F(UndoButtonTest, ListsTheChangesNewestFirstAndUndoesTheNewest) {
  OpenOak();
  EXPECT_EQ(form->UndoBut->text(), QString::fromUtf8("Undo\u2026"));
  EXPECT_FALSE(form->UndoBut->isEnabled()) << "nothing to undo yet";
  Erase(2);
  const std::string afterFirst = ReadFileBytes(folder_ / "Person.ind");
  Erase(3);
  ASSERT_TRUE(form->UndoBut->isEnabled());

  form->UndoBut->click();
  TUndoDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(dialog->Changes->topLevelItemCount(), 2);
  const QString time = dialog->Changes->topLevelItem(0)->text(0);
  EXPECT_EQ(time.size(), 19) << time.toStdString();  // "2026-12-16 21:30:05"
  EXPECT_EQ(RowTexts(dialog->Changes, 0), (QStringList{time, "Erase", "Person", "3"}));
  EXPECT_EQ(RowTexts(dialog->Changes, 1).mid(1), (QStringList{"Erase", "Person", "2"}));

  prompter.Clear();
  dialog->UndoNewestBut->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(Dialog(), nullptr) << "the dialog closes";
  EXPECT_EQ(ReadFileBytes(folder_ / "Person.ind"), afterFirst);
  // Only what was undone is said: the advice on leaving a database is not
  // given for the same database scanned again.
  ASSERT_EQ(prompter.Notices().size(), 1u) << prompter.Transcript();
  EXPECT_EQ(prompter.Notices()[0].text, "Erase of RIN 3 in Person undone");
  // Scanned again: two people now, where the summary counted three before.
  ASSERT_TRUE(form->Image1->RowTexts(0).has_value());
  EXPECT_EQ(form->Image1->RowTexts(0)->at(1), "2");
  EXPECT_TRUE(form->UndoBut->isEnabled());

  form->UndoBut->click();
  ASSERT_NE(Dialog(), nullptr);
  ASSERT_EQ(Dialog()->Changes->topLevelItemCount(), 1);
  Dialog()->UndoNewestBut->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(ReadFileBytes(folder_ / "Person.ind"), index_);
  EXPECT_FALSE(form->UndoBut->isEnabled()) << "nothing left to undo";
}

TEST_F(UndoButtonTest, RefusalsAreSaidPlainlyAndWriteNothing) {
  OpenOak();
  Erase(2);
  // Another program holds the database: the undo waits for nothing.
  {
    LockAttempt other = TryLockFolder(folder_.string(), LockMode::Shared, "check");
    ASSERT_TRUE(other.lock.Held());
    const std::string erased = ReadFileBytes(folder_ / "Person.ind");
    prompter.Clear();
    form->UndoBut->click();
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->UndoNewestBut->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(prompter.Notices().empty());
    // The window opened the database first: the lock file holds its own
    // word, which names nobody else.
    EXPECT_EQ(prompter.Notices().back().text,
              "oak.tav is in use by another Tavrin Ravkit; try again when it has finished")
        << prompter.Transcript();
    EXPECT_EQ(ReadFileBytes(folder_ / "Person.ind"), erased);
  }
  // Kinhold wrote the index since the erase.
  std::string edited = ReadFileBytes(folder_ / "Person.ind");
  edited[4] = '\x07';
  WriteFileBytes(folder_ / "Person.ind", edited);
  prompter.Clear();
  form->UndoBut->click();
  ASSERT_NE(Dialog(), nullptr);
  Dialog()->UndoNewestBut->click();
  QCoreApplication::processEvents();
  ASSERT_EQ(prompter.Notices().size(), 1u) << prompter.Transcript();
  EXPECT_EQ(prompter.Notices()[0].kind, NoticeKind::Error);
  EXPECT_EQ(prompter.Notices()[0].text, "Person.ind has changed since the repair of RIN 2");
  EXPECT_EQ(ReadFileBytes(folder_ / "Person.ind"), edited);
  EXPECT_TRUE(form->UndoBut->isEnabled()) << "the change is still listed";
}

}  // namespace
}  // namespace rav::gui::test
