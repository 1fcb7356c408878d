/*
 * Tests the booking path for bank deposits: deposit reference encoding and decoding, the rules
 * that find a subscriber id in a raw bank line, auto-identification of the Work list, and saving
 * that list into invoices. Each fixture test first seeds subscribers, then inserts raw deposit
 * lines with addDeposit. It then calls identified(), which loads the Work list and runs
 * auto-identification, and save(), which calls SAVENEWBANKDEPOSITS. Results are checked through
 * the returned WorkRow fields, the SaveReport counts and message, and direct SQL on bank_deposits,
 * invoices and system_events. Work list rows come back in deposit insertion order, and the case
 * tables rely on that.
 */
#include "banking/booking.h"
#include "banking/deposits.h"
#include "banking/record_builder.h"
#include "banking/reference.h"
#include "banking/worklist.h"
#include "support/database_test.h"

#include <gtest/gtest.h>
#include <QFile>
#include <thread>

using namespace tarvo;
namespace bank = tarvo::test::bank;

namespace {

// Value date given to every generated statement line; booked invoices and deposit dates derive
// from it.
const QDate kDay(2015, 3, 2);

// An encoded reference is "IDS", one check digit, then the id zero-padded to six digits; ids 1 and
// 12345 get different check digits.
TEST(DepositReference, EncodesAndDecodesWithTheCheckDigit) {
    EXPECT_EQ(banking::ENCODEBANKDEPOSITID(1), QStringLiteral("IDS3000001"));
    EXPECT_EQ(banking::ENCODEBANKDEPOSITID(12345), QStringLiteral("IDS1012345"));
    struct Case {
        const char* reference;
        const char* decoded;
    };
    // Decoding gives the id as text, "error" for a wrong check digit, length, prefix, case or
    // non-digit, and an empty string for the all-zero reference.
    for (const Case c : {Case{"IDS3000001", "1"}, Case{"IDS1012345", "12345"}, Case{"IDS2012345", "error"},
                         Case{"IDS0000000", ""}, Case{"IDS101234", "error"}, Case{"IDX1012345", "error"},
                         Case{"ids1012345", "error"}, Case{"IDS1012A45", "error"}}) {
        EXPECT_EQ(banking::DECODEBANKDEPOSITID(QString::fromUtf8(c.reference)), QString::fromUtf8(c.decoded))
            << c.reference;
    }
    // Round trip over small, five-digit and six-digit ids, up to the largest id that fits in six
    // digits.
    for (const qint64 id : {7LL, 99999LL, 123456LL, 999999LL}) {
        EXPECT_EQ(banking::DECODEBANKDEPOSITID(banking::ENCODEBANKDEPOSITID(id)), QString::number(id));
    }
}

// GETIDSFROMCSVRECORD looks only for an "IDS" reference and GETIDFROMCSVRECORD only for the looser
// "ID" plus six digits rule, so each case states both results.
TEST(DepositReference, FindsTheReferenceAndTheIdRuleInALine) {
    struct Case {
        const char* line;
        const char* ids;
        const char* id;
    };
    const Case cases[] = {
        {"  befizetes IDS1012345 koszonom", "12345", ""},
        {"IDS2012345", "error", ""},        // fails the check; after "ID" stands "S"
        {"ids1012345", "", ""},             // "IDS" is looked up in its case
        {"szamla ID012345 dij", "", "12345"},
        {"szamla id012345", "", "12345"},   // the "ID" rule reads upper case
        {"ID0123456", "", ""},              // a seventh digit
        {"ID000000", "", ""},
        {"VIDEO ID001234", "", "1234"},     // the last "ID" when the first is no reference
        {"VIDEO ID101234", "", ""},         // the last "ID" must be followed by 0
        {"ID123456", "", "123456"},         // the only "ID": I, D and digits
        {"ID12345X", "", ""},
        {"nincs azonosito", "", ""},
    };
    // The line itself is streamed on failure so a broken case can be told apart in the output.
    for (const Case& c : cases) {
        EXPECT_EQ(banking::GETIDSFROMCSVRECORD(QString::fromUtf8(c.line)), QString::fromUtf8(c.ids)) << c.line;
        EXPECT_EQ(banking::GETIDFROMCSVRECORD(QString::fromUtf8(c.line)), QString::fromUtf8(c.id)) << c.line;
    }
}

// Fixture over a fresh test database, with helpers that build statement lines, identify the Work
// list, save it and read single values.
class WorkListTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // Subscriber 12345 has a full address; its caption is kKovacs, the format the identified
        // rows are compared against.
        bank::addSubscriber(db(), {12345, QStringLiteral("Kovács Árpád"), QStringLiteral("Mohács"),
                                   QStringLiteral("Kossuth utca"), QStringLiteral("12"), QStringLiteral("A"),
                                   QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("")});
        // Subscriber 1234 is reached only through the "ID" rule in a line that also holds "VIDEO".
        bank::addSubscriber(db(), {1234, QStringLiteral("Videó Béla")});
        bank::addSubscriber(db(), {123, QStringLiteral("Szabó Éva"), QStringLiteral("Pécs"),
                                   QStringLiteral("Fő tér"), QStringLiteral("3")});
        // A subscriber whose name is only blanks is treated as missing, so ID000777 and cheque
        // payer 777 come out unknown.
        bank::addSubscriber(db(), {777, QStringLiteral("  ")});
    }

    // Builds a statement line on a fixed account: a positive amount fills the credit value date
    // with kDay, a negative one fills the debit value date, so addDeposit reads the date from the
    // matching field.
    QString stm(qint64 forint, const QString& remittance, const QString& name = QStringLiteral("Befizető")) {
        return bank::stmLine({QStringLiteral("OTP000000000001"), forint, forint < 0 ? QDate() : kDay,
                              forint < 0 ? kDay : QDate(), name, remittance})
            .text();
    }

    QList<banking::WorkRow> identified() {
        // loadWorkList returns the rows still waiting for booking; saved rows drop out of it.
        auto rows = banking::loadWorkList(db());
        EXPECT_TRUE(rows.has_value());
        // The processing date given here becomes the date of direct debit rows whose bank sent no
        // response.
        EXPECT_TRUE(banking::TRYAUTOIDENTIFYNEWBANKDEPOSITS(db(), *rows, QDate(2015, 3, 20)).has_value());
        return *rows;
    }

    // The picker date defaults to the same processing date that identified() uses; NoProgress
    // discards the progress reports.
    banking::SaveReport save(const QList<banking::WorkRow>& rows, const QDate& picker = QDate(2015, 3, 20)) {
        // The clerk name given here is written as creator on rows the clerk decided, while
        // auto-identified rows get "auto".
        banking::SaveContext c{db(), log(), clock_, QStringLiteral("kata"), picker};
        core::NoProgress progress;
        return banking::SAVENEWBANKDEPOSITS(c, rows, progress);
    }

    // Returns the first cell of the first row, using the 1-based indices of the result type, or a
    // placeholder string when the query returns no row.
    QString one(QStringView sql, const db::Params& params = {}) {
        const auto r = db().query(sql, params);
        EXPECT_TRUE(r.has_value()) << sql.toString().toStdString();
        return r && r->size() > 0 ? r->value(1, 1).toString() : QStringLiteral("<nincs>");
    }
};

// The trailing blank and the empty district part belong to the caption format.
const QString kKovacs = QStringLiteral("Kovács Árpád: Mohács, Kossuth utca 12. /A, 2. 5/ (. kerület) ");

TEST_F(WorkListTest, StatementRuleRecordsWhichRuleDecidedAndWhy) {
    struct Case {
        QString remittance;
        qint64 forint;
        QString storedStatus;
        QString id, caption, amount, date, status, reason;
    };
    // Every decision of a statement row starts with this rule name, followed by the reason checked
    // per case.
    const QString rule = QStringLiteral("BANKPREPROCESS_BOROTATKSZ: ");
    // The stored status of a deposit wins over the identification: already_payed and storno rows
    // keep that status, storno also adds a note to the reason. A negative amount or "KAMAT" in the
    // line overrides an id found in the same line.
    const Case cases[] = {
        {"IDS1012345", 4500, "new", "12345", kKovacs, "4500", "2015.03.02.", "identified", "hivatkozás IDS1012345"},
        {"IDS2012345", 4500, "new", "????", "* * * AZONOSÍTÁS SZÜKSÉGES!! * * *", "4500", "2015.03.02.", "unknown",
         "nincs azonosító a sorban"},
        {"VIDEO ID001234", 100, "new", "1234", "Videó Béla: Mohács, Kossuth utca 12. /, . / (. kerület) ", "100",
         "2015.03.02.", "identified", "ID szabály: ID001234"},
        {"ID000777", 100, "new", "????", "* * * AZONOSÍTÁS SZÜKSÉGES!! * * *", "100", "2015.03.02.", "unknown",
         "ID szabály: ID000777, de nincs ilyen előfizető"},
        {"IDS1012345", 4500, "already_payed", "12345", kKovacs, "4500", "2015.03.02.", "already_payed",
         "hivatkozás IDS1012345"},
        {"IDS1012345", 4500, "storno", "12345", kKovacs, "4500", "2015.03.02.", "storno",
         "hivatkozás IDS1012345; sztornózott befizetés"},
        {"Kifizetés", -500, "new", "----", "-- KIFIZETÉS, UTALÁS --", "-500", "2015.03.02.", "payment",
         "nincs azonosító a sorban; terhelés (- előjel)"},
        {"kamat jóváírás ID012345", 37, "new", "----", "-- KAMAT --", "37", "2015.03.02.", "etc",
         "ID szabály: ID012345; KAMAT a sorban"},
    };
    for (const Case& c : cases) {
        // Bank 12 is the statement source, so addDeposit derives amount and date from the line.
        bank::addDeposit(db(), {12, stm(c.forint, c.remittance), c.storedStatus});
    }
    const auto rows = identified();
    // One Work row per deposit, in insertion order, so row i is compared with case i.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        const banking::WorkRow& r = rows[i];
        SCOPED_TRACE(c.remittance.toStdString());
        EXPECT_EQ(r.subId, c.id);
        EXPECT_EQ(r.caption, c.caption);
        EXPECT_EQ(r.amount, c.amount);
        EXPECT_EQ(r.date, c.date);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.decision(), rule + c.reason);
    }
}

TEST_F(WorkListTest, DirectDebitAndChequeRules) {
    // Only response code "00" carries a second date; rejected and missing responses get none.
    const auto dd = [](const QString& code, int subscriber) {
        return bank::ddLine({1, 2500, code, QDate(2015, 3, 4), code == u"00" ? QDate(2015, 3, 5) : QDate(),
                             subscriber})
            .text();
    };
    // Banks 11 and 13 are both direct debit sources and bank 14 is the cheque source; the rules
    // and decisions do not depend on which of 11 or 13 is used.
    bank::addDeposit(db(), {11, dd(QStringLiteral("00"), 123)});
    bank::addDeposit(db(), {13, dd(QStringLiteral("51"), 123)});
    bank::addDeposit(db(), {11, dd(QStringLiteral("NO"), 123)});
    // Customer number 456 has no subscriber, so this row gets no id and no date.
    bank::addDeposit(db(), {13, dd(QStringLiteral("00"), 456)});
    // A stored already_payed status survives identification even for a valid response code.
    bank::addDeposit(db(), {11, dd(QStringLiteral("00"), 123), QStringLiteral("already_payed")});
    bank::addDeposit(db(), {14, bank::chequeLine({12345, 4321, QDate(2015, 3, 6), QStringLiteral("P1")}).text(),
                            QStringLiteral("storno")});
    bank::addDeposit(db(), {14, bank::chequeLine({777, 1000, QDate(2015, 3, 6), QStringLiteral("P2")}).text()});
    const auto rows = identified();
    ASSERT_EQ(rows.size(), 7);
    const QString szabo = QStringLiteral("Szabó Éva Pécs Fő tér 3");
    struct Want {
        QString id, caption, amount, date, status, decision;
    };
    // Rejected codes set the amount to 0 and append the error text to the caption. Code "NO" takes
    // the processing date instead of the line's date.
    const Want want[] = {
        {"123", szabo, "2500", "2015.03.04.", "ugiro",
         "BANKPREPROCESS_UGIRODORVANY: ügyfélszám 000123; válaszkód 00"},
        {"123", szabo + " [HIBA: 51 Nincs felhatalmazás]", "0", "2015.03.04.", "ugerror-51",
         "BANKPREPROCESS_UGIRODORVANY: ügyfélszám 000123; válaszkód 51"},
        {"123", szabo + " [HIBA: NO Banktól nem érkezett válasz (Dátum: helyi feldolgozás dátum)]", "0",
         "2015.03.20", "ugerror-NO", "BANKPREPROCESS_UGIRODORVANY: ügyfélszám 000123; válaszkód NO"},
        {"----", "ISMERETLEN: ID000456        ", "2500", "----", "ugiro",
         "BANKPREPROCESS_UGIRODORVANY: ismeretlen ügyfélszám 000456; válaszkód 00"},
        {"123", szabo, "2500", "2015.03.04.", "already_payed",
         "BANKPREPROCESS_UGIRODORVANY: ügyfélszám 000123; válaszkód 00"},
        {"12345", kKovacs, "4321", "2015.03.06", "identified",
         "BANKPREPROCESS_SARGACSEKK: befizető azonosító " + bank::payerId(12345)},
        {"????", "* * * AZONOSÍTÁS SZÜKSÉGES!! * * *", "1000", "2015.03.06", "unknown",
         "BANKPREPROCESS_SARGACSEKK: befizető azonosító " + bank::payerId(777) + ", de nincs ilyen előfizető"},
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].subId, want[i].id);
        EXPECT_EQ(rows[i].caption, want[i].caption);
        EXPECT_EQ(rows[i].amount, want[i].amount);
        EXPECT_EQ(rows[i].date, want[i].date);
        EXPECT_EQ(rows[i].status, want[i].status);
        EXPECT_EQ(rows[i].decision(), want[i].decision);
    }
    EXPECT_FALSE(banking::isBookable(rows[3]));  // no subscriber, no date
}

// The last row is a debit on the statement, so it is stored as a payment but not booked.
TEST_F(WorkListTest, SaveBooksEachSourceWithItsTypeAndStoresTheDeposit) {
    bank::addDeposit(db(), {12, stm(4500, "IDS1012345")});
    bank::addDeposit(db(), {2, stm(3000, "ID000123")});
    bank::addDeposit(db(), {13, bank::ddLine({1, 2500, "00", QDate(2015, 3, 4), QDate(2015, 3, 5), 123}).text()});
    bank::addDeposit(db(), {14, bank::chequeLine({12345, 4321, QDate(2015, 3, 6), "P1"}).text()});
    bank::addDeposit(db(), {12, stm(-500, "Kifizetés")});
    const auto rows = identified();
    const banking::SaveReport report = save(rows);
    // Four booked and one stored, and the report message opens with the booked count.
    EXPECT_EQ(report.count(banking::SaveOutcome::Kind::Booked), 4);
    EXPECT_EQ(report.count(banking::SaveOutcome::Kind::Stored), 1);
    EXPECT_TRUE(report.message().startsWith(QStringLiteral("Mentés és befizetés KÉSZ!\n\nBefizetésként könyvelve: 4")));

    // Joins each deposit to the invoice it produced and returns 13 columns. These are invoice
    // subscriber, date, total, note, type, mark, no storno, shared voucher number, deposit status,
    // creator, insert date, deposit amount and a recorded decider.
    const auto payments = db().query(
        u"SELECT i.sub_id, DATE_FORMAT(i.datum, '%Y.%m.%d'), CAST(i.db * i.ft AS SIGNED), i.megj, i.tipus, i.jel, "
        u"i.storno = ' ', i.biz = d.biz, d.status, d.creator, d.invoice_insert_date = '2026-12-13', "
        u"CAST(d.amount AS SIGNED), d.decided_by IS NOT NULL "
        u"FROM bank_deposits d JOIN invoices i ON i.id = d.invoice_id ORDER BY d.id");
    ASSERT_TRUE(payments.has_value());
    ASSERT_EQ(payments->size(), 4);
    // Each source writes its own note and type code; only the direct debit row is credited to the
    // clerk, because its status is ugiro rather than identified.
    const QStringList want[] = {
        {"12345", "2015.03.02", "4500", "OTP", "OTP", "B", "1", "1", "identified", "auto", "1", "4500", "1"},
        {"123", "2015.03.02", "3000", "DORVÁNYI TKSZ", "DORVÁN", "B", "1", "1", "identified", "auto", "1", "3000", "1"},
        {"123", "2015.03.04", "2500", "UGIRO OTP", "UGROTP", "B", "1", "1", "ugiro", "kata", "1", "2500", "1"},
        {"12345", "2015.03.06", "4321", "SÁRGA CSEKK", "SCSEKK", "B", "1", "1", "identified", "auto", "1", "4321", "1"},
    };
    // Result rows and columns are 1-based, so want is indexed with i - 1.
    for (qsizetype i = 1; i <= payments->size(); ++i) {
        QStringList got;
        for (int c = 1; c <= 13; ++c) {
            got.append(payments->value(i, c).toString());
        }
        EXPECT_EQ(got, want[i - 1]);
    }
    // Every booked invoice gets its own voucher number.
    EXPECT_EQ(one(u"SELECT COUNT(DISTINCT biz) FROM invoices"), QStringLiteral("4"));
    // The debit row keeps its negative amount, has no invoice and is credited to the clerk.
    EXPECT_EQ(one(u"SELECT CONCAT(status, '|', CAST(amount AS SIGNED), '|', invoice_id IS NULL, '|', creator) "
                  u"FROM bank_deposits WHERE bank_id = 12 AND amount < 0"),
              QStringLiteral("payment|-500|1|kata"));
    // The session variable @csoportos reads back as NULL after the save.
    EXPECT_EQ(one(u"SELECT @csoportos"), QString());
    // Saved rows leave the Work list.
    EXPECT_EQ(banking::loadWorkList(db())->size(), 0);
}

TEST_F(WorkListTest, DuplicatesWaitForADecisionAndTheDecisionsAreKept) {
    // An existing uncancelled payment for the same subscriber, day and amount makes the new
    // deposit a duplicate.
    bank::addPayment(db(), 12345, kDay, 4500);
    // A payment in the archive table counts as a duplicate as well.
    bank::addPayment(db(), 123, kDay, 3000, QStringLiteral(" "), QStringLiteral("invoices_archive"));
    bank::addPayment(db(), 1234, kDay, 100, QStringLiteral("F"));  // cancelled: no duplicate
    const qint64 a = bank::addDeposit(db(), {12, stm(4500, "IDS1012345")});
    const qint64 b = bank::addDeposit(db(), {12, stm(3000, "ID000123")});
    const qint64 c = bank::addDeposit(db(), {12, stm(100, "ID001234")});
    // Duplicates are not booked; their deposits are marked already_payed and come back to the Work
    // list.
    auto report = save(identified());
    EXPECT_EQ(report.count(banking::SaveOutcome::Kind::AlreadyPaid), 2);
    EXPECT_EQ(report.count(banking::SaveOutcome::Kind::Booked), 1);
    EXPECT_EQ(bank::depositField(db(), a, "status"), QStringLiteral("already_payed"));
    EXPECT_EQ(bank::depositField(db(), b, "status"), QStringLiteral("already_payed"));
    EXPECT_EQ(bank::depositField(db(), c, "status"), QStringLiteral("identified"));

    // Back in the Work list: one booked anyway, one not at all.
    auto rows = identified();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].status, QStringLiteral("already_payed"));
    // The OK choice returns the new status for the row, and this test reads the deposit's stored
    // status only after the next save.
    rows[0].status = *banking::ONCLICK_ALREADYPAYEDBUT_OK(db(), rows[0]);
    // The NO choice writes already_payed_but_no to the deposit at once, so the row's storedStatus
    // is updated to match before the save.
    rows[1].status = *banking::ONCLICK_ALREADYPAYEDBUT_NO(db(), rows[1]);
    EXPECT_EQ(rows[0].status, QStringLiteral("already_payed_but_payin"));
    EXPECT_EQ(bank::depositField(db(), b, "status"), QStringLiteral("already_payed_but_no"));
    rows[1].storedStatus = QStringLiteral("already_payed_but_no");
    report = save(rows);
    EXPECT_EQ(report.count(banking::SaveOutcome::Kind::Booked), 1);
    EXPECT_EQ(bank::depositField(db(), a, "status"), QStringLiteral("already_payed_but_payin"));
    // The earlier payment and the new booking both exist for subscriber 12345.
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM invoices WHERE sub_id = 12345 AND jel = 'B'"), QStringLiteral("2"));
    EXPECT_EQ(bank::depositField(db(), b, "status"), QStringLiteral("already_payed_but_no"));
    // The declined duplicate stays unbooked; its earlier payment is in the archive table, not in
    // invoices.
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM invoices WHERE sub_id = 123"), QStringLiteral("0"));
}

// Three rejected direct debits: code 51 for a known customer, "NO" with no bank response, and code
// 02 for unknown customer 456.
TEST_F(WorkListTest, RejectedDirectDebitsAreStoredWithCommentAndEvent) {
    const qint64 a =
        bank::addDeposit(db(), {11, bank::ddLine({1, 2500, "51", QDate(2015, 3, 4), {}, 123}).text()});
    const qint64 b =
        bank::addDeposit(db(), {13, bank::ddLine({2, 2500, "NO", QDate(2015, 3, 4), {}, 123}).text()});
    const qint64 c =
        bank::addDeposit(db(), {13, bank::ddLine({3, 2500, "02", QDate(2015, 3, 4), {}, 456}).text()});
    save(identified(), QDate(2015, 3, 20));
    // A rejected row is stored with amount 0, no invoice and no voucher number, credited to the
    // clerk, with the caption plus the bracketed code as comment.
    EXPECT_EQ(one(u"SELECT CONCAT_WS('|', status, sub_id, CAST(amount AS SIGNED), deposit_date, "
                  u"invoice_id IS NULL, biz IS NULL, creator, comment) FROM bank_deposits WHERE id = ?",
                  {a}),
              QStringLiteral("ugerror-51|123|0|2015-03-04|1|1|kata|Szabó Éva Pécs Fő tér 3 [HIBA: 51 Nincs "
                             "felhatalmazás][51]"));
    // The "NO" row's deposit date is the picker date given to save(), not the line's date.
    EXPECT_EQ(one(u"SELECT CAST(deposit_date AS CHAR) FROM bank_deposits WHERE id = ?", {b}), QStringLiteral("2015-03-20"));
    // The unknown customer is stored with sub_id 0 and no date.
    EXPECT_EQ(one(u"SELECT CONCAT_WS('|', status, sub_id, deposit_date IS NULL) FROM bank_deposits WHERE id = ?",
                  {c}),
              QStringLiteral("ugerror-02|0|1"));
    const auto events = db().query(u"SELECT `date`, sub_id, modul, msg, `user` FROM system_events ORDER BY id");
    ASSERT_TRUE(events.has_value());
    // One event per rejected row of a known subscriber, so the unknown customer logs none.
    ASSERT_EQ(events->size(), 2);
    // Event dates are compared on the first ten characters, with dots changed to dashes.
    EXPECT_EQ(events->value(1, 1).toString().left(10).replace(u'.', u'-'), QStringLiteral("2015-03-04"));
    EXPECT_EQ(events->value(1, 3).toString(), QStringLiteral("CsopBefizNew"));
    EXPECT_EQ(events->value(1, 4).toString(), QStringLiteral("UGIRO HIBA: 51 Nincs felhatalmazás"));
    EXPECT_EQ(events->value(1, 5).toString(), QStringLiteral("kata"));
    EXPECT_EQ(events->value(2, 1).toString().left(10).replace(u'.', u'-'), QStringLiteral("2015-03-20"));
    EXPECT_EQ(events->value(2, 4).toString(),
              QStringLiteral("UGIRO HIBA: NO Banktól nem érkezett válasz (Dátum: helyi feldolgozás dátum)"));
}

// The cancelled old payment is linked to a storno deposit, so a manual decision on that deposit
// books it again rather than reusing the old invoice.
TEST_F(WorkListTest, ManualRowsFreezeTheCancelledPaymentOrReturnToTheWorkList) {
    const qint64 old = bank::addPayment(db(), 1234, kDay, 4500, QStringLiteral("F"));
    const qint64 cancelled =
        bank::addDeposit(db(), {12, stm(4500, "IDS1012345"), QStringLiteral("storno"), 1234, 4500, kDay, old});
    // An amount of zero, with no id in the line, comes out as an unidentified row.
    const qint64 broken = bank::addDeposit(db(), {12, stm(0, "senki")});
    auto rows = identified();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].status, QStringLiteral("storno"));
    // The clerk assigns subscriber 12345 by hand to both rows.
    for (banking::WorkRow& r : rows) {
        r.subId = QStringLiteral("12345");
        r.status = QStringLiteral("manual");
    }
    const banking::SaveReport report = save(rows);
    EXPECT_EQ(report.count(banking::SaveOutcome::Kind::Booked), 1);
    // The old cancelled invoice is marked frozen with the deposit id that replaced it.
    EXPECT_EQ(one(u"SELECT megj FROM invoices WHERE id = ?", {old}), QStringLiteral("Frozen: %1").arg(cancelled));
    EXPECT_EQ(one(u"SELECT CONCAT_WS('|', status, sub_id, creator) FROM bank_deposits WHERE id = ?", {cancelled}),
              QStringLiteral("manual|12345|kata"));
    // The deposit now points to a new invoice, not the old one.
    EXPECT_NE(bank::depositField(db(), cancelled, "invoice_id"), QString::number(old));
    // An amount of zero is never booked; the clerk's choice stays with it.
    EXPECT_EQ(one(u"SELECT CONCAT_WS('|', status, sub_id, invoice_id IS NULL) FROM bank_deposits WHERE id = ?",
                  {broken}),
              QStringLiteral("new|12345|1"));
    // The report lists the zero-amount row with its manual subscriber.
    EXPECT_TRUE(report.message().contains(QStringLiteral("#%1: kézi azonosítás 12345").arg(broken)));
    // The zero-amount row stays in the Work list, now shown with the subscriber the clerk chose.
    const auto again = identified();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].subId, QStringLiteral("12345"));
    EXPECT_EQ(again[0].caption, kKovacs);
}

TEST_F(WorkListTest, AFailingRowIsRolledBackAndTheRestIsBooked) {
    // The trigger makes every invoice insert for subscriber 123 fail, so only the second deposit's
    // booking fails.
    ASSERT_TRUE(db().query(u"CREATE TRIGGER t_fail BEFORE INSERT ON invoices FOR EACH ROW "
                           u"IF NEW.sub_id = 123 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'teszt hiba'; "
                           u"END IF")
                    .has_value());
    bank::addDeposit(db(), {12, stm(4500, "IDS1012345")});
    const qint64 failing = bank::addDeposit(db(), {12, stm(3000, "ID000123")});
    bank::addDeposit(db(), {12, stm(100, "ID001234")});
    const banking::SaveReport report = save(identified());
    EXPECT_EQ(report.count(banking::SaveOutcome::Kind::Booked), 2);
    EXPECT_EQ(report.count(banking::SaveOutcome::Kind::Refused), 1);
    // The refused row is listed under the refused count with its deposit id.
    EXPECT_TRUE(report.message().contains(QStringLiteral("Elutasítva: 1\n#%1: ").arg(failing)));
    // The failed row's deposit is left as it was: status new, no invoice and no voucher number.
    EXPECT_EQ(one(u"SELECT CONCAT_WS('|', status, invoice_id IS NULL, biz IS NULL) FROM bank_deposits WHERE id = ?",
                  {failing}),
              QStringLiteral("new|1|1"));
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM invoices"), QStringLiteral("2"));
    // The failure is written to the error log together with the deposit id.
    EXPECT_TRUE(readLog(QStringLiteral("CsopBefiz_ERROR.log")).contains(QStringLiteral("Deposit id: #%1").arg(failing)));
    // The numbers of the rolled-back row are given back: no gap.
    EXPECT_EQ(one(u"SELECT COUNT(DISTINCT biz) FROM invoices"), QStringLiteral("2"));
}

TEST_F(WorkListTest, MissingSubscriberIsLoggedAndSkipped) {
    // A line with no reference leaves the row without a subscriber id.
    const qint64 id = bank::addDeposit(db(), {12, stm(4500, "nincs")});
    auto rows = identified();
    // Forcing a booking status does not bypass the missing subscriber check.
    rows[0].status = QStringLiteral("already_payed_but_payin");
    const banking::SaveReport report = save(rows);
    EXPECT_EQ(report.count(banking::SaveOutcome::Kind::Refused), 1);
    EXPECT_TRUE(readLog(QStringLiteral("CsopBefiz_ERROR.log")).contains(QStringLiteral("Hiányzó sub_id. Deposit id: #%1").arg(id)));
    EXPECT_EQ(bank::depositField(db(), id, "status"), QStringLiteral("new"));
}

TEST_F(WorkListTest, TwoWorkstationsSavingTheSameListBookEachDepositOnce) {
    // The account field differs on each line, and so does the amount (100 + i), so each of the 30
    // lines is a distinct deposit.
    for (int i = 0; i < 30; ++i) {
        bank::addDeposit(db(), {12, bank::stmLine({QStringLiteral("OTP%1").arg(i, 12, 10, QLatin1Char('0')), 100 + i,
                                                   kDay, {}, QStringLiteral("X"), QStringLiteral("IDS1012345")})
                                       .text()});
    }
    const auto rows = identified();
    ASSERT_EQ(rows.size(), 30);
    // Each thread opens its own non-interactive connection through a different test node to the
    // same database and saves the same identified rows.
    const auto run = [&](banking::SaveReport* out, int node) {
        test::ScriptedPrompter prompter;
        db::Database other(db::createMariaDbConnection(), prompter, log());
        db::ConnectParams p = test::testNode(node);
        p.database = databaseName();
        other.setParams(p);
        other.setInteractive(false);
        ASSERT_TRUE(other.SQL_CONNECT());
        ASSERT_TRUE(other.SQL_DATABASE_CONNECT());
        banking::SaveContext c{other, log(), clock_, QStringLiteral("gep"), QDate(2015, 3, 20)};
        core::NoProgress progress;
        *out = banking::SAVENEWBANKDEPOSITS(c, rows, progress);
    };
    banking::SaveReport first, second;
    // Both saves run at the same time over the same 30 rows.
    std::thread t1(run, &first, 1), t2(run, &second, 2);
    t1.join();
    t2.join();
    // Every deposit is booked by exactly one of the two saves and refused by the other, so each
    // sum is 30.
    EXPECT_EQ(first.count(banking::SaveOutcome::Kind::Booked) + second.count(banking::SaveOutcome::Kind::Booked), 30);
    EXPECT_EQ(first.count(banking::SaveOutcome::Kind::Refused) + second.count(banking::SaveOutcome::Kind::Refused), 30);
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM invoices"), QStringLiteral("30"));
    // No two invoices share a voucher number and no two deposits share an invoice.
    EXPECT_EQ(one(u"SELECT COUNT(DISTINCT biz) FROM invoices"), QStringLiteral("30"));
    EXPECT_EQ(one(u"SELECT COUNT(DISTINCT invoice_id) FROM bank_deposits"), QStringLiteral("30"));
}

}  // namespace
