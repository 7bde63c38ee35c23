/*
 * Turns a packed date value into text: day, month and a 12-bit year in the low fields, a quarter
 * flag at bit 29 and a qualifier in the top two bits.
 */
#include "records/date_text.h"

namespace rav {

std::string DateText(uint32_t value) {
  const uint32_t day = value & 0xFF;
  const uint32_t month = (value >> 8) & 0xFF;
  const uint32_t year = (value >> 16) & 0xFFF;
  if (value & (1u << 29)) return "Q" + std::to_string(month / 3 + 1) + " " + std::to_string(year);
  static const char* const kQualifiers[4] = {"", "bef. ", "c. ", "aft. "};
  std::string text = kQualifiers[value >> 30];
  if (day > 0) text += std::to_string(day) + " ";
  if (month > 0) {
    static const std::string kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // A month above 12 gets no name but still its space.
    if (month <= 12) text += kMonths.substr(month * 3 - 3, 3);
    text += " ";
  }
  return text + std::to_string(year);
}

}  // namespace rav
