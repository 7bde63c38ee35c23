/*
 * The main window: a Summary tab with a folder tree and buttons, to which record-type, maintenance
 * and backup sheets are added as tabs and removed again. Picking a folder (in the tree, by drag
 * and drop, or at start) goes through OpenFolder, which takes a shared lock on the database, loads
 * its definitions and has rav::BuildRecordSheets call back CreateSheet and DropSheet for each
 * record type. The summary reports back through SummaryCleared, SummaryLineShown and
 * SummaryRepaint. Start-up runs on the first show: FormActivate creates the settings file and help
 * system, and only then the start folder is opened, queued. Closing saves the window's frame
 * corner, the expert flag and the verdict.
 */
#include "app/main_form_gui.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ansi_text_gui.h"
#include "app/database_lock.h"
#include "app/design_layout_gui.h"
#include "app/help_gui.h"
#include "app/message_box_gui.h"
#include "app/program_icon_gui.h"
#include "app/summary_picture_gui.h"
#include "backup/bk_frame_gui.h"
#include "definitions/db_defs.h"
#include "maintenance/cmpct_sh_gui.h"
#include "platform/errors.h"
#include "platform/guarded_call.h"
#include "platform/path.h"
#include "platform/real_path.h"
#include "records/rec_tab_sh_gui.h"
#include "undo/undo_dialog_gui.h"
#include "undo/undo_journal.h"
#include "widgets/dirlist_gui.h"
#include "widgets/file_name_text_gui.h"

namespace rav::gui {

namespace {

constexpr const char* kTitle = "Tavrin Ravkit";
constexpr const char* kMaintenanceCaption = "Maintenance";
constexpr const char* kBackupCaption = "Back-up";
constexpr const char* kReScanCaption = "Re-scan";
constexpr const char* kUndoCaption = "Undo\u2026";

// Twins of control.ged count as one here: opening the folder names them.
bool HoldsDefinitions(const std::string& folder) {
  // An Error while checking still counts as holding definitions, so the folder is still remembered
  // and titled.
  try {
    return rav::HasDefinitionFile(folder);
  } catch (const rav::Error&) {
    return true;
  }
}

bool FolderExists(const std::string& folder) {
  // An empty name is never a folder; links are followed, so a link to a folder counts as one.
  return !folder.empty() && KindFollowingLinks(folder) == EntryKind::Folder;
}

// The folder that holds Folder, with its trailing separator.
std::string ParentWithSeparator(const std::string& folder) {
  const std::string parent = ParentFolder(folder);
  // A folder with no parent gives an empty string, and no separator is added then.
  return parent.empty() ? parent : JoinPath(parent, std::string());
}

// A tab caption shows an ampersand as itself.
QString TabCaption(const QString& text) {
  QString caption = text;
  // Doubling each '&' keeps the tab from taking it as a shortcut marker: "A&B" becomes "A&&B".
  return caption.replace(QChar('&'), QStringLiteral("&&"));
}

QPushButton* Button(const QString& caption, QWidget* parent, int left, int top, int width, int height) {
  // Made with its parent, which owns it and deletes it.
  auto* button = new QPushButton(caption, parent);
  PlaceAt(button, left, top, width, height);
  return button;
}

QLabel* Label(const QString& caption, QWidget* parent, int left, int top) {
  auto* label = new QLabel(caption, parent);
  PlaceSized(label, left, top);
  return label;
}

}  // namespace

// Only settings, the program path and the default start folder (a Tavrin folder under the home
// directory) are filled here; openAtStart and rootFolder keep their defaults.
TFormEnvironment TFormEnvironment::FromProcess() {
  TFormEnvironment env;
  env.settings = SettingsEnvironment::FromProcess();
  env.programFile = EncodeFileName(QCoreApplication::applicationFilePath());
  env.defaultStartFolder = EncodeFileName(QDir::homePath()) + "/Tavrin";
  return env;
}

TForm1::TForm1(TFormEnvironment environment, Prompter* prompter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      environment_(std::move(environment)),
      prompter_(prompter) {
  // Without a prompter from the caller the form makes a Qt one of its own; only that one is given
  // the help system in FormActivate.
  if (!prompter_) {
    ownPrompter_ = std::make_unique<QtPrompter>(this);
    prompter_ = ownPrompter_.get();
  }
  setWindowTitle(QString::fromLatin1(kTitle));
  setWindowIcon(ProgramIcon());
  setAcceptDrops(true);
  setFixedSize(kClientWidth, kClientHeight);
  PageControl1 = new QTabWidget(this);
  PageControl1->setGeometry(0, 0, kClientWidth, kClientHeight);
  // Widgets on any sheet without a context of their own reach this one through their parents, so
  // F1 there shows the main window topic.
  HelpSystem::SetHelpContext(PageControl1, HelpSystem::kMainWindowContext);
  BuildSummarySheet();
  // Index 0 is the Summary tab, as it is added first; returning to it may close the backup sheet.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 0) TabSheet1Enter();
  });
  // The destructor clears this listener before the sheets go.
  state_.Summary.SetListener(this);
  // The maintenance sheet is made only when asked for; its advice text goes straight to the
  // Message label.
  maintenanceFactory_ = [](TForm1& form) -> QWidget* {
    auto* sheet = new TCmpctSh(form.State(), form.Messages(), form.Help());
    QObject::connect(sheet, &TCmpctSh::AdviceChanged, form.Message, &QLabel::setText);
    return sheet;
  };
  // Captures this only for environment_; everything else comes from the form passed in.
  backupFactory_ = [this](TForm1& form) -> QWidget* {
    return new TBkFrame(TBkFrameContext{form.State(), form.Settings(), form.Messages(), form.Help(),
                                        environment_.defaultStartFolder, nullptr});
  };
}

TForm1::~TForm1() {
  // The sheets use the state and the prompter, which go before the children.
  state_.Summary.SetListener(nullptr);
  FreeRecordSheets();
  // data() is null once the sheet has already been deleted, and deleting null does nothing.
  delete maintSheet_.data();
  delete backupSheet_.data();
}

void TForm1::BuildSummarySheet() {
  TabSheet1 = new QWidget;
  PageControl1->addTab(TabSheet1, QStringLiteral("Summary"));
  BuildFolderGroup();
  BuildButtons();
  BuildSummaryLabels();
  setTabOrder(DriveComboBox1, FolderOutline);
  setTabOrder(FolderOutline, MaintenanceBut);
  setTabOrder(MaintenanceBut, BackupBut);
  setTabOrder(BackupBut, ExpertBox);
  setTabOrder(ExpertBox, HelpButton);
  setTabOrder(HelpButton, ExitButton);
  setTabOrder(ExitButton, UndoBut);
}

void TForm1::BuildFolderGroup() {
  GroupBox1 = new QGroupBox(QStringLiteral("Database"), TabSheet1);
  PlaceAt(GroupBox1, 25, 20, 320, 482);
  DriveComboBox1 = new TDriveComboBox(GroupBox1);
  PlaceInGroup(GroupBox1, DriveComboBox1, 132, 9, 145, 26);
  FolderOutline = new TDirectoryListBox(GroupBox1);
  PlaceInGroup(GroupBox1, FolderOutline, 14, 59, 264, 384);
  FolderOutline->SetItemHeight(20);
  // The drive box steers the folder list, and each change of the list's folder calls
  // FolderOutlineChange, which opens it.
  DriveComboBox1->SetDirList(FolderOutline);
  connect(FolderOutline, &TDirectoryListBox::OnChange, this, &TForm1::FolderOutlineChange);
}

void TForm1::BuildButtons() {
  // The captions are kept as constants because they are swapped for Re-scan and compared later.
  MaintenanceBut = Button(QString::fromLatin1(kMaintenanceCaption), TabSheet1, 520, 80, 104, 31);
  MaintenanceBut->setToolTip(QStringLiteral("Click to go to maitenace."));
  connect(MaintenanceBut, &QPushButton::clicked, this, &TForm1::MaintenancebutClick);
  BackupBut = Button(QString::fromLatin1(kBackupCaption), TabSheet1, 640, 80, 94, 31);
  BackupBut->setToolTip(QStringLiteral("Open the backup and Restore Sheet."));
  connect(BackupBut, &QPushButton::clicked, this, &TForm1::BackupButClick);
  ExpertBox = new QCheckBox(QStringLiteral("Advanced"), TabSheet1);
  PlaceSized(ExpertBox, 398, 88, 85, 24);
  ExpertBox->setToolTip(
      QStringLiteral("Check this to allow more information on Record-type sheets. Uncheck for less information."));
  // The box's state lives in state_.Expert and in the settings under Form/expert.
  connect(ExpertBox, &QCheckBox::toggled, this, &TForm1::ExpertBoxChange);
  HelpButton = Button(QStringLiteral("&Help"), TabSheet1, 395, 130, 94, 31);
  connect(HelpButton, &QPushButton::clicked, this, &TForm1::HelpButtonClick);
  ExitButton = Button(QStringLiteral("E&xit"), TabSheet1, 520, 130, 104, 31);
  connect(ExitButton, &QPushButton::clicked, this, &TForm1::ExitButtonClick);
  // fromUtf8, since the caption ends in an ellipsis character.
  UndoBut = Button(QString::fromUtf8(kUndoCaption), TabSheet1, 640, 130, 94, 31);
  UndoBut->setToolTip(QStringLiteral("List the changes made to this database and take back the newest."));
  connect(UndoBut, &QPushButton::clicked, this, &TForm1::UndoButClick);
}

void TForm1::BuildSummaryLabels() {
  Label3 = Label(QStringLiteral("Summary"), TabSheet1, 385, 192);
  Label1 = Label(QStringLiteral("Type"), TabSheet1, 385, 220);
  Label2 = new QLabel(QStringLiteral("Records"), TabSheet1);
  PlaceSized(Label2, 465, 220, 53);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignTop);
  Label5 = Label(QStringLiteral("Errors"), TabSheet1, 530, 220);
  Label4 = new QLabel(QStringLiteral("Warnings"), TabSheet1);
  PlaceSized(Label4, 585, 220, 78, 18);
  Image1 = new TSummaryPicture(TabSheet1);
  Image1->move(385, 249);
  Message = new QLabel(QStringLiteral("Message"), TabSheet1);
  PlaceAt(Message, 389, 486, 365, 19);
}

// Each event handler runs its work through GuardedCall with the form's prompter.
void TForm1::Guarded(const std::function<void()>& body) { GuardedCall(*prompter_, body); }

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show starts the form; FormActivate must come first, as it creates the settings
  // that OpenStartFolder reads.
  if (started_) return;
  started_ = true;
  Guarded([&] { FormActivate(); });
  // The start folder may open a database; that waits until the window is up.
  QMetaObject::invokeMethod(
      this, [this] { Guarded([&] { OpenStartFolder(); }); }, Qt::QueuedConnection);
}

void TForm1::FormActivate() {
  // Everything is reset to "no database open" before the start folder is opened.
  state_.RecordsChanged = state_.Reorganised = state_.MissingSpace = false;
  sheetCount_ = 0;
  state_.ErrorSet = state_.WarningSet = 0;
  state_.DBDef.reset();
  state_.Expert = false;
  state_.ReopenDatabase = false;
  // Nothing to back up, maintain or scan until a database is open.
  BackupBut->setEnabled(false);
  MaintenanceBut->setEnabled(false);
  ExpertBox->setEnabled(false);
  UndoBut->setEnabled(false);

  // The settings must exist before PlaceWindow and the expert flag read below use them.
  settings_ = std::make_unique<IniFile>(PrepareSettingsPath(environment_.settings, environment_.programFile));
  help_ = new HelpSystem(this);
  // Installed for the whole application; FormCloseQuery removes it again.
  help_->InstallF1Handler(*qApp);
  if (ownPrompter_) ownPrompter_->SetHelp(help_);

  PlaceWindow();
  // Any positive stored value counts as checked; a missing key reads as 0, unchecked.
  ExpertBox->setChecked(settings_->ReadInteger("Form", "expert", 0) > 0);
  // setChecked emits toggled only on a change, so the flag is copied here as well.
  state_.Expert = ExpertBox->isChecked();
}

// Time left for the window manager to frame the window before MeasureDecoration looks.
constexpr int kFramingDelayMs = 500;

// Left and Top are the frame's corner, read and written alike. A place where
// the title bar would be off every screen is not used: the window could not
// be dragged back.
void TForm1::PlaceWindow() {
  // Without a screen, a 1024 by 768 area is assumed for centring.
  const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  // For example, an area of 1920 by 1080 at the origin and a window 800 wide gives x = (1920 −
  // 800) / 2 = 560.
  const QPoint centred(screenArea.x() + (screenArea.width() - width()) / 2,
                       screenArea.y() + (screenArea.height() - height()) / 2);
  // The stored corner defaults to the centred one, so a first run centres the window.
  const QPoint wanted(settings_->ReadInteger("Form", "Left", centred.x()),
                      settings_->ReadInteger("Form", "Top", centred.y()));
  // When no screen is known at all, the stored place is used as it is.
  placedAt_ = TitleBarOnAScreen(wanted) || QGuiApplication::screens().isEmpty() ? wanted : centred;
  move(placedAt_);
  // Qt's idea of the position right after the move is kept, to tell later whether the window has
  // been moved since.
  placedGeometry_ = geometry().topLeft();
  placed_ = true;
  // The manager frames the window shortly after it is shown.
  QTimer::singleShot(kFramingDelayMs, this, [this] { MeasureDecoration(); });
}

bool TForm1::TitleBarOnAScreen(const QPoint& frameCorner) const {
  constexpr int kTitleBarHeight = 24;
  constexpr int kGrip = 60;  // enough of the bar to take hold of
  const QRect titleBar(frameCorner, QSize(width(), kTitleBarHeight));
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect seen = s->availableGeometry().intersected(titleBar);
    // A screen must show the bar's full height and at least 60 pixels of it, or the whole width if
    // the window is narrower; a bar split over two screens fails, as each is checked alone. A
    // corner at y = −10 leaves 14 rows seen and fails.
    if (seen.height() == kTitleBarHeight && seen.width() >= std::min(kGrip, width())) return true;
  }
  return false;
}

// Under a window manager Qt may not learn where the manager put the frame,
// so the corner to keep is worked out from where the window's inside really
// is (asked of the window system) and how far from the placed corner the
// manager put it. Until that is known, the place it was put is kept unless
// the window was moved.
QPoint TForm1::FrameCorner() const {
  // Once measured, the frame corner is the inside's global position less the offset.
  if (decorationOffset_) return mapToGlobal(QPoint(0, 0)) - *decorationOffset_;
  // Before that, an unmoved window reports where it was placed, and a moved one Qt's frame
  // geometry.
  if (placed_ && geometry().topLeft() == placedGeometry_) return placedAt_;
  return frameGeometry().topLeft();
}

void TForm1::MeasureDecoration() {
  // Measured only while the window is where it was placed, or the user's move would count as
  // decoration. Placed at (100, 100) with the inside seen at (104, 130), the offset is (4, 30).
  if (placed_ && isVisible() && geometry().topLeft() == placedGeometry_)
    decorationOffset_ = mapToGlobal(QPoint(0, 0)) - placedAt_;
}

void TForm1::OpenStartFolder() {
  const std::string& given = environment_.openAtStart;
  // A folder given at start comes first; a missing one is reported, and then the stored start
  // folder, or else rootFolder, is used.
  if (!given.empty() && FolderExists(given)) return OpenFolderAsChosen(DecodeFileName(given));
  if (!given.empty()) prompter_->Notify(Notice{NoticeKind::Error, given + ": No such folder", 0});
  const std::string start = settings_->ReadString("Folder", "StartFolder", environment_.defaultStartFolder);
  FolderOutline->SetFolderPath(DecodeFileName(FolderExists(start) ? start : environment_.rootFolder));
}

void TForm1::OpenFolderAsChosen(const QString& folder) { FolderOutline->SetFolderPath(folder); }

namespace {

// The one local folder a drag carries; empty for anything else.
QString DraggedFolder(const QMimeData* mime) {
  // Exactly one local URL naming an existing folder; cleanPath drops a trailing separator.
  if (!mime || mime->urls().size() != 1 || !mime->urls().front().isLocalFile()) return {};
  const QString path = mime->urls().front().toLocalFile();
  return FolderExists(EncodeFileName(path)) ? QDir::cleanPath(path) : QString();
}

}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // Refusing the enter event keeps anything else from being dropped.
  if (!DraggedFolder(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QString folder = DraggedFolder(event->mimeData());
  if (folder.isEmpty()) return;
  event->acceptProposedAction();
  // A dropped folder is chosen in the list, the same way as clicking it.
  Guarded([&] { OpenFolderAsChosen(folder); });
}

void TForm1::FolderOutlineChange() {
  Guarded([&] { OpenFolder(EncodeFileName(FolderOutline->FolderPath())); });
}

void TForm1::OpenFolder(const std::string& folder, bool again) {
  // The Undo button stays off while the folder opens and is then set from its journal.
  UndoBut->setEnabled(false);
  OpenDatabaseFolder(folder, again);
  RefreshUndoButton();
}

void TForm1::OpenDatabaseFolder(const std::string& folder, bool again) {
  MaintenanceBut->setEnabled(false);
  ExpertBox->setEnabled(false);
  BackupBut->setText(QString::fromLatin1(kBackupCaption));
  // again is set only for the reopen after an undo; otherwise the verdict on the database being
  // left is shown first.
  if (!again) state_.ShowVerdict(*prompter_);
  // With definitions still loaded from the folder left, backup is off until the new folder has
  // opened.
  if (state_.DBDef) BackupBut->setEnabled(false);
  FreeRecordSheets();
  FreeMaintSheet();
  Message->clear();
  setWindowTitle(QString::fromLatin1(kTitle));

  // A negative size type means the folder is not a database.
  const bool database = SizeTypeOfFolder(folder) >= 0;
  if (database && HoldsDefinitions(folder)) {
    // The parent of the database, with its separator, becomes the next start folder.
    if (settings_) WriteSetting("Folder", "StartFolder", ParentWithSeparator(folder));
    setWindowTitle(QString::fromLatin1(kTitle) + QStringLiteral(": ") + DecodeFileName(LastComponent(folder)));
  }
  // The database left is no longer ours to hold; the one chosen is held
  // shared while it is open, so that no other program changes it unseen.
  state_.Lock.Release();
  if (database && FolderExists(folder) &&
      !LockDatabase(state_.Lock, folder, LockMode::Shared, kOpenActivity, *prompter_)) {
    // Opening the empty name leaves no database open.
    OpenDefinitions(state_, "", *prompter_);
    return;
  }
  const OpenStatus status = OpenDefinitions(state_, folder, *prompter_);
  if (status == OpenStatus::Unsettled) {
    // Nothing of it can be shown; the hold goes, so that the other program
    // is free to settle the change when it is done with the database.
    state_.Lock.Release();
    OpenDefinitions(state_, "", *prompter_);
    Message->setText(QString::fromLatin1(kUnsettledShortText));
    return;
  }
  // Backup is offered whenever definitions loaded, whatever the status.
  if (state_.DBDef) BackupBut->setEnabled(true);
  if (status == OpenStatus::NoDefinitionFile) Message->setText(QString::fromLatin1(kNoDefinitionFileText));
  if (status != OpenStatus::Opened) return;

  ExpertBox->setEnabled(true);
  // Maintenance is offered only when the sheets were built and no errors were found.
  if (BuildRecordSheets()) {
    MaintenanceBut->setText(QString::fromLatin1(kMaintenanceCaption));
    MaintenanceBut->setEnabled(!state_.HasErrors);
    BackupBut->setEnabled(true);
  } else {
    MaintenanceBut->setEnabled(false);
  }
  CheckListsFile();
}

bool TForm1::BuildRecordSheets() {
  if (!state_.DBDef) return false;
  FreeRecordSheets();
  // CreateSheet makes each new sheet current, so the tab shown before is restored unless the scan
  // was stopped; the QPointer is null if that tab was deleted meanwhile.
  const QPointer<QWidget> remembered = PageControl1->currentWidget();
  const bool built = rav::BuildRecordSheets(state_, *prompter_, *this);
  if (state_.ScanMode != kScanStop && remembered) PageControl1->setCurrentWidget(remembered);
  return built;
}

void TForm1::FreeRecordSheets() {
  // Deleted newest first; deleting a widget also removes its tab.
  while (sheetCount_ > 0) {
    --sheetCount_;
    delete recSheets_[sheetCount_];
    recSheets_[sheetCount_] = nullptr;
  }
}

void TForm1::CheckListsFile() { rav::CheckListsFile(state_.DBFolder, *prompter_, &state_.Lock); }

// Called back for each record type during the build: the sheet is appended, made current, and its
// scanner is handed back to be filled.
TRecordTypeScan& TForm1::CreateSheet(int, const std::string& name) {
  auto* sheet = new TRecTabSh(state_, state_.Lock, *prompter_, this);
  const QString caption = QStringFromAnsi(name);
  sheet->SetCaption(caption);
  recSheets_[sheetCount_++] = sheet;
  PageControl1->addTab(sheet, TabCaption(caption));
  PageControl1->setCurrentWidget(sheet);
  return sheet->Scan();
}

// Takes back the newest CreateSheet; only the count matters, not the record type. Dropping the
// third sheet leaves two and makes the second current; with one left, the current tab is not set
// here.
void TForm1::DropSheet(int) {
  --sheetCount_;
  TRecTabSh* sheet = recSheets_[sheetCount_];
  recSheets_[sheetCount_] = nullptr;
  if (sheetCount_ >= 2) PageControl1->setCurrentWidget(recSheets_[sheetCount_ - 1]);
  delete sheet;
}

void TForm1::SummaryCleared() { Image1->ClearSummary(); }

void TForm1::SummaryLineShown(int recType, const std::string& advice, bool maintenanceAllowed) {
  // A record type may have no summary line; the advice and maintenance flag apply regardless.
  if (const auto& line = state_.Summary.Line(recType)) Image1->ShowSummaryLine(recType, *line);
  // Only ever enables; opening a folder is what disables it.
  if (maintenanceAllowed) MaintenanceBut->setEnabled(true);
  Message->setText(QString::fromStdString(advice));
}

// repaint draws at once rather than waiting for the event loop.
void TForm1::SummaryRepaint() { repaint(); }

void TForm1::ExpertBoxChange() {
  Guarded([&] {
    state_.Expert = ExpertBox->isChecked();
    // Sheets are rebuilt only if some were shown, so ticking the box alone never starts a scan.
    if (sheetCount_ > 0) {
      FreeRecordSheets();
      BuildRecordSheets();
    }
  });
}

void TForm1::MaintenancebutClick() {
  Guarded([&] {
    // The button alternates: open the maintenance sheet, then as Re-scan close it and rebuild the
    // record sheets.
    if (maintSheet_) {
      FreeMaintSheet();
      MaintenanceBut->setText(QString::fromLatin1(kMaintenanceCaption));
      BuildRecordSheets();
      return;
    }
    FreeRecordSheets();
    state_.Reorganised = false;
    maintSheet_ = maintenanceFactory_(*this);
    // The tab takes its caption from the sheet's own window title.
    PageControl1->addTab(maintSheet_, TabCaption(maintSheet_->windowTitle()));
    PageControl1->setCurrentWidget(maintSheet_);
    MaintenanceBut->setText(QString::fromLatin1(kReScanCaption));
    Message->setText(QStringLiteral("Re-scan to update summary"));
  });
}

void TForm1::FreeMaintSheet() {
  delete maintSheet_.data();
  maintSheet_ = nullptr;
}

void TForm1::BackupButClick() {
  Guarded([&] {
    // The Re-scan caption is set by TabSheet1Enter after the backup sheet closes; pressing it
    // rebuilds the record sheets.
    if (!backupFrame_ && BackupBut->text() == QLatin1String(kReScanCaption)) {
      BackupBut->setText(QString::fromLatin1(kBackupCaption));
      BuildRecordSheets();
      return;
    }
    // A second press while the backup sheet is open does nothing.
    if (backupFrame_) return;
    FreeRecordSheets();
    MaintenanceBut->setEnabled(false);
    // The frame sits in a plain page with no margins; CloseBackupSheet deletes both.
    backupSheet_ = new QWidget;
    PageControl1->addTab(backupSheet_, QStringLiteral("Backup and Restore"));
    backupFrame_ = backupFactory_(*this);
    auto* layout = new QVBoxLayout(backupSheet_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(backupFrame_);
    PageControl1->setCurrentWidget(backupSheet_);
  });
}

void TForm1::TabSheet1Enter() {
  Guarded([&] {
    // A repair on a record-type sheet may have left a change to undo.
    RefreshUndoButton();
    // Leaving the backup sheet for the summary closes it; if state_.ReopenDatabase is set the
    // folder is opened again, otherwise the user must re-scan.
    if (!backupFrame_) return;
    CloseBackupSheet();
    if (state_.ReopenDatabase)
      OpenFolder(EncodeFileName(FolderOutline->FolderPath()));
    else
      BackupBut->setText(QString::fromLatin1(kReScanCaption));
  });
}

void TForm1::CloseBackupSheet() {
  // The frame goes before its page, and both pointers are cleared so later checks see them gone.
  delete backupFrame_.data();
  backupFrame_ = nullptr;
  delete backupSheet_.data();
  backupSheet_ = nullptr;
}

void TForm1::HelpButtonClick() {
  Guarded([&] {
    // help_ is null until FormActivate has run.
    if (help_) help_->ShowHelp(HelpSystem::kDefaultContext);
  });
}

void TForm1::ExitButtonClick() { close(); }

void TForm1::RefreshUndoButton() {
  bool any = false;
  // With no database open, the button stays off.
  if (!state_.DBFolder.empty()) {
    try {
      any = !UndoJournal(state_.DBFolder).List().empty();
    } catch (const std::exception&) {
      any = true;  // a damaged journal: pressing the button says what is wrong
    }
  }
  UndoBut->setEnabled(any);
}

void TForm1::UndoButClick() {
  Guarded([&] {
    // The journal is read again at the click, since it may have changed since the button was set;
    // an empty list only refreshes the button.
    const std::vector<UndoEntry> entries = UndoJournal(state_.DBFolder).List();
    if (entries.empty()) return RefreshUndoButton();
    auto* dialog = new TUndoDialog(entries, this);
    // open() shows it window-modal without blocking; it deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TUndoDialog::UndoNewestClicked, this, [this, dialog] {
      dialog->close();
      UndoNewest();
    });
    connect(dialog, &TUndoDialog::HelpClicked, this, [this] {
      if (help_) help_->ShowHelp(HelpSystem::kUndoContext);
    });
    dialog->open();
  });
}

// The undo holds the database alone, as every writer does; the database is
// then opened and scanned again, since the undo may have changed any of its
// files, control.ged included.
void TForm1::UndoNewest() {
  Guarded([&] {
    const std::string folder = state_.DBFolder;
    UndoResult result{UndoOutcome::Nothing, ""};
    {
      const ExclusiveUse use(state_.Lock, folder, "undo", *prompter_);
      if (!use.Granted()) return;
      result = UndoJournal(folder).UndoNewest();
    }
    if (result.Outcome != UndoOutcome::Undone) {
      prompter_->Notify(Notice{NoticeKind::Error, result.Message, HelpSystem::kUndoContext});
      return RefreshUndoButton();
    }
    // true skips the verdict, since this reopens the same database.
    OpenFolder(folder, true);
    prompter_->Notify(Notice{NoticeKind::Information, result.Message, HelpSystem::kUndoContext});
  });
  // Outside the guard, so the button is refreshed after the body, whichever way it returned.
  RefreshUndoButton();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Never refuses at present, but the F1 handler and help windows go here before the close is
  // accepted.
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // A close can be asked for more than once; settings and sheets are dealt with only on the first.
  if (!closed_) {
    closed_ = true;
    FormClose();
  }
  event->accept();
}

bool TForm1::FormCloseQuery() {
  if (help_) {
    help_->RemoveF1Handler(*qApp);
    help_->CloseAll();
  }
  return true;
}

void TForm1::FormClose() {
  Guarded([&] { state_.ShowVerdict(*prompter_); });
  if (settings_) {
    // The frame corner is what PlaceWindow reads back, so the window returns to the same place.
    const QPoint corner = FrameCorner();
    WriteSetting("Form", "Left", corner.x());
    WriteSetting("Form", "Top", corner.y());
    WriteSetting("Form", "expert", ExpertBox->isChecked() ? 1 : 0);
  }
  // After this, WriteSetting must not be called, as settings_ is gone.
  settings_.reset();
  FreeRecordSheets();
  state_.DBDef.reset();
}

// The settings are a convenience: a file that cannot be written is told
// once, and the program goes on without it.
void TForm1::WriteSetting(const std::string& section, const std::string& key, const std::string& value) {
  try {
    settings_->WriteString(section, key, value);
  } catch (const std::exception& error) {
    // Only the first failure is told; later ones are ignored.
    if (settingsFailureTold_) return;
    settingsFailureTold_ = true;
    prompter_->Notify(Notice{NoticeKind::Error, error.what(), 0});
  }
}

void TForm1::WriteSetting(const std::string& section, const std::string& key, int32_t value) {
  // Numbers are stored as decimal text, e.g. −12 as "-12".
  WriteSetting(section, key, std::to_string(value));
}

}  // namespace rav::gui
