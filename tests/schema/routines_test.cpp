#include "schema_fixture.h"

using namespace tarvo;
using core::Money;

namespace {

class RoutinesTest : public test::SchemaTest {};

Money money(const core::Value& v) { return v.toMoney(); }

TEST_F(RoutinesTest, BalanceIsOpeningPlusLivePaymentsMinusLiveInvoiceLines) {
    exec(u"INSERT INTO subs (id, name, nyitoft) VALUES (1, 'Kiss Anna', 1000), (2, 'Nagy Béla', -250), "
         u"(3, 'Tóth Ede', 0)");
    ledger("invoices", 1, "S", "2", "1500.50");           // -3001
    ledger("invoices", 1, "S", "1", "999", "F");          // cancelled line
    ledger("invoices", 1, "B", "1", "800");               // +800
    ledger("invoices", 1, "B", "1", "5000", "F");         // cancelled payment
    ledger("invoices", 1, "S", "-1", "300");              // credit note: +300
    ledger("invoices_archive", 1, "Z", "1", "7777");      // earlier years: in the opening
    ledger("invoices_archive", 1, "S", "1", "100");
    ledger("invoices_archive", 1, "B", "1", "100");
    ledger("invoices", 3, "S", "1", "12345");             // somebody else's

    EXPECT_EQ(money(scalar(u"SELECT F_Egyenleg(1)")), Money::fromForint(-901));
    // No documents: the opening balance; the name is also called in lower case.
    EXPECT_EQ(money(scalar(u"SELECT f_egyenleg('2')")), Money::fromForint(-250));
    EXPECT_EQ(money(scalar(u"SELECT F_Egyenleg(99)")), Money());
}

TEST_F(RoutinesTest, CurrentRatesStartTodayOrEarlierAndEndAfterToday) {
    product(1, 1);
    struct Case {
        int location, start, end;
        bool open, current;
    } cases[] = {
        {10, 0, 30, false, true},    // starts today
        {10, -30, 0, false, false},  // ends today
        {10, -30, 1, false, true},   // ends tomorrow
        {10, 1, 30, false, false},   // starts tomorrow
        {10, -400, 0, true, true},   // 2050-01-01: open-ended
        {10, -60, -1, false, false}, // ended yesterday
        {20, -10, 0, true, true},    // another location of the subscriber
    };
    for (const Case& c : cases) {
        if (c.open) {
            openRate(c.location, 1, 7, c.start);
        } else {
            rate(c.location, 1, 7, c.start, c.end);
        }
    }
    openRate(30, 1, 8, -5);  // another subscriber
    EXPECT_EQ(scalar(u"SELECT F_hany_aktiv_dijtetele_van_subnak(7)").toInt(), 4);
    EXPECT_EQ(scalar(u"SELECT F_hany_aktiv_dijtetele_van_provnak(10)").toInt(), 3);
    EXPECT_EQ(scalar(u"SELECT F_hany_aktiv_dijtetele_van_provnak(20)").toInt(), 1);
    EXPECT_EQ(scalar(u"SELECT F_hany_aktiv_dijtetele_van_subnak(9)").toInt(), 0);
}

// Recipe of promotion 80: TV packages 1 and 2, HD add-on 90, internet 20,
// telephone 40. Product 3 is a TV package outside the recipe.
class PromotionTest : public test::SchemaTest {
protected:
    void SetUp() override {
        SchemaTest::SetUp();
        product(1, 1, "KTV Mini");
        product(2, 1, "KTV Családi");
        product(3, 1, "KTV Bővített");
        product(20, 2, "Internet Midi");
        product(40, 4, "Telefon Solo");
        product(80, 8, "TRIÓ akció");
        product(81, 8, "DUÓ akció");
        product(90, 9, "Plusz HD");
        recipe(80, 1, -300, -700, -1000);
        recipe(80, 2, -400, -800, -1200);
        recipe(80, 90, -50, -60, -70);
        recipe(80, 20, -400, -900, -1300);
        recipe(80, 40, -200, -500, -800);
    }
    int tier(int location, int promotion = 80) {
        return static_cast<int>(
            scalar(u"SELECT F_akcios_csomagok(?, ?)", {location, promotion}).toInt());
    }
    Money price(int location, int promotion = 80) {
        return money(scalar(u"SELECT F_akcio_kalk2(?, ?)", {location, promotion}));
    }
};

TEST_F(PromotionTest, TierCountsTheDistinctServicesOfTheRecipeAtTheLocation) {
    // location: rates (product, start, end; 0 end = open)
    openRate(1, 80, 1, -10);  // promotion + TV
    openRate(1, 1, 1, -100);
    openRate(2, 80, 1, -10);  // TV with its HD add-on is still one service
    openRate(2, 1, 1, -100);
    openRate(2, 90, 1, -100);
    openRate(3, 80, 1, 0);    // promotion from today + TV + internet
    openRate(3, 2, 1, -100);
    openRate(3, 20, 1, -100);
    openRate(4, 80, 1, -10);  // TV + internet + telephone
    openRate(4, 1, 1, -100);
    openRate(4, 20, 1, -100);
    openRate(4, 40, 1, -100);
    openRate(5, 1, 1, -100);  // components without the promotion
    openRate(5, 20, 1, -100);
    rate(6, 80, 1, -100, 0);  // the promotion ended today
    openRate(6, 1, 1, -100);
    openRate(7, 80, 1, -10);  // TV outside the recipe, internet ends today,
    openRate(7, 3, 1, -100);  // telephone starts tomorrow
    rate(7, 20, 1, -100, 0);
    openRate(7, 40, 1, 1);
    openRate(8, 80, 1, -10);  // a promotion without any component

    const int expected[] = {1, 1, 2, 3, 0, 0, 0, 0};
    for (int location = 1; location <= 8; ++location) {
        EXPECT_EQ(tier(location), expected[location - 1]) << "location " << location;
    }
    EXPECT_EQ(tier(4, 81), 0) << "a promotion the location does not take";
}

TEST_F(PromotionTest, PriceIsTheSumOfTheDiscountLinesAtTheTier) {
    openRate(1, 80, 1, -10);  // single: TV 1 and its add-on
    openRate(1, 1, 1, -100);
    openRate(1, 90, 1, -100);
    openRate(2, 80, 1, -10);  // duo: TV 2 + internet
    openRate(2, 2, 1, -100);
    openRate(2, 20, 1, -100);
    openRate(3, 80, 1, -10);  // trio
    openRate(3, 1, 1, -100);
    openRate(3, 20, 1, -100);
    openRate(3, 40, 1, -100);
    openRate(4, 1, 1, -100);  // no promotion rate: nothing
    openRate(4, 20, 1, -100);

    EXPECT_EQ(price(1), Money::fromForint(-300 - 50));
    EXPECT_EQ(price(2), Money::fromForint(-800 - 900));
    EXPECT_EQ(price(3), Money::fromForint(-1000 - 1300 - 800));
    EXPECT_EQ(price(4), Money());

    // A component listed twice in the recipe gives two discount lines, as
    // in the invoice collector; it still counts as one service.
    recipe(80, 20, -100, -100, -100);
    EXPECT_EQ(tier(2), 2);
    EXPECT_EQ(price(2), Money::fromForint(-800 - 900 - 100));
}

TEST_F(RoutinesTest, UsedDiscountSumsLiveDiscountLinesWithinPromotionRates) {
    product(1, 1);
    product(80, 8);
    product(81, 8);
    rate(1, 80, 5, -200, -100);  // two overlapping promotion periods
    rate(1, 81, 5, -150, 10);
    rate(1, 1, 5, -900, 10);     // a plain package does not open a period

    ledger("invoices", 5, "S", "1", "-700", " ", -120, 1);             // counted
    ledger("invoices_archive", 5, "S", "2", "-500", " ", -180, 1);     // counted: 1000
    ledger("invoices", 5, "S", "1", "-111", " ", -100, 1);             // on the last day: counted
    ledger("invoices", 5, "S", "1", "-300", "F", -120, 1);             // cancelled
    ledger("invoices", 5, "S", "1", "2990", " ", -120, 1);             // a package line
    ledger("invoices", 5, "S", "1", "-50", " ", -120, 11);             // call charge product
    ledger("invoices", 5, "S", "1", "-60", " ", -120, 1, "SZJ 64.20.11");
    ledger("invoices", 5, "S", "1", "-900", " ", -300, 1);             // before any promotion
    ledger("invoices", 5, "B", "1", "-400", " ", -120, 1);             // not an invoice line
    ledger("invoices", 6, "S", "1", "-800", " ", -120, 1);             // another subscriber

    EXPECT_EQ(money(scalar(u"SELECT F_akcio_igenybevett_kedvezmeny(5)")),
              Money::fromForint(700 + 1000 + 111));
    EXPECT_EQ(money(scalar(u"SELECT F_akcio_igenybevett_kedvezmeny(6)")), Money());
}

TEST_F(RoutinesTest, FtStatusFollowsTheBalanceOfEverySubscriber) {
    exec(u"INSERT INTO subs (id, name, nyitoft, ft_status) VALUES "
         u"(1, 'a', 0, NULL), (2, 'b', 500, 'tartozik'), (3, 'c', 0, 'nem tartozik'), "
         u"(4, 'd', -500, NULL), (5, 'e', 0, 'tulfizet'), (6, 'f', 100, NULL)");
    ledger("invoices", 3, "S", "1", "0.01");     // a fillér of arrears
    ledger("invoices", 4, "B", "1", "500");      // opening debt paid off
    ledger("invoices", 5, "S", "1", "2000", "F");
    ledger("invoices", 6, "S", "3", "50");       // 100 - 150
    ledger("invoices_archive", 1, "B", "1", "999");

    exec(u"CALL P_ft_status()");
    const db::ResultSet r = db().SQL(u"SELECT id, ft_status FROM subs ORDER BY id");
    ASSERT_EQ(r.lastRec(), 6);
    const char* expected[] = {"nem tartozik", "tulfizet", "tartozik",
                              "nem tartozik", "nem tartozik", "tartozik"};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(r.value(i, 2).toString(), QString::fromUtf8(expected[i - 1])) << "subscriber " << i;
    }
    // Agrees with the balance function for every subscriber.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM subs WHERE ft_status <> CASE "
                     u"WHEN F_Egyenleg(id) = 0 THEN 'nem tartozik' "
                     u"WHEN F_Egyenleg(id) > 0 THEN 'tulfizet' ELSE 'tartozik' END")
                  .toInt(),
              0);
}

}  // namespace
