#pragma once

#include "core/money.h"
#include "core/prompter.h"
#include "core/result.h"
#include "db/database.h"
#include "reports/lists/selection.h"
#include "reports/report.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace tarvo::reports {

// What every list prints besides its rows.
struct ListContext {
    QString programName;        // PROGNEV
    QString dateTime;           // DATETIME
    QStringList productGroups;  // CIKKCSOP
    QDate today;
    std::function<void(int)> progress;   // INDEXCSIK's bar
    core::Prompter* prompter = nullptr;  // wait messages
};

// A failed read as the clerk sees it: nothing printed, the server's reason.
core::Error readFailure(const core::Error& e);
// The closing count of a subscriber list: "ÖSSZESEN: <n> Ügyfél".
QString subscriberTotal(qsizetype subscribers);

struct Period {
    QDate from, to;
    QString text() const;  // "yyyy.mm.dd-yyyy.mm.dd"
};

// What a list printed, for the window and the tests.
struct ListTotals {
    qint64 rows = 0;
    core::Money net, vat, gross;
    qint64 count = 0;  // RSZLAKSZAMA: invoice lines
};

// RSZLALISTA: invoice lines of the period by fulfilment or invoice date,
// one row per invoice and VAT rate, the totals, the VAT summary and the
// rounding sentence.
enum class InvoiceDate { Fulfilment, Issue };
core::Result<ListTotals> RSZLALISTA(db::Database& db, InvoiceDate by, const Period& period,
                                    ReportOutput& output, const ListContext& context);

// RSZLANONYOMTATVA: the period's invoices never printed, one row each.
core::Result<ListTotals> RSZLANONYOMTATVA(db::Database& db, const Period& period,
                                          ReportOutput& output, const ListContext& context);

// RNINCSSZLA: active subscribers with no live invoice line in the period.
struct NoInvoiceFilter {
    QString type;  // empty: every type
    QString town;  // empty: every town
    Period period;
};
core::Result<ListTotals> RNINCSSZLA(db::Database& db, const NoInvoiceFilter& filter,
                                    ReportOutput& output, const ListContext& context);

// RSZLAKSZAMA: live invoice lines of the period by month, product group and
// service code, the archive's rows added to the matching lines.
core::Result<ListTotals> RSZLAKSZAMA(db::Database& db, const Period& period, ReportOutput& output,
                                     const ListContext& context);

// RUGYFDIJCSOM: the chosen subscribers with their package lines.
core::Result<ListTotals> RUGYFDIJCSOM(db::Database& db, const SubscriberFilter& filter,
                                      ReportOutput& output, const ListContext& context);

// RDIJLEJAR: rates ending in the period; loyalty ends of promotions
// (first choice) or the ends of other items.
enum class ExpiryChoice { Loyalty, Other };
core::Result<ListTotals> RDIJLEJAR(db::Database& db, ExpiryChoice choice, const Period& period,
                                   ReportOutput& output, const ListContext& context);

}  // namespace tarvo::reports
