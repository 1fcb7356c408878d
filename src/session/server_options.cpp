/*
 * Works out database connection parameters from environment variables, falling back to the socket
 * of a local server under the user's data folder. localServerSocket builds that path, and
 * localSocketFor and serverFromEnvironment both rely on it. standInNamesFromEnvironment overrides
 * default database names one variable at a time.
 */
#include "session/server_options.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvo::session {

QString localServerSocket() {
    // Precedence is TARVO_LOCAL_DB_DIR, then XDG_DATA_HOME, then ~/.local/share. The last two get
    // tarvo/mariadb appended, giving for example ~/.local/share/tarvo/mariadb/mysqld.sock. The
    // path is built whether or not it exists.
    QString dir = qEnvironmentVariable("TARVO_LOCAL_DB_DIR");
    if (dir.isEmpty()) {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty()) {
            data = QDir::home().filePath(QStringLiteral(".local/share"));
        }
        dir = QDir(data).filePath(QStringLiteral("tarvo/mariadb"));
    }
    return QDir(dir).filePath(QStringLiteral("mysqld.sock"));
}

QString localSocketFor(const QString& server) {
    const QString s = server.trimmed().toLower();
    // The server name is trimmed and lowercased before comparing. Any non-empty name other than
    // localhost counts as remote and gets no socket.
    if (!s.isEmpty() && s != u"localhost") {
        return {};
    }
    const QString fromEnv = qEnvironmentVariable("TARVO_DB_SOCKET");
    // The socket from the environment is returned without any check, while the built-in socket is
    // used only when its file exists.
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    const QString local = localServerSocket();
    return QFileInfo::exists(local) ? local : QString();
}

db::ConnectParams serverFromEnvironment() {
    db::ConnectParams p;
    p.user = QStringLiteral("root");
    p.database = QStringLiteral("tarvo");
    const QString host = qEnvironmentVariable("TARVO_DB_HOST");
    const QString socket = qEnvironmentVariable("TARVO_DB_SOCKET");
    if (!host.isEmpty()) {
        p.host = host;
    }
    // An explicit socket wins. With neither host nor socket set, the built-in socket is used. A
    // host alone leaves the socket unset here, so the connection goes over TCP.
    if (!socket.isEmpty()) {
        p.socket = socket;
    } else if (host.isEmpty()) {
        p.socket = localServerSocket();
    }
    if (const QString port = qEnvironmentVariable("TARVO_DB_PORT"); !port.isEmpty()) {
        p.port = port.toUInt();
    }
    // User and password are taken whenever their variable is set, even to an empty value, so an
    // empty password can be forced. The other variables are ignored when empty.
    if (qEnvironmentVariableIsSet("TARVO_DB_USER")) {
        p.user = qEnvironmentVariable("TARVO_DB_USER");
    }
    if (qEnvironmentVariableIsSet("TARVO_DB_PASSWORD")) {
        p.password = qEnvironmentVariable("TARVO_DB_PASSWORD");
    }
    if (const QString name = qEnvironmentVariable("TARVO_DB_NAME"); !name.isEmpty()) {
        p.database = name;
    }
    return p;
}

StandInNames standInNamesFromEnvironment() {
    StandInNames n;
    const struct {
        const char* var;
        QString* target;
    } vars[] = {{"TARVO_DB_NETPHONE", &n.netphone},
                {"TARVO_DB_TICKETING", &n.ticketing},
                {"TARVO_DB_TICKETING_TEST", &n.ticketingTest},
                {"TARVO_DB_CHANNELS", &n.channels},
                {"TARVO_DB_EXT", &n.external}};
    // An unset or empty variable keeps the struct's default name.
    for (const auto& v : vars) {
        if (const QString value = qEnvironmentVariable(v.var); !value.isEmpty()) {
            *v.target = value;
        }
    }
    return n;
}

}  // namespace tarvo::session
