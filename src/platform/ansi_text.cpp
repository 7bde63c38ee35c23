/*
 * Converts stored single-byte text to UTF-8 and checks whether bytes are well-formed UTF-8. Every
 * stored byte maps to one code point below U+10000, so AppendUtf8 never needs more than three
 * bytes. Utf8FromName uses the validity check to decide between passing bytes through and
 * converting them.
 */
#include "platform/ansi_text.h"

namespace rav {

namespace {

// Windows-1252 bytes 0x80-0x9F; the five it leaves undefined map to
// the code point of the same number.
constexpr char16_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Handles code points below 0x10000 only, which covers every value Utf8FromAnsi passes; 0x20AC
// becomes E2 82 AC.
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

}  // namespace

std::string Utf8FromAnsi(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    // Bytes 0xA0-0xFF are the same as their code points, so only 0x80-0x9F go through the table;
    // 0xE9 becomes C3 A9.
    if (c >= 0x80 && c < 0xA0)
      AppendUtf8(out, kHighControls[c - 0x80]);
    else
      AppendUtf8(out, c);
  }
  return out;
}

bool IsValidUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    size_t extra;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, which must be a valid index, so a sequence cut
    // off at the end fails.
    if (i + extra >= bytes.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses overlong three- and four-byte forms, values past U+10FFFF and UTF-16 surrogates; E0
    // 80 80 decodes to 0 and fails.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// A single invalid byte sends the whole string through the Windows-1252 conversion, including any
// parts that were valid UTF-8.
std::string Utf8FromName(const std::string& bytes) { return IsValidUtf8(bytes) ? bytes : Utf8FromAnsi(bytes); }

}  // namespace rav
