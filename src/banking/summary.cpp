/*
 * Turns the booked bank deposits of one month into a day-by-source table for the monthly check,
 * and supplies the weekday names and amount text that table is shown with. The table comes from
 * one grouped query, whose rows are spread over a day list built in advance for the whole month.
 */
#include "banking/summary.h"

#include "banking/records.h"
#include "banking/status.h"
#include "core/formats.h"

namespace tarvo::banking {

QString weekdayName(const QDate& date) {
    static const char16_t* const names[] = {u"Hétfo",  u"Kedd",    u"Szerda",  u"Csütörtök",
                                            u"Péntek", u"Szombat", u"Vasárnap"};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so it indexes the table from Monday. An
    // invalid date gives an empty text.
    return date.isValid() ? QString::fromUtf16(names[date.dayOfWeek() - 1]) : QString();
}

QString summaryAmount(core::Money amount) {
    return core::formatAmount(amount).trimmed() + QStringLiteral(" Ft");
}

core::Result<MonthSummary> monthSummary(db::Database& db, const QString& yearText, int month) {
    const qsizetype columns = static_cast<qsizetype>(sources().size());
    MonthSummary out;
    // Totals get one zero entry per source before the input is checked, so an unusable year or
    // month still returns zeros of the right width.
    out.totals = QList<core::Money>(columns);
    const int year = yearText.toInt();
    if (yearText.size() != 4 || year <= 0 || month < 1 || month > 12) {
        return out;
    }
    const QDate first(year, month, 1);
    const QDate last(year, month, first.daysInMonth());
    using S = DepositStatus;
    // Only these five statuses count as booked; deposits with any other status are left out of
    // every sum.
    const auto rows = db.query(
        u"SELECT deposit_date, bank_id, SUM(amount) FROM bank_deposits "
        u"WHERE deposit_date BETWEEN ? AND ? AND status IN (?, ?, ?, ?, ?) "
        u"GROUP BY deposit_date, bank_id",
        {first, last, core::codeText(S::Identified), core::codeText(S::Manual),
         core::codeText(S::Ugiro), core::codeText(S::AlreadyPayedButPayin),
         core::codeText(S::UgiroPayedButPayin)});
    if (!rows) {
        return std::unexpected(rows.error());
    }
    // Every day of the month gets a row, so days without deposits show zeros and a date's row sits
    // at its day minus one.
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        out.days.append({d, QList<core::Money>(columns)});
    }
    for (qsizetype r = 1; r <= rows->size(); ++r) {
        const QDate date = rows->value(r, 1).toDate();
        const int bank = static_cast<int>(rows->value(r, 2).toInt());
        qsizetype column = -1;
        for (qsizetype c = 0; c < columns; ++c) {
            if (sources()[c].number() == bank) {
                column = c;
            }
        }
        // Rows whose bank matches no source, or whose date cannot be read, are dropped and never
        // reach the totals.
        if (column < 0 || !date.isValid()) {
            continue;
        }
        const core::Money amount = rows->value(r, 3).toMoney();
        out.days[date.day() - 1].amounts[column] += amount;
        out.totals[column] += amount;
        out.grandTotal += amount;
    }
    return out;
}

}  // namespace tarvo::banking
