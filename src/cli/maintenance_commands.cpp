#include "cli/commands.h"

namespace rav::cli {

void AddMaintenanceCommands(CLI::App& /*app*/, int& /*status*/) {}

}  // namespace rav::cli
