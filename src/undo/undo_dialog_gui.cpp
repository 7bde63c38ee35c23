/*
 * Builds the undo dialog: one view-only row per journal entry in the order given, a Help button on
 * the left, and Undo newest and Close on the right. The buttons only emit signals or reject the
 * dialog, so the caller does the undo.
 */
#include "undo/undo_dialog_gui.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ansi_text_gui.h"
#include "app/help_gui.h"

namespace rav::gui {

namespace {

QTreeWidgetItem* Row(const UndoEntry& entry) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, QString::fromStdString(UndoTimeText(entry.Time)));
  item->setText(1, QString::fromStdString(ChangeKindTitle(entry.Kind)));
  // The record type is held as ANSI text and converted for display.
  item->setText(2, QStringFromAnsi(entry.RecordType));
  // A RIN of 0 or less leaves the cell blank, as for changes not tied to one record.
  item->setText(3, entry.Rin > 0 ? QString::number(entry.Rin) : QString());
  item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

TUndoDialog::TUndoDialog(const std::vector<UndoEntry>& entries, QWidget* owner) : QDialog(owner) {
  setWindowTitle(QString::fromLatin1(kTitle));
  HelpSystem::SetHelpContext(this, HelpSystem::kUndoContext);
  resize(560, 360);

  Intro = new QLabel(QStringLiteral("The changes Tavrin Ravkit made to this database, newest first. "
                                    "Undo newest takes back the top one, as long as its files are as it "
                                    "left them."),
                     this);
  Intro->setWordWrap(true);

  Changes = new QTreeWidget(this);
  Changes->setHeaderLabels(
      {QStringLiteral("Date and time"), QStringLiteral("What"), QStringLiteral("Record type"), QStringLiteral("RIN")});
  Changes->setRootIsDecorated(false);
  // Rows cannot be selected or focused: Undo newest always takes the top entry, whatever the user
  // looks at.
  Changes->setSelectionMode(QAbstractItemView::NoSelection);
  Changes->setFocusPolicy(Qt::NoFocus);
  for (const UndoEntry& entry : entries) Changes->addTopLevelItem(Row(entry));
  // Columns are sized to their contents first; then column 1, What, alone stretches to take any
  // width left.
  for (int column = 0; column < Changes->columnCount(); ++column) Changes->resizeColumnToContents(column);
  Changes->header()->setStretchLastSection(false);
  Changes->header()->setSectionResizeMode(1, QHeaderView::Stretch);

  UndoNewestBut = new QPushButton(QStringLiteral("Undo newest"), this);
  // With no entries there is nothing to take back, so the button starts disabled.
  UndoNewestBut->setEnabled(!entries.empty());
  // As the default button, Enter triggers Undo newest.
  UndoNewestBut->setDefault(true);
  connect(UndoNewestBut, &QPushButton::clicked, this, &TUndoDialog::UndoNewestClicked);
  HelpBut = new QPushButton(QStringLiteral("&Help"), this);
  connect(HelpBut, &QPushButton::clicked, this, &TUndoDialog::HelpClicked);
  CloseBut = new QPushButton(QStringLiteral("Close"), this);
  // Close rejects the dialog, so the caller can tell closing apart from the undo signal.
  connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(HelpBut);
  // The stretch pushes Help to the left edge and the other two buttons to the right.
  buttons->addStretch(1);
  buttons->addWidget(UndoNewestBut);
  buttons->addWidget(CloseBut);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Intro);
  layout->addWidget(Changes, 1);
  layout->addLayout(buttons);
}

}  // namespace rav::gui
