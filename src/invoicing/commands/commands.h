#pragma once

#include "cli/command_line.h"

namespace tarvo::invoicing {

// tarvo-cli invoice create|cancel|credit.
void registerCommands(cli::Registry& registry);

}  // namespace tarvo::invoicing
