// The one application object of the GUI tests. It is the program's own
// error-reporting application, whose error box is replaced by a prompter
// that fails the running test: no test ever waits for a person.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "app/error_application_gui.h"

namespace {

class UnexpectedMessages : public rav::Prompter {
 public:
  void Notify(const rav::Notice& notice) override { ADD_FAILURE() << "unexpected error box: " << notice.text; }
  rav::Button Ask(const rav::Question& question) override {
    ADD_FAILURE() << "unexpected question: " << question.text;
    return question.buttons.empty() ? rav::Button::Cancel : question.buttons.back();
  }
};

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    app_ = std::make_unique<rav::gui::ErrorReportingApplication>(argc_, argv_);
    app_->SetErrorPrompter(&unexpected_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[20] = "ravkit_gui_tests";
  char* argv_[2] = {name_, nullptr};
  UnexpectedMessages unexpected_;
  std::unique_ptr<rav::gui::ErrorReportingApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
