#pragma once
// Running another program and keeping what it said.
#include <string>
#include <vector>

namespace rav {

struct ProcessOutcome {
  int status = -1;  // the exit status; -1 when it did not exit by itself
  std::string out;  // its standard output
  std::string err;  // its standard error
};

// Runs Program with Args (passed as they are, through no shell), its
// standard input empty, and waits for it. Throws InOutError when it cannot
// be started.
ProcessOutcome RunProcess(const std::string& program, const std::vector<std::string>& args);

}  // namespace rav
