#include "platform/folder_listings.h"

#include <cerrno>
#include <filesystem>

#include "platform/errors.h"
#include "platform/path.h"

namespace rav {

namespace {

// One key for every spelling of a folder's path: "db", "db/" and "db/."
// are one folder. The path crosses as UTF-8 both ways: Windows would read a
// plain string in its own code page, and two folders whose names it cannot
// hold would share one key.
std::string Key(const std::string& path) {
  std::filesystem::path normal = FileSystemPath(path).lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return Utf8Path(normal);
}

bool Within(const std::string& key, const std::string& folder) {
  if (key.size() < folder.size() || key.compare(0, folder.size(), folder) != 0) return false;
  if (key.size() == folder.size()) return true;
  return IsPathSeparator(key[folder.size()]);
}

}  // namespace

std::vector<FolderEntry> FolderListings::List(const std::string& folder) { return Listed(folder)->entries; }

std::optional<std::string> FolderListings::Find(const std::string& folder, const std::string& name) {
  std::shared_ptr<const Listing> listing;
  try {
    listing = Listed(folder);
  } catch (const FileError& e) {
    if (e.Code() == ENOENT || e.Code() == ENOTDIR) return std::nullopt;
    throw;
  }
  const auto found = listing->byFoldedName.find(FoldedCase(name));
  if (found == listing->byFoldedName.end()) return std::nullopt;
  const std::vector<std::string>& names = found->second;
  if (names.size() > 1)
    throw Error("\"" + names[0] + "\" and \"" + names[1] + "\" differ only in letter case (" + folder + ")");
  return names[0];
}

std::string FolderListings::PathOf(const std::string& folder, const std::string& name) {
  return JoinPath(folder, Find(folder, name).value_or(name));
}

void FolderListings::Forget(const std::string& path) {
  const std::string changed = Key(path);
  const std::string folder = Key(Utf8Path(FileSystemPath(changed).parent_path()));
  std::lock_guard<std::mutex> hold(lock_);
  ++changes_;
  for (auto it = listings_.begin(); it != listings_.end();) {
    const bool stale = it->first == folder || Within(it->first, changed) ||
                       // A bare name lies in the current folder.
                       (folder.empty() && it->first == ".");
    it = stale ? listings_.erase(it) : std::next(it);
  }
}

std::shared_ptr<const FolderListings::Listing> FolderListings::Listed(const std::string& folder) {
  const std::string key = Key(folder);
  uint64_t changesBefore = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = listings_.find(key);
    if (found != listings_.end()) return found->second;
    changesBefore = changes_;
  }
  // Listed without the lock, so that a large folder holds up no one; a
  // change told meanwhile may have come too late for this listing, which
  // then answers this once and is not kept.
  auto listing = std::make_shared<Listing>();
  listing->entries = files_.List(folder);
  for (const FolderEntry& entry : listing->entries) listing->byFoldedName[FoldedCase(entry.Name)].push_back(entry.Name);
  std::lock_guard<std::mutex> hold(lock_);
  if (changes_ == changesBefore) listings_[key] = listing;
  return listing;
}

}  // namespace rav
