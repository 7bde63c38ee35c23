#include "support/cli_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/temp_folder.h"

namespace rav::test {

std::string ShellQuoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

CliOutcome RunProgram(const std::string& cliPath, const std::vector<std::string>& args) {
  TempFolder scratch;
  const std::filesystem::path errFile = scratch / "stderr";
  std::string command = ShellQuoted(cliPath);
  for (const std::string& a : args) command += " " + ShellQuoted(a);
  command += " 2>" + ShellQuoted(errFile.string()) + " </dev/null";
  CliOutcome outcome;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.out.append(buffer, got);
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.err = ReadFileBytes(errFile);
  return outcome;
}

}  // namespace rav::test
