// Batch invoice printing on a month of 30 jobs: one town of 2 000 invoices
// and 29 of 200, three lines each.
//   list    the list of the month (GRID_FILL_PRN_SRC)
//   print   the 2 000-invoice job through the paper path into Qt's
//           PDF-file printer (the claims, counters and lines raised, the
//           document drawn by the printer); the job is reset afterwards
//   export  the list written as .xlsx
//   bench_batch_print --fill           build the database
//   bench_batch_print list|print|export

#include "invoicing/batch_print.h"
#include "bench_server.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/migrations.h"
#include "ui/document_painter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvo;
namespace bp = invoicing::batchprint;

namespace {

// The same name is written out literally in `fill`'s DROP statement, so the two must stay equal.
const QString kDatabase = QStringLiteral("tarvo_print_bench");

using bench::server;

// Any failed statement prints the error message and detail and ends the process with status 1, so
// callers never check a result.
void run(db::Database& db, QStringView sql, const db::Params& params = {}) {
    const auto r = db.query(sql, params);
    if (!r) {
        std::fprintf(stderr, "failed: %s %s\n", qPrintable(r.error().message),
                     qPrintable(r.error().detail));
        std::exit(1);
    }
}

// Rebuilds the schema through a separate admin connection, then connects `db` so the parameterised
// `run` helper can fill thirty jobs of January 2030.
int fill(db::Database& db) {
    auto admin = db::createMariaDbConnection();
    if (!admin->open(server({}))) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    admin->execute("DROP DATABASE IF EXISTS tarvo_print_bench");
    if (!db::createDatabase(*admin, kDatabase) ||
        !db::migrate(*admin, kDatabase, db::schemaFolder(db::Schema::Main))) {
        std::fprintf(stderr, "schema failed\n");
        return 1;
    }
    // Status 3 here is distinct from the status 1 used for server and schema failures.
    if (!db.SQL_CONNECT() || !db.SQL_DATABASE_CONNECT()) {
        return 3;
    }
    const QDate today = QDate::currentDate();
    // Job 1 has 2000 invoices and jobs 2–30 have 200 each, for 2000 + 29 × 200 = 7800 headers.
    // Each job id equals its city id.
    for (int job = 1; job <= 30; ++job) {
        const int n = job == 1 ? 2000 : 200;
        run(db,
            u"INSERT INTO cities_for_invoices (id, city_id, `year`, `month`, status, to_print, "
            u"count_invoices, "
            u"count_inv_posta) VALUES (?, ?, 2030, 1, 1, 1, ?, ?)",
            {job, job, n, n});
        // `seq <= n` trims the 2000-row sequence to the job's size. The number "job-seq" is unique
        // across jobs, while sub_id = seq repeats from one job to the next. Payment is due eight
        // days after today.
        run(db,
            u"INSERT INTO invoiceheaders (sub_id, bizszam, kelt, telj, fizhat, nev, irsz, varos, "
            u"kozterulet_neve, kozterulet_tipusa, hazszam, finished, cities_for_invoices_id, "
            u"szla_kezbesites, "
            u"keszites_mod) SELECT seq, CONCAT(?, '-', seq), ?, ?, ?, CONCAT('Előfizető ', seq), "
            u"'6000', "
            u"CONCAT('Város ', ?), CONCAT('Utca ', seq MOD 40), 'utca', seq MOD 97, 1, ?, 'Posta', "
            u"'csoportos' "
            u"FROM seq_1_to_2000 WHERE seq <= ?",
            {job, today, today, today.addDays(8), job, job, n});
    }
    // Each item is inserted once for every header, giving three lines per invoice and 23400 lines
    // in all.
    for (const char* item : {"KTV alap", "Internet 10M", "Telefon"}) {
        run(db,
            u"INSERT INTO invoices (sub_id, cikk, biz, datum, sztelj, szhido, db, ft, afa, jel, "
            u"itj, me, nev, "
            u"irsz, varos) SELECT sub_id, ?, bizszam, kelt, telj, fizhat, 1, 3000, 27, 'S', "
            u"'61.10.1', 'hó', nev, "
            u"irsz, varos FROM invoiceheaders",
            {QString::fromUtf8(item)});
    }
    return 0;
}

// The paper path into a PDF file: Qt's PDF-file printer draws every page.
class PdfPrinter : public documents::PrintService {
public:
    explicit PdfPrinter(QString path) : path_(std::move(path)) {}
    // A single printer named PDF is both listed and chosen. Preview does nothing, so a run never
    // opens a window.
    documents::PrinterList printers() override {
        return {{QStringLiteral("PDF")}, QStringLiteral("PDF"), 1};
    }
    std::optional<QString> choosePrinter(const QString&) override { return QStringLiteral("PDF"); }
    void preview(const documents::Document&, const QString&) override {}
    // Each call builds a new printer writing to the same path, so a later document replaces the
    // file. A4 at high resolution with a full page.
    core::Result<void> print(const documents::Document& document, const QString&) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        // A document that cannot be started comes back as an error rather than as an empty file.
        if (!ui::printDocument(document, printer)) {
            return core::fail(QStringLiteral("A nyomtatás nem indítható."));
        }
        return {};
    }

private:
    QString path_;
};

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set before the GUI application exists, so printing works without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir logs;
    core::SystemClock clock;
    core::TextLog log(logs.path(), clock);
    core::ConsolePrompter prompter;
    db::Database db(db::createMariaDbConnection(), prompter, log);
    db.setInteractive(false);
    db.setParams(server(kDatabase));
    // `--fill` is handled before connecting to the database, because the database may not exist
    // yet.
    if (args.size() >= 2 && args[1] == u"--fill") {
        return fill(db);
    }
    // A connection is attempted only when a mode argument is present. Any failure prints the usage
    // line with status 2.
    if (args.size() < 2 || !db.SQL_CONNECT() || !db.SQL_DATABASE_CONNECT()) {
        std::fprintf(stderr, "usage: bench_batch_print --fill | list | print | export\n");
        return 2;
    }
    QElapsedTimer t;
    if (args[1] == u"list") {
        t.start();
        const auto rows = bp::GRID_FILL_PRN_SRC(db, 2030, 1);
        // A failed list prints −1 jobs instead of stopping.
        std::printf("list: %lld jobs in %lld ms\n", qlonglong(rows ? rows->size() : -1),
                    t.elapsed());
    } else if (args[1] == u"print") {
        // Only job 1, the 2000-invoice job, stays marked for printing.
        run(db, u"UPDATE cities_for_invoices SET to_print = (id = 1)");
        QTemporaryDir out;
        PdfPrinter printer(out.filePath(QStringLiteral("job.pdf")));
        invoicing::PrintEnvironment environment;
        environment.today = clock.today();
        environment.now = clock.now();
        bp::RunOptions options;
        options.year = 2030;
        options.month = 1;
        // Matches the 'Posta' delivery that `fill` gave every header.
        options.ticked = {QStringLiteral("Posta")};
        options.printer = QStringLiteral("PDF");
        core::NoProgress quiet;
        t.start();
        const auto r = bp::PRINTBYDELIVERYMODES(db, printer, environment, options, quiet);
        const qint64 ms = t.elapsed();
        if (!r) {
            std::fprintf(stderr, "%s %s\n", qPrintable(r.error().message),
                         qPrintable(r.error().detail));
            return 1;
        }
        // Dividing by at least 1 ms keeps the rate finite when the run is shorter than a
        // millisecond.
        std::printf("print: %d invoices in %lld ms: %.0f invoices/s (PDF %lld bytes)\n", r->printed,
                    ms, r->printed * 1000.0 / std::max<qint64>(ms, 1),
                    qlonglong(QFileInfo(out.filePath(QStringLiteral("job.pdf"))).size()));
        // Clears the printed flags of job 1's headers and of every line, zeroes the print counter
        // and marks every job printable again, as `fill` left them, so `print` can be repeated.
        run(db, u"UPDATE invoiceheaders SET nyomtatva = 0 WHERE cities_for_invoices_id = 1");
        run(db, u"UPDATE invoices SET nyomtatva = 0");
        run(db, u"UPDATE cities_for_invoices SET count_prn_posta = 0, to_print = 1");
    } else if (args[1] == u"export") {
        QTemporaryDir out;
        t.start();
        const auto rows = bp::GRID_FILL_PRN_SRC(db, 2030, 1);
        // The timed span covers the list query and the xlsx write. When the list fails, its error
        // becomes the write result.
        const auto w =
            rows ? bp::EXPORT_TO_EXCEL_SZLAPRINT(out.filePath(QStringLiteral("lista.xlsx")), *rows)
                 : core::Result<void>(std::unexpected(rows.error()));
        std::printf("export: %s in %lld ms\n", w ? "written" : qPrintable(w.error().message),
                    t.elapsed());
    }
    return 0;
}
