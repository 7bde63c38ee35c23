/*
 * Checks two file actions against the real file system in a fresh TempFolder each time. A
 * CopyFileReplacing that fails, whether the source is missing or is a folder, must throw
 * InOutError and leave the target's bytes as they were. MoveNew must refuse to move onto an
 * existing entry, and across two file systems it must carry a whole tree, with nested folders and
 * modification times, and remove the source.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "backup_fixture.h"
#include "platform/errors.h"
#include "platform/file_actions.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

TEST(CopyFileReplacing, AFailedCopyLeavesTheTargetAsItWas) {
  TempFolder tmp;
  test::WriteFileBytes(tmp / "target", "kept");
  EXPECT_THROW(CopyFileReplacing(SystemFiles(), (tmp / "missing").string(), (tmp / "target").string()), InOutError);
  fs::create_directory(tmp / "folder");
  EXPECT_THROW(CopyFileReplacing(SystemFiles(), (tmp / "folder").string(), (tmp / "target").string()), InOutError);
  EXPECT_EQ(test::ReadFileBytes(tmp / "target"), "kept");
  // Two entries, target and folder: a third would be something the failed copies left beside the
  // target.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), fs::directory_iterator()), 2);
}

TEST(MoveNew, NeverReplacesAnExistingEntry) {
  TempFolder tmp;
  fs::create_directories(tmp / "from" / "sub");
  fs::create_directories(tmp / "to");
  // The target exists, though empty, so MoveNew throws rather than merge or replace, and the
  // source tree stays whole.
  EXPECT_THROW(MoveNew(SystemFiles(), (tmp / "from").string(), (tmp / "to").string()), InOutError);
  EXPECT_TRUE(fs::exists(tmp / "from" / "sub"));
  EXPECT_TRUE(fs::is_empty(tmp / "to"));
}

// The command line extracts under the system's temporary folder, which may
// be another file system than the data folder: the move becomes a copy.
TEST(MoveNew, CopiesATreeAcrossFileSystemsKeepingTimes) {
  TempFolder tmp;
  std::string pattern = "/dev/shm/ravtest-XXXXXX";
  struct stat shm {
  }, here{};
  // The test runs only where /dev/shm is on another device than the temp folder (st_dev differs);
  // mkdtemp fills in the XXXXXX in place, so pattern then names the folder it made.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(tmp.Path().c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
      !::mkdtemp(pattern.data()))
    GTEST_SKIP() << "no second file system to move from";
  const fs::path other = pattern;
  fs::create_directories(other / "oak.tav" / "rvk$bk");
  test::WriteFileBytes(other / "oak.tav" / "Person.dat", "data");
  test::WriteFileBytes(other / "oak.tav" / "rvk$bk" / "flag", "");
  test::SetModTime(other / "oak.tav" / "Person.dat", 1500000000);

  MoveNew(SystemFiles(), (other / "oak.tav").string(), (tmp / "oak.tav").string());
  EXPECT_EQ(test::FolderContents(tmp / "oak.tav"),
            (std::map<std::string, std::string>{{"Person.dat", "data"}, {"rvk$bk/flag", ""}}));
  // The time set on the source must arrive exactly, even though the move became a copy.
  EXPECT_EQ(test::ModTime(tmp / "oak.tav" / "Person.dat"), 1500000000);
  EXPECT_FALSE(fs::exists(other / "oak.tav"));
  fs::create_directories(other / "oak.tav");
  // The target now exists, so a second source of the same name cannot move onto it.
  EXPECT_THROW(MoveNew(SystemFiles(), (other / "oak.tav").string(), (tmp / "oak.tav").string()), InOutError);
  fs::remove_all(other);
}

}  // namespace
}  // namespace rav
