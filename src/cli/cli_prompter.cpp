#include "cli/cli_prompter.h"

#include <unistd.h>

#include <iostream>

namespace rav::cli {

namespace {

// Windows-1252 bytes 0x80-0x9F; the five it leaves undefined map to
// the code point of the same number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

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
  std::string out = Utf8FromAnsi(text);
  for (char& c : out)
    if (c == '\r') c = '\n';
  return out;
}

}  // namespace

std::string Utf8FromAnsi(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c >= 0x80 && c < 0xA0)
      AppendUtf8(out, kHighControls[c - 0x80]);
    else
      AppendUtf8(out, c);
  }
  return out;
}

void CliPrompter::Notify(const Notice& notice) {
  notices_.push_back(notice);
  std::cerr << NoticeKindName(notice.kind) << ": " << ForTerminal(notice.text) << "\n";
}

Button CliPrompter::Ask(const Question& question) {
  const Button accept = question.buttons.empty() ? Button::Ok : question.buttons.front();
  const Button refuse = question.buttons.empty() ? Button::Cancel : question.buttons.back();
  std::cerr << ForTerminal(question.text);
  if (yes_) {
    std::cerr << " [" << ButtonName(accept) << "]\n";
    return accept;
  }
  if (!::isatty(STDIN_FILENO)) {
    std::cerr << " [" << ButtonName(refuse) << "]\n";
    return refuse;
  }
  std::cerr << " (" << ButtonName(accept) << "/" << ButtonName(refuse) << ") ";
  std::string answer;
  std::getline(std::cin, answer);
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
    messages.push_back({{"kind", NoticeKindName(n.kind)}, {"text", Utf8FromAnsi(n.text)}, {"help", n.help}});
  return messages;
}

}  // namespace rav::cli
