// The batch invoice run on the demo data, side by side on one server:
//   floor   the same headers and lines, computed beforehand, written with
//           1000-row INSERTs (the floor of what writing them costs);
//   naive   the run as the old program made it: the collectors per
//           subscriber, one autocommitted statement per step, the counter
//           read and then written, one INSERT per line;
//   ours    the run of this program (correction pass over the same ids);
//   month   ours over every town of a month (queueing and the run);
//   source  the source list of a month; preview  the dry run of a month.
// Every mode removes what it wrote, so the modes can run in any order.
//   bench_batch_run --fill N           build the database (N subscribers)
//   bench_batch_run MODE [SUBSET]      SUBSET: the first active subscribers (10000)

#include "invoicing/batch_run.h"
#include "bench_server.h"
#include "core/clock.h"
#include "core/codes.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "core/vat.h"
#include "db/database.h"
#include "db/helpers.h"
#include "db/migrations.h"
#include "db/transaction.h"
#include "invoicing/collect.h"
#include "invoicing/invoice.h"
#include "onlinereport/outbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvo;
using invoicing::Line;
namespace batch = invoicing::batch;

namespace {

// Used by `fill` and by default; `main` connects to `TARVO_DB_NAME` instead when that variable is
// set.
const QString kDatabase = QStringLiteral("tarvo_batch_bench");
// The period of the `month`, `source` and `preview` modes.
const batch::Period kMonth{2030, 1, QStringLiteral("Havi")};

using bench::server;

// Rebuilds the main schema, then sets two session variables on the admin connection before the
// demo scripts run through that same connection.
int fill(int subscribers) {
    auto admin = db::createMariaDbConnection();
    if (!admin->open(server({}))) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    admin->execute("DROP DATABASE IF EXISTS tarvo_batch_bench");
    if (!db::createDatabase(*admin, kDatabase) ||
        !db::migrate(*admin, kDatabase, db::schemaFolder(db::Schema::Main))) {
        std::fprintf(stderr, "schema failed\n");
        return 1;
    }
    admin->execute(
        QStringLiteral("SET @demo_subscribers = %1, @demo_months = 2").arg(subscribers).toUtf8());
    const auto ran = db::runScripts(*admin, kDatabase, db::schemaFolder(db::Schema::Demo));
    if (!ran) {
        std::fprintf(stderr, "demo failed: %s\n", qPrintable(ran.error().message));
        return 1;
    }
    return 0;
}

// Returns the first column of the first row. A failed query or an empty result ends the process
// with status 1.
qint64 scalar(db::Database& db, QStringView sql, const db::Params& params = {}) {
    const auto r = db.query(sql, params);
    if (!r || r->size() == 0) {
        std::fprintf(stderr, "failed: %s\n", r ? "no rows" : qPrintable(r.error().detail));
        std::exit(1);
    }
    return r->value(1, 1).toInt();
}

void run(db::Database& db, QStringView sql, const db::Params& params = {}) {
    const auto r = db.query(sql, params);
    if (!r) {
        std::fprintf(stderr, "failed: %s %s\n", qPrintable(r.error().message),
                     qPrintable(r.error().detail));
        std::exit(1);
    }
}

// What a mode leaves behind is removed by the ids it grew.
struct Marks {
    // High-water ids of each table the modes write, plus the invoice counter's value.
    qint64 lines, headers, jobs, events, counter, outbox;
};
// IFNULL makes an empty table mark 0, so a later `id > 0` removes every row. Ertek + 0 reads the
// counter text as a number and takes the newest setting row.
Marks marks(db::Database& db) {
    return {scalar(db, u"SELECT IFNULL(MAX(id), 0) FROM invoices"),
            scalar(db, u"SELECT IFNULL(MAX(id), 0) FROM invoiceheaders"),
            scalar(db, u"SELECT IFNULL(MAX(id), 0) FROM cities_for_invoices"),
            scalar(db, u"SELECT IFNULL(MAX(id), 0) FROM system_events"),
            scalar(db,
                   u"SELECT Ertek + 0 FROM rendszer WHERE Azonositonev = 'SzamlaSzam' ORDER BY Id "
                   u"DESC LIMIT 1"),
            scalar(db, u"SELECT IFNULL(MAX(id), 0) FROM nav_outbox")};
}
// Restores the state of `before` by deleting rows above each mark. For example, counter 5000
// before a run that numbered 5001–5100 means every charge billed under those numbers is unbilled
// again before the counter goes back to 5000. `named_locks` is emptied completely.
void undo(db::Database& db, const Marks& m) {
    run(db,
        u"UPDATE nf_invoices SET szlazva = NULL, invoice_biz = NULL WHERE invoice_biz IS NOT NULL "
        u"AND invoice_biz + 0 > ?",
        {m.counter});
    run(db, u"DELETE FROM invoices WHERE id > ?", {m.lines});
    run(db, u"DELETE FROM invoiceheaders WHERE id > ?", {m.headers});
    run(db, u"DELETE FROM cities_for_invoices WHERE id > ?", {m.jobs});
    run(db, u"DELETE FROM system_events WHERE id > ?", {m.events});
    run(db, u"DELETE FROM named_locks");
    run(db, u"DELETE FROM nav_outbox WHERE id > ?", {m.outbox});
    run(db, u"UPDATE rendszer SET Ertek = ? WHERE Azonositonev = 'SzamlaSzam'",
        {QString::number(m.counter)});
}

// The first n active monthly subscribers by id. A failed query gives an empty list.
QList<core::SubscriberId> subset(db::Database& db, int n) {
    const auto r = db.query(
        u"SELECT id FROM subs WHERE aktiv = 'A' AND billing_cycle = 'Havi' ORDER BY id LIMIT ?",
        {n});
    QList<core::SubscriberId> ids;
    for (qsizetype i = 1; r && i <= r->size(); ++i) {
        ids.append(core::SubscriberId(r->value(i, 1).toInt()));
    }
    return ids;
}

// The columns writeInvoice fills, in its order.
const QString kLineColumns = QStringLiteral(
    "sub_id, provlocation_id, product_id, cikk, biz, datum, db, ft, afa, megj, sztelj, szhido, "
    "fizmod, jel, tipus, "
    "storno, itj, me, forras, nev, nev1, irsz, varos, kerulet, utca, hsz, kozterulet_neve, "
    "kozterulet_tipusa, "
    "hazszam, epulet, lepcsohaz, szint, ajto, hrsz, adoszam, comment, ceg_bankszla, nyomtatva, "
    "create_user");
// Must equal the column count above and the number of values `lineValues` appends, because `rows`
// builds each tuple with this many placeholders.
constexpr int kLineValues = 39;
const QString kHeaderColumns = QStringLiteral(
    "sub_id, bizszam, megjegyzes, telj, kelt, fizhat, nev, nev1, irsz, varos, kozterulet_neve, "
    "kozterulet_tipusa, "
    "hazszam, epulet, lepcsohaz, szint, ajto, hrsz, adoszam, fizmod, storno, jel, tipus, "
    "nyomtatva, db, brutto, "
    "netto, finished, create_user, created, madetype, cities_for_invoices_id, szla_kezbesites, "
    "keszites_mod, "
    "ceg_bankszla");
// Must equal the header column count and the number of values `headerValues` appends.
constexpr int kHeaderValues = 35;

void lineValues(db::Params& p, core::SubscriberId s, const Line& l, const QString& number,
                const invoicing::Buyer& b, QDate today) {
    // Values go in the order of `kLineColumns`: district, street and house text fill kerulet, utca
    // and hsz. A blank comment is stored as a null value, and the line is written as not printed.
    p << s << l.locationId << l.productId << l.text << number << today << l.quantity.toDecimal()
      << l.grossUnit << l.vatPercent << QStringLiteral("Január") << today << today << b.paymentMode
      << QStringLiteral("S") << QStringLiteral("SZAMLA") << QStringLiteral(" ") << l.serviceCode
      << l.unit << l.source << b.name << b.name2 << b.postcode << b.town << b.district << b.street
      << b.houseNumberText << b.streetName << b.streetType << b.houseNumber << b.building
      << b.staircase << b.floor << b.door << b.parcel << b.taxNumber
      << (l.comment.trimmed().isEmpty() ? core::Value() : core::Value(l.comment)) << QString() << 0
      << QStringLiteral("bench");
}

struct Totals {
    // Summed over an invoice's lines, with VAT kept exact so net and gross come from one total.
    core::Quantity quantity;
    core::vat::ExactTotals vat;
};

void headerValues(db::Params& p, core::SubscriberId s, const QString& number,
                  const invoicing::Buyer& b, QDate today, const Totals& t, int finished, qint64 job,
                  const QString& now) {
    // Values go in the order of `kHeaderColumns`, with quantity, gross and net filling db, brutto
    // and netto. `finished` and `job` come from the caller: the floor writes complete headers, the
    // naive run writes open ones.
    p << s << number << QStringLiteral("Január") << today << today << today << b.name << b.name2
      << b.postcode << b.town << b.streetName << b.streetType << b.houseNumber << b.building
      << b.staircase << b.floor << b.door << b.parcel << b.taxNumber << b.paymentMode
      << QStringLiteral(" ") << QStringLiteral("S") << QStringLiteral("SZAMLA") << 0
      << t.quantity.toDecimal() << t.vat.gross() << t.vat.net() << finished
      << QStringLiteral("bench") << now << QStringLiteral("normal") << job << b.delivery
      << QStringLiteral("csoportos") << QString();
}

// Joins `count` groups of `values` placeholders with commas. For example, `rows(1000, 39)` binds
// 39000 parameters in one statement.
QString rows(int count, int values) {
    QString one = QStringLiteral("(") + db::placeholders(values) + QStringLiteral(")");
    QStringList all;
    for (int i = 0; i < count; ++i) {
        all.append(one);
    }
    return all.join(QStringLiteral(", "));
}

struct Invoice {
    core::SubscriberId subscriber;
    QList<Line> lines;
    invoicing::Buyer buyer;
    Totals totals;
};

// The invoices of the subset as the run would make them, read beforehand.
QList<Invoice> prepare(db::Database& db, const QList<core::SubscriberId>& ids, QDate today) {
    QList<Invoice> out;
    // Collects lines two hundred subscribers at a time rather than one query set per subscriber.
    for (qsizetype from = 0; from < ids.size(); from += 200) {
        const auto chunk = ids.mid(from, 200);
        const auto lines = invoicing::collectInvoiceLines(db, chunk, today);
        // Groups the collected lines by subscriber so each invoice gets its own lines.
        QHash<qint64, QList<Line>> by;
        for (const Line& l : *lines) {
            by[l.subscriberId.value()].append(l);
        }
        for (const core::SubscriberId& s : chunk) {
            // A subscriber with no collected lines gets an empty list and is dropped by the check
            // below.
            Invoice inv{s, by.value(s.value()), *invoicing::readBuyer(db, s), {}};
            for (const Line& l : inv.lines) {
                inv.totals.quantity += l.quantity;
                inv.totals.vat.add(l.quantity, l.grossUnit, l.vatPercent);
            }
            // Keeps only invoices that have lines and whose VAT content is below the batch limit,
            // the same test the naive run uses to skip.
            if (!inv.lines.isEmpty() && inv.totals.vat.compareVatContent(core::Money::fromForint(
                                            batch::kBatchVatLimitForints)) < 0) {
                out.append(inv);
            }
        }
    }
    return out;
}

// (a) The floor: 1000-row INSERTs of what was computed beforehand.
qint64 floorRun(db::Database& db, const QList<Invoice>& invoices, QDate today, qint64& lineCount) {
    QElapsedTimer t;
    t.start();
    // One timestamp serves as the creation time of every header in the run.
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Each block of up to 1000 invoices is written in its own transaction.
    for (qsizetype from = 0; from < invoices.size(); from += 1000) {
        const auto part = invoices.mid(from, 1000);
        const auto done = db::withTransaction(
            db, std::function<core::Result<void>()>([&]() -> core::Result<void> {
                // Locking the counter row reserves a block of numbers: with Ertek 5000 and 1000
                // invoices, numbers 5001–6000 are used and Ertek becomes 6000.
                const qint64 first = scalar(
                    db,
                    u"SELECT Ertek + 1 FROM rendszer WHERE Azonositonev = 'SzamlaSzam' FOR UPDATE");
                run(db, u"UPDATE rendszer SET Ertek = Ertek + ? WHERE Azonositonev = 'SzamlaSzam'",
                    {part.size()});
                db::Params headers;
                QList<std::pair<qint64, QString>> marks;
                for (qsizetype i = 0; i < part.size(); ++i) {
                    // Written as finished, with job 0, and carrying the invoice's precomputed
                    // totals.
                    headerValues(headers, part[i].subscriber, QString::number(first + i),
                                 part[i].buyer, today, part[i].totals, 1, 0, now);
                    // Pairs each charge id with its invoice number for the single marking update
                    // at the end.
                    for (qint64 id : invoicing::chargeIdsOf(part[i].lines)) {
                        marks.append({id, QString::number(first + i)});
                    }
                }
                run(db,
                    QStringLiteral("INSERT INTO invoiceheaders (") + kHeaderColumns +
                        QStringLiteral(") VALUES ") +
                        rows(static_cast<int>(part.size()), kHeaderValues),
                    headers);
                db::Params lines;
                int count = 0;
                // Sends the pending lines as one multi-row insert and adds them to the caller's
                // count. It then clears the buffer even when nothing was pending.
                const auto flush = [&] {
                    if (count > 0) {
                        run(db,
                            QStringLiteral("INSERT INTO invoices (") + kLineColumns +
                                QStringLiteral(") VALUES ") + rows(count, kLineValues),
                            lines);
                        lineCount += count;
                    }
                    lines.clear();
                    count = 0;
                };
                for (qsizetype i = 0; i < part.size(); ++i) {
                    for (const Line& l : part[i].lines) {
                        lineValues(lines, part[i].subscriber, l, QString::number(first + i),
                                   part[i].buyer, today);
                        // Lines are buffered across invoice boundaries, so each insert holds
                        // exactly 1000 rows except the last.
                        if (++count == 1000) {
                            flush();
                        }
                    }
                }
                flush();
                if (!marks.isEmpty()) {
                    QString cases;
                    db::Params params;
                    // Parameter order follows the SQL text: all WHEN/THEN pairs first, then every
                    // id again for the IN list.
                    for (const auto& [id, number] : marks) {
                        cases += QStringLiteral(" WHEN ? THEN ?");
                        params << id << number;
                    }
                    for (const auto& mark : marks) {
                        params << mark.first;
                    }
                    run(db,
                        QStringLiteral(
                            "UPDATE nf_invoices SET szlazva = 'I', invoice_biz = CASE id") +
                            cases + QStringLiteral(" END WHERE id IN (") +
                            db::placeholders(marks.size()) + QStringLiteral(")"),
                        params);
                }
                return {};
            }));
        if (!done) {
            // A failing block ends the process with the transaction's error detail.
            std::fprintf(stderr, "floor failed: %s\n", qPrintable(done.error().detail));
            std::exit(1);
        }
    }
    // Preparing the invoices happens before this function, so only the writing is timed.
    return t.elapsed();
}

// (b) As the old program did it: per subscriber, statement by statement.
qint64 naiveRun(db::Database& db, const QList<core::SubscriberId>& ids, QDate today, int& made) {
    QElapsedTimer t;
    t.start();
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // One job row whose id the headers and both counters use.
    const auto job = db.query(
        u"INSERT INTO cities_for_invoices (city_id, `year`, `month`, status) VALUES (0, 2030, 1, "
        u"1)");
    const qint64 jobId = static_cast<qint64>(job->insertId());
    for (const core::SubscriberId& s : ids) {
        // Three collectors per subscriber: charges, phone lines, then discounts for the
        // subscriber's locations.
        QList<Line> lines =
            *invoicing::DIJFELGYUJT(db, {s}, today, invoicing::PackageMode::Invoicing);
        lines += *invoicing::TELFELGYUJT(db, {s});
        const auto locations =
            db.query(u"SELECT id FROM provlocations WHERE sub_id = ? ORDER BY id", {s});
        QList<qint64> locs;
        for (qsizetype i = 1; i <= locations->size(); ++i) {
            locs.append(locations->value(i, 1).toInt());
        }
        lines += *invoicing::KEDVEZMENYGYUJT(db, locs, today);
        Totals totals;
        for (const Line& l : lines) {
            totals.quantity += l.quantity;
            totals.vat.add(l.quantity, l.grossUnit, l.vatPercent);
        }
        // Skips the same invoices `prepare` leaves out, so both modes write comparable sets.
        if (lines.isEmpty() || totals.vat.compareVatContent(
                                   core::Money::fromForint(batch::kBatchVatLimitForints)) >= 0) {
            continue;
        }
        // The counter is read and then written by two autocommitted statements, without a lock.
        const qint64 number =
            scalar(db, u"SELECT Ertek + 1 FROM rendszer WHERE Azonositonev = 'SzamlaSzam'");
        run(db, u"UPDATE rendszer SET Ertek = ? WHERE Azonositonev = 'SzamlaSzam'",
            {QString::number(number)});
        const invoicing::Buyer buyer = *invoicing::readBuyer(db, s);
        db::Params header;
        // The header goes in with empty totals and unfinished. Its totals and finished flag are
        // set only after the lines.
        headerValues(header, s, QString::number(number), buyer, today, Totals{}, 0, jobId, now);
        const auto inserted =
            db.query(QStringLiteral("INSERT INTO invoiceheaders (") + kHeaderColumns +
                         QStringLiteral(") VALUES ") + rows(1, kHeaderValues),
                     header);
        const qint64 headerId = static_cast<qint64>(inserted->insertId());
        for (const Line& l : lines) {
            db::Params p;
            lineValues(p, s, l, QString::number(number), buyer, today);
            run(db,
                QStringLiteral("INSERT INTO invoices (") + kLineColumns +
                    QStringLiteral(") VALUES ") + rows(1, kLineValues),
                p);
        }
        // Marks every unbilled charge of the subscriber with the new number.
        run(db,
            u"UPDATE nf_invoices SET szlazva = 'I', invoice_biz = ? WHERE sub_id = ? AND szlazva "
            u"IS NULL",
            {QString::number(number), s});
        run(db,
            u"UPDATE invoiceheaders SET db = ?, netto = ?, brutto = ?, finished = 1 WHERE id = ?",
            {totals.quantity.toDecimal(), totals.vat.net(), totals.vat.gross(), headerId});
        // `count_invoices` is read and then rewritten, while the next statement increments
        // `count_inv_posta` inside SQL.
        const qint64 count =
            scalar(db, u"SELECT count_invoices FROM cities_for_invoices WHERE id = ?", {jobId});
        run(db, u"UPDATE cities_for_invoices SET count_invoices = ? WHERE id = ?",
            {count + 1, jobId});
        run(db,
            u"UPDATE cities_for_invoices SET count_inv_posta = count_inv_posta + 1 WHERE id = ?",
            {jobId});
        // Counts only invoices that were actually written, not skipped subscribers.
        ++made;
    }
    return t.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // `--fill` needs the subscriber count; with no count it falls through to the usage check.
    if (args.size() >= 3 && args[1] == u"--fill") {
        return fill(args[2].toInt());
    }
    if (args.size() < 2) {
        std::fprintf(
            stderr,
            "usage: bench_batch_run --fill N | floor|naive|ours|month|source|preview [SUBSET]\n");
        return 2;
    }
    const QString mode = args[1];
    // The subset defaults to the first 10000 subscribers.
    const int n = args.size() > 2 ? args[2].toInt() : 10000;
    QTemporaryDir logs;
    core::SystemClock clock;
    core::TextLog log(logs.path(), clock);
    core::ConsolePrompter prompter;
    db::Database db(db::createMariaDbConnection(), prompter, log);
    db.setInteractive(false);
    db.setParams(server(qEnvironmentVariable("TARVO_DB_NAME", kDatabase)));
    if (!db.SQL_CONNECT() || !db.SQL_DATABASE_CONNECT()) {
        return 3;
    }
    const QDate today = clock.today();
    // TARVO_BENCH_REPORTING=1: every invoice also queued for the tax authority.
    if (!onlinereport::setReportingOn(db, qEnvironmentVariable("TARVO_BENCH_REPORTING") == u"1")) {
        return 3;
    }
    // Taken before any mode runs, so the final `undo` can remove everything the mode wrote.
    const Marks before = marks(db);
    const batch::Worker worker{QStringLiteral("bench"), QString(), clock.now()};
    batch::RunSettings settings;
    // Fulfilment, issue and due dates are all today.
    settings.fulfilment = settings.issue = settings.due = today;
    settings.remark = QStringLiteral("Január");
    core::NoProgress quiet;
    QElapsedTimer t;
    if (mode == u"floor") {
        // Invoices are computed outside the timed section; only `floorRun` times the writes.
        const auto invoices = prepare(db, subset(db, n), today);
        qint64 lines = 0;
        const qint64 ms = floorRun(db, invoices, today, lines);
        std::printf("floor: %lld invoices, %lld lines in %lld ms: %.0f invoices/s\n",
                    qlonglong(invoices.size()), qlonglong(lines), qlonglong(ms),
                    invoices.size() * 1000.0 / std::max<qint64>(ms, 1));
    } else if (mode == u"naive") {
        int made = 0;
        const qint64 ms = naiveRun(db, subset(db, n), today, made);
        std::printf("naive: %d invoices in %lld ms: %.0f invoices/s\n", made, qlonglong(ms),
                    made * 1000.0 / std::max<qint64>(ms, 1));
    } else if (mode == u"ours") {
        // `correctionPass` takes the ids as one comma-separated string.
        QStringList ids;
        for (const core::SubscriberId& s : subset(db, n)) {
            ids.append(s.toString());
        }
        t.start();
        const auto counts = batch::correctionPass(db, worker, QStringLiteral("Havi"),
                                                  ids.join(u','), settings, quiet);
        const qint64 ms = t.elapsed();
        if (!counts) {
            std::fprintf(stderr, "%s\n", qPrintable(counts.error().message));
            return 1;
        }
        std::printf("ours: %d invoices (%d skipped, %d failed) in %lld ms: %.0f invoices/s\n",
                    counts->invoices, counts->skipped, counts->failed, qlonglong(ms),
                    counts->invoices * 1000.0 / std::max<qint64>(ms, 1));
        // Shows the first error event written after the start mark.
        if (counts->failed > 0) {
            const auto e =
                db.query(u"SELECT msg FROM system_events WHERE id > ? AND `type` = 'error' LIMIT 1",
                         {before.events});
            std::printf("  first failure: %s\n",
                        e && e->size() > 0 ? qPrintable(e->value(1, 1).toString()) : "");
        }
    } else if (mode == u"month") {
        t.start();
        // Queueing the towns and creating the invoices are timed separately, and both results are
        // checked only after both have run.
        const auto towns = batch::GRID_FILL_CITIESSRC(db, kMonth, {}, today);
        const auto queued = batch::ONCLICK_ALLCITIESTOCURRENTCITIESGRID(db, worker, kMonth, *towns);
        const qint64 queueMs = t.elapsed();
        t.start();
        const auto counts = batch::DO_CREATEINVOICES(db, worker, kMonth, settings, quiet);
        const qint64 ms = t.elapsed();
        if (!queued || !counts) {
            std::fprintf(stderr, "month failed\n");
            return 1;
        }
        std::printf(
            "month: %d towns queued in %lld ms; %d invoices (%d skipped) in %lld ms: %.0f "
            "invoices/s\n",
            *queued, qlonglong(queueMs), counts->invoices, counts->skipped, qlonglong(ms),
            counts->invoices * 1000.0 / std::max<qint64>(ms, 1));
    } else if (mode == u"source") {
        t.start();
        const auto towns = batch::GRID_FILL_CITIESSRC(db, kMonth, {}, today);
        std::printf("source list: %lld towns in %lld ms\n", qlonglong(towns ? towns->size() : -1),
                    qlonglong(t.elapsed()));
    } else if (mode == u"preview") {
        t.start();
        const auto p = batch::previewMonth(db, kMonth, {}, 1, today);
        std::printf("preview: %lld invoices, %lld skipped in %lld ms\n",
                    qlonglong(p ? p->invoices.size() : -1), qlonglong(p ? p->skipped.size() : -1),
                    qlonglong(t.elapsed()));
    } else {
        // An unknown mode returns 2 before anything is written, so there is nothing to undo.
        return 2;
    }
    // Runs after every known mode, including the read-only `source` and `preview`.
    undo(db, before);
    return 0;
}
