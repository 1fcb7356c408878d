#pragma once

#include "core/result.h"
#include "db/database.h"

#include <QString>
#include <functional>
#include <optional>

namespace tarvo::ledger {

// The document counters kept in `rendszer` as plain decimal text. Every
// number is taken in one locked step (read, advance, write back in a
// transaction), so two workstations never receive the same number. Where a
// key is stored twice, the row with the highest Id is the counter.
struct Counter {
    QString key;
    std::optional<int> group;  // no group: the key in any group
};

inline const Counter kInvoiceCounter{QStringLiteral("SzamlaSzam"), 1};
inline const Counter kReceiptCounter{QStringLiteral("BizSzam"), 1};
inline const Counter kEmergencyRequestCounter{QStringLiteral("KSA_req_id"), std::nullopt};

// Takes a number: advance gets the stored value (0 when empty or missing)
// and returns what to store; the result is {stored before, stored after}.
// A missing counter row is created in the counter's group (1 when none).
// Called on its own it commits at once; called inside the document's own
// transaction it joins it, so the number stays locked until the document is
// committed and is given back when the document is rolled back.
struct Taken {
    qint64 before = 0;
    qint64 after = 0;
};
core::Result<Taken> takeCounter(db::Database& db, const Counter& counter,
                                const std::function<qint64(qint64)>& advance);

// The next number of a counter that holds the last number given out: the
// stored value plus one, as text without leading zeros. An empty counter
// gives "1".
core::Result<QString> nextNumber(db::Database& db, const Counter& counter);

// SZLASZAM, BIZSZAM: the next invoice and payment-document numbers.
core::Result<QString> SZLASZAM(db::Database& db);
core::Result<QString> BIZSZAM(db::Database& db);

}  // namespace tarvo::ledger
