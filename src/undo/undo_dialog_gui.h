#pragma once
// The list of the changes the program made to a database that can still be
// taken back, newest first, and the button that takes back the newest. The
// dialog only shows and asks: the main window does the undo, under the
// database lock, and scans the database again.
#include <QDialog>
#include <vector>

#include "undo/undo_journal.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace rav::gui {

class TUndoDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "Undo";

  TUndoDialog(const std::vector<UndoEntry>& entries, QWidget* owner);

  QLabel* Intro;
  QTreeWidget* Changes;  // date and time, what, record type, RIN
  QPushButton* UndoNewestBut;
  QPushButton* HelpBut;
  QPushButton* CloseBut;

 signals:
  void UndoNewestClicked();
  void HelpClicked();
};

}  // namespace rav::gui
