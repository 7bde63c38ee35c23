#pragma once
// The About box: the program's name and version, its licence, and the
// libraries it runs on with the versions this process uses.
#include <QString>

class QWidget;

namespace rav::gui {

// The box's text (rich text).
QString AboutText();

// Shows the box over Parent and returns when it is closed.
void ShowAboutBox(QWidget* parent);

}  // namespace rav::gui
