// Deposit matching and booking on a large bank_deposits: the Work list of a
// 100 000-line statement loaded and identified, 5 000 of its rows booked by
// the save, and an archive search by amount and date range over a million
// stored deposits. Pass --fill once to build the database.

#include "banking/booking.h"
#include "bench_server.h"
#include "banking/lookups.h"
#include "banking/reference.h"
#include "banking/record_builder.h"
#include "banking/worklist.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/migrations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tarvo;
namespace bank = tarvo::test::bank;

namespace {

// Name of the database that --fill drops and rebuilds and that the timed run connects to; it is
// separate from the desk benchmark's database.
const QString kDatabase = QStringLiteral("tarvo_deposit_bench");
// Lines storeStatement writes. The inner loop always writes whole batches of 1000, so a count that
// is not a multiple of 1000 is rounded up to the next thousand.
constexpr int kStatementLines = 100000;
// Upper bound on the rows handed to the save: the first 5 000 bookable rows in Work-list order.
constexpr int kBooked = 5000;

using bench::server;

// Runs raw SQL on the admin connection and prints the server's error on failure. It returns the
// success flag, so fill can chain steps with || and stop at the first one that fails.
bool run(db::Connection& c, const QString& sql) {
    const db::ResultSet r = c.execute(sql.toUtf8());
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error()));
    }
    return r.ok();
}

// Builds the archive from the MariaDB sequence tables (seq_X_to_Y). It recreates the database with
// the main schema, adds 10 towns, 10 streets and 20 000 subscribers, then adds rows deposits.
// Returns the process exit code: 0, or 1 after the first failed step. A non-numeric count becomes
// 0, which leaves the deposit loop empty and fills only the subscribers.
int fill(int rows) {
    auto admin = db::createMariaDbConnection();
    // An empty database name connects without selecting one, because the database is about to be
    // dropped.
    if (!admin->open(server({}))) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    // The drop's result is ignored; createDatabase below reports any real failure.
    admin->execute(("DROP DATABASE IF EXISTS " + kDatabase).toUtf8());
    if (!db::createDatabase(*admin, kDatabase) ||
        !db::migrate(*admin, kDatabase, db::schemaFolder(db::Schema::Main))) {
        std::fprintf(stderr, "schema failed\n");
        return 1;
    }
    // Selects the new database so the unqualified table names in the inserts land in it.
    admin->selectDatabase(kDatabase);
    QElapsedTimer t;
    t.start();
    // 20 000 subscribers in ten towns and streets.
    if (!run(*admin, QStringLiteral("INSERT INTO cities (id, name) SELECT seq, CONCAT('Város ', seq) FROM seq_1_to_10")) ||
        !run(*admin, QStringLiteral("INSERT INTO streets (id, name) SELECT seq, CONCAT('Utca ', seq) FROM seq_1_to_10")) ||
        !run(*admin, QStringLiteral("INSERT INTO subs (id, name, city_id, street_id, hazszam, hsz) SELECT seq, "
                                    "CONCAT('Előfizető ', seq), 1 + seq % 10, 1 + seq % 10, seq % 90, seq % 90 "
                                    "FROM seq_1_to_20000"))) {
        // The rows inserted so far stay; run has already printed the error.
        return 1;
    }
    // Two years of processed deposits of the eight sources.
    for (int from = 1; from <= rows; from += 100000) {
        // End of the current 100 000-row chunk. For rows = 250 000 the chunks are 1–100 000, 100
        // 001–200 000 and 200 001–250 000.
        const int to = std::min(rows, from + 99999);
        // The SQL modulo is written %% and turned back into % only after arg, so no modulo text
        // can be taken for the %1/%2 placeholders. Each value is derived from seq. For seq 9:
        // bank_id ELT(2, …) = 3, amount 1009, status ELT(2, …) = 'manual', sub_id 10, date 9 days
        // after 2024-01-01. The dates cycle over 730 days.
        if (!run(*admin, QStringLiteral(
                             "INSERT INTO bank_deposits (stm_record_id, bank_id, bank, csvrecord, filename, hash, "
                             "occurrence, amount, deposit_date, status, sub_id) "
                             "SELECT CONCAT('OLD', LPAD(seq, 12, '0')), ELT(1 + seq %% 8, 2, 3, 4, 5, 11, 12, 13, 14), "
                             "'OTP', CONCAT('12TR0001OLD', LPAD(seq, 12, '0'), '+', LPAD(seq %% 50000, 13, '0')), "
                             "'regi.STM', MD5(CONCAT('old-line-', seq)), 1, 1000 + seq %% 20000, "
                             "DATE_ADD('2024-01-01', INTERVAL seq %% 730 DAY), "
                             "ELT(1 + seq %% 4, 'identified', 'manual', 'ugiro', 'payment'), 1 + seq %% 20000 "
                             "FROM seq_%1_to_%2")
                             .arg(from)
                             .arg(to)
                             .replace(QStringLiteral("%%"), QStringLiteral("%")))) {
            // Stops at the first failed chunk; the chunks before it stay in the table.
            return 1;
        }
    }
    // Refreshes index statistics so the timed queries are planned against the filled tables; the
    // result is ignored.
    run(*admin, QStringLiteral("ANALYZE TABLE bank_deposits, subs"));
    // QElapsedTimer gives milliseconds, so dividing by 1000 prints seconds.
    std::printf("filled %d deposits and 20 000 subscribers in %.1f s\n", rows, t.elapsed() / 1000.0);
    return 0;
}

// The statement of the run as the import stores it: status "new", every
// line naming a subscriber by one of the two references, a tenth debits.
bool storeStatement(db::Database& db) {
    // One multi-row INSERT per 1000 lines. Each row binds four parameters, so each statement
    // carries 4000.
    constexpr int kBatch = 1000;
    for (int from = 1; from <= kStatementLines; from += kBatch) {
        QString sql = QStringLiteral("INSERT INTO bank_deposits (bank_id, bank, csvrecord, filename, hash, occurrence, "
                                     "amount, deposit_date) VALUES ");
        db::Params params;
        for (int i = from; i < from + kBatch; ++i) {
            // Every tenth line is a debit of -i forint, the rest credits of 1000 + i. For example,
            // i = 20 gives -20 and i = 21 gives 1021.
            const qint64 forint = i % 10 ? 1000 + i : -i;
            // Cycles over subscriber ids 1–20 000, the ids that fill inserts.
            const int subscriber = 1 + i % 20000;
            // Odd lines name the subscriber by a six-digit zero-padded ID (i = 3 → subscriber 4 →
            // "díj ID000004"); even lines use ENCODEBANKDEPOSITID.
            const QString remittance = i % 2 ? QStringLiteral("díj ID%1").arg(subscriber, 6, 10, QLatin1Char('0'))
                                             : banking::ENCODEBANKDEPOSITID(subscriber);
            // The RUN-prefixed 12-digit record id differs on every line, so each line's text, and
            // with it its server-side MD5 hash, is unique.
            const QString line = bank::stmLine({QStringLiteral("RUN%1").arg(i, 12, 10, QLatin1Char('0')), forint,
                                                QDate(2025, 3, 1 + i % 28), QDate(2025, 3, 1 + i % 28),
                                                QStringLiteral("Befizető"), remittance})
                                     .text();
            // Only the first row of a batch goes without the leading comma.
            sql += i == from ? QStringLiteral("(12, 'OTP', ?, 'run.STM', MD5(?), 1, ?, ?)")
                             : QStringLiteral(",(12, 'OTP', ?, 'run.STM', MD5(?), 1, ?, ?)");
            // Bound in placeholder order: the line as csvrecord, the same line again as the MD5
            // input, the amount, and the date. 1 + i % 28 keeps the day within 1–28, always valid
            // in March.
            params << line << line << core::Money::fromForint(forint) << QDate(2025, 3, 1 + i % 28);
        }
        // Returns at the first failed batch. Earlier batches stay, but the next run deletes every
        // run.STM row before storing again.
        if (!db.query(sql, params)) {
            return false;
        }
    }
    return true;
}

// Takes the vector by value, so the caller's order is untouched. size/2 is the middle of an odd
// count; for the five archive searches that is index 2.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--fill")); at >= 0) {
        // args.value returns the default of a million when --fill is the last argument; a
        // non-numeric count becomes 0.
        return fill(args.value(at + 1, QStringLiteral("1000000")).toInt());
    }
    core::SystemClock clock;
    QTemporaryDir logs;
    core::TextLog log(logs.path(), clock);
    core::ConsolePrompter prompter(false);
    db::Database database(db::createMariaDbConnection(), prompter, log);
    // Non-interactive, so a failure surfaces as a false return rather than a prompt.
    database.setInteractive(false);
    database.setParams(server(kDatabase));
    if (!database.SQL_CONNECT() || !database.SQL_DATABASE_CONNECT()) {
        std::fprintf(stderr, "no database (run with --fill first)\n");
        return 1;
    }
    (void)database.query(u"DELETE FROM bank_deposits WHERE filename = 'run.STM'");
    (void)database.query(u"DELETE FROM invoices");
    // The two deletes just above remove the previous run's statement and every invoice, so each
    // run books onto the same starting state.
    if (!storeStatement(database)) {
        std::fprintf(stderr, "statement failed\n");
        return 1;
    }

    QElapsedTimer t;
    t.start();
    // One timer covers both steps, so "identified (total)" includes the load time.
    auto rows = banking::loadWorkList(database);
    const double loaded = t.elapsed() / 1000.0;
    // The Work list is checked before it is dereferenced. Identification runs with 2025-03-31, the
    // end of the statement's month.
    if (!rows || !banking::TRYAUTOIDENTIFYNEWBANKDEPOSITS(database, *rows, QDate(2025, 3, 31))) {
        std::fprintf(stderr, "identification failed\n");
        return 1;
    }
    const double identified = t.elapsed() / 1000.0;
    int found = 0;
    QList<banking::WorkRow> bookable;
    for (const banking::WorkRow& r : *rows) {
        // Counts the rows identification left with status "identified", whether or not they are
        // later booked.
        found += r.status == u"identified" ? 1 : 0;
        if (bookable.size() < kBooked && banking::isBookable(r)) {
            bookable.append(r);
        }
    }
    std::printf("Work list of %lld rows: loaded %.2f s, identified (total) %.2f s, %d identified\n",
                static_cast<long long>(rows->size()), loaded, identified, found);

    t.restart();
    // The save runs as user "bench" on the same date the identification used.
    banking::SaveContext context{database, log, clock, QStringLiteral("bench"), QDate(2025, 3, 31)};
    core::NoProgress progress;
    const banking::SaveReport report = banking::SAVENEWBANKDEPOSITS(context, bookable, progress);
    const double saved = t.elapsed() / 1000.0;
    // Reads the single cell of the count query; value(1, 1) addresses the first row and column.
    const qint64 payments = database.SQL(u"SELECT COUNT(*) FROM invoices").value(1, 1).toInt();
    // Set beside the payment count, this shows whether any payments share a number.
    const qint64 numbers = database.SQL(u"SELECT COUNT(DISTINCT biz) FROM invoices").value(1, 1).toInt();
    std::printf("save of %lld bookable rows: %.2f s; booked %d, refused %d; %lld payments, %lld distinct numbers\n",
                static_cast<long long>(bookable.size()), saved, report.count(banking::SaveOutcome::Kind::Booked),
                report.count(banking::SaveOutcome::Kind::Refused), static_cast<long long>(payments),
                static_cast<long long>(numbers));

    std::vector<double> searches;
    qsizetype hits = 0;
    // Five searches with amounts 2234, 3468, 4702, 5936 and 7170. The range 2024–2025 spans both
    // the filled archive and the March 2025 statement, and each result is capped at 1000 rows.
    for (int i = 0; i < 5; ++i) {
        banking::ArchiveFilter f;
        f.amount = QString::number(1000 + 1234 * (i + 1));
        f.from = QDate(2024, 1, 1);
        f.to = QDate(2025, 12, 31);
        f.limit = 1000;
        t.restart();
        const auto r = banking::GRID_FILLARCHIVDEPOSITS(database, f);
        // The time is recorded before the result is checked; a failed search still ends the
        // program with 1.
        searches.push_back(t.elapsed() / 1000.0);
        if (!r) {
            std::fprintf(stderr, "archive search failed: %s\n", qPrintable(r.error().message));
            return 1;
        }
        // Only the last search's row count is printed.
        hits = r->size();
    }
    // The total includes the filled archive plus the statement lines stored by this run.
    const qint64 stored = database.SQL(u"SELECT COUNT(*) FROM bank_deposits").value(1, 1).toInt();
    std::printf("archive search by amount and date range over %lld deposits: median %.3f s, max %.3f s (%lld rows)\n",
                static_cast<long long>(stored), median(searches), *std::max_element(searches.begin(), searches.end()),
                static_cast<long long>(hits));
    return 0;
}
