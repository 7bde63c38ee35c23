#pragma once
// The file system of one reorganise or resize run. Each of the run's files
// is found whatever its letter case, which asks for its folder's listing:
// many times per record type. Within a run a folder changes only through
// the run's own creates, moves and removes, which pass through here and
// drop the listings of the folders they touch, so a name is never looked
// up in a listing older than the last change to its folder.
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/folder_listings.h"

namespace rav {

class RunListings : public FileSystem {
 public:
  explicit RunListings(FileSystem& files) : files_(files), listings_(files) {}

  File Open(const std::string& path, OpenMode mode) override;
  EntryKind KindOf(const std::string& path) override { return files_.KindOf(path); }
  std::vector<FolderEntry> List(const std::string& folder) override { return listings_.List(folder); }
  void Rename(const std::string& from, const std::string& to) override;
  void RenameNew(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  void CreateFolder(const std::string& path) override;
  void RemoveFolder(const std::string& path) override;
  void FlushFolder(const std::string& path) override { files_.FlushFolder(path); }
  FileTime Modified(const std::string& path) override { return files_.Modified(path); }
  void SetModified(const std::string& path, FileTime time) override { files_.SetModified(path, time); }

 private:
  // Drops the listings that a change at each of Paths makes stale, whether
  // or not Change succeeds.
  template <typename Change>
  void Changing(const std::vector<std::string>& paths, Change change);

  FileSystem& files_;
  FolderListings listings_;
};

}  // namespace rav
