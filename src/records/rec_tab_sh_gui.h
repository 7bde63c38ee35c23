#pragma once
// The sheet the main window shows for one record type: the records that
// need attention, four counts, what the list shows, Re-scan, the button that
// erases or revives the selected record, and the selected record's fields.
// Both lists can be saved as text (double click) or copied (Ctrl+C). The
// check itself is the core's TRecordTypeScan, which the sheet owns; the
// sheet only shows what it leaves.
#include <QString>
#include <QWidget>
#include <functional>

#include "records/record_list_model_gui.h"
#include "records/record_type_scan.h"

class QGroupBox;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeView;
class QTreeWidget;

namespace rav {
class FolderLock;
class Prompter;
class ScanState;
}  // namespace rav

namespace rav::gui {

// Asks for the file a list is saved to; empty when the user cancels.
using SaveNameChooser = std::function<QString(QWidget* parent, const QString& folder)>;

class TRecTabSh : public QWidget, private ScanProgress {
  Q_OBJECT
  // The scan it owns keeps the record type's files open.
  Q_DISABLE_COPY_MOVE(TRecTabSh)

 public:
  // MainWindow gives the caption that heads a saved or copied list and the
  // height the field list is sized from. Lock is the database's, held shared
  // while it is open; a repair makes it exclusive for its duration.
  TRecTabSh(ScanState& state, FolderLock& lock, Prompter& prompter, QWidget* mainWindow, QWidget* parent = nullptr);
  ~TRecTabSh() override;

  TRecordTypeScan& Scan() { return scan_; }
  // The record type's name, as on the sheet's tab.
  void SetCaption(const QString& caption) { caption_ = caption; }
  const QString& Caption() const { return caption_; }

  // Shows what the last scan left and whether Re-scan may run again.
  void ShowScanResults();

  // The list as text: the window and sheet captions, an empty line, the
  // column captions and a line per row; tabs between columns, lines
  // separated by single carriage returns.
  QString ListText(const QTreeView* list) const;
  // The clipboard's form of a list text: every line ends in CR LF.
  static QString ClipboardText(const QString& listText);
  // Asks for a file name and writes the list text there. Throws rav::Error
  // when the file cannot be written; an existing file is then unchanged.
  void SaveListText(const QTreeView* list);
  void SetSaveNameChooser(SaveNameChooser chooser) { chooseSaveName_ = std::move(chooser); }

  int CurRin() const { return curRin_; }
  bool UseMode() const { return useMode_; }
  bool ShowAll() const { return scan_.ShowAll(); }

  // A view over the rows of the last scan; FieldList holds a few rows.
  QTreeView* RecordList;
  QTreeWidget* FieldList;
  QGroupBox* GroupBox;
  QRadioButton* ErrorOnly;
  QRadioButton* AllRecs;
  QPushButton* ReScanBut;
  QPushButton* EraseBut;
  QLabel* RecordsLabel;
  QLabel* RecordsValue;
  QLabel* LastRinLabel;
  QLabel* LastRinValue;
  QLabel* ErrorsLabel;
  QLabel* ErrorsValue;
  QLabel* WarningsLabel;
  QLabel* WarningsValue;
  QProgressBar* ProgressBar;

 public slots:
  // The record-list row Row was selected (Selected) or the selection went.
  void ListItemSelected(int row, bool selected);
  void ReScanButClick();
  void EraseButClick();
  void RecordListDClick();
  void FieldListDClick();
  void RadioButClick();

 public:
  // Ctrl+C copies the list; true when the key was taken.
  bool ListKeyDown(QTreeView* list, const QKeyEvent& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Erases the selected RIN, or makes it use the selected spare copy.
  virtual void EraseRecord();

 private:
  void BuildRecordList(bool expert);
  void BuildFieldList(bool expert, int mainHeight);
  void BuildChoiceAndButtons(bool expert);
  void BuildCounts();
  QLabel* CountLabel(const QString& text, int left, int top, bool value);
  void FillRecordList();
  void ShowCounts();
  void SelectionChanged();
  void ShowFields(int64_t key);
  void ShowListing(const TFieldListing& listing);
  void Guarded(const std::function<void()>& body);

  void ScanStarted(int64_t maximum) override;
  void ScanStep() override;
  void ScanEnded() override;

  ScanState& state_;
  FolderLock& lock_;
  Prompter& prompter_;
  QWidget* mainWindow_;
  TRecordTypeScan scan_;
  TRecordListModel* recordRows_ = nullptr;
  QString caption_;
  int curRin_ = 0;
  bool useMode_ = false;
  bool expert_ = false;
  SaveNameChooser chooseSaveName_;
};

}  // namespace rav::gui
