/*
 * An application object whose event dispatch catches standard exceptions from handlers and shows
 * them through a prompter. When none has been set, it falls back to its own message-box prompter.
 */
#include "app/error_application_gui.h"

#include <QtGlobal>

#include "app/message_box_gui.h"

namespace rav::gui {

ErrorReportingApplication::ErrorReportingApplication(int& argc, char** argv)
    : QApplication(argc, argv), message_boxes_(std::make_unique<QtPrompter>()) {}

ErrorReportingApplication::~ErrorReportingApplication() = default;

Prompter& ErrorReportingApplication::ErrorPrompter() { return prompter_ ? *prompter_ : *message_boxes_; }

bool ErrorReportingApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowError(error);
  }
  // Reached only after a caught exception, so the event counts as unhandled.
  return false;
}

void ErrorReportingApplication::ShowError(const std::exception& error) {
  // The prompter may itself throw, for example while building its box.
  try {
    ErrorPrompter().Notify(Notice{NoticeKind::Error, error.what(), 0});
  } catch (const std::exception& again) {
    // Showing the error failed as well; there is nobody left to tell.
    qWarning("Error: %s (and while showing it: %s)", error.what(), again.what());
  }
}

void ReportEventError(const std::exception& error) {
  // Outside such an application the error is still logged rather than lost.
  if (auto* app = qobject_cast<ErrorReportingApplication*>(QCoreApplication::instance()))
    app->ShowError(error);
  else
    qWarning("Error: %s", error.what());
}

}  // namespace rav::gui
