#pragma once
// The program's one window: a page control whose Summary sheet carries the
// folder choice, the buttons, the summary picture and the advice line; one
// sheet per record type of the open database follows it, and the
// Maintenance and Backup-and-Restore sheets come and go with their buttons.
// The window holds the open database's state and the settings file; what it
// shows is what the core's calls leave in that state.
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/database_open.h"
#include "app/database_state.h"
#include "app/settings_path.h"
#include "app/summary.h"
#include "platform/ini_file.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QDragEnterEvent;
class QDropEvent;
class QTabWidget;

namespace rav::gui {

class HelpSystem;
class QtPrompter;
class TDirectoryListBox;
class TDriveComboBox;
class TRecTabSh;
class TSummaryPicture;
class TForm1;

// Where the window finds its settings and its folders; tests give their own.
struct TFormEnvironment {
  SettingsEnvironment settings;
  std::string programFile;         // names the settings file
  std::string defaultStartFolder;  // the data folder, ~/Tavrin
  std::string rootFolder = "/";    // where the folder list starts when that is gone
  std::string openAtStart;         // a folder given on the command line, opened instead of the remembered one

  static TFormEnvironment FromProcess();
};

// Makes the page that the Maintenance or the Back-up button opens.
using PageFactory = std::function<QWidget*(TForm1& form)>;

class TForm1 : public QWidget, private RecordSheetHost, private SummaryListener {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 772;
  static constexpr int kClientHeight = 600;

  // Prompter answers the core's notices and questions; null: message boxes.
  explicit TForm1(TFormEnvironment environment, Prompter* prompter = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  TDatabaseState& State() { return state_; }
  Prompter& Messages() { return *prompter_; }
  IniFile* Settings() const { return settings_.get(); }
  HelpSystem* Help() const { return help_; }
  bool Started() const { return started_; }

  int SheetCount() const { return sheetCount_; }
  TRecTabSh* RecSheet(int index) const { return recSheets_.at(index); }
  QWidget* MaintSheet() const { return maintSheet_.data(); }
  QWidget* BackupSheet() const { return backupSheet_.data(); }
  QWidget* BackupFrame() const { return backupFrame_.data(); }

  // The pages of the Maintenance and the Back-up button, made when opened.
  void SetMaintenanceSheetFactory(PageFactory factory) { maintenanceFactory_ = std::move(factory); }
  void SetBackupFrameFactory(PageFactory factory) { backupFactory_ = std::move(factory); }

  // Frees the record-type sheets, last first, and builds and scans them
  // anew; false when no sheet could be kept or the size type was wrong.
  bool BuildRecordSheets();
  void FreeRecordSheets();
  // Offers to re-create a missing lists.dat of the open database.
  void CheckListsFile();
  // Opens a folder as a double-click on it in the folder list does.
  void OpenFolderAsChosen(const QString& folder);

  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QGroupBox* GroupBox1;
  TDriveComboBox* DriveComboBox1;
  TDirectoryListBox* FolderOutline;
  QPushButton* MaintenanceBut;
  QPushButton* BackupBut;
  QCheckBox* ExpertBox;
  QPushButton* HelpButton;
  QPushButton* ExitButton;
  QPushButton* UndoBut;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  TSummaryPicture* Image1;
  QLabel* Message;

 public slots:
  void FolderOutlineChange();
  void MaintenancebutClick();
  void BackupButClick();
  void TabSheet1Enter();
  void ExpertBoxChange();
  void HelpButtonClick();
  void ExitButtonClick();
  void UndoButClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A folder dropped on the window opens as if chosen in the folder list.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildSummarySheet();
  void BuildFolderGroup();
  void BuildButtons();
  void BuildSummaryLabels();
  void FormActivate();
  void OpenStartFolder();
  void PlaceWindow();
  bool TitleBarOnAScreen(const QPoint& frameCorner) const;
  QPoint FrameCorner() const;
  void MeasureDecoration();
  bool FormCloseQuery();
  void FormClose();
  // Again: the same database is scanned anew, without the advice on
  // leaving it.
  void OpenFolder(const std::string& folder, bool again = false);
  void OpenDatabaseFolder(const std::string& folder, bool again);
  // Enabled while the open database has a change that can be undone.
  void RefreshUndoButton();
  void UndoNewest();
  void FreeMaintSheet();
  void CloseBackupSheet();
  void WriteSetting(const std::string& section, const std::string& key, const std::string& value);
  void WriteSetting(const std::string& section, const std::string& key, int32_t value);
  void Guarded(const std::function<void()>& body);

  // RecordSheetHost
  TRecordTypeScan& CreateSheet(int recType, const std::string& name) override;
  void DropSheet(int recType) override;
  // SummaryListener
  void SummaryCleared() override;
  void SummaryLineShown(int recType, const std::string& advice, bool maintenanceAllowed) override;
  void SummaryRepaint() override;

  TFormEnvironment environment_;
  TDatabaseState state_;
  std::unique_ptr<QtPrompter> ownPrompter_;
  Prompter* prompter_;
  std::unique_ptr<IniFile> settings_;
  HelpSystem* help_ = nullptr;
  std::array<TRecTabSh*, kMaxRecordTypes> recSheets_{};
  int sheetCount_ = 0;
  QPointer<QWidget> maintSheet_;
  QPointer<QWidget> backupSheet_;
  QPointer<QWidget> backupFrame_;
  PageFactory maintenanceFactory_;
  PageFactory backupFactory_;
  // Where PlaceWindow put the frame, and the geometry Qt then believed.
  bool placed_ = false;
  QPoint placedAt_;
  QPoint placedGeometry_;
  // Where the manager put the window's inside, from the placed frame corner.
  std::optional<QPoint> decorationOffset_;
  bool started_ = false;
  bool closed_ = false;
  bool settingsFailureTold_ = false;
};

}  // namespace rav::gui
