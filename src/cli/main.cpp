#include <iostream>

#include "cli/cli_prompter.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"Tavrin Ravkit: check, repair, reorganise, back up and restore Kinhold databases"};
  app.require_subcommand(1);
  int status = rav::cli::kExitOk;
  rav::cli::AddCheckCommands(app, status);
  rav::cli::AddRepairCommands(app, status);
  rav::cli::AddMaintenanceCommands(app, status);
  rav::cli::AddBackupCommands(app, status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return rav::cli::kExitUsage;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return rav::cli::kExitErrors;
  }
  return status;
}
