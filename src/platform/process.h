#pragma once
// Running another program and keeping what it said.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace rav {

struct ProcessOutcome {
  int status = -1;    // the exit status; -1 when it did not exit by itself
  bool hung = false;  // still running at its deadline, and ended then
  std::string out;    // its standard output
  std::string err;    // its standard error
};

// Runs Program with Args (passed as they are, through no shell), its
// standard input empty, and waits for it; a program still running at
// Deadline is ended there, so that a hang ends as one instead of never.
// Throws InOutError when it cannot be started.
ProcessOutcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                          std::optional<std::chrono::milliseconds> deadline = std::nullopt);

}  // namespace rav
