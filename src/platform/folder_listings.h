#pragma once
// Folder listings kept for many look-ups of names whatever their letter
// case: a restore of thousands of files looks each one up in its folder, a
// reorganise each of its files many times per record type. A folder is
// listed once, on the first look-up, and that listing answers until Forget
// drops it; whoever changes a folder while its listing is kept, and needs
// the change seen, tells Forget. One look-up alone is FindName.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace rav {

class FolderListings {
 public:
  explicit FolderListings(FileSystem& files) : files_(files) {}
  FolderListings(const FolderListings&) = delete;
  FolderListings& operator=(const FolderListings&) = delete;

  // The entries of Folder, as FileSystem::List gives them. A listing that
  // fails throws, and is not kept.
  std::vector<FolderEntry> List(const std::string& folder);

  // The name under which Name exists in Folder, ignoring letter case, or
  // nothing; nothing too when Folder does not exist or is no folder, which
  // is not kept, so a folder made afterwards is seen. Two entries that
  // differ only in letter case are an error that names both: the program
  // cannot tell which one is meant.
  std::optional<std::string> Find(const std::string& folder, const std::string& name);
  // Folder joined with the name found, or with Name itself when nothing of
  // that name is there.
  std::string PathOf(const std::string& folder, const std::string& name);

  // Drops every listing that a change at Path (a file or a folder made,
  // moved or removed there) makes stale: that of the folder holding Path,
  // and those of Path and of every folder below it. "db", "db/" and "db/."
  // are one folder.
  void Forget(const std::string& path);

 private:
  struct Listing {
    std::vector<FolderEntry> entries;
    // The names of each folded spelling, in the folder's order.
    std::unordered_map<std::string, std::vector<std::string>> byFoldedName;
  };

  // Throws as FileSystem::List does.
  std::shared_ptr<const Listing> Listed(const std::string& folder);

  FileSystem& files_;
  std::mutex lock_;                                                 // the rebuild flushes and opens from worker threads
  std::map<std::string, std::shared_ptr<const Listing>> listings_;  // by folder, as normalised
  uint64_t changes_ = 0;                                            // Forget calls so far
};

}  // namespace rav
