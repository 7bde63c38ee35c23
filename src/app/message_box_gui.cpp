/*
 * Shows the core's notices and questions as modal message boxes. Notify turns a notice into a
 * question with a lone Ok button and hands it to Ask. Ask builds the box, runs it until it closes,
 * then maps the pressed button back to the core's answer. BuildBox and AnswerOf both treat an
 * empty button list as a lone Ok, so the buttons shown and the answers possible stay the same.
 */
#include "app/message_box_gui.h"

#include <QAbstractButton>
#include <QPushButton>

#include "app/ansi_text_gui.h"
#include "app/help_gui.h"

namespace rav::gui {

QtPrompter::QtPrompter(QWidget* parent, HelpSystem* help) : parent_(parent), help_(help) {}

void QtPrompter::Notify(const Notice& notice) { Ask(Question{notice.kind, notice.text, {Button::Ok}, notice.help}); }

// Blocks until the box closes; the box is destroyed when Ask returns.
Button QtPrompter::Ask(const Question& question) {
  std::unique_ptr<QMessageBox> box = BuildBox(question);
  box->exec();
  return AnswerOf(*box, question);
}

std::unique_ptr<QMessageBox> QtPrompter::BuildBox(const Question& question) const {
  auto box = std::make_unique<QMessageBox>(parent_.data());
  box->setIcon(IconOf(question.kind));
  box->setWindowTitle(TitleOf(question.kind));
  box->setTextFormat(Qt::PlainText);
  box->setText(MessageText(question.text));
  // The first asked button is the default, so {Yes, No} makes Enter answer Yes.
  const std::vector<Button> buttons = question.buttons.empty() ? std::vector<Button>{Button::Ok} : question.buttons;
  for (Button b : buttons) box->addButton(StandardButtonOf(b));
  box->setDefaultButton(StandardButtonOf(buttons.front()));

  // A Help button appears only for a nonzero context when a help system is set.
  if (question.help != 0 && help_) {
    HelpSystem::SetHelpContext(box.get(), question.help);
    QPushButton* help_button = box->addButton(QMessageBox::Help);
    // The box closes on any of its buttons; this one only opens the topic.
    QObject::disconnect(help_button, &QAbstractButton::clicked, nullptr, nullptr);
    // Held as a QPointer, so a click after the help system is gone does nothing.
    QPointer<HelpSystem> help = help_;
    const int context = question.help;
    QObject::connect(help_button, &QAbstractButton::clicked, box.get(), [help, context] {
      if (help) help->ShowHelp(context);
    });
  }
  return box;
}

// The clicked standard button is looked up among the asked ones and returned as the core's Button.
Button QtPrompter::AnswerOf(const QMessageBox& box, const Question& question) {
  const std::vector<Button> buttons = question.buttons.empty() ? std::vector<Button>{Button::Ok} : question.buttons;
  if (QAbstractButton* clicked = box.clickedButton()) {
    const auto standard = box.standardButton(clicked);
    for (Button b : buttons)
      if (StandardButtonOf(b) == standard) return b;
  }
  // Closed without a button of its own: the cancelling answer, if any.
  for (Button b : buttons)
    if (b == Button::Cancel || b == Button::No) return b;
  // With no cancelling button the last one is the answer, so a box asking only {Ok} returns Ok.
  return buttons.back();
}

QMessageBox::Icon QtPrompter::IconOf(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::Information: return QMessageBox::Information;
    case NoticeKind::Warning: return QMessageBox::Warning;
    case NoticeKind::Error: return QMessageBox::Critical;
    case NoticeKind::Confirmation: return QMessageBox::Question;
  }
  return QMessageBox::Information;
}

QMessageBox::StandardButton QtPrompter::StandardButtonOf(Button button) {
  switch (button) {
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

QString QtPrompter::TitleOf(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::Information: return QStringLiteral("Information");
    case NoticeKind::Warning: return QStringLiteral("Warning");
    case NoticeKind::Error: return QStringLiteral("Error");
    case NoticeKind::Confirmation: return QStringLiteral("Confirm");
  }
  return QString();
}

}  // namespace rav::gui
