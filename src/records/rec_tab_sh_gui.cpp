/*
 * Builds one record type's sheet from absolutely placed Qt widgets and wires them to the
 * TRecordTypeScan it owns. The scan reports through ScanStarted, ScanStep and ScanEnded, which
 * clear the lists, advance the progress bar and then fill the record list model, the counts and
 * the Re-scan button. Selecting a row asks the scan for a field listing and decides whether the
 * button erases the record or puts a spare copy to use. Pressing the button takes the folder lock
 * exclusively and runs a TRecordRepair whose view callbacks show fields and drop the row.
 */
#include "records/rec_tab_sh_gui.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

#include <cstdlib>

#include "app/ansi_text_gui.h"
#include "app/database_lock.h"
#include "app/design_layout_gui.h"
#include "app/help_gui.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/guarded_call.h"
#include "records/record_repair.h"
#include "records/scan_state.h"
#include "widgets/file_name_text_gui.h"

namespace rav::gui {

namespace {

// Shown as each list's tooltip by ReportView.
constexpr const char* kRecordListHint =
    "Click to select and display record, double-click to save text, Ctrl+C to clipboard";
constexpr const char* kFieldListHint = "Double-click to save text, Ctrl+C to clipboard";
// The ampersand marks the button's keyboard mnemonic; ListItemSelected switches between the two
// captions.
constexpr const char* kEraseCaption = "&Erase Record";
constexpr const char* kUseCaption = "&Use Record";

// Empty when the dialog is cancelled; a name typed without extension gets .txt from the default
// suffix.
QString DefaultSaveName(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, QStringLiteral("Save List as text"), folder, QStringLiteral("Text files (*.txt *.TXT)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

// A template so the model-backed record view and the item-based field list get the same flat,
// read-only, single-row setup.
template <typename View>
View* ReportView(QWidget* parent, const char* hint) {
  auto* list = new View(parent);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->header()->setStretchLastSection(false);
  list->header()->setSectionsMovable(false);
  list->setToolTip(QString::fromLatin1(hint));
  return list;
}

// Right aligns both the header caption and the cells of that column to the right.
struct Column {
  int width;  // 0: the list's default
  bool right;
};

// Columns must have at least as many entries as Captions.
void SetColumns(QTreeWidget* list, const std::vector<std::string>& captions, const std::vector<Column>& columns) {
  list->setColumnCount(static_cast<int>(captions.size()));
  auto* header = new QTreeWidgetItem;
  for (int c = 0; c < static_cast<int>(captions.size()); ++c) {
    header->setText(c, QString::fromStdString(captions[c]));
    if (columns[c].right) header->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  list->setHeaderItem(header);
  for (int c = 0; c < static_cast<int>(captions.size()); ++c)
    if (columns[c].width > 0) list->setColumnWidth(c, columns[c].width);
}

// Only the columns a row has are set, so that a row without a size column
// has one field less in the list's text.
QTreeWidgetItem* ListRow(const std::vector<std::string>& texts, const std::vector<Column>& columns) {
  // Texts are converted from ANSI; alignment is applied only to columns that Columns describes.
  auto* item = new QTreeWidgetItem;
  for (int c = 0; c < static_cast<int>(texts.size()); ++c) {
    item->setText(c, QStringFromAnsi(texts[c]));
    if (c < static_cast<int>(columns.size()) && columns[c].right)
      item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  return item;
}

// Without Expert mode the list is 130 pixels wide: the RIN column takes
// what the Status column, the frame and a vertical scroll bar leave, so
// that a long list needs no horizontal scroll bar.
constexpr int kPlainListWidth = 130;
constexpr int kStatusWidth = 70;

// Example: a one-pixel frame and a 16-pixel scroll bar leave 130 - 2 - 16 - 70 = 42 pixels for
// RIN.
int PlainRinWidth(const QTreeView* list) {
  const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  return kPlainListWidth - 2 * list->frameWidth() - scrollBar - kStatusWidth;
}

// Plain mode has only RIN and Status; expert mode has five columns.
std::vector<Column> RecordColumns(bool expert) {
  if (!expert) return {{50, true}, {kStatusWidth, false}};
  return {{50, true}, {70, false}, {120, false}, {70, true}, {50, true}};
}

// The last column holds the text; ShowListing replaces its header caption with the listing's
// title.
std::vector<Column> FieldColumns(bool expert) {
  if (!expert) return {{90, false}, {90, false}, {230, false}};
  return {{90, false}, {90, false}, {70, true}, {70, true}, {15, false}, {230, false}};
}

}  // namespace

// The expert mode is read once here and fixes the layout; without a main window the field list is
// sized as for a 600-pixel one.
TRecTabSh::TRecTabSh(ScanState& state, FolderLock& lock, Prompter& prompter, QWidget* mainWindow, QWidget* parent)
    : QWidget(parent),
      state_(state),
      lock_(lock),
      prompter_(prompter),
      mainWindow_(mainWindow),
      scan_(state, prompter),
      chooseSaveName_(DefaultSaveName) {
  expert_ = state_.ExpertMode();
  const int mainHeight = mainWindow_ ? mainWindow_->height() : 600;
  BuildRecordList(expert_);
  BuildFieldList(expert_, mainHeight);
  BuildChoiceAndButtons(expert_);
  BuildCounts();
  ProgressBar = new QProgressBar(this);
  // The bar sits where the field list starts, and ScanStarted hides the list while the bar shows.
  PlaceAt(ProgressBar, 10, 264, 350, 20);
  ProgressBar->setTextVisible(false);
  ProgressBar->hide();

  setTabOrder(RecordList, ErrorOnly);
  setTabOrder(ErrorOnly, AllRecs);
  setTabOrder(AllRecs, ReScanBut);
  setTabOrder(ReScanBut, EraseBut);
  setTabOrder(EraseBut, FieldList);
  HelpSystem::SetHelpContext(this, HelpSystem::kRecordSheetContext);
  // Registers the sheet as the scan's progress receiver; the destructor unregisters it before the
  // members, the scan among them, are destroyed.
  scan_.SetProgress(this);
}

TRecTabSh::~TRecTabSh() { scan_.SetProgress(nullptr); }

// Filters go on the view for key presses and on its viewport, which receives the mouse double
// clicks.
void TRecTabSh::BuildRecordList(bool expert) {
  RecordList = ReportView<QTreeView>(this, kRecordListHint);
  if (expert)
    PlaceAt(RecordList, 10, 16, 400, 233);
  else
    PlaceAt(RecordList, 110, 16, kPlainListWidth, 233);
  // The model is parented to the view, so Qt deletes it with the view.
  recordRows_ = new TRecordListModel(expert, RecordList);
  RecordList->setModel(recordRows_);
  const std::vector<Column> columns = RecordColumns(expert);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) RecordList->setColumnWidth(c, columns[c].width);
  // Must follow the loop above, which first gave the RIN column 50 pixels.
  if (!expert) RecordList->setColumnWidth(0, PlainRinWidth(RecordList));
  connect(RecordList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TRecTabSh::SelectionChanged);
  RecordList->installEventFilter(this);
  RecordList->viewport()->installEventFilter(this);
}

void TRecTabSh::BuildFieldList(bool expert, int mainHeight) {
  FieldList = ReportView<QTreeWidget>(this, kFieldListHint);
  // The height is what the main window leaves below 264, less 50: a 600-pixel window gives 286.
  PlaceAt(FieldList, 10, 264, expert ? 600 : 450, mainHeight - 264 - 50);
  SetColumns(FieldList, FieldListColumns(expert), FieldColumns(expert));
  // Hidden until a selected row has a listing to show.
  FieldList->hide();
  FieldList->installEventFilter(this);
  FieldList->viewport()->installEventFilter(this);
}

void TRecTabSh::BuildChoiceAndButtons(bool expert) {
  GroupBox = new QGroupBox(QStringLiteral("&Show in List"), this);
  PlaceAt(GroupBox, 470, 16, 137, 75);
  ErrorOnly = new QRadioButton(expert ? QStringLiteral("Exceptions only") : QStringLiteral("Errors only"), GroupBox);
  PlaceInGroup(GroupBox, ErrorOnly, 8, 0, 73, 17, true);
  // Checked before the toggled handlers are connected, so building the sheet starts no rescan.
  ErrorOnly->setChecked(true);
  AllRecs = new QRadioButton(QStringLiteral("All Records"), GroupBox);
  PlaceInGroup(GroupBox, AllRecs, 8, 24, 81, 17, true);
  // Toggled also fires for the button turning off; reacting only to on gives one rescan per
  // switch.
  connect(ErrorOnly, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RadioButClick();
  });
  connect(AllRecs, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RadioButClick();
  });

  ReScanBut = new QPushButton(QStringLiteral("Re-scan"), this);
  PlaceAt(ReScanBut, 470, 104, 89, 25);
  connect(ReScanBut, &QPushButton::clicked, this, &TRecTabSh::ReScanButClick);

  EraseBut = new QPushButton(QString::fromLatin1(kEraseCaption), this);
  PlaceAt(EraseBut, 470, 144, 110, 25);
  // Stays off until a row is selected that may be erased or used.
  EraseBut->setEnabled(false);
  connect(EraseBut, &QPushButton::clicked, this, &TRecTabSh::EraseButClick);
}

// Value labels are right-aligned so the numbers line up; caption labels go through PlaceSized.
QLabel* TRecTabSh::CountLabel(const QString& text, int left, int top, bool value) {
  auto* label = new QLabel(text, this);
  if (value) {
    PlaceAt(label, left, top, 50, 20);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  } else {
    PlaceSized(label, left, top, 50, 20);
  }
  return label;
}

void TRecTabSh::BuildCounts() {
  RecordsLabel = CountLabel(QStringLiteral("Records"), 470, 180, false);
  RecordsValue = CountLabel(QString(), 570, 180, true);
  LastRinLabel = CountLabel(QStringLiteral("Last RIN"), 470, 200, false);
  LastRinValue = CountLabel(QString(), 570, 200, true);
  ErrorsLabel = CountLabel(QStringLiteral("Errors"), 470, 220, false);
  ErrorsValue = CountLabel(QString(), 570, 220, true);
  WarningsLabel = CountLabel(QStringLiteral("Warnings"), 470, 240, false);
  WarningsValue = CountLabel(QString(), 570, 240, true);
}

// Every slot's work goes through GuardedCall with the sheet's prompter.
void TRecTabSh::Guarded(const std::function<void()>& body) { GuardedCall(prompter_, body); }

// Clears the rows and disables the button so no stale row can be acted on during the scan.
void TRecTabSh::ScanStarted(int64_t maximum) {
  FieldList->hide();
  EraseBut->setEnabled(false);
  recordRows_->SetRows({});
  // At least 1, because a 0..0 range makes a QProgressBar show a busy indicator instead of
  // progress.
  ProgressBar->setRange(0, static_cast<int>(std::max<int64_t>(1, maximum)));
  ProgressBar->setValue(0);
  ProgressBar->show();
  // One thread does everything: the sheet paints itself now, not when the
  // scan is over.
  repaint();
}

void TRecTabSh::ScanStep() {
  // Advances by one per call and repaints only the bar, at once.
  ProgressBar->setValue(ProgressBar->value() + 1);
  ProgressBar->repaint();
}

void TRecTabSh::ScanEnded() {
  ProgressBar->hide();
  ShowScanResults();
}

void TRecTabSh::ShowScanResults() {
  FillRecordList();
  ShowCounts();
  // Re-scan is enabled only when the scan says it may run again.
  ReScanBut->setEnabled(scan_.ReScanEnabled());
}

void TRecTabSh::FillRecordList() { recordRows_->SetRows(scan_.Rows()); }

void TRecTabSh::ShowCounts() {
  const TScanCounts& counts = scan_.Counts();
  RecordsValue->setText(QString::number(counts.records));
  LastRinValue->setText(QString::number(counts.lastRin));
  ErrorsValue->setText(QString::number(counts.errors));
  WarningsValue->setText(QString::number(counts.warnings));
}

namespace {

// The selected row of the record list, or -1.
int SelectedRow(const QTreeView* list) {
  // With single selection there is at most one selected row.
  const QModelIndexList selected = list->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.front().row();
}

}  // namespace

void TRecTabSh::SelectionChanged() {
  const int row = SelectedRow(RecordList);
  ListItemSelected(row, row >= 0);
}

void TRecTabSh::ListItemSelected(int row, bool selected) {
  Guarded([&] {
    FieldList->hide();
    EraseBut->setEnabled(false);
    if (!selected || row < 0 || row >= recordRows_->rowCount()) return;
    // Reset first so a row whose key is below kKeyMissing never keeps the previous row's RIN; atoi
    // gives 0 for a caption that is not a number.
    curRin_ = 0;
    const TRecordRow& item = recordRows_->Row(row);
    const int64_t key = item.key;
    if (key >= kKeyMissing) curRin_ = std::atoi(item.caption.c_str());
    // A key of 0 or more: status spare switches the button to Use, status deleted leaves it
    // disabled, any other status allows Erase.
    if (key >= 0) {
      const QString status = QStringFromAnsi(item.status);
      useMode_ = status == QLatin1String("spare");
      EraseBut->setText(QString::fromLatin1(useMode_ ? kUseCaption : kEraseCaption));
      EraseBut->setEnabled(status != QLatin1String("deleted"));
    } else {
      // A row with a negative key can only be erased, and only when its caption gave a RIN above
      // 0.
      useMode_ = false;
      if (curRin_ > 0) {
        EraseBut->setText(QString::fromLatin1(kEraseCaption));
        EraseBut->setEnabled(true);
      }
    }
    // The fields are asked for even when the button stays off.
    ShowFields(key);
  });
}

void TRecTabSh::ShowFields(int64_t key) { ShowListing(scan_.ShowRecord(key, curRin_)); }

void TRecTabSh::ShowListing(const TFieldListing& listing) {
  // Clear drops the items but keeps the header item, whose last caption is then replaced by the
  // title.
  FieldList->clear();
  const std::vector<Column> columns = FieldColumns(expert_);
  QList<QTreeWidgetItem*> items;
  // Row texts follow the current expert mode, while alignment follows the mode read at
  // construction.
  for (const TFieldRow& row : listing.rows) items.append(ListRow(row.Columns(state_.ExpertMode()), columns));
  FieldList->addTopLevelItems(items);
  FieldList->headerItem()->setText(FieldList->columnCount() - 1, QStringFromAnsi(listing.title));
  // A listing not meant to be shown leaves the list hidden as ListItemSelected left it.
  if (listing.shown) FieldList->show();
}

void TRecTabSh::ReScanButClick() {
  Guarded([&] {
    scan_.ReScan();
    ReScanBut->setEnabled(scan_.ReScanEnabled());
  });
}

void TRecTabSh::EraseButClick() {
  Guarded([&] { EraseRecord(); });
}

namespace {

// The sheet's part in a repair: the record's fields before the erase
// question, and the row that goes once the answer is OK.
class SheetRepairView : public RepairView {
 public:
  // Adapts the RepairView interface to two callbacks into the sheet.
  SheetRepairView(std::function<void(const TFieldListing&)> show, std::function<void()> remove)
      : show_(std::move(show)), remove_(std::move(remove)) {}
  void ShowFields(const TFieldListing& listing) override { show_(listing); }
  void RemoveRow() override { remove_(); }

 private:
  std::function<void(const TFieldListing&)> show_;
  std::function<void()> remove_;
};

}  // namespace

void TRecTabSh::EraseRecord() {
  // Reads the selection again, so the RIN and key come from the row being acted on.
  const int row = SelectedRow(RecordList);
  if (row < 0) return;
  curRin_ = std::atoi(recordRows_->Row(row).caption.c_str());
  const int64_t key = recordRows_->Row(row).key;
  SheetRepairView view([this](const TFieldListing& listing) { ShowListing(listing); },
                       [this, row] {
                         // The row goes with nothing else selected in its place.
                         RecordList->clearSelection();
                         RecordList->setCurrentIndex(QModelIndex());
                         FieldList->hide();
                         // Uses the row index captured when the erase started.
                         recordRows_->RemoveRow(row);
                       });
  TRecordRepair repair(scan_, state_, prompter_, view);
  // A refused lock returns before either repair runs; the action name tells which repair asks for
  // it.
  const ExclusiveUse use(lock_, scan_.Folder(), useMode_ ? "use-spare" : "erase", prompter_);
  if (!use.Granted()) return;
  if (useMode_)
    repair.UseSpareRecord(key, curRin_);
  else
    repair.EraseRecord(key, curRin_);
}

void TRecTabSh::RadioButClick() {
  Guarded([&] {
    // Show-all is set before ReScan so the new scan lists by the new choice.
    scan_.SetShowAll(AllRecs->isChecked());
    scan_.ReScan();
    ReScanBut->setEnabled(scan_.ReScanEnabled());
  });
}

void TRecTabSh::RecordListDClick() {
  Guarded([&] { SaveListText(RecordList); });
}

void TRecTabSh::FieldListDClick() {
  Guarded([&] { SaveListText(FieldList); });
}

bool TRecTabSh::ListKeyDown(QTreeView* list, const QKeyEvent& key) {
  // Any other key returns false so the list handles it as usual.
  if (key.key() != Qt::Key_C || !(key.modifiers() & Qt::ControlModifier)) return false;
  Guarded([&] { QApplication::clipboard()->setText(ClipboardText(ListText(list))); });
  return true;
}

// Key presses reach the views, double clicks their viewports; the cast holds since QTreeWidget is
// a QTreeView. Taken events return true, so the lists never see them.
bool TRecTabSh::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (watched == RecordList || watched == FieldList)
      return ListKeyDown(static_cast<QTreeView*>(watched), *static_cast<QKeyEvent*>(event));
  } else if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == RecordList->viewport()) {
      RecordListDClick();
      return true;
    }
    if (watched == FieldList->viewport()) {
      FieldListDClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Example: window W, caption C, columns RIN and Status and one row 12, spare give "W: C", CR, CR,
// "RIN", tab, "Status", CR, "12", tab, "spare", with no final CR.
QString TRecTabSh::ListText(const QTreeView* list) const {
  const QString window = mainWindow_ ? mainWindow_->windowTitle() : QString();
  QString text = window + QStringLiteral(": ") + caption_ + QChar('\r');
  const QAbstractItemModel* model = list->model();
  QStringList headers;
  for (int c = 0; c < model->columnCount(); ++c) headers << model->headerData(c, Qt::Horizontal).toString();
  text += QChar('\r') + headers.join(QChar('\t'));
  // A row has the columns up to the first it holds nothing in.
  for (int r = 0; r < model->rowCount(); ++r) {
    text += QChar('\r') + model->index(r, 0).data().toString();
    for (int c = 1; c < model->columnCount(); ++c) {
      const QVariant value = model->index(r, c).data();
      if (!value.isValid()) break;
      text += QChar('\t') + value.toString();
    }
  }
  return text;
}

// Example: a CR b becomes a CR LF b CR LF: one CR is appended, then every CR gets its LF.
QString TRecTabSh::ClipboardText(const QString& listText) {
  QString text = listText + QChar('\r');
  text.replace(QChar('\r'), QStringLiteral("\r\n"));
  return text;
}

void TRecTabSh::SaveListText(const QTreeView* list) {
  // Starts in the scan's parent folder; an empty name means the user cancelled and nothing is
  // written.
  const QString name = chooseSaveName_(this, QString::fromStdString(scan_.ParentPath()));
  if (name.isEmpty()) return;
  try {
    // The text is written as UTF-8.
    ReplaceFileWith(SystemFiles(), EncodeFileName(name), ListText(list).toUtf8().toStdString());
  } catch (const FileError& e) {
    // Any FileError becomes a rav::Error naming the file and carrying the system message.
    throw Error("Cannot write " + name.toStdString() + ": " + e.SystemMessage());
  }
}

}  // namespace rav::gui
