#include "app/ansi_text_gui.h"

#include "platform/ansi_text.h"

namespace rav::gui {

namespace {

// True for well-formed UTF-8 that holds at least one multi-byte character.
bool LooksLikeUtf8(const std::string& bytes) {
  bool multibyte = false;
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
    if (i + extra >= bytes.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    multibyte = true;
    i += extra + 1;
  }
  return multibyte;
}

}  // namespace

QString QStringFromAnsi(const std::string& bytes) { return QString::fromStdString(Utf8FromAnsi(bytes)); }

QString MessageText(const std::string& bytes) {
  QString text = LooksLikeUtf8(bytes) ? QString::fromStdString(bytes) : QStringFromAnsi(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  return text;
}

}  // namespace rav::gui
