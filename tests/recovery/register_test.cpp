/*
 * Google Test suite for the recovery module. SetUp seeds a fresh database with cities, streets,
 * seven subscribers, five recovery cases, a promotion, and invoice lines in both the current and
 * archive ledgers. The tests then drive the module: importing debtors under a lease lock, listing
 * cases with filters and orders, computing sums, saving and deleting cases, mapping statuses,
 * comparing agency names, and building account lists. Each test changes these rows with exec and
 * reads them back through list, readCase or direct SQL.
 */
#include "recovery/register.h"
#include "db/database.h"
#include "db/lease_lock.h"
#include "recovery/account.h"
#include "recovery/import.h"
#include "support/database_test.h"

#include <gtest/gtest.h>
#include <QThread>
#include <atomic>
#include <thread>

using namespace tarvo;
using recovery::Case;
using recovery::CaseFilter;

namespace {

// Fixture whose SetUp rows every test below starts from; subscriber ids 1 to 7 and case ids 1 to 5
// are referenced by number throughout.
class Recovery : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The inserts below need the database from the base SetUp, so a fatal failure there stops
        // here instead of piling up further errors.
        if (HasFatalFailure()) {
            return;
        }
        // The date comes from the database server's CURDATE, so it matches the date the import
        // stamps on new cases, whatever the client clock says.
        today_ = db().SQL(u"SELECT CURDATE()").value(1, 1).toDate();
        exec(
            u"INSERT INTO cities (id, name, irsz) VALUES (1, 'Kecskemét', '6000'), (2, "
            u"'Lajosmizse', '6050')");
        // Street names end in a space, so an address is the street name followed directly by the
        // house number, e.g. 'Fő utca ' + '12/B'.
        exec(u"INSERT INTO streets (id, name) VALUES (1, 'Fő utca '), (2, 'Rákóczi út ')");
        // 1 active and owing, 2 inactive owing without a case, 3 inactive
        // not owing, 4 inactive overpaid, 5 inactive owing with an open
        // case, 6 inactive owing whose last case was collected, 7 inactive
        // owing whose earlier case was collected but the latest is open.
        exec(
            u"INSERT INTO subs (id, name, aktiv, city_id, street_id, hsz, tel, nyitoft) VALUES"
            u" (1, 'Aktív Anna', 'A', 1, 1, '1', '', -1000),"
            u" (2, 'Bús Béla', 'S', 1, 1, '12/B', '76-111', -2500),"
            u" (3, 'Cinege Cecil', 'M', 2, 2, '3', '', 0),"
            u" (4, 'Dús Dóra', 'L', 2, 2, '4', '', 500),"
            u" (5, 'Egri Elek', 'U', 1, 2, '5', '', -300),"
            u" (6, 'Fekete Ferenc', 'S', 2, 1, '6', '70-222', -800),"
            u" (7, 'Gál Géza', 'S', 2, 1, '7', '', -100)");
        // Subscriber 7's two cases share a date; the import test expects no new case for 7,
        // matching the note above that its latest case is open.
        exec(
            u"INSERT INTO recuperations (id, sub_id, datum, name, status) VALUES"
            u" (1, 5, '2025-03-01', 'Egri Elek', 'felhivva'),"
            u" (2, 6, '2025-01-01', 'Fekete Ferenc', 'atadva'),"
            u" (3, 6, '2025-06-01', 'Fekete Ferenc', 'behajtva'),"
            u" (4, 7, '2025-06-01', 'Gál Géza', 'behajtva'),"
            u" (5, 7, '2025-06-01', 'Gál Géza', 'atadni')");
        // A promotion of subscriber 2 with one discount line of this year
        // and one of the archive, and a payment after the case is opened.
        exec(
            u"INSERT INTO products (id, csoport, nev, itj, ft) VALUES (50, 8, 'Duó akció', '', 0),"
            u" (1, 1, 'Alap TV', '61.10', 3000)");
        // Ties subscriber 2 to product 50 (csoport 8) over a span that covers the test dates.
        exec(
            u"INSERT INTO rates (id, provlocation_id, product_id, sub_id, db, eft, kezdete, lej) "
            u"VALUES"
            u" (1, 0, 50, 2, 1, 0, '2024-01-01', '2050-01-01')");
        // This year's lines for subscriber 2 net to 3000 - 700 = 2300, the invoiced amount used in
        // the balance checks.
        exec(
            u"INSERT INTO invoices (sub_id, biz, datum, cikk, db, ft, jel, storno, product_id) "
            u"VALUES"
            u" (2, 'SZ10', '2026-01-05', 'Duó kedvezmény', 1, -700, 'S', ' ', 1),"
            u" (2, 'SZ10', '2026-01-05', 'Alap TV', 1, 3000, 'S', ' ', 1)");
        // Archive discount of 2 × -650.50 = -1301; together with this year's -700 it gives the
        // 2001 expected below.
        exec(
            u"INSERT INTO invoices_archive (sub_id, biz, datum, cikk, db, ft, jel, storno, "
            u"product_id) VALUES"
            u" (2, 'SZ01', '2025-12-05', 'Duó kedvezmény', 2, -650.50, 'S', ' ', 1)");
    }

    // A failing ASSERT inside a helper only returns from the helper, so the calling test keeps
    // running; message and detail are printed to locate the bad statement.
    void exec(QStringView statement, const db::Params& params = {}) {
        const auto r = db().query(statement, params);
        ASSERT_TRUE(r.has_value())
            << r.error().message.toStdString() << r.error().detail.toStdString();
    }

    // On error this records a non-fatal failure and returns an empty list, so the caller's
    // comparison also fails visibly.
    QList<Case> list(const CaseFilter& f = {}) {
        auto r = recovery::listCases(db(), f);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message.toStdString());
        return r ? *r : QList<Case>{};
    }

    // Reduces cases to ids so tests can compare both membership and order.
    static QList<qint64> ids(const QList<Case>& cases) {
        QList<qint64> out;
        for (const Case& c : cases) {
            out.append(c.id);
        }
        return out;
    }

    QDate today_;
};

// Only subscribers 2 and 6 qualify: 1 is active, 3 owes nothing, 4 is overpaid, 5 has an open
// case, and 7's latest case is open.
TEST_F(Recovery, ImportOpensOneCasePerInactiveDebtorWhoseLastCaseIsClosed) {
    auto report = recovery::importDebtors(db(), QStringLiteral("kiss"));
    ASSERT_TRUE(report.has_value()) << report.error().message.toStdString();
    EXPECT_EQ(report->created, 2);

    CaseFilter all;
    // Position 12 selects new cases, the status the import gives them.
    all.statusFilter = 12;  // Új
    const QList<Case> created = list(all);
    ASSERT_EQ(created.size(), 2);
    // Results come in subscriber order here, so index 0 is subscriber 2 and index 1 is subscriber
    // 6.
    const Case& b = created.at(0);
    EXPECT_EQ(b.subId, core::SubscriberId(2));
    EXPECT_EQ(b.datum, today_);
    EXPECT_EQ(b.name, QStringLiteral("Bús Béla"));
    EXPECT_EQ(b.irsz, QStringLiteral("6000"));
    EXPECT_EQ(b.city, QStringLiteral("Kecskemét"));
    EXPECT_EQ(b.address, QStringLiteral("Fő utca 12/B"));
    EXPECT_EQ(b.tel, QStringLiteral("76-111"));
    // Balance: -2500 opening - 2300 invoiced this year.
    EXPECT_EQ(b.egyenleg, core::Money::fromForint(-4800));
    // Both discount lines: 700 + 2 × 650.50.
    EXPECT_EQ(b.akciosKedvezmeny, core::Money::fromForint(2001));
    // Subscriber 2 had no earlier case, so tmp stays empty; for subscriber 6 it holds the status
    // of the previous case.
    EXPECT_TRUE(b.tmp.isEmpty());
    EXPECT_EQ(b.status, QStringLiteral("uj"));
    // Principal is the debt plus the promotion discount: 4800 + 2001 = 6801.
    EXPECT_EQ(b.toke, core::Money::fromForint(4800 + 2001));

    const Case& f = created.at(1);
    EXPECT_EQ(f.subId, core::SubscriberId(6));
    EXPECT_EQ(f.tmp, QStringLiteral("behajtva"));
    EXPECT_EQ(f.address, QStringLiteral("Fő utca 6"));
    EXPECT_EQ(f.city, QStringLiteral("Lajosmizse"));

    // The same day again: nobody new.
    auto again = recovery::importDebtors(db(), QStringLiteral("kiss"));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->created, 0);
    // 5 seeded cases plus the 2 from the first import: the second run on the same day added none.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM recuperations").value(1, 1).toInt(), 7);
}

// Another user holds the import lock, so the import must fail, name the holder in its message, and
// write nothing.
TEST_F(Recovery, ASecondImportWhileOneHoldsTheLockIsRefusedAndAddsNothing) {
    auto lock =
        db::LeaseLock::acquire(db().params(), QString::fromUtf16(recovery::kImportLockName),
                               QStringLiteral("Az adósok importálása"),
                               db::LockOwner{QStringLiteral("nagy"), QStringLiteral("PULT2"), 42});
    ASSERT_TRUE(lock.has_value());
    auto refused = recovery::importDebtors(db(), QStringLiteral("kiss"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("nagy")))
        << refused.error().message.toStdString();
    // Still the 5 seeded cases: the refused import inserted no rows.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM recuperations").value(1, 1).toInt(), 5);
    (*lock)->release();
    // Once the lock is released, the same import succeeds and opens the two cases.
    EXPECT_EQ(recovery::importDebtors(db(), QStringLiteral("kiss"))->created, 2);
}

TEST_F(Recovery, FiltersAndOrders) {
    exec(u"UPDATE recuperations SET city = 'Kecskemét', address = 'Fő utca 5' WHERE id = 1");
    exec(u"UPDATE recuperations SET city = 'Kecskemét', address = 'Fő utca 15' WHERE id = 2");
    exec(
        u"UPDATE recuperations SET city = 'Lajosmizse', address = 'Rákóczi út 5', "
        u"ext_status = 'Sikeresen lezárva.' WHERE id = 3");
    // Wildcard characters stored in the data let the filters prove that % and _ in user input
    // match only literally.
    exec(
        u"UPDATE recuperations SET city = 'Kecs%', address = 'Fő_utca 1', egyenleg = -50, status = "
        u"'egyeb', "
        u"ext_status = 'Sikeresen lezárva.' WHERE id = 4");
    exec(u"UPDATE recuperations SET egyenleg = -900, megjegyzes = '' WHERE id = 5");

    struct Case_ {
        const char* what;
        CaseFilter filter;
        QList<qint64> expected;
    };
    auto f = [](auto&& set) {
        CaseFilter c;
        set(c);
        return c;
    };
    const QList<Case_> cases{
        {"default leaves out collected and closed", {}, {1, 2, 4, 5}},
        {"all", f([](CaseFilter& c) { c.excludeFinished = false; }), {1, 2, 3, 4, 5}},
        {"closed not collected",
         f([](CaseFilter& c) {
             c.onlyClosedNotCollected = true;
             c.excludeFinished = false;
         }),
         {4}},
        {"with agency status", f([](CaseFilter& c) { c.onlyWithExtStatus = true; }), {4}},
        {"id", f([](CaseFilter& c) { c.subId = QStringLiteral("7"); }), {4, 5}},
        {"town prefix", f([](CaseFilter& c) { c.city = QStringLiteral("Kecsk"); }), {1, 2}},
        {"wildcards are literal", f([](CaseFilter& c) { c.city = QStringLiteral("Kecs%"); }), {4}},
        {"street and house number",
         f([](CaseFilter& c) {
             c.street = QStringLiteral("Fő utca");
             c.houseNumber = QStringLiteral("15");
         }),
         {2}},
        {"house number alone is ignored",
         f([](CaseFilter& c) { c.houseNumber = QStringLiteral("15"); }),
         {1, 2, 4, 5}},
        {"status", f([](CaseFilter& c) { c.statusFilter = 2; }), {2}},
        {"empty note and to hand over", f([](CaseFilter& c) { c.statusFilter = 8; }), {5}},
        {"order by balance",
         f([](CaseFilter& c) {
             c.order = 3;
             c.excludeFinished = false;
         }),
         {5, 4, 1, 2, 3}},
        {"order by date",
         f([](CaseFilter& c) {
             c.order = 5;
             c.excludeFinished = false;
         }),
         {2, 1, 3, 4, 5}},
    };
    // Runs after the filter list is built but before any listing, so every case sees balances 0,
    // 0, 0, -50, -900 for ids 1 to 5.
    exec(u"UPDATE recuperations SET egyenleg = 0 WHERE id IN (1, 2, 3)");
    // Order by balance puts -900, then -50, then the zero balances in id order; order by date
    // sorts 2025-01-01, 2025-03-01, then the three 2025-06-01 cases.
    for (const Case_& c : cases) {
        EXPECT_EQ(ids(list(c.filter)), c.expected) << c.what;
    }
    CaseFilter bad;
    // A non-numeric subscriber id makes listCases return an error rather than run a widened query.
    bad.subId = QStringLiteral("7 OR 1=1");
    EXPECT_FALSE(recovery::listCases(db(), bad).has_value());
}

// Principal 4800 + 2000 + 15000 = 21800. Only B2 counts as collected: B1 is before the case date,
// B3 is cancelled ('F'), and SZ9 is an invoice ('S'). Amount due adds handling 5000 and interest
// 800, then subtracts 3000.
TEST_F(Recovery, SumsCountDebtPositiveAndPaymentsSinceTheCase) {
    exec(
        u"UPDATE recuperations SET egyenleg = -4800, akcios_kedvezmeny = 2000, eszkoz_ara = 15000, "
        u"kezelesi_ktg = 5000, kamat = 800, datum = '2026-02-01' WHERE id = 1");
    exec(
        u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, storno) VALUES"
        u" (5, 'B1', '2026-01-31', 1, 1000, 'B', ' '),"  // before the case
        u" (5, 'B2', '2026-02-01', 1, 3000, 'B', ' '),"
        u" (5, 'B3', '2026-03-01', 1, 400, 'B', 'F'),"  // cancelled
        u" (5, 'SZ9', '2026-03-01', 1, 999, 'S', ' ')");
    const Case c = recovery::readCase(db(), 1).value();
    EXPECT_EQ(c.toke, core::Money::fromForint(21800));
    EXPECT_EQ(c.behajtottFt, core::Money::fromForint(3000));
    EXPECT_EQ(c.behajtandoFT, core::Money::fromForint(21800 + 5800 - 3000));
    CaseFilter f;
    // Ordering by position 4 puts case 1, with the largest amount, last.
    f.order = 4;
    EXPECT_EQ(ids(list(f)).last(), 1);
}

TEST_F(Recovery, SaveMarkUnmarkAndDeleteRoundTrip) {
    recovery::CaseEdit e;
    // Space as thousands separator and comma as decimal mark parse to 120050 fillér; the empty
    // device price saves as zero Money.
    e.akciosKedvezmeny = QStringLiteral("1 200,50");
    e.eszkozAra = QString();
    e.kezelesiKtg = QStringLiteral("5000");
    e.kamat = QStringLiteral("800");
    e.eszkozTipusa = QStringLiteral("Set-top box");
    e.eszkozAzonositoja = QStringLiteral("SN-1");
    e.eszkozTartozeka = QStringLiteral("távirányító");
    e.extStatus = QStringLiteral("Folyamatban");
    // Quotes, a backslash, % and _ must round-trip unchanged through saving and reading.
    e.megjegyzes = QStringLiteral("O'Brien \\ \"idézet\" 50% _x");
    e.statusIndex = 4;  // Törölni
    auto saved = recovery::saveCase(db(), 1, e);
    ASSERT_TRUE(saved.has_value()) << saved.error().message.toStdString();
    EXPECT_EQ(saved->megjegyzes, e.megjegyzes);
    EXPECT_EQ(saved->status, QStringLiteral("torolni"));
    EXPECT_TRUE(saved->deleted);
    EXPECT_EQ(saved->akciosKedvezmeny, core::Money::fromFiller(120050));
    EXPECT_EQ(saved->eszkozAra, core::Money());
    EXPECT_EQ(saved->eszkozTartozeka, QStringLiteral("távirányító"));
    EXPECT_EQ(saved->extStatus, QStringLiteral("Folyamatban"));
    CaseFilter marked;
    marked.statusFilter = 5;
    // Filter position 5 lists cases marked for deletion.
    EXPECT_EQ(ids(list(marked)), QList<qint64>{1});

    // Choosing any other status clears the deletion mark, so the marked list empties.
    e.statusIndex = 10;  // Új: unmarks
    ASSERT_TRUE(recovery::saveCase(db(), 1, e).has_value());
    EXPECT_TRUE(list(marked).isEmpty());

    e.statusIndex = 4;
    ASSERT_TRUE(recovery::saveCase(db(), 1, e).has_value());
    ASSERT_TRUE(recovery::saveCase(db(), 2, e).has_value());
    // deleteMarked reports 2 removed rows, and only cases 3 to 5 remain.
    EXPECT_EQ(recovery::deleteMarked(db()).value(), 2);
    EXPECT_EQ(
        db().SQL(u"SELECT GROUP_CONCAT(id ORDER BY id) FROM recuperations").value(1, 1).toString(),
        QStringLiteral("3,4,5"));
}

TEST_F(Recovery, SaveRefusesBadAmountsAndAMissingStatus) {
    recovery::CaseEdit e;
    e.megjegyzes = QStringLiteral("új megjegyzés");
    // The bad amount is reported, naming the field's label, even though status 0 is valid.
    e.kamat = QStringLiteral("12a");
    e.statusIndex = 0;
    auto refused = recovery::saveCase(db(), 1, e);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message,
              QStringLiteral("Hibás összeg a(z) \"Felszólító\" mezőben: 12a"));
    e.kamat.clear();
    e.statusIndex = -1;
    refused = recovery::saveCase(db(), 1, e);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message,
              QStringLiteral("Válassza ki az eset státuszát a mentés előtt!"));
    // Neither refused save changed the case: status and note still hold their seeded values.
    const Case c = recovery::readCase(db(), 1).value();
    EXPECT_EQ(c.status, QStringLiteral("felhivva"));
    EXPECT_TRUE(c.megjegyzes.isEmpty());
}

// Positions 0 to 11 map to status names; 12 is out of range and yields empty, and an unknown name
// maps back to -1.
TEST_F(Recovery, StatusChooserMapsTheTwelvePositions) {
    EXPECT_EQ(recovery::statusAt(0), QStringLiteral("atadni"));
    EXPECT_EQ(recovery::statusAt(7), QStringLiteral("levelben_ertesitve"));
    EXPECT_EQ(recovery::statusAt(11), QStringLiteral("egyeb"));
    EXPECT_TRUE(recovery::statusAt(12).isEmpty());
    EXPECT_EQ(recovery::statusIndex(QStringLiteral("uj")), 10);
    EXPECT_EQ(recovery::statusIndex(QStringLiteral("régi")), -1);
}

// An empty agency name never differs. When the agency appends " - " and a suffix, the part before
// it is compared, so a debtor name that itself contains " - " still matches.
TEST_F(Recovery, AgencyDataNamingAnotherDebtor) {
    EXPECT_FALSE(recovery::agencyNameDiffers(QStringLiteral("Bús Béla"), QString()));
    EXPECT_FALSE(
        recovery::agencyNameDiffers(QStringLiteral("Bús Béla"), QStringLiteral("Bús Béla - 1980")));
    EXPECT_TRUE(recovery::agencyNameDiffers(QStringLiteral("Bús Béla"),
                                            QStringLiteral("Bús Bella - 1980")));
    EXPECT_FALSE(recovery::agencyNameDiffers(QStringLiteral("A - B"), QStringLiteral("A - B - x")));
}

// Deposits cover 'B' and 'Z' lines from both tables, newest first: B6, B5, Z2025, B0. A cancelled
// line stays listed with its storno flag, and the archive 'Z' line is marked carried. With false,
// only the two current-table lines are returned.
TEST_F(Recovery, AccountListsSpanBothLedgerTables) {
    exec(
        u"INSERT INTO invoiceheaders (sub_id, bizszam, szla_kezbesites, finished) VALUES (2, "
        u"'SZ10', 'SargaCsekk', 1)");
    exec(
        u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, storno, comment) VALUES"
        u" (2, 'B5', '2026-02-01', 1, 1000, 'B', ' ', 'pénztár'), (2, 'B6', '2026-03-01', 1, 200, "
        u"'B', 'F', NULL)");
    exec(
        u"INSERT INTO invoices_archive (sub_id, biz, datum, db, ft, jel, storno) VALUES"
        u" (2, 'B0', '2025-12-10', 1, 300, 'B', ' '), (2, 'Z2025', '2025-12-31', 1, -2500, 'Z', ' "
        u"')");
    const auto all = recovery::deposits(db(), 2, true).value();
    ASSERT_EQ(all.size(), 4);
    QStringList bizs;
    for (const auto& d : all) {
        bizs.append(d.biz);
    }
    EXPECT_EQ(bizs, (QStringList{QStringLiteral("B6"), QStringLiteral("B5"),
                                 QStringLiteral("Z2025"), QStringLiteral("B0")}));
    EXPECT_EQ(all.at(0).storno, QStringLiteral("F"));
    EXPECT_TRUE(all.at(2).carried);
    EXPECT_EQ(recovery::deposits(db(), 2, false).value().size(), 2);

    // SZ10 nets 3000 - 700 = 2300 and takes its slip from the header; SZ01 has no header and gets
    // the default 'Csekk' label.
    const auto inv = recovery::invoices(db(), 2, true).value();
    ASSERT_EQ(inv.size(), 2);
    EXPECT_EQ(inv.at(0).biz, QStringLiteral("SZ10"));
    EXPECT_EQ(inv.at(0).amount, core::Money::fromForint(2300));
    EXPECT_EQ(inv.at(0).slip, QStringLiteral("Sárga csekk"));
    EXPECT_EQ(inv.at(1).slip, QStringLiteral("Csekk"));
    EXPECT_EQ(recovery::invoices(db(), 2, false).value().size(), 1);

    // -2500 + 1000 - 2300.
    const auto b = recovery::balanceText(db(), 2).value();
    // A negative balance prints as a positive amount captioned Hátralék in red; cancelled B6 and
    // the archive lines are not counted.
    EXPECT_EQ(b.amount, QStringLiteral("3 800 Ft."));
    EXPECT_EQ(b.caption, QStringLiteral("Hátralék"));
    EXPECT_TRUE(b.red);
    const auto over = recovery::balanceText(db(), 4).value();
    EXPECT_EQ(over.amount, QStringLiteral("500 Ft."));
    EXPECT_EQ(over.caption, QStringLiteral("Túlfizetés"));
    EXPECT_FALSE(over.red);
    EXPECT_EQ(recovery::balanceText(db(), core::SubscriberId()).value().amount,
              QStringLiteral("Hiányzó ügyfélszám!"));

    const auto disc = recovery::discounts(db(), 2).value();
    ASSERT_EQ(disc.size(), 2);
    EXPECT_EQ(disc.at(0).biz, QStringLiteral("SZ01"));  // the archive first
    EXPECT_EQ(disc.at(1).cikk, QStringLiteral("Duó kedvezmény"));
    EXPECT_EQ(recovery::discountTotal(disc), core::Money::fromForint(-2001));
    // Starting from index 0, each unit price is taken whole: -650.50 becomes -650, so 2 × -650 -
    // 700 = -2000 over 3 pieces. From index 1, only the -700 line is counted.
    const auto rest = recovery::discountsFrom(disc, 0);
    EXPECT_EQ(rest.amount, core::Money::fromForint(-1300 - 700));  // whole unit prices
    EXPECT_EQ(rest.pieces, core::Quantity::whole(3));
    EXPECT_EQ(recovery::discountsFrom(disc, 1).amount, core::Money::fromForint(-700));
}

}  // namespace
