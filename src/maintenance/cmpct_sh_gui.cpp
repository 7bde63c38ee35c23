#include "maintenance/cmpct_sh_gui.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <system_error>

#include "app/ansi_text_gui.h"
#include "app/database_lock.h"
#include "app/database_state.h"
#include "app/design_layout_gui.h"
#include "app/help_gui.h"
#include "maintenance/previous_version.h"
#include "maintenance/rebuild_files.h"
#include "maintenance/resize_target.h"
#include "maintenance/setdbname_gui.h"
#include "maintenance/size_table.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/guarded_call.h"
#include "platform/path.h"
#include "platform/prompter.h"
#include "records/size_types.h"
#include "widgets/file_name_text_gui.h"

namespace rav::gui {

namespace {

// A folder named by its extension alone would be hidden, and no folder
// list of this program would show the new database.
constexpr const char* kNoNameText = "Please give the new database a name";

std::string InsideDatabaseText(const std::string& parent) {
  return "The folder " + parent + " is itself a database folder.\rCreate the new database inside it all the same?";
}

struct Cell {
  int left;
  int width;
  bool right;
};
// The designed column lefts; widths give each column the room up to the
// next one, so that "100%", "9437 kb" and longer record-type names fit.
constexpr std::array<Cell, TCmpctSh::kGridColumns> kSizeCells{{
    {100, 115, false},
    {220, 55, true},
    {290, 50, false},
    {345, 70, true},
    {430, 50, false},
}};
// During a run column 1 holds the status ("processing" is wider than a
// count) and the columns to its right are empty.
constexpr Cell kStatusCell{220, 130, false};
constexpr int kGridTop = 200;
constexpr int kRowPitch = 23;
constexpr int kCellHeight = 20;

QString Extension(int sizeType) {
  const std::string_view ext = kSizeTypes.at(sizeType).extension;
  return QString::fromLatin1(ext.data(), static_cast<qsizetype>(ext.size()));
}

void PlaceCell(QLabel* label, const Cell& cell, int row) {
  PlaceAt(label, cell.left, kGridTop + kRowPitch * row, cell.width, kCellHeight);
  label->setAlignment((cell.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

QPushButton* Button(const QString& caption, QWidget* parent, int left, int top, int width, int height) {
  auto* button = new QPushButton(caption, parent);
  PlaceAt(button, left, top, width, height);
  return button;
}

int ShowModal(TSetName& dialog) { return dialog.exec(); }

}  // namespace

TCmpctSh::TCmpctSh(TDatabaseState& state, Prompter& prompter, HelpSystem* help, QWidget* parent)
    : QWidget(parent), state_(state), prompter_(prompter), help_(help), runNameDialog_(ShowModal) {
  setWindowTitle(QString::fromLatin1(kCaption));
  if (state_.DBDef) recordTypes_ = RecordTypeNames(*state_.DBDef);
  selSize_ = state_.SizeType;
  BuildSizeGroup();
  BuildPrevGroup();
  BuildGrid();
  ProgressBar = new QProgressBar(this);
  PlaceAt(ProgressBar, 100, 170, 350, 16);
  ProgressBar->setTextVisible(false);
  ProgressBar->hide();
  ProceedBut = Button(QString::fromLatin1(kReorganizeCaption), this, 480, 60, 85, 25);
  connect(ProceedBut, &QPushButton::clicked, this, &TCmpctSh::ProceedButClick);
  HelpBut = Button(QStringLiteral("Help"), this, 480, 100, 75, 25);
  connect(HelpBut, &QPushButton::clicked, this, &TCmpctSh::HelpButClick);

  for (int s = 0; s + 1 < kSizeTypeCount; ++s) setTabOrder(SizeRadio[s], SizeRadio[s + 1]);
  setTabOrder(SizeRadio.back(), RestoreBut);
  setTabOrder(RestoreBut, PurgeBut);
  setTabOrder(PurgeBut, ProceedBut);
  setTabOrder(ProceedBut, HelpBut);

  building_ = false;
  UpdatePrevStatus();
  UpdateSizes();
  HelpSystem::SetHelpContext(this, HelpSystem::kMaintenanceContext);
}

TCmpctSh::~TCmpctSh() = default;

void TCmpctSh::BuildSizeGroup() {
  dbSizeGroup = new QGroupBox(QStringLiteral("Database Size"), this);
  PlaceAt(dbSizeGroup, 100, 10, 120, 140);
  const TSizeTable table(state_.RecData, recordTypes_, state_.SizeType);
  for (int s = 0; s < kSizeTypeCount; ++s) {
    auto* radio = new QRadioButton(QString::fromStdString(table.RadioCaption(s)), dbSizeGroup);
    PlaceInGroup(dbSizeGroup, radio, 8, 24 * s, 70, 17, true);
    radio->setChecked(s == selSize_);
    // A click on the checked size type too: it brings the sizes back after
    // a run. Arrow keys in the group click the radio they move to.
    connect(radio, &QRadioButton::clicked, this, &TCmpctSh::RadioButClick);
    SizeRadio[s] = radio;
  }
}

void TCmpctSh::BuildPrevGroup() {
  GroupBox = new QGroupBox(QStringLiteral("Previous Version"), this);
  PlaceAt(GroupBox, 228, 10, 220, 129);
  PrevState = new QLabel(QStringLiteral("previous status"), GroupBox);
  // Wider than designed: the text carries a date and a time.
  PlaceInGroup(GroupBox, PrevState, 10, 4, 200, 25);
  PurgeBut = new QPushButton(QStringLiteral("Purge"), GroupBox);
  PlaceInGroup(GroupBox, PurgeBut, 32, 32, 75, 25);
  PurgeBut->setEnabled(false);
  connect(PurgeBut, &QPushButton::clicked, this, &TCmpctSh::PurgeButClick);
  RestoreBut = new QPushButton(QStringLiteral("Restore"), GroupBox);
  PlaceInGroup(GroupBox, RestoreBut, 32, 72, 75, 25);
  RestoreBut->setEnabled(false);
  connect(RestoreBut, &QPushButton::clicked, this, &TCmpctSh::RestoreButClick);
}

void TCmpctSh::BuildGrid() {
  for (int r = 0; r < kGridRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) {
      auto* label = new QLabel(this);
      label->setTextFormat(Qt::PlainText);
      PlaceCell(label, kSizeCells[c], r);
      Grid[r][c] = label;
    }
  }
  Grid[0][0]->setText(QStringLiteral("Record-type"));
}

QString TCmpctSh::CellText(int row, int column) const { return Grid.at(row).at(column)->text(); }

void TCmpctSh::ShowSizeColumns() {
  for (int r = 1; r < kGridRows; ++r) PlaceCell(Grid[r][1], kSizeCells[1], r);
}

void TCmpctSh::ShowStatusColumn() {
  for (int r = 1; r < kGridRows; ++r) PlaceCell(Grid[r][1], kStatusCell, r);
}

void TCmpctSh::UpdateSizes() {
  const TSizeTable table(state_.RecData, recordTypes_, state_.SizeType);
  // A size type that some record type does not fit is never offered again.
  for (int s = 0; s < kSizeTypeCount; ++s)
    if (!table.Fits(s)) SizeRadio[s]->setEnabled(false);

  ShowSizeColumns();
  const std::vector<SizeRow> rows = table.Rows(selSize_);
  if (!rows.empty()) {
    Grid[0][1]->setText(QStringLiteral("Records"));
    Grid[0][3]->setText(QStringLiteral("Data"));
  }
  bool tooBig = false;
  for (size_t i = 0; i < rows.size() && i + 1 < Grid.size(); ++i) {
    const SizeRow& row = rows[i];
    auto& cells = Grid[i + 1];
    cells[0]->setText(QStringFromAnsi(row.name));
    cells[1]->setText(QString::fromStdString(row.records));
    cells[2]->setText(QString::fromStdString(row.recordPercent));
    cells[3]->setText(QString::fromStdString(row.data));
    cells[4]->setText(QString::fromStdString(row.dataPercent));
    tooBig = tooBig || row.tooBig;
  }

  if (resizing_) {
    GroupBox->hide();
    ProceedBut->setText(QString::fromLatin1(kNewSizeCaption));
    ProceedBut->setEnabled(selSize_ != state_.SizeType && !tooBig);
  } else {
    GroupBox->show();
    UpdatePrevStatus();
    ProceedBut->setText(QString::fromLatin1(kReorganizeCaption));
  }
}

void TCmpctSh::ClearGrid() {
  Grid[0][1]->clear();
  Grid[0][3]->clear();
  for (int r = 1; r < kGridRows; ++r)
    for (QLabel* cell : Grid[r]) cell->clear();
}

void TCmpctSh::UpdatePrevStatus() {
  TPreviousVersion prev(state_.DBFolder, recordTypes_, ops_);
  PrevVersion version;
  try {
    version = prev.Status();
  } catch (const Error& e) {
    // Two previous versions whose names differ only in letter case: none
    // of them is offered, and nothing may be reorganised over them.
    PrevState->setText(QString::fromLocal8Bit(e.what()));
    RestoreBut->setEnabled(false);
    PurgeBut->setEnabled(false);
    if (!resizing_) ProceedBut->setEnabled(false);
    return;
  }
  PrevState->setText(QString::fromLocal8Bit(PrevStateText(version)));
  const MaintenanceButtons buttons = ButtonsFor(version.status, resizing_, state_.HasErrors);
  RestoreBut->setEnabled(buttons.restore);
  PurgeBut->setEnabled(buttons.purge);
  if (!resizing_) ProceedBut->setEnabled(buttons.proceed);
}

void TCmpctSh::RadioButClick() {
  if (building_ || running_) return;
  for (int s = 0; s < kSizeTypeCount; ++s) {
    if (SizeRadio[s]->isChecked()) {
      selSize_ = s;
      break;
    }
  }
  resizing_ = selSize_ != state_.SizeType;
  Guarded([&] { UpdateSizes(); });
}

void TCmpctSh::HelpButClick() {
  if (help_) help_->ShowHelpPage(QString::fromLatin1(HelpSystem::kMaintenancePage));
}

void TCmpctSh::ProceedButClick() {
  if (running_ || !ProceedBut->isEnabled()) return;
  running_ = true;
  Guarded([&] { Proceed(); });
  running_ = false;
  ProgressBar->hide();
}

// One run over the whole database. The grid is blanked when the first
// record type starts, so a resize that could not even create its folder
// leaves the sizes shown.
void TCmpctSh::Proceed() {
  const bool resizing = resizing_;
  if (resizing) {
    const std::optional<std::string> folder = ChooseNewFolder();
    if (!folder) return;
    newFolder_ = *folder;
  }
  const ExclusiveUse use(state_.Lock, state_.DBFolder, resizing ? "resize" : "reorganise", prompter_);
  if (!use.Granted()) return;
  // The new database is held alone until it is complete.
  FolderLock target;
  if (resizing && TryCreateFolder(SystemFiles(), newFolder_) &&
      !LockDatabase(target, newFolder_, LockMode::Exclusive, "resize", prompter_))
    return;
  const RunOutcome outcome = resizing ? ResizeInto(state_, selSize_, newFolder_, ops_, prompter_, this)
                                      : ReorganiseInPlace(state_, ops_, prompter_, this);
  if (!outcome.started) return;
  if (!resizing) UpdatePrevStatus();
  if (!outcome.ok) emit AdviceChanged(QString::fromLatin1(kReorganisationFailed));
}

// Shows the name dialog until the user confirms a name whose folder is
// free, or cancels (no value).
std::optional<std::string> TCmpctSh::ChooseNewFolder() {
  TSetName dialog(this);
  const ResizeName proposed = DefaultResizeName(state_.DBFolder);
  dialog.SetDirName(DecodeFileName(proposed.dirName));
  dialog.SetDbName(DecodeFileName(proposed.dbName));
  dialog.SetNewExt(Extension(selSize_));
  for (;;) {
    if (runNameDialog_(dialog) != QDialog::Accepted) return std::nullopt;
    const ResizeName chosen{EncodeFileName(dialog.DirName()), EncodeFileName(dialog.DbName())};
    if (chosen.dbName.empty()) {
      prompter_.Notify(Notice{NoticeKind::Information, kNoNameText, HelpSystem::kDatabaseNameContext});
      continue;
    }
    // Opening a folder with Enter is easy to do by mistake: a new database
    // inside another database's folder is made only when the user says so.
    if (SizeTypeOfFolder(chosen.dirName) >= 0) {
      const rav::Button answer = prompter_.Ask(Question{NoticeKind::Warning,
                                                        InsideDatabaseText(chosen.dirName),
                                                        {rav::Button::Yes, rav::Button::No},
                                                        HelpSystem::kDatabaseNameContext});
      if (answer != rav::Button::Yes) continue;
    }
    const std::string folder = NewDatabaseFolder(chosen, selSize_);
    if (Exists(SystemFiles(), folder)) {
      prompter_.Notify(Notice{NoticeKind::Information, DatabaseExistsText(folder), HelpSystem::kDatabaseNameContext});
      continue;
    }
    return folder;
  }
}

// The files put back are the ones the last reorganisation replaced, so the
// database is no longer the reorganised one: the closing advice must again
// say what it needs.
void TCmpctSh::RestoreButClick() {
  Guarded([&] {
    const ExclusiveUse use(state_.Lock, state_.DBFolder, "restore of the previous version", prompter_);
    if (!use.Granted()) return;
    TellBlocked(kRestoreBlockedText, TPreviousVersion(state_.DBFolder, recordTypes_, ops_).Restore());
    state_.Reorganised = false;
    UpdatePrevStatus();
  });
}

void TCmpctSh::PurgeButClick() {
  Guarded([&] {
    const ExclusiveUse use(state_.Lock, state_.DBFolder, "purge of the previous version", prompter_);
    if (!use.Granted()) return;
    TellBlocked(kPurgeBlockedText, TPreviousVersion(state_.DBFolder, recordTypes_, ops_).Purge());
    UpdatePrevStatus();
  });
}

// The status then shows what is left; the box says why it stayed.
void TCmpctSh::TellBlocked(const char* what, const std::vector<std::string>& blocked) {
  if (blocked.empty()) return;
  std::string text = what + blocked.front();
  for (size_t i = 1; i < blocked.size(); ++i) text += "\r" + blocked[i];
  prompter_.Notify(Notice{NoticeKind::Warning, text, 0});
}

void TCmpctSh::Guarded(const std::function<void()>& body) { GuardedCall(prompter_, body); }

void TCmpctSh::RecordTypeStatus(int index, const std::string& name, RebuildStatus status) {
  if (index == 0 && status == RebuildStatus::Processing) {
    ClearGrid();
    ShowStatusColumn();
  }
  const size_t row = static_cast<size_t>(index) + 1;
  if (row >= Grid.size()) return;
  Grid[row][0]->setText(QStringFromAnsi(name));
  Grid[row][1]->setText(QString::fromLatin1(RebuildStatusText(status)));
  // One thread does everything: the sheet paints itself now, not when the
  // run is over.
  repaint();
}

void TCmpctSh::ProgressStart(int32_t maximum) {
  ProgressBar->setRange(0, std::max<int32_t>(1, maximum));
  ProgressBar->setValue(0);
  ProgressBar->show();
  ProgressBar->repaint();
}

void TCmpctSh::ProgressStep() {
  ProgressBar->setValue(std::min(ProgressBar->maximum(), ProgressBar->value() + 1));
  ProgressBar->repaint();
}

void TCmpctSh::ProgressEnd() { ProgressBar->hide(); }

}  // namespace rav::gui
