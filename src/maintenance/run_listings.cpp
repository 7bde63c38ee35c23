#include "maintenance/run_listings.h"

#include <filesystem>

#include "platform/path.h"

namespace rav {

namespace {

// One key for every spelling of a folder's path that the run may use:
// "db", "db/" and "db/." are one folder. The path crosses as UTF-8 both
// ways: Windows would read a plain string in its own code page, and two
// folders whose names it cannot hold would share one key.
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

File RunListings::Open(const std::string& path, OpenMode mode) {
  if (mode == OpenMode::Read || mode == OpenMode::ReadWrite) return files_.Open(path, mode);
  File file;
  Changing({path}, [&] { file = files_.Open(path, mode); });
  return file;
}

std::vector<FolderEntry> RunListings::List(const std::string& folder) {
  const std::string key = Key(folder);
  {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = listings_.find(key);
    if (found != listings_.end()) return found->second;
  }
  std::vector<FolderEntry> entries = files_.List(folder);
  std::lock_guard<std::mutex> hold(lock_);
  listings_[key] = entries;
  return entries;
}

void RunListings::Rename(const std::string& from, const std::string& to) {
  Changing({from, to}, [&] { files_.Rename(from, to); });
}

void RunListings::RenameNew(const std::string& from, const std::string& to) {
  Changing({from, to}, [&] { files_.RenameNew(from, to); });
}

void RunListings::Remove(const std::string& path) {
  Changing({path}, [&] { files_.Remove(path); });
}

void RunListings::CreateFolder(const std::string& path) {
  Changing({path}, [&] { files_.CreateFolder(path); });
}

void RunListings::RemoveFolder(const std::string& path) {
  Changing({path}, [&] { files_.RemoveFolder(path); });
}

template <typename Change>
void RunListings::Changing(const std::vector<std::string>& paths, Change change) {
  try {
    change();
  } catch (...) {
    for (const std::string& path : paths) Forget(path);
    throw;
  }
  for (const std::string& path : paths) Forget(path);
}

void RunListings::Forget(const std::string& path) {
  const std::string changed = Key(path);
  const std::string folder = Key(Utf8Path(FileSystemPath(changed).parent_path()));
  std::lock_guard<std::mutex> hold(lock_);
  for (auto it = listings_.begin(); it != listings_.end();) {
    const bool stale = it->first == folder || Within(it->first, changed) ||
                       // A bare name lies in the current folder.
                       (folder.empty() && it->first == ".");
    it = stale ? listings_.erase(it) : std::next(it);
  }
}

}  // namespace rav
