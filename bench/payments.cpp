// Payments on the desk's demo fill (run bench_desk --fill first): the
// payments report of the busiest month (summaries by day and type, the bank
// summary and the detail list) laid out and written as a PDF, and a group
// payment batch of 500 lines booked, then booked again (all already booked).
// The batch's rows are removed at the end.

#include "banking/reports.h"
#include "bench_server.h"
#include "invoicing/group_payments.h"
#include "reports/report.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvo;

// Finds the month with the most payment rows and runs the payments report over that whole month
// into a temporary PDF, with every payment type box selected. It then books a 500-line group
// payment twice with the same request and prints the counts of each pass. Report errors and
// booking failures exit with 1. The final deletes of the bench rows are not checked.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::DeskFill link;
    if (!link.open()) {
        return 1;
    }
    db::Database& database = link.db();

    // DATE_FORMAT turns each payment date into the first of its month, so grouping counts payments
    // per month and the top row is the busiest.
    const db::ResultSet busiest = database.SQL(
        u"SELECT DATE_FORMAT(datum, '%Y-%m-01') AS m, COUNT(*) AS n FROM invoices WHERE jel = 'B' "
        u"GROUP BY m ORDER BY n DESC LIMIT 1");
    if (!busiest.ok() || busiest.size() == 0) {
        std::fprintf(stderr, "no payments\n");
        return 1;
    }
    const QDate from =
        QDate::fromString(busiest.value(1, 1).toString(), QStringLiteral("yyyy-MM-dd"));
    banking::PaymentsRun run;
    // The range runs from the first of the month to the day before the next month's first, so it
    // covers the whole month whatever its length. The third member, the types list, starts empty.
    run.condition = {from, from.addMonths(1).addDays(-1), {}};
    // Each code is appended only once, so a code shared by two boxes is not repeated.
    for (const auto& box : banking::paymentTypeBoxes()) {
        if (!run.condition.types.contains(box.code)) {
            run.condition.types.append(box.code);
        }
    }
    run.programName = QStringLiteral("Orsel Tarvo 3.8.6");
    run.now = QDateTime::currentDateTime();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("befizetesek.pdf"));
    QElapsedTimer t;
    t.start();
    reports::PdfOutput pdf(path);
    const auto report = banking::STARTNEW(database, pdf, run);
    if (!report) {
        std::fprintf(stderr, "%s\n", qPrintable(report.error().text));
        return 1;
    }
    std::printf("Payments report of %s (%lld payments): %.2f s, %d pages, %lld bytes\n",
                qPrintable(from.toString(QStringLiteral("yyyy-MM"))),
                static_cast<long long>(busiest.value(1, 2).toInt()), t.nsecsElapsed() / 1e9,
                pdf.pageCount(), static_cast<long long>(QFileInfo(path).size()));

    const db::ResultSet subs = database.SQL(u"SELECT id, name FROM subs ORDER BY id LIMIT 500");
    invoicing::GroupBookingRequest request;
    request.paymentType = QStringLiteral("BENCH CSOPORT");
    for (qsizetype i = 1; i <= subs.size(); ++i) {
        request.lines.append({QDate::currentDate(), core::SubscriberId(subs.value(i, 1).toInt()),
                              subs.value(i, 2).toString(), core::Money::fromForint(1000 + i)});
    }
    core::ConsolePrompter yes(true);
    // Both passes send the same request, so the second times the path where every line is already
    // booked. The printed counts are not checked against that.
    for (const char* pass : {"booked", "booked again"}) {
        t.restart();
        const auto booked = invoicing::BEFIZFEL(database, yes, request);
        if (!booked || !booked->value) {
            std::fprintf(stderr, "booking failed\n");
            return 1;
        }
        const auto& c = booked->value->counts;
        std::printf("Group payment of %d lines %s: %.2f s (booked %d, already %d, faulty %d)\n",
                    c.total, pass, t.nsecsElapsed() / 1e9, c.booked, c.alreadyBooked, c.faulty);
    }
    (void)database.SQL(u"DELETE FROM invoices WHERE jel = 'B' AND tipus = 'BENCH '");
    (void)database.SQL(
        u"DELETE FROM system_events WHERE modul = 'csopbefiz' AND msg LIKE '%megj: BENCH CSOPORT'");
    return 0;
}
