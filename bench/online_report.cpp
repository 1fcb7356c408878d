// The online invoice reporting's sender on a month of invoices against the
// tests' fake authority on this machine: the invoices written as the batch
// run writes them (1000 a transaction, each with its outbox row), then one
// sender run: token exchanges, manageInvoice by 100, status queries. The
// fake checks every request's password hash, signature and token, and the
// schema of a sample of the requests (SAMPLE: every n-th, with all its
// invoices).
//   bench_online_report [INVOICES] [SAMPLE]     (100000, 50)

#include "bench_server.h"
#include "core/clock.h"
#include "db/migrations.h"
#include "invoicing/invoice.h"
#include "net/http.h"
#include "onlinereport/fake_authority.h"
#include "onlinereport/outbox.h"
#include "onlinereport/sender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace tarvo;

namespace {

// Builds a fresh benchmark database, seeds it with one city, one street, a numbering row and 1000
// subscribers, and writes the requested invoices in batch mode. It then starts the fake authority,
// points the sender's settings at it, runs the sender once and counts the items the authority
// aborted. The exit status is 0 only when every invoice is reported done and none was aborted.
// kDatabase names the database for both the drop-and-create step and the later connection.
const QString kDatabase = QStringLiteral("tarvo_nav_bench");

// Drops and recreates the database from the main schema folder. It also returns false for a count
// of zero or less, so such a run stops with the server message.
bool fill(int invoices) {
    auto admin = db::createMariaDbConnection();
    if (!admin->open(bench::server({}))) {
        return false;
    }
    // The literal name must stay equal to kDatabase, since the later steps use the constant.
    admin->execute("DROP DATABASE IF EXISTS tarvo_nav_bench");
    return db::createDatabase(*admin, kDatabase) &&
           db::migrate(*admin, kDatabase, db::schemaFolder(db::Schema::Main)) && invoices > 0;
}

// Runs one statement, prints the error's message and detail on failure, and returns whether it
// succeeded, so the seed steps can be chained with ||.
bool exec(db::Database& db, QStringView sql, const db::Params& params = {}) {
    const auto r = db.query(sql, params);
    if (!r) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(r.error().message),
                     qPrintable(r.error().detail));
    }
    return r.has_value();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A non-numeric argument converts to 0, which fill then rejects.
    const int count = args.size() > 1 ? args[1].toInt() : 100000;
    const int sample = args.size() > 2 ? args[2].toInt() : 50;
    if (!fill(count)) {
        std::fprintf(stderr, "no server or schema\n");
        return 1;
    }
    bench::BenchDatabase link(kDatabase);
    if (!link.connect()) {
        return 1;
    }
    db::Database& db = link.db();
    // Half the subscribers private persons, half companies.
    if (!exec(db, u"INSERT INTO cities (id, name, irsz) VALUES (1, 'Kecskemét', '6000')") ||
        !exec(db,
              u"INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES (1, 'Fő "
              u"utca', 'Fő', "
              u"'utca')") ||
        !exec(db,
              u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (1, "
              u"'SzamlaSzam', '0', '')") ||
        !exec(db,
              u"INSERT INTO subs (id, name, city_id, street_id, hazszam, fizmod, adoszam, aktiv) "
              u"WITH RECURSIVE q(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM q WHERE n < 1000) "
              u"SELECT n, CONCAT('Előfizető ', n), 1, 1, n, 'CSEKK', IF(n % 2 = 0, "
              u"'12345678-1-03', ''), 'A' "
              u"FROM q") ||
        !onlinereport::setReportingOn(db, true)) {
        // Any failed seed step, including switching reporting on, ends here after exec has printed
        // why.
        return 1;
    }
    // Buyers are read once for subscribers 1 to 1000 and later looked up by id for each invoice.
    const auto buyers = invoicing::readBuyers(db, [] {
        QList<core::SubscriberId> ids;
        for (int i = 1; i <= 1000; ++i) {
            ids.append(core::SubscriberId(i));
        }
        return ids;
    }());
    if (!buyers) {
        return 1;
    }
    core::SystemClock clock;
    invoicing::InvoiceOptions options;
    options.issue = options.fulfilment = options.due = clock.today();
    options.mode = core::MakeMode::Batch;
    QElapsedTimer t;
    t.start();
    // done advances in the inner loop, so each chunk holds 1000 invoices except the last: a count
    // of 2500 writes 1000, 1000 and 500.
    for (int done = 0; done < count;) {
        QList<invoicing::InvoiceToWrite> chunk;
        for (int i = 0; i < 1000 && done < count; ++i, ++done) {
            // Subscribers cycle through 1 to 1000, so the invoice with done 1000 goes to
            // subscriber 1 again.
            const core::SubscriberId s(done % 1000 + 1);
            QList<invoicing::Line> lines;
            for (int l = 0; l < 3; ++l) {
                invoicing::Line line;
                line.locationId = 1;
                line.text = l == 0   ? QStringLiteral("KTV alap")
                            : l == 1 ? QStringLiteral("Internet 10M")
                                     : QStringLiteral("Telefon forgalmi díj");
                line.quantity = core::Quantity::whole(1);
                line.grossUnit = core::Money::fromFiller(300000 + 17 * done + l);
                line.vatPercent = 27;
                line.unit = QStringLiteral("hó");
                lines.append(line);
            }
            chunk.append({s, lines, buyers->value(s.value())});
        }
        if (const auto w = invoicing::writeInvoices(db, chunk, options); !w) {
            std::fprintf(stderr, "%s\n", qPrintable(w.error().message));
            return 1;
        }
    }
    const qint64 writeMs = t.elapsed();

    test::FakeAuthority authority;
    authority.processingPolls = 0;
    authority.schemaEvery = std::max(1, sample);
    if (!authority.start()) {
        return 1;
    }
    onlinereport::Settings settings;
    settings.url = authority.url();
    // Credentials are copied from the fake's own user, so its password hash, signature and token
    // checks can succeed.
    settings.login = authority.user.login;
    settings.passwordHash = onlinereport::passwordHash(authority.user.password);
    settings.signKey = authority.user.signKey;
    settings.exchangeKey = authority.user.exchangeKey;
    settings.taxNumber = QStringLiteral("12345678-2-03");
    settings.software.id = QStringLiteral("HU12345678TARVO001");
    settings.software.devName = QStringLiteral("Orsel");
    settings.software.devContact = QStringLiteral("info@example.hu");
    const auto supplier = onlinereport::Supplier::fromCompany(
        {QStringLiteral("Tarvó Kábel Kft."),
         {},
         QStringLiteral("12345678-2-03"),
         QStringLiteral("11773016-11111111")},
        {QStringLiteral("6000"), QStringLiteral("Kecskemét"), QStringLiteral("Fő"),
         QStringLiteral("utca"), QStringLiteral("1.")});
    net::CurlTransport transport;
    onlinereport::Sender sender(db, transport, settings, supplier, clock);
    // start restarts the timer, so sendMs covers only the sender run.
    t.start();
    const auto summary = sender.run();
    const qint64 sendMs = t.elapsed();
    if (!summary) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(summary.error().message),
                     qPrintable(summary.error().detail));
        return 1;
    }
    int aborted = 0;
    // Each item with any abort message counts once, however many messages it holds.
    for (const auto& tr : authority.transactions()) {
        for (const auto& item : tr.items) {
            aborted += item.abortMessages.isEmpty() ? 0 : 1;
        }
    }
    std::printf("written: %d invoices with outbox rows in %lld ms\n", count, qlonglong(writeMs));
    std::printf(
        "sent: %s in %lld ms (%.0f invoices/s); %d requests, schema-checked every %d.; refused by "
        "schema: "
        "%d\n",
        qPrintable(onlinereport::summaryText(*summary)), qlonglong(sendMs),
        summary->sent * 1000.0 / std::max<qint64>(sendMs, 1),
        authority.requests(QStringLiteral("manageInvoice")), sample, aborted);
    return summary->done == count && aborted == 0 ? 0 : 1;
}
