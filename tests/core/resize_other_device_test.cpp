// A resize into a folder on another POSIX file system (/dev/shm, a memory
// file system), where the system cannot rename across.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "maintenance/reorganise_run.h"
#include "maintenance_fixture.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

// The new folder may lie on another file system, where files cannot be
// renamed into it: they are copied and flushed there instead.
TEST(Resize, IntoAnotherFileSystem) {
  std::error_code ec;
  TempFolder tmp;
  std::string pattern = "/dev/shm/ravtest-XXXXXX";
  if (!fs::is_directory("/dev/shm", ec) || !mkdtemp(pattern.data())) GTEST_SKIP() << "no /dev/shm";
  const fs::path other = pattern;
  struct stat a {
  }, b{};
  if (::stat(tmp.Path().c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    fs::remove_all(other, ec);
    GTEST_SKIP() << "/dev/shm is on the same file system";
  }
  const fs::path folder = ThreeTypes().Write(tmp.Path());
  TDatabaseState state = ScannedState(folder);
  FileSystem& ops = SystemFiles();
  ScriptedPrompter prompter;
  const RunOutcome outcome = ResizeInto(state, 2, (other / "oak.tvh").string(), ops, prompter);
  EXPECT_TRUE(outcome.ok) << prompter.Transcript();
  EXPECT_TRUE(TemporariesIn(folder).empty());
  const TDatabaseState resized = ScannedState(other / "oak.tvh");
  EXPECT_FALSE(resized.HasErrors);
  EXPECT_EQ(resized.RecordCount(0), 3);
  fs::remove_all(other, ec);
}

}  // namespace
}  // namespace rav::test
