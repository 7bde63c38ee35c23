/*
 * Serves a vector of TRecordRow to Qt views as a flat table whose columns are the captions
 * RecordListColumns gives for the mode, building each cell's text only when data() asks for it.
 * SetRows swaps in all rows under a model reset and RemoveRow drops one under a row removal, so
 * attached views update selection and scrolling. RightAligned is shared by data() and
 * headerData(), so a column's header and cells always align alike.
 */
#include "records/record_list_model_gui.h"

#include "app/ansi_text_gui.h"

namespace rav::gui {

TRecordListModel::TRecordListModel(bool expert, QObject* parent)
    : QAbstractTableModel(parent), expert_(expert), captions_(RecordListColumns(expert)) {}

void TRecordListModel::SetRows(std::vector<TRecordRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void TRecordListModel::RemoveRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

int TRecordListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent means an item is asked for its children; the table is flat, so only the
  // invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TRecordListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

// Column 0 holds the RIN caption and is right-aligned in both modes; in Expert mode Start (3) and
// Size (4) are too, so numbers line up, while Remarks (2) stays left.
bool TRecordListModel::RightAligned(int column) const { return column == 0 || (expert_ && column >= 3); }

QVariant TRecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return QVariant();
  const TRecordRow& row = rows_[static_cast<size_t>(index.row())];
  const int column = index.column();
  // The key role answers before the column is looked at, so every column of a row yields the same
  // key.
  if (role == kKeyRole) return QVariant::fromValue<qlonglong>(row.key);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(RightAligned(column) ? Qt::AlignRight | Qt::AlignVCenter
                                                    : Qt::AlignLeft | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return QVariant();
  switch (column) {
    case 0: return QStringFromAnsi(row.caption);
    case 1: return QStringFromAnsi(row.status);
    case 2: return QStringFromAnsi(row.remarks);
    // A negative start shows as a single space; HexPosition keeps only the low 32 bits of the
    // position.
    case 3: return row.start < 0 ? QStringLiteral(" ") : QString::fromStdString(HexPosition(row.start));
    // A size of 0 yields an empty QVariant, leaving the cell blank as TRecordRow::Columns leaves
    // it out.
    case 4: return row.size != 0 ? QVariant(QString::number(row.size)) : QVariant();
    default: return QVariant();
  }
}

QVariant TRecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return QVariant();
  if (role == Qt::DisplayRole) return QString::fromStdString(captions_[static_cast<size_t>(section)]);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(RightAligned(section) ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
  return QVariant();
}

}  // namespace rav::gui
