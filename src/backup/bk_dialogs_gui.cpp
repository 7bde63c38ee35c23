#include "backup/bk_dialogs_gui.h"

#include <QFileDialog>

namespace rav::gui {

QString TQtBkDialogs::ChooseBackupFolder(QWidget* owner, const QString& start) {
  // Hidden folders are not offered: the dialog lists them only when asked to.
  return QFileDialog::getExistingDirectory(owner, QString::fromLatin1(kBackupFolderTitle), start,
                                           QFileDialog::ShowDirsOnly);
}

QString TQtBkDialogs::ChooseImportFile(QWidget* owner, const QString& start) {
  // The dialog only accepts a file that exists, in a folder that exists.
  return QFileDialog::getOpenFileName(owner, QString::fromLatin1(kImportTitle), start,
                                      QString::fromLatin1(kImportFilter));
}

QString TQtBkDialogs::ChooseExportFolder(QWidget* owner, const QString& start) {
  return QFileDialog::getExistingDirectory(owner, QString::fromLatin1(kExportTitle), start, QFileDialog::ShowDirsOnly);
}

}  // namespace rav::gui
