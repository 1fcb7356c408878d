// The account on the desk's demo fill (run bench_desk --fill first): the
// balance of 10 000 subscribers one call each, as every desk selection and
// printed invoice asks it, and the statement of the subscriber with the
// most documents, read, laid out and written as a PDF.

#include "core/clock.h"
#include "bench_server.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "documents/pdf_writer.h"
#include "invoicing/statement.h"
#include "ledger/balance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvo;

// Times one EGYENLEG call for each sampled subscriber, up to 10 000 ids, and sums the balances,
// then times reading and rendering one statement. ResultSet rows and columns are addressed from 1
// here. Any failed call prints its error message and exits with 1. The statement's PDF size prints
// as 0 when rendering gives no result.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::DeskFill link;
    if (!link.open()) {
        return 1;
    }
    db::Database& database = link.db();
    // A constant RAND seed makes the sampled order repeat between runs.
    const db::ResultSet ids = database.SQL(u"SELECT id FROM subs ORDER BY RAND(7) LIMIT 10000");
    QElapsedTimer t;
    t.start();
    core::Money sum;
    for (qsizetype i = 1; i <= ids.size(); ++i) {
        const auto b = ledger::EGYENLEG(database, core::SubscriberId(ids.value(i, 1).toInt()));
        if (!b) {
            std::fprintf(stderr, "%s\n", qPrintable(b.error().message));
            return 1;
        }
        sum += b->balance;
    }
    // Nanoseconds divided by 1e6 give fractional milliseconds, so the per-call average keeps its
    // decimals.
    const double total = t.nsecsElapsed() / 1e6;
    std::printf("EGYENLEG x %lld: %.0f ms, %.3f ms a call\n", static_cast<long long>(ids.size()), total,
                total / double(ids.size()));

    // Picks the subscriber with the most invoice rows; its count, in column 2, is printed as the
    // ledger row total.
    const db::ResultSet busiest = database.SQL(
        u"SELECT sub_id, COUNT(*) AS n FROM invoices GROUP BY sub_id ORDER BY n DESC LIMIT 1");
    const core::SubscriberId subscriber(busiest.value(1, 1).toInt());
    t.restart();
    const auto statement = invoicing::readStatement(database, subscriber, true);
    if (!statement) {
        std::fprintf(stderr, "%s\n", qPrintable(statement.error().message));
        return 1;
    }
    // Kept so the later print can subtract it and show layout plus PDF time alone, since the timer
    // keeps running.
    const double read = t.nsecsElapsed() / 1e6;
    documents::Document d(QStringLiteral("Egyenleg"));
    invoicing::FOLYOSZAMLA(d, *statement);
    const auto pdf = documents::renderPdf(d);
    std::printf("Statement of subscriber %s (%lld ledger rows: %lld invoices, %lld payments): read %.1f ms, "
                "laid out and written as PDF %.1f ms, %d pages, %lld bytes\n",
                qPrintable(subscriber.toString()), static_cast<long long>(busiest.value(1, 2).toInt()),
                static_cast<long long>(statement->current.invoices.size()),
                static_cast<long long>(statement->current.payments.size()), read, t.nsecsElapsed() / 1e6 - read,
                d.pageCount(), static_cast<long long>(pdf ? pdf->size() : 0));
    return 0;
}
