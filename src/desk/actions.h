#pragma once

#include "core/clock.h"
#include "core/outcome.h"
#include "core/prompter.h"
#include "core/result.h"
#include "db/database.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::desk {

// The message of every subscriber-level action without a current subscriber.
inline const QString kChooseSubscriber = QStringLiteral("Válaszd ki az ügyfelet!");

// Search history -----------------------------------------------------------

// How many subscribers a user's history list shows.
inline constexpr int kHistorySize = 15;

// The subscriber id of a history entry: the text before the first " - ".
QString historyEntryId(const QString& entry);
// PARTHISTORYNEW's write: the user's row for the subscriber gets searched =
// now, or is created. One row per user and subscriber, whichever
// workstation writes.
core::Result<void> touchHistory(db::Database& db, const QString& userName, core::SubscriberId subscriberId,
                                const core::Clock& clock);
// COMBO_PARTHISTORY_FILLNEW: the user's entries, most recently searched
// first, at most kHistorySize.
core::Result<QStringList> historyEntries(db::Database& db, const QString& userName);

// Alerts -------------------------------------------------------------------

// EVENTS_ALERT: true when an open alert exists (the alert window's rule);
// an error when that could not be read.
core::Result<bool> hasOpenAlerts(db::Database& db);

// Invoice-number search ----------------------------------------------------

// The subscriber of the first ledger row with that document number; none
// when there is no such row, an error when it could not be read.
core::Result<std::optional<qint64>> subscriberOfDocument(db::Database& db,
                                                         const QString& documentNumber);

// Status change ------------------------------------------------------------

struct StatusChoice {
    QChar letter;
    QString label;
};
// The five statuses in the order of the status dialog.
const QList<StatusChoice>& statusChoices();

// VANERECUPREKORD: an open debt-recovery case exists for the subscriber.
core::Result<bool> VANERECUPREKORD(db::Database& db, core::SubscriberId subscriberId);

// STATUSCSEREL: sets the subscriber's status. Activation is refused while a
// recovery case is open; a bank account shared with other subscribers is
// logged and told, and the change goes ahead. Refused when the status did
// not change.
core::Verdict<bool> STATUSCSEREL(db::Database& db, core::SubscriberId subscriberId, QChar letter,
                                 const QString& bankAccount);

}  // namespace tarvo::desk
