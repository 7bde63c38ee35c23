// A deleted archive goes to the Recycle Bin of its drive, whatever its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/trash.h"

namespace rav {
namespace {

namespace fs = std::filesystem;

// Going through u8string passes non-ASCII names on as UTF-8 bytes rather than in a local code
// page.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

TEST(WindowsTrash, AFileOnAFixedDriveGoesToTheRecycleBin) {
  const fs::path folder = fs::temp_directory_path() / "ravkit-recycle-test";
  // Removing the folder first clears anything left behind by an earlier run.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The second name holds non-ASCII bytes, so the UTF-8 conversion above is exercised.
  for (const char* name : {"oak-2026-12-17.zip", "\xC3\x98rsted-2026-12-17.zip"}) {
    SCOPED_TRACE(name);
    const fs::path file = folder / FromUtf8(name);
    std::ofstream(file) << "PK";
    const TrashResult result = MoveToTrash(Utf8(file));
    EXPECT_TRUE(result.Moved) << result.Reason;
    EXPECT_EQ(result.TrashedAs, "the Recycle Bin");
    EXPECT_FALSE(fs::exists(file));
  }
  fs::remove_all(folder);
}

// The file is removed first, so MoveToTrash is always handed a path that does not exist.
TEST(WindowsTrash, AMissingFileIsNotReportedAsMoved) {
  const fs::path file = fs::temp_directory_path() / "ravkit-recycle-missing.zip";
  fs::remove(file);
  EXPECT_FALSE(MoveToTrash(Utf8(file)).Moved);
}

}  // namespace
}  // namespace rav
