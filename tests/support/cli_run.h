#pragma once
// Runs ravkit-cli as a user would, in a process of its own, and keeps what
// it said: its exit status, standard output and standard error.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rav::test {

struct CliOutcome {
  int status = -1;  // the exit status; -1 when it did not exit by itself
  std::string out;
  std::string err;
  nlohmann::json json() const { return nlohmann::json::parse(out); }
};

// Quotes an argument for the shell.
std::string ShellQuoted(const std::string& arg);

// Runs the program at CliPath with Args; standard input is empty.
CliOutcome RunProgram(const std::string& cliPath, const std::vector<std::string>& args);

}  // namespace rav::test
