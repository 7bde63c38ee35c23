// Every writer of the back-up side run with the file system failing at each
// step in turn, on a full disk and on a failing one: whatever fails, the
// folders it writes into are byte-identical to before or as a clean run
// leaves them, no temporary file is left, and the message names the path
// that failed.
#include <gtest/gtest.h>

#include <functional>

#include "backup/archive_files.h"
#include "backup_fixture.h"
#include "platform/errors.h"
#include "support/failing_file_system.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::FaultRun;
using test::TempFolder;

using Snapshot = std::map<std::string, std::string>;

// One writer: Prepare builds its scene afresh below Root (the same every
// time); Run does the work and throws when it failed.
struct Writer {
  std::function<void(const fs::path& root)> prepare;
  std::function<void(const fs::path& root, FileSystem& files)> run;
};

// The undo journal keeps what a change replaced, with the time of the
// change: two clean runs differ there.
Snapshot WithoutJournal(Snapshot files) {
  for (auto it = files.begin(); it != files.end();)
    it = it->first.find("rvk$undo") != std::string::npos ? files.erase(it) : std::next(it);
  return files;
}

// A name the writers use only for a file or folder on its way.
bool IsTemporary(const std::string& path) {
  const std::string name = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  const std::string last = name.substr(name.find_last_of('/') + 1);
  return last.back() == '$' || last == "Temp";
}

std::string Label(const FaultRun& run) {
  return std::string(test::StepName(run.Step)) + " " + std::to_string(run.Count) + " (" + run.Path +
         ") with error " + std::to_string(run.Code);
}

void ExpectEveryFaultLosesNothing(const Writer& writer) {
  TempFolder tmp;
  const fs::path root = tmp / "scene";
  auto prepare = [&] {
    fs::remove_all(root);
    fs::create_directories(root);
    writer.prepare(root);
  };
  prepare();
  const Snapshot before = test::FolderSnapshot(root);
  writer.run(root, SystemFiles());
  const Snapshot done = WithoutJournal(test::FolderSnapshot(root));
  ASSERT_NE(done, WithoutJournal(before));

  for (int code : {ENOSPC, EIO}) {
    int faults = 0;
    test::ForEachFault(
        prepare, [&](FileSystem& files) { writer.run(root, files); },
        [&](const FaultRun& run) {
          ++faults;
          const Snapshot now = test::FolderSnapshot(root);
          if (run.Message.empty()) {
            EXPECT_EQ(WithoutJournal(now), done) << Label(run);
          } else {
            EXPECT_TRUE(now == before || WithoutJournal(now) == done) << Label(run) << ": " << run.Message;
            EXPECT_NE(run.Message.find(run.Path), std::string::npos) << Label(run) << ": " << run.Message;
          }
          for (const auto& [path, bytes] : now) EXPECT_FALSE(IsTemporary(path)) << path << " after " << Label(run);
        },
        code);
    EXPECT_GT(faults, 0);
  }
}

TEST(BackupFaults, ImportArchive) {
  ExpectEveryFaultLosesNothing(
      {[](const fs::path& root) {
         fs::create_directories(root / "elsewhere");
         fs::create_directories(root / "backups");
         test::WriteFileBytes(root / "elsewhere" / "oak.tav(250314-0930).zip", "PK new");
         test::WriteFileBytes(root / "backups" / "oak.tav(250314-0930).zip", "PK old");
       },
       [](const fs::path& root, FileSystem& files) {
         std::string reason;
         if (AddZipToBackups((root / "elsewhere" / "oak.tav(250314-0930).zip").string(), (root / "backups").string(),
                             &reason, files) != kZipAdded)
           throw Error(reason);
       }});
}

TEST(BackupFaults, Export) {
  ExpectEveryFaultLosesNothing({[](const fs::path& root) {
                                  fs::create_directories(root / "copies");
                                  test::WriteFileBytes(root / "oak.tav(250314-0930).zip", "PK new");
                                },
                                [](const fs::path& root, FileSystem& files) {
                                  ExportArchive((root / "oak.tav(250314-0930).zip").string(),
                                                (root / "copies").string(), files);
                                }});
}

}  // namespace
}  // namespace rav
