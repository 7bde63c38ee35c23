/*
 * Passes every file-system call through to a real FileSystem while Step counts the calls of each
 * kind and throws a FileError at the one that FailAt or StopAt chose. Opened files come back
 * wrapped in FailingFile, so their writes, flushes and closing are counted by the same owner.
 * Flushes and renames that succeed are appended to an event list under the same mutex.
 * ForEachFault repeats one operation, moving the fault one call further each time.
 */
#include "failing_file_system.h"

#include <exception>
#include <fstream>
#include <sstream>

#include "platform/errors.h"

namespace rav::test {

namespace fs = std::filesystem;

namespace {

// An open file whose writes, flushes and closing count as steps.
class FailingFile : public OpenFile {
 public:
  FailingFile(FailingFileSystem& owner, File file) : owner_(owner), file_(std::move(file)) {}

  size_t Read(void* buffer, size_t count) override { return file_.Read(buffer, count); }
  // Step runs before the real write, so a failing write leaves the file untouched.
  void Write(const void* buffer, size_t count) override {
    owner_.Step(FaultStep::Write, file_.Path());
    file_.Write(buffer, count);
  }
  void Seek(uint64_t position) override { file_.Seek(position); }
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) override { return file_.ReadAt(offset, buffer, count); }
  void WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    owner_.Step(FaultStep::Write, file_.Path());
    file_.Inner().WriteAt(offset, buffer, count);
  }
  uint64_t Size() override { return file_.Size(); }
  FileTime Modified() override { return file_.Modified(); }
  // Changing a file's time only runs the watcher; it is never counted and never fails.
  void SetModified(FileTime time) override {
    owner_.WatchTime();
    file_.SetModified(time);
  }
  FileIdentity Identity() override { return file_.Identity(); }
  bool ReadOnly() override { return file_.ReadOnly(); }
  // The event is recorded only after the real flush returns, so a failed flush leaves no entry.
  void Flush() override {
    owner_.Step(FaultStep::Flush, file_.Path());
    file_.Flush();
    owner_.Record("flush " + file_.Path());
  }
  // Closing counts as a Flush step but records no event.
  void Close() override {
    owner_.Step(FaultStep::Flush, file_.Path());
    file_.Close();
  }

 private:
  FailingFileSystem& owner_;
  File file_;
};

}  // namespace

const char* StepName(FaultStep step) {
  switch (step) {
    case FaultStep::Open: return "open";
    case FaultStep::Write: return "write";
    case FaultStep::Flush: return "flush";
    case FaultStep::Rename: return "rename";
    case FaultStep::Remove: return "remove";
  }
  return "?";
}

// Counting restarts from 1 for every kind, and the earlier failed path is forgotten.
void FailingFileSystem::FailAt(FaultStep step, int count, int code, bool sticky) {
  std::lock_guard<std::mutex> hold(lock_);
  step_ = step;
  failAt_ = count;
  code_ = code;
  sticky_ = sticky;
  calls_.clear();
  failedPath_.clear();
}

// Sets failAt_ to 0 so that the per-kind fault is off, and counts steps of all kinds together; the
// error is EIO.
void FailingFileSystem::StopAt(int count) {
  std::lock_guard<std::mutex> hold(lock_);
  failAt_ = 0;
  stopAt_ = count;
  code_ = EIO;
  allCalls_ = 0;
  calls_.clear();
  failedPath_.clear();
}

bool FailingFileSystem::Failed() const {
  std::lock_guard<std::mutex> hold(lock_);
  return !failedPath_.empty();
}

std::string FailingFileSystem::FailedPath() const {
  std::lock_guard<std::mutex> hold(lock_);
  return failedPath_;
}

void FailingFileSystem::Step(FaultStep step, const std::string& path) {
  if (watcher_) watcher_();
  std::lock_guard<std::mutex> hold(lock_);
  const int call = ++calls_[step];
  const bool stopped = stopAt_ > 0 && ++allCalls_ >= stopAt_;
  // Returns unless stopped or at the chosen call: FailAt(Write, 3) lets writes 1 and 2 through and
  // fails the 3rd; after that, write 4 passes unless sticky, in which case the 3rd and every later
  // write fail.
  if (!stopped && (failAt_ <= 0 || step != step_ || call < failAt_ || (call > failAt_ && !sticky_))) return;
  if (failedPath_.empty()) failedPath_ = path;
  // Write and Flush faults are raised as writing errors, the others as plain FileErrors with the
  // same code and path.
  throw step == FaultStep::Write || step == FaultStep::Flush ? FileError::Writing(code_, path) : FileError(code_, path);
}

// The step is counted before the real open, so a failed open never reaches the disk.
File FailingFileSystem::Open(const std::string& path, OpenMode mode) {
  Step(FaultStep::Open, path);
  return File(std::make_unique<FailingFile>(*this, real_.Open(path, mode)), path);
}

void FailingFileSystem::Rename(const std::string& from, const std::string& to) {
  Step(FaultStep::Rename, from);
  real_.Rename(from, to);
  Record("rename " + from + " -> " + to);
}

void FailingFileSystem::RenameNew(const std::string& from, const std::string& to) {
  Step(FaultStep::Rename, from);
  real_.RenameNew(from, to);
  Record("rename " + from + " -> " + to);
}

void FailingFileSystem::Remove(const std::string& path) {
  Step(FaultStep::Remove, path);
  real_.Remove(path);
}

void FailingFileSystem::CreateFolder(const std::string& path) {
  Step(FaultStep::Open, path);
  real_.CreateFolder(path);
}

void FailingFileSystem::RemoveFolder(const std::string& path) {
  Step(FaultStep::Remove, path);
  real_.RemoveFolder(path);
}

void FailingFileSystem::FlushFolder(const std::string& path) {
  Step(FaultStep::Flush, path);
  real_.FlushFolder(path);
  Record("flush folder " + path);
}

std::vector<std::string> FailingFileSystem::Events() const {
  std::lock_guard<std::mutex> hold(lock_);
  return events_;
}

void FailingFileSystem::Record(const std::string& event) {
  std::lock_guard<std::mutex> hold(lock_);
  events_.push_back(event);
}

void ForEachFault(const std::function<void()>& prepare, const std::function<void(FileSystem&)>& operation,
                  const std::function<void(const FaultRun&)>& verify, int code) {
  for (FaultStep step : kFaultSteps) {
    // Each count gets a fresh scene and FailingFileSystem; a kind ends at the first run that makes
    // fewer calls of it than count, so an operation with two writes is verified for write counts 1
    // and 2 only.
    for (int count = 1;; ++count) {
      prepare();
      FailingFileSystem files;
      files.FailAt(step, count, code);
      std::string message;
      try {
        operation(files);
      } catch (const std::exception& e) {
        message = e.what();
      }
      if (!files.Failed()) break;
      verify(FaultRun{step, count, code, true, message, files.FailedPath()});
    }
  }
}

}  // namespace rav::test
