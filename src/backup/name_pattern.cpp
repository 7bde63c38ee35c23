#include "backup/name_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>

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
  const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data.get(),
                             nullptr);
  if (rc < 0) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  std::vector<std::string> groups(groupCount_ + 1);
  for (int i = 0; i <= groupCount_ && i < rc; ++i) {
    if (ovector[2 * i] == PCRE2_UNSET) continue;
    groups[i] = std::string(subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
  }
  return groups;
}

}  // namespace rav
