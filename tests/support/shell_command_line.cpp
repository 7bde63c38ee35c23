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
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadFileBytes(errFile)};
}

}  // namespace rav::test
