#include "records/rec_tab_sh_gui.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTreeWidget>

#include "app/ansi_text_gui.h"
#include "app/database_state.h"
#include "app/design_layout_gui.h"
#include "app/help_gui.h"
#include "platform/errors.h"
#include "platform/guarded_call.h"
#include "records/record_repair.h"

namespace rav::gui {

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr const char* kRecordListHint =
    "Click to select and display record, double-click to save text, Ctrl+C to clipboard";
constexpr const char* kFieldListHint = "Double-click to save text, Ctrl+C to clipboard";
constexpr const char* kEraseCaption = "&Erase Record";
constexpr const char* kUseCaption = "&Use Record";

QString DefaultSaveName(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, QStringLiteral("Save List as text"), folder,
                     QStringLiteral("Text files (*.txt *.TXT)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

QTreeWidget* ReportView(QWidget* parent, const char* hint) {
  auto* list = new QTreeWidget(parent);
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

struct Column {
  int width;  // 0: the list's default
  bool right;
};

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
  auto* item = new QTreeWidgetItem;
  for (int c = 0; c < static_cast<int>(texts.size()); ++c) {
    item->setText(c, QStringFromAnsi(texts[c]));
    if (c < static_cast<int>(columns.size()) && columns[c].right)
      item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  return item;
}

std::vector<Column> RecordColumns(bool expert) {
  if (!expert) return {{50, true}, {70, false}};
  return {{50, true}, {70, false}, {120, false}, {70, true}, {50, true}};
}

std::vector<Column> FieldColumns(bool expert) {
  if (!expert) return {{90, false}, {90, false}, {230, false}};
  return {{90, false}, {90, false}, {70, true}, {70, true}, {15, false}, {230, false}};
}

}  // namespace

TRecTabSh::TRecTabSh(TDatabaseState& state, Prompter& prompter, QWidget* mainWindow, QWidget* parent)
    : QWidget(parent),
      state_(state),
      prompter_(prompter),
      mainWindow_(mainWindow),
      scan_(state, prompter),
      chooseSaveName_(DefaultSaveName) {
  expert_ = state_.Expert;
  const int mainHeight = mainWindow_ ? mainWindow_->height() : 600;
  BuildRecordList(expert_);
  BuildFieldList(expert_, mainHeight);
  BuildChoiceAndButtons(expert_);
  BuildCounts();
  ProgressBar = new QProgressBar(this);
  PlaceAt(ProgressBar, 10, 264, 350, 20);
  ProgressBar->setTextVisible(false);
  ProgressBar->hide();

  setTabOrder(RecordList, ErrorOnly);
  setTabOrder(ErrorOnly, AllRecs);
  setTabOrder(AllRecs, ReScanBut);
  setTabOrder(ReScanBut, EraseBut);
  setTabOrder(EraseBut, FieldList);
  HelpSystem::SetHelpContext(this, HelpSystem::kRecordSheetContext);
  scan_.SetProgress(this);
}

TRecTabSh::~TRecTabSh() { scan_.SetProgress(nullptr); }

void TRecTabSh::BuildRecordList(bool expert) {
  RecordList = ReportView(this, kRecordListHint);
  if (expert)
    PlaceAt(RecordList, 10, 16, 400, 233);
  else
    PlaceAt(RecordList, 110, 16, 130, 233);
  SetColumns(RecordList, RecordListColumns(expert), RecordColumns(expert));
  connect(RecordList, &QTreeWidget::itemSelectionChanged, this, &TRecTabSh::SelectionChanged);
  RecordList->installEventFilter(this);
  RecordList->viewport()->installEventFilter(this);
}

void TRecTabSh::BuildFieldList(bool expert, int mainHeight) {
  FieldList = ReportView(this, kFieldListHint);
  PlaceAt(FieldList, 10, 264, expert ? 600 : 450, mainHeight - 264 - 50);
  SetColumns(FieldList, FieldListColumns(expert), FieldColumns(expert));
  FieldList->hide();
  FieldList->installEventFilter(this);
  FieldList->viewport()->installEventFilter(this);
}

void TRecTabSh::BuildChoiceAndButtons(bool expert) {
  GroupBox = new QGroupBox(QStringLiteral("&Show in List"), this);
  PlaceAt(GroupBox, 470, 16, 137, 75);
  ErrorOnly = new QRadioButton(expert ? QStringLiteral("Exceptions only") : QStringLiteral("Errors only"), GroupBox);
  PlaceInGroup(GroupBox, ErrorOnly, 8, 0, 73, 17, true);
  ErrorOnly->setChecked(true);
  AllRecs = new QRadioButton(QStringLiteral("All Records"), GroupBox);
  PlaceInGroup(GroupBox, AllRecs, 8, 24, 81, 17, true);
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
  EraseBut->setEnabled(false);
  connect(EraseBut, &QPushButton::clicked, this, &TRecTabSh::EraseButClick);
}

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

void TRecTabSh::Guarded(const std::function<void()>& body) { GuardedCall(prompter_, body); }

void TRecTabSh::ScanStarted(int64_t maximum) {
  FieldList->hide();
  EraseBut->setEnabled(false);
  RecordList->clear();
  ProgressBar->setRange(0, static_cast<int>(std::max<int64_t>(1, maximum)));
  ProgressBar->setValue(0);
  ProgressBar->show();
  // One thread does everything: the sheet paints itself now, not when the
  // scan is over.
  repaint();
}

void TRecTabSh::ScanStep() {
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
  ReScanBut->setEnabled(scan_.ReScanEnabled());
}

void TRecTabSh::FillRecordList() {
  const bool expert = state_.Expert;
  const std::vector<Column> columns = RecordColumns(expert_);
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(scan_.Rows().size()));
  for (const TRecordRow& row : scan_.Rows()) {
    QTreeWidgetItem* item = ListRow(row.Columns(expert), columns);
    item->setData(0, kKeyRole, QVariant::fromValue<qlonglong>(row.key));
    items.append(item);
  }
  RecordList->clear();
  RecordList->addTopLevelItems(items);
}

void TRecTabSh::ShowCounts() {
  const TScanCounts& counts = scan_.Counts();
  RecordsValue->setText(QString::number(counts.records));
  LastRinValue->setText(QString::number(counts.lastRin));
  ErrorsValue->setText(QString::number(counts.errors));
  WarningsValue->setText(QString::number(counts.warnings));
}

void TRecTabSh::SelectionChanged() {
  const QList<QTreeWidgetItem*> selected = RecordList->selectedItems();
  ListItemSelected(selected.isEmpty() ? nullptr : selected.front(), !selected.isEmpty());
}

void TRecTabSh::ListItemSelected(QTreeWidgetItem* item, bool selected) {
  Guarded([&] {
    FieldList->hide();
    EraseBut->setEnabled(false);
    if (!selected || !item) return;
    curRin_ = 0;
    const int64_t key = item->data(0, kKeyRole).toLongLong();
    if (key >= kKeyMissing) curRin_ = item->text(0).trimmed().toInt();
    if (key >= 0) {
      const QString status = item->text(1);
      useMode_ = status == QLatin1String("spare");
      EraseBut->setText(QString::fromLatin1(useMode_ ? kUseCaption : kEraseCaption));
      EraseBut->setEnabled(status != QLatin1String("deleted"));
    } else {
      useMode_ = false;
      if (curRin_ > 0) {
        EraseBut->setText(QString::fromLatin1(kEraseCaption));
        EraseBut->setEnabled(true);
      }
    }
    ShowFields(key);
  });
}

void TRecTabSh::ShowFields(int64_t key) { ShowListing(scan_.ShowRecord(key, curRin_)); }

void TRecTabSh::ShowListing(const TFieldListing& listing) {
  FieldList->clear();
  const std::vector<Column> columns = FieldColumns(expert_);
  QList<QTreeWidgetItem*> items;
  for (const TFieldRow& row : listing.rows) items.append(ListRow(row.Columns(state_.Expert), columns));
  FieldList->addTopLevelItems(items);
  FieldList->headerItem()->setText(FieldList->columnCount() - 1, QStringFromAnsi(listing.title));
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
  const QList<QTreeWidgetItem*> selected = RecordList->selectedItems();
  if (selected.isEmpty()) return;
  QTreeWidgetItem* item = selected.front();
  curRin_ = item->text(0).trimmed().toInt();
  const int64_t key = item->data(0, kKeyRole).toLongLong();
  SheetRepairView view([this](const TFieldListing& listing) { ShowListing(listing); },
                       [this, item] {
                         // The row goes with nothing else selected in its place.
                         RecordList->clearSelection();
                         RecordList->setCurrentItem(nullptr);
                         FieldList->hide();
                         delete item;
                       });
  TRecordRepair repair(scan_, state_, prompter_, view);
  if (useMode_)
    repair.UseSpareRecord(key, curRin_);
  else
    repair.EraseRecord(key, curRin_);
}

void TRecTabSh::RadioButClick() {
  Guarded([&] {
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

bool TRecTabSh::ListKeyDown(QTreeWidget* list, const QKeyEvent& key) {
  if (key.key() != Qt::Key_C || !(key.modifiers() & Qt::ControlModifier)) return false;
  Guarded([&] { QApplication::clipboard()->setText(ClipboardText(ListText(list))); });
  return true;
}

bool TRecTabSh::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (watched == RecordList || watched == FieldList)
      return ListKeyDown(static_cast<QTreeWidget*>(watched), *static_cast<QKeyEvent*>(event));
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

QString TRecTabSh::ListText(const QTreeWidget* list) const {
  const QString window = mainWindow_ ? mainWindow_->windowTitle() : QString();
  QString text = window + QStringLiteral(": ") + caption_ + QChar('\r');
  QStringList headers;
  const QTreeWidgetItem* header = list->headerItem();
  for (int c = 0; c < list->columnCount(); ++c) headers << header->text(c);
  text += QChar('\r') + headers.join(QChar('\t'));
  for (int r = 0; r < list->topLevelItemCount(); ++r) {
    const QTreeWidgetItem* item = list->topLevelItem(r);
    text += QChar('\r') + item->text(0);
    for (int c = 1; c < item->columnCount(); ++c) text += QChar('\t') + item->text(c);
  }
  return text;
}

QString TRecTabSh::ClipboardText(const QString& listText) {
  QString text = listText + QChar('\r');
  text.replace(QChar('\r'), QStringLiteral("\r\n"));
  return text;
}

void TRecTabSh::SaveListText(const QTreeWidget* list) {
  const QString name = chooseSaveName_(this, QString::fromStdString(scan_.ParentPath()));
  if (name.isEmpty()) return;
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly) || file.write(ListText(list).toUtf8()) < 0 || !file.commit())
    throw Error("Cannot write " + name.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace rav::gui
