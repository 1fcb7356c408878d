// The program on a Galera cluster (bench/galera runs it):
//   bench_galera fill SERVER DATABASE SUBSCRIBERS
//       the schema and the demo data, through the server given
//   bench_galera invoices SERVER DATABASE COUNT
//       COUNT single invoices, one after the other, for the demo's active
//       subscribers in turn, as a clerk at the desk writes them; prints the
//       count written and failed, the transactions run again after a
//       conflict, the time and how often the link moved to another node
//   bench_galera batch SERVER DATABASE [PAUSE_MS]
//       the batch run of every town of the demo month (queued first),
//       optionally slowed down by a pause after each subscriber
//   bench_galera unbatch SERVER DATABASE
//       removes what the batch runs of the demo month made (the numbers
//       stay used)
//   bench_galera check SERVER DATABASE AFTER
//       the invoices numbered above AFTER: count, duplicates, gaps, half
//       written ones
// SERVER is a node list (primary first): "/tmp/g/n1/sock,/tmp/g/n2/sock".

#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/nodes.h"
#include "db/transaction.h"
#include "invoicing/batch_run.h"
#include "invoicing/invoice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace tarvo;
using namespace Qt::StringLiterals;
namespace batch = invoicing::batch;

namespace {

// The demo month that batch and unbatch work on; unbatch's SQL hard-codes the same year and month,
// so the two must change together.
const batch::Period kMonth{2030, 1, QStringLiteral("Havi")};

// Slows the batch run down so that a node can be killed in the middle.
class Pausing : public core::NoProgress {
public:
    // The pause in milliseconds; zero or less turns the pause off.
    explicit Pausing(int ms) : ms_(ms) {}
    // Ignores the progress figures and only sleeps, so each progress step of the batch run is
    // slowed by the same pause.
    void advance(qint64, qint64) override {
        if (ms_ > 0) {
            QThread::msleep(static_cast<unsigned long>(ms_));
        }
    }

private:
    int ms_;
};

// A comma-separated node list goes into host, a single path into socket. For example,
// "/tmp/g/n1/sock,/tmp/g/n2/sock" becomes the host and "/tmp/g/n1/sock" the socket.
db::ConnectParams server(const QString& nodes, const QString& database) {
    db::ConnectParams p;
    p.host = nodes.contains(u',') ? nodes : QString();
    p.socket = nodes.contains(u',') ? QString() : nodes;
    p.user = QStringLiteral("root");
    p.database = database;
    return p;
}

// Like the desk fill, but it opens through openFirstNode with the node list and builds two demo
// months. It runs the SET and the scripts on the same connection, which the session variables
// need.
int fill(const QString& nodes, const QString& database, int subscribers) {
    auto admin = db::createMariaDbConnection();
    if (!db::openFirstNode(*admin, server(nodes, {}))) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    // The name is quoted with backticks because it comes from the command line.
    admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database).toUtf8());
    if (!db::createDatabase(*admin, database) ||
        !db::migrate(*admin, database, db::schemaFolder(db::Schema::Main))) {
        std::fprintf(stderr, "schema failed\n");
        return 1;
    }
    admin->execute(
        QStringLiteral("SET @demo_subscribers = %1, @demo_months = 2").arg(subscribers).toUtf8());
    const auto ran = db::runScripts(*admin, database, db::schemaFolder(db::Schema::Demo));
    if (!ran) {
        std::fprintf(stderr, "demo failed: %s\n", qPrintable(ran.error().message));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Needs at least the mode, server and database; a short call exits with 2.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: bench_galera fill|invoices|batch|check SERVER DATABASE [N]\n");
        return 2;
    }
    const QString mode = args[1];
    const QString nodes = args[2];
    const QString database = args[3];
    // The optional fourth argument serves each mode: subscribers for fill, invoice count for
    // invoices, pause for batch, AFTER for check. It defaults to 0.
    const int n = args.size() > 4 ? args[4].toInt() : 0;
    if (mode == u"fill") {
        return fill(nodes, database, n);
    }

    QTemporaryDir logs;
    core::SystemClock clock;
    core::TextLog log(logs.path(), clock);
    core::ConsolePrompter prompter;
    db::Database db(db::createMariaDbConnection(), prompter, log);
    // Unattended, but patient: a node restarting takes a few seconds.
    db.setInteractive(false, 10, 500);
    db.setParams(server(nodes, database));
    if (!db.SQL_CONNECT() || !db.SQL_DATABASE_CONNECT()) {
        std::fprintf(stderr, "no connection\n");
        return 3;
    }
    QElapsedTimer t;
    t.start();
    if (mode == u"invoices") {
        // Up to 500 active subscribers in id order; an empty result or a failed query ends with 1.
        const auto subs = db.query(u"SELECT id FROM subs WHERE aktiv = 'A' ORDER BY id LIMIT 500");
        if (!subs || subs->size() == 0) {
            std::fprintf(stderr, "no subscribers\n");
            return 1;
        }
        // Each invoice carries this one line: one unit of 1000 Ft gross at 27 % VAT.
        invoicing::Line line;
        line.locationId = 1;
        line.productId = 1;
        line.quantity = core::Quantity::whole(1);
        line.grossUnit = core::Money::fromForint(1000);
        line.vatPercent = 27;
        line.source = QStringLiteral("N");
        line.text = QStringLiteral("KTV alap");
        invoicing::InvoiceOptions options;
        options.fulfilment = options.issue = options.due = clock.today();
        int written = 0, failed = 0, nodeChanges = 0;
        QString firstError;
        for (int i = 0; i < n; ++i) {
            // Cycles through the subscriber rows from 1. With 500 rows, invoice 0 goes to row 1,
            // 499 to row 500, and 500 to row 1 again.
            const core::SubscriberId s(subs->value(1 + i % subs->size(), 1).toInt());
            const int node = db.currentNode();
            const auto made = invoicing::writeInvoice(db, s, {line}, options);
            // A node change is counted whenever the current node differs before and after the
            // write.
            nodeChanges += db.currentNode() != node ? 1 : 0;
            if (made) {
                ++written;
            } else {
                ++failed;
                if (firstError.isEmpty()) {
                    // Only the first failure is kept, with its message and detail.
                    firstError = made.error().message + u' ' + made.error().detail;
                }
            }
        }
        const qint64 ms = t.elapsed();
        std::printf("invoices %d failed %d retries %d ms %lld per_s %.1f node_changes %d\n",
                    written, failed, db.conflictRetries(), qlonglong(ms),
                    written * 1000.0 / std::max<qint64>(ms, 1), nodeChanges);
        if (!firstError.isEmpty()) {
            std::printf("  first failure: %s\n", qPrintable(firstError));
        }
        return 0;
    }
    if (mode == u"batch") {
        const batch::Worker worker{QStringLiteral("bench"), QString(), clock.now()};
        batch::RunSettings settings;
        settings.fulfilment = settings.issue = settings.due = clock.today();
        settings.remark = QStringLiteral("Január");
        // The pause comes from the fourth argument, 0 when it is missing.
        Pausing quiet(n);
        // The towns are queued only when the list loaded and is not empty; the queueing result is
        // ignored.
        const auto towns = batch::GRID_FILL_CITIESSRC(db, kMonth, {}, clock.today());
        if (towns && !towns->isEmpty()) {
            (void)batch::ONCLICK_ALLCITIESTOCURRENTCITIESGRID(db, worker, kMonth, *towns);
        }
        const auto counts = batch::DO_CREATEINVOICES(db, worker, kMonth, settings, quiet);
        const qint64 ms = t.elapsed();
        if (!counts) {
            std::printf("batch stopped after %lld ms: %s\n", qlonglong(ms),
                        qPrintable(counts.error().message));
            return 5;
        }
        std::printf(
            "batch invoices %d skipped %d failed %d retries %d ms %lld per_s %.1f node %d\n",
            counts->invoices, counts->skipped, counts->failed, db.conflictRetries(), qlonglong(ms),
            counts->invoices * 1000.0 / std::max<qint64>(ms, 1), db.currentNode() + 1);
        return 0;
    }
    // Undoes the demo month's batch work in one transaction. The order matters. The first two
    // steps find their rows by joining through invoiceheaders, so they must run before the headers
    // go. The headers are chosen by the job ids, so the job rows are deleted after them.
    if (mode == u"unbatch") {
        const QString jobs = QStringLiteral(
            "(SELECT id FROM cities_for_invoices WHERE `year` = 2030 AND `month` = 1)");
        const QStringList steps = {
            u"UPDATE nf_invoices n JOIN invoiceheaders h ON h.bizszam = n.invoice_biz SET "
            u"n.szlazva = NULL, n.invoice_biz = NULL WHERE h.cities_for_invoices_id IN "_s +
                jobs,
            u"DELETE i FROM invoices i JOIN invoiceheaders h ON h.bizszam = i.biz WHERE "
            u"h.cities_for_invoices_id IN "_s +
                jobs,
            u"DELETE FROM invoiceheaders WHERE cities_for_invoices_id IN "_s + jobs,
            u"DELETE FROM cities_for_invoices WHERE `year` = 2030 AND `month` = 1"_s,
            u"DELETE FROM named_locks"_s};
        // The first failing step returns its error, and withTransaction gets that failure back;
        // nothing is printed until the whole transaction has returned.
        const auto done = db::withTransaction(db, [&]() -> core::Result<void> {
            for (const QString& step : steps) {
                if (auto r = db.query(step); !r) {
                    return std::unexpected(r.error());
                }
            }
            return {};
        });
        if (!done) {
            std::fprintf(stderr, "%s %s\n", qPrintable(done.error().message),
                         qPrintable(done.error().detail));
            return 1;
        }
        return 0;
    }
    if (mode == u"check") {
        db::CausalReads fresh(db);
        // bizszam + 0 compares the numbers numerically, and SUM(finished = 0) counts the
        // unfinished invoices.
        const auto r = db.query(
            u"SELECT COUNT(*), COUNT(DISTINCT bizszam), IFNULL(MIN(bizszam + 0), 0), "
            u"IFNULL(MAX(bizszam + 0), 0), IFNULL(SUM(finished = 0), 0) FROM invoiceheaders "
            u"WHERE bizszam + 0 > ?",
            {n});
        // The invoice-number counter: the value of the highest-id rendszer row named SzamlaSzam.
        const auto counter = db.query(
            u"SELECT Ertek + 0 FROM rendszer WHERE Azonositonev = 'SzamlaSzam' ORDER BY Id DESC "
            u"LIMIT 1");
        if (!r || !counter) {
            std::fprintf(stderr, "check failed\n");
            return 1;
        }
        const qint64 count = r->value(1, 1).toInt(), distinct = r->value(1, 2).toInt();
        const qint64 low = r->value(1, 3).toInt(), high = r->value(1, 4).toInt();
        // Numbers 101–110 with 9 distinct give 10 − 9 = 1 gap. If there are also 10 rows, one
        // number is a duplicate.
        const qint64 gaps = count == 0 ? 0 : (high - low + 1) - distinct;
        std::printf(
            "numbers %lld duplicates %lld gaps %lld unfinished %lld first %lld last %lld "
            "counter %lld\n",
            qlonglong(count), qlonglong(count - distinct), qlonglong(gaps),
            qlonglong(r->value(1, 5).toInt()), qlonglong(low), qlonglong(high),
            qlonglong(counter->value(1, 1).toInt()));
        return 0;
    }
    // An unknown mode exits with 2, the same code as the usage error.
    return 2;
}
