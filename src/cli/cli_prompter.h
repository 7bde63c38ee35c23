#pragma once
// The command line's answer to the core's notices and questions: notices go
// to standard error (and into the JSON report); a question is answered Yes/OK
// by --yes, on a terminal by the user, and No/Cancel otherwise.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ansi_text.h"
#include "platform/prompter.h"

namespace rav::cli {

class CliPrompter : public Prompter {
 public:
  explicit CliPrompter(bool yes) : yes_(yes) {}
  void Notify(const Notice& notice) override;
  Button Ask(const Question& question) override;

  const std::vector<Notice>& Notices() const { return notices_; }
  bool AnyOfKind(NoticeKind kind) const;
  nlohmann::json MessagesJson() const;

 private:
  bool yes_;
  std::vector<Notice> notices_;
};

// Exit statuses shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitWarnings = 1;
inline constexpr int kExitErrors = 2;
inline constexpr int kExitCannotStart = 3;
inline constexpr int kExitUsage = 64;

}  // namespace rav::cli
