#pragma once

#include "core/money.h"
#include "core/quantity.h"
#include "core/result.h"
#include "core/subscriber_id.h"
#include "db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tarvo::invoicing {

// One invoice line as the collectors give it and the entry grid shows it:
// location, product, text, quantity, gross unit price, VAT, service code,
// unit, source, start and end (yyyy.mm.dd, empty for non-package lines)
// and comment. The subscriber and the carrier rows behind a telephone line
// travel with it but are not shown.
struct Line {
    qint64 locationId = 0;
    qint64 productId = 0;
    QString text;
    core::Quantity quantity;
    core::Money grossUnit;
    int vatPercent = 0;
    QString serviceCode;
    QString unit;
    QString source;  // "N" package, promotion and manual lines; "T" telephone
    QString start;
    QString end;
    QString comment;

    core::SubscriberId subscriberId;
    QList<qint64> chargeIds;  // nf_invoices rows billed by this line
};

// DIJFELGYUJT's mode: invoicing leaves out promotion products (which are
// billed through their discount lines) and lines with no price.
enum class PackageMode { All, Invoicing };

// DIJFELGYUJT: the package lines of the subscribers' rates current on the
// day (start <= day < end; a rate ending that day is not billed), by
// subscriber, location, service code and product name.
core::Result<QList<Line>> DIJFELGYUJT(db::Database& db,
                                      const QList<core::SubscriberId>& subscribers, QDate today,
                                      PackageMode mode = PackageMode::All);

// TELFELGYUJT: the carrier's charges not invoiced yet: one line per call
// row, connection fees ("KD") grouped by telephone number, tariff package
// and unit price.
core::Result<QList<Line>> TELFELGYUJT(db::Database& db,
                                      const QList<core::SubscriberId>& subscribers);

// KEDVEZMENYGYUJT: the promotion discount of every current component rate
// of a promotion that is itself current at the location, at the tier the
// database gives for the location (0 none, 1 single, 2 duo, more trio).
core::Result<QList<Line>> KEDVEZMENYGYUJT(db::Database& db, const QList<qint64>& locationIds,
                                          QDate today);

// Everything an invoice of each subscriber bills today: package lines,
// telephone lines and discounts, each subscriber's lines sorted by the text
// of location id, service code and line text (the order of the entry grid
// and of the printed invoice).
core::Result<QList<Line>> collectInvoiceLines(db::Database& db,
                                              const QList<core::SubscriberId>& subscribers,
                                              QDate today);
void sortInvoiceLines(QList<Line>& lines);

// The carrier rows the lines bill, in the order collected.
QList<qint64> chargeIdsOf(const QList<Line>& lines);

}  // namespace tarvo::invoicing
