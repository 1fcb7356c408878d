/*
 * Runs one statement against one of three secondary databases, on a link that is opened and closed
 * within that single call. placesOf chooses, per Kind, the message codes and the wording used when
 * connecting or choosing the database fails, plus the label for the lost-user log line. SQL reads
 * the connection settings afresh on each call, connects to the server without a database, sets the
 * character set and the session user variable, selects the database, then binds and executes the
 * statement and closes. Every failure path sets lastError_ and returns a failed ResultSet.
 */
#include "db/secondary.h"

#include "core/formats.h"

namespace tarvo::db {

namespace {
// connect and select are the codes passed as the second argument of prompter_.message for a failed
// connect and a failed database selection.
struct Places {
    const char* connect;
    const char* select;
    const char* lostUser;
    const char* setting;  // where the server's address is set
};

Places placesOf(SecondaryDatabase::Kind kind) {
    switch (kind) {
        case SecondaryDatabase::Kind::External:
            return {"3.", "4.", " [3.] - Gépnév: ", "a külső belépési adatbázis szervere (ExtLoginServer)"};
        case SecondaryDatabase::Kind::Channels:
            return {"5.", "6.", " [5.] -Gépnév: ", "a csatorna adatbázis szervere (Tarvo.Ini, CCHANNELSSERVER)"};
        case SecondaryDatabase::Kind::Ticket:
            return {"7.", "8.", " [6.] - Gépnév: ",
                    "a hibajegy adatbázis szervere (TicketingServer, teszt adatbázisnál TicketingTestServer)"};
    }
    // Reached only for a Kind value outside the three cases; the empty strings then show up in
    // messages and logs.
    return {"", "", "", ""};
}
}  // namespace

SecondaryDatabase::SecondaryDatabase(Kind kind, ConnectionFactory factory, ParamsSource params,
                                     core::Prompter& prompter, core::TextLog& log, Host host)
    : kind_(kind),
      factory_(std::move(factory)),
      params_(std::move(params)),
      prompter_(prompter),
      log_(log),
      host_(std::move(host)) {}

ResultSet SecondaryDatabase::SQL(QStringView statement, const Params& params) {
    // Reset first, so lastError() reflects only the most recent call.
    lastError_ = false;
    const Places places = placesOf(kind_);
    const ConnectParams p = params_();
    // An empty host would reach whatever server the client library picks.
    if (p.host.trimmed().isEmpty() && p.socket.trimmed().isEmpty()) {
        const QString text = QStringLiteral("Nincs megadva ") + QString::fromUtf8(places.setting) +
                             QStringLiteral(", nem kapcsolódom.");
        prompter_.message(text, QString::fromLatin1(places.connect), core::MessageKind::Stop);
        lastError_ = true;
        return ResultSet::failure(-1, text);
    }
    auto conn = factory_();
    ConnectParams server = p;
    // Opening without a database means a bad database name fails later in selectDatabase, and is
    // reported with the select code rather than the connect code.
    server.database.clear();
    if (auto opened = conn->open(server); !opened) {
        prompter_.message(
            QStringLiteral("Nem tudok kapcsolódni az SQL szerverhez: ") + opened.error().message,
            QString::fromLatin1(places.connect), core::MessageKind::Stop);
        lastError_ = true;
        return ResultSet::failure(opened.error().code, opened.error().message);
    }
    const ResultSet names = conn->execute("SET NAMES utf8mb4 COLLATE utf8mb4_hungarian_ci");
    // A character-set failure is shown but does not end the call; the statement still runs.
    if (names.netErr()) {
        prompter_.message(names.error() + QStringLiteral("\nNem tudom beállítani az UTF8-at"), {},
                          core::MessageKind::Stop);
    }
    auto escape = [&conn](QByteArrayView b) { return conn->escape(b); };
    // Without a user name, @username is not set; the computer and OS user are logged instead, and
    // the call goes on.
    if (userName_.isEmpty()) {
        log_.append(QStringLiteral("lost_username2sql.log"),
                    core::DATETIME(log_.clock()) +
                        QString::fromUtf8(places.lostUser) + host_.computerName +
                        QStringLiteral(" Felhasználó: ") + host_.osUserName,
                    false);
    } else if (auto s = bindStatement(u"SET @username = ?", {userName_}, escape)) {
        conn->execute(*s);
    }
    if (auto selected = conn->selectDatabase(p.database); !selected) {
        prompter_.message(QStringLiteral("Nem tudok kapcsolódni az adatbázishoz ") + p.database +
                              QStringLiteral(": ") + selected.error().message,
                          QString::fromLatin1(places.select), core::MessageKind::Stop);
        lastError_ = true;
        return ResultSet::failure(selected.error().code, selected.error().message);
    }
    // Binding uses this connection's escape, so text literals are escaped for the link that will
    // run them.
    const auto bound = bindStatement(statement, params, escape);
    ResultSet r = bound ? conn->execute(*bound) : ResultSet::failure(-1, bound.error().message);
    if (r.netErr()) {
        lastError_ = true;
        log_.errorLog(QStringLiteral("SQL hiba [%1] %2 | %3")
                          .arg(r.errorCode())
                          .arg(r.error(), loggableStatement(statement, params)));
    }
    // Reached only on this path; the early returns skip close() and leave conn to be destroyed
    // when its unique_ptr goes out of scope.
    conn->close();
    return r;
}

}  // namespace tarvo::db
