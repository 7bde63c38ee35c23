#pragma once
// A compiled Perl-compatible regular expression over file names and paths.
// In byte mode \w is the ASCII letters, digits and the underscore; in
// Unicode mode the subject is UTF-8 (file names as this system stores them)
// and \w is a letter or digit of any script or the underscore. Bytes that
// are no valid UTF-8 never match a character there.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace rav {

enum class PatternMode { Bytes, Unicode };

class NamePattern {
 public:
  explicit NamePattern(const std::string& pattern, PatternMode mode = PatternMode::Bytes);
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

// Whether two names (UTF-8, as this system stores them) are the same when
// letter case is ignored, in any script: "MÜLLER.tav" is "Müller.tav", as
// the file systems the databases come from see it. Bytes that are no valid
// UTF-8 are compared as they are, ASCII letters ignoring case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace rav
