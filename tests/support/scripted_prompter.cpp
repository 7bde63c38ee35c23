/*
 * Notices and questions go into one log in the order they are said, and questions are answered
 * from a first-in, first-out queue of scripted buttons. Answer adds to that queue after any
 * answers given at construction. Notices, Questions, Texts and Transcript all rebuild their
 * results from the same log, so they keep the order things were said.
 */
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rav::test {

ScriptedPrompter& ScriptedPrompter::Answer(Button button) {
  answers_.push_back(button);
  return *this;
}

void ScriptedPrompter::Notify(const Notice& notice) {
  // A notice has no buttons; Ok fills the answer slot only because every entry carries one.
  log_.push_back(Said{false, notice.kind, notice.text, notice.help, {}, Button::Ok});
}

Button ScriptedPrompter::Ask(const Question& question) {
  // This is the default once the script has run out: the question's last button, or Cancel when it
  // offers none. For example, buttons {Yes, No} give No.
  Button answer = question.buttons.empty() ? Button::Cancel : question.buttons.back();
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
    // A scripted answer that the question does not offer is still returned, so the operation goes
    // on, but the test is marked as failed.
    if (std::find(question.buttons.begin(), question.buttons.end(), answer) == question.buttons.end())
      ADD_FAILURE() << "scripted answer " << ButtonName(answer) << " is not a button of: " << question.text;
  }
  log_.push_back(Said{true, question.kind, question.text, question.help, question.buttons, answer});
  return answer;
}

std::vector<Notice> ScriptedPrompter::Notices() const {
  std::vector<Notice> out;
  for (const Said& s : log_)
    if (!s.question) out.push_back(Notice{s.kind, s.text, s.help});
  return out;
}

std::vector<Question> ScriptedPrompter::Questions() const {
  std::vector<Question> out;
  for (const Said& s : log_)
    if (s.question) out.push_back(Question{s.kind, s.text, s.buttons, s.help});
  return out;
}

std::vector<std::string> ScriptedPrompter::Texts() const {
  std::vector<std::string> out;
  for (const Said& s : log_) out.push_back(s.text);
  return out;
}

std::string ScriptedPrompter::Transcript() const {
  std::string out;
  for (const Said& s : log_) {
    out += s.question ? "question " : "notice ";
    out += NoticeKindName(s.kind);
    out += " (help " + std::to_string(s.help) + "): " + s.text;
    if (s.question) {
      out += " [";
      for (size_t i = 0; i < s.buttons.size(); ++i) out += (i ? "/" : "") + std::string(ButtonName(s.buttons[i]));
      out += "] -> " + std::string(ButtonName(s.answer));
    }
    out += "\n";
  }
  // An empty log gives a marker line, so a failure message never shows a blank transcript.
  return out.empty() ? "(nothing said)\n" : out;
}

const char* ButtonName(Button button) {
  switch (button) {
    case Button::Ok: return "OK";
    case Button::Cancel: return "Cancel";
    case Button::Yes: return "Yes";
    case Button::No: return "No";
  }
  // This is reached only for a value outside the four named buttons.
  return "?";
}

}  // namespace rav::test
