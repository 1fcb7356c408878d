/*
 * Test base for the invoicing tests. SetUp seeds the database inherited from DatabaseTest with one
 * city, two streets, two subscribers and their three provision locations, a product catalogue, a
 * promotion recipe and an invoice-number counter. It also sets the test clock to today. Derived
 * fixtures call this SetUp first, then use exec for statements that must succeed, scalar for
 * single values and rate to add dated rates.
 */
#pragma once

#include "app/session.h"
#include "support/database_test.h"

namespace tarvo::test {

// Two subscribers of Kecskemét: Kovács (id 1) with locations 10 and 11,
// Nagy (id 2) with location 20; a catalogue with packages of three groups,
// a promotion (8) with its recipe and a free product. The clock says today:
// the database's promotion tier reads the server's date.
class InvoicingFixture : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // today is read once, and the clock is set to the same day, so values derived from `today`
        // and from the clock agree.
        today = QDate::currentDate();
        clock_.set(QDateTime(today, QTime(9, 30)));
        exec(u"INSERT INTO cities (id, name, irsz) VALUES (1, 'Kecskemét', '6000')");
        exec(u"INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES "
             u"(1, 'Fő utca', 'Fő', 'utca'), (2, 'Kossuth tér', 'Kossuth', 'tér')");
        exec(u"INSERT INTO subs (id, name, name2, city_id, kerulet, street_id, hazszam, epulet, lepcsohaz, szint, "
             u"ajto, hrsz, hsz, fizmod, adoszam, szla_kezbesites, aktiv) VALUES "
             u"(1, 'Kovács János', 'Kovácsné', 1, 'II', 1, '12', 'A', 'B', '3', '7', '123/4', '12 A/B 3/7', "
             u"'CSEKK', '12345678-1-03', 'Posta', 'A'), "
             u"(2, 'Nagy Éva', '', 1, '', 2, '1', '', '', '', '', '', '1', 'KÉSZPÉNZ', '', 'Kihordo', 'A')");
        exec(u"INSERT INTO provlocations (id, sub_id, city_id, street_id, hsz) VALUES "
             u"(10, 1, 1, 1, '12'), (11, 1, 1, 2, '5'), (20, 2, 1, 2, '1')");
        exec(u"INSERT INTO products (id, csoport, nev, itj, afa, me, ft, comment) VALUES "
             u"(1, 1, 'KTV alap', '61.10.1', 27, 'hó', 3000, 'Alap TV'), "
             u"(2, 2, 'Internet 10M', '61.10.2', 27, 'hó', 5000, NULL), "
             u"(3, 3, 'Telefon', '61.10.3', 27, 'hó', 1000, NULL), "
             u"(5, 1, 'Ingyenes csatorna', '61.10.1', 27, 'hó', 0, NULL), "
             u"(8, 8, 'Trió akció', '61.10.9', 27, 'hó', 0, NULL)");
        // The recipe of product 8 lists products 1 and 2, each with one negative amount in each of
        // the three discount columns.
        exec(u"INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) VALUES "
             u"(8, 1, -500, -700, -900), (8, 2, -600, -800, -1000)");
        // The counter starts at 100. The invoice window test expects its first saved invoice to be
        // numbered 101.
        db().SQL(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (1, 'SzamlaSzam', '100', '')");
    }
    void exec(QStringView sql, const db::Params& params = {}) {
        const db::ResultSet r = db().SQL(sql, params);
        // ASSERT inside a void helper returns only from exec. The calling test records the failure
        // but keeps running.
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
    }
    QString scalar(QStringView sql, const db::Params& params = {}) {
        const db::ResultSet r = db().SQL(sql, params);
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return r.lastRec() > 0 ? r.value(1, 1).toString() : QStringLiteral("<none>");
    }
    // A rate of a location: start and end relative to today.
    void rate(int location, int product, int count = 1, const char* ownPrice = "0", int startDays = -30,
              int endDays = 9000, const db::Params& comment = {QString()}) {
        // sub_id is copied from the location row, so the rate always belongs to the location's
        // owner. An unknown location inserts no row, yet the statement still succeeds. NULLIF
        // stores an empty comment as NULL. For example, rate(10, 1, 2) adds two of product 1 for
        // subscriber 1, starting 30 days ago and ending 9000 days ahead.
        exec(u"INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej, comment) "
             u"SELECT ?, ?, sub_id, ?, ?, ?, ?, NULLIF(?, '') FROM provlocations WHERE id = ?",
             {location, product, count, QString::fromLatin1(ownPrice), today.addDays(startDays),
              today.addDays(endDays), comment.value(0), location});
    }
    QString counter() { return scalar(u"SELECT Ertek FROM rendszer WHERE Azonositonev = 'SzamlaSzam'"); }

    QDate today;
};

}  // namespace tarvo::test
