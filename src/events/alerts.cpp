/*
 * Reads and resolves the alerts kept in system_events. hasOpenAlerts only checks whether any open
 * alert exists, and alertRows builds the grid lines joined with the subscriber's name and address.
 * resolveAlert writes a resolution only while the event is still open, and otherwise reads back
 * who resolved it and when. resolvedByOtherText turns that returned Resolution into the message.
 * Each function passes a query error back unchanged as an unexpected result.
 */
#include "events/alerts.h"

namespace tarvo::events {

core::Result<bool> hasOpenAlerts(db::Database& db) {
    // LIMIT 1 lets the check stop at the first open alert, since only the presence of a row
    // matters.
    const auto r = db.query(u"SELECT id FROM system_events WHERE open_alert = 1 LIMIT 1");
    if (!r) {
        return std::unexpected(r.error());
    }
    return r->size() > 0;
}

core::Result<QList<AlertRow>> alertRows(db::Database& db, bool showResolved) {
    // sub_id is text, empty for an event without a subscriber.
    static constexpr QStringView select =
        u"SELECT e.id, e.sub_id, e.`date`, e.modul, e.msg, e.`user`, e.`type`, e.resolved,"
        u" e.resolver, subs.name, subs.name2, subs.hazszam, cities.name AS town, streets.name AS "
        u"street"
        u" FROM system_events e"
        u" LEFT JOIN subs ON e.sub_id <> '' AND subs.id = e.sub_id"
        u" LEFT JOIN cities ON cities.id = subs.city_id"
        u" LEFT JOIN streets ON streets.id = subs.street_id";
    // With showResolved, every alert type except default and hidden is listed, open or resolved;
    // otherwise only rows whose open_alert is 1. Both put the highest id first.
    const auto r =
        showResolved
            ? db.query(
                  select.toString() +
                  QStringLiteral(" WHERE e.`type` NOT IN ('default', 'hidden') ORDER BY e.id DESC"))
            : db.query(select.toString() +
                       QStringLiteral(" WHERE e.open_alert = 1 ORDER BY e.id DESC"));
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<AlertRow> rows;
    rows.reserve(r->size());
    // Result rows are numbered from 1, so the loop runs from 1 to size inclusive.
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        AlertRow a;
        a.id = row[u"id"].toInt();
        a.subscriberId = row.text(u"sub_id").trimmed();
        // The separators are added whether or not the joined columns are filled, so an event
        // without a subscriber still gets a name and address made of separators.
        a.name = row.text(u"name") + u' ' + row.text(u"name2");
        a.address = row.text(u"town") + QStringLiteral(", ") + row.text(u"street") + u' ' +
                    row.text(u"hazszam");
        a.date = row.text(u"date");
        a.area = row.text(u"modul");
        a.message = row.text(u"msg");
        a.user = row.text(u"user");
        a.type = row.text(u"type");
        a.resolved = row.text(u"resolved");
        a.resolver = row.text(u"resolver");
        rows.append(std::move(a));
    }
    return rows;
}

QString resolveQuestion(const QString& message) {
    return QStringLiteral("Megoldottnak állítsam be a következő eseményt: \r\n\"") + message +
           QStringLiteral("\"\r\n (?)");
}

core::Result<Resolution> resolveAlert(db::Database& db, qint64 eventId, const QString& userName) {
    // The null checks in the WHERE clause make this update change nothing once someone else has
    // resolved the event, so affectedRows shows whether this user's resolution counts.
    const auto updated = db.query(
        u"UPDATE system_events SET resolved = NOW(), resolver = ?"
        u" WHERE id = ? AND resolved IS NULL AND resolver IS NULL",
        {userName, eventId});
    if (!updated) {
        return std::unexpected(updated.error());
    }
    if (updated->affectedRows() > 0) {
        return Resolution{true, userName, {}};
    }
    // No row changed means the event is either already resolved or gone, and reading it again
    // tells which.
    const auto current =
        db.query(u"SELECT resolved, resolver FROM system_events WHERE id = ?", {eventId});
    if (!current) {
        return std::unexpected(current.error());
    }
    // An empty read means the id no longer exists; this is reported as an error carrying the id.
    if (current->size() == 0) {
        return core::fail(QStringLiteral("Az esemény már nem található."),
                          QString::number(eventId));
    }
    const db::Row row = current->first();
    return Resolution{false, row.text(u"resolver"), row.text(u"resolved")};
}

// With resolver user1 and an empty time the text ends "megoldotta: user1."; a non-empty time is
// added in parentheses before the full stop.
QString resolvedByOtherText(const Resolution& resolution) {
    return QStringLiteral("Ezt az eseményt közben már megoldotta: ") + resolution.resolver +
           (resolution.resolved.isEmpty() ? QString()
                                          : QStringLiteral(" (") + resolution.resolved + u')') +
           u'.';
}

}  // namespace tarvo::events
