/*
 * Implements the Prompter interface for the command line. Each notice is printed to standard error
 * at once and also kept, so AnyOfKind and the JSON messages list can read it later. Each question
 * is answered from its own buttons: the first counts as accept and the last as refuse.
 */
#include "cli/cli_prompter.h"

#include <iostream>

#include "platform/process_info.h"

namespace rav::cli {

namespace {

const char* ButtonName(Button b) {
  switch (b) {
    case Button::Ok: return "OK";
    case Button::Cancel: return "Cancel";
    case Button::Yes: return "Yes";
    case Button::No: return "No";
  }
  return "";
}

std::string ForTerminal(const std::string& text) {
  // Carriage returns become newlines, so a message that breaks its lines with '\r' prints as
  // separate lines on the terminal.
  std::string out = Utf8FromName(text);
  for (char& c : out)
    if (c == '\r') c = '\n';
  return out;
}

}  // namespace

void CliPrompter::Notify(const Notice& notice) {
  notices_.push_back(notice);
  std::cerr << NoticeKindName(notice.kind) << ": " << ForTerminal(notice.text) << "\n";
}

Button CliPrompter::Ask(const Question& question) {
  // A question with no buttons uses OK and Cancel. With one button, that button is both accept and
  // refuse.
  const Button accept = question.buttons.empty() ? Button::Ok : question.buttons.front();
  const Button refuse = question.buttons.empty() ? Button::Cancel : question.buttons.back();
  std::cerr << ForTerminal(question.text);
  if (yes_) {
    std::cerr << " [" << ButtonName(accept) << "]\n";
    return accept;
  }
  if (!StandardInputIsTerminal()) {
    std::cerr << " [" << ButtonName(refuse) << "]\n";
    return refuse;
  }
  std::cerr << " (" << ButtonName(accept) << "/" << ButtonName(refuse) << ") ";
  std::string answer;
  std::getline(std::cin, answer);
  // Only the first character counts: y or o in either case accepts. Anything else, including an
  // empty line or end of input, refuses.
  const bool yes = !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y' || answer[0] == 'o' || answer[0] == 'O');
  return yes ? accept : refuse;
}

bool CliPrompter::AnyOfKind(NoticeKind kind) const {
  for (const Notice& n : notices_)
    if (n.kind == kind) return true;
  return false;
}

nlohmann::json CliPrompter::MessagesJson() const {
  nlohmann::json messages = nlohmann::json::array();
  for (const Notice& n : notices_)
    messages.push_back({{"kind", NoticeKindName(n.kind)}, {"text", Utf8FromName(n.text)}, {"help", n.help}});
  return messages;
}

}  // namespace rav::cli
