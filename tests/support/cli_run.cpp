/*
 * Helpers for running the command-line program: printed text is matched by probing the system's
 * line end once, arguments are single-quoted for the shell, and RunProgram copies a process
 * outcome into a CliOutcome.
 */
#include "support/cli_run.h"

#include <cstdio>
#include <stdexcept>

#include "platform/process.h"
#include "support/temp_folder.h"

namespace rav::test {

namespace {

// The line end a text stream of this system writes for "\n", found by
// writing one.
std::string TextLineEnd() {
  // Writes one "\n" through a text-mode stream and reads the raw bytes back, so the line end is
  // whatever this system's C library produces.
  TempFolder tmp;
  const std::filesystem::path file = tmp / "line";
  std::FILE* text = std::fopen(file.string().c_str(), "w");
  if (!text) throw std::runtime_error("cannot write " + file.string());
  std::fputs("\n", text);
  std::fclose(text);
  return ReadFileBytes(file);
}

}  // namespace

std::string AsPrinted(const std::string& text) {
  // The probe file is written only once per process, on the first call.
  static const std::string lineEnd = TextLineEnd();
  std::string printed;
  for (char c : text) printed += c == '\n' ? lineEnd : std::string(1, c);
  return printed;
}

std::string ShellQuoted(const std::string& arg) {
  std::string q = "'";
  // Each single quote becomes '\'' (close the quote, an escaped quote, reopen it); it's becomes
  // 'it'\''s'.
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Quoted(const std::filesystem::path& path) { return ShellQuoted(path.string()); }

CliOutcome RunProgram(const std::string& cliPath, const std::vector<std::string>& args,
                      std::optional<std::chrono::seconds> deadline) {
  const ProcessOutcome run = RunProcess(cliPath, args, deadline);
  return CliOutcome{run.status, run.hung, run.out, run.err};
}

}  // namespace rav::test
