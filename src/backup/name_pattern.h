#pragma once
// A compiled Perl-compatible regular expression over file names and paths.
// Names are bytes as stored: no UTF-8 mode, so \w is the ASCII letters,
// digits and the underscore.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace rav {

class NamePattern {
 public:
  explicit NamePattern(const char* pattern);
  ~NamePattern();
  NamePattern(const NamePattern&) = delete;
  NamePattern& operator=(const NamePattern&) = delete;

  // The whole match (element 0) and every capture group of the first match
  // in Subject; a group that took no part is empty. No value: no match.
  std::optional<std::vector<std::string>> Match(std::string_view subject) const;

 private:
  pcre2_real_code_8* code_;
  int groupCount_ = 0;
};

}  // namespace rav
