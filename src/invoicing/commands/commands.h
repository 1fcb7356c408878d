#pragma once

#include "cli/command_line.h"

namespace tarvo::invoicing {

// tarvo-cli invoice create|cancel|credit, payment add, billing preview|run.
void registerCommands(cli::Registry& registry);
// tarvo-cli billing preview|run (the batch invoice run).
void registerBillingCommands(cli::Registry& registry);

}  // namespace tarvo::invoicing
