/*
 * Parses a typed byte position given with a 0x prefix or an h suffix for hexadecimal, or in plain
 * decimal otherwise. It also supplies a CLI11 validator that rewrites the option's text to
 * decimal. ParsePosition picks the base from the form, and Digits does the checked conversion.
 */
#include "cli/position_arg.h"

#include <cctype>

namespace rav::cli {

namespace {

// Far beyond any data file (65535 chunks of at most 144 bytes), and far
// from overflowing.
constexpr int64_t kLargestPosition = int64_t{1} << 40;

// At most 12 digits: even 12 hexadecimal digits stay below 2^48, so value*base cannot overflow
// int64 before the final bound check. Signs, blanks and empty text fail.
std::optional<int64_t> Digits(const std::string& digits, int base) {
  if (digits.empty() || digits.size() > 12) return std::nullopt;
  int64_t value = 0;
  for (const char c : digits) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                          ? std::toupper(static_cast<unsigned char>(c)) - 'A' + 10
                          : -1;
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
  }
  // The bound is inclusive: exactly 2^40 is still accepted.
  if (value > kLargestPosition) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int64_t> ParsePosition(const std::string& text) {
  // Example: 270h gives Digits("270", 16) = 2*256 + 7*16 + 0 = 624. A bare 0x or h is too short
  // for either hexadecimal form, falls to decimal and fails there.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return Digits(text.substr(2), 16);
  if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) return Digits(text.substr(0, text.size() - 1), 16);
  return Digits(text, 10);
}

CLI::Validator PositionArgument() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::optional<int64_t> position = ParsePosition(text);
        if (!position) return "'" + text + "' is not a byte position (write it as 270h, 0x270 or 624)";
        // The text is replaced by the decimal value, so the option's integer variable receives 624
        // whichever form was typed.
        text = std::to_string(*position);
        return {};
      },
      "POS");
}

}  // namespace rav::cli
