#include "backup/folder_entries.h"

#include <filesystem>

namespace rav {

namespace fs = std::filesystem;

namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool MaskMatchesFrom(std::string_view name, std::string_view mask) {
  // Iterative wildcard match with one back-tracking point per "*".
  size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool KindWanted(const fs::directory_entry& entry, EntryKinds kinds) {
  std::error_code ec;
  const fs::file_status status = entry.symlink_status(ec);
  if (ec) return false;
  if (fs::is_regular_file(status)) return true;
  return kinds == EntryKinds::FilesAndFolders && fs::is_directory(status);
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) { return MaskMatchesFrom(name, mask); }

bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

std::vector<std::string> ListFolder(const std::string& folder, std::string_view mask, EntryKinds kinds) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return names;
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    if (IsHiddenName(name) || !MatchesMask(name, mask) || !KindWanted(entry, kinds)) continue;
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace rav
