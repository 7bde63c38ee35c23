/*
 * Builds a folder field from a stretching line edit and a fixed folder-icon button, with keyboard
 * focus handed to the edit. A click runs Browse, which asks the chooser for a folder, starting
 * from the current text, and passes any non-empty answer to the acceptor.
 */
#include "backup/directory_edit_gui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace rav::gui {

TDirectoryEdit::TDirectoryEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
  button_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  button_->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(edit_, 1);
  layout->addWidget(button_);
  setFocusProxy(edit_);
  connect(button_, &QToolButton::clicked, this, &TDirectoryEdit::Browse);
}

QString TDirectoryEdit::Directory() const { return edit_->text(); }

void TDirectoryEdit::SetDirectory(const QString& folder) { edit_->setText(folder); }

void TDirectoryEdit::SetHint(const QString& hint) {
  setToolTip(hint);
  edit_->setToolTip(hint);
  button_->setToolTip(hint);
}

void TDirectoryEdit::Browse() {
  if (!chooser_) return;
  const QString chosen = chooser_(Directory());
  // Browse never writes the edit's text itself, so showing a chosen folder is up to the acceptor.
  if (chosen.isEmpty()) return;
  if (acceptor_) acceptor_(chosen);
}

}  // namespace rav::gui
