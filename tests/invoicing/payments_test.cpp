/*
 * Tests the payment ledger rules: balance calculation, cash rounding, saving and correcting
 * payments, opening a payment for correction, cancelling with linked bank deposits and recovery
 * tickets, the account statement layout and the printed receipt. A shared fixture gives subscriber
 * 1 an opening balance of 1000 and sets the receipt counter to 500. Its row helper inserts ledger
 * lines into the live or archive table. The cancelling fixture adds a fake HTTP peer standing in
 * for the ticketing server, with a client whose base address each test sets. The results are
 * checked through SQL, the fake prompter, recorded HTTP requests, and the text and positions on
 * the generated documents.
 */
#include "fixture.h"
#include "core/formats.h"
#include "documents/pdf_writer.h"
#include "invoicing/account_prints.h"
#include "invoicing/payments.h"
#include "invoicing/statement.h"
#include "support/fake_peer.h"
#include "support/pdf_text.h"

#include <httplib.h>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Fixture with an opening balance of 1000 for subscriber 1 and the next receipt number at 501.
class Payments : public test::InvoicingFixture {
protected:
    void SetUp() override {
        InvoicingFixture::SetUp();
        exec(u"UPDATE subs SET nyitoft = 1000 WHERE id = 1");
        exec(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (1, 'BizSzam', '500', '')");
    }
    // A ledger row; returns its id.
    qint64 row(const char* jel, const QString& number, QDate date, const char* quantity, const char* amount,
               const char* storno = " ", int subscriber = 1, const char* table = "invoices", const char* type = "PTAR",
               const QString& remark = {}) {
        // Every row gets the same fixed record time, which the receipt test later reads back in
        // the printed lines. The table name is spliced in, so the archive table can be filled the
        // same way.
        const db::ResultSet r = db().SQL(
            u"INSERT INTO "_s + QString::fromLatin1(table) +
                u" (sub_id, biz, datum, db, ft, jel, storno, tipus, megj, db_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                u"'2026-12-01 10:11:12')"_s,
            {subscriber, number, date, QString::fromLatin1(quantity), QString::fromLatin1(amount),
             QString::fromLatin1(jel), QString::fromLatin1(storno), QString::fromUtf8(type), remark});
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return static_cast<qint64>(r.insertId());
    }
    // The remark is padded with spaces on purpose. The stored rows show it trimmed, which checks
    // that saving trims it.
    invoicing::PaymentForm form(const char* amount, const char* type = "PTAR", QDate date = {}) {
        return invoicing::PaymentForm{date.isValid() ? date : today, *core::Money::parse(QString::fromLatin1(amount)),
                                      u"  PÉNZTÁRI BEFIZETÉS  "_s, QString::fromUtf8(type)};
    }
    // Joins the stored columns with '|'. A blank storno or an unset rounding reads as empty
    // between the separators.
    QString stored(qint64 id) {
        return scalar(u"SELECT CONCAT_WS('|', sub_id, biz, datum, db, ft, megj, jel, tipus, storno, kerekites) "
                      u"FROM invoices WHERE id = ?",
                      {id});
    }
    QDate thisYear(int month, int day) const { return QDate(today.year(), month, day); }
};

}  // namespace

// Only live S rows count as invoiced (2 × 1500 = 3000) and only live B rows as paid (1200). Z
// rows, archived rows and other subscribers are ignored. Balance = 1000 + 1200 − 3000 = −800.
TEST_F(Payments, TheBalanceRuleAgreesWithTheDatabaseFunction) {
    row("S", u"10"_s, thisYear(1, 5), "2", "1500");          // 3000 owed
    row("S", u"11"_s, thisYear(1, 20), "1", "999", "F");     // cancelled
    row("B", u"B1"_s, thisYear(1, 10), "1", "1200");
    row("B", u"B2"_s, thisYear(1, 25), "1", "700", "F");     // cancelled
    row("Z", u"Z1"_s, thisYear(1, 1), "1", "50");            // year-end carry: not a payment here
    row("S", u"9"_s, thisYear(1, 2).addYears(-1), "1", "8000", " ", 1, "invoices_archive");
    row("S", u"12"_s, thisYear(1, 5), "1", "777", " ", 2);  // another subscriber

    const auto b = ledger::EGYENLEG(db(), 1);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->opening, core::Money::fromForint(1000));
    EXPECT_EQ(b->invoiced, core::Money::fromForint(3000));
    EXPECT_EQ(b->paid, core::Money::fromForint(1200));
    EXPECT_EQ(b->balance, core::Money::fromForint(-800));
    EXPECT_EQ(invoicing::databaseBalance(db(), 1).value(), b->balance);
    // With a cut-off date the later payment is left out: 1000 − 3000 = −2000.
    EXPECT_EQ(ledger::EGYENLEG(db(), 1, thisYear(1, 7))->balance, core::Money::fromForint(-2000));
    // Subscriber 99 has no rows and no subscriber record. The C++ rule and the database function
    // must still agree.
    for (int sub : {2, 99}) {
        EXPECT_EQ(invoicing::databaseBalance(db(), sub).value(), ledger::EGYENLEG(db(), sub)->balance) << sub;
    }

    // Zero: the desk says overpayment in blue, the printed statement arrears.
    const auto zero = ledger::balanceDisplay(ledger::Balance{});
    // A zero balance is shown at the desk as an overpayment in blue, while the printed statement
    // below shows it as arrears of zero.
    EXPECT_EQ(zero.caption, u"Túlfizetés:"_s);
    EXPECT_EQ(std::tuple(zero.red, zero.green, zero.blue), std::tuple(0, 128, 255));
    EXPECT_EQ(ledger::balanceDisplay(*b).caption, u"Hátralék:"_s);
    // The display turns the negative balance into a positive arrears amount: −800 becomes 800.
    EXPECT_EQ(ledger::balanceDisplay(*b).amount, core::Money::fromForint(800));
    documents::Document d;
    invoicing::FOLYOSZAMLA(d, invoicing::Statement{});
    ASSERT_NE(d.page(0).findText(u"Hátralék:"_s + core::formatAmount(core::Money())), nullptr);
}

// Rounds to the nearest 5 forints, with exact halves going away from zero. 1002.50 is 2.5 from
// both 1000 and 1005 and becomes 1005; −2.5 becomes −5; 1002.49 stays nearer 1000.
TEST(CashRounding, ToTheNearestFiveHalfAwayFromZero) {
    for (const auto& [in, out] : {std::pair{"1002", "1000.00"}, {"1003", "1005.00"}, {"1005", "1005.00"},
                                  {"1002.50", "1005.00"}, {"1002.49", "1000.00"}, {"-1002", "-1000.00"},
                                  {"-1003", "-1005.00"}, {"-2.5", "-5.00"}, {"0", "0.00"}}) {
        EXPECT_EQ(core::KEREKIT5FORINTRA(*core::Money::parse(QString::fromLatin1(in))).toSqlText(),
                  QString::fromLatin1(out))
            << in;
    }
}

TEST_F(Payments, SavingChecksInOrderAndStoresTheRow) {
    // A zero id saves a new payment; a nonzero id corrects that row.
    const auto save = [&](const invoicing::PaymentForm& f, qint64 id = 0) {
        return invoicing::BEFIZMENT(db(), prompter(), invoicing::PaymentSave{1, id, f}, today);
    };
    // A zero amount is refused with an error title, and an empty type with a warning title.
    // Neither writes a row or moves the counter, which stays at 500.
    auto r = save(form("0"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, u"Nem adott meg összeget..."_s);
    EXPECT_EQ(r.error().title, u"Hiba"_s);
    r = save(form("1000", ""));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, u"Kérem válasszon befizetés típust!"_s);
    EXPECT_EQ(r.error().title, u"Figyelmeztetés"_s);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoices"), u"0"_s);
    EXPECT_EQ(scalar(u"SELECT Ertek FROM rendszer WHERE Azonositonev = 'BizSzam'"), u"500"_s);

    // Cash is rounded to 5 forints; other types are not. The type keeps six characters, accents intact.
    const struct {
        const char* amount;
        const char* type;
        const char* row;
    } cases[] = {
        {"1002", "PTAR", "PTAR||-2"},  // a blank CHAR reads as empty
        {"1003", "PTAR", "PTAR||2"},
        {"1005", "PTAR", "PTAR||0"},
        {"1002", "DÍJBESZEDO", "DÍJBES||0"},
        {"1002", "BÍRÓSÁGI VÉGREH.", "BÍRÓSÁ||0"},
    };
    // The counter was 500, so the new payments take 501, 502 and so on in save order.
    int number = 501;
    for (const auto& c : cases) {
        r = save(form(c.amount, c.type));
        ASSERT_TRUE(r) << r.error().text.toStdString();
        EXPECT_EQ(r->value, QString::number(number));
        const QString id = scalar(u"SELECT MAX(id) FROM invoices");
        EXPECT_EQ(stored(id.toLongLong()), u"1|"_s + QString::number(number) + u'|' + core::sqlDateText(today) +
                                               u"|1.000|"_s + QString::fromLatin1(c.amount) +
                                               u".00|PÉNZTÁRI BEFIZETÉS|B|"_s + QString::fromUtf8(c.row))
            << c.amount << c.type;
        ++number;
    }

    // Another year only warns, then saves.
    r = save(form("300", "PTAR", today.addYears(-1)));
    ASSERT_TRUE(r);
    EXPECT_EQ(prompter().messages(),
              QStringList{u"Nem ezévi dátumot adta meg, ha nem ezt szeretné, javítsa a bizonylatot!"_s});
    EXPECT_EQ(prompter().seen().at(0).title, u"Talán hiba"_s);

    // A correction rewrites its own row by id: the same number of another subscriber stays.
    const qint64 mine = row("B", u"777"_s, today, "1", "100");
    const qint64 theirs = row("B", u"777"_s, today, "1", "100", " ", 2);
    // The correction keeps its own number, 777, and rewrites type, amount and remark. The other
    // subscriber's row with the same number is left as it was.
    r = save(form("250", "TICKET"), mine);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, u"777"_s);
    EXPECT_EQ(stored(mine), u"1|777|"_s + core::sqlDateText(today) + u"|1.000|250.00|PÉNZTÁRI BEFIZETÉS|B|TICKET||0"_s);
    EXPECT_EQ(stored(theirs), u"2|777|"_s + core::sqlDateText(today) + u"|1.000|100.00||B|PTAR||0"_s);
    exec(u"UPDATE invoices SET storno = 'F' WHERE id = ?", {mine});
    // Once the row is cancelled, correcting it is refused.
    r = save(form("260"), mine);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().text.contains(u"lerontották"_s));
}

// Refusals come in a fixed order: no selection, a cancelled row, a previous-year row (reported as
// archive) and a bank-transfer type that cannot be corrected.
TEST_F(Payments, OpeningAPaymentForCorrectionRefusesWhatCannotBeChanged) {
    const qint64 live = row("B", u"B1"_s, today, "1", "1200", " ", 1, "invoices", "DÍJBES", u"KP"_s);
    const qint64 cancelled = row("B", u"B2"_s, today, "1", "700", "F");
    const qint64 old = row("B", u"B3"_s, today.addYears(-1), "1", "700");
    const qint64 bank = row("B", u"B4"_s, today, "1", "700", " ", 1, "invoices", "UGROTP");
    const auto open = [&](std::optional<qint64> id) {
        return invoicing::openPayment(db(), id ? std::optional(ledger::PaymentRef{*id, {}, 1, {}}) : std::nullopt,
                                      today);
    };
    EXPECT_EQ(open(std::nullopt).error().text, u"Válassz befizetést!"_s);
    EXPECT_EQ(open(cancelled).error().text, u"Rontott tételt nem módosíthat!"_s);
    EXPECT_EQ(open(old).error().text, u"Az ARCHIVBAN nem javíthat!"_s);
    EXPECT_EQ(open(bank).error().text, u"Nem javítható tétel!"_s);
    const auto opened = open(live);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->value.form.amount, core::Money::fromForint(1200));
    EXPECT_EQ(opened->value.form.remark, u"KP"_s);
    // The six-character stored type resolves to index 0 of the payment type list.
    EXPECT_EQ(invoicing::typeIndex(session::LookupLists().BEFIZTIPUSOK, opened->value.storedType), 0);
}

namespace {

// Adds a fake ticketing server. The login route sets a session cookie, and the add route accepts a
// ticket. The client reads its settings through a lambda, so changing base redirects it mid-test.
class Cancelling : public Payments {
protected:
    void SetUp() override {
        Payments::SetUp();
        peer.post(u"/ticketing/admin/login"_s, [](const httplib::Request&, httplib::Response& rs) {
            rs.set_header("Set-Cookie", "CAKEPHP=s3cr3t; Path=/ticketing");
            rs.set_content("ok", "text/html");
        });
        peer.post(u"/ticketing/admin/tickets/add"_s,
                  [](const httplib::Request&, httplib::Response& rs) { rs.set_content("ok", "text/html"); });
        ASSERT_TRUE(peer.start());
    }
    // Seen is the cancellation state the clerk had on screen. Passing it lets the code refuse when
    // the row has changed since then.
    core::Verdict<std::optional<core::Cancellation>> toggle(qint64 id, std::optional<core::Cancellation> seen = {}) {
        return invoicing::BIZSTORNO(invoicing::CancelContext{db(), prompter(), &client, u"anna"_s, today},
                                    ledger::PaymentRef{id, {}, 1, seen});
    }
    // Joins all logged system events in id order, one per line, as module/type/subscriber:
    // message.
    QString events() {
        return scalar(u"SELECT GROUP_CONCAT(CONCAT(modul, '/', `type`, '/', sub_id, ': ', msg) ORDER BY id "
                      u"SEPARATOR '\\n') FROM system_events");
    }
    test::FakePeer peer;
    net::CurlTransport http;
    QString base;
    provisioning::TicketingClient client{http, [this] {
                                             return provisioning::TicketingSettings{base, u"tarvo"_s, u"jelszó&1"_s};
                                         }};
};

}  // namespace

// The refusals come before any question: no selection, a previous-year row, and a cancelled bank
// payment whose remark marks it as frozen.
TEST_F(Cancelling, RefusalsComeFirstAndTheLinkedDepositFollowsBothWays) {
    base = peer.url(u"/"_s).chopped(1);
    EXPECT_EQ(invoicing::BIZSTORNO(invoicing::CancelContext{db(), prompter(), &client, u"anna"_s, today}, std::nullopt)
                  .error()
                  .text,
              u"Válassz bizonylatot!"_s);
    const qint64 old = row("B", u"B0"_s, today.addYears(-1), "1", "100");
    EXPECT_EQ(toggle(old).error().text, u"Az ARCHIVBAN nem javíthat!"_s);
    const qint64 frozen = row("B", u"B9"_s, today, "1", "100", "F", 1, "invoices", "UGROTP", u"Frozen: 77"_s);
    EXPECT_TRUE(toggle(frozen).error().text.startsWith(u"A sztornózott befizetés már másnak lett kiosztva"_s));
    EXPECT_TRUE(prompter().questions().isEmpty());

    const qint64 id = row("B", u"B1"_s, today, "1", "1200", " ", 1, "invoices", "UGROTP", u"OTP"_s);
    exec(u"INSERT INTO bank_deposits (id, bank, status, invoice_id, comment) VALUES (40, 'K&H', 'identified', ?, NULL)",
         {id});
    // Declining the confirmation is a success with no new state, and nothing is written.
    prompter().answer({false});
    auto r = toggle(id, core::Cancellation::Live);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->value);
    EXPECT_EQ(prompter().seen().at(0).title, u"Kérdés:"_s);

    // Cancelling a payment linked to a bank deposit sets the deposit's status to storno and keeps
    // its old status in the comment. The payment's remark takes that old status.
    prompter().answer({true});
    r = toggle(id, core::Cancellation::Live);
    ASSERT_TRUE(r) << r.error().text.toStdString();
    EXPECT_EQ(r->value, core::Cancellation::Cancelled);
    EXPECT_EQ(scalar(u"SELECT CONCAT(storno, '|', megj) FROM invoices WHERE id = ?", {id}), u"F|identified"_s);
    EXPECT_EQ(scalar(u"SELECT CONCAT(status, '|', comment) FROM bank_deposits WHERE id = 40"), u"storno|identified"_s);

    // A second clerk still saw it live: nothing changes.
    prompter().answer({true});
    // A stale live view of an already cancelled row fails, and the row stays cancelled.
    r = toggle(id, core::Cancellation::Live);
    ASSERT_FALSE(r);
    EXPECT_EQ(scalar(u"SELECT storno FROM invoices WHERE id = ?", {id}), u"F"_s);

    // Reviving reverses both sides. The deposit status comes back from the comment and the comment
    // is cleared to NULL. The payment's remark becomes the deposit's bank and its storno is blank
    // again.
    prompter().answer({true});
    r = toggle(id, core::Cancellation::Cancelled);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, core::Cancellation::Live);
    EXPECT_EQ(scalar(u"SELECT CONCAT(storno, '|', megj) FROM invoices WHERE id = ?", {id}), u"|K&H"_s);
    EXPECT_EQ(scalar(u"SELECT CONCAT(status, '|', IFNULL(comment, 'NULL')) FROM bank_deposits WHERE id = 40"),
              u"identified|NULL"_s);
    EXPECT_TRUE(peer.seen().isEmpty());  // no recovery case, no ticket
}

// An open recovery case for the subscriber adds a second question. Declining it stops the process
// and logs a hidden event. Confirming it cancels, logs a warning and then posts a ticket.
TEST_F(Cancelling, ARecoveryCaseAsksLogsAndPostsTheTicketAfterTheChange) {
    base = peer.url(u"/"_s).chopped(1);
    exec(u"INSERT INTO recuperations (sub_id, status) VALUES (1, 'uj')");
    const qint64 id = row("B", u"B1"_s, today, "1", "1200");

    prompter().answer({true, false});
    auto r = toggle(id);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->value);
    // Two answers were queued: the confirmation and the recovery warning.
    ASSERT_EQ(prompter().seen().size(), 2);
    EXPECT_EQ(prompter().seen().at(1).title, u"Figyelem!"_s);
    EXPECT_TRUE(prompter().seen().at(1).text.startsWith(u"Figyelem!\r\nAz előfizetőnek van behajtási rekordja."_s));
    EXPECT_EQ(scalar(u"SELECT storno FROM invoices WHERE id = ?", {id}), QString());
    EXPECT_EQ(events(), u"BizStorno(fg)/hidden/1: anna befizetést (Biz:B1) próbált meg lerontani. Az ügyfélnek "
                        u"van/volt aktuális behajtás rekordja. FOLYAMAT LEÁLLÍTVA!"_s);
    exec(u"DELETE FROM system_events");

    prompter().answer({true, true});
    r = toggle(id);
    ASSERT_TRUE(r) << r.error().text.toStdString();
    EXPECT_EQ(r->value, core::Cancellation::Cancelled);
    EXPECT_TRUE(r->notices.isEmpty());
    EXPECT_EQ(events(), u"BizStorno(fg)/warning/1: anna befizetést (Biz:B1) rontott le. Az ügyfélnek van/volt "
                        u"behajtási ügye. Kérem ellenőrizze a behajtás állapotát! Pl. a [TÖRZSEK menü/Adósság "
                        u"kezelés] pontban."_s);
    // The client logs in first, with a form-encoded body where the non-ASCII letter and the
    // ampersand are percent-escaped. It then posts the ticket with the cookie from the login and a
    // fixed browser user agent.
    const auto seen = peer.seen();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0).body, QByteArray("email=tarvo&password=jelsz%C3%B3%261"));
    EXPECT_EQ(seen.at(1).header("Cookie"), QByteArray("CAKEPHP=s3cr3t"));
    EXPECT_EQ(seen.at(1).header("User-Agent"),
              QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:66.0) Gecko/20100101 Firefox/66.0"));
    const QByteArray body = seen.at(1).body;
    // The ticket names subscriber 1 as customer, has no service fields and carries the story as
    // escaped HTML.
    EXPECT_TRUE(body.startsWith("Content-Type=application%2Fx-www-form-urlencoded&new=new&eventsource_id=9&"
                                "ticket_state_id=1&dt=&template_id=&owner_id=22&customer_id=1&provlocation_id=10&"
                                "queue_id=10&story=%3Cp%3Eanna%20befizet%C3%A9st%20%28Biz%3A%20B1%29%20rontott%20le."))
        << body.toStdString();
    EXPECT_FALSE(body.contains("services"));

    // The ticketing server is down: the cancellation stands, the clerk and the log are told.
    exec(u"DELETE FROM system_events");
    // Nothing listens on port 9 of the loopback address, so the ticket cannot be sent.
    base = u"http://127.0.0.1:9"_s;
    prompter().answer({true});
    // Reviving asks only the confirmation, so a single answer is queued.
    r = toggle(id);  // revives: no question about recovery, no ticket
    ASSERT_TRUE(r);
    prompter().answer({true, true});
    r = toggle(id);
    ASSERT_TRUE(r);
    // When the ticket fails, the cancellation still stands. The failure comes back as one notice
    // and is also logged as an alert event.
    EXPECT_EQ(r->value, core::Cancellation::Cancelled);
    ASSERT_EQ(r->notices.size(), 1);
    EXPECT_TRUE(r->notices.at(0).text.startsWith(
        u"A befizetés lerontva, de a behajtás ellenőrzésére szóló munkalap nem készült el: "_s));
    EXPECT_TRUE(events().contains(u"BizStorno(fg)/alert/1: A befizetés lerontva"_s)) << events().toStdString();
}

TEST(Ticketing, TheFormBodyAndTheTlsRule) {
    // The service flags are positional. Flags "1","0","0","1" become the 1-based ids 1 and 4, sent
    // after an empty marker field. The story is trimmed, wrapped in a paragraph and
    // percent-encoded.
    provisioning::Worksheet sheet{1234, 56, 7, QStringList{u"1"_s, u"0"_s, u"0"_s, u"1"_s}, u" Régi <b>ügy</b> "_s};
    EXPECT_EQ(provisioning::worksheetBody(sheet),
              QByteArray("Content-Type=application%2Fx-www-form-urlencoded&new=new&eventsource_id=9&ticket_state_id=1&"
                         "dt=&template_id=&owner_id=22&customer_id=1234&provlocation_id=56&queue_id=7&"
                         "services%5B_ids%5D=&services%5B_ids%5D%5B%5D=1&services%5B_ids%5D%5B%5D=4&"
                         "story=%3Cp%3ER%C3%A9gi%20%3Cb%3E%C3%BCgy%3C%2Fb%3E%3C%2Fp%3E"));
    sheet.services = QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s};
    // All-zero flags and absent flags both leave out every service field.
    EXPECT_FALSE(provisioning::worksheetBody(sheet).contains("services"));
    sheet.services.reset();
    EXPECT_FALSE(provisioning::worksheetBody(sheet).contains("services"));

    net::CurlTransport http;
    QStringList events;
    // A plain-http base is refused before any request is sent. The third argument is a logging
    // callback that the test only collects into.
    provisioning::TicketingClient plain(
        http, [] { return provisioning::TicketingSettings{u"http://ticketing.example"_s, u"tarvo"_s, u"x"_s}; },
        [&events](const QString& m, core::SubscriberId) { events.append(m); });
    const auto sent = plain.CREATE_WORKSHEET(sheet);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().message, u"Required SSL - SSL szükséges! A munkalap nincs elküldve!"_s);
}

// Fifty 100 Ft invoices spill onto a second page. Invoice 1001 gets a second line of 2 × 50. The
// list also holds a Z row, a live and a cancelled payment, and an archived invoice.
TEST_F(Payments, TheStatementListsBothSidesAndContinuesOnANewPage) {
    for (int i = 1; i <= 50; ++i) {
        row("S", QString::number(1000 + i), thisYear(1, 1).addDays(i), "1", "100");
    }
    row("S", u"1001"_s, thisYear(1, 2), "2", "50");  // a second line of the first invoice
    row("B", u"B1"_s, thisYear(2, 1), "1", "1500");
    row("Z", u"Z1"_s, thisYear(1, 1), "1", "20");
    row("B", u"B2"_s, thisYear(2, 2), "1", "99", "F");
    row("S", u"900"_s, thisYear(3, 3).addYears(-1), "1", "4000", " ", 1, "invoices_archive");
    // The last argument asks for earlier years' invoices, which produce the section under the
    // totals.
    const auto statement = invoicing::readStatement(db(), 1, true);
    ASSERT_TRUE(statement);
    documents::Document d;
    invoicing::FOLYOSZAMLA(d, *statement);
    ASSERT_EQ(d.pageCount(), 2);
    const documents::Page& first = d.page(0);
    const auto at = [](const documents::Page& p, const QString& text) {
        const documents::TextItem* t = p.findText(text);
        return t ? std::pair(t->row, t->column) : std::pair(-1.0, -1.0);
    };
    EXPECT_EQ(at(first, u"Számlák:"_s), std::pair(75.0, 10.0));
    EXPECT_TRUE(first.findText(u"Számlák:"_s)->font.underline);
    EXPECT_EQ(at(first, u"Befizetések:"_s), std::pair(75.0, 70.0));
    EXPECT_EQ(at(first, u"Év eleji nyitó:"_s + core::formatAmount(core::Money::fromForint(1000))), std::pair(75.0, 135.0));
    // 1000 + 1500 − 5100 = −2600
    EXPECT_EQ(at(first, u"Hátralék:"_s + core::formatAmount(core::Money::fromForint(2600))), std::pair(85.0, 135.0));
    EXPECT_EQ(at(first, u"Befizetések bizonylatszámainál a \"Z\" jelű tételek az év végi záráskori egyenleget mutatják."_s),
              std::pair(289.0, 10.0));
    // Rows from 80, 4 mm apart: the invoice of 1001 is summed, the Z row is a payment, the cancelled one is not.
    EXPECT_EQ(at(first, u"1001"_s), std::pair(80.0, 25.0));
    // Both lines of invoice 1001 are summed into one 200 Ft entry, right-aligned at 50.
    EXPECT_EQ(first.findText(u"200 Ft"_s)->left + first.findText(u"200 Ft"_s)->width, 50.0);
    // Payments are listed by date, so the Z row (first day of the year) comes before B1.
    EXPECT_EQ(at(first, u"Z1"_s), std::pair(80.0, 90.0));
    EXPECT_EQ(at(first, u"B1"_s), std::pair(84.0, 90.0));
    EXPECT_EQ(first.findText(u"B2"_s), nullptr);
    // 48 rows fit (80 .. 268); the 49th starts the next page under " folytatás...".
    EXPECT_EQ(at(first, u"1048"_s), std::pair(268.0, 25.0));
    const documents::Page& second = d.page(1);
    EXPECT_EQ(at(second, u" folytatás..."_s), std::pair(30.0, 10.0));
    // Continuation rows start at 34. The 50th invoice lands at 38, and the totals follow 4 below
    // at 42.
    EXPECT_EQ(at(second, u"1049"_s), std::pair(34.0, 25.0));
    // The payment total 1520 includes the 20 of the Z row, even though the balance above leaves it
    // out.
    EXPECT_EQ(at(second, u"Számlák összesen:"_s + core::formatAmount(core::Money::fromForint(5100))), std::pair(42.0, 10.0));
    EXPECT_EQ(at(second, u"Befizetések összesen:"_s + core::formatAmount(core::Money::fromForint(1520))),
              std::pair(42.0, 70.0));
    // The earlier-years heading is 10 below the totals, and its first row is 5 below the heading.
    EXPECT_EQ(at(second, u"Elozo évek számlái:"_s), std::pair(52.0, 10.0));
    EXPECT_EQ(at(second, u"900"_s), std::pair(57.0, 25.0));
}

TEST_F(Payments, TheReceiptPrintsItsLinesAndItsPdfReadsTheSame) {
    // With no opening balance: 1002 paid − 3002 invoiced = −2000, printed as 2 000 Ft of debt.
    exec(u"UPDATE subs SET nyitoft = 0 WHERE id = 1");
    const qint64 id = row("B", u"B7"_s, today, "1", "1002", " ", 1, "invoices", "PTAR", u"PÉNZTÁRI BEFIZETÉS"_s);
    row("S", u"50"_s, today, "1", "3002");
    const auto receipt = invoicing::readReceipt(db(), id);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->balance, core::Money::fromForint(-2000));
    const auto subscriber = invoicing::readHeaderSubscriber(db(), 1).value();
    invoicing::PrintContext p{invoicing::Company::fromList({u"Kábel Kft."_s, u"Kecskemét, Fő u. 1."_s,
                                                            u"11111111-2-03"_s, u"11732002-20000000"_s}),
                              {}, {}, u"Orsel Tarvo 3.8.6"_s, QDateTime(today, QTime(14, 5, 6))};
    const documents::Document d = invoicing::receiptDocument(p, subscriber, *receipt);
    EXPECT_EQ(d.jobName(), u"Befizet"_s);
    const documents::Page& page = d.page(0);
    const QString day = core::dateText(today);
    // The payment line uses the row's stored record time. The printed time comes from the
    // context's clock value.
    const QStringList expected{
        u"Befizetés"_s,
        u"Bizonylat száma: B7"_s,
        u"2026.12.01. 10:11:12    PÉNZTÁRI BEFIZETÉS     "_s + core::formatAmount(core::Money::fromForint(1002)) + u"  Ft"_s,
        u"Azaz, egyezer-kettő Ft"_s,
        u"Az ön egyenlege "_s + day + u"-n: 2 000 Ft TARTOZÁS!"_s,
        u"Befizetve: 1000 Ft, kerekítés: -2 Ft"_s,
        u"KÖSZÖNJÜK A BEFIZETÉST !"_s,
        u"Aláírás"_s,
        u"Befizetve: 2026.12.01. 10:11:12, Nyomtatva: "_s + day + u" 14:05:06"_s,
        u"Orsel Tarvo 3.8.6"_s};
    for (const QString& text : expected) {
        EXPECT_NE(page.findText(text), nullptr) << text.toStdString();
    }
    EXPECT_EQ(page.findText(u"KÖSZÖNJÜK A BEFIZETÉST !"_s)->row, 95.0);
    EXPECT_EQ(page.findText(u"Az ön egyenlege "_s + day + u"-n: 2 000 Ft TARTOZÁS!"_s)->row, 85.0);

    // Renders the same document to PDF and extracts its text, so the pieces must also survive the
    // font and encoding. The subscriber name comes from the header record.
    const auto pdf = documents::renderPdf(d);
    ASSERT_TRUE(pdf);
    QString text = test::popplerOutput(*pdf, u"pdftotext"_s, {u"-raw"_s}).simplified();
    for (const char* piece : {"Befizetés", "Bizonylat száma: B7", "Azaz, egyezer-kettő Ft", "TARTOZÁS!",
                              "Befizetve: 1000 Ft, kerekítés: -2 Ft", "KÖSZÖNJÜK A BEFIZETÉST !", "Kovács János"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece << "\n" << text.toStdString();
    }

    // A multiple of 5 has no rounding line; a balance of zero reads "0 Ft".
    exec(u"UPDATE invoices SET ft = 1005 WHERE id = ?", {id});
    // Moving both the payment and the invoice to 1005 leaves nothing to round and makes the
    // balance zero.
    exec(u"UPDATE invoices SET ft = 1005 WHERE biz = '50'");
    const auto even = invoicing::readReceipt(db(), id).value();
    const documents::Document e = invoicing::receiptDocument(p, subscriber, even);
    EXPECT_FALSE(e.page(0).texts().join(u'\n').contains(u"kerekítés"_s));
    EXPECT_NE(e.page(0).findText(u"Az ön egyenlege "_s + day + u"-n: 0 Ft"_s), nullptr);
}
