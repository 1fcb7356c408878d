// Writes invoices for one subscriber in a database of the test server and
// prints their numbers, one a line: another workstation of the invoice
// test. Every fifth invoice carries a line the test's trigger refuses.

#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "support/worker_database.h"
#include "invoicing/invoice.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        return 2;
    }
    test::WorkerDatabase link(args[1], args[2]);
    if (!link.connect()) {
        return 3;
    }
    db::Database& db = link.db();
    const core::Clock& clock = link.clock();
    const core::SubscriberId subscriber(args[3].toLongLong());
    const int count = args[4].toInt();
    invoicing::Line line;
    line.locationId = 10;
    line.productId = 1;
    line.quantity = core::Quantity::whole(1);
    line.grossUnit = core::Money::fromForint(1000);
    line.vatPercent = 27;
    line.source = QStringLiteral("N");
    invoicing::InvoiceOptions options;
    options.fulfilment = options.issue = options.due = clock.today();
    for (int i = 1; i <= count; ++i) {
        line.text = i % 5 == 0 ? QStringLiteral("HIBA") : QStringLiteral("KTV alap");
        const auto written = invoicing::writeInvoice(db, subscriber, {line}, options);
        if (written) {
            std::printf("%s\n", qPrintable(written->number));
        } else if (i % 5 != 0) {
            std::fprintf(stderr, "%s %s\n", qPrintable(written.error().message), qPrintable(written.error().detail));
            return 4;
        }
    }
    return 0;
}
