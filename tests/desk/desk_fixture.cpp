/*
 * Builds the desk test world on top of DatabaseTest. A second database, named after the main one
 * with a _tk suffix, gets the ticketing schema and is wrapped in a SecondaryDatabase reached
 * through ticket(). The main database is then filled with the towns, subscribers, locations,
 * rates, phones, ledger, fault and campaign rows that the page and search tests count on. TearDown
 * releases the wrapper and drops the extra database before the base class tears down. exec and
 * execTicket run one statement on either database and fail the test with the server's message and
 * the statement.
 */
#include "desk/desk_fixture.h"

namespace tarvo::test {

// Base setup may already have failed fatally, and then there is no database to build on.
void DeskTest::SetUp() {
    DatabaseTest::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    // The name is set before any assertion can return, so TearDown can still drop a half-built
    // database. Its DROP uses IF EXISTS, so that is harmless when creation never happened.
    ticketName_ = databaseName() + QStringLiteral("_tk");
    auto admin = db::createMariaDbConnection();
    ASSERT_TRUE(admin->open(testServer()).has_value());
    ASSERT_TRUE(db::createDatabase(*admin, ticketName_).has_value());
    ASSERT_TRUE(db::migrate(*admin, ticketName_, db::schemaFolder(db::Schema::Ticketing)).has_value());
    // The lambda captures a copy of the name, not this. Each call builds fresh parameters from the
    // test server and points them at the ticket database.
    const QString name = ticketName_;
    ticket_ = std::make_unique<db::SecondaryDatabase>(
        db::SecondaryDatabase::Kind::Ticket, db::createMariaDbConnection,
        [name] {
            db::ConnectParams p = testServer();
            p.database = name;
            return p;
        },
        prompter(), log(), db::SecondaryDatabase::Host{QStringLiteral("PULT1"), QStringLiteral("kiss")});
    ticket_->setUserName(QStringLiteral("kiss"));

    exec("INSERT INTO cities (id, name, irsz) VALUES (1, 'Kecskemét', '6000'), (2, 'Lajosmizse', '6050')");
    exec("INSERT INTO streets (id, name) VALUES (1, 'Fő utca'), (2, 'Kossuth tér'), (3, 'Rákóczi út')");
    exec("INSERT INTO banks (id, Name) VALUES (1, 'OTP Bank Nyrt.'), (2, 'K&H Bank Zrt.')");
    // The statuses are A, S, M, L and U, and the billing cycles are Havi, Kézi and Időszakos. One
    // name each has an apostrophe, a percent sign and an underscore, for the escaping searches.
    // Subscribers 1 and 6 share bank account 11111111-22222222.
    exec("INSERT INTO subs (id, name, aktiv, city_id, street_id, hsz, hazszam, billing_cycle, nyitoft,"
         " bankszla, bank_id, fizmod, szla_kezbesites, tipus) VALUES"
         " (1, 'Alma Anna', 'A', 1, 1, '1', '1', 'Havi', 1000, '11111111-22222222', 2, 'CSEKK', 'Posta', 'Magán'),"
         " (2, 'O''Brien Béla', 'S', 1, 2, '12', '12', 'Kézi', 0, '', 0, 'CSEKK', 'Email', 'Magán'),"
         " (3, 'Cseh 100% Kft', 'M', 2, 3, '5/A', '5', 'Időszakos', 0, '', 0, 'ATUTAL', 'Posta', 'Cég'),"
         " (4, 'Dénes_Dóra', 'L', 2, 1, '7', '7', 'Havi', 0, '', 0, 'CSEKK', 'Posta', 'Magán'),"
         " (5, 'Egri Elek', 'U', 1, 1, '9', '9', 'Havi', 0, '', 0, 'CSEKK', 'Posta', 'Magán'),"
         " (6, 'Fekete Ferenc', 'A', 1, 3, '10', '10', 'Havi', 0, '11111111-22222222', 0, 'BANK', 'Posta', 'Magán'),"
         " (7, 'Gál Géza', 'A', 1, 1, '20', '20', 'Havi', 0, '', 0, 'CSEKK', 'Posta', 'Magán')");
    exec("INSERT INTO provlocations (id, provname, city_id, street_id, hsz, sub_id, oszlop) VALUES"
         " (10, 'Otthon', 1, 1, '1', 1, 'O-12'), (11, 'Nyaraló', 2, 3, '3', 1, ''),"
         " (12, 'Lakás', 1, 3, '10', 6, '')");
    exec("INSERT INTO products (id, csoport, nev, itj, ft, ext_package) VALUES"
         " (1, 1, 'Alap TV', '61.10', 3000, ''), (2, 2, 'Net 100', '64.20.18', 5000, ''),"
         " (3, 3, 'Telefon S', '64.20.16', 1000, 'NF-S'), (4, 3, 'Telefon L', '64.20.16', 2000, 'NF-L')");
    // Rate 101 carries a loyalty of 12 and service code 64.20.18. Rates 102 and 105 have already
    // ended by the tests' fixed day. Rates 103 and 104 give subscriber 6 two group-3 products with
    // different ext_package values.
    exec("INSERT INTO rates (id, provlocation_id, product_id, sub_id, db, eft, kezdete, lej, huseg) VALUES"
         " (100, 10, 1, 1, 1, 0, '2026-01-01', '2050-01-01', 0),"
         " (101, 10, 2, 1, 1, 4500, '2026-01-01', '2050-01-01', 12),"
         " (102, 11, 1, 1, 1, 2000, '2025-01-01', '2026-11-20', 0),"
         " (103, 12, 3, 6, 1, 0, '2026-01-01', '2050-01-01', 0),"
         " (104, 12, 4, 6, 1, 0, '2026-01-01', '2050-01-01', 0),"
         " (105, 12, 1, 6, 1, 900, '2025-01-01', '2026-10-01', 0)");
    exec("INSERT INTO phones (id, telszam, sub_id, provlocation_id, status, beszerelve, ftlimit, ftlimit_fix, telkonyv)"
         " VALUES (20, '76123456', 1, 10, '1', '2024-05-01', 1000, 2000, 'I'),"
         " (21, '76654321', 2, 0, '', '2023-01-01', 0, 0, 'N')");
    // Subscriber 1 has a live 3000 invoice, a 1500 payment and a 999 invoice whose storno is F;
    // the balance search leaves that last one out.
    exec("INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, storno) VALUES"
         " (1, 'SZ1', '2026-11-05', 1, 3000, 'S', ' '), (1, 'B1', '2026-11-20', 1, 1500, 'B', ' '),"
         " (1, 'SZ2', '2026-12-05', 1, 999, 'S', 'F')");
    exec("INSERT INTO events (sub_id, datum, panasz, panaszkat, elhar) VALUES"
         " (3, '2026-12-01', 'Nincs net', 'Műszaki', NULL),"
         " (4, '2026-12-05', 'Szemcsés kép', 'Minőségi', '2026-12-06'),"
         " (5, '2026-12-10', 'Nincs adás', 'Minőségi', '2026-12-11')");
    exec("INSERT INTO campaigns (campaign_id, sub_id, processed) VALUES ('K2026', 6, 0), ('K2025', 1, 1)");
}

// Drop errors are not checked, so cleanup never fails a test; the ticket wrapper is destroyed
// before its database goes.
void DeskTest::TearDown() {
    ticket_.reset();
    if (!ticketName_.isEmpty()) {
        auto admin = db::createMariaDbConnection();
        if (admin->open(testServer())) {
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(ticketName_).toUtf8());
        }
    }
    DatabaseTest::TearDown();
}

// A failed ASSERT only returns from this helper, so the calling test goes on unless it checks
// HasFatalFailure.
void DeskTest::exec(const char* statement) {
    const db::ResultSet r = db().SQL(QString::fromUtf8(statement));
    ASSERT_TRUE(r.ok()) << r.error().toStdString() << "\n" << statement;
}

void DeskTest::execTicket(const char* statement) {
    const db::ResultSet r = ticket_->SQL(QString::fromUtf8(statement));
    ASSERT_TRUE(r.ok()) << r.error().toStdString() << "\n" << statement;
}

}  // namespace tarvo::test
