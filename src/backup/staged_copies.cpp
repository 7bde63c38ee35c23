#include "backup/staged_copies.h"

#include "platform/errors.h"
#include "platform/path.h"

namespace rav {

std::string StagedPathOf(const std::string& path) { return path + kStagedSuffix; }

void ClearStagedCopies(const std::string& folder, FileSystem& files) {
  const std::string suffix = kStagedSuffix;
  for (const FolderEntry& entry : files.List(folder)) {
    if (entry.Kind != EntryKind::File || entry.Name.size() <= suffix.size() || !entry.Name.ends_with(suffix)) continue;
    try {
      files.Remove(JoinPath(folder, entry.Name));
    } catch (const FileError&) {
      // Left for the next restore, which replaces it.
    }
  }
}

}  // namespace rav
