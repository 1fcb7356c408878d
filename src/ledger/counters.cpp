/*
 * Hands out document numbers from the `rendszer` table. takeCounter locks the counter row with FOR
 * UPDATE inside withTransaction, lets the caller's function compute the new value, and then
 * updates that row or inserts one when none exists. nextNumber is takeCounter with a step of one,
 * and SZLASZAM and BIZSZAM apply it to the fixed invoice and receipt counters.
 */
#include "ledger/counters.h"

#include "db/transaction.h"

namespace tarvo::ledger {
namespace {

// A blank value reads as 0. A non-number or a negative value gives nullopt. For example, " 42 "
// gives 42, while "4a" and "-3" are both refused.
std::optional<qint64> parseCounter(const QString& stored) {
    const QString text = stored.trimmed();
    if (text.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

core::Result<Taken> takeCounter(db::Database& db, const Counter& counter,
                                const std::function<qint64(qint64)>& advance) {
    // The message names the counter key and carries the database's own detail and error code.
    const auto unavailable = [&counter](const QString& detail, int code) {
        return core::fail(QStringLiteral("A sorszám nem kérhető le: ") + counter.key, detail, code);
    };
    return db::withTransaction<Taken>(
        db, [&]() -> core::Result<Taken> {
            // Locking the counter's row (and the gap where it would be) makes a
            // second workstation wait here until this transaction ends, so a
            // number is never given twice and one rolled back comes back.
            const db::ResultSet rows =
                counter.group
                    ? db.SQL(
                          u"SELECT Id, Ertek FROM rendszer WHERE Azonositonev = ? AND Csoport = ? "
                          u"ORDER BY Id DESC LIMIT 1 FOR UPDATE",
                          {counter.key, *counter.group})
                    : db.SQL(
                          u"SELECT Id, Ertek FROM rendszer WHERE Azonositonev = ? "
                          u"ORDER BY Id DESC LIMIT 1 FOR UPDATE",
                          {counter.key});
            if (!rows.ok()) {
                return unavailable(rows.error(), rows.errorCode());
            }
            // With no row the stored value is 0, so the first +1 take gives 1 and inserts the row.
            const auto stored = rows.size() > 0 ? parseCounter(rows.first().text(u"Ertek")) : 0;
            if (!stored) {
                // Restarting a damaged counter would hand out numbers already used.
                return core::fail(QStringLiteral("Hibás sorszámláló érték: ") + counter.key,
                                  rows.first().text(u"Ertek"));
            }
            const Taken taken{*stored, advance(*stored)};
            const QString value = QString::number(taken.after);
            // The update targets the Id of the locked row, so when a key is stored twice, only the
            // highest-Id row changes. An inserted row gets the counter's group, or 1 when it has
            // none, and an empty description.
            const db::ResultSet written =
                rows.size() > 0 ? db.SQL(u"UPDATE rendszer SET Ertek = ? WHERE Id = ?",
                                         {value, rows.first()[u"Id"]})
                                : db.SQL(
                                      u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, "
                                      u"Leiras) VALUES (?, ?, ?, '')",
                                      {counter.group.value_or(1), counter.key, value});
            if (!written.ok()) {
                return unavailable(written.error(), written.errorCode());
            }
            return taken;
        });
}

core::Result<QString> nextNumber(db::Database& db, const Counter& counter) {
    // Worked example: a stored "41" yields Taken{41, 42} and returns "42".
    auto taken = takeCounter(db, counter, [](qint64 v) { return v + 1; });
    if (!taken) {
        return std::unexpected(taken.error());
    }
    return QString::number(taken->after);
}

core::Result<QString> SZLASZAM(db::Database& db) {
    return nextNumber(db, kInvoiceCounter);
}

core::Result<QString> BIZSZAM(db::Database& db) {
    return nextNumber(db, kReceiptCounter);
}

}  // namespace tarvo::ledger
