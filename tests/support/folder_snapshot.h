#pragma once
// What a folder holds, taken down so that a test can prove an operation
// left it as it was, or name what changed.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rav::test {

using Snapshot = std::map<std::string, std::string>;

// Every file below Folder with its bytes, and every folder (its name with
// a trailing "/"), by path relative to Folder.
Snapshot FolderSnapshot(const std::filesystem::path& folder);

// The paths whose presence or bytes differ between two snapshots: those of
// A that B lacks or holds other bytes for, then those only B holds.
std::vector<std::string> Differences(const Snapshot& a, const Snapshot& b);

// Every name directly in Folder.
std::set<std::string> NamesIn(const std::filesystem::path& folder);

}  // namespace rav::test
