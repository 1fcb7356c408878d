#pragma once

#include "cli/command_line.h"

namespace tarvo::banking {

// tarvo-cli bank import [--dry-run], bank mandates, bank ugiro --due DATE
// [--bank POSITION] [--folder DIR].
void registerCommands(cli::Registry& registry);

}  // namespace tarvo::banking
