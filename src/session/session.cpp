/*
 * Implements the parts of Session that need code. It reads the Telepites section of the
 * installation ini into the settings fields, names the logged-in user on the secondary
 * connections, and resolves the data-root folders. It also builds connection parameters for the
 * main and secondary databases. The secondary parameters are rebuilt from the current settings on
 * every call through endpoint, which also chooses between a TCP host and a local socket.
 */
#include "session/session.h"

#include "session/server_options.h"
#include "db/secondary.h"

#include <QDir>

namespace tarvo::session {

namespace {
// A server written as an absolute path is a local socket; "localhost" is
// the local server's socket, as for the main connection.
db::ConnectParams endpoint(const QString& server, const QString& user, const QString& password,
                           const QString& database) {
    // An empty server stays empty: the connection refuses it rather than
    // reaching the local server.
    db::ConnectParams p{server, 3306, server.trimmed().isEmpty() ? QString() : localSocketFor(server), user,
                        password, database};
    // An absolute path clears the host so that only the socket is used: "/run/mysqld/mysqld.sock"
    // gives an empty host and that socket. For "localhost" the host stays, and a socket is added
    // only when localSocketFor finds one. The port here is always 3306.
    if (server.startsWith(u'/')) {
        p.host.clear();
        p.socket = server;
    }
    return p;
}
}  // namespace

// Keys are read relative to the Telepites group, so beginGroup must come first, and endGroup must
// close it before the QSettings is used elsewhere.
void Session::loadInstallationSettings(QSettings& ini) {
    ini.beginGroup(QStringLiteral("Telepites"));
    const struct {
        const char* key;
        QString* target;
    } texts[] = {
        {"CSALT", &CSALT},
        {"SZERVERKULCS", &registryKeyWord},
        {"SZERVERJELSZO", &registryMasterPassword},
        {"DataRoot", &dataRoot},
        {"CEXTLOGINSERVER", &CEXTLOGINSERVER},
        {"CEXTLOGINDATABASE", &CEXTLOGINDATABASE},
        {"CEXTLOGINUSER", &CEXTLOGINUSER},
        {"CEXTLOGINPASSWORD", &CEXTLOGINPASSWORD},
        {"CCHANNELSSERVER", &CCHANNELSSERVER},
        {"CCHANNELSDATABASE", &CCHANNELSDATABASE},
        {"CCHANNELSUSER", &CCHANNELSUSER},
        {"CCHANNELSPASSWORD", &CCHANNELSPASSWORD},
        {"CTICKETINGWEBSERVER", &CTICKETINGWEBSERVER},
        {"CTICKETINGSERVER", &CTICKETINGSERVER},
        {"CTICKETINGDATABASE", &CTICKETINGDATABASE},
        {"CTICKETINGLOGINUSER", &CTICKETINGLOGINUSER},
        {"CTICKETINGLOGINPASSWORD", &CTICKETINGLOGINPASSWORD},
        {"CTICKETINGWEBTESTSERVER", &CTICKETINGWEBTESTSERVER},
        {"CTICKETINGTESTSERVER", &CTICKETINGTESTSERVER},
        {"CTICKETINGTESTDATABASE", &CTICKETINGTESTDATABASE},
        {"CTICKETINGTESTLOGINUSER", &CTICKETINGTESTLOGINUSER},
        {"CTICKETINGTESTLOGINPASSWORD", &CTICKETINGTESTLOGINPASSWORD},
        {"CTICKETINGPOSTUSER", &CTICKETINGPOSTUSER},
        {"CTICKETINGPOSTPASSWORD", &CTICKETINGPOSTPASSWORD},
        {"CNETADMINURL", &CNETADMINURL},
        {"CHFCSOAPENDPOINTURL", &CHFCSOAPENDPOINTURL},
        {"CHFCSOAPWSDL", &CHFCSOAPWSDL},
        {"CHFCSOAPUSERNAME", &CHFCSOAPUSERNAME},
        {"CHFCSMARTCONNECTURL", &CHFCSMARTCONNECTURL},
        {"CHFCSMARTCONNPASSWORD", &CHFCSMARTCONNPASSWORD},
        {"CKSAENDPOINTURL", &CKSAENDPOINTURL},
        {"CKSAENDPOINTURL2", &CKSAENDPOINTURL2},
    };
    // Only keys present in the file override anything. A missing key keeps the default from
    // ServiceSettings, Endpoints or Installation. A key that is present but empty replaces the
    // default with an empty string.
    for (const auto& t : texts) {
        const QString key = QString::fromLatin1(t.key);
        if (ini.contains(key)) {
            *t.target = ini.value(key).toString();
        }
    }
    ini.endGroup();
}

void Session::setSecondaryUser(const QString& userName) {
    // Null links are skipped, so this can be called before every secondary connection exists.
    for (db::SecondaryDatabase* link : {OEXTSERVER, OCHANNELSSERVER, OTICKETSERVER}) {
        if (link) {
            link->setUserName(userName);
        }
    }
}

// An empty dataRoot falls back to the process's current working directory at the time of the call,
// so a later directory change moves the folders.
core::DataRoot Installation::folders() const {
    return core::DataRoot(dataRoot.isEmpty() ? QDir::currentPath() : dataRoot, programFolder);
}

db::ConnectParams Endpoints::mainParams() const {
    // The fields are copied straight across in host, port, socket, user, password, database order,
    // with no socket lookup, unlike the secondary endpoints.
    return db::ConnectParams{CSERVER, CPORT, CSOCKET, CUSER, CPASSWORD, CDATABASE};
}

db::ConnectParams Endpoints::externalParams(const ServiceSettings& services) const {
    return endpoint(services.CEXTLOGINSERVER, services.CEXTLOGINUSER, services.CEXTLOGINPASSWORD,
                    services.CEXTLOGINDATABASE);
}

db::ConnectParams Endpoints::channelsParams() const {
    return endpoint(CCHANNELSSERVER, CCHANNELSUSER, CCHANNELSPASSWORD, CCHANNELSDATABASE);
}

// LDEV switches to the test server, database and login. Both sets come from the ServiceSettings
// passed in, which Session supplies as itself.
db::ConnectParams Endpoints::ticketParams(const ServiceSettings& services) const {
    return LDEV ? endpoint(services.CTICKETINGTESTSERVER, services.CTICKETINGTESTLOGINUSER,
                           services.CTICKETINGTESTLOGINPASSWORD, services.CTICKETINGTESTDATABASE)
                : endpoint(services.CTICKETINGSERVER, services.CTICKETINGLOGINUSER,
                           services.CTICKETINGLOGINPASSWORD, services.CTICKETINGDATABASE);
}

}  // namespace tarvo::session
