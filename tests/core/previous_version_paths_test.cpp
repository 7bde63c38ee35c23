// Names that reach the previous version from control.ged are outside
// input: one that climbs out of the folder must never move or delete a
// file there.
#include <gtest/gtest.h>

#include <filesystem>

#include "backup_fixture.h"
#include "maintenance/previous_version.h"
#include "platform/file_system.h"
#include "support/cli_run.h"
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

// A previous-version folder that is a link to a folder elsewhere: nothing
// is moved into it, restored from it or deleted there, and the message
// names it.
TEST(PreviousVersionPaths, APreviousVersionFolderThatIsALinkIsRefused) {
  const std::vector<std::vector<std::string>> commands = {
      {"reorganise"}, {"previous", "--purge"}, {"previous", "--restore"}, {"previous"}};
  for (const auto& command : commands) {
    TempFolder tmp;
    const fs::path db = WriteDatabase(tmp.Path(), "oak.tav", {"Person"}, "old");
    fs::create_directories(tmp / "outside");
    for (const char* name : {"Person.dat", "Person.ind", "Person.spc", "flag", "precious"})
      WriteFileBytes(tmp / "outside" / name, "keep");
    fs::create_directory_symlink(tmp / "outside", db / "rvk$bk");
    const auto outside = FolderContents(tmp / "outside");
    const auto database = FolderContents(db);
    std::vector<std::string> args = {command[0], db.string()};
    args.insert(args.end(), command.begin() + 1, command.end());
    const CliOutcome run = RunProgram(RAVKIT_CLI_PATH, args);
    const std::string what = command[0] + (command.size() > 1 ? " " + command[1] : "");
    EXPECT_NE(run.status, 0) << what;
    EXPECT_NE(run.err.find("rvk$bk is not a folder"), std::string::npos) << what << ": " << run.err;
    EXPECT_EQ(FolderContents(tmp / "outside"), outside) << what;
    EXPECT_EQ(FolderContents(db), database) << what;
  }
}

}  // namespace
}  // namespace rav::test
