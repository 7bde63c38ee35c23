#pragma once
// Text in the databases is single-byte Windows-1252, stored as it came.
// Everything that shows it (the desktop program, the command line's JSON)
// decodes it here.
#include <string>

namespace rav {

// Bytes as stored (Windows-1252) as UTF-8 text. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the
// code points of the same number, as Windows itself shows them.
std::string Utf8FromAnsi(const std::string& bytes);

// A file or folder name, or a message that names one, as UTF-8 text. Names
// come from the file system in UTF-8 and stay as they are; bytes that are no
// valid UTF-8 (a name from old Windows media, a message quoting the
// database's own text) are read as Windows-1252.
std::string Utf8FromName(const std::string& bytes);

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool IsValidUtf8(const std::string& bytes);

}  // namespace rav
