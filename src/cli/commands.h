#pragma once
// Each group of ravkit-cli commands adds its subcommands to the app. A
// subcommand's callback stores its exit status in Status.
#include <CLI/CLI.hpp>

namespace rav::cli {

void AddCheckCommands(CLI::App& app, int& status);        // check, show
void AddRepairCommands(CLI::App& app, int& status);       // erase, use-spare
void AddMaintenanceCommands(CLI::App& app, int& status);  // reorganise, resize, previous
void AddBackupCommands(CLI::App& app, int& status);       // backup, archives, restore, import-*, export, delete-archive
void AddUndoCommands(CLI::App& app, int& status);         // undo

}  // namespace rav::cli
