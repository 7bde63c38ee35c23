#pragma once
// The three dialogs of the backup frame: the backup folder behind the
// folder edit's button, the archive of an import, and the folder of an
// export. They sit behind this interface so that the frame can be driven
// without a person at the screen (tests give answers of their own).
#include <QString>

class QWidget;

namespace rav::gui {

class TBkDialogs {
 public:
  virtual ~TBkDialogs() = default;
  // Each yields the chosen path, or an empty string when the user cancelled.
  // Start is the folder the dialog opens in (may be empty).
  virtual QString ChooseBackupFolder(QWidget* owner, const QString& start) = 0;
  virtual QString ChooseImportFile(QWidget* owner, const QString& start) = 0;
  virtual QString ChooseExportFolder(QWidget* owner, const QString& start) = 0;
};

// The platform's file dialogs.
class TQtBkDialogs : public TBkDialogs {
 public:
  static constexpr const char* kImportTitle = "Choose File to Process";
  static constexpr const char* kImportFilter = "Archive files (*.zip)";
  static constexpr const char* kExportTitle = "Save ZIP Back-up";
  static constexpr const char* kBackupFolderTitle = "Backup Folder";

  QString ChooseBackupFolder(QWidget* owner, const QString& start) override;
  QString ChooseImportFile(QWidget* owner, const QString& start) override;
  QString ChooseExportFolder(QWidget* owner, const QString& start) override;
};

}  // namespace rav::gui
