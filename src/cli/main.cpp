// tarvo-cli: set-up, batch jobs and automation on the same libraries as the
// desktop program. Each subsystem registers its commands.

#include "app/commands/commands.h"
#include "app/server_options.h"
#include "audit/commands/commands.h"
#include "banking/commands/commands.h"
#include "cli/command_line.h"
#include "invoicing/commands/commands.h"
#include "onlinereport/commands/commands.h"

#include <QCoreApplication>

using namespace tarvo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-cli"));

    cli::Registry registry;
    app::registerCommands(registry);
    invoicing::registerCommands(registry);
    onlinereport::registerCommands(registry);
    audit::registerCommands(registry);
    banking::registerCommands(registry);

    cli::Io io = cli::processIo();
    return cli::run(registry, QCoreApplication::arguments().mid(1), io, app::serverFromEnvironment());
}
