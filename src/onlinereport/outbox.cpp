/*
 * Keeps the nav_outbox table of invoices waiting to be reported to the tax authority, and the
 * system-parameter switch that turns reporting on. enqueue writes new rows in the queued state
 * only while the switch reads "1", and marks a credit note as without master when its credited
 * invoice has no outbox row. list and find read rows back through rowSelect and rowFrom, and
 * requeue returns failed or aborted rows to queued. States are stored as the kStates texts, which
 * also give their captions.
 */
#include "onlinereport/outbox.h"

#include "db/helpers.h"
#include "db/transaction.h"

#include <QSet>

namespace tarvo::onlinereport {

namespace {

struct StateName {
    State state;
    const char16_t* text;
    const char16_t* caption;
};
// The one mapping between State, its stored text and its caption. A State missing here makes
// stateText return an empty string, and rowFrom would read its text back as Failed.
constexpr StateName kStates[] = {
    {State::Queued, u"queued", u"Várakozik"}, {State::Sent, u"sent", u"Elküldve"},
    {State::Done, u"done", u"Befogadva"},     {State::Aborted, u"aborted", u"Elutasítva"},
    {State::Failed, u"failed", u"Hibás"},
};

// Keeps only the first 19 characters, dropping any fractional seconds or zone. An empty or
// malformed value gives an invalid QDateTime.
QDateTime dateTimeOf(const core::Value& value) {
    return QDateTime::fromString(value.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Puts the caller's message in front of the database message and keeps the detail and code
// unchanged.
core::Error failed(const QString& message, const core::Error& e) {
    return core::Error{message + QStringLiteral(" ") + e.message, e.detail, e.code};
}

}  // namespace

QString stateText(State state) {
    for (const StateName& s : kStates) {
        if (s.state == state) {
            return QString::fromUtf16(s.text);
        }
    }
    return {};
}

std::optional<State> stateOf(const QString& text) {
    for (const StateName& s : kStates) {
        if (text == QString::fromUtf16(s.text)) {
            return s.state;
        }
    }
    return std::nullopt;
}

QString stateCaption(State state) {
    for (const StateName& s : kStates) {
        if (s.state == state) {
            return QString::fromUtf16(s.caption);
        }
    }
    return {};
}

QString operationText(Operation operation) {
    return operation == Operation::Modify ? QStringLiteral("MODIFY") : QStringLiteral("CREATE");
}

// Takes the newest switch row by Id. Reporting is on only when its trimmed value is exactly "1",
// and no row at all means off.
core::Result<bool> reportingOn(db::Database& db) {
    const auto r = db.query(
        u"SELECT Ertek FROM rendszer WHERE Csoport = 1 AND Azonositonev = ? ORDER BY Id DESC "
        u"LIMIT 1",
        {QString::fromLatin1(kSwitchKey)});
    if (!r) {
        return std::unexpected(
            failed(QStringLiteral("Az adatszolgáltatás beállítása nem olvasható."), r.error()));
    }
    return r->size() > 0 && r->value(1, 1).toString().trimmed() == u"1";
}

// Deletes every switch row before inserting one, so duplicates collapse into a single row. Both
// statements run inside one withTransaction call, and the first failure is returned.
core::Result<void> setReportingOn(db::Database& db, bool on) {
    return db::withTransaction(
        db, std::function<core::Result<void>()>([&]() -> core::Result<void> {
            const auto gone =
                db.query(u"DELETE FROM rendszer WHERE Csoport = 1 AND Azonositonev = ?",
                         {QString::fromLatin1(kSwitchKey)});
            if (!gone) {
                return std::unexpected(gone.error());
            }
            const auto set = db.query(
                u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (1, ?, ?, ?)",
                {QString::fromLatin1(kSwitchKey), on ? QStringLiteral("1") : QStringLiteral("0"),
                 QStringLiteral("Online számla adatszolgáltatás (1: be)")});
            if (!set) {
                return std::unexpected(set.error());
            }
            return {};
        }));
}

// An empty list returns without any query. With the switch off, the call succeeds without writing
// anything.
core::Result<void> enqueue(db::Database& db, const QList<Entry>& entries) {
    if (entries.isEmpty()) {
        return {};
    }
    const auto on = reportingOn(db);
    if (!on) {
        return std::unexpected(on.error());
    }
    if (!*on) {
        return {};
    }
    // The credited invoices the authority has or will have: those with an
    // outbox row of their own.
    QStringList bases;
    for (const Entry& e : entries) {
        if (e.operation == Operation::Modify && !e.baseNumber.isEmpty()) {
            bases.append(e.baseNumber);
        }
    }
    // A credited invoice counts as reported if it has any outbox row, whatever that row's state.
    QSet<QString> reported;
    if (!bases.isEmpty()) {
        db::Params params;
        for (const QString& b : bases) {
            params.append(b);
        }
        const auto r =
            db.query(QStringLiteral("SELECT bizszam FROM nav_outbox WHERE bizszam IN (") +
                         db::placeholders(bases.size()) + QStringLiteral(")"),
                     params);
        if (!r) {
            return std::unexpected(
                failed(QStringLiteral("Az adatszolgáltatás sora nem olvasható."), r.error()));
        }
        for (qsizetype i = 1; i <= r->size(); ++i) {
            reported.insert(r->value(i, 1).toString());
        }
    }
    // All entries go in one multi-row INSERT with six parameters each, in the column order of the
    // statement.
    QString statement = QStringLiteral(
        "INSERT INTO nav_outbox (bizszam, sub_id, operation, base_bizszam, without_master, state) "
        "VALUES ");
    db::Params params;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& e = entries.at(i);
        statement += (i == 0 ? QStringLiteral("(?, ?, ?, ?, ?, ?)")
                             : QStringLiteral(", (?, ?, ?, ?, ?, ?)"));
        // Only a Modify entry can be without master. A Create entry always stores 0.
        const bool withoutMaster =
            e.operation == Operation::Modify && !reported.contains(e.baseNumber);
        params << e.number << e.subscriberId << operationText(e.operation) << e.baseNumber
               << (withoutMaster ? 1 : 0) << stateText(State::Queued);
    }
    const auto written = db.query(statement, params);
    if (!written) {
        return std::unexpected(
            failed(QStringLiteral("Az adatszolgáltatás sora nem menthető."), written.error()));
    }
    return {};
}

// The trailing space lets callers append their WHERE clause directly.
QString rowSelect() {
    return QStringLiteral(
        "SELECT id, bizszam, sub_id, operation, base_bizszam, without_master, state, request_id, "
        "request_at, "
        "transaction_id, op_index, attempts, messages, created, sent_at, finished_at FROM "
        "nav_outbox ");
}

// An operation other than "MODIFY" reads as Create, and an unknown state text reads as Failed.
Row rowFrom(const db::Row& row) {
    Row r;
    r.id = row[u"id"].toInt();
    r.number = row.text(u"bizszam");
    r.subscriberId = core::SubscriberId(row[u"sub_id"].toInt());
    r.operation = row.text(u"operation") == u"MODIFY" ? Operation::Modify : Operation::Create;
    r.baseNumber = row.text(u"base_bizszam");
    r.withoutMaster = row[u"without_master"].toInt() != 0;
    r.state = stateOf(row.text(u"state")).value_or(State::Failed);
    r.requestId = row.text(u"request_id");
    r.requestAt = dateTimeOf(row[u"request_at"]);
    r.transactionId = row.text(u"transaction_id");
    r.index = static_cast<int>(row[u"op_index"].toInt());
    r.attempts = static_cast<int>(row[u"attempts"].toInt());
    r.messages = row.text(u"messages");
    r.created = dateTimeOf(row[u"created"]);
    r.sentAt = dateTimeOf(row[u"sent_at"]);
    r.finishedAt = dateTimeOf(row[u"finished_at"]);
    return r;
}

// Finding no row is success with an empty optional, not an error. If several rows share the
// number, the first one returned is used.
core::Result<std::optional<Row>> find(db::Database& db, const QString& number) {
    const auto r = db.query(rowSelect() + QStringLiteral("WHERE bizszam = ?"), {number});
    if (!r) {
        return std::unexpected(
            failed(QStringLiteral("Az adatszolgáltatás sora nem olvasható."), r.error()));
    }
    if (r->size() == 0) {
        return std::optional<Row>{};
    }
    return std::optional<Row>{rowFrom(r->first())};
}

// Sent and Done rows count as held by the authority. A queued row counts only when it already
// carries a request id, and aborted or failed rows never do.
bool heldByAuthority(const Row& row) {
    switch (row.state) {
        case State::Sent:
        case State::Done:
            return true;
        case State::Queued:
            return !row.requestId.isEmpty();
        case State::Aborted:
        case State::Failed:
            return false;
    }
    return false;
}

QString cancelRefusal(const QString& number) {
    return QStringLiteral("A(z) ") + number +
           QStringLiteral(
               " számú számlát az adóhatóság már befogadta, ezért nem stornózható. "
               "A számlát jóváíró számlával lehet helyesbíteni.");
}

// Filters are optional. The to date is inclusive, because the query compares against the next day
// with <. Rows come newest first, at most 5000 of them.
core::Result<QList<Row>> list(db::Database& db, const Filter& filter) {
    QString statement = rowSelect() + QStringLiteral("WHERE 1 = 1");
    db::Params params;
    if (filter.state) {
        statement += QStringLiteral(" AND state = ?");
        params.append(stateText(*filter.state));
    }
    if (filter.from.isValid()) {
        statement += QStringLiteral(" AND created >= ?");
        params.append(filter.from);
    }
    if (filter.to.isValid()) {
        statement += QStringLiteral(" AND created < ?");
        params.append(filter.to.addDays(1));
    }
    statement += QStringLiteral(" ORDER BY created DESC, id DESC LIMIT 5000");
    const auto r = db.query(statement, params);
    if (!r) {
        return std::unexpected(
            failed(QStringLiteral("Az adatszolgáltatás sorai nem olvashatók."), r.error()));
    }
    QList<Row> out;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        out.append(rowFrom(r->row(i)));
    }
    return out;
}

// Only a failed or aborted row is reset. Its request fields, op_index and next_try are cleared,
// while attempts and messages are kept.
core::Result<void> requeue(db::Database& db, qint64 id) {
    const auto r = db.query(
        u"UPDATE nav_outbox SET state = ?, request_id = '', request_at = NULL, transaction_id = "
        u"'', "
        u"op_index = 0, next_try = NULL WHERE id = ? AND state IN (?, ?)",
        {stateText(State::Queued), id, stateText(State::Failed), stateText(State::Aborted)});
    if (!r) {
        return std::unexpected(failed(QStringLiteral("A sor nem küldhető újra."), r.error()));
    }
    // No row changed means the id does not exist or the row is in another state; both are reported
    // as the same failure.
    if (r->affectedRows() == 0) {
        return core::fail(QStringLiteral("Csak hibás vagy elutasított sor küldhető újra."));
    }
    return {};
}

}  // namespace tarvo::onlinereport
