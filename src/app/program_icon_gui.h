#pragma once
// The program's icon, compiled into the program in the sizes a window and a
// task bar ask for.
#include <QIcon>

namespace rav::gui {

QIcon ProgramIcon();

}  // namespace rav::gui
