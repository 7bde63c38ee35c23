#pragma once
#include <string>
#include <vector>

#include "support/failing_file_system.h"

namespace rav::test {

// The system's files, counting the folder listings that reach them: what a
// listing cache is for is fewer of these.
class CountedListings : public FailingFileSystem {
 public:
  int listings = 0;
  std::vector<FolderEntry> List(const std::string& folder) override {
    ++listings;
    return FailingFileSystem::List(folder);
  }
};

}  // namespace rav::test
