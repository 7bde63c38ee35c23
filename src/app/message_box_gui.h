#pragma once
// The desktop program's answer to the core's notices and questions: a
// message box with the kind's icon, the asked buttons and, for a help
// context other than 0, a Help button that opens the context's topic
// without closing the box. Windows that take a Prompter& can be given any
// other prompter instead (tests give a scripted one, so that nothing waits
// for a person).
#include <QMessageBox>
#include <QPointer>
#include <memory>
#include <vector>

#include "app/help_gui.h"
#include "platform/prompter.h"

namespace rav::gui {

class QtPrompter : public Prompter {
 public:
  // parent: the window the boxes belong to (may be null); help: where the
  // Help button and F1 send the user (may be null: then no Help button).
  explicit QtPrompter(QWidget* parent = nullptr, HelpSystem* help = nullptr);

  void SetParent(QWidget* parent) { parent_ = parent; }
  void SetHelp(HelpSystem* help) { help_ = help; }

  void Notify(const Notice& notice) override;
  Button Ask(const Question& question) override;

  // The box for a question, ready to be shown; used by Ask and by checks of
  // how questions look.
  std::unique_ptr<QMessageBox> BuildBox(const Question& question) const;
  // The answer a box gave: the clicked button, or the box's cancelling
  // answer when it was closed otherwise.
  static Button AnswerOf(const QMessageBox& box, const Question& question);

  static QMessageBox::Icon IconOf(NoticeKind kind);
  static QMessageBox::StandardButton StandardButtonOf(Button button);
  static QString TitleOf(NoticeKind kind);

 private:
  QPointer<QWidget> parent_;
  QPointer<HelpSystem> help_;
};

}  // namespace rav::gui
