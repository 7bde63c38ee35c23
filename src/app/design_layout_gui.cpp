/*
 * Sets widget geometry from designed pixel bounds, optionally growing each dimension to the
 * widget's size hint. Bounds inside a group box are offset by its contents rectangle.
 */
#include "app/design_layout_gui.h"

#include <QGroupBox>
#include <QWidget>
#include <algorithm>

namespace rav::gui {

void PlaceAt(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
}

void PlaceSized(QWidget* widget, int left, int top, int width, int height) {
  const QSize hint = widget->sizeHint();
  // E.g. width 0 with a hint of 80 gives 80, while width 120 with a hint of 80 keeps 120.
  widget->setGeometry(left, top, std::max(width, hint.width()), std::max(height, hint.height()));
}

void PlaceInGroup(QGroupBox* group, QWidget* widget, int left, int top, int width, int height, bool sized) {
  const QPoint client = group->contentsRect().topLeft();
  if (sized)
    PlaceSized(widget, client.x() + left, client.y() + top, width, height);
  else
    PlaceAt(widget, client.x() + left, client.y() + top, width, height);
}

}  // namespace rav::gui
