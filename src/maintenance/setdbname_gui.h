#pragma once
// The small modal dialog in which the user names a resized database: the
// folder it goes into (opened in a directory list), its name without an
// extension, and the extension it will get. The dialog creates nothing; it
// only collects the two and keeps the name to characters that are safe in
// a folder name, dropping any other character the moment it is typed or
// pasted.
#include <QDialog>
#include <QString>

#include "widgets/dirlist_gui.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace rav::gui {

class TSetName : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 404;
  static constexpr int kClientHeight = 368;
  static constexpr int kMaxNameLength = 100;

  explicit TSetName(QWidget* owner = nullptr, VolumeSource volumes = ListVolumes);

  // The folder opened in the directory list (not a merely highlighted one).
  QString DirName() const;
  // Opens Folder in the directory list; throws rav::InOutError when it
  // cannot be opened.
  void SetDirName(const QString& folder);
  QString DbName() const;
  void SetDbName(const QString& name);
  // The extension shown, e.g. ".tvg".
  void SetNewExt(const QString& extension);

  // Text without the characters a database name may not hold.
  static QString AllowedName(const QString& text);

  QLabel* Label1;
  TDirectoryListBox* DirectoryList;
  QLabel* Label2;
  QLineEdit* NameEdit;
  QLabel* Label3;
  QLabel* Extension;
  QPushButton* OKBut;
  QPushButton* CancelBut;

 public slots:
  void NameEditChange();

 public:
  void setVisible(bool visible) override;
};

}  // namespace rav::gui
