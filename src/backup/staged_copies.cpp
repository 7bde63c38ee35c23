/*
 * Finds and removes staged copies, plain files whose names end in the staged suffix, directly in
 * one folder; HasStagedCopies stops at the first one found.
 */
#include "backup/staged_copies.h"

#include "platform/errors.h"
#include "platform/path.h"

namespace rav {

std::string StagedPathOf(const std::string& path) { return path + kStagedSuffix; }

namespace {

bool IsStagedCopy(const FolderEntry& entry) {
  const std::string_view suffix = kStagedSuffix;
  // The name must be longer than the suffix, so a file named just ".rs$" counts as no staged copy.
  return entry.Kind == EntryKind::File && entry.Name.size() > suffix.size() && entry.Name.ends_with(suffix);
}

}  // namespace

bool HasStagedCopies(const std::string& folder, FileSystem& files) {
  for (const FolderEntry& entry : files.List(folder))
    if (IsStagedCopy(entry)) return true;
  return false;
}

void ClearStagedCopies(const std::string& folder, FileSystem& files) {
  for (const FolderEntry& entry : files.List(folder)) {
    if (!IsStagedCopy(entry)) continue;
    try {
      files.Remove(JoinPath(folder, entry.Name));
    } catch (const FileError&) {
      // Left for the next restore, which replaces it.
    }
  }
}

}  // namespace rav
