/*
 * Wraps PCRE2 compilation and matching. The constructor compiles a pattern once and records its
 * capture count, and Match returns one string per group. SameNameIgnoringCase builds a throw-away
 * literal pattern to compare names without regard to case in any script.
 */
#include "backup/name_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>

#include "platform/path.h"

namespace rav {

NamePattern::NamePattern(const std::string& pattern, PatternMode mode) {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  const uint32_t options = mode == PatternMode::Unicode ? PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF : 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), options, &errorCode,
                        &errorOffset, nullptr);
  if (!code_) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(errorCode, message, sizeof message);
    // A pattern that fails to compile, including one with invalid UTF-8 in Unicode mode, throws
    // logic_error, and SameNameIgnoringCase relies on that.
    throw std::logic_error("bad pattern " + pattern + ": " + reinterpret_cast<const char*>(message));
  }
  uint32_t count = 0;
  pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
  groupCount_ = static_cast<int>(count);
}

NamePattern::~NamePattern() { pcre2_code_free(code_); }

std::optional<std::vector<std::string>> NamePattern::Match(std::string_view subject) const {
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(code_, nullptr), &pcre2_match_data_free);
  if (!data) throw std::bad_alloc();
  const int rc =
      pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data.get(), nullptr);
  // Any negative code yields no value, whether there was no match or a matching error.
  if (rc < 0) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  std::vector<std::string> groups(groupCount_ + 1);
  // A positive rc is one more than the highest group that was set, so groups above it stay empty,
  // as do unset groups below it.
  for (int i = 0; i <= groupCount_ && i < rc; ++i) {
    if (ovector[2 * i] == PCRE2_UNSET) continue;
    groups[i] = std::string(subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
  }
  return groups;
}

namespace {

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A pattern that matches Text literally: every ASCII character other than a
// letter or a digit is escaped, the bytes of other characters are kept.
std::string Literal(std::string_view text) {
  std::string pattern;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // PCRE2 reads a backslash before any non-alphanumeric ASCII character as that character taken
    // literally.
    if (!plain) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // Names made only of ASCII take the byte-wise comparison, and no pattern is compiled.
  if (IsAscii(a) && IsAscii(b)) return EqualIgnoringCase(a, b);
  // A name holding a NUL byte is compared byte for byte.
  if (a.find('\0') != std::string_view::npos) return a == b;
  try {
    // PCRE2 folds the case of every script in UTF mode.
    const NamePattern same("(?i)^" + Literal(a) + "\\z", PatternMode::Unicode);
    return same.Match(b).has_value();
  } catch (const std::logic_error&) {
    return EqualIgnoringCase(a, b);  // no valid UTF-8
  }
}

}  // namespace rav
