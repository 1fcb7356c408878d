#pragma once

#include "core/result.h"
#include "core/subscriber_id.h"
#include "db/database.h"
#include "documents/document.h"
#include "ledger/balance.h"

#include <QDate>
#include <QList>

namespace tarvo::invoicing {

// One line of a statement list: an invoice (its lines summed) or a payment.
struct StatementEntry {
    QDate date;
    QString number;
    core::Money amount;
};
struct StatementLists {
    QList<StatementEntry> invoices, payments;
};
// The live invoices and payment documents ("B" and the year-end "Z" rows)
// of the current ledger or of the archive, by date.
core::Result<StatementLists> statementLists(db::Database& db, core::SubscriberId subscriberId,
                                            bool archive);

struct Statement {
    ledger::Balance balance;
    StatementLists current;
    bool withEarlier = false;
    StatementLists earlier;
};
core::Result<Statement> readStatement(db::Database& db, core::SubscriberId subscriberId,
                                      bool withEarlier);

// FOLYOSZAMLA: the statement block from the start row (mm) on the current
// page, continuing on new pages once a row reaches pageEnd (a page with a
// slip at its foot ends the block above the slip).
inline constexpr double kStatementStartRow = 75;
inline constexpr double kStatementPageEnd = 270;
void FOLYOSZAMLA(documents::Document& document, const Statement& statement,
                 double startRow = kStatementStartRow, double pageEnd = kStatementPageEnd);

// The balance as the database's F_Egyenleg gives it (the receipt's figure).
core::Result<core::Money> databaseBalance(db::Database& db, core::SubscriberId subscriberId);

}  // namespace tarvo::invoicing
