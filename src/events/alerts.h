#pragma once

#include "core/result.h"
#include "db/database.h"

#include <QList>
#include <QString>

namespace tarvo::events {

// Alerts are events of a type other than "default" and "hidden"; one is
// open while it has neither a resolution time nor a resolver. The rule lives
// in the table's generated column open_alert, which both the desk's timer
// and the alert window read.

// EVENTS_ALERT: whether an open alert exists; an error when that could not
// be read.
core::Result<bool> hasOpenAlerts(db::Database& db);

// One line of the alert window's grid.
struct AlertRow {
    qint64 id = 0;
    QString subscriberId;  // empty for an event without a subscriber
    QString name, address, date, area, message, user, type, resolved, resolver;
    bool open() const { return resolved.isEmpty() && resolver.isEmpty(); }
};

// GRIDFILL_EVENTALERTS' rows: the open alerts (with showResolved every
// alert), newest first, with the subscriber's name and own address.
core::Result<QList<AlertRow>> alertRows(db::Database& db, bool showResolved);

inline const QString kChooseEvent = QStringLiteral("Kérem válassza ki a megfelelő esemény tételt!");
// The question before resolving an event.
QString resolveQuestion(const QString& message);

// What became of a resolution: either ours, or who had resolved the event
// first (and when).
struct Resolution {
    bool ours = false;
    QString resolver;
    QString resolved;
};
// ONCLICK_EVENTRESOLVED's write: resolution time (the server's now) and
// resolver, only while the event is still open, so the first resolver is
// kept when two clerks resolve the same event at once.
core::Result<Resolution> resolveAlert(db::Database& db, qint64 eventId, const QString& userName);
// The message for a resolution another user made first.
QString resolvedByOtherText(const Resolution& resolution);

}  // namespace tarvo::events
