#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "platform/errors.h"
#include "platform/process.h"

extern char** environ;

namespace rav {

namespace {

// Both ends of a pipe, closed when the object goes.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() {
    if (::pipe2(ends, O_CLOEXEC) != 0) throw InOutError::FromErrno(errno);
  }
  ~Pipe() {
    CloseWriteEnd();
    if (ends[0] >= 0) ::close(ends[0]);
  }
  void CloseWriteEnd() {
    if (ends[1] >= 0) ::close(ends[1]);
    ends[1] = -1;
  }
};

std::string ReadAll(int fd) {
  std::string bytes;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(block, static_cast<size_t>(got));
  }
}

// Kills a child still running at a deadline. The child must stay unreaped
// until Disarm returns, so that its process id cannot have passed to
// another program by the time of the kill.
class Watchdog {
 public:
  Watchdog(pid_t child, std::optional<std::chrono::milliseconds> deadline) {
    if (!deadline) return;
    watcher_ = std::thread([this, child, limit = *deadline] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (ended_.wait_for(lock, limit, [this] { return disarmed_; })) return;
      ::kill(child, SIGKILL);
      fired_ = true;
    });
  }
  ~Watchdog() { Disarm(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Whether the deadline came first.
  bool Disarm() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      disarmed_ = true;
    }
    ended_.notify_one();
    if (watcher_.joinable()) watcher_.join();
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool disarmed_ = false;
  bool fired_ = false;
  std::thread watcher_;
};

}  // namespace

ProcessOutcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                          std::optional<std::chrono::milliseconds> deadline) {
  Pipe out, err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.ends[1], 2);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int failed = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw InOutError(program + ": " + SystemMessageFor(failed));
  out.CloseWriteEnd();
  err.CloseWriteEnd();
  Watchdog watchdog(child, deadline);
  ProcessOutcome outcome;
  // Both are read at once, so that a program filling one never waits on
  // the other.
  std::thread errors([&] { outcome.err = ReadAll(err.ends[0]); });
  outcome.out = ReadAll(out.ends[0]);
  errors.join();
  // Waited for without reaping: the watchdog may still kill it.
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
  const bool killed = watchdog.Disarm();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.hung = killed && !WIFEXITED(status);
  return outcome;
}

}  // namespace rav
