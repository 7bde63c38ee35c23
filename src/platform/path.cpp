#include "platform/path.h"

namespace rav {

namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The separator of built paths on this platform.
constexpr char kSeparator = '/';

size_t EndWithoutSeparators(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == kSeparator) --end;
  return end;
}

}  // namespace

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == kSeparator) return folder + name;
  return folder + kSeparator + name;
}

std::string LastComponent(const std::string& path) {
  const size_t end = EndWithoutSeparators(path);
  size_t start = end;
  while (start > 0 && path[start - 1] != kSeparator) --start;
  return path.substr(start, end - start);
}

std::string ParentFolder(const std::string& path) {
  const size_t end = EndWithoutSeparators(path);
  const size_t slash = end == 0 ? std::string::npos : path.find_last_of(kSeparator, end - 1);
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsAbsolutePath(const std::string& path) { return FileSystemPath(path).is_absolute(); }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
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
