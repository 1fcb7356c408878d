// The bank statement import into a large bank_deposits: a 100 000-line OTP
// statement, a 10 000-line cheque list and a 10 000-item direct-debit answer,
// made by the tests' record builder, imported as one run; then the monthly
// check of a month. Pass --fill N once to build the database with N stored
// deposits.

#include "banking/import.h"
#include "bench_server.h"
#include "banking/record_builder.h"
#include "banking/summary.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/migrations.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace tarvo;
namespace bank = tarvo::test::bank;

namespace {

// The database that `fill` drops and rebuilds and that `main` connects to, so running with
// `--fill` first discards whatever the database held.
const QString kDatabase = QStringLiteral("tarvo_bank_bench");

using bench::server;

// Connects to the server without choosing a database, recreates it from the main schema folder,
// then inserts `rows` deposits in batches. Returns 1 on any failure and 0 after the table is
// filled and analysed.
int fill(int rows) {
    auto admin = db::createMariaDbConnection();
    if (!admin->open(server({}))) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    // Dropping first lets `--fill` be run again with a different N and start from an empty schema.
    admin->execute(("DROP DATABASE IF EXISTS " + kDatabase).toUtf8());
    if (!db::createDatabase(*admin, kDatabase) ||
        !db::migrate(*admin, kDatabase, db::schemaFolder(db::Schema::Main))) {
        std::fprintf(stderr, "schema failed\n");
        return 1;
    }
    // The admin connection has to be pointed at the new database before the unqualified `INSERT
    // INTO bank_deposits`.
    admin->selectDatabase(kDatabase);
    QElapsedTimer t;
    t.start();
    // Two years of booked deposits of the eight sources, in steps of 100 000.
    for (int from = 1; from <= rows; from += 100000) {
        // The last batch is clamped to `rows`. For example, `rows` = 250000 gives seq ranges
        // 1–100000, 100001–200000 and 200001–250000.
        const int to = std::min(rows, from + 99999);
        // Every column is derived from `seq`, taken from the server's `seq_from_to_to` sequence
        // table, and the doubled percent signs become the modulo operator only after both `arg()`
        // calls have filled `%1` and `%2`. For seq = 9: bank_id is ELT(2, …) = 3, status is ELT(2,
        // …) = 'manual', amount is 1009 and the date is 2024-01-10. The filename 'regi.STM' is
        // what `main`'s clear step keeps.
        const db::ResultSet r = admin->execute(
            QStringLiteral(
                "INSERT INTO bank_deposits (stm_record_id, bank_id, bank, csvrecord, filename, "
                "hash, occurrence, "
                "amount, deposit_date, status, sub_id) "
                "SELECT CONCAT('OLD', LPAD(seq, 12, '0')), ELT(1 + seq %% 8, 2, 3, 4, 5, 11, 12, "
                "13, 14), 'OTP', "
                "CONCAT('12TR0001OLD', LPAD(seq, 12, '0'), '+', LPAD(seq %% 50000, 13, '0'), "
                "'00HUF', REPEAT(' ', 80), "
                "'IDS1012345'), 'regi.STM', MD5(CONCAT('old-line-', seq)), 1, 1000 + seq %% 20000, "
                "DATE_ADD('2024-01-01', INTERVAL seq %% 730 DAY), "
                "ELT(1 + seq %% 4, 'identified', 'manual', 'ugiro', 'new'), seq %% 100000 "
                "FROM seq_%1_to_%2")
                .arg(from)
                .arg(to)
                .replace(QStringLiteral("%%"), QStringLiteral("%"))
                .toUtf8());
        // A failing batch stops the fill, and the batches already inserted stay in the table.
        if (!r.ok()) {
            std::fprintf(stderr, "fill failed: %s\n", qPrintable(r.error()));
            return 1;
        }
    }
    // Refreshes the table statistics, so the timed runs are planned against the filled size rather
    // than an empty table.
    admin->execute("ANALYZE TABLE bank_deposits");
    std::printf("filled %d deposits in %.1f s\n", rows, t.elapsed() / 1000.0);
    return 0;
}

// Truncates and overwrites any existing file at `path` with the whole byte array.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// The files of one run, the same each time.
void makeFiles(const core::DataRoot& folders) {
    // The statement file and the cheque file both go into the export folder. The direct-debit
    // answer goes into its own folder.
    const QString otp = *folders.ensure(core::Folder::OtpExport);
    const QString ugiro = *folders.ensure(core::Folder::DirectDebit);
    QList<QByteArray> lines{
        bank::stmHeader(QStringLiteral("11773016-01234567"), QDate(2025, 3, 2)).bytes()};
    // Record ids are NEW plus a 12-digit zero-padded `i`, so they never match the OLD ids of the
    // filled rows. Every third line (i = 3, 6, …) gets amount −i, and the rest get 1000 + i. Dates
    // cycle over 1 + i % 28, so i = 1 is March 2 and i = 28 is March 1.
    for (int i = 1; i <= 100000; ++i) {
        lines.append(
            bank::stmLine({QStringLiteral("NEW%1").arg(i, 12, 10, QLatin1Char('0')),
                           i % 3 ? 1000 + i : -i, QDate(2025, 3, 1 + i % 28),
                           QDate(2025, 3, 1 + i % 28), QStringLiteral("Előfizető %1").arg(i),
                           QStringLiteral("IDS1012345")})
                .bytes());
    }
    writeFile(QDir(otp).filePath(QStringLiteral("K0302.STM")), bank::file(lines));
    lines = {bank::chequeHeader(QDate(2025, 3, 6)).bytes()};
    // Ten thousand cheque lines, all dated March 6, with amounts 1001–11000 and an 11-digit
    // zero-padded reference per line.
    for (int i = 1; i <= 10000; ++i) {
        lines.append(bank::chequeLine({i, 1000 + i, QDate(2025, 3, 6),
                                       QStringLiteral("POSTA%1").arg(i, 11, 10, QLatin1Char('0'))})
                         .bytes());
    }
    writeFile(QDir(otp).filePath(QStringLiteral("C0302.CHQ")), bank::file(lines));
    lines = {bank::ddHeader(QDate(2025, 3, 5)).bytes()};
    // Every tenth item (i = 10, 20, …) gets code "50" and the others get "00", so 1000 of the
    // 10000 items differ. The trailer's count of 10000 matches the number of items appended.
    for (int i = 1; i <= 10000; ++i) {
        lines.append(
            bank::ddLine({i, 1000 + i, i % 10 ? QStringLiteral("00") : QStringLiteral("50"),
                          QDate(2025, 3, 4), QDate(2025, 3, 5), i})
                .bytes());
    }
    lines.append(bank::ddTrailer(10000).bytes());
    writeFile(QDir(ugiro).filePath(QStringLiteral("V0302.142")), bank::file(lines));
}

// Takes a copy and sorts it, so the caller's order is untouched. With five runs it picks index 2,
// the middle value. An even count gives the upper of the two middle values. The vector must not be
// empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // `--fill` without a number builds one million rows. A non-numeric argument gives 0, so the
    // insert loop never runs.
    if (const qsizetype at = args.indexOf(QStringLiteral("--fill")); at >= 0) {
        return fill(args.value(at + 1, QStringLiteral("1000000")).toInt());
    }
    // `--once` gives a single timed run; otherwise five runs feed the median.
    const int runs = args.contains(QStringLiteral("--once")) ? 1 : 5;

    core::SystemClock clock;
    QTemporaryDir logs;
    core::TextLog log(logs.path(), clock);
    core::ConsolePrompter prompter(false);
    db::Database database(db::createMariaDbConnection(), prompter, log);
    // With interactive mode off, no prompt can stop an unattended benchmark.
    database.setInteractive(false);
    database.setParams(server(kDatabase));
    if (!database.SQL_CONNECT() || !database.SQL_DATABASE_CONNECT()) {
        std::fprintf(stderr, "no database (run with --fill first)\n");
        return 1;
    }
    // The rows of earlier runs go; the filled ones stay.
    const auto clear = [&database] {
        return database.query(u"DELETE FROM bank_deposits WHERE filename <> 'regi.STM'")
            .has_value();
    };
    if (!clear()) {
        return 1;
    }
    // Counted once before the runs, so every run line reports the same background size.
    const qint64 stored = database.SQL(u"SELECT COUNT(*) FROM bank_deposits").value(1, 1).toInt();
    // The stored value is the leading part of the account number given to `stmHeader` in
    // `makeFiles`.
    if (!database.query(
            u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'BankOTPElotag', "
            u"'11773016')")) {
        return 1;
    }

    std::vector<double> imports, summaries;
    for (int run = 0; run < runs; ++run) {
        if (run > 0 && !clear()) {
            return 1;
        }
        // Let the server purge the deleted rows before the clock runs.
        QThread::sleep(8);
        // Each run gets a fresh temporary root with freshly written files. Both roots of
        // `DataRoot` are the same folder.
        QTemporaryDir root;
        const core::DataRoot folders(root.path(), root.path());
        makeFiles(folders);
        banking::ImportContext context{database, folders, clock};
        core::NoProgress progress;
        QElapsedTimer t;
        t.start();
        // Building the file list and loading the bank accounts fall inside the timed section, so
        // they count as part of the import.
        const auto files = banking::FILLFILELISTGRID(folders, *banking::loadBankAccounts(database));
        banking::ImportOptions options;
        options.dryRun = args.contains(QStringLiteral("--dry-run"));
        if (const qsizetype b = args.indexOf(QStringLiteral("--batch")); b >= 0) {
            // `--batch` with no following value reads an empty string, which gives a batch size of
            // 0.
            options.batchSize = args.value(b + 1).toInt();
        }
        const auto report =
            banking::runImport(context, files, progress, {}, QStringLiteral("bench"), options);
        // The time is recorded before the report is checked, but a failed report still ends the
        // program before any line is printed.
        imports.push_back(t.elapsed() / 1000.0);
        if (!report) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(report.error().message));
            return 1;
        }
        int inserted = 0;
        // Every file must succeed; otherwise its name and error are printed and the program exits.
        // Inserted counts are summed over all files.
        for (const auto& f : report->files) {
            if (!f.result) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(f.file.name),
                             qPrintable(f.result.error().message));
                return 1;
            }
            inserted += f.result->inserted;
        }
        // Restarting keeps the import out of the monthly check time.
        t.restart();
        // Checks January 2025. The filled dates run 730 days from 2024-01-01, so that month is
        // covered by stored rows, while the imported rows fall in March. A month not reporting 31
        // days counts as a failure.
        const auto month = banking::monthSummary(database, QStringLiteral("2025"), 1);
        summaries.push_back(t.elapsed() / 1000.0);
        if (!month || month->days.size() != 31) {
            std::fprintf(stderr, "summary failed\n");
            return 1;
        }
        std::printf("  run %d: import %.2f s (%d rows into %lld), monthly check %.3f s\n", run + 1,
                    imports.back(), inserted, static_cast<long long>(stored), summaries.back());
    }
    // Imports report median, minimum and maximum; the monthly checks report median and maximum.
    std::printf(
        "import: median %.2f s, min %.2f, max %.2f; monthly check: median %.3f s, max %.3f\n",
        median(imports), *std::min_element(imports.begin(), imports.end()),
        *std::max_element(imports.begin(), imports.end()), median(summaries),
        *std::max_element(summaries.begin(), summaries.end()));
    return 0;
}
