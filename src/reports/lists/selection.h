#pragma once

#include "core/codes.h"
#include "core/money.h"
#include "core/result.h"
#include "core/subscriber_id.h"
#include "db/database.h"
#include "ledger/balance.h"

#include <QDate>
#include <QList>
#include <functional>
#include <optional>

namespace tarvo::reports {

// The subscriber choice of the ESzur and FaluVal windows.
struct SubscriberFilter {
    enum class Order { Name, Address };
    enum class Unit { Forint, Month };

    QString type;  // subs.tipus; empty for the list's first element (every type)
    QString town;  // cities.name, compared as written; empty for every town
    QList<core::SubscriberStatus> statuses;
    std::optional<core::SubscriberId> only;  // one subscriber (the desk's reminder)
    Order order = Order::Address;

    // C5 "Csak hátralékos": balance below -amount ("Ft") or below
    // -(amount × the monthly fee) ("Hónap").
    bool arrearsOnly = false;
    core::Money amount;
    Unit unit = Unit::Forint;
    // The balance counts documents up to this day (none: all).
    std::optional<QDate> until;
    // Subscribers with a balance of exactly 0 are left out.
    bool skipZero = false;
};

struct SelectedSubscriber {
    core::SubscriberId id;
    QString name, town, street, houseNumber;
    ledger::Balance balance;
    core::Money monthlyFee;  // Σ quantity × gross unit price of today's package lines

    QString address() const;  // town street house number
};

// The message of a run with no status box ticked.
QString noStatusMessage();

// Reads the chosen subscribers in the filter's order, chunkSize at a time,
// each chunk's balances and monthly fees in one statement with the arrears
// rule applied by the server; take gets every non-empty chunk. Returns the
// number of subscribers passed on.
core::Result<qint64> selectSubscribers(
    db::Database& db, const SubscriberFilter& filter, QDate today,
    const std::function<void(const QList<SelectedSubscriber>&)>& take, int chunkSize = 2000);

// The town list (FALUGYUJT): distinct town names in order.
core::Result<QStringList> FALUGYUJT(db::Database& db);

}  // namespace tarvo::reports
