/*
 * Database sends every statement through SQL(). SQL() binds the '?' parameters, sends the
 * statement over the one Connection and, when the link breaks, lets recover() decide whether to
 * reconnect and send it again. SQL_CONNECT opens a server node and calls setUpSession, which
 * replays the session state held in userName_, variables_ and causalDepth_, so the new link
 * behaves like the old one; SQL_DATABASE_CONNECT must follow to select the database. The flags
 * recovering_, loggedOut_ and transactionFault_ are shared by these paths and decide whether a
 * statement is sent normally, sent once without recovery, or refused at once. CausalReads turns
 * the cluster's causal wait on and off through the same object.
 */
#include "db/database.h"

#include "db/nodes.h"
#include "db/transaction.h"

#include <QThread>
#include <errmsg.h>

namespace tarvo::db {

namespace {
const char kSqlMode[] =
    "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'";
}  // namespace

Database::Database(std::unique_ptr<Connection> connection, core::Prompter& prompter,
                   core::TextLog& log)
    : connection_(std::move(connection)), prompter_(prompter), log_(log) {}

Database::~Database() = default;

void Database::setInteractive(bool interactive, int reconnectAttempts, int pauseMs) {
    interactive_ = interactive;
    // At least one reconnection is always tried, and a negative pause counts as none.
    reconnectAttempts_ = std::max(1, reconnectAttempts);
    reconnectPauseMs_ = std::max(0, pauseMs);
}

bool Database::SQL_CONNECT() {
    ConnectParams p = params_;
    // The link opens without a database. SQL_DATABASE_CONNECT checks and selects it afterwards, so
    // a missing database gets its own message.
    p.database.clear();
    const auto opened = openFirstNode(*connection_, p);
    if (!opened) {
        notify(QStringLiteral("Nem tudok kapcsolódni az SQL szerverhez: ") + opened.error().message,
               QStringLiteral("1."), core::MessageKind::Stop);
        // Inside recover() the loop counts failures and asks or gives up itself, so only a connect
        // made outside it logs out on failure.
        if (!recovering_) {
            runLogout();
        }
        return false;
    }
    idle_.start();
    loggedOut_ = false;
    const int previous = currentNode_;
    currentNode_ = *opened;
    // A switch is reported only when one side is a backup node. The first link (-1) to the primary
    // (0) is silent, 0 to 2 warns, 2 to 0 informs, and 1 to 2 warns again.
    if (currentNode_ != previous && (currentNode_ > 0 || previous > 0)) {
        const QList<ConnectParams> nodes = serverNodes(p);
        if (currentNode_ > 0) {
            notify(QStringLiteral("Az elsődleges adatbázis szerver (%1) nem érhető el; a program a "
                                  "tartalék szerverrel (%2) dolgozik tovább.")
                       .arg(nodeName(nodes.first()), nodeName(nodes[currentNode_])),
                   QStringLiteral("Átkapcsolás"), core::MessageKind::Warning);
        } else {
            notify(QStringLiteral("Az elsődleges adatbázis szerver (%1) újra elérhető; a program "
                                  "ismét azzal dolgozik.")
                       .arg(nodeName(nodes.first())),
                   QStringLiteral("Átkapcsolás"), core::MessageKind::Info);
        }
    }
    return setUpSession();
}

bool Database::setUpSession() {
    const ResultSet names = connection_->execute("SET NAMES utf8mb4 COLLATE utf8mb4_hungarian_ci");
    // A character-set failure is only reported, and the setup carries on.
    if (names.netErr()) {
        notify(names.error() + QStringLiteral("\nNem tudom beállítani az UTF8-at"), {},
               core::MessageKind::Stop);
    }
    // Without the strict mode a bad value would be stored truncated instead
    // of refused: a session that cannot have it is not used.
    const ResultSet mode = connection_->execute(kSqlMode);
    if (mode.netErr()) {
        logFailure(mode, QString::fromLatin1(kSqlMode));
        connection_->close();
        return false;
    }
    // Restoring goes straight to the link instead of through SQL(), so a failure here cannot start
    // a nested recovery. A value that fails to bind counts as a failed statement with code -1.
    auto escape = [this](QByteArrayView b) { return connection_->escape(b); };
    auto restore = [&](QStringView statement, const core::Value& value) {
        const auto s = bindStatement(statement, {value}, escape);
        const ResultSet r = s ? connection_->execute(*s) : ResultSet::failure(-1, s.error().message);
        if (r.netErr()) {
            logFailure(r, loggableStatement(statement, {value}));
        }
        return r.ok();
    };
    // Each step is written as restore() && ok, so every statement is still sent after an earlier
    // one failed. Any failure closes the link, and the caller then treats the session as not made.
    bool ok = true;
    cluster_ = isClusterNode(*connection_);
    // Causal reads that were alive when the link broke get their wait back on the new link.
    if (cluster_ && causalDepth_ > 0) {
        ok = restore(u"SET SESSION wsrep_sync_wait = ?", 1) && ok;
    }
    if (!userName_.isEmpty()) {
        ok = restore(u"SET @username = ?", userName_) && ok;
    }
    // The saved variables go out in the QMap's key order.
    for (auto it = variables_.cbegin(); it != variables_.cend(); ++it) {
        ok = restore(QStringLiteral("SET @%1 = ?").arg(it.key()), it.value()) && ok;
    }
    if (!ok) {
        connection_->close();
    }
    return ok;
}

bool Database::SQL_DATABASE_CONNECT() {
    if (!connection_->isOpen()) {
        notify(QStringLiteral("Nincs kapcsolat az SQL szerverrel!"));
        return false;
    }
    const auto list = connection_->databases();
    if (!list) {
        notify(QStringLiteral("Adatbázis ellenőrzés hiba: ") + list.error().message);
        runLogout();
        return false;
    }
    // The name is compared without regard to case. A missing database only notifies and returns
    // false, without logging out, unlike a failed list or a failed select.
    const QString wanted = params_.database.toLower();
    bool found = false;
    for (const QString& name : *list) {
        found = found || name.toLower() == wanted;
    }
    if (!found) {
        notify(QStringLiteral("Adatbázis ") + params_.database + QStringLiteral(" nem létezik!"));
        return false;
    }
    if (auto selected = connection_->selectDatabase(params_.database); !selected) {
        notify(QStringLiteral("Nem tudok kapcsolódni az adatbázishoz ") + params_.database +
                   QStringLiteral(": ") + selected.error().message,
               QStringLiteral("2."), core::MessageKind::Stop);
        runLogout();
        return false;
    }
    return true;
}

void Database::notify(const QString& text, const QString& title, core::MessageKind kind) {
    if (interactive_) {
        prompter_.message(text, title, kind);
    } else {
        log_.errorLog(text);
    }
}

void Database::SQL_LOGOUT() {
    connection_->close();
    loggedOut_ = true;
}

void Database::setUserName(const QString& name) {
    // The name is kept so that setUpSession sets it again on every new link.
    userName_ = name;
    if (connection_->isOpen()) {
        // A failure is logged; the next reconnection sets it again.
        (void)SQL(u"SET @username = ?", {name});
    }
}

void Database::setVariable(const QString& name, const core::Value& value) {
    // The name is spliced into the statement text, so a name that is not an identifier is dropped
    // silently: it is neither kept nor sent.
    if (!isIdentifier(name)) {
        return;
    }
    variables_.insert(name, value);
    if (connection_->isOpen()) {
        (void)SQL(QStringLiteral("SET @%1 = ?").arg(name), {value});
    }
}

void Database::runLogout() {
    // While recovering_ is set, every statement the handler sends takes the single-attempt path of
    // SQL(), and a failing connect inside it cannot call the handler again.
    if (logoutHandler_ && !recovering_) {
        recovering_ = true;  // the log-out may write; it must not recover again
        logoutHandler_();
        recovering_ = false;
    }
}

TableColumns Database::columns(const QString& table) {
    // The key holds both the current database and the table, lower-cased, so the same table name
    // in another database is read again.
    const QString key = params_.database.toLower() + u'|' + table.toLower();
    if (auto it = columnCache_.constFind(key); it != columnCache_.constEnd()) {
        return *it;
    }
    // Only the first dot splits the name: "acct.invoice" asks for schema acct and table invoice.
    // Without a dot the schema is NULL, and COALESCE falls back to DATABASE().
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
    // Rows and fields of the ResultSet count from 1 here. For example, a row with DATA_TYPE
    // "datetime" becomes Date, "varchar" becomes Text, and any type not listed is Text.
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
    if (!cols.isEmpty()) {
        columnCache_.insert(key, cols);
    }
    // A failed read also yields no rows, so it is not cached and the next call simply queries
    // again.
    return cols;
}

ResultSet Database::send(QStringView statement, const Params& params) {
    const auto bound =
        bindStatement(statement, params, [this](QByteArrayView b) { return connection_->escape(b); });
    // A statement that cannot be bound never reaches the link. Its failure carries code -1 with
    // the binder's message and detail.
    if (!bound) {
        return ResultSet::failure(-1, bound.error().message + QStringLiteral(" ") + bound.error().detail);
    }
    ResultSet r = connection_->execute(*bound);
    // The idle timer restarts after every round trip, failed or not. This is the idle time SQL()
    // measures before a write.
    idle_.start();
    return r;
}

void Database::reportFailure(const ResultSet& r, QStringView statement, const Params& params) {
    lastError_ = true;
    lastErrorCode_ = r.errorCode();
    logFailure(r, loggableStatement(statement, params));
    // A conflict only marks the open transaction as failed, so later statements in it are refused
    // without being sent.
    if (inTransaction() && isRetryableConflict(r.errorCode())) {
        failTransaction(r.errorCode(),
                        QStringLiteral("Ütköző egyidejű módosítás miatt a művelet nem fejeződött "
                                       "be; semmi sem került mentésre. (") +
                            r.error() + u')');
    }
}

void Database::logFailure(const ResultSet& r, const QString& shownStatement) {
    log_.errorLog(QStringLiteral("SQL hiba [%1] %2 | %3").arg(r.errorCode()).arg(r.error(), shownStatement));
}

void Database::failTransaction(int code, const QString& reason) {
    // The first fault wins, and its reason is the one every later statement of the transaction
    // reports.
    if (transactionFault_ == 0) {
        transactionFault_ = code;
        transactionFaultText_ = reason;
    }
}

core::Result<ResultSet> Database::query(QStringView statement, const Params& params) {
    ResultSet r = SQL(statement, params);
    // A netErr result becomes an Error carrying the logged form of the statement and the server's
    // error number.
    if (r.netErr()) {
        return core::fail(QStringLiteral("Adatbázis hiba: ") + r.error(),
                          loggableStatement(statement, params), r.errorCode());
    }
    return r;
}

ResultSet Database::SQL(QStringView statement, const Params& params) {
    // The flags are reset first, so they describe this statement alone, whichever path below
    // returns.
    lastError_ = false;
    lastErrorCode_ = 0;
    if (transactionFault_ != 0 && inTransaction()) {
        // The transaction is lost; a statement now would run outside it (on
        // a new link) or after the server rolled it back.
        lastError_ = true;
        lastErrorCode_ = transactionFault_;
        return ResultSet::failure(transactionFault_, transactionFaultText_);
    }
    // This is decided before sending. After a lost link a read may go again, but a write only if
    // it never arrived.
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
    // Any error other than a lost link is reported once and never resent.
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
    const QString notRepeated = QStringLiteral(
        "Megszakadt a kapcsolat az adatbázissal a művelet közben; "
        "a kapcsolat helyreállt, de a műveletet nem ismételtem meg. "
        "Ellenőrizze, hogy megtörtént-e, és szükség esetén ismételje meg.");
    if (inTransaction()) {
        // The server rolled the transaction back with the link; nothing of it
        // may go out on the new one.
        failTransaction(failed.errorCode(),
                        QStringLiteral("Megszakadt a kapcsolat az adatbázissal a művelet közben; "
                                       "semmi sem került mentésre. (") +
                            failed.error() + u')');
    }
    // recovering_ keeps SQL_CONNECT from logging out on failure, and makes any statement sent
    // during the loop take the single-attempt path.
    recovering_ = true;
    ResultSet last = failed;
    int failures = 0;
    bool connected = false;
    // Interactive: up to four connects, with the clerk asked after each failure. Unattended:
    // reconnectAttempts_ tries with linearly growing pauses. For example, 3 attempts with the
    // default pause wait 1000 ms, then 2000 ms, then give up.
    while (failures <= 3) {
        connection_->close();
        if (SQL_CONNECT() && SQL_DATABASE_CONNECT()) {
            connected = true;
            lastError_ = false;
            if (resend) {
                last = send(statement, params);
                if (last.netErr()) {
                    reportFailure(last, statement, params);
                }
            } else {
                // A statement that is not resent still returns a failure, so the caller cannot
                // take it as done. Its text asks the clerk to check, or gives the transaction's
                // reason.
                last = ResultSet::failure(failed.errorCode(), inTransaction() ? transactionFaultText_
                                                                              : notRepeated);
                reportFailure(last, statement, params);
            }
            break;
        }
        ++failures;
        lastError_ = true;
        if (!interactive_) {
            // Unattended: a few more tries with a pause, nobody to ask.
            if (failures >= reconnectAttempts_) {
                break;
            }
            QThread::msleep(static_cast<unsigned long>(reconnectPauseMs_) *
                            static_cast<unsigned long>(failures));
            continue;
        }
        if (!prompter_.question(QStringLiteral("Próbáljam újra? (Újrapróbálkozás előtt, kérem "
                                               "várjon egy percet.)"),
                                QStringLiteral("Nem sikerült csatlakozni az adatbázishoz!"))) {
            break;
        }
    }
    recovering_ = false;
    if (!connected) {
        connection_->close();
        lastError_ = true;
        lastErrorCode_ = last.errorCode();
        log_.errorLog(QStringLiteral("SQL kapcsolat hiba [%1] %2 | %3")
                          .arg(last.errorCode())
                          .arg(last.error(), loggableStatement(statement, params)));
        if (!interactive_) {
            // Unattended callers get the reason prefixed, so their own report shows that the
            // reconnection failed.
            last = ResultSet::failure(
                last.errorCode(),
                QStringLiteral("Nem sikerült újra kapcsolódni az adatbázishoz: ") + last.error());
        }
    }
    // When three or more connects have failed in interactive mode, a stop message follows and the
    // log-out routine runs. A clerk who declined after one or two failures is not logged out.
    if (failures >= 3 && interactive_) {
        prompter_.message(QStringLiteral("Hiba:\n") + last.error() + QStringLiteral("\n") +
                              loggableStatement(statement, params),
                          {}, core::MessageKind::Stop);
        runLogout();
    }
    return last;
}

CausalReads::CausalReads(Database& db) : db_(db) {
    // Only the outermost CausalReads on a cluster sends the wait, and inner ones only count. While
    // the count is above zero, setUpSession restores the wait after a reconnection.
    if (db_.causalDepth_++ == 0 && db_.cluster_) {
        // A failure is logged; the read then goes out without the wait.
        (void)db_.SQL(u"SET SESSION wsrep_sync_wait = 1");
    }
}

CausalReads::~CausalReads() {
    // The count drops even when nothing is sent, so a later reconnection leaves the wait off.
    if (--db_.causalDepth_ == 0 && db_.cluster_ && db_.connection().isOpen()) {
        // Straight to the link: a failed transaction refuses statements, and
        // this one touches no data.
        (void)db_.connection().execute("SET SESSION wsrep_sync_wait = 0");
    }
}

}  // namespace tarvo::db
