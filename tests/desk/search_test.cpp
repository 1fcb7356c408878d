/*
 * Tests the desk search and its side actions on the DeskTest data: every filter mode, the cells
 * and tint of grid rows, search fields bound as values, limits, the failure message, the per-user
 * history, open alerts, lookup by document number and the guards of STATUSCSEREL. The DeskSearch
 * fixture runs runSearch for one mode and boils the rows down to codes, extra cells, the first row
 * and its tint, so each case is a single comparison against the fixture's subscribers 1 to 7.
 */
#include "desk/actions.h"
#include "desk/desk_fixture.h"
#include "desk/search.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::desk;

namespace {

// The OwnPrice mode measures its last month back from this day.
const QDate kSearchToday(2026, 12, 13);

// codes and extras hold one cell per row, in grid order. first stays empty and tint stays White
// when no row came back.
struct Found {
    QStringList codes;
    QStringList extras;
    QStringList first;  // all seven cells of the first row
    RowTint tint = RowTint::White;  // of the first row
};

class DeskSearch : public test::DeskTest {
protected:
    // The log is passed so that a mode can write its statement to it.
    std::optional<Found> search(int mode, SearchFields fields = {}, int limit = 300,
                                bool showPayment = false) {
        SearchRequest r{std::move(fields), mode, limit, showPayment};
        const auto rows = runSearch(db(), r, kSearchToday, &log());
        EXPECT_TRUE(rows.has_value()) << (rows ? "" : rows.error().message.toStdString());
        // A failed query also fails the current test through the EXPECT above. An empty inner
        // value means no grid at all, which is not the same as a grid with no rows.
        if (!rows || !*rows) {
            return std::nullopt;
        }
        Found f;
        for (const GridRow& g : **rows) {
            f.codes.append(g.code);
            f.extras.append(g.extra);
        }
        if (!(*rows)->isEmpty()) {
            const GridRow& g = (*rows)->first();
            f.first = {g.status, g.code, g.name, g.town, g.street, g.houseNumber, g.extra};
            f.tint = rowTint(g);
        }
        return f;
    }
};

// Mode numbers index filterEntries from 1, hence c.mode - 1 in the trace label.
TEST_F(DeskSearch, EveryFilterModeListsItsRowsAndExtraColumn) {
    struct Case {
        int mode;
        QStringList codes;
        QStringList extras;
    };
    const QStringList blank7(7, QString());
    // All sorts by name, which is why subscriber 2 ends up last. Active, Paused, Ended, Blocked
    // and NewNotActive follow the statuses A, S, M, L and U. ByServiceLocation lists subscriber 1
    // once for each of its locations, and QualityFaults shows the newest report first.
    const Case cases[] = {
        {All, {"1", "3", "4", "5", "6", "7", "2"}, blank7},
        {Active, {"1", "6", "7"}, {"", "", ""}},
        {Paused, {"2"}, {""}},
        {Ended, {"3"}, {""}},
        {Blocked, {"4"}, {""}},
        {PhoneSubscribers, {"1", "2"}, {"76123456", "76654321"}},
        {DeactivatedPhones, {"2"}, {"76654321"}},
        {InternetSubscribers, {"1"}, {"Net 100"}},
        // Opening 1000 + payment 1500 - live invoice 3000; the cancelled 999 is not counted.
        {Balances, {"1", "3", "4", "5", "6", "7", "2"},
         {"-500.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}},
        {OpenFaults, {"3"}, {"2026.12.01"}},
        {QualityFaults, {"5", "4"}, {"Nincs adás", "Szemcsés kép"}},
        {ByServiceLocation, {"1", "1", "6"}, {"", "", ""}},
        {InCampaign, {"6"}, {"K2026"}},
        // Own prices ending within the last month count; one row per subscriber.
        {OwnPrice, {"1"}, {"egyedi ár"}},
        {WithoutRate, {"7"}, {""}},
        {NewNotActive, {"5"}, {""}},
        {ManualBilling, {"2"}, {""}},
        {PeriodicBilling, {"3"}, {""}},
    };
    // There is one entry per mode, so adding a mode without adding a case here breaks this count.
    ASSERT_EQ(filterEntries().size(), 18);
    for (const Case& c : cases) {
        SCOPED_TRACE(filterEntries().at(c.mode - 1).toStdString());
        const auto found = search(c.mode);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->codes, c.codes);
        EXPECT_EQ(found->extras, c.extras);
    }
}

// Cycles other than Havi are appended to the name in brackets. The seven cells run status, code,
// name, town, street, house number and extra.
TEST_F(DeskSearch, RowsCarryTheBillingCycleAndTheLocationAddress) {
    auto found = search(All, {.id = QStringLiteral("2")});
    EXPECT_EQ(found->first, (QStringList{"S", "2", "O'Brien Béla (Kézi számlázás)", "Kecskemét",
                                         "Kossuth tér", "12", ""}));
    EXPECT_EQ(found->tint, RowTint::Manual);
    found = search(All, {.id = QStringLiteral("3")});
    EXPECT_EQ(found->first.at(2), QStringLiteral("Cseh 100% Kft (Időszakos számlázás)"));
    EXPECT_EQ(found->tint, RowTint::Periodic);
    // The tint follows the cycle, not the name: a name that merely reads
    // like a cycle stays white.
    EXPECT_EQ(rowTint(GridRow{.name = QStringLiteral("Alma (Kézi számlázás)"), .billingCycle = QStringLiteral("Havi")}),
              RowTint::White);

    // With showPayment, the extra cell holds the payment method and the delivery mode.
    found = search(All, {.id = QStringLiteral("1")}, 300, true);
    EXPECT_EQ(found->first.at(6), QStringLiteral("CSEKK, Posta"));
    // Quality faults show the report date in the status column.
    found = search(QualityFaults);
    EXPECT_EQ(found->first.at(0), QStringLiteral("2026.12.10"));
    // The second location of subscriber 1 is listed with its own address.
    found = search(ByServiceLocation, {.town = QStringLiteral("Lajos")});
    EXPECT_EQ(found->first, (QStringList{"A", "1", "Alma Anna", "Lajosmizse", "Rákóczi út", "3", ""}));
}

// Each text would break or widen the query if pasted into it. The expected codes show that the
// texts only ever match as values.
TEST_F(DeskSearch, SearchTextsAreValuesNeverStatementText) {
    struct Case {
        SearchFields fields;
        int mode;
        QStringList codes;
    };
    const Case cases[] = {
        {{.name = QStringLiteral("O'Brien")}, All, {"2"}},
        // Wildcards typed by the clerk match themselves.
        {{.name = QStringLiteral("%")}, All, {"3"}},
        {{.name = QStringLiteral("_")}, All, {"4"}},
        {{.name = QStringLiteral("100%")}, All, {"3"}},
        {{.street = QStringLiteral("kossuth")}, All, {"2"}},
        // The house number matches from its start.
        {{.houseNumber = QStringLiteral("1")}, All, {"1", "6", "2"}},
        {{.state = QStringLiteral("A"), .town = QStringLiteral("Kecsk")}, All, {"1", "6", "7"}},
        // A code that is not a number, or a balance limit that is not one, finds nothing.
        {{.id = QStringLiteral("1 OR 1=1")}, All, {}},
        {{.id = QStringLiteral("abc")}, All, {}},
        {{.extra = QStringLiteral("abc")}, Balances, {}},
        {{.extra = QStringLiteral("0")}, Balances, {"1"}},
        {{.extra = QStringLiteral("Net")}, InternetSubscribers, {"1"}},
        {{.extra = QStringLiteral("6543")}, PhoneSubscribers, {"2"}},
        // Modes without an extra column ignore the field.
        {{.extra = QStringLiteral("xyz")}, Active, {"1", "6", "7"}},
        {{.extra = QStringLiteral("xyz")}, ByServiceLocation, {"1", "1", "6"}},
        // Without rates: a typed status replaces the active-only rule.
        {{.state = QStringLiteral("S")}, WithoutRate, {"2"}},
    };
    for (const Case& c : cases) {
        const auto found = search(c.mode, c.fields);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->codes, c.codes) << c.fields.name.toStdString() << c.fields.id.toStdString()
                                         << c.fields.extra.toStdString();
    }
    // An empty result could also come from a failed query. No prompt and a false LSQLERROR rule
    // that out for every case above.
    EXPECT_TRUE(prompter().seen().isEmpty());
    EXPECT_FALSE(db().LSQLERROR());
}

TEST_F(DeskSearch, ALimitOfZeroOrADashLeavesTheGridAlone) {
    EXPECT_FALSE(searchStatement({{}, All, 0, false}, kSearchToday));
    EXPECT_FALSE(searchStatement({{.extra = QStringLiteral("-")}, All, 300, false}, kSearchToday));
    // A limit below the row count: the name bound must keep the exact order,
    // and a location without a subscriber (no name) still comes first.
    EXPECT_EQ(search(All, {}, 2)->codes, (QStringList{"1", "3"}));
    EXPECT_EQ(search(Active, {}, 2)->codes, (QStringList{"1", "6"}));
    EXPECT_EQ(search(Balances, {}, 1)->extras, QStringList{"-500.00"});
    // A live own price for subscriber 6 now joins subscriber 1, still as one row per subscriber.
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, eft, lej) VALUES (12, 1, 6, 10, '2050-01-01')");
    EXPECT_EQ(search(OwnPrice, {}, 2)->codes, (QStringList{"1", "6"}));
    exec("INSERT INTO provlocations (id, provname, city_id, street_id, hsz, sub_id) VALUES (13, 'Üres', 1, 1, '2', 0)");
    EXPECT_EQ(search(ByServiceLocation, {}, 2)->codes, (QStringList{"0", "1"}));
    // The limit counts rows, not subscribers, so the third row is subscriber 1's second location.
    EXPECT_EQ(search(ByServiceLocation, {}, 3)->codes, (QStringList{"0", "1", "1"}));
    // The first count is the rows shown and the second is the total.
    EXPECT_EQ(recordsLabel(0, 0), QStringLiteral("0 / 0 sor"));
    EXPECT_EQ(recordsLabel(0, 7), QStringLiteral("0 / 7 sor"));
    EXPECT_EQ(recordsLabel(2, 7), QStringLiteral("2 / 7 sor"));
}

TEST_F(DeskSearch, LocationsWithoutASubscriberAreFoundWhereverTheirIdPoints) {
    // Ids 1-7 are all taken: a missing subscriber can only be 0 or past 7.
    exec("INSERT INTO provlocations (id, provname, city_id, street_id, hsz, sub_id) VALUES"
         " (13, 'Üres', 2, 1, '2', 0), (14, 'Régi', 1, 2, '4', 99)");
    // Location 14 points at subscriber 99, who does not exist, so like location 13 it shows code 0
    // and an empty name. The address comes from the location itself.
    auto found = search(ByServiceLocation, {}, 3);
    EXPECT_EQ(found->codes, (QStringList{"0", "0", "1"}));
    EXPECT_EQ(found->first, (QStringList{"", "0", "", "Kecskemét", "Kossuth tér", "4", ""}));
    // With a gap in the ids a location may point into it.
    exec("INSERT INTO subs (id, name, aktiv, city_id, street_id, billing_cycle) VALUES"
         " (9, 'Hajdú Hanna', 'A', 1, 1, 'Havi')");
    exec("INSERT INTO provlocations (id, provname, city_id, street_id, hsz, sub_id) VALUES"
         " (15, 'Elveszett', 1, 1, '8', 8), (16, 'Hanna', 1, 1, '1', 9)");
    found = search(ByServiceLocation);
    EXPECT_EQ(found->codes, (QStringList{"0", "0", "0", "1", "1", "6", "9"}));
    EXPECT_EQ(found->first.at(4), QStringLiteral("Fő utca"));
    // Conditions on the subscriber's columns leave them out.
    EXPECT_EQ(search(ByServiceLocation, {.state = QStringLiteral("A")})->codes,
              (QStringList{"1", "1", "6", "9"}));
    // House number 8 is matched against location 15's own number, even though it has no
    // subscriber.
    EXPECT_EQ(search(ByServiceLocation, {.houseNumber = QStringLiteral("8")})->codes, QStringList{"0"});

    // Every unprocessed campaign row of a subscriber lists its locations.
    exec("INSERT INTO campaigns (campaign_id, sub_id, processed) VALUES ('K2027', 1, 0), ('K2024', 6, 1)");
    found = search(InCampaign);
    EXPECT_EQ(found->codes, (QStringList{"1", "1", "6"}));
    EXPECT_EQ(found->extras, (QStringList{"K2027", "K2027", "K2026"}));
    // The town filter applies to the location, so only the Lajosmizse location of subscriber 1
    // remains.
    EXPECT_EQ(search(InCampaign, {.town = QStringLiteral("Lajos")})->codes, QStringList{"1"});
    // A typed house number is the location's in the location list only; the
    // campaign list compares the subscriber's (subscriber 1 lives at no. 1,
    // its second location is no. 3).
    const struct {
        int mode;
        const char* houseNumber;
        QStringList codes;
    } houses[] = {{ByServiceLocation, "3", {"1"}}, {InCampaign, "3", {}}, {InCampaign, "1", {"1", "1", "6"}}};
    for (const auto& h : houses) {
        EXPECT_EQ(search(h.mode, {.houseNumber = QString::fromLatin1(h.houseNumber)})->codes, h.codes)
            << h.mode << " " << h.houseNumber;
    }
}

// readLog reads the named file from the fixture's log folder.
TEST_F(DeskSearch, TheWithoutRateModeLogsItsStatement) {
    search(WithoutRate);
    EXPECT_TRUE(readLog(QStringLiteral("Sql_nincs_dijtetele_lista.log")).contains(u"NOT EXISTS"));
}

// Dropping streets makes the joined query fail. Its message starts with the grid's prefix,
// followed by the server's text.
TEST_F(DeskSearch, AFailedQueryIsReportedWithTheGridsText) {
    exec("DROP TABLE streets");
    const auto rows = runSearch(db(), {{}, All, 300, false}, kSearchToday);
    ASSERT_FALSE(rows);
    EXPECT_TRUE(rows.error().message.startsWith(u"PultGrid_fill SQL SELECT hiba: "));
}

// Each clock step makes the next touch strictly later, and that time decides the order of the
// history.
TEST_F(DeskSearch, HistoryKeepsOneRowPerUserAndSubscriberAndShowsFifteen) {
    ASSERT_TRUE(touchHistory(db(), QStringLiteral("kiss"), 2, clock_));
    clock_.set(clock_.now().addSecs(10));
    ASSERT_TRUE(touchHistory(db(), QStringLiteral("kiss"), 1, clock_));
    // The same user on a second workstation touches the same row.
    core::TextLog otherLog(logFolder(), clock_);
    // This separate Database, with its own log on the same test database, plays a second
    // workstation.
    db::Database other(db::createMariaDbConnection(), prompter(), otherLog);
    db::ConnectParams p = test::testServer();
    p.database = databaseName();
    other.setParams(p);
    ASSERT_TRUE(other.SQL_CONNECT() && other.SQL_DATABASE_CONNECT());
    clock_.set(clock_.now().addSecs(10));
    ASSERT_TRUE(touchHistory(other, QStringLiteral("kiss"), 2, clock_));
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM subs_searchhistories WHERE name = 'kiss' AND sub_id = 2")
                  .value(1, 1).toInt(), 1);
    ASSERT_TRUE(touchHistory(db(), QStringLiteral("nagy"), 3, clock_));

    // Entries come newest first. Each holds the id right-aligned in five places, the name, town,
    // street and house number. The other user's row is not listed.
    auto entries = historyEntries(db(), QStringLiteral("kiss"));
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (QStringList{"    2 - O'Brien Béla; Kecskemét, Kossuth tér 12",
                                     "    1 - Alma Anna; Kecskemét, Fő utca 1"}));
    EXPECT_EQ(historyEntryId(entries->first()), QStringLiteral("2"));

    // After twenty more touches, only kHistorySize entries remain, with the latest first.
    // Subscriber 1020 has no house number, so its entry ends in a blank.
    exec("INSERT INTO subs (id, name, city_id, street_id)"
         " WITH RECURSIVE q(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM q WHERE n < 20)"
         " SELECT 1000 + n, CONCAT('Új ', n), 1, 1 FROM q");
    for (int i = 1; i <= 20; ++i) {
        clock_.set(clock_.now().addSecs(1));
        ASSERT_TRUE(touchHistory(db(), QStringLiteral("kiss"), 1000 + i, clock_));
    }
    entries = historyEntries(db(), QStringLiteral("kiss"));
    ASSERT_EQ(entries->size(), kHistorySize);
    EXPECT_EQ(entries->first(), QStringLiteral(" 1020 - Új 20; Kecskemét, Fő utca "));
    // The id is the text before " - ", with the leading blanks dropped; six digits work as well.
    EXPECT_EQ(historyEntryId(QStringLiteral("123456 - X; Y, Z 1")), QStringLiteral("123456"));
}

// Each insert adds to the rows before it. Only the unresolved error turns the answer true, since a
// warning with a resolver does not count.
TEST_F(DeskSearch, AlertsAreOpenEventsOfOtherTypes) {
    EXPECT_EQ(hasOpenAlerts(db()), false);
    exec("INSERT INTO system_events (modul, msg, `type`) VALUES ('x', 'a', 'default'), ('x', 'b', 'hidden')");
    EXPECT_EQ(hasOpenAlerts(db()), false);
    exec("INSERT INTO system_events (modul, msg, `type`, resolver) VALUES ('x', 'c', 'warning', 'kiss')");
    EXPECT_EQ(hasOpenAlerts(db()), false);
    exec("INSERT INTO system_events (modul, msg, `type`) VALUES ('x', 'd', 'error')");
    EXPECT_EQ(hasOpenAlerts(db()), true);
}

// The outer result reports the query and the inner optional reports the subscriber. An unknown
// number gives success with no subscriber.
TEST_F(DeskSearch, InvoiceNumbersLeadToTheirSubscriber) {
    const auto found = subscriberOfDocument(db(), QStringLiteral("B1"));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, 1);
    const auto none = subscriberOfDocument(db(), QStringLiteral("NINCS"));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    // A failed read is an error with the server's reason, never "no such number".
    exec("RENAME TABLE invoices TO invoices_away");
    const auto failed = subscriberOfDocument(db(), QStringLiteral("B1"));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("invoices' doesn't exist")));
    exec("RENAME TABLE invoices_away TO invoices");
}

// STATUSCSEREL as the desk runs it: what it tells is shown; true when the
// status changed.
bool changeStatus(db::Database& db, core::Prompter& prompter, qint64 id, QChar letter,
                  const QString& account) {
    const auto changed = STATUSCSEREL(db, id, letter, account);
    core::show(prompter, changed);
    // A failed call also returns false.
    return changed && changed->value;
}

// Subscriber 2's recovery row is atadva, which blocks the change to A: one message, and the status
// stays S. Subscriber 6's row is behajtva and blocks nothing.
TEST_F(DeskSearch, ActivationWaitsForTheRecoveryCaseAndWarnsOfSharedAccounts) {
    exec("INSERT INTO recuperations (sub_id, status) VALUES (2, 'atadva'), (6, 'behajtva')");
    EXPECT_FALSE(changeStatus(db(), prompter(), 2, u'A', QString()));
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen().at(0).text,
              QStringLiteral("Figyelem! Az ügyfélhez tartoik aktív behajtás bejegyzés! Ameddig az nincs "
                             "lerendezve (pl.: behajtva sátuszra állítva), addig az ügyfél rekord nem "
                             "állítható Aktív státuszra!"));
    EXPECT_EQ(prompter().seen().at(0).title, QStringLiteral("* * * Nem történt módosítás! * * *"));
    EXPECT_EQ(db().SQL(u"SELECT aktiv FROM subs WHERE id = 2").value(1, 1).toString(), QStringLiteral("S"));
    // Another status than A is not guarded.
    EXPECT_TRUE(changeStatus(db(), prompter(), 2, u'M', QString()));
    EXPECT_EQ(db().SQL(u"SELECT aktiv FROM subs WHERE id = 2").value(1, 1).toString(), QStringLiteral("M"));

    // Subscriber 6 shares its account with subscriber 1, so the change warns and names 1. The same
    // text is written as a warning event against subscriber 6 under the module StatusCserel(fg).
    prompter().clear();
    EXPECT_TRUE(changeStatus(db(), prompter(), 6, u'A', QStringLiteral("11111111-22222222")));
    const QString warning = QStringLiteral(
        "Ellenőrzés: Státusz A-ra váltáskor. Az előfizető bankszámlaszámával megegyező számlaszámok "
        "a következő ügyfeleknél fordulnak elő: 1. Kérem ellenőrizze, hogy így helyes-e.");
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen().at(0).text, warning);
    const db::ResultSet logged =
        db().SQL(u"SELECT modul, msg, sub_id, `type` FROM system_events ORDER BY id DESC LIMIT 1");
    EXPECT_EQ(logged.value(1, 1).toString(), QStringLiteral("StatusCserel(fg)"));
    EXPECT_EQ(logged.value(1, 2).toString(), warning);
    EXPECT_EQ(logged.value(1, 3).toString(), QStringLiteral("6"));
    EXPECT_EQ(logged.value(1, 4).toString(), QStringLiteral("warning"));
    // A short account number is not compared.
    prompter().clear();
    EXPECT_TRUE(changeStatus(db(), prompter(), 7, u'A', QStringLiteral("11111111")));
    EXPECT_TRUE(prompter().seen().isEmpty());
}

}  // namespace
