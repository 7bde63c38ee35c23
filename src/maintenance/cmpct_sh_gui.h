#pragma once
// The Maintenance sheet: the size type to rebuild the open database in,
// how full each record type would be in it (from the last scan's
// statistics), the previous version left by the last reorganisation in
// place, and the button that starts a run: "Reorganize" packs the database
// in place, "New Size" builds a copy of another size type in a folder that
// the user names. The run and the previous version are the maintenance
// core's; the sheet shows what they report, row by row while they work.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/rec_data.h"
#include "maintenance/reorganise_run.h"
#include "platform/file_system.h"
#include "records/size_types.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace rav {
class Prompter;
class TDatabaseState;
}  // namespace rav

namespace rav::gui {

class HelpSystem;
class TSetName;

// Shows the name dialog modally and yields its result (QDialog::Accepted or
// Rejected); tests fill the dialog themselves instead of waiting for a person.
using NameDialogRunner = std::function<int(TSetName& dialog)>;

class TCmpctSh : public QWidget, private RunListener {
  Q_OBJECT
  // The listener of a running reorganisation or resize: one of its own.
  Q_DISABLE_COPY_MOVE(TCmpctSh)

 public:
  // A header row and a row for every record type the definitions allow.
  static constexpr int kGridRows = 1 + kMaxRecordTypes;
  static constexpr int kGridColumns = 5;
  static constexpr const char* kCaption = "Maintenance";
  static constexpr const char* kReorganizeCaption = "Reorganize";
  static constexpr const char* kNewSizeCaption = "New Size";

  // State: the open database, scanned without errors; its definitions stay
  // while the sheet lives. Help may be null.
  TCmpctSh(TDatabaseState& state, Prompter& prompter, HelpSystem* help, QWidget* parent = nullptr);
  ~TCmpctSh() override;

  void SetNameDialogRunner(NameDialogRunner runner) { runNameDialog_ = std::move(runner); }

  int SelSize() const { return selSize_; }
  bool Resizing() const { return resizing_; }
  // The folder of the last resized database.
  const std::string& NewFolder() const { return newFolder_; }
  QString CellText(int row, int column) const;

  // Refreshes which size types are offered, the grid and the proceed button.
  void UpdateSizes();
  // Blanks the grid but its "Record-type" header.
  void ClearGrid();
  // Shows the previous version's status and offers its buttons.
  void UpdatePrevStatus();

  QGroupBox* dbSizeGroup;
  std::array<QRadioButton*, kSizeTypeCount> SizeRadio{};
  QGroupBox* GroupBox;
  QLabel* PrevState;
  QPushButton* PurgeBut;
  QPushButton* RestoreBut;
  QProgressBar* ProgressBar;
  std::array<std::array<QLabel*, kGridColumns>, kGridRows> Grid{};
  QPushButton* ProceedBut;
  QPushButton* HelpBut;

 signals:
  // The main window's advice line should read Text.
  void AdviceChanged(const QString& text);

 public slots:
  void RadioButClick();
  void HelpButClick();
  void ProceedButClick();
  void RestoreButClick();
  void PurgeButClick();

 private:
  void BuildSizeGroup();
  void BuildPrevGroup();
  void BuildGrid();
  void ShowSizeColumns();
  void ShowStatusColumn();
  void Proceed();
  std::optional<std::string> ChooseNewFolder();
  void Guarded(const std::function<void()>& body);
  void TellBlocked(const char* what, const std::vector<std::string>& blocked);

  // RunListener
  void RecordTypeStatus(int index, const std::string& name, RebuildStatus status) override;
  void ProgressStart(int32_t maximum) override;
  void ProgressStep() override;
  void ProgressEnd() override;

  TDatabaseState& state_;
  Prompter& prompter_;
  QPointer<HelpSystem> help_;
  FileSystem& ops_ = SystemFiles();
  std::vector<std::string> recordTypes_;
  int selSize_ = 0;
  bool resizing_ = false;
  bool building_ = true;
  bool running_ = false;
  std::string newFolder_;
  NameDialogRunner runNameDialog_;
};

}  // namespace rav::gui
