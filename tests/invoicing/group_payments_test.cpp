/*
 * Tests the non-UI group payment functions. BEFIZFEL books a list of GroupLines after one
 * confirmation question, SZURO searches subscribers by filter, and BEFIZLISTA lays out the printed
 * list. The fixture seeds the BizSzam document counter at 40 and fixes the day. book() queues a
 * yes answer, runs BEFIZFEL, and keeps its notices and the lines it leaves over. The tests read
 * invoices, system_events and rendszer afterwards, so each one checks what was written, not only
 * what was returned.
 */
#include "invoicing/group_payments.h"
#include "core/formats.h"
#include "fixture.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using invoicing::GroupLine;

namespace {

class GroupPaymentsTest : public test::InvoicingFixture {
protected:
    void SetUp() override {
        InvoicingFixture::SetUp();
        exec(
            u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (1, 'BizSzam', "
            u"'40', '')");
        // A fixed day lets stored dates be compared with literal text.
        day = QDate(2026, 11, 5);
    }
    GroupLine line(int sub, int forint, QString text = {}) {
        return GroupLine{day, core::SubscriberId(sub),
                         text.isEmpty() ? u"Kovács János Kecskemét Fő utca 12"_s : text,
                         core::Money::fromForint(forint)};
    }
    // BEFIZFEL asks before writing, so the yes answer must be queued before the call. If there is
    // no verdict, or the user declined, book returns an empty GroupBooking, so later checks on
    // kept see no lines.
    invoicing::GroupBooking book(const QList<GroupLine>& lines,
                                 const QString& type = u"OTP BANK"_s) {
        prompter().answer({true});
        const auto verdict = invoicing::BEFIZFEL(db(), prompter(), {lines, type});
        EXPECT_TRUE(verdict.has_value());
        // The outer result is the verdict. Its inner value is empty when the question was answered
        // no, as NoToTheQuestionWritesNothing shows.
        if (!verdict || !verdict->value) {
            return {};
        }
        notices = verdict->notices;
        return *verdict->value;
    }
    QString payments() {
        // Joins each booked payment (jel 'B') into one '|'-separated record, in id order, with ';'
        // between records. storno 'F' is reported as cancelled.
        return scalar(
            u"SELECT GROUP_CONCAT(CONCAT_WS('|', biz, sub_id, datum, db, ft, megj, jel, tipus, "
            u"IF(storno = 'F', 'cancelled', 'live')) ORDER BY id SEPARATOR ';') FROM invoices "
            u"WHERE jel = 'B'");
    }
    QDate day;
    QList<core::Notice> notices;
};

TEST_F(GroupPaymentsTest, BooksLinesOnceAndKeepsOnlyTheFaultyOnes) {
    // Of these five lines, the first and last are booked. The zero amount and the third line are
    // kept as faulty. The fourth repeats the first, so it counts as already booked. That makes 5 =
    // 1 + 2 + 2.
    const QList<GroupLine> lines{line(1, 1500), line(2, 0, u"Nagy Éva Kecskemét Kossuth tér 1"_s),
                                 line(2, 800, u"ISMERETLEN befizető"_s), line(1, 1500),
                                 line(2, 2300)};
    const auto first = book(lines);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].text,
              u"Összes tétel: 5\r\nMár könyvelt: 1\r\nBekönyvelve : 2\r\nHibás       : 2"_s);
    EXPECT_EQ(notices[0].title, u"Info"_s);
    // The document numbers 41 and 42 follow the counter's 40. megj holds the full type, while
    // tipus holds its first six characters.
    EXPECT_EQ(payments(),
              u"41|1|2026-11-05|1.000|1500.00|OTP BANK|B|OTP BA|live;"
              u"42|2|2026-11-05|1.000|2300.00|OTP BANK|B|OTP BA|live"_s);
    // One event is written per booked line. Its time is midnight of the line's day, and its user
    // is the connection's user name.
    EXPECT_EQ(
        scalar(
            u"SELECT GROUP_CONCAT(CONCAT_WS('|', `date`, sub_id, modul, msg, `user`) ORDER BY id "
            u"SEPARATOR ';') FROM system_events WHERE modul = 'csopbefiz'"),
        u"2026-11-05 00:00:00|1|csopbefiz|Befizetés: 41, összeg: 1500, megj: OTP BANK|"_s +
            db().userName() +
            u";2026-11-05 00:00:00|2|csopbefiz|Befizetés: 42, összeg: 2300, megj: OTP BANK|"_s +
            db().userName());
    ASSERT_EQ(first.kept.size(), 2);
    EXPECT_EQ(first.kept[0].amount, core::Money());
    EXPECT_EQ(first.kept[1].subscriberText, u"ISMERETLEN befizető"_s);

    // The whole batch again: nothing new.
    book(lines);
    EXPECT_EQ(notices[0].text,
              u"Összes tétel: 5\r\nMár könyvelt: 3\r\nBekönyvelve : 0\r\nHibás       : 2"_s);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoices WHERE jel = 'B'"), u"2"_s);
    EXPECT_EQ(scalar(u"SELECT Ertek FROM rendszer WHERE Azonositonev = 'BizSzam'"), u"42"_s);
}

TEST_F(GroupPaymentsTest, OnlyLivePaymentsOfTheSameTypeCountAsBooked) {
    // A cancelled payment, an invoice line and another type of the same
    // subscriber, day and amount do not stop the booking.
    exec(
        u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, tipus, storno) VALUES "
        u"(1, '7', '2026-11-05', 1, 1500, 'B', 'OTP BA', 'F'), (1, 'SZ1', '2026-11-05', 1, 1500, "
        u"'S', 'OTP BA', ' '), "
        u"(1, '8', '2026-11-05', 1, 1500, 'B', 'POSTA', ' ')");
    book({line(1, 1500)});
    EXPECT_EQ(notices[0].text,
              u"Összes tétel: 1\r\nMár könyvelt: 0\r\nBekönyvelve : 1\r\nHibás       : 0"_s);
    // Another type for the same line books it once more.
    book({line(1, 1500)}, u"K&H BANK"_s);
    EXPECT_EQ(notices[0].text,
              u"Összes tétel: 1\r\nMár könyvelt: 0\r\nBekönyvelve : 1\r\nHibás       : 0"_s);
    book({line(1, 1500)}, u"K&H BANK"_s);
    EXPECT_EQ(notices[0].text,
              u"Összes tétel: 1\r\nMár könyvelt: 1\r\nBekönyvelve : 0\r\nHibás       : 0"_s);
    EXPECT_EQ(
        scalar(u"SELECT GROUP_CONCAT(tipus ORDER BY id) FROM invoices WHERE biz IN ('41', '42')"),
        u"OTP BA,K&H BA"_s);
}

TEST_F(GroupPaymentsTest, NoToTheQuestionWritesNothing) {
    // With no as the answer there is still a verdict, but its value is empty. Only the one
    // question is asked, and no invoice row is written.
    prompter().answer({false});
    const auto verdict = invoicing::BEFIZFEL(db(), prompter(), {{line(1, 1500)}, u"OTP BANK"_s});
    ASSERT_TRUE(verdict.has_value());
    EXPECT_FALSE(verdict->value.has_value());
    EXPECT_EQ(prompter().questions(), QStringList{u"Felviszi a befizetéseket?"_s});
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoices"), u"0"_s);
}

TEST_F(GroupPaymentsTest, ALineWhoseEventCannotBeWrittenIsNotBookedAndStays) {
    // With the event table renamed, the event write fails for every line. Neither line is booked
    // or counted, and the counter stays at 40.
    exec(u"ALTER TABLE system_events RENAME TO system_events_away");
    const auto failed = book({line(1, 1500), line(2, 900)});
    EXPECT_EQ(notices.last().text,
              u"Összes tétel: 2\r\nMár könyvelt: 0\r\nBekönyvelve : 0\r\nHibás       : 2"_s);
    // A notice for each refused line comes before the summary. Each starts with the refusal text
    // and then the line's subscriber text.
    EXPECT_TRUE(notices.first().text.startsWith(u"A tétel nem könyvelhető (Kovács János"_s))
        << notices.first().text.toStdString();
    EXPECT_EQ(failed.kept.size(), 2);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoices"), u"0"_s);
    EXPECT_EQ(scalar(u"SELECT Ertek FROM rendszer WHERE Azonositonev = 'BizSzam'"), u"40"_s);

    exec(u"ALTER TABLE system_events_away RENAME TO system_events");
    // After the table is restored, the kept lines book as 41 and 42; the failed attempt used up no
    // numbers.
    const auto again = book(failed.kept);
    EXPECT_EQ(notices.last().text,
              u"Összes tétel: 2\r\nMár könyvelt: 0\r\nBekönyvelve : 2\r\nHibás       : 0"_s);
    EXPECT_TRUE(again.kept.isEmpty());
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(biz ORDER BY id) FROM invoices"), u"41,42"_s);
}

TEST_F(GroupPaymentsTest, SearchFiltersAreBoundAndLiteral) {
    // Adds names containing '%' and an apostrophe, and subscriber 4, whose street_id matches no
    // street row.
    exec(
        u"INSERT INTO subs (id, name, city_id, street_id, hsz) VALUES (3, 'Kovács 100% Kft', 1, 1, "
        u"'3'), "
        u"(4, 'Kovács Bt', 1, 0, '4'), (5, 'O''Brien Kovács', 1, 2, '14')");
    struct Case {
        invoicing::SubscriberFilter filter;
        QList<qint64> ids;
    };
    // The filter fields are number, name, city, street and house number. The name is matched as a
    // substring, so "Kovács" also finds 5. City and house number match as prefixes: "ecsk" finds
    // nothing, and "1" finds house numbers 1, 12… and 14. '%' and '_' are taken literally, quotes
    // are bound, and an injected number matches nothing. Ids are listed in the order SZURO returns
    // them, which is not id order.
    const QList<Case> cases{
        {{u""_s, u"Kovács"_s, {}, {}, {}}, {3, 1, 5}},  // 4 has no street record
        {{u""_s, u"100%"_s, {}, {}, {}}, {3}},
        {{u""_s, u"%"_s, {}, {}, {}}, {3}},
        {{u""_s, u"_"_s, {}, {}, {}}, {}},
        {{u""_s, u"O'Brien"_s, {}, {}, {}}, {5}},
        {{u"2"_s, {}, {}, {}, {}}, {2}},
        {{{}, {}, u"Kecsk"_s, u"Kossuth"_s, {}}, {2, 5}},
        {{{}, {}, u"ecsk"_s, {}, {}}, {}},
        {{{}, {}, {}, {}, u"1"_s}, {1, 2, 5}},
        {{u"1 OR 1=1"_s, {}, {}, {}, {}}, {}},
    };
    for (const Case& c : cases) {
        const auto found = invoicing::SZURO(db(), c.filter);
        ASSERT_TRUE(found.has_value()) << found.error().message.toStdString();
        QList<qint64> ids;
        for (const auto& f : *found) {
            ids.append(f.id.value());
        }
        EXPECT_EQ(ids, c.ids) << c.filter.name.toStdString() << c.filter.number.toStdString();
    }
    // text() joins the name, city, street and house-number text of the one subscriber with code 1.
    const auto one = invoicing::SZURO(db(), {u"1"_s, {}, {}, {}, {}});
    ASSERT_TRUE(one && one->size() == 1);
    EXPECT_EQ(one->first().text(), u"Kovács János Kecskemét Fő utca 12 A/B 3/7"_s);
}

TEST_F(GroupPaymentsTest, SearchStopsAtAHundredRows) {
    // Inserts 120 subscribers with zero-padded names, so name order equals number order. The
    // search stops at 100, so the last one found is "Tömeg 100".
    exec(
        u"INSERT INTO subs (name, city_id, street_id, hsz) "
        u"SELECT CONCAT('Tömeg ', LPAD(seq, 3, '0')), 1, 1, '1' FROM seq_1_to_120");
    const auto found = invoicing::SZURO(db(), {{}, u"Tömeg"_s, {}, {}, {}});
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 100);
    EXPECT_EQ(found->first().name, u"Tömeg 001"_s);
    EXPECT_EQ(found->last().name, u"Tömeg 100"_s);
}

TEST(GroupPaymentList, PrintsHeadRowsPageBreakAndTotal) {
    QList<GroupLine> lines;
    // The amounts run from 1000 to 1050, so the total is 51 × 1000 + (0 + … + 50) = 52275.
    for (int i = 0; i < 51; ++i) {
        lines.append(GroupLine{QDate(2026, 11, 5), core::SubscriberId(100 + i),
                               u"Ügyfél "_s + QString::number(i),
                               core::Money::fromForint(1000 + i)});
    }
    reports::RecordOutput out;
    ASSERT_TRUE(invoicing::BEFIZLISTA(
        out, {u"Orsel Tarvo 3.8.6"_s, QDate(2026, 12, 13), u"OTP BANK"_s}, lines));
    const auto& doc = out.document();
    ASSERT_EQ(doc.pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        const auto& page = doc.page(p);
        struct Expect {
            QString text;
            double row, column;
            documents::Align align;
        };
        // Every page repeats this header. Only the page number changes, and it is right-aligned at
        // column 200.
        const QList<Expect> head{
            {u"Orsel Tarvo 3.8.6"_s, 10, 20, documents::Align::Left},
            {u"Lapszám: "_s + QString::number(p + 1), 10, 200, documents::Align::Right},
            {u"2026.12.13"_s, 15, 20, documents::Align::Left},
            {u"Csoportos befizetések: OTP BANK"_s, 15, 105, documents::Align::Center},
            {u"Dátum     Ügyfélszám  Ügyfél"_s, 25, 20, documents::Align::Left},
            {u"Összeg"_s, 25, 200, documents::Align::Right},
        };
        for (const auto& e : head) {
            const auto* t = page.findText(e.text);
            ASSERT_NE(t, nullptr) << e.text.toStdString();
            EXPECT_EQ(t->row, e.row) << e.text.toStdString();
            EXPECT_EQ(t->column, e.column) << e.text.toStdString();
            EXPECT_EQ(t->align, e.align) << e.text.toStdString();
        }
    }
    const auto* firstRow = doc.page(0).findText(u"Ügyfél 0"_s);
    ASSERT_NE(firstRow, nullptr);
    // Rows start at 30 and step by 5, so the 50th row (index 49) sits at 30 + 49 × 5 = 275.
    EXPECT_EQ(firstRow->row, 30);
    EXPECT_EQ(firstRow->column, 45);
    EXPECT_EQ(firstRow->font.size, 7);
    // Row 50 lies at 275 mm, past 270: the 51st goes to the next page.
    EXPECT_EQ(doc.page(0).findText(u"Ügyfél 49"_s)->row, 275);
    EXPECT_EQ(doc.page(1).findText(u"Ügyfél 50"_s)->row, 30);
    EXPECT_NE(doc.page(1).findText(u"      1 050"_s), nullptr);
    const auto* total =
        doc.page(1).findText(u"ÖSSZESEN: "_s + core::formatAmount(std::int64_t{52275}));
    ASSERT_NE(total, nullptr) << doc.page(1).texts().join(u'|').toStdString();
    // The total is right-aligned at column 200 under the only row of the second page.
    EXPECT_EQ(total->row, 37);
    EXPECT_EQ(total->column, 200);
    EXPECT_EQ(total->align, documents::Align::Right);
}

}  // namespace
