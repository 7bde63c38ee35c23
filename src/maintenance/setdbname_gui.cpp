#include "maintenance/setdbname_gui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/design_layout_gui.h"
#include "app/help_gui.h"
#include "maintenance/resize_target.h"

namespace rav::gui {

namespace {

bool Allowed(QChar c) { return c.unicode() < 0x80 && IsAllowedNameChar(static_cast<char>(c.unicode())); }

QLabel* Label(const QString& caption, QWidget* parent, int left, int top, int width, int height) {
  auto* label = new QLabel(caption, parent);
  PlaceSized(label, left, top, width, height);
  return label;
}

QPushButton* Button(const QString& caption, QWidget* parent, int left, int top, int width, int height) {
  auto* button = new QPushButton(caption, parent);
  PlaceAt(button, left, top, width, height);
  return button;
}

}  // namespace

// No system menu and no close box: the dialog ends through OK or Cancel
// (Escape counts as Cancel).
TSetName::TSetName(QWidget* owner, VolumeSource volumes)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("Set Database Name"));
  setFixedSize(kClientWidth, kClientHeight);
  HelpSystem::SetHelpContext(this, HelpSystem::kDatabaseNameContext);

  Label1 = Label(QStringLiteral("Directory"), this, 16, 8, 48, 15);
  DirectoryList = new TDirectoryListBox(this, std::move(volumes));
  PlaceAt(DirectoryList, 16, 25, 358, 226);
  DirectoryList->SetColumns(2);
  DirectoryList->SetItemHeight(16);

  Label2 = Label(QStringLiteral("Name"), this, 16, 269, 32, 15);
  NameEdit = new QLineEdit(this);
  PlaceAt(NameEdit, 16, 286, 359, 23);
  NameEdit->setMaxLength(kMaxNameLength);
  connect(NameEdit, &QLineEdit::textChanged, this, &TSetName::NameEditChange);

  Label3 = Label(QStringLiteral("New extension"), this, 16, 325, 78, 15);
  // The caption may be wider than designed in the font at hand.
  const int extensionLeft = std::max(96, Label3->geometry().right() + 4);
  Extension = Label(QStringLiteral(".tvg"), this, extensionLeft, 325, 24, 15);

  OKBut = Button(QStringLiteral("OK"), this, 224, 323, 72, 25);
  OKBut->setDefault(true);
  connect(OKBut, &QPushButton::clicked, this, &QDialog::accept);
  CancelBut = Button(QStringLiteral("Cancel"), this, 315, 323, 73, 26);
  connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(DirectoryList, NameEdit);
  setTabOrder(NameEdit, OKBut);
  setTabOrder(OKBut, CancelBut);
}

// The dialog is about the name: typing goes there, not to the folder list's
// type-ahead, and Enter there presses OK instead of opening a folder. The
// name is not selected, so that a key typed adds to it.
void TSetName::setVisible(bool visible) {
  if (visible) NameEdit->setFocus(Qt::OtherFocusReason);
  QDialog::setVisible(visible);
  if (visible) {
    NameEdit->deselect();
    NameEdit->end(false);
  }
}

QString TSetName::DirName() const { return DirectoryList->Directory(); }

void TSetName::SetDirName(const QString& folder) { DirectoryList->SetDirectory(folder); }

QString TSetName::DbName() const { return NameEdit->text(); }

void TSetName::SetDbName(const QString& name) { NameEdit->setText(name); }

void TSetName::SetNewExt(const QString& extension) {
  Extension->setText(extension);
  Extension->adjustSize();
}

QString TSetName::AllowedName(const QString& text) {
  QString kept;
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept), Allowed);
  return kept;
}

// Every refused character goes at once (a paste may bring several); the
// caret stays after the same kept character it followed.
void TSetName::NameEditChange() {
  const QString text = NameEdit->text();
  const QString kept = AllowedName(text);
  if (kept == text) return;
  const int caret = NameEdit->cursorPosition();
  const int keptBeforeCaret = static_cast<int>(AllowedName(text.left(caret)).size());
  NameEdit->setText(kept);
  NameEdit->setCursorPosition(keptBeforeCaret);
}

}  // namespace rav::gui
