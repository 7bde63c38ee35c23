// A data file read ahead must never stand in for the file once the file has
// changed, and memory used again must never show the file read before.
#include "records/file_image.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "records/data_file.h"
#include "support/scripted_prompter.h"
#include "support/temp_folder.h"

namespace rav {
namespace {

using test::ScriptedPrompter;
using test::TempFolder;
using test::WriteFileBytes;

// Sets File's modification time to Seconds past the epoch.
void SetModified(const std::string& file, time_t seconds) { SystemFiles().SetModified(file, FileTime{seconds, 0}); }

// Loads the given image into a TDataFile for the file and reads a 4-byte number from offset 0. The
// expected values show the first byte as the lowest: "ABCD" reads as 0x44434241.
uint32_t FirstNumber(const std::string& file, TFileImage image) {
  ScriptedPrompter prompter;
  TDataFile data(file, prompter);
  data.Load(std::move(image));
  EXPECT_NE(data.Contents(), nullptr);
  return data.ReadNumber(0, 4);
}

TEST(FileImage, ReadAheadIsUsedOnlyWhileTheFileIsUnchanged) {
  TempFolder folder;
  const std::string file = (folder / "Person.dat").string();
  WriteFileBytes(file, "ABCDEFGH");
  SetModified(file, 1'000'000);

  // Nothing changes between the read-ahead and the load, so the image's bytes agree with the
  // file's.
  TReadAhead unchanged(file, TFileImage());
  EXPECT_EQ(FirstNumber(file, unchanged.Take()), 0x44434241u);

  struct Change {
    const char* what;
    std::string bytes;
    time_t modified;
  };
  // Each change keeps either the size or the time equal to what the read-ahead saw. A check on
  // only one of them would let the stale "ABCD" image through.
  for (const Change& change : {Change{"same size, later time", "abcdEFGH", 2'000'000},
                               Change{"other size, same time", "wxyzEFGHIJ", 1'000'000}}) {
    // The file is reset to "ABCDEFGH" at time 1,000,000 before each read-ahead, so both cases
    // start from the same state.
    WriteFileBytes(file, "ABCDEFGH");
    SetModified(file, 1'000'000);
    TReadAhead ahead(file, TFileImage());
    TFileImage image = ahead.Take();
    WriteFileBytes(file, change.bytes);
    SetModified(file, change.modified);
    const std::string expected = change.bytes.substr(0, 4);
    // The expected number is built from the new bytes, first byte lowest: "abcd" gives 0x64636261.
    // A match shows the image taken before the change was not used.
    EXPECT_EQ(FirstNumber(file, std::move(image)),
              static_cast<uint32_t>(static_cast<uint8_t>(expected[0])) | uint32_t(uint8_t(expected[1])) << 8 |
                  uint32_t(uint8_t(expected[2])) << 16 | uint32_t(uint8_t(expected[3])) << 24)
        << change.what;
  }
}

TEST(FileImage, MemoryUsedAgainHoldsOnlyTheNewFile) {
  TempFolder folder;
  const std::string big = (folder / "Big.dat").string();
  const std::string small = (folder / "Small.dat").string();
  WriteFileBytes(big, std::string(5000, 'x'));
  WriteFileBytes(small, "abc");

  // The 5000-byte image from Big.dat is cleared and handed back as the buffer for the second
  // read-ahead. That read-ahead must report size 3 and the bytes "abc" alone.
  TReadAhead first(big, TFileImage());
  TFileImage spare = first.Take();
  ASSERT_EQ(spare.Size(), 5000);
  spare.Clear();
  TReadAhead second(small, std::move(spare));
  const TFileImage image = second.Take();
  ASSERT_EQ(image.Size(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.Bytes()), 3), "abc");

  ScriptedPrompter prompter;
  TDataFile data(small, prompter);
  data.Load();
  // Reading 2 bytes at offset 2 of a 3-byte file runs one byte past the end. The result must be 0
  // with exactly one notice.
  EXPECT_EQ(data.ReadNumber(2, 2), 0u) << "past the end of the small file, whatever the memory held";
  EXPECT_EQ(prompter.Notices().size(), 1u);
}

TEST(FileImage, AMissingFileOrAFolderReadsAheadToNothing) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "Folder.dat");
  // Folder.dat is a folder carrying a data-file name. It and the missing None.dat must both give
  // an empty image.
  for (const char* name : {"None.dat", "Folder.dat"}) {
    TReadAhead ahead((folder / name).string(), TFileImage());
    EXPECT_TRUE(ahead.Take().Empty()) << name;
  }
}

}  // namespace
}  // namespace rav
