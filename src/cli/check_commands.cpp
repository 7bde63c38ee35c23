#include "cli/commands.h"

namespace rav::cli {

void AddCheckCommands(CLI::App& /*app*/, int& /*status*/) {}

}  // namespace rav::cli
