#pragma once

#include "core/money.h"
#include "core/result.h"
#include "db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tarvo::banking {

// One day of the monthly check: the booked deposits of each source, in the
// order of sources().
struct SummaryDay {
    QDate date;
    QList<core::Money> amounts;
};

struct MonthSummary {
    QList<SummaryDay> days;  // empty when the year or month is not usable
    QList<core::Money> totals;
    core::Money grandTotal;
};

// GRIDFILL_CHECKBANKDEPOSITS: booked deposits of a month by day and source,
// from one grouped query. A year text that is not 4 characters with a value
// above 0, or a month outside 1–12, gives no days and zero totals.
core::Result<MonthSummary> monthSummary(db::Database& db, const QString& yearText, int month);

// "Vasárnap", "Hétfo", ... by the date's weekday.
QString weekdayName(const QDate& date);
// An amount in the number picture without padding, followed by " Ft".
QString summaryAmount(core::Money amount);

}  // namespace tarvo::banking
