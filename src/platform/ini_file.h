#pragma once
// The settings file: a plain INI file of "[Section]" headers and "key=value"
// lines. Values are stored as they are, without quoting or escaping, so a
// file written by the classic program reads back unchanged. Every write is
// saved to disk at once; lines the program does not own (comments, other
// sections, unknown keys, their line ends) are kept byte for byte.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace rav {

class IniFile {
 public:
  // Reads the file when it exists; a missing or unreadable file gives an
  // empty one whose every key reads as its default.
  explicit IniFile(std::string path, FileSystem& files = SystemFiles());

  const std::string& Path() const { return path_; }

  // Section and key names are matched without regard to ASCII case; the
  // first occurrence of a key wins. Blanks around keys and values are not
  // part of them.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
  // A value that is not a whole number in the 32-bit range reads as the
  // fallback.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;

  // Saves the file at once, creating missing parent folders. Throws
  // rav::Error, with the file and the reason in its message, when the file
  // cannot be written, and then leaves file and object as they were. Names
  // or values that would break the line structure (line breaks, "=" in a
  // key, "]" in a section) are refused the same way.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n" or empty for an unterminated last line
  };

  std::vector<Line> WithValue(const std::string& section, const std::string& key, const std::string& value) const;
  void Save(const std::vector<Line>& lines) const;

  std::string path_;
  FileSystem& files_;
  std::vector<Line> lines_;
  std::string line_end_ = "\r\n";  // for lines this object adds
};

// Parses text as a 32-bit integer the way the settings file expects:
// optional blanks, an optional sign, then decimal digits or "$"/"0x"
// followed by hexadecimal digits.
bool ParseIniInteger(const std::string& text, int32_t& value);

}  // namespace rav
