/*
 * Desk operations on subscribers, run through the Database: recording and listing a user's search
 * history, finding the subscriber of a document, listing the status letters, and changing a
 * subscriber's status. Only when the status changes to 'A', the change first refuses if a recovery
 * record is open. It then looks for other subscribers with the same bank account; if any exist, it
 * logs an event and adds a warning notice, but the update still goes ahead. Query failures are
 * returned to the caller as errors or refusals rather than shown here.
 */
#include "desk/actions.h"

#include "core/formats.h"
#include "db/helpers.h"
#include "events/alerts.h"

namespace tarvo::desk {

// The id is the text before the first " - ", trimmed, matching the format historyEntries builds.
// For example, "   42 - Kiss; ..." gives "42", and an entry with no separator gives its whole
// trimmed text.
QString historyEntryId(const QString& entry) {
    const qsizetype at = entry.indexOf(u" - ");
    return (at < 0 ? entry : entry.left(at)).trimmed();
}

core::Result<void> touchHistory(db::Database& db, const QString& userName, core::SubscriberId subscriberId,
                                const core::Clock& clock) {
    // The unique key on (name, sub_id) keeps two workstations of the same
    // user from inserting the pair twice.
    const QString now = core::DATETIME(clock);
    // On insert, created and searched both get now; on a duplicate only searched changes, so
    // created keeps the first search.
    const db::ResultSet r = db.SQL(
        u"INSERT INTO subs_searchhistories (sub_id, name, created, searched) VALUES (?, ?, ?, ?)"
        u" ON DUPLICATE KEY UPDATE searched = VALUES(searched)",
        {subscriberId, userName, now, now});
    if (r.netErr()) {
        return core::fail(QStringLiteral("SQL hiba: ") + r.error(), r.error());
    }
    return {};
}

core::Result<QStringList> historyEntries(db::Database& db, const QString& userName) {
    // The inner join drops entries whose subscriber no longer exists; the left joins keep
    // subscribers with no city or street, whose parts then read empty. h.id breaks ties between
    // equal search times.
    const db::ResultSet r = db.SQL(
        u"SELECT h.sub_id, subs.name, cities.name AS town, streets.name AS street, subs.hazszam"
        u" FROM subs_searchhistories h INNER JOIN subs ON subs.id = h.sub_id"
        u" LEFT JOIN cities ON cities.id = subs.city_id"
        u" LEFT JOIN streets ON streets.id = subs.street_id"
        u" WHERE h.name = ? ORDER BY h.searched DESC, h.id DESC LIMIT ?",
        {userName, kHistorySize});
    if (r.netErr()) {
        return core::fail(QStringLiteral("SQL hiba: ") + r.error(), r.error());
    }
    QStringList entries;
    for (qsizetype i = 1; i <= r.size(); ++i) {
        const db::Row row = r.row(i);
        // The id is right-aligned in 5 characters: sub_id 42 becomes "   42".
        entries.append(row.text(u"sub_id").rightJustified(5, u' ') + QStringLiteral(" - ") +
                       row.text(u"name") + QStringLiteral("; ") + row.text(u"town") +
                       QStringLiteral(", ") + row.text(u"street") + u' ' + row.text(u"hazszam"));
    }
    return entries;
}

core::Result<bool> hasOpenAlerts(db::Database& db) { return events::hasOpenAlerts(db); }

core::Result<std::optional<qint64>> subscriberOfDocument(db::Database& db,
                                                         const QString& documentNumber) {
    // With several invoices under one number, the one with the lowest id wins. No invoice gives an
    // empty optional, which is distinct from an error.
    const auto r =
        db.query(u"SELECT sub_id FROM invoices WHERE biz = ? ORDER BY id LIMIT 1", {documentNumber});
    if (!r) {
        return std::unexpected(r.error());
    }
    if (r->size() == 0) {
        return std::optional<qint64>{};
    }
    return std::optional<qint64>(r->first().field(1).toInt());
}

const QList<StatusChoice>& statusChoices() {
    // Built once, on first call, and shared by every later caller.
    static const QList<StatusChoice> choices{
        {u'A', QStringLiteral("Aktív")},
        {u'S', QStringLiteral("Szüneteltet")},
        {u'M', QStringLiteral("Megszűnt")},
        {u'L', QStringLiteral("Letiltva")},
        {u'U', QStringLiteral("Új (még nem aktív)")}};
    return choices;
}

core::Result<bool> VANERECUPREKORD(db::Database& db, core::SubscriberId subscriberId) {
    // Asks db::SQLKERES about this subscriber's recuperations rows in any of the listed statuses;
    // STATUSCSEREL takes true as an open recovery and refuses.
    return db::SQLKERES(db, QStringLiteral("recuperations"),
                        QStringLiteral("sub_id = ? AND status IN ('felhivni', 'felhivva', 'atadni',"
                                       " 'atadva', 'levelben_ertesitve', 'levelet_atvette',"
                                       " 'levelet_nem_vette_at', 'uj')"),
                        {subscriberId});
}

core::Verdict<bool> STATUSCSEREL(db::Database& db, core::SubscriberId subscriberId, QChar letter,
                                 const QString& bankAccount) {
    core::Outcome<bool> outcome{true, {}};
    // Every letter other than 'A' skips all checks and goes straight to the update.
    if (letter == u'A') {
        const auto recovery = VANERECUPREKORD(db, subscriberId);
        if (!recovery) {
            return core::refuse(recovery.error().message, QStringLiteral("Hiba"));
        }
        if (*recovery) {
            return core::refuse(
                QStringLiteral("Figyelem! Az ügyfélhez tartoik aktív behajtás bejegyzés! Ameddig az "
                               "nincs lerendezve (pl.: behajtva sátuszra állítva), addig az ügyfél "
                               "rekord nem állítható Aktív státuszra!"),
                QStringLiteral("* * * Nem történt módosítás! * * *"));
        }
        const QString account = bankAccount.trimmed();
        // Only a trimmed account longer than 8 characters is compared; a shorter one is treated as
        // no account.
        if (account.size() > 8) {
            const auto others = db.query(
                u"SELECT id FROM subs WHERE bankszla = ? AND id <> ? ORDER BY id", {account, subscriberId});
            if (!others) {
                return core::refuse(others.error());
            }
            if (others->size() > 0) {
                QStringList ids;
                for (qsizetype i = 1; i <= others->size(); ++i) {
                    ids.append(others->value(i, 1).toString());
                }
                const QString text =
                    QStringLiteral("Ellenőrzés: Státusz A-ra váltáskor. Az előfizető "
                                   "bankszámlaszámával megegyező számlaszámok a következő ügyfeleknél "
                                   "fordulnak elő: ") +
                    ids.join(QStringLiteral(", ")) +
                    QStringLiteral(". Kérem ellenőrizze, hogy így helyes-e.");
                // The result of the event log call is not checked; the warning also travels back
                // to the caller in outcome.notices.
                db::ESEMENYNAPLO(db, QStringLiteral("StatusCserel(fg)"), text, subscriberId,
                                 QStringLiteral("warning"));
                outcome.notices.append({text, {}, core::MessageKind::Warning});
            }
        }
    }
    // The letter is stored as a one-character string. Any warning notices gathered above are
    // returned alongside true.
    const auto r = db.query(u"UPDATE subs SET aktiv = ? WHERE id = ?", {QString(letter), subscriberId});
    if (!r) {
        return core::refuse(r.error());
    }
    return outcome;
}

}  // namespace tarvo::desk
