#include "app/program_icon_gui.h"

// Resources of a static library must be registered by hand, once.
static int RegisterIconResources() {
  Q_INIT_RESOURCE(icons);
  return 0;
}

namespace rav::gui {

QIcon ProgramIcon() {
  static const int registered = RegisterIconResources();
  (void)registered;
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/ravkit-%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace rav::gui
