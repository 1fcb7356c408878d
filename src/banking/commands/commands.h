#pragma once

#include "cli/command_line.h"

namespace tarvo::banking {

// tarvo-cli bank import [--dry-run].
void registerCommands(cli::Registry& registry);

}  // namespace tarvo::banking
