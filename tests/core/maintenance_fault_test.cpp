// A reorganisation in place replaces the user's only copy of their data, so
// it is run here with the file operations failing at each step in turn:
// whatever fails, every record type is either untouched or comes back to
// its original bytes with Restore.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "maintenance/previous_version.h"
#include "maintenance/rebuild_files.h"
#include "maintenance/reorganise_run.h"
#include "maintenance_fixture.h"
#include "platform/errors.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

// The disk, except that the Nth fallible step fails: only that one
// (a passing fault), or that one and every later one (the disk is gone).
class FailingFileOps : public FileOps {
 public:
  FailingFileOps(int failAt, bool sticky) : failAt_(failAt), sticky_(sticky) {}

  int Steps() const { return steps_; }
  bool Failed() const { return steps_ >= failAt_; }
  const std::string& FailedStep() const { return failedStep_; }

  bool Fail(const std::string& step) {
    ++steps_;
    const bool fail = sticky_ ? steps_ >= failAt_ : steps_ == failAt_;
    if (steps_ == failAt_) failedStep_ = step;
    return fail;
  }

  std::unique_ptr<OpenFile> OpenRead(const std::string& path) override {
    if (Fail("open " + Name(path))) throw InOutError("Disk read error");
    return std::make_unique<File>(*this, disk_.OpenRead(path), Name(path));
  }
  std::unique_ptr<OpenFile> Create(const std::string& path) override {
    if (Fail("create " + Name(path))) throw InOutError("Access denied");
    return std::make_unique<File>(*this, disk_.Create(path), Name(path));
  }
  bool Rename(const std::string& from, const std::string& to) override {
    return !Fail("rename " + Name(from) + " " + Name(to)) && disk_.Rename(from, to);
  }
  bool Remove(const std::string& path) override { return disk_.Remove(path); }
  bool Exists(const std::string& path) override { return disk_.Exists(path); }
  bool CreateFolder(const std::string& path) override {
    return !Fail("create folder " + Name(path)) && disk_.CreateFolder(path);
  }
  bool RemoveFolder(const std::string& path) override { return disk_.RemoveFolder(path); }
  bool FlushFolder(const std::string& path) override {
    return !Fail("flush folder " + Name(path));  // no real sync: the test is about what happens on failure
  }

 private:
  static std::string Name(const std::string& path) {
    const fs::path p(path);
    return p.parent_path().filename().string() + "/" + p.filename().string();
  }

  class File : public OpenFile {
   public:
    File(FailingFileOps& ops, std::unique_ptr<OpenFile> file, std::string name)
        : ops_(ops), file_(std::move(file)), name_(std::move(name)) {}
    size_t Read(void* buffer, size_t count) override {
      if (ops_.Fail("read " + name_)) throw InOutError("Disk read error");
      return file_->Read(buffer, count);
    }
    void Write(const void* buffer, size_t count) override {
      if (ops_.Fail("write " + name_)) throw InOutError("Disk Full");
      file_->Write(buffer, count);
    }
    void Seek(uint64_t position) override { file_->Seek(position); }
    uint64_t Size() override { return file_->Size(); }
    void Flush() override {
      if (ops_.Fail("flush " + name_)) throw InOutError("Disk write error");
      // No real sync: closing writes the buffered bytes, and the test is
      // about what happens on failure, not about the disk's cache.
    }
    void Close() override {
      if (ops_.Fail("close " + name_)) {
        file_.reset();
        throw InOutError("Disk write error");
      }
      file_->Close();
    }

   private:
    FailingFileOps& ops_;
    std::unique_ptr<OpenFile> file_;
    std::string name_;
  };

  DiskFileOps disk_;
  int failAt_;
  bool sticky_;
  int steps_ = 0;
  std::string failedStep_;
};

// Small, so that every step can be tried: three record types, a few
// records; the last has no space file, so the reorganisation writes one that
// Restore must take away again.
DatabaseBuilder SmallThreeTypes() {
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText()
             .Record("Person", {{"Name", "text"}})
             .Record("Family", {{"Husband", "Person"}})
             .Record("Source", {{"Title", "text"}}));
  db.Type("Person").Add(Record(2).Text(0, "Smith")).Add(Record(1).Text(0, "Jones").AtChunk(6)).IndexEntries(4);
  db.Type("Family").Add(Record(1).Link(0, 1).AtChunk(2)).IndexEntries(2);
  db.Type("Source").Add(Record(1).Text(0, "Parish")).IndexEntries(1).NoSpaceFile();
  return db;
}

std::map<std::string, std::string> FilesOf(const std::map<std::string, std::string>& files, const std::string& type) {
  std::map<std::string, std::string> out;
  for (const auto& [name, bytes] : files)
    if (name.rfind(type + ".", 0) == 0) out[name] = bytes;
  return out;
}

void RunWithFaultAt(int failAt, bool sticky, bool& failedSomewhere) {
  TempFolder tmp;
  const fs::path folder = SmallThreeTypes().Write(tmp.Path());
  const auto before = FilesIn(folder);
  TDatabaseState state;
  SilentPrompter quiet;
  ASSERT_EQ(OpenDefinitions(state, folder.string(), quiet), OpenStatus::Opened);

  FailingFileOps ops(failAt, sticky);
  ScriptedPrompter prompter;
  const RunOutcome outcome = ReorganiseInPlace(state, ops, prompter);
  failedSomewhere = ops.Failed();
  const std::string label = std::string(sticky ? "from" : "at") + " step " + std::to_string(failAt) + " (" +
                            ops.FailedStep() + ")\n" + prompter.Transcript();

  EXPECT_TRUE(TemporariesIn(folder).empty()) << label;
  const auto after = FilesIn(folder);
  for (const RecordTypeOutcome& t : outcome.recordTypes) {
    // A record type whose rebuild failed is as it was, unless the disk
    // failed under the undoing of its installation too.
    if (t.status != RebuildStatus::Ok && !sticky) {
      EXPECT_EQ(FilesOf(after, t.name), FilesOf(before, t.name)) << t.name << " " << label;
    }
  }
  if (!ops.Failed()) {
    EXPECT_TRUE(outcome.ok) << label;
  }

  FailingFileOps working(std::numeric_limits<int>::max(), false);
  TPreviousVersion prev(folder.string(), RecordTypeNames(*state.DBDef), working);
  const PrevVersion status = prev.Status();
  // Whatever stays in the previous-version folder is offered for Restore.
  if (fs::exists(folder / "rvk$bk" / "Person.dat") || fs::exists(folder / "rvk$bk" / "Family.dat") ||
      fs::exists(folder / "rvk$bk" / "Source.dat")) {
    EXPECT_TRUE(ButtonsFor(status.status, false, false).restore) << label;
  }

  prev.Restore();
  EXPECT_EQ(FilesIn(folder), before) << label;
  EXPECT_FALSE(fs::exists(folder / "rvk$bk")) << label;
}

TEST(MaintenanceFaults, ReorganiseWithAPassingFaultAtEachStep) {
  int steps = 0;
  for (bool failed = true; failed;) {
    ++steps;
    RunWithFaultAt(steps, false, failed);
    ASSERT_LT(steps, 1000);
  }
  EXPECT_GT(steps, 50);  // every open, read, write, flush, close and rename was tried
}

TEST(MaintenanceFaults, ReorganiseWithTheDiskGoneFromEachStep) {
  int steps = 0;
  for (bool failed = true; failed;) {
    ++steps;
    RunWithFaultAt(steps, true, failed);
    ASSERT_LT(steps, 1000);
  }
}

// Restore itself may be cut short; doing it again finishes the job.
TEST(MaintenanceFaults, RestoreInterruptedAtEachStepCanBeDoneAgain) {
  for (int failAt = 1;; ++failAt) {
    TempFolder tmp;
    const fs::path folder = SmallThreeTypes().Write(tmp.Path());
    const auto before = FilesIn(folder);
    TDatabaseState state;
    SilentPrompter quiet;
    ASSERT_EQ(OpenDefinitions(state, folder.string(), quiet), OpenStatus::Opened);
    FailingFileOps disk(std::numeric_limits<int>::max(), false);
    ASSERT_TRUE(ReorganiseInPlace(state, disk, quiet).ok);

    FailingFileOps failing(failAt, true);
    TPreviousVersion(folder.string(), RecordTypeNames(*state.DBDef), failing).Restore();
    const bool failed = failing.Failed();
    TPreviousVersion(folder.string(), RecordTypeNames(*state.DBDef), disk).Restore();
    EXPECT_EQ(FilesIn(folder), before) << failAt;
    if (!failed) break;
    ASSERT_LT(failAt, 100);
  }
}

}  // namespace
}  // namespace rav::test
