#pragma once
// The record list of a record-type sheet as a model for a QTreeView: the
// rows the scan left, their texts made only when the view shows them. A
// list of every record holds tens of thousands of rows; one item object per
// row made filling it take longer than the scan.
#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "records/rows.h"

namespace rav::gui {

class TRecordListModel : public QAbstractTableModel {
 public:
  // The row's RowKey, on every column.
  static constexpr int kKeyRole = Qt::UserRole;

  TRecordListModel(bool expert, QObject* parent = nullptr);

  void SetRows(std::vector<TRecordRow> rows);
  void RemoveRow(int row);
  const TRecordRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // A column the row does not have (the size left out when 0) holds nothing.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  bool RightAligned(int column) const;

  bool expert_;
  std::vector<std::string> captions_;
  std::vector<TRecordRow> rows_;
};

}  // namespace rav::gui
