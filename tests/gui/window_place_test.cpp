// The main window keeps its place from one start to the next under a real
// window manager (openbox on a virtual X server), and is never put where its
// title bar would be off every screen. Skipped where no X server or window
// manager can be started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using rav::test::ReadFileBytes;
using rav::test::TempFolder;
using rav::test::WriteFileBytes;

// Runs Command through the shell and collects everything it writes to standard output; its exit
// status is ignored, and an empty string comes back when the pipe cannot be opened.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    ::pclose(pipe);
  }
  return out;
}

// "command -v" prints something only when the tool is found, so any output means it is present.
bool Have(const char* tool) { return !Output(std::string("command -v ") + tool + " 2>/dev/null").empty(); }

// The child starts a process group of its own, and the shell execs the command in its own place,
// so the returned pid is the command's pid. 127 is the exit code only if execl itself fails, and
// the parent gets -1 when fork fails.
pid_t Spawn(const std::string& command) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  // Zero and -1 are skipped because kill(0) would signal the test's whole process group; this
  // covers unset fields and a failed fork alike.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

class WindowPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool")) GTEST_SKIP() << "Xvfb, openbox or xdotool missing";
    // Display numbers are tried from 90 plus the pid modulo 400, in steps of 7, skipping any that
    // has an X socket or lock file; pid 1234 tries :124 first, then :131. Starting from the pid
    // spreads parallel test processes over different displays.
    for (int n = 90 + ::getpid() % 400; n < 1000 && display_.empty(); n += 7) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      display_ = ":" + std::to_string(n);
    }
    server_ = Spawn("Xvfb " + display_ + " -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1");
    // The server is ready once xdotool can read its geometry; WaitFor tries 50 times at 100 ms,
    // about five seconds.
    if (!WaitFor("xdotool getdisplaygeometry")) GTEST_SKIP() << "no X server could be started";
    manager_ = Spawn("env DISPLAY=" + display_ + " openbox >/dev/null 2>&1");
    // There is no probe for openbox being ready, so the test waits a fixed time before any window
    // is made.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // APPDATA is pointed at this folder for the program, which keeps its INI file in the subfolder
    // created here.
    fs::create_directories(tmp_ / "appdata" / "Tavrin Software");
  }
  void TearDown() override {
    // The manager is stopped before the server it is connected to.
    Stop(manager_);
    Stop(server_);
  }

  bool WaitFor(const std::string& command) {
    for (int i = 0; i < 50; ++i) {
      // Success is exit status 0 from the command run against this test's display; its output is
      // discarded.
      if (::system(("DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1").c_str()) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  fs::path Settings() const { return tmp_ / "appdata" / "Tavrin Software" / "ravkit.INI"; }

  // Starts the program, lets the manager frame it, closes it as a user does.
  void StartAndClose() {
    // The X keyboard library reads a counted string that is not NUL-terminated,
    // which the sanitizer's strict string checks take for an overflow.
    const pid_t program = Spawn("env DISPLAY=" + display_ +
                                " ASAN_OPTIONS=strict_string_checks=0:detect_leaks=0 QT_QPA_PLATFORM=xcb APPDATA=" +
                                (tmp_ / "appdata").string() + " " + RAVKIT_PROGRAM_PATH + " >/dev/null 2>&1");
    // The window is matched only by its exact visible title.
    ASSERT_TRUE(WaitFor("xdotool search --onlyvisible --name '^Tavrin Ravkit$'")) << "no window";
    // Gives the manager time to frame the window before it is closed, so the frame's final place
    // is what gets saved.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // If more than one window matches, the first id is taken, with its line end stripped before it
    // is used as an argument.
    std::string window =
        Output("DISPLAY=" + display_ + " xdotool search --onlyvisible --name '^Tavrin Ravkit$' | head -1");
    while (!window.empty() && (window.back() == '\n' || window.back() == '\r')) window.pop_back();
    ::system(("DISPLAY=" + display_ + " xdotool windowactivate --sync " + window + " key alt+F4").c_str());
    bool closed = false;
    // Polls for about five seconds; WNOHANG returns the pid once the program has exited and reaps
    // it.
    for (int i = 0; i < 50 && !closed; ++i) {
      closed = ::waitpid(program, nullptr, WNOHANG) == program;
      if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A program that did not close is killed so that it does not outlive the test.
    if (!closed) Stop(program);
    ASSERT_TRUE(closed) << "the window did not close";
  }

  // Reads each value up to the next CR, since the settings file uses CR LF line ends; "Left=100\r"
  // yields "100", and a missing key yields "?".
  std::string LeftTop() const {
    const std::string text = ReadFileBytes(Settings());
    auto value = [&](const std::string& key) {
      const size_t at = text.find(key + "=");
      return at == std::string::npos ? std::string("?")
                                     : text.substr(at + key.size() + 1, text.find('\r', at) - at - key.size() - 1);
    };
    return value("Left") + "," + value("Top");
  }

  TempFolder tmp_;
  std::string display_;
  pid_t server_ = -1;
  pid_t manager_ = -1;
};

TEST_F(WindowPlace, StaysWhereItWasFromStartToStart) {
  WriteFileBytes(Settings(), "[Form]\r\nLeft=100\r\nTop=141\r\n");
  // The second start reads the place that the first start wrote, so the place must survive both
  // writing and reading.
  for (int start = 0; start < 2; ++start) {
    StartAndClose();
    EXPECT_EQ(LeftTop(), "100,141") << "start " << start;
  }
}

TEST_F(WindowPlace, ATitleBarOffTheScreenIsNotUsed) {
  // A top of -10 puts the title bar above the screen; the saved place must be moved down, not
  // written back unchanged.
  WriteFileBytes(Settings(), "[Form]\r\nLeft=100\r\nTop=-10\r\n");
  StartAndClose();
  const std::string place = LeftTop();
  const int top = std::stoi(place.substr(place.find(',') + 1));
  EXPECT_GE(top, 0) << place;
  EXPECT_NE(place, "100,-10");
}

}  // namespace
