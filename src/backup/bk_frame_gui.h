#pragma once
// The Backup-and-Restore page: one backup folder, the archives found in it
// (alphabetic or date order), the chosen archive with the verdict on
// restoring it into the open database, and the actions behind its buttons
// (back-up, restore, import, export, delete). It owns no file-format logic:
// every action is a call into the backup core, whose result it shows.
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "backup/bk_dialogs_gui.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace rav {
class IniFile;
class Prompter;
class TDatabaseState;
}  // namespace rav

namespace rav::gui {

class HelpSystem;
class TDirectoryEdit;

// What the frame uses of the main window.
struct TBkFrameContext {
  TDatabaseState& state;                // DBFolder, the fault flags, ReopenDatabase
  IniFile* settings = nullptr;          // the settings file; null: nothing is remembered
  Prompter& prompter;                   // message boxes
  HelpSystem* help = nullptr;           // may be null: no help
  std::string dataFolder;               // ~/Tavrin: default backup folder, where imported databases go
  std::shared_ptr<TBkDialogs> dialogs;  // null: the platform's dialogs
};

class TBkFrame : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHelpContext = 70;

  explicit TBkFrame(TBkFrameContext context, QWidget* parent = nullptr);
  ~TBkFrame() override;

  // The archive last chosen by a click (the file name, as bytes), and its
  // full path in the backup folder of that moment.
  const std::string& ChosenEntry() const { return chosenEntry_; }
  const std::string& ChosenPath() const { return chosenPath_; }
  bool AlphaOrder() const { return alphaOrder_; }
  // The backup folder: the edit's current text, as file-system bytes.
  std::string BackupFolder() const;

  QLabel* ArchivLabel;
  TDirectoryEdit* DirectoryEdit;
  QPushButton* BackupBut;
  QPushButton* DelArchBut;
  QGroupBox* SortBox;
  QRadioButton* RadioButAlpha;
  QRadioButton* RadioButDate;
  QListWidget* BackupList;
  QPushButton* HelpBut;
  QGroupBox* ImportBox;
  QRadioButton* ImportArchive;
  QRadioButton* ImportDbase;
  QLabel* BrowseText;
  QPushButton* BrowseBut;
  QLabel* CopyRes;
  QGroupBox* RestoreBox;
  QLabel* ChosenFile;
  QLabel* RestoreFile;
  QLabel* ChoiceStatus;
  QCheckBox* CtrlGed;
  QPushButton* RestoreBut;

 public slots:
  void DirectoryEditAcceptDirectory(const QString& folder);
  void RadioButChange();
  void FillList();
  void BackupListClick();
  void BackupListDblClick();
  void DisplayListEntry(const std::string& entry, bool enableDelete);
  void HelpButClick();
  void BackupButClick();
  void RestoreButClick();
  void BrowseButClick();
  void AddZipToBackups();
  void AddDatabaseFromZip();
  void DelArchButClick();

 private:
  void BuildBackupControls();
  void BuildSortControls();
  void BuildRestoreBox();
  void BuildImportBox();
  void SetTabOrder();
  // The file name of the selected list entry, as bytes; empty: none.
  std::string SelectedEntry() const;
  // Runs an action; a failure it throws is told as an error box.
  void Guarded(const std::function<void()>& body);
  // Saves a setting; a failure is told and the action goes on.
  void Remember(const std::function<void()>& write);

  TBkFrameContext context_;
  std::string chosenEntry_;
  std::string chosenPath_;
  bool alphaOrder_ = true;
  std::string listFolder_;  // the folder the list was last filled from
};

}  // namespace rav::gui
