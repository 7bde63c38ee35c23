#include <QGuiApplication>

#include "app/error_application_gui.h"
#include "app/main_form_gui.h"

int main(int argc, char* argv[]) {
  // Forms are laid out in pixels of a 96-dpi screen; Qt scales them to the
  // screen's real density, fractions included.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  rav::gui::ErrorReportingApplication app(argc, argv);
  rav::gui::TForm1 Form1(rav::gui::TFormEnvironment::FromProcess());
  app.SetErrorPrompter(&Form1.Messages());
  Form1.show();
  return app.exec();
}
