/*
 * Fills the test database, on top of DatabaseTest's setup, with a small subscriber and invoice set
 * that the list-report tests share. SetUp inserts towns, streets, subscribers, service locations,
 * products and rates, then invoice lines and payments through line and payment, and every insert
 * passes through exec. context gives every report the same program name, time stamp, product
 * groups, today and prompter, so headers and date defaults come out the same on each run.
 */
#pragma once

#include "reports/lists/list_reports.h"
#include "support/database_test.h"

namespace tarvo::test {

// Five subscribers in three towns, one of them literally "Ba_a" (a LIKE
// pattern that would match "Baja"); November invoices with two VAT rates,
// a cancelled one, an archived one and payments. Balances without a date
// limit: 1 Kovács -2050, 2 Nagy -4500, 3 Szabó -3540 (-1000 up to
// November 30), 4 Tóth 0, 5 Varga +300. Monthly fees: Kovács 3000, Nagy
// 10000, the others none.
class ListsFixture : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        exec(
            u"INSERT INTO cities (id, name, irsz) VALUES (1, 'Baja', '6500'), (2, 'Ba_a', '6501'),"
            u" (3, 'Kecskemét', '6000')");
        exec(u"INSERT INTO streets (id, name) VALUES (1, 'Fő utca'), (2, 'Kossuth tér')");
        exec(
            u"INSERT INTO subs (id, name, city_id, street_id, hazszam, tipus, aktiv, nyitoft) "
            u"VALUES"
            u" (1, 'Kovács János', 3, 1, '10', 'Lakossági', 'A', 0),"
            u" (2, 'Nagy Éva', 3, 1, '2', 'Lakossági', 'A', 500),"
            u" (3, 'Szabó Kft.', 1, 2, '1', 'Céges', 'S', -1000),"
            u" (4, 'Tóth Béla', 2, 1, '3', 'Lakossági', 'M', 0),"
            u" (5, 'Varga Ida', 3, 2, '7', 'Lakossági', 'L', 0)");
        exec(
            u"INSERT INTO provlocations (id, sub_id, city_id, street_id, hsz) VALUES"
            u" (10, 1, 3, 1, '10'), (20, 2, 3, 1, '2')");
        exec(
            u"INSERT INTO products (id, csoport, nev, itj, afa, ft) VALUES"
            u" (1, 1, 'KTV alap', '61.10.1', 27, 3000), (2, 2, 'Internet 10M', '61.10.2', 5, 5000),"
            u" (3, 0, 'Egyéb', '61.10.3', 27, 100)");
        exec(
            u"INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej) VALUES"
            u" (10, 1, 1, 1, 0, '2026-01-01', '2050-01-01'), (20, 2, 2, 2, 0, '2026-01-01', "
            u"'2050-01-01'),"
            u" (20, 1, 2, 1, 0, '2020-01-01', '2025-01-01')");
        // The stated balances follow from these rows: Kovács' 3000 + 1050 less his 2000 payment is
        // -2050, Nagy's opening 500 less S-002's 5000 is -4500 because the cancelled S-003 does
        // not count, and Szabó's opening -1000 less the December S-004 is -3540.
        line(u"invoices", 1, u"S-001", {2026, 11, 5}, 1, u"3000", 27, 1, u"61.10.1");
        line(u"invoices", 1, u"S-001", {2026, 11, 5}, 1, u"1050", 5, 2, u"61.10.2");
        line(u"invoices", 2, u"S-002", {2026, 11, 10}, 1, u"5000", 27, 1, u"61.10.1", 1);
        line(u"invoices", 2, u"S-003", {2026, 11, 12}, 1, u"1000", 27, 1, u"61.10.1", 0, u"F");
        line(u"invoices", 3, u"S-004", {2026, 12, 2}, 1, u"2540", 27, 3, u"61.10.3");
        line(u"invoices_archive", 4, u"A-001", {2026, 11, 3}, 1, u"1270", 27, 1, u"61.10.1");
        payment(1, {2026, 11, 20}, u"2000");
        payment(5, {2026, 10, 1}, u"300");
    }

    // A failed ASSERT_TRUE returns only from this helper: the test is marked failed, but the
    // caller goes on.
    void exec(QStringView sql, const db::Params& params = {}) {
        const db::ResultSet r = db().SQL(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
    }
    void line(QStringView table, int sub, QStringView biz, QDate date, int count, QStringView ft,
              int afa, int product, QStringView itj, int printed = 0, QStringView storno = u" ") {
        // The table name goes in through arg because a bound parameter cannot name a table. INSERT
        // ... SELECT copies the subscriber's name, so an unknown sub id adds no row and raises no
        // error. The issue date and the fulfilment date both get date.
        exec(QStringLiteral(
                 "INSERT INTO %1 (sub_id, biz, datum, sztelj, db, ft, afa, jel, tipus, storno, "
                 "nyomtatva, product_id, itj, nev, fizmod) "
                 "SELECT ?, ?, ?, ?, ?, ?, ?, 'S', 'SZAMLA', ?, ?, ?, ?, name, 'CSEKK' FROM subs "
                 "WHERE id = ?")
                 .arg(table),
             {sub, biz.toString(), date, date, count, ft.toString(), afa, storno.toString(),
              printed, product, itj.toString(), sub});
    }
    // Every payment is numbered "B-" plus the subscriber id, so two payments of one subscriber
    // share a number.
    void payment(int sub, QDate date, QStringView ft) {
        exec(
            u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, tipus) VALUES (?, ?, ?, 1, ?, "
            u"'B', 'KP')",
            {sub, QStringLiteral("B-%1").arg(sub), date, ft.toString()});
    }

    reports::ListContext context() {
        reports::ListContext c;
        c.programName = QStringLiteral("Tarvo");
        c.dateTime = QStringLiteral("2026-12-13 09:30:00");
        c.productGroups = {QStringLiteral("KTV"), QStringLiteral("Internet")};
        c.today = QDate(2026, 12, 13);
        c.prompter = &prompter();
        return c;
    }
    // The month most tests list; it leaves out the December invoice S-004.
    static reports::Period november() { return {QDate(2026, 11, 1), QDate(2026, 11, 30)}; }
};

}  // namespace tarvo::test
