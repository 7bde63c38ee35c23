// Moving an archive into the desktop's trash: the user's own trash beside
// the file, the trash folders at the top of another volume, names that are
// taken, and no trash at all.
#include <gtest/gtest.h>

#include <regex>

#include "backup/archive_files.h"
#include "platform/errors.h"
#include "platform/path.h"
#include "platform/trash.h"
#include "support/failing_file_system.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

// The computer's answers, except that the archive's folder is on a volume
// of its own whose top is Top.
class OtherVolume : public TrashPlaces {
 public:
  // Answers as if the archive were on another volume. SameVolume always says no, the volume's top
  // is the given folder, and the sticky-bit check and private-folder creation go to the real
  // system, so the test still sees real permissions.
  OtherVolume(fs::path home, fs::path top) : home_(std::move(home)), top_(std::move(top)) {}
  std::optional<std::string> HomeTrash() override { return home_.string(); }
  std::string UserId() override { return "1000"; }
  bool SameVolume(const std::string&, const std::string&) override { return false; }
  std::string VolumeTop(const std::string&) override { return top_.string(); }
  bool IsStickyFolder(const std::string& path) override { return SystemTrashPlaces().IsStickyFolder(path); }
  void CreatePrivateFolder(const std::string& path) override { SystemTrashPlaces().CreatePrivateFolder(path); }

 private:
  fs::path home_, top_;
};

class Trash : public ::testing::Test {
 protected:
  // root_ is canonical so that expected paths compare equal to those the trash code builds; tmp_
  // is declared first, so it exists here. XDG_DATA_HOME points at root_/data while the fixture
  // lives.
  Trash() : root_(fs::canonical(tmp_.Path())), data_("XDG_DATA_HOME", (root_ / "data").string()) {
    fs::create_directories(root_ / "backups");
  }
  fs::path Archive(const std::string& name, const std::string& bytes = "zip bytes") {
    WriteFileBytes(root_ / "backups" / name, bytes);
    return root_ / "backups" / name;
  }
  // The user's own trash lies under XDG_DATA_HOME, in its Trash folder.
  fs::path HomeTrash() const { return root_ / "data" / "Trash"; }

  TempFolder tmp_;
  fs::path root_;
  ScopedEnv data_;
};

TEST_F(Trash, TheUsersOwnTrashKeepsTheFileAndWhereItCameFrom) {
  const fs::path archive = Archive("oak.tav(250314-0930).zip");
  const TrashResult result = TrashArchive(archive.string());
  ASSERT_TRUE(result.Moved) << result.Reason;
  EXPECT_EQ(result.TrashedAs, (HomeTrash() / "files" / "oak.tav(250314-0930).zip").string());
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_EQ(ReadFileBytes(result.TrashedAs), "zip bytes");
  const std::string info = ReadFileBytes(HomeTrash() / "info" / "oak.tav(250314-0930).zip.trashinfo");
  // The info file has exactly three lines: the header, the original path, and a deletion time to
  // the second with no zone.
  const std::regex form("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(info, match, form)) << info;
  // The parentheses in the name are percent-encoded as %28 and %29, while the folder's separators
  // stay as they are.
  EXPECT_EQ(match[1], (root_ / "backups").string() + "/oak.tav%28250314-0930%29.zip");
  // The trash folder is created readable and writable by its owner only.
  EXPECT_EQ(fs::status(HomeTrash()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(TrashedText(archive.string(), result.TrashedAs),
            "oak.tav(250314-0930).zip was moved to the trash: " + result.TrashedAs);
}

// A name counts as taken if either files or info holds it: oak.zip is taken in files and oak.2 in
// info, so the archive gets oak.3.zip, with the number placed before the extension.
TEST_F(Trash, ATakenNameGivesTheNextFreeOne) {
  fs::create_directories(HomeTrash() / "files");
  fs::create_directories(HomeTrash() / "info");
  WriteFileBytes(HomeTrash() / "files" / "oak.zip", "older");
  WriteFileBytes(HomeTrash() / "info" / "oak.2.zip.trashinfo", "claimed by another program");
  const TrashResult result = TrashArchive(Archive("oak.zip").string());
  ASSERT_TRUE(result.Moved) << result.Reason;
  EXPECT_EQ(result.TrashedAs, (HomeTrash() / "files" / "oak.3.zip").string());
  EXPECT_EQ(ReadFileBytes(HomeTrash() / "files" / "oak.zip"), "older");
  EXPECT_EQ(ReadFileBytes(HomeTrash() / "info" / "oak.2.zip.trashinfo"), "claimed by another program");
  EXPECT_TRUE(fs::exists(HomeTrash() / "info" / "oak.3.zip.trashinfo"));
}

TEST_F(Trash, AnotherVolumeUsesTheTrashAtItsTop) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& top)> prepare;
    std::string trash;  // relative to the volume's top; "" for none
  };
  const std::vector<Case> cases = {
      {"shared .Trash with the sticky bit",
       [](const fs::path& top) {
         // A shared .Trash is used only when it carries the sticky bit, and then through the
         // user's own subfolder named by the id, .Trash/1000.
         fs::create_directories(top / ".Trash");
         fs::permissions(top / ".Trash", fs::perms::all | fs::perms::sticky_bit);
       },
       ".Trash/1000"},
      {"no shared .Trash", [](const fs::path&) {}, ".Trash-1000"},
      {"a shared .Trash without the sticky bit is not used",
       [](const fs::path& top) { fs::create_directories(top / ".Trash"); }, ".Trash-1000"},
      {"a link is not followed",
       [](const fs::path& top) {
         fs::create_directories(top / "elsewhere");
         // Here .Trash-1000 is a link to another folder; the move must refuse it rather than write
         // through it.
         fs::create_directory_symlink(top / "elsewhere", top / ".Trash-1000");
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a top folder of its own, so no case sees another's trash.
    const fs::path top = root_ / ("volume " + c.name);
    fs::create_directories(top / "backups");
    c.prepare(top);
    WriteFileBytes(top / "backups" / "oak.zip", "zip bytes");
    OtherVolume places(HomeTrash(), top);
    const TrashResult result = MoveToTrash((top / "backups" / "oak.zip").string(), SystemFiles(), places);
    // Because SameVolume is false, the home trash is never even created.
    EXPECT_FALSE(fs::exists(HomeTrash())) << "the user's own trash is on another volume";
    if (c.trash.empty()) {
      EXPECT_FALSE(result.Moved);
      EXPECT_FALSE(result.Reason.empty());
      EXPECT_EQ(ReadFileBytes(top / "backups" / "oak.zip"), "zip bytes");
      // Only the link case reaches this point, and its target must stay empty.
      EXPECT_TRUE(fs::is_empty(top / "elsewhere"));
      continue;
    }
    ASSERT_TRUE(result.Moved) << result.Reason;
    EXPECT_EQ(result.TrashedAs, (top / c.trash / "files" / "oak.zip").string());
    EXPECT_EQ(ReadFileBytes(result.TrashedAs), "zip bytes");
    EXPECT_TRUE(fs::exists(top / c.trash / "info" / "oak.zip.trashinfo"));
  }
}

TEST_F(Trash, NoTrashLeavesTheArchiveAndSaysWhy) {
  // XDG_DATA_HOME now lies under a plain file, so no home trash can be made; this ScopedEnv
  // overrides the fixture's own.
  WriteFileBytes(root_ / "plain", "");
  const ScopedEnv data("XDG_DATA_HOME", (root_ / "plain" / "data").string());
  const fs::path archive = Archive("oak.zip");
  const TrashResult result = TrashArchive(archive.string());
  EXPECT_FALSE(result.Moved);
  EXPECT_EQ(ReadFileBytes(archive), "zip bytes");
  // The reason names the path that stood in the way.
  EXPECT_NE(result.Reason.find(root_.string() + "/plain"), std::string::npos) << result.Reason;
  EXPECT_EQ(NoTrashText(archive.string(), result.Reason),
            "oak.zip cannot be moved to the trash (" + result.Reason + ").\rDelete it for good?");
}

// A failure at any step leaves the archive where it was with no claim on a
// trash name, or in the trash with its info.
TEST_F(Trash, AFailureAtAnyStepLosesNothing) {
  // ForEachFault resets the trash and the archive before each run, makes the move through the
  // failing file system, and then checks the result.
  const fs::path archive = root_ / "backups" / "oak.zip";
  int runs = 0;
  ForEachFault(
      [&] {
        fs::remove_all(HomeTrash());
        Archive("oak.zip");
      },
      [&](FileSystem& files) {
        const TrashResult result = TrashArchive(archive.string(), files);
        // Throwing turns a refused move into a failure that the run records with its message.
        if (!result.Moved) throw Error(result.Reason);
      },
      [&](const FaultRun& run) {
        ++runs;
        const std::string where = std::string(StepName(run.Step)) + " " + std::to_string(run.Count);
        const bool inTrash = fs::exists(HomeTrash() / "files" / "oak.zip");
        // Exactly one of the two places holds the archive, never both and never neither.
        EXPECT_NE(inTrash, fs::exists(archive)) << where;
        EXPECT_EQ(ReadFileBytes(inTrash ? HomeTrash() / "files" / "oak.zip" : archive), "zip bytes") << where;
        // The info file exists exactly when the archive is in the trash, so a failed move leaves
        // no claim on the name.
        EXPECT_EQ(fs::exists(HomeTrash() / "info" / "oak.zip.trashinfo"), inTrash) << where;
        if (!inTrash) {
          EXPECT_FALSE(run.Message.empty()) << where;
        }
      });
  // More than three checked runs show that failures were tried at several steps.
  EXPECT_GT(runs, 3);
}

}  // namespace
}  // namespace rav::test
