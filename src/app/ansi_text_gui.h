#pragma once
// Text as the system stores it (single bytes in the Windows-1252 code page)
// turned into text a Qt widget can show.
#include <QString>
#include <string>

namespace rav::gui {

// Decodes Windows-1252; the five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become the code points of the same number.
QString QStringFromAnsi(const std::string& bytes);

// Message text: Windows-1252 like the database's text, except that text which
// is entirely valid UTF-8 with at least one multi-byte character is taken as
// UTF-8, because file and folder names on this system come that way. A
// carriage return breaks the line (a CR LF pair counts once).
QString MessageText(const std::string& bytes);

}  // namespace rav::gui
