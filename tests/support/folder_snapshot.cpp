/*
 * Records a folder tree as a map from relative path to bytes, which Differences compares key by
 * key; NamesIn looks one level deep only.
 */
#include "support/folder_snapshot.h"

#include <fstream>
#include <sstream>

namespace rav::test {

namespace fs = std::filesystem;

Snapshot FolderSnapshot(const fs::path& folder) {
  Snapshot contents;
  std::error_code ec;
  // An error while opening or walking the tree ends the walk quietly and leaves a partial
  // snapshot.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string relative = fs::relative(it->path(), folder).generic_string();
    if (it->is_directory()) {
      // A folder maps to empty bytes under a trailing slash, so an empty folder still shows.
      contents[relative + "/"] = "";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      contents[relative] = bytes.str();
    }
  }
  return contents;
}

std::vector<std::string> Differences(const Snapshot& a, const Snapshot& b) {
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : a)
    if (!b.count(path) || b.at(path) != bytes) paths.push_back(path);
  for (const auto& [path, bytes] : b)
    if (!a.count(path)) paths.push_back(path);
  return paths;
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace rav::test
