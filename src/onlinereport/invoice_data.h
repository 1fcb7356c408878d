#pragma once

#include "core/result.h"
#include "db/database.h"
#include "onlinereport/outbox.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tarvo::onlinereport {

// A Hungarian tax number "12345678-1-03" in its three parts.
struct TaxNumber {
    QString taxpayerId, vatCode, countyCode;
};
std::optional<TaxNumber> parseTaxNumber(const QString& text);

// The operator as the invoice data names it: the company data of the
// system parameters and the address parts of ACEG.
struct Supplier {
    QString name, taxNumber, bankAccount;
    QString postcode, city, streetName, streetType, number;
    // From CEGTOMB (name, address, tax number, bank account, ...) and ACEG
    // (postcode, town, street name, street type, house number).
    static Supplier fromCompany(const QStringList& cegtomb, const QStringList& aceg);
};
// The supplier as the tax-authority audit export names the issuer: the
// company data and the seat (SzekhelyIrsz, SzekhelyTelepules,
// SzekhelyKozterulet, SzekhelyHazszam) of the system parameters, a missing
// part taken from ACEG.
core::Result<Supplier> readSupplier(db::Database& db, const QStringList& aceg);

// One invoice's data document, or why it cannot be made (a wrong tax
// number, an invoice without lines): such a row fails until corrected.
struct Document {
    qint64 outboxId = 0;
    QString number;
    QString operation;
    QByteArray xml;
    QString error;
};

// The InvoiceData documents of outbox rows, read from the stored invoices
// in two statements. The amounts are those the printed invoice shows:
// per line to the fillér, per VAT rate in whole forints.
core::Result<QList<Document>> invoiceData(db::Database& db, const QList<Row>& rows,
                                          const Supplier& supplier);

}  // namespace tarvo::onlinereport
