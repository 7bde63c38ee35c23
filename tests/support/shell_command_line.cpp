// Command lines go through a POSIX shell (quoting, redirections, wait
// statuses), so this file is not in the Windows build; the tests that use it
// are not either.
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "support/cli_run.h"
#include "support/temp_folder.h"

namespace rav::test {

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
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, false, out, ReadFileBytes(errFile)};
}

ToolRun RunTool(const std::string& command, bool joinErrors) {
  ToolRun run;
  std::FILE* pipe = ::popen((joinErrors ? command + " 2>&1" : command).c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace rav::test
