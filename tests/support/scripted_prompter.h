#pragma once
// A Prompter for tests: it keeps everything the core said, in order, and
// answers each question from a script, so that a test can state exactly
// which notices and questions an operation gives and how it goes on after
// each answer.
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/prompter.h"

namespace rav::test {

// One notice or one question, as it was put to the user.
struct Said {
  bool question = false;
  NoticeKind kind = NoticeKind::Information;
  std::string text;
  int help = 0;
  std::vector<Button> buttons;  // empty for a notice
  Button answer = Button::Ok;   // what the script answered (questions only)
};

class ScriptedPrompter : public Prompter {
 public:
  ScriptedPrompter() = default;
  // Queues the answers to the next questions, in order.
  explicit ScriptedPrompter(std::initializer_list<Button> answers) : answers_(answers) {}
  ScriptedPrompter& Answer(Button button);

  void Notify(const Notice& notice) override;
  // Answers with the next scripted answer; with none left, with the
  // question's last button (the cancelling one).
  Button Ask(const Question& question) override;

  const std::vector<Said>& Log() const { return log_; }
  std::vector<Notice> Notices() const;
  std::vector<Question> Questions() const;
  // The texts of everything said, notices and questions alike, in order.
  std::vector<std::string> Texts() const;
  size_t UnusedAnswers() const { return answers_.size(); }
  // Everything said, one line each, for failure messages.
  std::string Transcript() const;
  void Clear() { log_.clear(); }

 private:
  std::deque<Button> answers_;
  std::vector<Said> log_;
};

const char* ButtonName(Button button);

}  // namespace rav::test
