#pragma once

#include "cli/command_line.h"

namespace tarvo::audit {

// tarvo-cli audit export: the audit XML without a window.
void registerCommands(cli::Registry& registry);

}  // namespace tarvo::audit
