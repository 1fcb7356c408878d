#pragma once

#include "app/session.h"
#include "cli/command_line.h"
#include "db/database.h"

#include <functional>

namespace tarvo::app {

// tarvo-cli's set-up commands: db init|migrate|demo|status, user
// add|passwd|enable, registry add|list.
void registerCommands(cli::Registry& registry);

// The installation as tarvo-cli sees it: the program folder (TARVO_HOME,
// else the current folder) with its Tarvo.Ini; --data-root wins over both.
Session installation(const cli::Context& c);

// Runs a command that works on the data: the installation settings, a
// link to the main database that never waits for an answer, and the
// company data read from the system parameters.
int withDatabase(cli::Context& c, const std::function<int(db::Database&, Session&)>& work);

}  // namespace tarvo::app
