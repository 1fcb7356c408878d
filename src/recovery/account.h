#pragma once

#include "core/money.h"
#include "core/quantity.h"
#include "core/result.h"
#include "core/subscriber_id.h"
#include "db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tarvo::recovery {

// A payment document of the account window (Grid_Deposits).
struct DepositRow {
    QDate datum;
    QString biz;
    core::Money amount;
    QString comment;
    QString storno;  // "F" when cancelled
    QString created;
    qint64 id = 0;
    bool carried = false;  // a year-end balance row ("Z") of the archive
};

// An invoice of the account window (Grid_Invoices).
struct InvoiceRow {
    QDate datum;
    QString biz;
    core::Money amount;
    qint64 printed = 0;
    QString storno;
    QString slip;  // "Sárga csekk" or "Csekk"
};

// RECUP_FOLYOSZLA's lists. With the archive: the archive's and this year's
// documents (and the archive's carried balances), newest first; without:
// this year's only, the invoices limited to the newest 40.
core::Result<QList<DepositRow>> deposits(db::Database& db, core::SubscriberId subId,
                                         bool withArchive);
core::Result<QList<InvoiceRow>> invoices(db::Database& db, core::SubscriberId subId,
                                         bool withArchive);

// RECUP_EGYENLEG: the balance text and whether it is shown red.
struct BalanceText {
    QString amount;   // "12 345 Ft." or "Hiányzó ügyfélszám!"
    QString caption;  // "Túlfizetés" / "Hátralék"
    bool red = false;
};
core::Result<BalanceText> balanceText(db::Database& db, core::SubscriberId subId);

// A promotional discount line (kedvGrid).
struct DiscountRow {
    QDate datum;
    QString biz;
    QString cikk;
    core::Quantity db;
    core::Money ft;
};
// DOBRW_RECUPAKCKEDV's rows: first the archive's, then this year's.
core::Result<QList<DiscountRow>> discounts(db::Database& db, core::SubscriberId subId);
// Label_nSumTotal's amount: the sum of quantity × unit price.
core::Money discountTotal(const QList<DiscountRow>& rows);
// "SumCurrent2End:" from a row (0-based) to the last: quantity × whole unit
// price, and the quantities of the rows that start a new date.
struct RestSums {
    core::Money amount;
    core::Quantity pieces;
};
RestSums discountsFrom(const QList<DiscountRow>& rows, qsizetype from);

}  // namespace tarvo::recovery
