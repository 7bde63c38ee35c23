// Names that reach the previous version from control.ged are outside
// input: one that climbs out of the folder must never move or delete a
// file there.
#include <gtest/gtest.h>

#include <filesystem>

#include "maintenance/previous_version.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

TEST(PreviousVersionPaths, ANameThatLeavesTheFolderIsNeverTouched) {
  for (const bool restore : {false, true}) {
    TempFolder tmp;
    const fs::path db = tmp / "oak.tav";
    fs::create_directories(db / "rvk$bk");
    for (const char* ext : {".dat", ".ind", ".spc"}) {
      WriteFileBytes(tmp / (std::string("victim") + ext), "keep");
      WriteFileBytes(db / "rvk$bk" / (std::string("Person") + ext), "old");
    }
    TPreviousVersion prev(db.string(), {"Person", "../../victim", "..\\victim"}, SystemFiles());
    EXPECT_EQ(prev.Status().status, PrevStatus::Complete);
    if (restore)
      prev.Restore();
    else
      prev.Purge();
    for (const char* ext : {".dat", ".ind", ".spc"})
      EXPECT_EQ(ReadFileBytes(tmp / (std::string("victim") + ext)), "keep");
    EXPECT_EQ(fs::exists(db / "Person.dat"), restore);
  }
}

}  // namespace
}  // namespace rav::test
