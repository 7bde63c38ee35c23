#include "support/cli_run.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "platform/process.h"
#include "support/temp_folder.h"

namespace rav::test {

std::string ShellQuoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Quoted(const std::filesystem::path& path) { return ShellQuoted(path.string()); }

CliOutcome RunProgram(const std::string& cliPath, const std::vector<std::string>& args) {
  const ProcessOutcome run = RunProcess(cliPath, args);
  return CliOutcome{run.status, run.out, run.err};
}

CliOutcome RunCommandLine(const std::string& cliPath, const std::string& args, const std::filesystem::path& dir) {
  TempFolder errors;
  const std::string errFile = (errors / "stderr").string();
  const std::string command =
      "cd " + Quoted(dir) + " && " + ShellQuoted(cliPath) + " " + args + " 2>" + ShellQuoted(errFile) + " </dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadFileBytes(errFile)};
}

}  // namespace rav::test
