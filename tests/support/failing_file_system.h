#pragma once
// A file system that fails one chosen step: the Nth call of one kind
// (open, write, flush, rename, remove) fails with the error number given
// (ENOSPC or EIO), as a full or failing disk would. Everything else goes
// to the real file system. With a sticky fault every later call of that
// kind fails too, as on a disk that stays full.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/folder_snapshot.h"

namespace rav::test {

enum class FaultStep {
  Open,    // opening a file (any mode), creating a folder
  Write,   // writing into an open file
  Flush,   // flushing or closing a file, flushing a folder
  Rename,  // renaming a file or folder
  Remove,  // removing a file or an empty folder
};

inline constexpr FaultStep kFaultSteps[] = {FaultStep::Open, FaultStep::Write, FaultStep::Flush, FaultStep::Rename,
                                            FaultStep::Remove};

const char* StepName(FaultStep step);

class FailingFileSystem : public FileSystem {
 public:
  explicit FailingFileSystem(FileSystem& real = SystemFiles()) : real_(real) {}

  // Fails the Count-th call (from 1) of Step with Code.
  void FailAt(FaultStep step, int count, int code = ENOSPC, bool sticky = false);
  // The machine stops at the Count-th step of any kind (from 1): that step
  // and every later one fail, so the disk keeps what was done before it.
  void StopAt(int count);
  // Whether the chosen call was reached (and failed).
  bool Failed() const;
  // The path of the failed call (the first one when sticky).
  std::string FailedPath() const;

  File Open(const std::string& path, OpenMode mode) override;
  EntryKind KindOf(const std::string& path) override { return real_.KindOf(path); }
  std::vector<FolderEntry> List(const std::string& folder) override { return real_.List(folder); }
  void Rename(const std::string& from, const std::string& to) override;
  void RenameNew(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  void CreateFolder(const std::string& path) override;
  void RemoveFolder(const std::string& path) override;
  void FlushFolder(const std::string& path) override;
  FileTime Modified(const std::string& path) override { return real_.Modified(path); }
  void SetModified(const std::string& path, FileTime time) override {
    WatchTime();
    real_.SetModified(path, time);
  }

  // Counts a call of Step and throws when it is the one to fail.
  void Step(FaultStep step, const std::string& path);
  // Watcher is called before every step and every change of a time, from
  // whichever thread makes it: a child can end itself at any one of them.
  void WatchSteps(std::function<void()> watcher) { watcher_ = std::move(watcher); }
  void WatchTime() {
    if (watcher_) watcher_();
  }

  // What was done, in order: "flush PATH" (a file put onto the disk),
  // "flush folder PATH", "rename FROM -> TO".
  std::vector<std::string> Events() const;
  void Record(const std::string& event);

 private:
  FileSystem& real_;
  mutable std::mutex lock_;
  std::map<FaultStep, int> calls_;
  FaultStep step_ = FaultStep::Open;
  int failAt_ = 0;
  int code_ = ENOSPC;
  bool sticky_ = false;
  int stopAt_ = 0;
  int allCalls_ = 0;
  std::string failedPath_;
  std::vector<std::string> events_;
  std::function<void()> watcher_;
};

// Runs Operation once for each step of each kind: first with the first
// open failing, then the second, ... until a run no longer reaches the
// chosen call; then the same for writes, flushes, renames and removes.
// Before each run Prepare sets the scene afresh; after each run in which
// the fault was hit, Verify is called with the step, the call number and
// the failure's message (empty when the operation reported no exception).
struct FaultRun {
  FaultStep Step;
  int Count;
  int Code;
  bool Failed;          // the chosen call was reached
  std::string Message;  // what the operation threw, or ""
  std::string Path;     // the path of the failed call
};
void ForEachFault(const std::function<void()>& prepare, const std::function<void(FileSystem&)>& operation,
                  const std::function<void(const FaultRun&)>& verify, int code = ENOSPC);

}  // namespace rav::test
