#pragma once

#include "cli/command_line.h"

namespace tarvo::onlinereport {

// tarvo-cli nav send|status|on|off|setup: the online invoice data reporting.
void registerCommands(cli::Registry& registry);

}  // namespace tarvo::onlinereport
