/*
 * Covers the message layer: MessageText turns stored text into display text, QtPrompter::BuildBox
 * turns a Question into a QMessageBox, Ask and Notify run it modally, AnswerOf reads the answer
 * back, and ErrorReportingApplication reports exceptions that escape event handlers. Modal runs
 * are driven by PressInNextBox, which must be queued before the call that opens the box, because
 * its timer fires only once that box's own event loop is running.
 */
#include "app/message_box_gui.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

#include "app/ansi_text_gui.h"
#include "app/error_application_gui.h"
#include "app/help_gui.h"
#include "support/scripted_prompter.h"

namespace rav::gui {
namespace {

QList<QMessageBox::StandardButton> StandardButtons(const QMessageBox& box) {
  QList<QMessageBox::StandardButton> found;
  for (QAbstractButton* b : box.buttons()) found << box.standardButton(b);
  return found;
}

// Presses a button of the next message box once it is shown.
void PressInNextBox(QMessageBox::StandardButton button) {
  // A zero delay still waits for an event loop, here the modal loop of Ask or Notify; a failed
  // ASSERT_NE only leaves this lambda, not the test.
  QTimer::singleShot(0, [button] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->button(button)->click();
  });
}

TEST(MessageText, DecodesStoredTextAndBreaksLinesAtCarriageReturns) {
  EXPECT_EQ(MessageText("File Lists.dat missing\rDo you wish to re-create it?"),
            "File Lists.dat missing\nDo you wish to re-create it?");
  // A CR LF pair becomes one newline, not two.
  EXPECT_EQ(MessageText("one\r\ntwo"), "one\ntwo");
  EXPECT_EQ(MessageText("M\xfcller \x80 5"), QString::fromUtf8("M\xc3\xbcller \xe2\x82\xac 5"));
  // A folder name as this system writes it stays as it is.
  EXPECT_EQ(MessageText("/home/j\xc3\xbcrgen"), QString::fromUtf8("/home/j\xc3\xbcrgen"));
  EXPECT_EQ(QStringFromAnsi("\x81\x9f"), QString(QChar(0x81)) + QChar(0x178));
}

TEST(QtPrompter, BoxShowsKindTextAndButtons) {
  QtPrompter prompter;
  struct Case {
    NoticeKind kind;
    QMessageBox::Icon icon;
    QString title;
  };
  // Every case uses the same question, so only the icon and title vary with the kind.
  const Case cases[] = {{NoticeKind::Information, QMessageBox::Information, "Information"},
                        {NoticeKind::Warning, QMessageBox::Warning, "Warning"},
                        {NoticeKind::Error, QMessageBox::Critical, "Error"},
                        {NoticeKind::Confirmation, QMessageBox::Question, "Confirm"}};
  for (const Case& c : cases) {
    const auto box =
        prompter.BuildBox(Question{c.kind, "Erase record RIN 12?\r(Note)", {Button::Ok, Button::Cancel}, 0});
    EXPECT_EQ(box->icon(), c.icon);
    EXPECT_EQ(box->windowTitle(), c.title);
    EXPECT_EQ(box->text(), "Erase record RIN 12?\n(Note)");
    EXPECT_EQ(StandardButtons(*box), (QList<QMessageBox::StandardButton>{QMessageBox::Ok, QMessageBox::Cancel}));
    // The first listed button becomes the default: Ok for {Ok, Cancel}.
    EXPECT_EQ(box->standardButton(box->defaultButton()), QMessageBox::Ok);
  }
}

TEST(QtPrompter, HelpButtonOpensTheTopicAndKeepsTheBoxOpen) {
  HelpSystem help;
  QtPrompter prompter(nullptr, &help);
  // A help context of 0 gives no Help button.
  const auto plain = prompter.BuildBox(Question{NoticeKind::Error, "Record already erased", {Button::Ok}, 0});
  EXPECT_EQ(plain->button(QMessageBox::Help), nullptr);

  const auto box = prompter.BuildBox(
      Question{NoticeKind::Warning, "File Lists.dat missing", {Button::Yes, Button::No}, HelpSystem::kListsDatContext});
  QAbstractButton* help_button = box->button(QMessageBox::Help);
  ASSERT_NE(help_button, nullptr);
  EXPECT_EQ(HelpSystem::HelpContextOf(box.get()), 115);
  box->show();
  // Help opens the topic without ending the box, so the box stays visible and no button counts as
  // clicked.
  help_button->click();
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->clickedButton(), nullptr);
  EXPECT_EQ(help.LastSource(), HelpSystem::PageUrl("lists_dat.html"));
  box->close();
}

TEST(QtPrompter, AskAnswersWithThePressedButton) {
  HelpSystem help;
  QtPrompter prompter(nullptr, &help);
  PressInNextBox(QMessageBox::No);
  EXPECT_EQ(prompter.Ask(Question{NoticeKind::Warning, "Re-create?", {Button::Yes, Button::No}, 115}), Button::No);
  PressInNextBox(QMessageBox::Ok);
  EXPECT_EQ(prompter.Ask(Question{NoticeKind::Confirmation, "Erase?", {Button::Ok, Button::Cancel}, 55}), Button::Ok);
  PressInNextBox(QMessageBox::Ok);
  // Notify also runs modally and would block without the queued Ok press.
  prompter.Notify(Notice{NoticeKind::Information, "Errors must be removed", 50});
}

TEST(QtPrompter, BoxClosedWithoutAButtonGivesTheCancellingAnswer) {
  QtPrompter prompter;
  const Question question{NoticeKind::Warning, "Dispose of backup?", {Button::Ok, Button::Cancel}, 0};
  const auto box = prompter.BuildBox(question);
  // The box is never shown, so no button was clicked; the answer is Cancel for {Ok, Cancel} and No
  // for {Yes, No}.
  EXPECT_EQ(QtPrompter::AnswerOf(*box, question), Button::Cancel);
  const Question yes_no{NoticeKind::Confirmation, "Replace?", {Button::Yes, Button::No}, 0};
  EXPECT_EQ(QtPrompter::AnswerOf(*prompter.BuildBox(yes_no), yes_no), Button::No);
}

class ThrowingObject : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("Access denied");
    return QObject::event(e);
  }
};

TEST(ErrorReportingApplication, ShowsAnExceptionThatEscapedAnEventHandlerAndGoesOn) {
  // Relies on the global test environment having made the ErrorReportingApplication.
  auto* app = qobject_cast<ErrorReportingApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  Prompter& previous = app->ErrorPrompter();
  test::ScriptedPrompter errors;
  app->SetErrorPrompter(&errors);

  ThrowingObject object;
  QEvent event(QEvent::User);
  // sendEvent returns false because the exception is caught and reported, not passed on.
  EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
  QEvent again(QEvent::User);
  // A second throw shows that the application goes on, giving two notices.
  QCoreApplication::sendEvent(&object, &again);
  app->SetErrorPrompter(&previous);

  ASSERT_EQ(errors.Notices().size(), 2u);
  EXPECT_EQ(errors.Notices()[0].kind, NoticeKind::Error);
  EXPECT_EQ(errors.Notices()[0].text, "Access denied");
}

}  // namespace
}  // namespace rav::gui
