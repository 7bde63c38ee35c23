#pragma once
// The summary picture of the Summary sheet: one row per record type with
// its name, the numbers of records, errors and warnings, and a note. Like a
// painted canvas it keeps what was drawn until it is cleared, and each
// record type always owns the same row, whatever rows exist.
#include <QFont>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

#include "app/summary.h"

namespace rav::gui {

class TSummaryPicture : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 372;
  static constexpr int kHeight = 214;

  explicit TSummaryPicture(QWidget* parent = nullptr);

  // Paints the whole picture white.
  void ClearSummary();
  // Draws a record type's row: the name from x = 0, the three counts
  // right-aligned to x = 110, 150 and 215, the note from x = 230.
  void ShowSummaryLine(int recType, const TSummaryLine& line);

  // "Calibri" 10 pt in the window-text colour, or the metric-compatible
  // Carlito where Calibri is not installed.
  static QFont SummaryFont();
  int RowHeight() const;
  const QFont& Font() const { return font_; }

  // What each row shows now (name, records, errors, warnings[, note]);
  // nothing for a row that was cleared or never drawn.
  const std::optional<QStringList>& RowTexts(int recType) const { return rows_.at(recType); }
  const QImage& Image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont font_;
  QImage image_;
  std::array<std::optional<QStringList>, 8> rows_;
};

}  // namespace rav::gui
