/*
 * Reads and writes a settings file of [section] headers and key=value lines, keeping every other
 * line as it was. The constructor splits the file into lines, each with its own line end; Locate
 * walks them, matching section and key names without ASCII letter case, and every read and write
 * goes through it. A write checks the names, builds a changed copy of the lines with WithValue,
 * saves that copy through a file renamed over the old one, and only then replaces the lines in
 * memory. A read that fails with InOutError gives an empty file.
 */
#include "platform/ini_file.h"

#include <optional>

#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"

namespace rav {

namespace {

constexpr const char* kBlanks = " \t";
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// Strips spaces and tabs only; an all-blank string gives an empty one.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// Folds only a-z, so other bytes, including non-ASCII letters, must match exactly.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The text of a line as the parser sees it: the file's byte-order mark and
// surrounding blanks are not part of it.
std::string Meaningful(const std::string& text, bool first_line) {
  // The mark is three bytes long and counts only at the start of the file.
  if (first_line && text.rfind(kByteOrderMark, 0) == 0) return Trim(text.substr(3));
  return Trim(text);
}

std::optional<std::string> SectionName(const std::string& line) {
  // Text after the first ']' is ignored, so "[main] ; note" names main; "[]" names the empty
  // section.
  if (line.empty() || line.front() != '[') return std::nullopt;
  const auto close = line.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

bool IsComment(const std::string& line) { return !line.empty() && (line[0] == ';' || line[0] == '#'); }

struct KeyValue {
  std::string key;
  std::string value;
};

std::optional<KeyValue> KeyLine(const std::string& line) {
  if (IsComment(line)) return std::nullopt;
  // Splits at the first '=', so a value may hold '=': "a = b=c" gives key "a" and value "b=c". A
  // line without '=' is skipped.
  const auto eq = line.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return KeyValue{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

struct Location {
  std::optional<size_t> section;  // line of the section's header
  size_t insert_at = 0;           // after the section's last key line
  std::optional<size_t> key;      // line holding the key
  std::string value;
};

template <typename Lines>
Location Locate(const Lines& lines, const std::string& section, const std::string& key) {
  Location where;
  bool inside = false;
  bool inside_first = false;  // new keys go into the section's first occurrence
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string text = Meaningful(lines[i].text, i == 0);
    if (auto name = SectionName(text)) {
      // Each header turns inside on or off; a repeated section is searched again for the key, but
      // only its first occurrence gets new keys.
      inside = SameName(*name, section);
      inside_first = inside && !where.section;
      if (inside_first) {
        where.section = i;
        where.insert_at = i + 1;
      }
      continue;
    }
    if (!inside) continue;
    if (auto kv = KeyLine(text)) {
      // insert_at follows the last key line, not blanks or comments after it: header at 0, keys at
      // 1 and 2, blank at 3 gives insert_at 3.
      if (inside_first) where.insert_at = i + 1;
      // The first matching key wins, even when it sits in a later repeat of the section.
      if (!where.key && SameName(kv->key, key)) {
        where.key = i;
        where.value = kv->value;
      }
    }
  }
  return where;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

void CheckWritable(const std::string& section, const std::string& key, const std::string& value) {
  // Refuses names that would not read back as written: ']' would end the header early, '=' would
  // split the key, a leading ';', '#' or '[' would read as a comment or header, and surrounding
  // blanks would be trimmed.
  if (section.empty() || HasLineBreak(section) || section.find(']') != std::string::npos || Trim(section) != section)
    throw Error("Invalid settings section name \"" + section + "\"");
  if (key.empty() || HasLineBreak(key) || key.find('=') != std::string::npos || Trim(key) != key || IsComment(key) ||
      key[0] == '[')
    throw Error("Invalid settings key name \"" + key + "\"");
  // A line break would start a new line that reads as something else.
  if (HasLineBreak(value)) throw Error("Settings value for " + section + "/" + key + " cannot hold a line break");
}

std::string ReadIfThere(FileSystem& files, const std::string& path) {
  try {
    return ReadWholeFile(files, path);
  } catch (const InOutError&) {
    return {};
  }
}

// The folder of the settings file could not be made. A file standing where
// one of its folders should be is said as such: the system's word for it
// would be "File not found", which sends the user looking for the wrong thing.
[[noreturn]] void ThrowFolderError(FileSystem& files, const std::string& path, const std::string& folder,
                                   const FileError& error) {
  // Checks each prefix from the first component to the whole path; starting at 1 skips a leading
  // '/'. For "/a/b/c": "/a", "/a/b", then "/a/b/c".
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string partial = folder.substr(0, end);
    const EntryKind kind = files.KindOf(partial);
    if (kind != EntryKind::None && kind != EntryKind::Folder)
      throw Error("Cannot save settings file " + path + ": " + partial + " is a file, not a folder");
    if (end == std::string::npos) break;
  }
  // Reached when every prefix is a folder or missing.
  throw Error("Cannot save settings file " + path + ": cannot create the folder " + folder + ": " +
              error.SystemMessage());
}

}  // namespace

IniFile::IniFile(std::string path, FileSystem& files) : path_(std::move(path)), files_(files) {
  const std::string content = ReadIfThere(files_, path_);
  size_t start = 0;
  while (start < content.size()) {
    const auto nl = content.find('\n', start);
    if (nl == std::string::npos) {
      lines_.push_back({content.substr(start), ""});
      break;
    }
    // Only "\r\n" and "\n" end lines; a lone '\r' stays in the text.
    const bool crlf = nl > start && content[nl - 1] == '\r';
    const size_t text_end = crlf ? nl - 1 : nl;
    lines_.push_back({content.substr(start, text_end - start), crlf ? "\r\n" : "\n"});
    start = nl + 1;
  }
  // Lines this object adds follow the file's own convention.
  for (const auto& line : lines_)
    if (!line.end.empty()) {
      // The first line that has an end sets the convention; with none, line_end_ keeps its initial
      // value.
      line_end_ = line.end;
      break;
    }
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& fallback) const {
  const Location where = Locate(lines_, section, key);
  return where.key ? where.value : fallback;
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const {
  const Location where = Locate(lines_, section, key);
  int32_t value = 0;
  // A present key whose value does not parse also gives the fallback.
  if (where.key && ParseIniInteger(where.value, value)) return value;
  return fallback;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  CheckWritable(section, key, value);
  std::vector<Line> lines = WithValue(section, key, value);
  // Saved before lines_ is assigned, so a throwing save leaves the object as it was.
  Save(lines);
  lines_ = std::move(lines);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

std::vector<IniFile::Line> IniFile::WithValue(const std::string& section, const std::string& key,
                                              const std::string& value) const {
  std::vector<Line> lines = lines_;
  const Location where = Locate(lines, section, key);
  const std::string text = key + "=" + value;
  if (where.key) {
    // Keep the line's own indentation and line end.
    const std::string& old = lines[*where.key].text;
    // The set holds the mark's bytes too, so the first line keeps its mark; npos means the line is
    // all blanks and mark bytes.
    const auto indent = old.find_first_not_of(std::string(kBlanks) + kByteOrderMark);
    lines[*where.key].text = old.substr(0, indent == std::string::npos ? 0 : indent) + text;
    return lines;
  }
  // A final line without an end gets one, so the new line does not join onto it.
  if (!lines.empty() && lines.back().end.empty()) lines.back().end = line_end_;
  if (where.section) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(where.insert_at), Line{text, line_end_});
    return lines;
  }
  // A new section is set off by a blank line unless the file is empty or ends with a blank line.
  if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back({"", line_end_});
  lines.push_back({"[" + section + "]", line_end_});
  lines.push_back({text, line_end_});
  return lines;
}

void IniFile::Save(const std::vector<Line>& lines) const {
  std::string content;
  for (const auto& line : lines) content += line.text + line.end;
  // Written beside the file and renamed over it, so a failed save never
  // leaves a half-written settings file.
  const std::string folder = ParentFolder(path_);
  try {
    // The folder must exist before the temporary file can be made beside the settings file.
    CreateFolders(files_, folder);
  } catch (const FileError& e) {
    ThrowFolderError(files_, path_, folder, e);
  }
  try {
    ReplaceFileWith(files_, path_, content);
  } catch (const FileError& e) {
    // The file layer's failure is reworded to name the settings file.
    throw Error("Cannot save settings file " + path_ + ": " + e.SystemMessage());
  }
}

// Accepts an optional sign, then decimal digits, or hexadecimal after "$" or "0x"; "-$1F" gives
// -31. Surrounding blanks are trimmed.
bool ParseIniInteger(const std::string& text, int32_t& value) {
  const std::string s = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Empty text, or a sign or prefix with no digits after it, is refused.
  if (i >= s.size()) return false;
  int64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    magnitude = magnitude * base + digit;
    // Stops once the magnitude passes 2^31, so it never overflows; exactly 2^31 passes so
    // "-2147483648" is accepted, and "2147483648" is refused by the range check below.
    if (magnitude > int64_t{1} << 31) return false;
  }
  const int64_t result = negative ? -magnitude : magnitude;
  if (result > INT32_MAX || result < INT32_MIN) return false;
  value = static_cast<int32_t>(result);
  return true;
}

}  // namespace rav
