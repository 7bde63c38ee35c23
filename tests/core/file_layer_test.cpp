/*
 * Tests the platform file layer on a temporary folder: replacing a file under injected faults, the
 * text of file errors, exclusive creation that refuses links, copies and moves that keep the
 * modification time, single steps that report success, positioned writes, case-blind name lookup,
 * plain-name and path rules, tree removal and the worker pool. Most tests call SystemFiles()
 * directly. The fault tests go through ForEachFault or a FailingFileSystem told which step to
 * fail. FolderSnapshot then shows what each failure left behind, mapping each name in the folder
 * to its bytes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"
#include "platform/worker_threads.h"
#include "support/failing_file_system.h"
#include "support/temp_folder.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::FaultRun;
using test::FolderSnapshot;
using test::ForEachFault;
using test::TempFolder;

TEST(FileLayer, ReplaceFileIsWholeOrUntouchedAtEveryFailure) {
  TempFolder dir;
  const std::string path = (dir / "control.ged").string();
  // The first lambda resets the file to "old" and the second replaces it. The third receives a
  // FaultRun holding the failed Step, its Count and the error Message, and checks what that
  // failure left in the folder.
  ForEachFault([&] { test::WriteFileBytes(path, "old"); },
               [&](FileSystem& files) { ReplaceFileWith(files, path, "new contents"); },
               [&](const FaultRun& run) {
                 const auto contents = FolderSnapshot(dir.Path());
                 // Exactly one entry after any failure means no temporary file is left beside
                 // control.ged.
                 ASSERT_EQ(contents.size(), 1u) << test::StepName(run.Step) << " " << run.Count;
                 const std::string now = contents.at("control.ged");
                 // A failure at the Flush step may leave the new contents in place. A failure at
                 // any other step must leave "old" whole, never a mix of the two.
                 EXPECT_TRUE(now == "old" || (now == "new contents" && run.Step == test::FaultStep::Flush))
                     << test::StepName(run.Step) << " " << run.Count;
                 // Each injected failure must reach the caller as a disk-full message, in the form
                 // "system text (path)" checked by the next test.
                 EXPECT_NE(run.Message.find("Disk Full ("), std::string::npos) << run.Message;
               });
  // Once every fault has been tried, a last run with no fault leaves the new contents.
  EXPECT_EQ(test::ReadFileBytes(path), "new contents");
}

TEST(FileLayer, ErrorsNameTheSystemMessageAndThePath) {
  TempFolder dir;
  const std::string missing = (dir / "nothing.dat").string();
  try {
    SystemFiles().Open(missing, OpenMode::Read);
    FAIL();
  } catch (const FileError& e) {
    // what() is the system message followed by the path in parentheses, and Path() gives the path
    // alone, so callers can use either.
    EXPECT_EQ(std::string(e.what()), "File not found (" + missing + ")");
    EXPECT_EQ(e.Path(), missing);
    EXPECT_FALSE(e.DiskFull());
  }
  // ENOSPC counts as disk full. EIO while writing is reported as "Disk write error".
  EXPECT_TRUE(FileError(ENOSPC, "x").DiskFull());
  EXPECT_EQ(FileError::Writing(EIO, "x").SystemMessage(), "Disk write error");
}

TEST(FileLayer, CreateNewRefusesATakenNameAndNeverFollowsALink) {
  TempFolder dir;
  test::WriteFileBytes(dir / "target", "keep");
  fs::create_symlink(dir / "target", dir / "link");
  // CreateNew refuses an existing file and a link to one. Replace also refuses the link, so
  // neither mode writes through it, and "target" still holds "keep".
  EXPECT_THROW(SystemFiles().Open((dir / "target").string(), OpenMode::CreateNew), FileError);
  EXPECT_THROW(SystemFiles().Open((dir / "link").string(), OpenMode::CreateNew), FileError);
  EXPECT_THROW(SystemFiles().Open((dir / "link").string(), OpenMode::Replace), FileError);
  EXPECT_EQ(test::ReadFileBytes(dir / "target"), "keep");
  // KindOf reports the link itself as Other rather than as the regular file it leads to.
  EXPECT_EQ(SystemFiles().KindOf((dir / "link").string()), EntryKind::Other);
}

TEST(FileLayer, CopiesAndMovesKeepTheModificationTime) {
  TempFolder dir;
  test::WriteFileBytes(dir / "a", "bytes");
  // The time of 1,000,000,000 seconds set on "a" must reach "b", made by CopyFileReplacing, and
  // "d", made by CopyFileNew onto "c" and then moved.
  const FileTime then{1000000000, 0};
  SystemFiles().SetModified((dir / "a").string(), then);
  CopyFileReplacing(SystemFiles(), (dir / "a").string(), (dir / "b").string());
  CopyFileNew(SystemFiles(), (dir / "a").string(), (dir / "c").string());
  // CopyFileNew onto "c", which now exists, must throw rather than overwrite it.
  EXPECT_THROW(CopyFileNew(SystemFiles(), (dir / "a").string(), (dir / "c").string()), FileError);
  MoveNew(SystemFiles(), (dir / "c").string(), (dir / "d").string());
  for (const char* name : {"b", "d"}) {
    EXPECT_EQ(test::ReadFileBytes(dir / name), "bytes");
    EXPECT_EQ(SystemFiles().Modified((dir / name).string()).Seconds, then.Seconds) << name;
  }
  // MoveNew leaves no file under the old name "c".
  EXPECT_FALSE(fs::exists(dir / "c"));
}

// A copy onto the file it copies (by its own name, or by a second link to
// it) leaves the file as it is and succeeds: the copy is already there.
TEST(FileLayer, ACopyOntoItselfLeavesTheFileAsItIs) {
  TempFolder dir;
  test::WriteFileBytes(dir / "a", "bytes");
  const FileTime then{1000000000, 0};
  SystemFiles().SetModified((dir / "a").string(), then);
  // "second" is a hard link to "a", so copying onto it names the same file by another path.
  fs::create_hard_link(dir / "a", dir / "second");
  for (const char* onto : {"a", "second"}) {
    EXPECT_NO_THROW(CopyFileReplacing(SystemFiles(), (dir / "a").string(), (dir / onto).string())) << onto;
    EXPECT_EQ(test::ReadFileBytes(dir / "a"), "bytes") << onto;
    EXPECT_EQ(test::ReadFileBytes(dir / "second"), "bytes") << onto;
    // The modification time stays at the value set above, and both names still hold "bytes".
    EXPECT_EQ(SystemFiles().Modified((dir / "a").string()).Seconds, then.Seconds) << onto;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2) << "no copy left aside";
}

// The single steps tell a failure by their result and leave the files as
// they were; done, they did what they say.
TEST(FileLayer, TriedStepsTellWhetherTheyWereDone) {
  // Each case gives the step to fail, the Try function run against folder d, and the names the
  // folder should hold once the step succeeds.
  struct Case {
    const char* name;
    test::FaultStep step;
    std::function<bool(FileSystem&, const std::string&)> run;
    std::vector<std::string> after;  // the folder's names once done
  };
  // Rename and move fail at the same Rename step. Flushing the folder changes no names, so "a"
  // remains either way.
  const Case cases[] = {
      {"rename",
       test::FaultStep::Rename,
       [](FileSystem& f, const std::string& d) { return TryRename(f, d + "/a", d + "/b"); },
       {"b"}},
      {"move",
       test::FaultStep::Rename,
       [](FileSystem& f, const std::string& d) { return TryMoveReplacing(f, d + "/a", d + "/b"); },
       {"b"}},
      {"remove",
       test::FaultStep::Remove,
       [](FileSystem& f, const std::string& d) { return TryRemove(f, d + "/a"); },
       {}},
      {"flush folder",
       test::FaultStep::Flush,
       [](FileSystem& f, const std::string& d) { return TryFlushFolder(f, d); },
       {"a"}},
  };
  for (const Case& c : cases) {
    for (const bool fail : {true, false}) {
      TempFolder dir;
      test::WriteFileBytes(dir / "a", "bytes");
      test::FailingFileSystem files;
      // The step is set to fail at count 1 with EIO. The Try function must then return false and
      // the folder must still hold only "a".
      if (fail) files.FailAt(c.step, 1, EIO);
      EXPECT_EQ(c.run(files, dir.Path().string()), !fail) << c.name;
      std::vector<std::string> names;
      for (const auto& [name, bytes] : FolderSnapshot(dir.Path())) names.push_back(name);
      EXPECT_EQ(names, fail ? std::vector<std::string>{"a"} : c.after) << c.name << (fail ? " failed" : "");
    }
  }
  // Exists gives true for the current folder "." and false for a name that is not there.
  EXPECT_TRUE(Exists(SystemFiles(), "."));
  EXPECT_FALSE(Exists(SystemFiles(), "./no such file here"));
}

TEST(FileLayer, PositionedAndSequentialWritesMeet) {
  TempFolder dir;
  const std::string path = (dir / "f").string();
  File out = SystemFiles().Open(path, OpenMode::Replace);
  // Write appends at the current end. WriteAt(2, "XY") overwrites bytes 2 and 3 without moving
  // that end, so "gh" lands at 6: "abcdef" becomes "abXYef", then "abXYefgh", size 8.
  out.Write("abcdef");
  out.WriteAt(2, "XY");
  out.Write("gh");
  EXPECT_EQ(out.Size(), 8u);
  out.Close();
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ(test::ReadFileBytes(path), "abXYefgh");
  File in = SystemFiles().Open(path, OpenMode::Read);
  char two[2];
  in.ReadExactlyAt(6, two, 2);
  EXPECT_EQ(std::string(two, 2), "gh");
  // Asking for bytes 7 and 8 of an 8-byte file runs one byte short. The call throws InOutError
  // rather than returning a partial read.
  EXPECT_THROW(in.ReadExactlyAt(7, two, 2), InOutError);
}

TEST(FileLayer, FindNameIgnoresLetterCaseAndRefusesTwoCandidates) {
  TempFolder dir;
  test::WriteFileBytes(dir / "Control.GED", "");
  // Lookup ignores case but returns the name as stored, "Control.GED". A missing name or a missing
  // folder gives nullopt, not an error.
  EXPECT_EQ(FindName(SystemFiles(), dir.Path().string(), "control.ged"), "Control.GED");
  EXPECT_EQ(FindName(SystemFiles(), dir.Path().string(), "lists.dat"), std::nullopt);
  EXPECT_EQ(FindName(SystemFiles(), (dir / "none").string(), "lists.dat"), std::nullopt);
  // With "control.ged" added, two entries match "CONTROL.GED". The error must quote both names.
  test::WriteFileBytes(dir / "control.ged", "");
  try {
    FindName(SystemFiles(), dir.Path().string(), "CONTROL.GED");
    FAIL();
  } catch (const Error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("\"Control.GED\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"control.ged\""), std::string::npos) << text;
  }
}

TEST(FileLayer, PlainNames) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {{"oak.tav", true},  {"Person.dat", true}, {"a b-c", true}, {"", false},     {".", false},
               {"..", false},      {"a/b", false},       {"a\\b", false}, {"/etc", false}, {"C:", false},
               {"c:x.dat", false}, {"a:b", false},       {"..x", true}};
  for (const auto& c : cases) EXPECT_EQ(IsPlainName(c.name), c.plain) << c.name;
  // The string is built with length 3 so it keeps the NUL byte, and a name holding NUL is refused.
  EXPECT_FALSE(IsPlainName(std::string("a\0b", 3)));
}

TEST(FileLayer, PathsJoinAndSplitOneWay) {
  // JoinPath adds one slash unless the folder already ends in one or is empty.
  EXPECT_EQ(JoinPath("", "a"), "a");
  EXPECT_EQ(JoinPath("/x", "a"), "/x/a");
  EXPECT_EQ(JoinPath("/x/", "a"), "/x/a");
  EXPECT_EQ(LastComponent("/data/oak.tav"), "oak.tav");
  // LastComponent ignores trailing slashes and gives "" for the root. ParentFolder gives "/" for a
  // top-level entry and "" for a bare name.
  EXPECT_EQ(LastComponent("/data/oak.tav//"), "oak.tav");
  EXPECT_EQ(LastComponent("oak.tav"), "oak.tav");
  EXPECT_EQ(LastComponent("/"), "");
  EXPECT_EQ(ParentFolder("/data/oak.tav/"), "/data");
  EXPECT_EQ(ParentFolder("/oak.tav"), "/");
  EXPECT_EQ(ParentFolder("oak.tav"), "");
  // A name given on the command line is taken from the current folder.
  const std::string here = CurrentFolder();
  ASSERT_TRUE(IsAbsolutePath(here));
  // The "." and ".." parts are removed: "data/../oak.tav/./x" becomes "oak.tav/x" under the
  // current folder. An absolute path comes back as given.
  EXPECT_EQ(AbsolutePath("data/../oak.tav/./x"), JoinPath(here, "oak.tav/x"));
  EXPECT_EQ(AbsolutePath("/data/oak.tav"), "/data/oak.tav");
}

TEST(FileLayer, RemoveTreeRemovesLinksNotWhatTheyLeadTo) {
  TempFolder dir;
  fs::create_directories(dir / "tree/sub");
  test::WriteFileBytes(dir / "tree/sub/f", "x");
  test::WriteFileBytes(dir / "outside", "keep");
  // The link inside the tree leads to a file outside it. RemoveTree must delete the link itself
  // and leave "outside" holding "keep".
  fs::create_symlink(dir / "outside", dir / "tree/link");
  RemoveTree(SystemFiles(), (dir / "tree").string());
  EXPECT_FALSE(fs::exists(dir / "tree"));
  EXPECT_EQ(test::ReadFileBytes(dir / "outside"), "keep");
}

TEST(WorkerThreads, EveryItemRunsOnceAndTheLowestFailureIsThrown) {
  std::atomic<int> ran{0};
  // Each of the 100 items increments the counter once, so the total is exactly 100.
  RunOnWorkers(100, [&](size_t, size_t) { ++ran; });
  EXPECT_EQ(ran, 100);
  try {
    // Items 3 to 7 all throw. The error passed on must be that of item 3, the lowest index,
    // whichever item failed first in time.
    RunOnWorkers(
        8,
        [&](size_t item, size_t) {
          if (item >= 3) throw std::runtime_error("item " + std::to_string(item));
        },
        1);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "item 3");
  }
  // With zero items the function is never called, so FAIL() is never reached.
  RunOnWorkers(0, [&](size_t, size_t) { FAIL(); });
}

}  // namespace
}  // namespace rav
