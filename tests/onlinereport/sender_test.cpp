/*
 * Runs the sender against the fake authority on a local port. It checks batching, status polling,
 * aborts, recovery of lost answers, retry after a server error, configuration errors, the lease
 * between senders and the background worker. SetUp points the settings at the fake's URL and user,
 * and shortens backoff, poll delay and the HTTP timeout. It also records requested sleeps instead
 * of sleeping. Each send() builds a fresh transport and Sender, so only the outbox table and the
 * fake carry state between runs.
 */
#include "onlinereport/sender.h"
#include "invoicing/fixture.h"
#include "invoicing/invoice.h"
#include "db/lease_lock.h"
#include "net/http.h"
#include "onlinereport/background.h"
#include "onlinereport/fake_authority.h"
#include "onlinereport/outbox.h"

#include <QThread>

using namespace Qt::StringLiterals;

namespace tarvo::test {

namespace {

using onlinereport::State;
using Manage = FakeAuthority::Manage;

class SenderTest : public InvoicingFixture {
protected:
    void SetUp() override {
        InvoicingFixture::SetUp();
        ASSERT_TRUE(authority.start());
        ASSERT_TRUE(onlinereport::setReportingOn(db(), true));
        settings.url = authority.url();
        settings.login = authority.user.login;
        settings.passwordHash = onlinereport::passwordHash(authority.user.password);
        settings.signKey = authority.user.signKey;
        settings.exchangeKey = authority.user.exchangeKey;
        settings.taxNumber = u"12345678-2-03"_s;
        settings.software.id = u"HU12345678TARVO001"_s;
        settings.software.devName = u"Orsel"_s;
        settings.software.devContact = u"info@example.hu"_s;
        options.backoffMs = 10;
        options.pollDelayMs = 1;
        options.timeoutMs = 700;
        // Records the requested wait without waiting, so the tests run fast and can check that a
        // wait was asked for.
        options.sleep = [this](int ms) {
            slept.append(ms);
        };
        // 2000 ms exceeds the 700 ms timeout, so a stalled answer always arrives after the client
        // gave up.
        authority.stallMs = 2000;
    }

    // Invoices for the two subscribers in turn, one batch.
    QStringList invoices(int count) {
        const auto buyers = invoicing::readBuyers(db(), {1, 2});
        EXPECT_TRUE(buyers);
        QList<invoicing::InvoiceToWrite> many;
        for (int i = 0; i < count; ++i) {
            invoicing::Line l;
            l.locationId = i % 2 ? 20 : 10;
            l.productId = 1;
            l.text = u"KTV alap"_s;
            l.quantity = core::Quantity::whole(1);
            l.grossUnit = core::Money::fromForint(3000 + i);
            l.vatPercent = 27;
            l.unit = u"hó"_s;
            const core::SubscriberId s(i % 2 ? 2 : 1);
            many.append({s, {l}, buyers->value(s.value())});
        }
        invoicing::InvoiceOptions o;
        o.issue = today;
        o.fulfilment = today;
        o.due = today.addDays(8);
        o.mode = core::MakeMode::Batch;
        const auto written = invoicing::writeInvoices(db(), many, o);
        EXPECT_TRUE(written);
        QStringList numbers;
        for (const auto& w : *written) {
            numbers.append(w.number);
        }
        return numbers;
    }

    core::Result<onlinereport::SendSummary> send() {
        net::CurlTransport transport;
        onlinereport::Sender sender(db(), transport, settings, supplier, clock_, options);
        return sender.run();
    }

    // Lists the distinct states, sorted and comma-joined; "done" alone means every row finished.
    QString states() {
        return scalar(u"SELECT GROUP_CONCAT(DISTINCT state ORDER BY state) FROM nav_outbox");
    }

    FakeAuthority authority;
    onlinereport::Settings settings;
    onlinereport::SenderOptions options;
    onlinereport::Supplier supplier = onlinereport::Supplier::fromCompany(
        {u"Tarvó Kábel Kft."_s, {}, u"12345678-2-03"_s, u"11773016-11111111"_s},
        {u"6000"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1."_s});
    QList<int> slept;
};

// 150 invoices go as 100 plus 50, each request with its own token exchange. numbers.at(100) is the
// first invoice of the second request, hence index 1 in that transaction.
TEST_F(SenderTest, AMonthOfMoreThanAHundredGoesInRequestsOfAHundredAndEndsDone) {
    const QStringList numbers = invoices(150);
    const auto r = send();
    ASSERT_TRUE(r) << r.error().message.toStdString() << r.error().detail.toStdString();
    EXPECT_EQ(r->sent, 150);
    EXPECT_EQ(r->done, 150);
    EXPECT_EQ(r->pending, 0);
    EXPECT_TRUE(authority.refusals().isEmpty()) << authority.refusals().join(u',').toStdString();

    // Two requests, 100 and 50, each signed, its token used once, and every
    // invoice document valid against the schema.
    const auto held = authority.transactions();
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held.at(0).items.size(), 100);
    EXPECT_EQ(held.at(1).items.size(), 50);
    for (const auto& t : held) {
        for (const auto& item : t.items) {
            EXPECT_TRUE(item.abortMessages.isEmpty())
                << item.abortMessages.join(u' ').toStdString();
            EXPECT_EQ(item.operation, u"CREATE"_s);
        }
    }
    EXPECT_EQ(authority.receivedNumbers(), numbers);
    EXPECT_EQ(authority.requests(u"tokenExchange"_s), 2);
    EXPECT_EQ(states(), u"done"_s);
    // The authority's transaction and index are kept per invoice.
    EXPECT_EQ(
        scalar(u"SELECT CONCAT(transaction_id, '/', op_index) FROM nav_outbox WHERE bizszam = ?",
               {numbers.at(100)}),
        held.at(1).id + u"/1"_s);
    // A second run has nothing to send.
    const auto again = send();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->sent, 0);
    EXPECT_EQ(authority.requests(u"manageInvoice"_s), 2);
}

// numbers.at(1) belongs to subscriber 2, which the alert event carries. With two PROCESSING
// answers before the verdict, three status queries are made.
TEST_F(SenderTest, AnAbortedInvoiceKeepsTheAuthoritysMessagesAndRaisesAnAlert) {
    const QStringList numbers = invoices(3);
    authority.refuse.insert(numbers.at(1));
    authority.processingPolls = 2;
    const auto r = send();
    ASSERT_TRUE(r) << r.error().message.toStdString();
    EXPECT_EQ(r->done, 2);
    EXPECT_EQ(r->aborted, 1);
    EXPECT_EQ(
        scalar(u"SELECT CONCAT(state, '|', messages) FROM nav_outbox WHERE bizszam = ?",
               {numbers.at(1)}),
        u"aborted|ERROR INVOICE_NUMBER_NOT_UNIQUE: A számla sorszáma már szerepel a rendszerben."_s);
    EXPECT_EQ(
        scalar(u"SELECT CONCAT(sub_id, '|', modul, '|', `type`, '|', msg) FROM system_events"),
        u"2|NAV|alert|A(z) "_s + numbers.at(1) +
            u" számú számla adatszolgáltatását az adóhatóság elutasította: ERROR "
            u"INVOICE_NUMBER_NOT_UNIQUE: A "
            u"számla sorszáma már szerepel a rendszerben."_s);
    EXPECT_EQ(authority.requests(u"queryTransactionStatus"_s),
              3);  // twice processing, then the verdict

    // Corrected and put back, it goes again and is taken.
    authority.refuse.clear();
    const auto row = onlinereport::find(db(), numbers.at(1));
    // requeue succeeds only on an aborted row; once the row is queued, a second requeue is
    // refused.
    ASSERT_TRUE(onlinereport::requeue(db(), (*row)->id));
    EXPECT_FALSE(onlinereport::requeue(db(), (*row)->id));  // queued now: not again
    const auto resent = send();
    ASSERT_TRUE(resent);
    EXPECT_EQ(resent->sent, 1);
    EXPECT_EQ(states(), u"done"_s);
}

// The fake keeps the request but answers late. The sender times out, waits, then finds the
// transaction through queryTransactionList and marks all five rows recovered without sending
// manageInvoice again.
TEST_F(SenderTest, ALostAnswerIsLookedUpAndNotSentTwice) {
    const QStringList numbers = invoices(5);
    // The authority takes the request but answers after the client gave up.
    authority.setManage({Manage::RecordThenStall});
    const auto r = send();
    ASSERT_TRUE(r) << r.error().message.toStdString();
    EXPECT_EQ(r->recovered, 5);
    EXPECT_EQ(authority.requests(u"manageInvoice"_s), 1);
    EXPECT_EQ(authority.requests(u"queryTransactionList"_s), 1);
    EXPECT_EQ(authority.receivedNumbers(), numbers);
    EXPECT_EQ(states(), u"done"_s);
    EXPECT_FALSE(slept.isEmpty());  // it waited before asking
}

// The 500 records nothing, so a single resend follows. Each row counts two attempts, yet each
// invoice reaches the authority once.
TEST_F(SenderTest, AServerErrorWithNothingRecordedIsSentAgainOnce) {
    const QStringList numbers = invoices(4);
    authority.setManage({Manage::FailWith500});
    const auto r = send();
    ASSERT_TRUE(r) << r.error().message.toStdString();
    EXPECT_EQ(authority.requests(u"manageInvoice"_s), 2);
    EXPECT_EQ(authority.receivedNumbers(), numbers);  // each invoice held once
    EXPECT_EQ(states(), u"done"_s);
    EXPECT_EQ(scalar(u"SELECT MIN(attempts) FROM nav_outbox"), u"2"_s);
}

// With the list query failing, the run fails and leaves the rows queued with their request id. The
// next run therefore looks the request up instead of resending, and recovers both rows with still
// one manageInvoice.
TEST_F(SenderTest, AnAnswerThatCannotBeLookedUpWaitsForTheNextRunInsteadOfAResend) {
    const QStringList numbers = invoices(2);
    authority.setManage({Manage::RecordThenStall});
    authority.listDown = true;
    const auto first = send();
    ASSERT_FALSE(first);
    EXPECT_EQ(
        scalar(u"SELECT COUNT(*) FROM nav_outbox WHERE state = 'queued' AND request_id <> ''"),
        u"2"_s);

    authority.listDown = false;
    const auto second = send();
    ASSERT_TRUE(second) << second.error().message.toStdString();
    EXPECT_EQ(second->recovered, 2);
    EXPECT_EQ(authority.requests(u"manageInvoice"_s), 1);
    EXPECT_EQ(authority.receivedNumbers(), numbers);
    EXPECT_EQ(states(), u"done"_s);
}

// The token exchange is refused, so no manageInvoice is made and no row gets a request id. An
// empty hash is caught before any request, and the message names the missing setting.
TEST_F(SenderTest, AWrongPasswordStopsTheRunAndLeavesTheQueue) {
    invoices(2);
    settings.passwordHash = onlinereport::passwordHash(u"rossz"_s);
    const auto r = send();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message,
              u"Az adóhatóság hibát jelzett: INVALID_SECURITY_USER – INVALID_SECURITY_USER"_s);
    EXPECT_EQ(states(), u"queued"_s);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM nav_outbox WHERE request_id <> ''"), u"0"_s);
    EXPECT_EQ(authority.requests(u"manageInvoice"_s), 0);

    settings.passwordHash.clear();
    const auto unset = send();
    ASSERT_FALSE(unset);
    EXPECT_EQ(unset.error().message, u"Hiányzó adatszolgáltatási beállítás: a jelszó."_s);
}

// Another owner holds the sender lease, so sendUnderLease refuses before any token exchange. After
// the lease is released, the same call sends the invoice.
TEST_F(SenderTest, TwoSendersAreKeptApartByTheLease) {
    invoices(1);
    const auto other = db::LeaseLock::acquire(db().params(), QString::fromLatin1(onlinereport::kSenderLock),
                                              u"Az online számla adatszolgáltatás küldése"_s,
                                              db::LockOwner{u"kata"_s, u"PENZTAR2"_s, 4242});
    ASSERT_TRUE(other);
    net::CurlTransport transport;
    const auto refused =
        onlinereport::sendUnderLease(db(), transport, settings, supplier, clock_, u"teszt"_s, false, options);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.startsWith(
        u"Az online számla adatszolgáltatás küldése most nem indítható, mert kata már dolgozik vele a(z) PENZTAR2"_s))
        << refused.error().message.toStdString();
    EXPECT_EQ(authority.requests(u"tokenExchange"_s), 0);

    (*other)->release();
    const auto sent =
        onlinereport::sendUnderLease(db(), transport, settings, supplier, clock_, u"teszt"_s, false, options);
    ASSERT_TRUE(sent) << sent.error().message.toStdString();
    EXPECT_EQ(sent->done, 1);
}

// The company rows let the worker read the supplier on its own connection. The loop waits up to
// 200 × 50 ms for all three rows to be done, and leaving the block destroys the worker.
TEST_F(SenderTest, TheProgramsWorkerSendsOnItsOwnConnection) {
    exec(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (1, 'CegNev', 'Tarvó Kft.', ''), "
         u"(1, 'CegAdoSzam', '12345678-2-03', '')");
    const QStringList numbers = invoices(3);
    {
        onlinereport::BackgroundSender worker(db().params(), settings,
                                              {u"6000"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1."_s}, clock_,
                                              logFolder(), u"teszt"_s, 3600000);
        for (int i = 0; i < 200 && scalar(u"SELECT COUNT(*) FROM nav_outbox WHERE state = 'done'") != u"3"_s; ++i) {
            QThread::msleep(50);
        }
    }
    EXPECT_EQ(states(), u"done"_s);
    EXPECT_EQ(authority.receivedNumbers(), numbers);

    // Without the settings it does not start at all.
    onlinereport::Settings none;
    onlinereport::BackgroundSender idle(db().params(), none, {}, clock_, logFolder(), u"teszt"_s, 10);
    QThread::msleep(100);
    EXPECT_EQ(authority.requests(u"tokenExchange"_s), 1);
}

TEST_F(SenderTest, TheFakeAuthorityRefusesAWrongSignatureAndSchemaErrors) {
    invoices(1);
    // A sign key with a changed last character makes the fake answer INVALID_REQUEST_SIGNATURE.
    settings.signKey = u"ce-8f5e-215119fa7dd621DLMRHRLH2X"_s;
    const auto r = send();
    ASSERT_FALSE(r);
    EXPECT_EQ(
        r.error().message,
        u"Az adóhatóság hibát jelzett: INVALID_REQUEST_SIGNATURE – INVALID_REQUEST_SIGNATURE"_s);

    const QByteArray valid =
        "<?xml version=\"1.0\"?><QueryTaxpayerRequest "
        "xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\"/>";
    // Both documents are checked in one xmllint run and reported by position. Each of the two
    // fails, the second one naming the missing invoiceIssueDate.
    const QHash<int, QString> errors =
        schemaErrorsOf({valid,
                        "<InvoiceData xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/data\">"
                        "<invoiceNumber>1</invoiceNumber></InvoiceData>"});
    EXPECT_TRUE(errors.contains(0));  // the header is missing
    EXPECT_TRUE(errors.contains(1));
    EXPECT_TRUE(errors.value(1).contains(u"invoiceIssueDate"_s)) << errors.value(1).toStdString();
}

}  // namespace

}  // namespace tarvo::test
