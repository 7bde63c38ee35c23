/*
 * Draws the summary rows into an off-screen image kept at the screen's pixel ratio, and copies
 * that image to the widget on every paint. ShowSummaryLine repaints only its own row's band and
 * records the row's texts. ClearSummary whitens the whole image and forgets the texts of every
 * row.
 */
#include "app/summary_picture_gui.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "app/ansi_text_gui.h"

namespace rav::gui {

namespace {

constexpr int kRecordsRight = 110;
constexpr int kErrorsRight = 150;
constexpr int kWarningsRight = 215;
constexpr int kNoteLeft = 230;

}  // namespace

TSummaryPicture::TSummaryPicture(QWidget* parent) : QWidget(parent), font_(SummaryFont()) {
  setFixedSize(kWidth, kHeight);
  // Drawn at the screen's density, so the text stays sharp when Qt scales.
  const qreal ratio = devicePixelRatioF();
  // The image is sized in device pixels, so a ratio of 1.5 gives 558 by 321. setDevicePixelRatio
  // lets painters keep using the logical 372 by 214 coordinates.
  image_ = QImage(QSize(kWidth, kHeight) * ratio, QImage::Format_RGB32);
  image_.setDevicePixelRatio(ratio);
  image_.fill(Qt::white);
}

QFont TSummaryPicture::SummaryFont() {
  QFont font(QStringLiteral("Calibri"));
  font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(10);
  return font;
}

int TSummaryPicture::RowHeight() const { return QFontMetrics(font_).height() + 2; }

void TSummaryPicture::ClearSummary() {
  image_.fill(Qt::white);
  for (auto& row : rows_) row.reset();
  update();
}

void TSummaryPicture::ShowSummaryLine(int recType, const TSummaryLine& line) {
  const int height = RowHeight();
  // The top is fixed by the record type alone: with a row height of 17, type 3 starts at y = 51
  // even when no other rows are drawn.
  const int top = recType * height;
  const QString name = QStringFromAnsi(line.name);
  const QString records = QString::number(line.records);
  const QString errors = QString::number(line.errors);
  const QString warnings = QString::number(line.warnings);
  const QString note = QStringFromAnsi(line.note);

  QPainter painter(&image_);
  // The band is whitened first, so a shorter new text does not leave parts of the old one showing.
  painter.fillRect(0, top, kWidth, height, Qt::white);
  painter.setFont(font_);
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics(font_);
  const int baseline = top + metrics.ascent();
  painter.drawText(0, baseline, name);
  // Each count ends at its right edge: text 28 pixels wide starts at 110 - 28 = 82.
  painter.drawText(kRecordsRight - metrics.horizontalAdvance(records), baseline, records);
  painter.drawText(kErrorsRight - metrics.horizontalAdvance(errors), baseline, errors);
  painter.drawText(kWarningsRight - metrics.horizontalAdvance(warnings), baseline, warnings);
  if (!note.isEmpty()) painter.drawText(kNoteLeft, baseline, note);
  painter.end();

  QStringList texts{name, records, errors, warnings};
  // The note is stored only when it is not empty, so a row holds four or five texts.
  if (!note.isEmpty()) texts << note;
  rows_.at(recType) = texts;
  update();
}

void TSummaryPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

}  // namespace rav::gui
