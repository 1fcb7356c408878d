#pragma once

#include "cli/command_line.h"

namespace tarvo::app {

// tarvo-cli's set-up commands: db init|migrate|demo|status, user
// add|passwd|enable, registry add|list.
void registerCommands(cli::Registry& registry);

}  // namespace tarvo::app
