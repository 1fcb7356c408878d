#pragma once

#include "core/codes.h"
#include "core/subscriber_id.h"

#include <QString>
#include <optional>

namespace tarvo::ledger {

// An invoice as a list showed it to the clerk: its number, its subscriber
// (old numbers repeat across subscribers) and the state the list showed,
// so an action acts on what the clerk saw.
struct InvoiceRef {
    QString number;
    core::SubscriberId subscriberId;
    std::optional<core::Cancellation> seen;
    QString slip;  // the list's "Csekk" column: the slip the invoice goes with
};

// A payment document as the desk's list showed it: its row id (numbers
// repeat after the old counter race), number, subscriber and state seen.
struct PaymentRef {
    qint64 id = 0;
    QString number;
    core::SubscriberId subscriberId;
    std::optional<core::Cancellation> seen;
};

}  // namespace tarvo::ledger
