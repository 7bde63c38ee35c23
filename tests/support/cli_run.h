#pragma once
// Runs ravkit-cli as a user would, in a process of its own, and keeps what
// it said: its exit status, standard output and standard error.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rav::test {

struct CliOutcome {
  int status = -1;    // the exit status; -1 when it did not exit by itself
  bool hung = false;  // still running at its deadline, and ended then
  std::string out;
  std::string err;
  nlohmann::json json() const { return nlohmann::json::parse(out); }
};

// Text as ravkit-cli prints it: its text output goes through the system's
// text streams, so each "\n" becomes their line end (CR LF on Windows, as
// console programs there end their lines).
std::string AsPrinted(const std::string& text);

// Quotes an argument for the shell.
std::string ShellQuoted(const std::string& arg);
std::string Quoted(const std::filesystem::path& path);

// Runs the program at CliPath with Args; standard input is empty. A run
// still going at Deadline is ended there and called hung.
CliOutcome RunProgram(const std::string& cliPath, const std::vector<std::string>& args,
                      std::optional<std::chrono::seconds> deadline = std::nullopt);

// Runs the program at CliPath with a command line as the shell reads it
// (Args quoted with Quoted where needed), in the folder Dir; standard
// input is empty. POSIX only.
CliOutcome RunCommandLine(const std::string& cliPath, const std::string& args,
                          const std::filesystem::path& dir = std::filesystem::temp_directory_path());

struct ToolRun {
  int status = -1;
  std::string output;
};

// Runs a shell command line, standard error joined to its output unless
// Command redirects it itself. POSIX only.
ToolRun RunTool(const std::string& command, bool joinErrors = true);

}  // namespace rav::test
