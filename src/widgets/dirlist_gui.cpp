/*
 * Two Qt widgets for picking a place on disk: a combo box listing the volumes, each with a picture
 * for its drive kind, and a list showing the ancestors of a folder, the folder itself and its
 * subfolders, each pictured and indented by role. Both draw their rows through delegates that
 * share DrawItem and take pictures from resources loaded on first use. SetDirList binds a list to
 * a combo. Choosing a drive calls the list's ChangeDrive, and a list moving to another drive goes
 * through the combo's SetDriveLetter, with in_set_ keeping the list from refilling itself twice.
 * Errors from user actions are reported instead of leaving the event handler.
 */
#include "widgets/dirlist_gui.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/error_application_gui.h"
#include "platform/errors.h"
#include "platform/path.h"
#include "widgets/file_name_text_gui.h"

// Resources of a static library must be registered by hand, once.
static int RegisterWidgetPictures() {
  // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this helper sits outside
  // rav::gui.
  Q_INIT_RESOURCE(widgets);
  return 0;
}
static void InitWidgetPictures() {
  // A function-local static is initialised only once, so the resources are registered on the first
  // call only.
  static const int registered = RegisterWidgetPictures();
  (void)registered;
}

namespace rav::gui {

namespace {

// kRootRole and kFolderRoleRole are both Qt::UserRole; they never clash because the first is set
// on combo items and the second on list items.
constexpr int kRootRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kFolderRoleRole = Qt::UserRole;
// Width taken for a missing picture.
constexpr int kNoPictureWidth = 16;

// A picture from the program's resources, its bottom-left pixel's colour
// made transparent.
QPixmap LoadPicture(const char* name) {
  // Registering here lets either widget be made first and still find its pictures.
  InitWidgetPictures();
  const QImage image(QStringLiteral(":/pictures/") + QLatin1String(name), "XPM");
  // A missing or unreadable resource gives a null pixmap; DrawItem then reserves kNoPictureWidth
  // instead.
  if (image.isNull()) return QPixmap();
  QPixmap picture = QPixmap::fromImage(image);
  // Every pixel of the bottom-left pixel's colour goes into the mask and is not drawn.
  const QColor transparent = image.pixelColor(0, image.height() - 1);
  picture.setMask(picture.createMaskFromColor(transparent, Qt::MaskInColor));
  return picture;
}

QString CurrentFolder() {
  // An empty current folder falls back to the root "/".
  const std::string here = rav::CurrentFolder();
  return here.empty() ? QStringLiteral("/") : DecodeFileName(here);
}

// What DrawItem needs for one row, filled differently by each delegate.
struct ItemLook {
  QPixmap picture;
  QString text;
  int picture_left = 0;  // from the item's left edge
  int text_gap = 0;      // between picture and text
  Qt::Alignment text_alignment;
};

void DrawItem(QPainter* painter, const QStyleOptionViewItem& option, const ItemLook& look) {
  const bool selected = option.state & QStyle::State_Selected;
  const QRect& rect = option.rect;
  painter->save();
  painter->fillRect(rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
  // With no picture the text still starts kNoPictureWidth past the picture's place, so it lines up
  // with pictured rows: picture_left 2 and gap 6 put it 24 pixels in.
  int text_left = rect.left() + look.picture_left + kNoPictureWidth;
  if (!look.picture.isNull()) {
    // Centres the picture vertically: a 20-pixel row and a 16-pixel picture give a top offset of
    // 2.
    const int top = rect.top() + (rect.height() - look.picture.height()) / 2;
    painter->drawPixmap(rect.left() + look.picture_left, top, look.picture);
    text_left = rect.left() + look.picture_left + look.picture.width();
  }
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const QRect text_rect(text_left + look.text_gap, rect.top(), rect.right() - text_left - look.text_gap, rect.height());
  painter->drawText(text_rect, Qt::TextSingleLine | look.text_alignment, look.text);
  // The dotted focus frame is drawn only on a row that is both focused and selected, shrunk by one
  // pixel to stay inside the row.
  if ((option.state & QStyle::State_HasFocus) && selected) {
    QPen pen(option.palette.color(QPalette::HighlightedText), 1, Qt::DotLine);
    painter->setPen(pen);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
  }
  // Restoring keeps the pen and brush changes from reaching later rows.
  painter->restore();
}

class DriveItemDelegate : public QStyledItemDelegate {
 public:
  explicit DriveItemDelegate(TDriveComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ItemLook look;
    // The drive kind is stored as an int under kKindRole and cast back here.
    look.picture = combo_->Picture(static_cast<DriveKind>(index.data(kKindRole).toInt()));
    look.text = index.data(Qt::DisplayRole).toString();
    look.picture_left = 2;
    look.text_gap = 6;
    look.text_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    DrawItem(painter, option, look);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Every row takes the combo's ItemHeight, which follows the font and the pictures.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), combo_->ItemHeight());
  }

 private:
  TDriveComboBox* combo_;
};

class FolderItemDelegate : public QStyledItemDelegate {
 public:
  explicit FolderItemDelegate(TDirectoryListBox* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ItemLook look;
    // Ancestors, the current folder and subfolders each get their own picture and indent.
    look.picture = list_->Picture(list_->ItemRole(index.row()));
    look.text = list_->ShownText(index.data(Qt::DisplayRole).toString());
    look.picture_left = list_->ItemIndent(index.row());
    look.text_gap = 4;
    look.text_alignment = Qt::AlignLeft | Qt::AlignTop;
    DrawItem(painter, option, look);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const int width = list_->viewport()->width();
    // With several columns each row takes an equal share of the viewport: 300 pixels and 3 columns
    // give 100.
    return QSize(list_->Columns() > 1 ? width / list_->Columns() : width, list_->ItemHeight());
  }

 private:
  TDirectoryListBox* list_;
};

}  // namespace

// ---------------------------------------------------------------------------
// TDriveComboBox

TDriveComboBox::TDriveComboBox(QWidget* parent, VolumeSource volumes)
    : QComboBox(parent), volumes_(std::move(volumes)) {
  // The delegate is parented to the combo, so Qt deletes it with the combo.
  setItemDelegate(new DriveItemDelegate(this));
  // Pictures must be loaded before FitItemHeight, which measures the Removable picture.
  LoadPictures();
  // The combo starts on the volume that holds the process's current folder.
  drive_ = DecodeFileName(VolumeOfPath(volumes_(), EncodeFileName(CurrentFolder())).root);
  FitItemHeight();
  FillDriveList();
  // activated comes only from a user's choice, so the setCurrentIndex calls in SetDriveLetter do
  // not loop back here.
  connect(this, &QComboBox::activated, this, &TDriveComboBox::ItemChosen);
}

void TDriveComboBox::SetDriveLetter(const QString& root) {
  // With no item selected it goes on even for the same root; SetTextCase relies on this.
  if (currentIndex() >= 0 && root == drive_) return;
  drive_ = root;
  SelectDriveItem();
  // If the list throws here, drive_ is already changed and OnChange is not emitted; ItemChosen
  // restores drive_.
  if (dir_list_) dir_list_->ChangeDrive(drive_);
  emit OnChange();
}

void TDriveComboBox::SetTextCase(TTextCase text_case) {
  text_case_ = text_case;
  const QString remembered = drive_;
  FillDriveList();
  // Written anew as if no drive were selected, so the list and OnChange
  // hear of it.
  setCurrentIndex(-1);
  SetDriveLetter(remembered);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
  // The old list is unbound first so it no longer refers to this combo.
  if (dir_list_) dir_list_->SetBoundComboBox(nullptr);
  dir_list_ = list;
  if (list) list->SetBoundComboBox(this);
}

void TDriveComboBox::FillDriveList() {
  clear();
  for (const Volume& volume : volumes_()) {
    addItem(ItemText(volume));
    const int index = count() - 1;
    // Each item keeps its root for findData and its kind for the picture.
    setItemData(index, DecodeFileName(volume.root), kRootRole);
    setItemData(index, static_cast<int>(volume.kind), kKindRole);
  }
  // clear() dropped the selection, so drive_'s item is selected again.
  SelectDriveItem();
}

QString TDriveComboBox::ItemRoot(int index) const { return itemData(index, kRootRole).toString(); }

const QPixmap& TDriveComboBox::Picture(DriveKind kind) const {
  // A static empty pixmap lets a kind without a picture still be returned by reference.
  static const QPixmap kNone;
  const auto it = pictures_.constFind(static_cast<int>(kind));
  return it == pictures_.constEnd() ? kNone : *it;
}

QString TDriveComboBox::VolumeText(const Volume& volume) const {
  const QString label = QString::fromStdString(volume.label);
  // Any case other than tcUpperCase gives lower case.
  return QStringLiteral("[") + (text_case_ == TTextCase::tcUpperCase ? label.toUpper() : label.toLower()) +
         QStringLiteral("]");
}

QString TDriveComboBox::RemoteText(const Volume& volume) const {
  // A network volume without a source shows its label instead.
  if (volume.source.empty()) return VolumeText(volume);
  const QString remote = DecodeFileName(volume.source);
  return text_case_ == TTextCase::tcUpperCase ? remote.toUpper() : remote.toLower();
}

QString TDriveComboBox::ItemText(const Volume& volume) const {
  const QString root = DecodeFileName(volume.root);
  // Removable drives show only their root, network drives the root and the remote source, and all
  // others the root followed by the bracketed label.
  switch (volume.kind) {
    case DriveKind::Removable: return root;
    case DriveKind::Network: return root + QChar(' ') + RemoteText(volume);
    case DriveKind::Fixed:
    case DriveKind::CdRom:
    case DriveKind::RamDisk: break;
  }
  return root + QChar(' ') + VolumeText(volume);
}

void TDriveComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // Text and icon are cleared so the style draws only the frame and arrow; picture and text are
  // drawn by hand with the same offsets as the dropdown rows.
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  if (currentIndex() < 0) return;

  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  const QPixmap& picture = Picture(static_cast<DriveKind>(itemData(currentIndex(), kKindRole).toInt()));
  int text_left = field.left() + 2 + kNoPictureWidth;
  if (!picture.isNull()) {
    painter.drawPixmap(field.left() + 2, field.top() + (field.height() - picture.height()) / 2, picture);
    text_left = field.left() + 2 + picture.width();
  }
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(QRect(text_left + 6, field.top(), field.right() - text_left - 6, field.height()),
                   Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, currentText());
}

void TDriveComboBox::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitItemHeight();
}

void TDriveComboBox::LoadPictures() {
  pictures_[static_cast<int>(DriveKind::Removable)] = LoadPicture("FLOPPY");
  pictures_[static_cast<int>(DriveKind::Fixed)] = LoadPicture("HARD");
  pictures_[static_cast<int>(DriveKind::Network)] = LoadPicture("NETWORK");
  pictures_[static_cast<int>(DriveKind::CdRom)] = LoadPicture("CDROM");
  pictures_[static_cast<int>(DriveKind::RamDisk)] = LoadPicture("RAM");
}

void TDriveComboBox::FitItemHeight() {
  // The larger of the font height and the Removable picture's height; a missing picture has height
  // 0, leaving the font's.
  item_height_ = std::max(fontMetrics().height(), Picture(DriveKind::Removable).height());
  update();
}

// findData gives -1 when no item holds that root, leaving nothing selected.
void TDriveComboBox::SelectDriveItem() { setCurrentIndex(drive_.isEmpty() ? -1 : findData(drive_, kRootRole)); }

void TDriveComboBox::ItemChosen(int index) {
  const QString previous = drive_;
  try {
    SetDriveLetter(ItemRoot(index));
  } catch (const std::exception& error) {
    // The list could not open the drive: show the drive it still shows.
    drive_ = previous;
    SelectDriveItem();
    ReportEventError(error);
  }
}

// ---------------------------------------------------------------------------
// TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(QWidget* parent, VolumeSource volumes)
    : QListWidget(parent), volumes_source_(std::move(volumes)) {
  resize(145, height());
  setSortingEnabled(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Uniform sizes are valid because every row's height comes from item_height_.
  setUniformItemSizes(true);
  setItemDelegate(new FolderItemDelegate(this));
  // One column of items as wide as the list never needs a horizontal bar;
  // one left from an earlier, wider layout would only hide the last item.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LoadPictures();
  folder_path_ = CurrentFolder();
  FitItemHeight();
  FillFolderList();
}

void TDirectoryListBox::SetFolderPath(const QString& path) {
  // An empty path or the folder already shown changes nothing and emits nothing.
  if (path.isEmpty() || SamePathOnVolume(EncodeFileName(path), EncodeFileName(folder_path_), volume_)) return;
  // A relative path is resolved against the folder now shown.
  const QString resolved = DecodeFileName(dirlist::ResolveFolder(EncodeFileName(folder_path_), EncodeFileName(path)));
  // Refreshed so that a volume mounted since the last fill is found.
  volumes_ = volumes_source_();
  const QString drive = DecodeFileName(VolumeOfPath(volumes_, EncodeFileName(resolved)).root);
  if (drive != DriveLetter()) {
    // While in_set_ is set, ChangeDrive only moves folder_path_, because this method refills and
    // emits afterwards; it is cleared before rethrowing so later drive changes are not muted.
    in_set_ = true;
    try {
      if (combo_)
        combo_->SetDriveLetter(drive);
      else
        ChangeDrive(drive);
    } catch (...) {
      in_set_ = false;
      throw;
    }
    in_set_ = false;
  }
  // Overrides the folder ChangeDrive chose from its memory of the drive with the path asked for.
  folder_path_ = resolved;
  FillFolderList();
  FolderChanged();
}

QString TDirectoryListBox::DriveLetter() const {
  // Uses the cached volumes_, which are only as fresh as the last fill or SetFolderPath.
  return DecodeFileName(VolumeOfPath(volumes_, EncodeFileName(folder_path_)).root);
}

void TDirectoryListBox::SetDirLabel(QLabel* label) {
  dir_label_ = label;
  if (label) label->setText(folder_path_);
}

void TDirectoryListBox::ChangeDrive(const QString& root) {
  if (root == DriveLetter()) return;
  if (!root.isEmpty()) {
    // Remembers where the drive being left was, keyed by its root.
    drive_folders_[DriveLetter()] = folder_path_;
    // Back to where the drive was left, or to its root when that is gone.
    std::string folder;
    try {
      // An InOutError, such as from a remembered folder that is gone, falls back to the drive's
      // root.
      folder = dirlist::ResolveFolder(EncodeFileName(root), EncodeFileName(drive_folders_.value(root, root)));
    } catch (const InOutError&) {
      folder = dirlist::ResolveFolder("/", EncodeFileName(root));
    }
    folder_path_ = DecodeFileName(folder);
  }
  // An empty root keeps the folder but still refills and emits unless SetFolderPath is running.
  if (!in_set_) {
    FillFolderList();
    FolderChanged();
  }
}

QString TDirectoryListBox::ItemFolder(int index) const {
  return DecodeFileName(dirlist::ItemFolder(listing_, EncodeFileName(folder_path_), index));
}

void TDirectoryListBox::OpenSelected() {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return;
  SetFolderPath(ItemFolder(row(selected.front())));
}

void TDirectoryListBox::FillFolderList() {
  volumes_ = volumes_source_();
  // volume_ is what SetFolderPath compares paths on.
  volume_ = VolumeOfPath(volumes_, EncodeFileName(folder_path_));
  const std::string folder = EncodeFileName(folder_path_);
  listing_ = dirlist::BuildFolderListing(folder, dirlist::ListSubfolders(folder));

  // Updates are off while the rows are rebuilt, so the list is not repainted once per item.
  setUpdatesEnabled(false);
  clear();
  for (const dirlist::FolderItem& entry : listing_.items) {
    auto* item = new QListWidgetItem(DecodeFileName(entry.text), this);
    item->setData(kFolderRoleRole, static_cast<int>(entry.role));
  }
  setUpdatesEnabled(true);
  // Selects the current folder's row as the listing places it.
  setCurrentRow(listing_.current_index);
}

void TDirectoryListBox::FolderChanged() {
  if (dir_label_) {
    // A label not yet laid out has width 0, so the list's width is used; middle elision keeps both
    // ends of the path.
    const int width = dir_label_->width() > 0 ? dir_label_->width() : this->width();
    dir_label_->setText(dir_label_->fontMetrics().elidedText(folder_path_, Qt::ElideMiddle, width));
  }
  emit OnChange();
}

void TDirectoryListBox::LoadPictures() {
  pictures_[static_cast<int>(dirlist::FolderRole::Ancestor)] = LoadPicture("OPENFOLDER");
  pictures_[static_cast<int>(dirlist::FolderRole::Current)] = LoadPicture("CURRENTFOLDER");
  pictures_[static_cast<int>(dirlist::FolderRole::Subfolder)] = LoadPicture("CLOSEDFOLDER");
}

void TDirectoryListBox::SetItemHeight(int height) {
  item_height_ = height;
  doItemsLayout();
}

void TDirectoryListBox::SetColumns(int columns) {
  columns_ = columns;
  setFlow(QListView::TopToBottom);
  // More than one column wraps rows top to bottom into columns, relays them out on resize and
  // allows a horizontal bar; one column allows none of these.
  setWrapping(columns > 1);
  setResizeMode(columns > 1 ? QListView::Adjust : QListView::Fixed);
  setHorizontalScrollBarPolicy(columns > 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  doItemsLayout();
}

QString TDirectoryListBox::ShownText(const QString& text) const {
  // Names are lower-cased unless CasePreserved or CaseSensitive holds.
  return CasePreserved() || CaseSensitive() ? text : text.toLower();
}

dirlist::FolderRole TDirectoryListBox::ItemRole(int index) const {
  const QListWidgetItem* entry = item(index);
  // A row without an item counts as a subfolder.
  return entry ? static_cast<dirlist::FolderRole>(entry->data(kFolderRoleRole).toInt())
               : dirlist::FolderRole::Subfolder;
}

const QPixmap& TDirectoryListBox::Picture(dirlist::FolderRole role) const {
  static const QPixmap kNone;
  const auto it = pictures_.constFind(static_cast<int>(role));
  return it == pictures_.constEnd() ? kNone : *it;
}

int TDirectoryListBox::ItemIndent(int index) const {
  // All subfolders share one indent past the current folder's depth, while ancestors and the
  // current folder step by row: depth 2 puts subfolders at 14, and rows 0 and 1 at 2 and 6.
  if (ItemRole(index) == dirlist::FolderRole::Subfolder)
    return dirlist::FolderDepth(EncodeFileName(folder_path_)) * 4 + 6;
  return index * 4 + 2;
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OpenSelectedReportingErrors();
    // Accepting keeps the key from being passed on once it has opened a folder.
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base handler selects the clicked row first, so OpenSelected opens that row; clicks beside
  // every item open nothing.
  QListWidget::mouseDoubleClickEvent(event);
  if (itemAt(event->position().toPoint())) OpenSelectedReportingErrors();
}

void TDirectoryListBox::changeEvent(QEvent* event) {
  QListWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitItemHeight();
}

void TDirectoryListBox::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  // Row width follows the viewport, so rows are laid out again on every resize.
  doItemsLayout();  // the items take the viewport's width
}

void TDirectoryListBox::FitItemHeight() {
  // One pixel is added above the Ancestor picture's height.
  item_height_ = std::max(fontMetrics().height(), Picture(dirlist::FolderRole::Ancestor).height() + 1);
  doItemsLayout();
}

void TDirectoryListBox::OpenSelectedReportingErrors() {
  // Exceptions are reported here instead of leaving the Qt event handler.
  try {
    OpenSelected();
  } catch (const std::exception& error) {
    ReportEventError(error);
  }
}

}  // namespace rav::gui
