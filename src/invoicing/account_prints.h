#pragma once

#include "invoicing/company_header.h"
#include "invoicing/statement.h"

#include <QDateTime>

namespace tarvo::invoicing {

// The subscriber block of a header as the record holds it now.
core::Result<HeaderSubscriber> readHeaderSubscriber(db::Database& db, core::SubscriberId subscriberId);

// A payment document as its receipt prints it; a missing one reads as
// empty values.
struct ReceiptData {
    QString number;
    core::SubscriberId subscriberId;
    QDateTime created;
    QString remark;
    core::Money amount;
    core::Money balance;  // the subscriber's balance now (F_Egyenleg)
};
core::Result<ReceiptData> readReceipt(db::Database& db, qint64 paymentId);

// What every account print carries besides its data.
struct PrintContext {
    Company company;
    QString logo;          // company logo path
    QString picture;       // the receipt's picture ("befizetes.jpg")
    QString programName;   // PROGNEV
    QDateTime now;
};

// BEFIZNYOM's page: job "Befizet".
documents::Document receiptDocument(const PrintContext& p, const HeaderSubscriber& subscriber,
                                    const ReceiptData& receipt);
// EKOZLO's pages: job "Egyenleg".
documents::Document balanceNotice(const PrintContext& p, const HeaderSubscriber& subscriber,
                                  const Statement& statement);

}  // namespace tarvo::invoicing
