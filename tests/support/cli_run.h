#pragma once
// Runs ravkit-cli as a user would, in a process of its own, and keeps what
// it said: its exit status, standard output and standard error.
#include <filesystem>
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
std::string Quoted(const std::filesystem::path& path);

// Runs the program at CliPath with Args; standard input is empty.
CliOutcome RunProgram(const std::string& cliPath, const std::vector<std::string>& args);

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
