#pragma once

#include "db/database.h"

#include <QString>

// The banks, towns, streets, subscribers and ledger rows of the
// direct-debit tests.
namespace tarvo::test::directdebit {

inline const QString kCompany = QStringLiteral("Tarvo Kábel Kft.");

// Six banks: the co-operative first and OTP (Id 10, so its subscribers
// carry bank_id 11) sixth by name. OTP's subscribers: 101 (-1234.40, a
// name over 35 letters), 102 (-0.40), 103 (-1234.50 from an opening
// balance, lines, a payment and a cancelled line), 104 (-100, letters
// outside Windows-1250), 105 (+500), 109 (a debtor with a bad account),
// 110 (a debtor without street record), 112 (no arrears); not selected:
// 106 (suspended), 107 (cheque), 108 (another bank), 111 (no account).
void storeCollectionData(db::Database& db);

// A subscriber row of its own.
void addSubscriber(db::Database& db, int id, const QString& name, const QString& account,
                   int bankId, const QString& fizmod = QStringLiteral("BANK"));

}  // namespace tarvo::test::directdebit
