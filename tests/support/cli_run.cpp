#include "support/cli_run.h"

#include "platform/process.h"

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

}  // namespace rav::test
