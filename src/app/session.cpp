/*
 * Fills the session's installation settings from the ini file and builds the connection parameters
 * for the main database and the three secondary ones. The secondary endpoints all pass through one
 * helper, which turns a path into a socket and otherwise lets localSocketFor pick a socket for the
 * server name. externalParams and ticketParams also copy the chosen login values into the
 * session's current-connection fields, so those fields only hold settings after these methods have
 * been called. setSecondaryUser passes a user name on to whichever secondary links exist.
 */
#include "app/session.h"

#include "app/server_options.h"
#include "db/secondary.h"

namespace tarvo::app {

namespace {
// A server written as an absolute path is a local socket; "localhost" is
// the local server's socket, as for the main connection.
db::ConnectParams endpoint(const QString& server, const QString& user, const QString& password,
                           const QString& database) {
    // An empty server stays empty: the connection refuses it rather than
    // reaching the local server.
    db::ConnectParams p{server, 3306, server.trimmed().isEmpty() ? QString() : localSocketFor(server), user,
                        password, database};
    // A server that starts with '/' is taken as a socket path. For example, "/var/run/db.sock"
    // gives an empty host and that socket, so the connection never goes over TCP.
    if (server.startsWith(u'/')) {
        p.host.clear();
        p.socket = server;
    }
    return p;
}
}  // namespace

// Only keys present in the [Telepites] group are read. An absent key leaves its field at the value
// it already had, so an ini file without the group changes nothing. The contains and value calls
// have to stay between beginGroup and endGroup, because the key names are relative to the group.
void Session::loadInstallationSettings(QSettings& ini) {
    ini.beginGroup(QStringLiteral("Telepites"));
    const struct {
        const char* key;
        QString* target;
    } texts[] = {
        {"CSALT", &CSALT},
        {"SZERVERKULCS", &registryKeyWord},
        {"SZERVERJELSZO", &registryMasterPassword},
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
    // The key names in the table are plain ASCII, so fromLatin1 converts them exactly.
    for (const auto& t : texts) {
        const QString key = QString::fromLatin1(t.key);
        if (ini.contains(key)) {
            *t.target = ini.value(key).toString();
        }
    }
    ini.endGroup();
}

// Null link pointers are skipped, so this can be called before all three secondary links have been
// created.
void Session::setSecondaryUser(const QString& userName) {
    for (db::SecondaryDatabase* link : {OEXTSERVER, OCHANNELSSERVER, OTICKETSERVER}) {
        if (link) {
            link->setUserName(userName);
        }
    }
}

// The main connection takes the session fields as they are, without the path-to-socket handling of
// the secondary endpoints.
db::ConnectParams Session::mainParams() const {
    return db::ConnectParams{CSERVER, CPORT, CSOCKET, CUSER, CPASSWORD, CDATABASE};
}

// This is non-const because every call overwrites the four CEXT current-connection fields with the
// login settings, discarding whatever they held before.
db::ConnectParams Session::externalParams() {
    CEXTSERVER = CEXTLOGINSERVER;
    CEXTDATABASE = CEXTLOGINDATABASE;
    CEXTUSER = CEXTLOGINUSER;
    CEXTPASSWORD = CEXTLOGINPASSWORD;
    return endpoint(CEXTSERVER, CEXTUSER, CEXTPASSWORD, CEXTDATABASE);
}

db::ConnectParams Session::channelsParams() const {
    return endpoint(CCHANNELSSERVER, CCHANNELSUSER, CCHANNELSPASSWORD, CCHANNELSDATABASE);
}

// LDEV switches all four fields to the test settings together, so one call never mixes test and
// live values.
db::ConnectParams Session::ticketParams() {
    CTICKETSERVER = LDEV ? CTICKETINGTESTSERVER : CTICKETINGSERVER;
    CTICKETDATABASE = LDEV ? CTICKETINGTESTDATABASE : CTICKETINGDATABASE;
    CTICKETUSER = LDEV ? CTICKETINGTESTLOGINUSER : CTICKETINGLOGINUSER;
    CTICKETPASSWORD = LDEV ? CTICKETINGTESTLOGINPASSWORD : CTICKETINGLOGINPASSWORD;
    return endpoint(CTICKETSERVER, CTICKETUSER, CTICKETPASSWORD, CTICKETDATABASE);
}

}  // namespace tarvo::app
