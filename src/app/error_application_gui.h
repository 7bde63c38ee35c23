#pragma once
// The desktop program's application object. An exception that escapes an
// event handler is shown in an error box with its message, and the program
// goes on with its windows usable, instead of ending.
#include <QApplication>
#include <exception>
#include <memory>

#include "platform/prompter.h"

namespace rav::gui {

class QtPrompter;

class ErrorReportingApplication : public QApplication {
  Q_OBJECT

 public:
  ErrorReportingApplication(int& argc, char** argv);
  ~ErrorReportingApplication() override;

  // Where errors are told; not owned. Null (the default) shows them in a
  // message box.
  void SetErrorPrompter(Prompter* prompter) { prompter_ = prompter; }
  Prompter& ErrorPrompter();

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows an error that a handler caught as if it had escaped it.
  void ShowError(const std::exception& error);

 private:
  Prompter* prompter_ = nullptr;
  std::unique_ptr<QtPrompter> message_boxes_;
};

// Shows an error caught inside an event handler through the running
// application's error box; without an ErrorReportingApplication it goes to
// Qt's warning output.
void ReportEventError(const std::exception& error);

}  // namespace rav::gui
