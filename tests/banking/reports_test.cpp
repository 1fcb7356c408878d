/*
 * Checks the banking reports against a seeded test database. periodSummary and bankSummary return
 * grouped rows, and STARTNEW lays the payment report out into a RecordOutput as a document and as
 * table rows. START_REPBANKDEPOSIT lists unmatched deposits either into a RecordOutput or into a
 * PDF under a data root. The fixture seeds one city, one street and three subscribers, and inserts
 * payments and deposits through bound parameters. Its helpers then find text items on a page and
 * check their exact row, column and alignment, pinning the layout so any shift shows.
 */
#include "banking/reports.h"
#include "core/formats.h"
#include "support/database_test.h"
#include "support/pdf_text.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tarvo;
using namespace Qt::StringLiterals;
using banking::DepositStatus;
using documents::Align;

namespace {

class BankReportsTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        exec(u"INSERT INTO cities (id, name) VALUES (1, 'Mohács')");
        exec(u"INSERT INTO streets (id, name) VALUES (1, 'Kossuth utca')");
        // Subscriber 3 lost its street record: its payments still count.
        exec(
            u"INSERT INTO subs (id, name, city_id, street_id, hsz) VALUES (1, 'Kovács János', 1, "
            u"1, '12'), "
            u"(2, 'Nagy Éva', 1, 1, '3'), (3, 'Szabó Ödön', 1, 99, '7')");
    }
    // ASSERT in a void helper returns from the helper only. The calling test goes on but is marked
    // failed, with the database error text.
    void exec(QStringView sql, const db::Params& params = {}) {
        const db::ResultSet r = db().SQL(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
    }
    // Quantity is always 1 and jel always 'B'. The amount goes in as text so decimals such as
    // "1000.10" reach the database as written. A storno of "F" marks a cancelled payment and the
    // default " " a live one. table picks invoices or invoices_archive.
    void payment(const QString& biz, int sub, const char* date, const char* ft, const char* type,
                 const char* storno = " ", int rounding = 0, const QString& table = u"invoices"_s,
                 const char* remark = "") {
        exec(u"INSERT INTO "_s + table +
                 u" (biz, sub_id, datum, db, ft, jel, tipus, storno, kerekites, megj) "
                 u"VALUES (?, ?, ?, 1, ?, 'B', ?, ?, ?, ?)"_s,
             {biz, sub, QString::fromLatin1(date), QString::fromLatin1(ft), QString::fromUtf8(type),
              QString::fromLatin1(storno), rounding, QString::fromUtf8(remark)});
    }
    // created is fixed, so the listing prints "2026-12-01 08:15". A null transaction binds an
    // empty core::Value.
    void deposit(int bankId, const char* bank, const char* date, const char* amount,
                 const char* status, const char* transaction = nullptr) {
        exec(
            u"INSERT INTO bank_deposits (bank_id, bank, deposit_date, amount, status, "
            u"stm_record_id, created) "
            u"VALUES (?, ?, ?, ?, ?, ?, '2026-12-01 08:15:42')",
            {bankId, QString::fromUtf8(bank), QString::fromLatin1(date),
             QString::fromLatin1(amount), QString::fromLatin1(status),
             transaction ? core::Value(QString::fromLatin1(transaction)) : core::Value()});
    }
    // A missing text records a non-fatal failure that lists every text on the page. It returns
    // null, so callers must check before use.
    static const documents::TextItem* at(const documents::Page& page, const QString& text) {
        const auto* t = page.findText(text);
        EXPECT_NE(t, nullptr) << "missing: " << text.toStdString() << " in "
                              << page.texts().join(u'|').toStdString();
        return t;
    }
    // Position and alignment are checked only when the text was found, so a missing text fails
    // once instead of dereferencing null.
    static void expectAt(const documents::Page& page, const QString& text, double row,
                         double column, Align align = Align::Left) {
        const auto* t = at(page, text);
        if (t) {
            EXPECT_DOUBLE_EQ(t->row, row) << text.toStdString();
            EXPECT_DOUBLE_EQ(t->column, column) << text.toStdString();
            EXPECT_EQ(t->align, align) << text.toStdString();
        }
    }
    // A strike line spans columns 10 to 200 at row + 1.5: the cancelled row printed at 50 is
    // struck at 51.5.
    static bool struckAt(const documents::Page& page, double row) {
        for (const auto& item : page.items) {
            if (const auto* l = std::get_if<documents::LineItem>(&item)) {
                if (l->row1 == row && l->column1 == 10 && l->column2 == 200) {
                    return true;
                }
            }
        }
        return false;
    }
    // November 2026 with two ticked type codes. The fixed now is what the headers print as
    // "2026.12.13 09:30:05".
    banking::PaymentsRun run(QStringList types = {u"PTAR"_s, u"OTP"_s}) {
        banking::PaymentsRun r;
        r.condition = {QDate(2026, 11, 1), QDate(2026, 11, 30), std::move(types)};
        r.programName = u"Orsel Tarvo 3.8.6"_s;
        r.now = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5));
        return r;
    }
    // Uses the report's own formatter, so expectations follow its grouping and rounding.
    static QString amount(std::int64_t forint) { return core::formatAmount(forint); }
};

TEST_F(BankReportsTest, SummariesReadBothTablesExactlyAndLeaveCancelledAndUntickedOut) {
    payment(u"1"_s, 1, "2026-11-03", "1000.10", "PTAR", " ", 2);
    payment(u"2"_s, 2, "2026-11-03", "2000.20", "PTAR", " ", -1);
    payment(u"3"_s, 2, "2026-11-03", "500.00", "PTAR", "F", 1);  // cancelled
    payment(u"4"_s, 1, "2026-11-03", "700.00", "OTP");
    payment(u"5"_s, 3, "2026-11-20", "3000.30", "OTP", " ", 0, u"invoices_archive"_s);
    payment(u"6"_s, 1, "2026-11-20", "999.00", "SCSEKK");  // not ticked
    payment(u"7"_s, 1, "2026-12-01", "999.00", "PTAR");    // outside

    // Daily rows sort by period and then by type code. On 11-03 the second row adds 1000.10 and
    // 2000.20 to 3000.30 with count 2 and rounding 2 + (-1) = 1. The cancelled 500.00, whose
    // rounding of 1 would show, stays out. The unticked type and the December payment are left out
    // too. The archived payment makes its own 11-20 row.
    const auto daily = banking::periodSummary(db(), run().condition, false);
    ASSERT_TRUE(daily.has_value()) << daily.error().detail.toStdString();
    ASSERT_EQ(daily->size(), 3);
    EXPECT_EQ((*daily)[0].period, u"2026.11.03"_s);
    EXPECT_EQ((*daily)[0].type, u"OTP"_s);
    EXPECT_EQ((*daily)[1].type, u"PTAR"_s);
    EXPECT_EQ((*daily)[1].sum, core::Money::fromFiller(300030));
    EXPECT_EQ((*daily)[1].count, 2);
    EXPECT_EQ((*daily)[1].rounding, 1);
    EXPECT_EQ((*daily)[2].period, u"2026.11.20"_s);
    EXPECT_EQ((*daily)[2].sum, core::Money::fromFiller(300030));

    // Monthly grouping merges 700.00 and the archived 3000.30 into 3700.30 with count 2, under the
    // period "2026-11".
    const auto monthly = banking::periodSummary(db(), run().condition, true);
    ASSERT_TRUE(monthly.has_value());
    ASSERT_EQ(monthly->size(), 2);
    EXPECT_EQ((*monthly)[0].period, u"2026-11"_s);
    EXPECT_EQ((*monthly)[0].type, u"OTP"_s);
    EXPECT_EQ((*monthly)[0].sum, core::Money::fromFiller(370030));
    EXPECT_EQ((*monthly)[0].count, 2);

    auto r = run();
    r.monthly = true;
    reports::RecordOutput out;
    ASSERT_TRUE(banking::STARTNEW(db(), out, r).has_value());
    const auto& first = out.document().page(0);
    expectAt(first, u"Orsel Tarvo 3.8.6"_s, 20, 10);
    expectAt(first, u"Lap: 1"_s, 20, 200, Align::Right);
    expectAt(first, u"2026.12.13 09:30:05"_s, 25, 10);
    expectAt(first, u"Befizetések - ver:2.0 - 2026.11.01-2026.11.30"_s, 25, 105, Align::Center);
    expectAt(first, u"Kerekítés"_s, 35, 100);
    expectAt(first, u"2026-11"_s, 40, 10);
    // The printed month row shows whole forints: 3700.30 appears as amount(3700).
    expectAt(first, amount(3700), 40, 70, Align::Right);
    expectAt(first, u"PTAR"_s, 45, 35);
    expectAt(first, u"1"_s, 45, 110, Align::Right);
    // The two monthly rows add up to 6700.60, and the grand total prints as amount(6701) at row
    // 51, below the last row at 45.
    expectAt(first, u"ÖSSZESEN: "_s + amount(6701), 51, 200, Align::Right);
}

TEST_F(BankReportsTest, BankSummarySortsDepositsIntoPaymentsInAndPayouts) {
    deposit(12, "OTP", "2026-11-02", "1000.00", "identified");
    deposit(12, "OTP", "2026-11-03", "500.00", "manual");
    deposit(2, "DORVÁNYI TKSZ", "2026-11-04", "250.00", "identified");
    deposit(12, "OTP", "2026-11-05", "999.00", "new");            // not in the summary
    deposit(12, "OTP", "2026-11-05", "888.00", "already_payed");  // not in the summary
    deposit(12, "OTP", "2026-11-06", "-2000.00", "payment");
    deposit(11, "UGIRO", "2026-11-07", "300.00", "ugerror-50");
    deposit(12, "OTP", "2026-11-08", "700.00", "ugiro_payed_but_payin");
    deposit(12, "OTP", "2026-12-02", "5000.00", "identified");  // outside

    // Only the statuses listed in the expectation are summed. new, already_payed and the December
    // deposit stay out.
    const auto rows = banking::bankSummary(db(), QDate(2026, 11, 1), QDate(2026, 11, 30));
    ASSERT_TRUE(rows.has_value());
    QStringList seen;
    for (const auto& b : *rows) {
        seen.append(b.month + u'|' + b.source + u'|' + b.status + u'|' + b.sum.toSqlText() + u'|' +
                    QString::number(b.count));
    }
    // The source is cut to six characters, as the 13-character bank name shows. The expected order
    // follows bank_id 2, 11, 12 and, within one bank, the status text.
    EXPECT_EQ(
        seen,
        (QStringList{u"2026-11|DORVÁN|identified|250.00|1"_s,
                     u"2026-11|UGIRO|ugerror-50|300.00|1"_s, u"2026-11|OTP|identified|1000.00|1"_s,
                     u"2026-11|OTP|manual|500.00|1"_s, u"2026-11|OTP|payment|-2000.00|1"_s,
                     u"2026-11|OTP|ugiro_payed_but_payin|700.00|1"_s}));

    reports::RecordOutput out;
    ASSERT_TRUE(banking::STARTNEW(db(), out, run()).has_value());
    const auto& page = out.document().page(0);
    // No payments: the empty summaries, their total, then the bank part.
    expectAt(page, u"Banki be-, kifizetések"_s, 55, 10);
    EXPECT_EQ(at(page, u"Banki be-, kifizetések"_s)->font.size, 10);
    expectAt(page, u"Befiz.dátum"_s, 65, 10);
    expectAt(page, u"Tétel (db)"_s, 65, 120, Align::Right);
    expectAt(page, u"DORVÁN"_s, 70, 32);
    expectAt(page, u"Azonosított befizetés"_s, 70, 50);
    // The ugerror-50 status prints with its number and a description, while ugiro_payed_but_payin
    // at 95 prints as stored.
    expectAt(page, u"50 Fedezethiány"_s, 75, 50);
    expectAt(page, u"ugiro_payed_but_payin"_s, 95, 50);
    // Payments in are 250 + 1000 + 500 + 700 = 2450. Payouts are -2000 plus the 300 ugerror
    // deposit, -1700. Their sum, 750, prints bold at 120.
    expectAt(page, u"Befizetések: "_s + amount(2450), 105, 100, Align::Right);
    expectAt(page, u"Kifizetések: "_s + amount(-1700), 110, 100, Align::Right);
    const auto* sum = at(page, u"Összesen: "_s + amount(750));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->row, 120);
    EXPECT_TRUE(sum->font.bold);
}

// Each day starts a page that repeats the head. On day one the live rows at 40 and 45 are followed
// by the cancelled row at 50, struck and marked at column 170. The day total, 1500 + 800 = 2300,
// sits 6 below the last row, at 56.
TEST_F(BankReportsTest, DetailListStrikesCancelledRowsTotalsEachDayOnItsOwnPage) {
    payment(u"10"_s, 1, "2026-11-03", "1500.00", "PTAR", " ", 0, u"invoices"_s, "pénztár");
    payment(u"11"_s, 3, "2026-11-03", "800.00", "OTP");  // no street record
    payment(u"12"_s, 2, "2026-11-03", "300.00", "PTAR", "F");
    payment(u"13"_s, 2, "2026-11-04", "999.00", "OTP", "F");  // a day with only a cancelled payment
    payment(u"14"_s, 1, "2026-11-05", "100.00", "OTP", " ", 0, u"invoices_archive"_s);

    auto r = run();
    r.summaries = false;
    reports::RecordOutput out;
    ASSERT_TRUE(banking::STARTNEW(db(), out, r).has_value());
    const auto& doc = out.document();
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        expectAt(doc.page(p), u"Lap: "_s + QString::number(p + 1), 20, 200, Align::Right);
        expectAt(doc.page(p), u"Bizonylat"_s, 35, 10);
        expectAt(doc.page(p), u"Összeg"_s, 35, 200, Align::Right);
    }
    const auto& day1 = doc.page(0);
    expectAt(day1, u"10"_s, 40, 10);
    expectAt(day1, u"2026.11.03"_s, 40, 25);
    expectAt(day1, u"Kovács János Mohács Kossuth utca 12"_s, 40, 45);
    EXPECT_EQ(at(day1, u"pénztár"_s)->font.size, 7);
    // Subscriber 3's street is missing, so the empty street leaves two spaces between city and
    // house number.
    expectAt(day1, u"Szabó Ödön Mohács  7"_s, 45, 45);
    expectAt(day1, u"STORNO"_s, 50, 170);
    EXPECT_FALSE(struckAt(day1, 41.5));
    EXPECT_TRUE(struckAt(day1, 51.5));
    expectAt(day1, u"ÖSSZESEN: "_s + amount(2300), 56, 200, Align::Right);

    const auto& day2 = doc.page(1);
    // A day holding only a cancelled payment still gets its page, a struck row and a zero total.
    EXPECT_TRUE(struckAt(day2, 41.5));
    expectAt(day2, u"ÖSSZESEN: "_s + amount(0), 46, 200, Align::Right);

    const auto& day3 = doc.page(2);
    expectAt(day3, u"14"_s, 40, 10);
    expectAt(day3, u"ÖSSZESEN: "_s + amount(100), 46, 200, Align::Right);
    // The grand total 2300 + 0 + 100 = 2400 follows the last day total at 5-unit steps, then the
    // note on cancelled items.
    expectAt(day3, u"ÖSSZESEN: "_s + amount(2400), 51, 200, Align::Right);
    expectAt(day3, u"(STORNO tételek nincsenek az összesenben)"_s, 56, 200, Align::Right);

    // The table form: amounts as money, cancelled rows as zero, day and grand totals.
    const auto& rows = out.rows();
    // Nine rows: day one's three payments and total, then a payment and total for each of the
    // other two days, then the grand total. The note is not a row. Column 5 holds the amount, zero
    // for the cancelled rows[2].
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(std::get<core::Money>(rows[2].first[5]), core::Money());
    EXPECT_EQ(rows[3].second, reports::RowKind::Total);
    EXPECT_EQ(std::get<core::Money>(rows[3].first[5]), core::Money::fromForint(2300));
    EXPECT_EQ(std::get<core::Money>(rows[8].first[5]), core::Money::fromForint(2400));
}

TEST_F(BankReportsTest, RowsPastTheLimitContinueOnANewPageWithTheHead) {
    // Fifty-one payments of 100 numbered "001" to "051" on one day, drawn from the database's
    // sequence table.
    exec(
        u"INSERT INTO invoices (biz, sub_id, datum, db, ft, jel, tipus, storno) "
        u"SELECT LPAD(seq, 3, '0'), 1, '2026-11-03', 1, 100, 'B', 'PTAR', ' ' FROM seq_1_to_51");
    auto r = run();
    r.summaries = false;
    reports::RecordOutput payments;
    ASSERT_TRUE(banking::STARTNEW(db(), payments, r).has_value());
    ASSERT_EQ(payments.document().pageCount(), 2);
    // 40 to 285 in steps of 5: the row at 285 lies past 280, the next one breaks.
    expectAt(payments.document().page(0), u"050"_s, 285, 10);
    expectAt(payments.document().page(1), u"Lap: 2"_s, 20, 200, Align::Right);
    expectAt(payments.document().page(1), u"Bizonylat"_s, 35, 10);
    expectAt(payments.document().page(1), u"051"_s, 40, 10);
    // The page-2 day total covers all 51 rows: 51 × 100 = 5100.
    expectAt(payments.document().page(1), u"ÖSSZESEN: "_s + amount(5100), 46, 200, Align::Right);

    exec(
        u"INSERT INTO bank_deposits (bank_id, bank, deposit_date, amount, status) "
        u"SELECT 12, 'OTP', '2026-11-02', seq, 'new' FROM seq_1_to_38");
    reports::RecordOutput deposits;
    const banking::UnmatchedRun list{QDate(2026, 11, 1),
                                     QDate(2026, 11, 30),
                                     {DepositStatus::New},
                                     u"Tarvo"_s,
                                     QDateTime(QDate(2026, 12, 13), QTime(9, 0)),
                                     u"anna"_s};
    ASSERT_TRUE(banking::START_REPBANKDEPOSIT(db(), prompter(), list, &deposits, {}).has_value());
    ASSERT_EQ(deposits.document().pageCount(), 2);
    // 40 to 274 in steps of 6.5: 37 rows, the 38th on page 2 at 40.
    expectAt(deposits.document().page(0), u"37"_s, 274, 30, Align::Right);
    expectAt(deposits.document().page(1), u"#id./Tr.ID"_s, 35, 28, Align::Right);
    expectAt(deposits.document().page(1), u"38"_s, 40, 30, Align::Right);
}

TEST_F(BankReportsTest, NoTickedTypeOrAFailedReadPrintsNothing) {
    reports::RecordOutput out;
    // An empty type list is refused with the message before any page is laid out.
    const auto none = banking::STARTNEW(db(), out, run({}));
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().text, u"Jelöljön ki legalább egy befizetés típust!"_s);
    // Renaming the archive table makes the read fail. The error text names the table, and out
    // stays without pages after both runs.
    exec(u"ALTER TABLE invoices_archive RENAME TO invoices_elsewhere");
    const auto failed = banking::STARTNEW(db(), out, run());
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().text.contains(u"invoices_archive"_s))
        << failed.error().text.toStdString();
    EXPECT_EQ(out.document().pageCount(), 0);
}

class UnmatchedListTest : public BankReportsTest {
protected:
    // New and Pause by default, the two statuses the listing tests tick.
    banking::UnmatchedRun unmatched(QList<DepositStatus> statuses = {DepositStatus::New,
                                                                     DepositStatus::Pause}) {
        return banking::UnmatchedRun{QDate(2026, 11, 1),
                                     QDate(2026, 11, 30),
                                     std::move(statuses),
                                     u"Orsel Tarvo 3.8.6"_s,
                                     QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5)),
                                     u"anna"_s};
    }
};

// Only the new and the pause deposits inside November are listed. identified, the unticked payment
// and the October deposit stay out. Within one date the source text sets the order.
TEST_F(UnmatchedListTest, ListsTheTickedStatusesWithDescriptionsAndTransactionIds) {
    deposit(3, "MOHÁCS TKSZ", "2026-11-02", "1234.00", "new", "TR-77");
    deposit(12, "OTP", "2026-11-02", "500.00", "pause", "OTP-1");
    deposit(12, "OTP", "2026-11-03", "800.00", "identified");  // tied to a subscriber
    deposit(12, "OTP", "2026-11-04", "-300.00", "payment");    // not ticked
    deposit(12, "OTP", "2026-10-31", "100.00", "new");         // before the period

    reports::RecordOutput out;
    ASSERT_TRUE(banking::START_REPBANKDEPOSIT(db(), prompter(), unmatched(), &out, {}).has_value());
    const auto& page = out.document().page(0);
    expectAt(page, u"Orsel Tarvo 3.8.6"_s, 20, 20);
    expectAt(page, u"Lap: 1"_s, 20, 200, Align::Right);
    expectAt(page, u"2026.12.13 09:30:05"_s, 25, 20);
    const auto* title =
        at(page, u"Banki párosítatlan befizetések - ver: 1.0 -  Idoszak: 2026.11.01-2026.11.30"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->font.bold);
    EXPECT_EQ(title->font.size, 8);
    expectAt(page, u"#id./Tr.ID"_s, 35, 28, Align::Right);
    expectAt(page, u"Státusz leírás:"_s, 35, 140);
    // Source order within a day: "MOHÁCS TKSZ" before "OTP".
    expectAt(page, u"1"_s, 40, 30, Align::Right);
    // The transaction id goes 2.8 below its row in size 5 type, right-aligned under the id column.
    expectAt(page, u"TR-77"_s, 42.8, 30, Align::Right);
    EXPECT_EQ(at(page, u"TR-77"_s)->font.size, 5);
    expectAt(page, u"2026.11.02"_s, 40, 50, Align::Right);
    // Amounts print with thousands grouping and no decimals, and the created time is cut to
    // minutes.
    expectAt(page, u"1 234"_s, 40, 67, Align::Right);
    expectAt(page, u"MOHÁCS TKSZ"_s, 40, 70);
    expectAt(page, u"2026-12-01 08:15"_s, 40, 100);
    expectAt(page, u"Beazonosítatlan"_s, 40, 140);
    // Rows step by 6.5, so the second deposit sits at 46.5.
    expectAt(page, u"2"_s, 46.5, 30, Align::Right);
    EXPECT_EQ(page.findText(u"OTP-1"_s), nullptr);  // OTP carries no transaction id line
    expectAt(page, u"Későbbi keresésre beállított"_s, 46.5, 140);
    EXPECT_EQ(page.findText(u"Kifizetés, visszautalás"_s), nullptr);
}

TEST_F(UnmatchedListTest, AnEmptyPeriodPrintsTheHeadOnlyAndNoStatusIsRefused) {
    reports::RecordOutput out;
    // With nothing to list the page holds only the 11 head texts, and an empty status list is
    // refused.
    ASSERT_TRUE(banking::START_REPBANKDEPOSIT(db(), prompter(), unmatched(), &out, {}).has_value());
    ASSERT_EQ(out.document().pageCount(), 1);
    EXPECT_EQ(out.document().page(0).texts().size(), 11);

    const auto refused = banking::START_REPBANKDEPOSIT(db(), prompter(), unmatched({}), &out, {});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().text, u"Jelöljön ki legalább egy státuszt!"_s);
}

TEST_F(UnmatchedListTest, PdfCarriesTheNameThePropertiesAndAsksBeforeReplacing) {
    deposit(3, "MOHÁCS TKSZ", "2026-11-02", "1234.00", "new", "TR-77");
    QTemporaryDir root;
    const core::DataRoot folders(root.path(), root.path());
    // A null output with a data root writes a PDF instead. Its name is built from the period and
    // the run time, and the notice shows the path with native separators.
    const auto made =
        banking::START_REPBANKDEPOSIT(db(), prompter(), unmatched(), nullptr, folders);
    ASSERT_TRUE(made.has_value());
    const QString path = folders.path(
        core::Folder::PdfExport,
        u"2026.11.01_-_2026.11.30_banki_parositatlan_tetelek_lista_2026-12-13_093005.pdf"_s);
    EXPECT_EQ(made->value, path);
    ASSERT_EQ(made->notices.size(), 1);
    EXPECT_EQ(made->notices[0].text,
              u"A PDF file létrejött az adott helyen!\r\n"_s + QDir::toNativeSeparators(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    file.close();
    // The PDF info output carries the author, creator, title, subject and keywords, and the page
    // count.
    const QString info = test::popplerOutput(pdf, u"pdfinfo"_s);
    EXPECT_TRUE(info.contains(u"Author:          anna"_s)) << info.toStdString();
    EXPECT_TRUE(info.contains(u"Creator:         Velmar Kft."_s)) << info.toStdString();
    EXPECT_TRUE(info.contains(u"Title:           Banki, ügyfélhez nem kapcsolt befizetések"_s))
        << info.toStdString();
    EXPECT_TRUE(info.contains(u"Subject:         Banki, ügyfélhez nem kapcsolt befizetések"_s));
    EXPECT_TRUE(info.contains(u"Keywords:        Számla, Velmar Kft., KTV, Internet, Telefon"_s));
    EXPECT_TRUE(info.contains(u"Pages:           1"_s));
    const QString text = test::popplerOutput(pdf, u"pdftotext"_s);
    EXPECT_TRUE(text.contains(u"Banki párosítatlan befizetések"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Beazonosítatlan"_s));
    EXPECT_TRUE(text.contains(u"MOHÁCS TKSZ"_s));

    // The same name again: No keeps the old file and makes none.
    prompter().answer({false, true});
    const auto kept =
        banking::START_REPBANKDEPOSIT(db(), prompter(), unmatched(), nullptr, folders);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(
        prompter().questions(),
        QStringList{
            u"A 2026.11.01_-_2026.11.30_banki_parositatlan_tetelek_lista_2026-12-13_093005.pdf "
            u"file már "
            u"létezik!\r\nTörölheto? (Törlés után ismét létrejön majd, ha úgy van, akkor az új "
            u"tartalommal!)"_s});
    // After No the old file stays and the run still succeeds, with only this notice.
    EXPECT_EQ(kept->notices[0].text, u"A PDF nem jött létre!"_s);
    // Yes replaces it with the new content.
    deposit(3, "MOHÁCS TKSZ", "2026-11-09", "4321.00", "new", "TR-78");
    const auto replaced =
        banking::START_REPBANKDEPOSIT(db(), prompter(), unmatched(), nullptr, folders);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_TRUE(replaced->notices[0].text.startsWith(u"A PDF file létrejött"_s));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The newly added deposit in the text shows that Yes rewrote the file's content.
    EXPECT_TRUE(test::popplerOutput(again.readAll(), u"pdftotext"_s).contains(u"TR-78"_s));
}

}  // namespace
