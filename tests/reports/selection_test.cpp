/*
 * Checks selectSubscribers, which finds subscribers by type, town, status and arrears, orders them
 * and hands the rows in chunks to a callback. The helper joins the chunks, so the expected id
 * lists also show that the order holds when rows come one or two at a time. The arrears cases
 * compare each row's balance parts with ledger::EGYENLEG for the same date.
 */
#include "reports/lists/selection.h"
#include "ledger/balance.h"
#include "lists_fixture.h"

using namespace tarvo;
using reports::SubscriberFilter;
using Status = core::SubscriberStatus;

namespace {

const QList<Status> kAll{Status::Active, Status::Suspended, Status::Terminated, Status::Barred};

class Selection : public test::ListsFixture {
protected:
    // Collects every chunk in arrival order.
    QList<reports::SelectedSubscriber> select(const SubscriberFilter& f, int chunk = 2000) {
        QList<reports::SelectedSubscriber> out;
        const auto n = reports::selectSubscribers(
            db(), f, QDate(2026, 12, 13), [&](const auto& rows) { out += rows; }, chunk);
        EXPECT_TRUE(n) << (n ? "" : n.error().message.toStdString());
        return out;
    }
    QList<qint64> ids(const SubscriberFilter& f, int chunk = 2000) {
        QList<qint64> out;
        for (const auto& s : select(f, chunk)) {
            out.append(s.id.value());
        }
        return out;
    }
};

}  // namespace

TEST_F(Selection, TypeTownAndStatusConditionsWithTheTownComparedAsWritten) {
    struct Case {
        const char* what;
        QString type, town;
        QList<Status> statuses;
        QList<qint64> expected;  // by address: town, street, house number padded
    };
    // In address order Ba_a sorts before Baja because '_' comes before 'j', then Kecskemét's Fő
    // utca (houses 2 and 10) comes before Kossuth tér. Searching Ba_a finds only Tóth, so the
    // underscore is not a wildcard. Active and barred gives 2, 1 and 5, so Varga's L counts as
    // Barred.
    const QList<Case> cases{
        {"every type and town", {}, {}, kAll, {4, 3, 2, 1, 5}},
        {"one type", QStringLiteral("Céges"), {}, kAll, {3}},
        {"a town named like a pattern", {}, QStringLiteral("Ba_a"), kAll, {4}},
        {"a town's own name", {}, QStringLiteral("Baja"), kAll, {3}},
        {"active and barred", {}, {}, {Status::Active, Status::Barred}, {2, 1, 5}},
    };
    for (const Case& c : cases) {
        SubscriberFilter f;
        f.type = c.type;
        f.town = c.town;
        f.statuses = c.statuses;
        EXPECT_EQ(ids(f), c.expected) << c.what;
    }
}

TEST_F(Selection, OrderByNameOrByAddressWithHouseNumbersPaddedAndTheSameAcrossChunks) {
    SubscriberFilter f;
    f.statuses = kAll;
    f.order = SubscriberFilter::Order::Name;
    EXPECT_EQ(ids(f), (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ids(f, 2), (QList<qint64>{1, 2, 3, 4, 5}));
    f.order = SubscriberFilter::Order::Address;
    // Kecskemét, Fő utca: house "2" before "10".
    EXPECT_EQ(ids(f, 1), (QList<qint64>{4, 3, 2, 1, 5}));
}

TEST_F(Selection, ArrearsRuleInForintsAndMonthsMatchesTheLedgerBalance) {
    struct Case {
        const char* what;
        SubscriberFilter::Unit unit;
        qint64 amount;
        std::optional<QDate> until;
        QList<qint64> expected;
    };
    // A forint amount is a threshold the debt must exceed: 3000 drops Kovács' 2050, and by
    // November 30 Szabó owes only 1000, under 2000.
    const QList<Case> cases{
        {"0 Ft: exactly the negative balances", SubscriberFilter::Unit::Forint, 0, {}, {3, 2, 1}},
        {"more than 3000 Ft", SubscriberFilter::Unit::Forint, 3000, {}, {3, 2}},
        {"up to November 30", SubscriberFilter::Unit::Forint, 2000, QDate(2026, 11, 30), {2, 1}},
        // Kovács owes 2050 of a 3000 fee, Nagy 4500 of 10000; Szabó has no
        // package lines, so any arrears pass.
        {"one month", SubscriberFilter::Unit::Month, 1, {}, {3}},
        {"zero months", SubscriberFilter::Unit::Month, 0, {}, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SubscriberFilter f;
        f.statuses = kAll;
        f.arrearsOnly = true;
        f.unit = c.unit;
        f.amount = core::Money::fromForint(c.amount);
        f.until = c.until;
        // For each selected row, the balance parts must equal the ledger's for the same until
        // date.
        const auto rows = select(f);
        QList<qint64> got;
        for (const auto& s : rows) {
            got.append(s.id.value());
            const auto ledger = ledger::EGYENLEG(db(), s.id, c.until);
            ASSERT_TRUE(ledger);
            EXPECT_EQ(s.balance.balance, ledger->balance) << c.what << " " << s.id.value();
            EXPECT_EQ(s.balance.opening, ledger->opening);
            EXPECT_EQ(s.balance.invoiced, ledger->invoiced);
            EXPECT_EQ(s.balance.paid, ledger->paid);
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // Half a month of Kovács' fee is 1500: his 2050 passes, Nagy's 4500 of 5000 does not.
    SubscriberFilter half;
    half.statuses = kAll;
    half.arrearsOnly = true;
    half.unit = SubscriberFilter::Unit::Month;
    half.amount = core::Money::fromFiller(50);
    EXPECT_EQ(ids(half), (QList<qint64>{3, 1}));
}

TEST_F(Selection, ZeroBalancesLeftOutOnRequestAndNoStatusIsRefused) {
    SubscriberFilter f;
    f.statuses = kAll;
    f.skipZero = true;
    // Tóth's zero balance is dropped, and the order stays by address.
    EXPECT_EQ(ids(f), (QList<qint64>{3, 2, 1, 5}));
    const auto rows = select(f);
    // Varga has no rates, so no fee. Nagy's 10000 is two of product 2 at 5000; her expired KTV
    // rate is not added.
    EXPECT_EQ(rows.last().monthlyFee, core::Money());
    EXPECT_EQ(rows.at(1).monthlyFee, core::Money::fromForint(10000));

    SubscriberFilter none;
    const auto refused =
        reports::selectSubscribers(db(), none, QDate(2026, 12, 13), [](const auto&) {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              QStringLiteral("Legalább egy ügyfélstátuszt ki kell választani!"));
}
