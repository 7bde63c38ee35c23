/*
 * Splits and joins paths as plain text with the platform's separators and roots, and reaches
 * std::filesystem only through UTF-8 conversions. RootLength and EndWithoutSeparators bound every
 * trim and component search, so a root such as "/" or "C:\" is never cut.
 */
#include "platform/path.h"

#include <system_error>

#include "platform/errors.h"

namespace rav {

namespace {

// Only a to z change; bytes of multibyte UTF-8 sequences are 0x80 or above and pass unchanged.
char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

#ifdef _WIN32
// Windows takes either separator in a path and builds with the backslash.
constexpr char kSeparator = '\\';
bool SeparatesHere(char c) { return c == '/' || c == '\\'; }

// "C:\", "C:", "\\server\share\" or a lone separator.
size_t RootLength(const std::string& path) {
  // A drive: "C:\x" gives 3, while "C:x", relative to that drive's current folder, gives 2.
  if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && SeparatesHere(path[2]) ? 3 : 2;
  if (path.size() >= 2 && SeparatesHere(path[0]) && SeparatesHere(path[1])) {
    // For "\\server\share\dir" the loop skips the server and share names with the separator after
    // each, so the root is "\\server\share\", 15 characters.
    size_t end = 2;
    for (int part = 0; part < 2 && end < path.size(); ++part) {
      while (end < path.size() && !SeparatesHere(path[end])) ++end;
      if (end < path.size()) ++end;
    }
    return end;
  }
  return !path.empty() && SeparatesHere(path[0]) ? 1 : 0;
}
#else
constexpr char kSeparator = '/';
bool SeparatesHere(char c) { return c == '/'; }
size_t RootLength(const std::string& path) { return !path.empty() && path[0] == '/' ? 1 : 0; }
#endif

size_t EndWithoutSeparators(const std::string& path, size_t root) {
  size_t end = path.size();
  while (end > root && end > 1 && SeparatesHere(path[end - 1])) --end;
  return end;
}

}  // namespace

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (SeparatesHere(folder.back())) return folder + name;
  return folder + kSeparator + name;
}

std::string LastComponent(const std::string& path) {
  const size_t root = RootLength(path);
  const size_t end = EndWithoutSeparators(path, root);
  size_t start = end;
  while (start > root && !SeparatesHere(path[start - 1])) --start;
  return path.substr(start, end - start);
}

std::string ParentFolder(const std::string& path) {
  const size_t root = RootLength(path);
  size_t end = EndWithoutSeparators(path, root);
  while (end > root && !SeparatesHere(path[end - 1])) --end;
  while (end > root && SeparatesHere(path[end - 1])) --end;
  return path.substr(0, end);
}

std::string WithoutTrailingSeparators(const std::string& path) {
  return path.substr(0, EndWithoutSeparators(path, RootLength(path)));
}

bool IsAbsolutePath(const std::string& path) { return FileSystemPath(path).is_absolute(); }

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(FileSystemPath(path), ec);
  if (ec) throw FileError(ec.value(), path);
  // lexically_normal resolves "." and ".." without touching the disk, so "x/../y" becomes the
  // current folder joined with "y".
  return Utf8Path(absolute.lexically_normal());
}

std::string CurrentFolder() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string() : Utf8Path(here);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

std::string FoldedCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (IsPathSeparator(c) || c == ':' || c == '\0') return false;
  return true;
}

std::filesystem::path FileSystemPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace rav
