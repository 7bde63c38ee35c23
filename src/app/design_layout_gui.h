#pragma once
// Places controls at the bounds they were designed with, in pixels that
// Qt's high-DPI scaling maps onto the screen's pixel density. Controls that
// size themselves to their caption (labels, check boxes, radio buttons) get
// at least the room their caption needs in the font at hand, so that no
// caption is cut off when the font is wider than the designed one.
class QGroupBox;
class QWidget;

namespace rav::gui {

// Exactly the designed bounds.
void PlaceAt(QWidget* widget, int left, int top, int width, int height);
// The designed bounds, grown to the caption's size hint; 0 leaves a
// dimension to the hint alone.
void PlaceSized(QWidget* widget, int left, int top, int width = 0, int height = 0);
// Child bounds relative to a group box's client area (below its caption).
void PlaceInGroup(QGroupBox* group, QWidget* widget, int left, int top, int width, int height, bool sized = false);

}  // namespace rav::gui
