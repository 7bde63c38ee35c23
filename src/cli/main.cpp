/*
 * Builds the ravkit-cli command line from the command groups, each of which registers its
 * subcommands and stores its exit status in one shared int, then parses the arguments and returns
 * that status. Before parsing it notes whether --json was asked and checks the first non-option
 * word against the known commands. This way an unknown command, a parse error or an unforeseen
 * exception still produces one error line and, with --json, one failure report.
 */
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/version.h"
#include "cli/cli_prompter.h"
#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/json_report.h"
#include "platform/process_info.h"

namespace {

// Whether the command was asked for a JSON report; looked at before and
// after parsing, since a report is owed even when parsing fails.
bool WantsJson(int argc, char** argv) {
  // Stops at a "--" argument, so a --json after it is not taken as the option.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], "--json") == 0) return true;
  return false;
}

// The first word that is no option: the command.
const char* CommandWord(int argc, char** argv) {
  // Returns nullptr when every argument begins with '-'.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') return argv[i];
  return nullptr;
}

// Prints the message on standard error and, for a JSON run, also prints a failure report; returns
// the usage exit status.
int Usage(const std::string& text, bool json) {
  std::cerr << "error: " << text << "\n";
  if (json) rav::cli::PrintFailureJson(text);
  return rav::cli::kExitUsage;
}

}  // namespace

int main(int systemArgc, char** systemArgv) {
  const rav::Utf8Console console;
  // The char pointers below point into these strings, so arguments must stay alive and unresized
  // for as long as parsing runs.
  std::vector<std::string> arguments = rav::ProgramArguments(systemArgc, systemArgv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  const int argc = static_cast<int>(pointers.size());
  char** argv = pointers.data();
  CLI::App app{"Tavrin Ravkit: check, repair, reorganise, back up and restore Kinhold databases"};
  app.name("ravkit-cli");
  app.set_version_flag("--version", std::string("ravkit-cli ") + rav::kVersion);
  // Exactly one subcommand must be given.
  app.require_subcommand(1);
  app.footer(
      "Run 'ravkit-cli help COMMAND' or 'ravkit-cli COMMAND --help' for the options and exit statuses of a "
      "command.");
  // Each group takes status by reference; the chosen subcommand's callback sets it during parse,
  // and main returns it when parsing succeeds.
  int status = rav::cli::kExitOk;
  rav::cli::AddCheckCommands(app, status);
  rav::cli::AddRepairCommands(app, status);
  rav::cli::AddMaintenanceCommands(app, status);
  rav::cli::AddBackupCommands(app, status);
  rav::cli::AddUndoCommands(app, status);
  rav::cli::AddHelpCommand(app, status);

  const bool json = WantsJson(argc, argv);
  const char* word = CommandWord(argc, argv);
  // An unknown command word is refused here with UnknownCommandText's message rather than CLI11's
  // own error.
  if (word && !rav::cli::IsCommand(app, word)) return Usage(rav::cli::UnknownCommandText(app, word), json);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    // app.exit prints the help or version text and gives the exit code to return.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // With --json, the parse error goes through Usage so that a report is printed. Without it,
    // CLI11 prints its own message, and the usage status is returned whatever code exit gives.
    if (json) return Usage(e.what(), json);
    app.exit(e);
    return rav::cli::kExitUsage;
  } catch (const std::exception& e) {
    // A failure no command foresaw: still one message, and one report.
    std::cerr << "error: " << e.what() << "\n";
    if (json) rav::cli::PrintFailureJson(e.what());
    return rav::cli::kExitErrors;
  }
  return status;
}
