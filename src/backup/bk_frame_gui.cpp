/*
 * Builds the Backup and Restore page from absolutely placed widgets, wires each button, the list
 * and the sort radio to a handler, and shows in its panels what the backup core returns. Almost
 * every handler runs inside Guarded, so an Error it throws becomes a message through the prompter
 * and the page stays open. FillList records the folder the list came from in listFolder_; a click
 * on an entry sets chosenEntry_ and chosenPath_ from it; Restore and Delete then act only on
 * those. Settings are written through Remember, which does nothing when the context has no
 * settings file.
 */
#include "backup/bk_frame_gui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "app/ansi_text_gui.h"
#include "app/database_lock.h"
#include "app/database_state.h"
#include "app/design_layout_gui.h"
#include "app/help_gui.h"
#include "backup/archive_files.h"
#include "backup/archive_list.h"
#include "backup/archive_names.h"
#include "backup/backup_settings.h"
#include "backup/database_import.h"
#include "backup/directory_edit_gui.h"
#include "backup/folder_entries.h"
#include "backup/list_entry.h"
#include "backup/restore.h"
#include "backup/zip_backup.h"
#include "platform/errors.h"
#include "platform/guarded_call.h"
#include "platform/ini_file.h"
#include "widgets/file_name_text_gui.h"

namespace rav::gui {

namespace {

// Each list item keeps the entry's exact file-system bytes under this role, so SelectedEntry gets
// the real name rather than the decoded text shown.
constexpr int kEntryRole = Qt::UserRole;  // the entry's file name as bytes

constexpr const char* kDoBackupCaption = "Do Back-up";
constexpr const char* kDoneCaption = "Done!";

// The folder of a chosen file, as the settings keep it.
std::string FolderOf(const std::string& file) {
  // Keeps everything before the last slash. For example, "/home/a/x.zip" gives "/home/a", "/x.zip"
  // gives "/" (slash at 0 keeps one character), and "x.zip" with no slash gives an empty string.
  const size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash == 0 ? 1 : slash);
}

QPushButton* Button(const QString& caption, QWidget* parent) { return new QPushButton(caption, parent); }

// A panel: a line of text, centred unless told otherwise. Panels that only
// caption their neighbours have no bevel, so that none of them looks like a
// button; panels that show a result are sunk into the page.
QLabel* Panel(const QString& caption, QWidget* parent, Qt::Alignment alignment = Qt::AlignCenter,
              QFrame::Shape shape = QFrame::StyledPanel) {
  auto* panel = new QLabel(caption, parent);
  panel->setFrameShape(shape);
  // Only the StyledPanel shape is sunk; a Box or NoFrame panel stays flat.
  panel->setFrameShadow(shape == QFrame::StyledPanel ? QFrame::Sunken : QFrame::Plain);
  panel->setAlignment(alignment | Qt::AlignVCenter);
  panel->setIndent(4);
  // Plain text, so a file name that looks like markup is shown as written.
  panel->setTextFormat(Qt::PlainText);
  return panel;
}

QFont FixedPitchFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

// The archive list: keys that move the selection choose the entry as a
// click does.
class ArchiveListBox : public QListWidget {
 public:
  ArchiveListBox(QWidget* parent, std::function<void()> chosen) : QListWidget(parent), chosen_(std::move(chosen)) {}

 protected:
  // Compares the row before and after the base handling: only a key that moves the selection to a
  // real row calls chosen_. For example, Down on row 2 reaches row 3 and runs the click handler;
  // Down on the last row changes nothing and calls nothing.
  void keyPressEvent(QKeyEvent* event) override {
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0) chosen_();
  }

 private:
  std::function<void()> chosen_;
};

// The wait cursor while a long action runs inside its click.
class BusyCursor {
 public:
  // The cursor is set for the object's lifetime; the destructor restores it even when the action
  // throws, so Guarded never reports an error under a wait cursor.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

TBkFrame::TBkFrame(TBkFrameContext context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
  // Tests pass their own dialogs; without them the platform's file dialogs are used.
  if (!context_.dialogs) context_.dialogs = std::make_shared<TQtBkDialogs>();
  setWindowTitle(QStringLiteral("Backup and Restore"));
  HelpSystem::SetHelpContext(this, kHelpContext);
  resize(764, 567);
  BuildBackupControls();
  BuildSortControls();
  BuildRestoreBox();
  BuildImportBox();
  HelpBut = Button(QStringLiteral("Help"), this);
  PlaceAt(HelpBut, 16, 516, 94, 31);
  connect(HelpBut, &QPushButton::clicked, this, &TBkFrame::HelpButClick);
  SetTabOrder();

  // A saved backup folder wins; without a settings file the data folder is the backup folder.
  const std::string folder =
      context_.settings ? BackupSettings(*context_.settings, context_.dataFolder).BackupFolder() : context_.dataFolder;
  // Replaces the placeholder text set while building the controls.
  DirectoryEdit->SetDirectory(DecodeFileName(folder));
  BackupBut->setText(QString::fromLatin1(kDoBackupCaption));
  RadioButAlpha->setChecked(true);
  // Set by hand because the toggle is not yet connected to RadioButChange.
  alphaOrder_ = true;
  CtrlGed->setChecked(false);
  ImportArchive->setChecked(true);
  // Connected only now, so that setting the initial states fills nothing.
  connect(RadioButAlpha, &QRadioButton::toggled, this, &TBkFrame::RadioButChange);
  // Filled only once the folder and the order are both set.
  FillList();
}

TBkFrame::~TBkFrame() = default;

void TBkFrame::BuildBackupControls() {
  ArchivLabel = new QLabel(QStringLiteral("Backup to Archive"), this);
  ArchivLabel->setFont(FixedPitchFont());
  QPalette black = ArchivLabel->palette();
  black.setColor(QPalette::WindowText, Qt::black);
  ArchivLabel->setPalette(black);
  PlaceSized(ArchivLabel, 24, 14);

  DirectoryEdit = new TDirectoryEdit(this);
  DirectoryEdit->SetDirectory(QStringLiteral("Backup Folder"));
  DirectoryEdit->SetHint(QStringLiteral("Click on the right to set your backup folder."));
  // The folder chooser goes through the context's dialogs, so a test can answer it.
  DirectoryEdit->SetChooser([this](const QString& start) { return context_.dialogs->ChooseBackupFolder(this, start); });
  DirectoryEdit->SetOnAcceptDirectory([this](const QString& folder) { DirectoryEditAcceptDirectory(folder); });
  PlaceAt(DirectoryEdit, 24, 40, 344, 28);

  BackupBut = Button(QStringLiteral("Back-Up"), this);
  BackupBut->setToolTip(QStringLiteral("Backup the current database."));
  PlaceAt(BackupBut, 24, 80, 130, 31);
  connect(BackupBut, &QPushButton::clicked, this, &TBkFrame::BackupButClick);

  DelArchBut = Button(QStringLiteral("Delete archive entry"), this);
  DelArchBut->setEnabled(false);
  PlaceAt(DelArchBut, 184, 80, 184, 31);
  connect(DelArchBut, &QPushButton::clicked, this, &TBkFrame::DelArchButClick);
}

void TBkFrame::BuildSortControls() {
  SortBox = new QGroupBox(QStringLiteral("List of Backup Entries"), this);
  PlaceAt(SortBox, 390, 14, 358, 64);
  RadioButAlpha = new QRadioButton(QStringLiteral("Alphabetic order"), SortBox);
  PlaceInGroup(SortBox, RadioButAlpha, 12, 8, 0, 0, true);
  RadioButDate = new QRadioButton(QStringLiteral("Date Order"), SortBox);
  PlaceInGroup(SortBox, RadioButDate, 190, 8, 0, 0, true);

  // Keyboard moves and mouse clicks both end in BackupListClick.
  BackupList = new ArchiveListBox(this, [this] { BackupListClick(); });
  BackupList->setSelectionMode(QAbstractItemView::SingleSelection);
  BackupList->setToolTip(
      QStringLiteral("Click to select a ZIP Archive for Restore.\nDouble-click to export a copy ZIP Archive."));
  PlaceAt(BackupList, 390, 90, 358, 457);
  connect(BackupList, &QListWidget::itemClicked, this, &TBkFrame::BackupListClick);
  connect(BackupList, &QListWidget::itemDoubleClicked, this, &TBkFrame::BackupListDblClick);
}

void TBkFrame::BuildRestoreBox() {
  RestoreBox = new QGroupBox(QStringLiteral("Restore Database"), this);
  RestoreBox->setFont(FixedPitchFont());
  PlaceAt(RestoreBox, 16, 130, 360, 222);
  ChosenFile = Panel(QStringLiteral("Chosen back-up entry"), RestoreBox, Qt::AlignCenter, QFrame::NoFrame);
  PlaceInGroup(RestoreBox, ChosenFile, 10, 8, 336, 26);
  RestoreFile = Panel(QString(), RestoreBox, Qt::AlignLeft, QFrame::Box);
  PlaceInGroup(RestoreBox, RestoreFile, 10, 40, 336, 26);
  ChoiceStatus = Panel(QString(), RestoreBox, Qt::AlignLeft);
  QFont bold = ChoiceStatus->font();
  bold.setBold(true);
  ChoiceStatus->setFont(bold);
  PlaceInGroup(RestoreBox, ChoiceStatus, 10, 72, 336, 26);
  CtrlGed = new QCheckBox(QStringLiteral("Control.ged only"), RestoreBox);
  CtrlGed->setToolTip(QStringLiteral("Check this to restore only file control.ged."));
  PlaceInGroup(RestoreBox, CtrlGed, 10, 110, 0, 0, true);
  RestoreBut = Button(QStringLiteral("Restore Database"), RestoreBox);
  RestoreBut->setEnabled(false);
  PlaceInGroup(RestoreBox, RestoreBut, 10, 146, 180, 31);
  connect(RestoreBut, &QPushButton::clicked, this, &TBkFrame::RestoreButClick);
}

void TBkFrame::BuildImportBox() {
  ImportBox = new QGroupBox(QStringLiteral("Import"), this);
  PlaceAt(ImportBox, 16, 366, 360, 134);
  ImportArchive = new QRadioButton(QStringLiteral("Zip archive"), ImportBox);
  PlaceInGroup(ImportBox, ImportArchive, 10, 8, 0, 0, true);
  ImportDbase = new QRadioButton(QStringLiteral("Valid database"), ImportBox);
  PlaceInGroup(ImportBox, ImportDbase, 10, 38, 0, 0, true);
  BrowseText = Panel(QStringLiteral("Browse:"), ImportBox, Qt::AlignRight, QFrame::NoFrame);
  PlaceInGroup(ImportBox, BrowseText, 190, 8, 90, 28);
  BrowseBut = Button(QStringLiteral("\u00B7\u00B7\u00B7"), ImportBox);
  BrowseBut->setToolTip(QStringLiteral("Look for a ZIP archive not in the right-hand list."));
  PlaceInGroup(ImportBox, BrowseBut, 290, 8, 46, 28);
  connect(BrowseBut, &QPushButton::clicked, this, &TBkFrame::BrowseButClick);
  CopyRes = Panel(QString(), ImportBox);
  PlaceInGroup(ImportBox, CopyRes, 10, 72, 336, 28);
}

void TBkFrame::SetTabOrder() {
  QWidget* const order[] = {DirectoryEdit, BackupBut,  DelArchBut,    RadioButAlpha, RadioButDate, BackupList,
                            CtrlGed,       RestoreBut, ImportArchive, ImportDbase,   BrowseBut,    HelpBut};
  // Chains neighbours pairwise: twelve widgets give eleven setTabOrder calls, in the array's
  // order.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TBkFrame::Guarded(const std::function<void()>& body) { GuardedCall(context_.prompter, body); }

void TBkFrame::Remember(const std::function<void()>& write) {
  // Without settings the write never runs, which is why the callers' lambdas dereference settings
  // without a check.
  if (!context_.settings) return;
  // The settings are a convenience: a file that cannot be written is told,
  // and the action goes on.
  Guarded(write);
}

std::string TBkFrame::BackupFolder() const { return EncodeFileName(DirectoryEdit->Directory()); }

void TBkFrame::DirectoryEditAcceptDirectory(const QString& folder) {
  // The folder is saved first, then shown; FillList reads it back from the edit through
  // BackupFolder.
  Remember([&] { BackupSettings(*context_.settings, context_.dataFolder).SetBackupFolder(EncodeFileName(folder)); });
  DirectoryEdit->SetDirectory(folder);
  FillList();
}

void TBkFrame::RadioButChange() {
  alphaOrder_ = RadioButAlpha->isChecked();
  FillList();
}

void TBkFrame::FillList() {
  Guarded([&] {
    // Recorded so that the chosen path and an export join the entry with the folder it was listed
    // from, even if the edit changes before the click.
    listFolder_ = BackupFolder();
    const std::vector<std::string> names = rav::FillList(listFolder_, alphaOrder_);
    BackupList->clear();
    for (const std::string& name : names) {
      auto* item = new QListWidgetItem(DecodeFileName(name), BackupList);
      item->setData(kEntryRole, QByteArray::fromStdString(name));
    }
  });
}

std::string TBkFrame::SelectedEntry() const {
  const QListWidgetItem* item = BackupList->currentItem();
  // A current item that is not selected counts as no entry.
  if (!item || !item->isSelected()) return {};
  return item->data(kEntryRole).toByteArray().toStdString();
}

void TBkFrame::BackupListClick() {
  const std::string entry = SelectedEntry();
  if (!entry.empty()) DisplayListEntry(entry, true);
}

void TBkFrame::DisplayListEntry(const std::string& entry, bool enableDelete) {
  Guarded([&] {
    const ParsedEntry parsed = ParseListEntry(entry);
    if (parsed.Recognised) {
      chosenEntry_ = entry;
      chosenPath_ = JoinPath(listFolder_, entry);
      // A false enableDelete leaves the button as it was rather than disabling it.
      if (enableDelete) DelArchBut->setEnabled(true);
    } else {
      // Nothing is chosen: Delete and Restore act only on an entry shown.
      chosenEntry_.clear();
      chosenPath_.clear();
      DelArchBut->setEnabled(false);
    }
    std::string shown;
    try {
      shown = RestoreFileText(parsed);
    } catch (const Error&) {
      // A date that is no date: the panels name the entry that Delete
      // would remove, and it is not offered for a restore.
      RestoreFile->setText(DecodeFileName(entry));
      ChoiceStatus->clear();
      RestoreBut->setEnabled(false);
      // Rethrown so Guarded reports the bad date; chosenEntry_ and chosenPath_ were already set
      // above, so Delete still works on the entry.
      throw;
    }
    RestoreFile->setText(DecodeFileName(shown));
    // The verdict depends on the Control.ged box as it stands when the entry is shown.
    const EntryVerdict verdict = Verdict(parsed, context_.state.DBFolder, CtrlGed->isChecked());
    ChoiceStatus->setText(QString::fromLatin1(verdict.Text.c_str()));
    RestoreBut->setEnabled(verdict.RestoreEnabled);
  });
}

void TBkFrame::HelpButClick() {
  if (context_.help) context_.help->ShowHelp(kHelpContext);
}

void TBkFrame::BackupButClick() {
  Guarded([&] {
    const TDatabaseState& state = context_.state;
    // The database's error, warning and space flags become one mark character passed to the
    // archive writer.
    const char mark = FaultMark(state.HasErrors, state.HasWarnings, state.MissingSpace);
    {
      const BusyCursor busy;
      SaveAsZip(state.DBFolder, BackupFolder(), mark, LocalTimeNow());
    }
    // After a successful back-up the button reads "Done!" and is disabled; nothing in this file
    // enables it again.
    BackupBut->setText(QString::fromLatin1(kDoneCaption));
    BackupBut->setEnabled(false);
    FillList();
  });
}

void TBkFrame::RestoreButClick() {
  Guarded([&] {
    // No entry chosen, or the last chosen one was not recognised: the click does nothing.
    if (chosenPath_.empty()) return;
    const bool controlGedOnly = CtrlGed->isChecked();
    // The verdict was given for the box's state at the click on the entry;
    // a restore of the other kind must pass it too (a whole other database
    // must never be restored over this one).
    const EntryVerdict verdict = Verdict(ParseListEntry(chosenEntry_), context_.state.DBFolder, controlGedOnly);
    if (!verdict.RestoreEnabled) {
      ChoiceStatus->setText(QString::fromLatin1(verdict.Text.c_str()));
      RestoreBut->setEnabled(false);
      return;
    }
    // The restore runs only with exclusive use of the database; when that is refused the handler
    // returns without touching anything.
    const ExclusiveUse use(context_.state.Lock, context_.state.DBFolder, "restore", context_.prompter);
    if (!use.Granted()) return;
    RestoreResult result;
    {
      const BusyCursor busy;
      result = RestoreFromArchive(context_.state.DBFolder, chosenPath_, controlGedOnly, context_.prompter);
    }
    // Only a full restore disables the button and sets ReopenDatabase in the shared state for its
    // owner; any other result leaves both as they were.
    if (result == RestoreResult::Restored) {
      RestoreBut->setEnabled(false);
      context_.state.ReopenDatabase = true;
    }
  });
}

void TBkFrame::BrowseButClick() {
  // The old status and import result are cleared before either import runs; with neither radio
  // checked nothing else happens.
  ChoiceStatus->clear();
  CopyRes->clear();
  CopyRes->setToolTip(QString());
  if (ImportArchive->isChecked())
    AddZipToBackups();
  else if (ImportDbase->isChecked())
    AddDatabaseFromZip();
}

void TBkFrame::AddZipToBackups() {
  Guarded([&] {
    const std::string start =
        context_.settings ? BackupSettings(*context_.settings, context_.dataFolder).ImportFolder() : std::string();
    const QString chosen = context_.dialogs->ChooseImportFile(this, DecodeFileName(start));
    // A cancelled dialog returns empty, so nothing is remembered or copied.
    if (chosen.isEmpty()) return;
    const std::string file = EncodeFileName(chosen);
    // The folder is remembered before the copy, so it is kept even if the copy fails.
    Remember([&] { BackupSettings(*context_.settings, context_.dataFolder).SetImportFolder(FolderOf(file)); });
    std::string reason;
    // The core fills reason; the result line goes in the panel and the reason in its tooltip. The
    // list is refilled only when the archive was actually added.
    const std::string result = rav::AddZipToBackups(file, BackupFolder(), &reason);
    CopyRes->setText(QString::fromLatin1(result.c_str()));
    CopyRes->setToolTip(MessageText(reason));
    if (result == kZipAdded) FillList();
  });
}

void TBkFrame::AddDatabaseFromZip() {
  Guarded([&] {
    const std::string start = context_.settings
                                  ? BackupSettings(*context_.settings, context_.dataFolder).ImportArchiveFolder()
                                  : std::string();
    const QString chosen = context_.dialogs->ChooseImportFile(this, DecodeFileName(start));
    if (chosen.isEmpty()) return;
    const std::string file = EncodeFileName(chosen);
    Remember([&] { BackupSettings(*context_.settings, context_.dataFolder).SetImportArchiveFolder(FolderOf(file)); });
    ImportResult result;
    {
      const BusyCursor busy;
      // The temporary extraction folder is derived from the open database's folder; the import
      // itself goes into the data folder.
      result = rav::AddDatabaseFromZip(file, context_.dataFolder, TempFolderOf(SystemFiles(), context_.state.DBFolder),
                                       context_.prompter);
    }
    CopyRes->setText(MessageText(result.Text));
  });
}

void TBkFrame::BackupListDblClick() {
  Guarded([&] {
    CopyRes->clear();
    CopyRes->setToolTip(QString());
    const std::string entry = SelectedEntry();
    if (entry.empty()) return;
    const std::string start =
        context_.settings ? BackupSettings(*context_.settings, context_.dataFolder).ExportFolder() : std::string();
    const QString chosen = context_.dialogs->ChooseExportFolder(this, DecodeFileName(start));
    if (chosen.isEmpty()) return;
    const std::string folder = EncodeFileName(chosen);
    Remember([&] { BackupSettings(*context_.settings, context_.dataFolder).SetExportFolder(folder); });
    try {
      // The busy cursor lives inside the try, so it is restored before the warning below is shown.
      const BusyCursor busy;
      ExportArchive(JoinPath(listFolder_, entry), folder);
    } catch (const Error& error) {
      // An export failure is told as a warning and returns here, so Guarded sees no error and
      // "copy complete" is never shown.
      context_.prompter.Notify({NoticeKind::Warning, error.what(), 0});
      return;
    }
    CopyRes->setText(QString::fromLatin1(kCopyComplete));
  });
}

void TBkFrame::DelArchButClick() {
  Guarded([&] {
    if (chosenPath_.empty()) return;
    // Only a plain file is deleted; a folder or a missing path gets the failure notice.
    if (SystemFiles().KindOf(chosenPath_) != EntryKind::File) {
      context_.prompter.Notify({NoticeKind::Information, kDeleteFailed, 0});
      return;
    }
    // Moving to the trash comes first; a permanent delete happens only if that fails and the user
    // answers Yes.
    const TrashResult trashed = TrashArchive(chosenPath_);
    if (trashed.Moved) {
      context_.prompter.Notify({NoticeKind::Information, TrashedText(chosenPath_, trashed.TrashedAs), 0});
    } else {
      const rav::Button answer = context_.prompter.Ask(Question{
          NoticeKind::Warning, NoTrashText(chosenPath_, trashed.Reason), {rav::Button::Yes, rav::Button::No}, 0});
      // Any answer but Yes leaves the archive and the page unchanged.
      if (answer != rav::Button::Yes) return;
      if (!DeleteArchive(chosenPath_)) {
        context_.prompter.Notify({NoticeKind::Information, kDeleteFailed, 0});
        return;
      }
    }
    // After removal the delete button is disabled and the status cleared, and the list is refilled
    // from the same backup folder.
    DelArchBut->setEnabled(false);
    ChoiceStatus->clear();
    FillList();
  });
}

}  // namespace rav::gui
