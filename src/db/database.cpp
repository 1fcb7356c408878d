#include "db/database.h"

#include <errmsg.h>

namespace tarvo::db {

namespace {
const char kSqlMode[] =
    "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'";
}

Database::Database(std::unique_ptr<Connection> connection, core::Prompter& prompter,
                   core::TextLog& log)
    : connection_(std::move(connection)), prompter_(prompter), log_(log) {}

Database::~Database() = default;

bool Database::SQL_CONNECT() {
    ConnectParams p = params_;
    p.database.clear();
    if (auto opened = connection_->open(p); !opened) {
        prompter_.message(
            QStringLiteral("Nem tudok kapcsolódni az SQL szerverhez: ") + opened.error().message,
            QStringLiteral("1."), core::MessageKind::Stop);
        if (!recovering_) {
            runLogout();
        }
        return false;
    }
    idle_.start();
    loggedOut_ = false;
    return setUpSession();
}

bool Database::setUpSession() {
    const ResultSet names = connection_->execute("SET NAMES utf8mb4 COLLATE utf8mb4_hungarian_ci");
    if (names.netErr()) {
        prompter_.message(names.error() + QStringLiteral("\nNem tudom beállítani az UTF8-at"), {},
                          core::MessageKind::Stop);
    }
    connection_->execute(kSqlMode);
    auto escape = [this](QByteArrayView b) { return connection_->escape(b); };
    if (!userName_.isEmpty()) {
        if (auto s = bindStatement(u"SET @username = ?", {userName_}, escape)) {
            connection_->execute(*s);
        }
    }
    for (auto it = variables_.cbegin(); it != variables_.cend(); ++it) {
        if (auto s = bindStatement(QStringLiteral("SET @%1 = ?").arg(it.key()), {it.value()}, escape)) {
            connection_->execute(*s);
        }
    }
    return true;
}

bool Database::SQL_DATABASE_CONNECT() {
    if (!connection_->isOpen()) {
        prompter_.message(QStringLiteral("Nincs kapcsolat az SQL szerverrel!"));
        return false;
    }
    const auto list = connection_->databases();
    if (!list) {
        prompter_.message(QStringLiteral("Adatbázis ellenőrzés hiba: ") + list.error().message);
        runLogout();
        return false;
    }
    const QString wanted = params_.database.toLower();
    bool found = false;
    for (const QString& name : *list) {
        found = found || name.toLower() == wanted;
    }
    if (!found) {
        prompter_.message(QStringLiteral("Adatbázis ") + params_.database +
                          QStringLiteral(" nem létezik!"));
        return false;
    }
    if (auto selected = connection_->selectDatabase(params_.database); !selected) {
        prompter_.message(QStringLiteral("Nem tudok kapcsolódni az adatbázishoz ") +
                              params_.database + QStringLiteral(": ") + selected.error().message,
                          QStringLiteral("2."), core::MessageKind::Stop);
        runLogout();
        return false;
    }
    return true;
}

void Database::SQL_LOGOUT() {
    connection_->close();
    loggedOut_ = true;
}

void Database::setUserName(const QString& name) {
    userName_ = name;
    if (connection_->isOpen()) {
        SQL(u"SET @username = ?", {name});
    }
}

void Database::setVariable(const QString& name, const core::Value& value) {
    if (!isIdentifier(name)) {
        return;
    }
    variables_.insert(name, value);
    if (connection_->isOpen()) {
        SQL(QStringLiteral("SET @%1 = ?").arg(name), {value});
    }
}

void Database::runLogout() {
    if (logoutHandler_ && !recovering_) {
        recovering_ = true;  // the log-out may write; it must not recover again
        logoutHandler_();
        recovering_ = false;
    }
}

const TableColumns& Database::columns(const QString& table) {
    const QString key = params_.database.toLower() + u'|' + table.toLower();
    if (auto it = columnCache_.constFind(key); it != columnCache_.constEnd()) {
        return *it;
    }
    const qsizetype dot = table.indexOf(u'.');
    const ResultSet r = SQL(
        u"SELECT COLUMN_NAME, DATA_TYPE, IS_NULLABLE FROM information_schema.COLUMNS "
        u"WHERE TABLE_SCHEMA = COALESCE(?, DATABASE()) AND TABLE_NAME = ?",
        {dot < 0 ? core::Value() : core::Value(table.left(dot)),
         dot < 0 ? table : table.mid(dot + 1)});
    static const QStringList numbers = {
        QStringLiteral("tinyint"), QStringLiteral("smallint"), QStringLiteral("mediumint"),
        QStringLiteral("int"),     QStringLiteral("bigint"),   QStringLiteral("decimal"),
        QStringLiteral("float"),   QStringLiteral("double"),   QStringLiteral("year"),
        QStringLiteral("bit")};
    static const QStringList dates = {QStringLiteral("date"), QStringLiteral("datetime"),
                                      QStringLiteral("timestamp"), QStringLiteral("time")};
    TableColumns cols;
    for (qsizetype i = 1; i <= r.lastRec(); ++i) {
        const QString type = r.value(i, 2).toString().toLower();
        ColumnInfo info;
        info.kind = numbers.contains(type) ? ColumnInfo::Kind::Number
                    : dates.contains(type) ? ColumnInfo::Kind::Date
                                           : ColumnInfo::Kind::Text;
        info.nullable = r.value(i, 3).toString() == u"YES";
        cols.insert(r.value(i, 1).toString().toLower(), info);
    }
    // Only a table that was found is remembered.
    if (cols.isEmpty()) {
        static const TableColumns none;
        return none;
    }
    return *columnCache_.insert(key, cols);
}

ResultSet Database::send(QStringView statement, const Params& params) {
    const auto bound =
        bindStatement(statement, params, [this](QByteArrayView b) { return connection_->escape(b); });
    if (!bound) {
        return ResultSet::failure(-1, bound.error().message + QStringLiteral(" ") + bound.error().detail);
    }
    ResultSet r = connection_->execute(*bound);
    idle_.start();
    return r;
}

void Database::reportFailure(const ResultSet& r, QStringView statement, const Params& params) {
    lastError_ = true;
    lastErrorCode_ = r.errorCode();
    log_.errorLog(QStringLiteral("SQL hiba [%1] %2 | %3")
                      .arg(r.errorCode())
                      .arg(r.error(), loggableStatement(statement, params)));
}

ResultSet Database::SQL(QStringView statement, const Params& params) {
    lastError_ = false;
    lastErrorCode_ = 0;
    const bool readOnly = isReadOnlyStatement(statement);
    if (loggedOut_ && !recovering_) {
        const ResultSet closed = ResultSet::failure(
            CR_SERVER_GONE_ERROR, QStringLiteral("Nincs kapcsolat az SQL szerverrel!"));
        reportFailure(closed, statement, params);
        return closed;
    }
    if (recovering_) {
        // Inside the log-out after a lost server: one attempt, no recovery.
        ResultSet r = send(statement, params);
        if (r.netErr()) {
            reportFailure(r, statement, params);
        }
        return r;
    }
    // A write must not go out on a link that died while idle, or a broken
    // link would leave us unsure whether it was done: check first.
    if (!connection_->isOpen() ||
        (!readOnly && idle_.isValid() && idle_.elapsed() > idleCheckMs_ && !connection_->ping())) {
        const ResultSet lost = ResultSet::failure(
            CR_SERVER_GONE_ERROR, QStringLiteral("Nincs kapcsolat az SQL szerverrel!"));
        return recover(statement, params, lost, !inTransaction());
    }
    ResultSet r = send(statement, params);
    if (!r.netErr()) {
        return r;
    }
    if (!isConnectionLoss(r.errorCode())) {
        reportFailure(r, statement, params);
        return r;
    }
    // The statement was on its way: a read may go again, a write only when
    // the server certainly never saw it.
    const bool neverArrived =
        r.errorCode() == CR_SERVER_GONE_ERROR || r.errorCode() == CR_CONNECTION_ERROR ||
        r.errorCode() == CR_CONN_HOST_ERROR;
    return recover(statement, params, r, !inTransaction() && (readOnly || neverArrived));
}

ResultSet Database::recover(QStringView statement, const Params& params, const ResultSet& failed,
                            bool resend) {
    if (inTransaction()) {
        transactionBroken_ = true;
    }
    recovering_ = true;
    ResultSet last = failed;
    int failures = 0;
    bool connected = false;
    while (failures <= 3) {
        connection_->close();
        if (SQL_CONNECT()) {
            connected = true;
            SQL_DATABASE_CONNECT();
            lastError_ = false;
            if (resend) {
                last = send(statement, params);
                if (last.netErr()) {
                    reportFailure(last, statement, params);
                }
            } else {
                last = ResultSet::failure(
                    failed.errorCode(),
                    QStringLiteral("Megszakadt a kapcsolat az adatbázissal a művelet közben; "
                                   "a kapcsolat helyreállt, de a műveletet nem ismételtem meg. "
                                   "Ellenőrizze, hogy megtörtént-e, és szükség esetén ismételje meg."));
                reportFailure(last, statement, params);
            }
            break;
        }
        ++failures;
        lastError_ = true;
        if (!prompter_.question(QStringLiteral("Próbáljam újra? (Újrapróbálkozás előtt, kérem "
                                               "várjon egy percet.)"),
                                QStringLiteral("Nem sikerült csatlakozni az adatbázishoz!"))) {
            break;
        }
    }
    recovering_ = false;
    if (!connected) {
        lastError_ = true;
        lastErrorCode_ = last.errorCode();
        log_.errorLog(QStringLiteral("SQL kapcsolat hiba [%1] %2 | %3")
                          .arg(last.errorCode())
                          .arg(last.error(), loggableStatement(statement, params)));
    }
    if (failures >= 3) {
        prompter_.message(QStringLiteral("Hiba:\n") + last.error() + QStringLiteral("\n") +
                              loggableStatement(statement, params),
                          {}, core::MessageKind::Stop);
        runLogout();
    }
    return last;
}

}  // namespace tarvo::db
