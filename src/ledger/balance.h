#pragma once

#include "core/subscriber_id.h"

#include "core/money.h"
#include "core/result.h"
#include "db/database.h"

#include <QDate>
#include <optional>

namespace tarvo::ledger {

// A subscriber's account: the opening balance carried from last year, the
// live invoice lines and the live payments of this year's ledger.
struct Balance {
    core::Money opening;
    core::Money invoiced;
    core::Money paid;
    // opening + paid - invoiced: positive is an overpayment, negative arrears.
    core::Money balance;
};

// EGYENLEG: the balance of a subscriber, optionally counting only the
// documents dated on or before the given day. Cancelled rows never count;
// the archive of earlier years is already in the opening balance.
core::Result<Balance> EGYENLEG(db::Database& db, core::SubscriberId subscriberId,
                               std::optional<QDate> until = std::nullopt);

// The desk's balance line: the caption and its colour. Zero is shown as an
// overpayment; the printed statement calls it arrears.
struct BalanceDisplay {
    QString caption;
    int red = 0, green = 0, blue = 0;
    core::Money amount;  // absolute
};
BalanceDisplay balanceDisplay(const Balance& balance);

}  // namespace tarvo::ledger
