#include "cli/commands.h"

namespace rav::cli {

void AddBackupCommands(CLI::App& /*app*/, int& /*status*/) {}

}  // namespace rav::cli
