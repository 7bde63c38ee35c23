#include "cli/commands.h"

namespace rav::cli {

void AddRepairCommands(CLI::App& /*app*/, int& /*status*/) {}

}  // namespace rav::cli
