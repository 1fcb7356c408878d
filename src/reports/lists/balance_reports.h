#pragma once

#include "invoicing/company_header.h"
#include "reports/lists/list_reports.h"

namespace tarvo::reports {

struct BalanceTotals {
    qint64 subscribers = 0;
    core::Money opening, invoiced, paid, balance;
};

// REGYENLEG: the balance notice list (the filter's until, skipZero and
// arrears rule apply); detailed adds each subscriber's statement block and
// starts the next subscriber on a new page, with earlier years when
// withEarlier.
struct BalanceListOptions {
    bool detailed = false;
    bool withEarlier = true;  // "Archiv"
};
core::Result<BalanceTotals> REGYENLEG(db::Database& db, const SubscriberFilter& filter,
                                      const BalanceListOptions& options, ReportOutput& output,
                                      const ListContext& context);

// The letter of RFELSZ and what its pages carry besides.
struct ReminderLetter {
    QString templateText;  // "[DATUM]" becomes today's date
    invoicing::Company company;
    QString logo;            // the company logo for CEGFEJLEC
    QString slipBackground;  // "csekk.jpg"
};

// RFELSZ: one page per subscriber in arrears up to the filter's until (the
// filter's own arrears rule on top); a single subscriber chosen by the
// clerk is printed even without arrears when force is set. Returns the
// number of reminders printed.
core::Result<qint64> RFELSZ(db::Database& db, const SubscriberFilter& filter,
                            const ReminderLetter& letter, bool force, ReportOutput& output,
                            const ListContext& context);

// The row of the first template line, and the step of the lines.
inline constexpr double kLetterFirstRow = 67;
inline constexpr double kLetterStep = 4;
// The statement of a reminder stops above the slip and goes on overleaf.
inline constexpr double kReminderStatementEnd = 190;

}  // namespace tarvo::reports
