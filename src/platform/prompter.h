#pragma once
// How the core tells the user something or asks a question without showing
// anything itself: the desktop program answers with message boxes, the
// command line with standard error and its flags, tests with a script.
#include <string>
#include <vector>

namespace rav {

enum class NoticeKind { Information, Warning, Error, Confirmation };
enum class Button { Ok, Cancel, Yes, No };

struct Notice {
  NoticeKind kind;
  std::string text;  // bytes as the system stores them; CR breaks a line
  int help = 0;      // help context number
};

struct Question {
  NoticeKind kind;
  std::string text;
  std::vector<Button> buttons;
  int help = 0;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual void Notify(const Notice& notice) = 0;
  virtual Button Ask(const Question& question) = 0;
};

const char* NoticeKindName(NoticeKind kind);

// Says nothing and answers every question with its last (cancelling) button.
class SilentPrompter : public Prompter {
 public:
  void Notify(const Notice&) override {}
  Button Ask(const Question& q) override { return q.buttons.empty() ? Button::Cancel : q.buttons.back(); }
};

}  // namespace rav
