#pragma once
// The two folder widgets. TDriveComboBox is a drop-down list of the drives
// (the root "/" and the mounted volumes), each with a small picture and its
// label or remote name. TDirectoryListBox shows the open folder as an
// indented path (the root, each ancestor, the folder itself) followed by its
// subfolders; a double click or Enter on an item opens that folder. A combo
// box bound to a list box (SetDirList) opens the chosen drive in the list.
//
// A "drive" is identified by its root, the mount point ("/",
// "/media/ann/STICK"); DriveLetter() and SetDriveLetter() carry that root,
// an empty text meaning no drive. The widgets keep their open folder
// themselves and never change the process's current folder.
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "platform/volumes.h"
#include "widgets/folder_list.h"

namespace rav::gui {

enum class TTextCase { tcLowerCase, tcUpperCase };

// Where the widgets learn the drives; tests give a fixed list.
using VolumeSource = std::function<std::vector<Volume>()>;

class TDirectoryListBox;

class TDriveComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TDriveComboBox(QWidget* parent = nullptr, VolumeSource volumes = ListVolumes);

  // The selected drive's root; empty when no drive is selected.
  QString DriveLetter() const { return drive_; }
  // Selects the drive, opens it in the bound list box and raises OnChange;
  // does nothing when that drive is already selected.
  void SetDriveLetter(const QString& root);

  TTextCase TextCase() const { return text_case_; }
  void SetTextCase(TTextCase text_case);

  TDirectoryListBox* DirList() const { return dir_list_.data(); }
  void SetDirList(TDirectoryListBox* list);

  // Rebuilds the items from the drives the system has now, keeping the
  // selected drive selected (without raising OnChange).
  virtual void FillDriveList();

  // The root of an item, and the picture of a drive kind.
  QString ItemRoot(int index) const;
  const QPixmap& Picture(DriveKind kind) const;
  int ItemHeight() const { return item_height_; }

  // "[label]" cased by the text case, and a network drive's remote name.
  QString VolumeText(const Volume& volume) const;
  QString RemoteText(const Volume& volume) const;

 signals:
  // The selected drive changed.
  void OnChange();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString ItemText(const Volume& volume) const;
  void LoadPictures();
  void FitItemHeight();
  void SelectDriveItem();
  void ItemChosen(int index);

  VolumeSource volumes_;
  QString drive_;
  TTextCase text_case_ = TTextCase::tcLowerCase;
  QPointer<TDirectoryListBox> dir_list_;
  QHash<int, QPixmap> pictures_;
  int item_height_ = 0;
};

class TDirectoryListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TDirectoryListBox(QWidget* parent = nullptr, VolumeSource volumes = ListVolumes);

  // The open folder ("/" or a path without a trailing separator).
  QString FolderPath() const { return folder_path_; }
  // Opens another folder and raises OnChange (also when it resolves to the
  // open folder, as long as the text differs). A relative path counts from
  // the open folder; a file path opens the file's folder. Throws
  // rav::InOutError, changing nothing, when the folder cannot be opened.
  virtual void SetFolderPath(const QString& path);
  QString Directory() const { return FolderPath(); }
  void SetDirectory(const QString& path) { SetFolderPath(path); }

  // The root of the drive that holds the open folder.
  QString DriveLetter() const;

  // An optional label that shows the open folder, shortened to fit.
  QLabel* DirLabel() const { return dir_label_.data(); }
  void SetDirLabel(QLabel* label);

  TDriveComboBox* BoundComboBox() const { return combo_.data(); }

  // Opens the folder the drive was last left at (its root the first time).
  void ChangeDrive(const QString& root);
  // The folder an item stands for; empty past the last item.
  QString ItemFolder(int index) const;
  // Opens the folder of the selected item.
  void OpenSelected();

  virtual void FillFolderList();
  virtual void FolderChanged();
  virtual void LoadPictures();

  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height);
  int Columns() const { return columns_; }
  void SetColumns(int columns);

  // How the open folder's volume treats letter case, and an item's text as
  // drawn (lower case on a volume that neither keeps nor tells case).
  bool CasePreserved() const { return volume_.case_preserved; }
  bool CaseSensitive() const { return volume_.case_sensitive; }
  QString ShownText(const QString& text) const;

  dirlist::FolderRole ItemRole(int index) const;
  const QPixmap& Picture(dirlist::FolderRole role) const;
  // Left edge of an item's picture.
  int ItemIndent(int index) const;

 signals:
  // The open folder changed.
  void OnChange();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TDriveComboBox;
  void SetBoundComboBox(TDriveComboBox* combo) { combo_ = combo; }
  void FitItemHeight();
  void OpenSelectedReportingErrors();

  VolumeSource volumes_source_;
  std::vector<Volume> volumes_;
  Volume volume_;  // the open folder's
  QString folder_path_;
  dirlist::FolderListing listing_;
  QHash<QString, QString> drive_folders_;  // drive root -> folder it was left at
  QPointer<QLabel> dir_label_;
  QPointer<TDriveComboBox> combo_;
  bool in_set_ = false;
  QHash<int, QPixmap> pictures_;
  int item_height_ = 0;
  int columns_ = 0;
};

}  // namespace rav::gui
