// The list reports on the demo data, written as PDF (the streaming path):
//   invoice-list YYYY-MM   RSZLALISTA of the month by invoice date
//   balance-notice         REGYENLEG over every subscriber with the "Hónap"
//                          arrears filter (more than one month's fee owed)
// Prints rows, pages and the wall time; bench/report-lists adds peak memory.

#include "bench_server.h"
#include "core/formats.h"
#include "reports/lists/balance_reports.h"
#include "reports/lists/list_reports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvo;

// Runs one list report, chosen by the first argument, into a temporary PDF and prints its row
// count, page count, size in KiB and elapsed milliseconds. A missing or unknown mode exits with 2;
// a missing database or a failed report exits with 1. Only the report call is timed, because
// connecting and setting up the output happen before the timer starts.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_report_lists invoice-list YYYY-MM | balance-notice\n");
        return 2;
    }
    // The database name comes from TARVO_DB_NAME when it is set, otherwise from the default.
    bench::BenchDatabase link(qEnvironmentVariable("TARVO_DB_NAME", QStringLiteral("tarvo_bench")));
    if (!link.connect()) {
        std::fprintf(stderr, "no database\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.pdf"));
    reports::PdfOutput out(path);
    reports::ListContext context;
    context.programName = QStringLiteral("Tarvo");
    context.dateTime = core::dateTimeText(QDateTime::currentDateTime());
    context.today = QDate::currentDate();
    QElapsedTimer timer;
    timer.start();
    qint64 rows = 0;
    // invoice-list without a month falls through to the final else and exits with 2 without
    // printing usage.
    if (args.at(1) == u"invoice-list" && args.size() > 2) {
        // Appending -01 turns YYYY-MM into the month's first day; the range ends on the day before
        // the next month's first.
        const QDate first = QDate::fromString(args.at(2) + QStringLiteral("-01"), Qt::ISODate);
        const auto t = reports::RSZLALISTA(link.db(), reports::InvoiceDate::Issue,
                                           {first, first.addMonths(1).addDays(-1)}, out, context);
        if (!t) {
            std::fprintf(stderr, "%s\n", qPrintable(t.error().message));
            return 1;
        }
        rows = t->rows;
    } else if (args.at(1) == u"balance-notice") {
        reports::SubscriberFilter f;
        // All four statuses are listed, so the report spans every subscriber state named here.
        f.statuses = {core::SubscriberStatus::Active, core::SubscriberStatus::Suspended,
                      core::SubscriberStatus::Terminated, core::SubscriberStatus::Barred};
        f.arrearsOnly = true;
        f.unit = reports::SubscriberFilter::Unit::Month;
        f.amount = core::Money::fromForint(1);
        f.until = context.today;
        f.skipZero = true;
        const auto t = reports::REGYENLEG(link.db(), f, {}, out, context);
        if (!t) {
            std::fprintf(stderr, "%s\n", qPrintable(t.error().message));
            return 1;
        }
        // For this report, the printed row count is the number of subscribers it reported.
        rows = t->subscribers;
    } else {
        return 2;
    }
    const qint64 ms = timer.elapsed();
    std::printf("  %lld rows, %d pages, %lld KiB, %lld ms\n", static_cast<long long>(rows),
                out.pageCount(), static_cast<long long>(QFileInfo(path).size() / 1024),
                static_cast<long long>(ms));
    return 0;
}
