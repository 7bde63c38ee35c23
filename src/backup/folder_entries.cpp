/*
 * Filters a folder's listing by a case-insensitive wildcard mask, dropping dot-names and unwanted
 * kinds while keeping the file system's order.
 */
#include "backup/folder_entries.h"

#include "platform/errors.h"

namespace rav {

namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// For example, "*.t*" against "oak.TAV": the first star absorbs "oak" by back-tracking until "."
// matches, then "t" matches "T", and the last star takes "AV".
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
  // Stars left at the end of the mask match the empty rest of the name.
  return m == mask.size();
}

// Plain files always pass and folders pass only with FilesAndFolders; any other kind, links
// included, never passes.
bool KindWanted(EntryKind kind, EntryKinds kinds) {
  if (kind == EntryKind::File) return true;
  return kinds == EntryKinds::FilesAndFolders && kind == EntryKind::Folder;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) { return MaskMatchesFrom(name, mask); }

bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

std::vector<std::string> ListFolder(const std::string& folder, std::string_view mask, EntryKinds kinds,
                                    FileSystem& files) {
  std::vector<FolderEntry> entries;
  try {
    entries = files.List(folder);
  } catch (const InOutError&) {
    return {};
  }
  std::vector<std::string> names;
  for (FolderEntry& entry : entries) {
    if (IsHiddenName(entry.Name) || !MatchesMask(entry.Name, mask) || !KindWanted(entry.Kind, kinds)) continue;
    names.push_back(std::move(entry.Name));
  }
  return names;
}

}  // namespace rav
