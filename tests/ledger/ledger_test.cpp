/*
 * Tests the ledger counters (SZLASZAM, BIZSZAM, takeCounter) and the EGYENLEG balance against a
 * test database. Counters live in rendszer rows keyed by Azonositonev, and stored() lists their
 * Ertek values in Id order so each test can check what was written back. The counter tests cover a
 * missing or empty row, padded text, a rollback, duplicate keys, a damaged value, wrapping, and
 * two processes taking numbers at once. The balance tests check which invoices rows count, the
 * date limit, and that a failed read is an error rather than zero.
 */
#include "db/transaction.h"
#include "ledger/balance.h"
#include "ledger/counters.h"
#include "support/database_test.h"
#include "support/test_programs.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QSet>

using namespace tarvo;

namespace {

class Counters : public test::DatabaseTest {
protected:
    QStringList stored(const QString& key) {
        QStringList out;
        const db::ResultSet r =
            db().SQL(u"SELECT Ertek FROM rendszer WHERE Azonositonev = ? ORDER BY Id", {key});
        // ResultSet rows and columns are counted from 1 here, so the loop runs from 1 to size()
        // inclusive.
        for (qsizetype i = 1; i <= r.size(); ++i) {
            out.append(r.value(i, 1).toString());
        }
        return out;
    }
};

}  // namespace

TEST_F(Counters, EmptyOrMissingCounterStartsAtOneAndStaysPlainDecimal) {
    // With no SzamlaSzam row, the first call creates one and hands out 1. Only one row exists
    // afterwards.
    EXPECT_EQ(ledger::SZLASZAM(db()).value(), QStringLiteral("1"));  // no row yet: created
    EXPECT_EQ(ledger::SZLASZAM(db()).value(), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("SzamlaSzam")), QStringList{QStringLiteral("2")});

    // An empty Ertek counts as 0, so the first number is 1.
    db().SQL(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'BizSzam', '')");
    EXPECT_EQ(ledger::BIZSZAM(db()).value(), QStringLiteral("1"));
    // " 0099 " is read as 99 once trimmed. The next number, 100, is stored back as plain "100"
    // without padding or spaces.
    db().SQL(u"UPDATE rendszer SET Ertek = ' 0099 ' WHERE Azonositonev = 'BizSzam'");
    EXPECT_EQ(ledger::BIZSZAM(db()).value(), QStringLiteral("100"));
    EXPECT_EQ(stored(QStringLiteral("BizSzam")), QStringList{QStringLiteral("100")});
}

TEST_F(Counters, ANumberTakenInsideADocumentThatRollsBackIsGivenBack) {
    QString number;
    // The counter update runs inside the same transaction as the header insert. When the lambda
    // fails, both are rolled back.
    const auto written = db::withTransaction(db(), [&]() -> core::Result<void> {
        auto taken = ledger::SZLASZAM(db());
        if (!taken) {
            return std::unexpected(taken.error());
        }
        number = *taken;
        const auto header = db().query(
            u"INSERT INTO invoiceheaders (sub_id, bizszam, finished) VALUES (1, ?, 0)", {number});
        if (!header) {
            return std::unexpected(header.error());
        }
        // A later step of the document fails: all of it goes.
        return core::fail(QStringLiteral("A tétel nem menthető."));
    });
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, QStringLiteral("A tétel nem menthető."));
    EXPECT_EQ(number, QStringLiteral("1"));
    // The counter row was created inside the transaction, so no row remains, and the next call
    // starts at 1 again.
    EXPECT_TRUE(stored(QStringLiteral("SzamlaSzam")).isEmpty());
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM invoiceheaders").value(1, 1).toInt(), 0);
    EXPECT_EQ(ledger::SZLASZAM(db()).value(), QStringLiteral("1"));
}

TEST_F(Counters, DuplicateKeysUseTheRowWithTheHighestId) {
    // Ids rise in insert order. Among the Csoport 1 rows, '500' has the higher Id, so the numbers
    // are 501 and 502. The '900' row and the Csoport 2 row are left as they were.
    db().SQL(
        u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES "
        u"(1, 'SzamlaSzam', '900'), (1, 'SzamlaSzam', '500'), (2, 'SzamlaSzam', '7000')");
    EXPECT_EQ(ledger::SZLASZAM(db()).value(), QStringLiteral("501"));
    EXPECT_EQ(ledger::SZLASZAM(db()).value(), QStringLiteral("502"));
    EXPECT_EQ(stored(QStringLiteral("SzamlaSzam")),
              (QStringList{QStringLiteral("900"), QStringLiteral("502"), QStringLiteral("7000")}));
}

TEST_F(Counters, DamagedCounterIsReportedAndLeftAlone) {
    db().SQL(
        u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'SzamlaSzam', '12a')");
    const auto taken = ledger::SZLASZAM(db());
    ASSERT_FALSE(taken.has_value());
    EXPECT_EQ(taken.error().message, QStringLiteral("Hibás sorszámláló érték: SzamlaSzam"));
    EXPECT_EQ(stored(QStringLiteral("SzamlaSzam")), QStringList{QStringLiteral("12a")});
}

TEST_F(Counters, EmergencyRequestIdsWrapAfter99999InAnyGroup) {
    db().SQL(
        u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (5, 'KSA_req_id', '99998')");
    // The stored value is the id to use; from 99999 the next one is 1.
    const auto advance = [](qint64 v) {
        return (v >= 99999 ? 0 : v) + 1;
    };
    // Traced through advance: 99998 gives 99999, 99999 gives 1, and 1 gives 2. The row is in
    // Csoport 5, yet takeCounter still finds it.
    const qint64 expected[][2] = {{99998, 99999}, {99999, 1}, {1, 2}};
    for (const auto& e : expected) {
        const auto t = ledger::takeCounter(db(), ledger::kEmergencyRequestCounter, advance);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->before, e[0]);
        EXPECT_EQ(t->after, e[1]);
    }
}

TEST_F(Counters, TwoWorkstationsNeverShareANumber) {
    // Both processes start from one empty counter row.
    db().SQL(
        u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (1, 'SzamlaSzam', '', "
        u"'')");
    QProcess a, b;
    // Through two nodes when the tests run on a cluster.
    a.start(tarvo::test::testProgram("TARVO_COUNTER_TAKER"),
            {test::testNode(1).socket, databaseName(), QStringLiteral("500")});
    b.start(tarvo::test::testProgram("TARVO_COUNTER_TAKER"),
            {test::testNode(2).socket, databaseName(), QStringLiteral("500")});
    ASSERT_TRUE(a.waitForFinished(300000));
    ASSERT_TRUE(b.waitForFinished(300000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    const QStringList numbers =
        QString::fromLatin1(a.readAllStandardOutput() + b.readAllStandardOutput())
            .split(u'\n', Qt::SkipEmptyParts);
    // 1000 distinct numbers from 1 to 1000 means no number was given twice and none was skipped.
    ASSERT_EQ(numbers.size(), 1000);
    QSet<int> seen;
    for (const QString& n : numbers) {
        seen.insert(n.toInt());
    }
    EXPECT_EQ(seen.size(), 1000);  // all distinct
    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 1);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 1000);  // none missing
    EXPECT_EQ(stored(QStringLiteral("SzamlaSzam")), QStringList{QStringLiteral("1000")});
}

namespace {
class Balances : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Subscriber 1 opens at 1000. SZ2 is cancelled ('F') and Z1 has jel 'Z', so neither
        // counts.
        db().SQL(u"INSERT INTO subs (id, name, nyitoft) VALUES (1, 'Alma Anna', 1000), (7, 'Gál Géza', 0)");
        db().SQL(u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, storno) VALUES"
                 u" (1, 'SZ1', '2026-11-05', 1, 3000, 'S', ' '), (1, 'B1', '2026-11-20', 1, 1500, 'B', ' '),"
                 u" (1, 'SZ2', '2026-12-05', 1, 999, 'S', 'F'), (1, 'Z1', '2026-12-06', 1, 50, 'Z', ' ')");
        ASSERT_FALSE(db().LSQLERROR());
    }
};
}  // namespace

TEST_F(Balances, CountLiveInvoiceLinesAndPaymentsOnly) {
    auto b = ledger::EGYENLEG(db(), 1);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->opening, core::Money::fromForint(1000));
    EXPECT_EQ(b->invoiced, core::Money::fromForint(3000));
    EXPECT_EQ(b->paid, core::Money::fromForint(1500));
    // 1000 + 1500 paid − 3000 invoiced = −500.
    EXPECT_EQ(b->balance, core::Money::fromForint(-500));
    // Up to a day: the payment of 20 November is not yet there.
    b = ledger::EGYENLEG(db(), 1, QDate(2026, 11, 10));
    // Before 20 November only the opening and SZ1 count: 1000 − 3000 = −2000.
    EXPECT_EQ(b->balance, core::Money::fromForint(-2000));
    // Fractional quantities and an unknown subscriber.
    db().SQL(u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel) VALUES (7, 'SZ9', '2026-12-01', 2.5, 10.01, 'S')");
    // 2.5 × 10.01 = 25.025, which becomes 25.03, so the balance is −2503 filler.
    EXPECT_EQ(ledger::EGYENLEG(db(), 7)->balance, core::Money::fromFiller(-2503));
    // An unknown subscriber has a zero balance rather than an error.
    EXPECT_EQ(ledger::EGYENLEG(db(), 999)->balance, core::Money());
}

TEST_F(Balances, AFailedReadIsAnErrorWithTheServersReasonNeverAZeroBalance) {
    // Renaming the table makes the read fail on the server. The error carries the "Egyenleg SQL
    // hiba: " prefix followed by the server's own text.
    db().SQL(u"RENAME TABLE invoices TO invoices_el");
    const auto b = ledger::EGYENLEG(db(), 1);
    ASSERT_FALSE(b.has_value());
    EXPECT_TRUE(b.error().message.startsWith(QStringLiteral("Egyenleg SQL hiba: ")));
    EXPECT_TRUE(b.error().message.contains(QStringLiteral("invoices' doesn't exist")))
        << b.error().message.toStdString();
}
