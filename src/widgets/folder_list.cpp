#include "widgets/folder_list.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/errors.h"
#include "platform/path.h"
#include "platform/process_info.h"

namespace rav::dirlist {

namespace {

namespace fs = std::filesystem;

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
  });
  if (less) return true;
  const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
    return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
  });
  // Names equal but for case keep a fixed order among themselves.
  return !greater && a < b;
}

std::vector<std::string> Components(const std::string& folder_path) {
  std::vector<std::string> parts;
  size_t start = 1;
  while (start < folder_path.size()) {
    const auto slash = folder_path.find('/', start);
    const auto end = slash == std::string::npos ? folder_path.size() : slash;
    if (end > start) parts.push_back(folder_path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

[[noreturn]] void ThrowCannotOpen(const std::string& folder, int err) {
  throw InOutError("Cannot open folder " + folder + ": " + InOutError::FromErrno(err).what());
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

FolderListing BuildFolderListing(const std::string& folder_path, const std::vector<std::string>& subfolders) {
  FolderListing listing;
  const std::vector<std::string> parts = Components(folder_path);
  listing.items.push_back({"/", parts.empty() ? FolderRole::Current : FolderRole::Ancestor});
  for (size_t i = 0; i < parts.size(); ++i)
    listing.items.push_back({parts[i], i + 1 == parts.size() ? FolderRole::Current : FolderRole::Ancestor});
  listing.current_index = static_cast<int>(listing.items.size()) - 1;
  for (const auto& name : subfolders) listing.items.push_back({name, FolderRole::Subfolder});
  return listing;
}

std::string ItemFolder(const FolderListing& listing, const std::string& folder_path, int index) {
  if (index < 0 || index >= static_cast<int>(listing.items.size())) return "";
  const FolderItem& item = listing.items[static_cast<size_t>(index)];
  if (item.role == FolderRole::Subfolder) return JoinPath(folder_path, item.text);
  if (index == listing.current_index) return folder_path;
  if (index == 0) return "/";
  std::string path;
  for (int i = 1; i <= index; ++i) path += "/" + listing.items[static_cast<size_t>(i)].text;
  return path;
}

std::vector<std::string> ListSubfolders(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    if (name.empty() || name[0] == '.' || !it->is_directory(type_ec)) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}

int FolderDepth(const std::string& path) { return static_cast<int>(std::count(path.begin(), path.end(), '/')); }

std::string ResolveFolder(const std::string& current, const std::string& requested) {
  std::string text = requested;
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  fs::path target = fs::path(text).is_absolute() ? fs::path(text) : fs::path(current) / text;

  // A file, or a pattern, names the folder that holds it.
  std::error_code ec;
  const std::string last = target.filename().string();
  if (!last.empty() && (HasWildcard(last) || (fs::exists(target, ec) && !fs::is_directory(target, ec))))
    target = target.parent_path();

  const fs::file_status status = fs::status(target, ec);
  if (ec || !fs::exists(status)) ThrowCannotOpen(target.string(), ENOENT);
  if (!fs::is_directory(status)) ThrowCannotOpen(target.string(), ENOTDIR);
  if (const int refusal = FolderEntryRefusal(target.string())) ThrowCannotOpen(target.string(), refusal);
  const fs::path real = fs::canonical(target, ec);
  if (ec) ThrowCannotOpen(target.string(), ec.value());
  return real.string();
}

}  // namespace rav::dirlist
