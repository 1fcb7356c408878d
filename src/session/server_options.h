#pragma once

#include "db/connection.h"

#include <QStringList>

namespace tarvo::session {

// Where the built-in local server keeps its socket.
QString localServerSocket();

// The socket of the built-in local server for a registry entry that names
// the local machine ("", "localhost"), when that server is running; else "".
QString localSocketFor(const QString& server);

// The main database to use: the built-in local server by default, then
// TARVO_DB_HOST, TARVO_DB_PORT, TARVO_DB_SOCKET, TARVO_DB_USER,
// TARVO_DB_PASSWORD and TARVO_DB_NAME from the environment. A host without a
// socket means TCP.
db::ConnectParams serverFromEnvironment();

// The names of the stand-in databases (settings with defaults).
struct StandInNames {
    QString netphone = QStringLiteral("netphone");
    QString ticketing = QStringLiteral("ticketing");
    QString ticketingTest = QStringLiteral("ticketing_dev");
    QString channels = QStringLiteral("channels");
    QString external = QStringLiteral("pemra_ext");
};
StandInNames standInNamesFromEnvironment();

}  // namespace tarvo::session
