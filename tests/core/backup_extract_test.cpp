/*
 * Tests ExtractArchive on archives that BuildArchive writes into a temporary folder: separators
 * and times, replacement of old files, names escaping the folder, link and device entries, links
 * already in the folder, and damaged or missing archives. FaultOf turns an ArchiveError into its
 * message, or "extracted" when none is thrown. Most faulty cases also check that the Temp folder
 * stayed empty, which shows extraction is refused before any file is written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backup/archive_extract.h"
#include "backup_fixture.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::ArchiveEntry;
using test::BuildArchive;
using test::TempFolder;

// fs::is_empty throws when the folder does not exist.
bool IsEmptyFolder(const fs::path& folder) { return fs::is_empty(folder); }

std::string FaultOf(const fs::path& archive, const fs::path& folder) {
  try {
    ExtractArchive(archive.string(), folder.string());
  } catch (const ArchiveError& e) {
    return e.what();
  }
  return "extracted";
}

TEST(ExtractArchive, WritesFoldersFromEitherSeparatorWithEntryTimes) {
  TempFolder tmp;
  fs::create_directory(tmp / "Temp");
  // The first entry carries a modification time of 1600000000, which is checked on the written
  // file. "oak.tav/empty/" is a folder entry with no files.
  BuildArchive(tmp / "a.zip", {{"oak.tav\\control.ged", "ged", false, 0, false, 1600000000},
                               {"oak.tav/sub\\deep/file.dat", "deep"},
                               {"oak.tav/empty/", "", true},
                               {"./elm.tav//lists.dat", "lists"}});
  const std::vector<std::string> top = ExtractArchive((tmp / "a.zip").string(), (tmp / "Temp").string());
  // Top-level folders come back in order of first appearance. The leading "./" and doubled
  // separators of elm.tav's entry collapse away.
  EXPECT_EQ(top, (std::vector<std::string>{"oak.tav", "elm.tav"}));
  EXPECT_EQ(
      test::FolderContents(tmp / "Temp"),
      (std::map<std::string, std::string>{
          {"elm.tav/lists.dat", "lists"}, {"oak.tav/control.ged", "ged"}, {"oak.tav/sub/deep/file.dat", "deep"}}));
  EXPECT_TRUE(fs::is_directory(tmp / "Temp" / "oak.tav" / "empty"));
  EXPECT_EQ(test::ModTime(tmp / "Temp" / "oak.tav" / "control.ged"), 1600000000);
}

TEST(ExtractArchive, ReplacesFilesOfTheSameName) {
  TempFolder tmp;
  fs::create_directories(tmp / "Temp" / "oak.tav");
  // The old file is longer than the new contents, so the equality check shows it was replaced
  // whole, with no old bytes left at the end.
  test::WriteFileBytes(tmp / "Temp" / "oak.tav" / "control.ged", "old and longer");
  BuildArchive(tmp / "a.zip", {{"oak.tav\\control.ged", "new"}});
  ExtractArchive((tmp / "a.zip").string(), (tmp / "Temp").string());
  EXPECT_EQ(test::ReadFileBytes(tmp / "Temp" / "oak.tav" / "control.ged"), "new");
}

TEST(ExtractArchive, NamesThatLeaveTheFolderMakeTheArchiveFaultyBeforeAnythingIsWritten) {
  // Each name is absolute, drive-based or climbs with "..". "oak.tav/../x" is refused even though
  // it ends inside the folder.
  const char* hostile[] = {"../evil", "oak.tav/../../evil", "oak.tav\\..\\..\\evil", "/tmp/evil", "\\evil", "C:\\evil",
                           "c:evil",  "oak.tav/../x",       "oak.tav/sub/../..",     ".."};
  for (const char* name : hostile) {
    TempFolder tmp;
    fs::create_directory(tmp / "Temp");
    // A valid entry comes first, so an empty Temp folder shows it was not written before the bad
    // name was found.
    BuildArchive(tmp / "a.zip", {{"oak.tav\\control.ged", "ged"}, {name, "evil"}});
    EXPECT_EQ(FaultOf(tmp / "a.zip", tmp / "Temp"), kFaultyArchive) << name;
    EXPECT_TRUE(IsEmptyFolder(tmp / "Temp")) << name;
    EXPECT_FALSE(fs::exists(tmp / "evil")) << name;
  }
}

TEST(ExtractArchive, LinkAndDeviceEntriesMakeTheArchiveFaulty) {
  // The modes give a symbolic link, a character device and a FIFO.
  for (mode_t mode : {S_IFLNK | 0777, S_IFCHR | 0666, S_IFIFO | 0644}) {
    TempFolder tmp;
    fs::create_directory(tmp / "Temp");
    BuildArchive(tmp / "a.zip", {{"oak.tav\\control.ged", "ged"}, {"oak.tav\\link", "/etc/passwd", false, mode}});
    EXPECT_EQ(FaultOf(tmp / "a.zip", tmp / "Temp"), kFaultyArchive) << mode;
    EXPECT_TRUE(IsEmptyFolder(tmp / "Temp"));
  }
}

TEST(ExtractArchive, NeverWritesThroughLinksOrSharedFilesLeftInTheFolder) {
  TempFolder tmp;
  fs::create_directories(tmp / "outside");
  fs::create_directories(tmp / "Temp" / "oak.tav");
  test::WriteFileBytes(tmp / "outside" / "target", "precious");
  test::WriteFileBytes(tmp / "outside" / "shared", "precious too");
  fs::create_symlink(tmp / "outside" / "target", tmp / "Temp" / "oak.tav" / "control.ged");
  fs::create_hard_link(tmp / "outside" / "shared", tmp / "Temp" / "oak.tav" / "lists.dat");
  // Plants a file link, a hard link to an outside file, and a folder link, all inside Temp.
  fs::create_directory_symlink(tmp / "outside", tmp / "Temp" / "elm.tav");

  BuildArchive(tmp / "a.zip", {{"oak.tav\\control.ged", "ged"}, {"oak.tav\\lists.dat", "lists"}});
  // Extraction must replace the planted link and hard link with new files and leave the outside
  // files untouched.
  ExtractArchive((tmp / "a.zip").string(), (tmp / "Temp").string());
  EXPECT_FALSE(fs::is_symlink(tmp / "Temp" / "oak.tav" / "control.ged"));
  EXPECT_EQ(test::ReadFileBytes(tmp / "Temp" / "oak.tav" / "control.ged"), "ged");
  EXPECT_EQ(test::ReadFileBytes(tmp / "Temp" / "oak.tav" / "lists.dat"), "lists");
  EXPECT_EQ(test::ReadFileBytes(tmp / "outside" / "target"), "precious");
  EXPECT_EQ(test::ReadFileBytes(tmp / "outside" / "shared"), "precious too");

  BuildArchive(tmp / "b.zip", {{"elm.tav\\control.ged", "ged"}});
  // An entry under elm.tav would go through the folder link, so that archive is faulty and outside
  // still holds only its two files.
  EXPECT_EQ(FaultOf(tmp / "b.zip", tmp / "Temp"), kFaultyArchive);
  EXPECT_EQ(test::FolderContents(tmp / "outside").size(), 2u);
}

TEST(ExtractArchive, DamagedOrMissingArchivesAreFaulty) {
  TempFolder tmp;
  fs::create_directory(tmp / "Temp");
  EXPECT_EQ(FaultOf(tmp / "missing.zip", tmp / "Temp"), kFaultyArchive);

  test::WriteFileBytes(tmp / "garbage.zip", "this is not an archive at all");
  EXPECT_EQ(FaultOf(tmp / "garbage.zip", tmp / "Temp"), kFaultyArchive);
  try {
    // ExtractArchiveReportingCause throws the specific cause instead of kFaultyArchive.
    ExtractArchiveReportingCause((tmp / "garbage.zip").string(), (tmp / "Temp").string());
    ADD_FAILURE() << "garbage extracted";
  } catch (const ArchiveError& e) {
    EXPECT_STREQ(e.what(), "Not a zip archive");
  }

  // A flipped byte in the stored data fails the CRC check.
  BuildArchive(tmp / "crc.zip", {{"oak.tav\\control.ged", std::string(1000, 'q'), false, 0, true}});
  std::string bytes = test::ReadFileBytes(tmp / "crc.zip");
  // The entry is stored, so its bytes appear raw in the file. Changing byte 10 of that data leaves
  // the archive readable but fails its CRC.
  const size_t data = bytes.find("qqqq");
  ASSERT_NE(data, std::string::npos) << "expected the entry stored";
  bytes[data + 10] = 'r';
  test::WriteFileBytes(tmp / "crc.zip", bytes);
  EXPECT_EQ(FaultOf(tmp / "crc.zip", tmp / "Temp"), kFaultyArchive);
}

}  // namespace
}  // namespace rav
