/*
 * Tests the group invoicing flow against a database prepared by BatchFixture. The flow covers
 * listing source towns, queueing and unqueueing town jobs, running the batch, correction and
 * credit passes, the preview, the pre-checks, and the shared lease lock. BatchRun flattens query
 * results into '|'-joined strings so a whole row is checked in one expectation. Recorder takes the
 * place of the progress sink and can request cancellation after a set number of subscribers.
 * BatchProcesses adds a 250-subscriber town and drives the external runner program, so that
 * concurrent and killed runs can be checked in the database.
 */
#include "batch_fixture.h"
#include "db/lease_lock.h"
#include "support/test_programs.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using namespace tarvo::invoicing;

namespace {

// Fixture helpers that turn lists and single SQL results into comparable strings; each relies on
// scalar() returning one text cell.
class BatchRun : public test::BatchFixture {
protected:
    // Lists the towns still available for queueing in the fixture's period, one '|'-joined row per
    // town in the order GRID_FILL_CITIESSRC returns them; an empty prefix lists all towns.
    QStringList sourceRows(const QString& prefix = {}) {
        // A failed fetch is reported by the EXPECT and then yields an empty list through value_or.
        // gtest builds the streamed message only when the assertion fails, so error() is read only
        // on failure.
        const auto towns = batch::GRID_FILL_CITIESSRC(db(), period, prefix, today);
        EXPECT_TRUE(towns) << towns.error().message.toStdString();
        QStringList out;
        for (const batch::SourceTown& t : towns.value_or(QList<batch::SourceTown>{})) {
            // Field order is city id, name, postcode, active count, the four status counts and the
            // cycle; the expected strings in the tests follow this order.
            out.append(QStringList{QString::number(t.cityId), t.name, t.postcode,
                                   QString::number(t.active), QString::number(t.statusA),
                                   QString::number(t.statusM), QString::number(t.statusS),
                                   QString::number(t.statusL), t.cycle}
                           .join(u'|'));
        }
        return out;
    }
    // Flattens queued or finished jobs the same way, with city id, town, postcode, subscriber,
    // invoice and error counts, then the cycle.
    QStringList jobRows(const QList<batch::Job>& jobs) {
        QStringList out;
        for (const batch::Job& j : jobs) {
            out.append(QStringList{QString::number(j.cityId), j.town, j.postcode,
                                   QString::number(j.subscribers), QString::number(j.invoices),
                                   QString::number(j.errors), j.cycle}
                           .join(u'|'));
        }
        return out;
    }
    // Reads the given comma-separated columns of the newest job row for a city. ORDER BY id DESC
    // LIMIT 1 picks the latest row when a city has more than one.
    QString job(qint64 city, const QString& columns) {
        return scalar(
            u"SELECT CONCAT_WS('|', "_s + columns +
                u") FROM cities_for_invoices WHERE city_id = ? ORDER BY id DESC LIMIT 1"_s,
            {city});
    }
    // Joins the nine per-delivery-mode invoice counters of one job row, selected by a
    // caller-supplied WHERE clause and its bound parameters.
    QString deliveryCounters(const QString& where, const db::Params& params) {
        return scalar(
            u"SELECT CONCAT_WS('|', count_inv_dijbeszedo, count_inv_kihordo, count_inv_posta, "
            u"count_inv_email, count_inv_egyeb, count_inv_reszletes, count_inv_plusz1, "
            u"count_inv_plusz2, "
            u"count_inv_sargacsekk) FROM cities_for_invoices WHERE "_s +
                where,
            params);
    }
    // Returns every system event as module|type|subscriber|message, in id order and separated by
    // newlines, so a whole event log is compared as one string.
    QString events() {
        return scalar(
            u"SELECT GROUP_CONCAT(CONCAT_WS('|', modul, `type`, sub_id, msg) ORDER BY id SEPARATOR "
            u"'\\n') "
            u"FROM system_events");
    }
};

// Records what the run reports and stops it after a number of subscribers.
class Recorder : public core::Progress {
public:
    // A negative stopAfter, the default, never asks to cancel; stopAfter 4 asks once four
    // subscribers with done > 0 have been reported.
    explicit Recorder(int stopAfter = -1) : stopAfter_(stopAfter) {}
    void phase(const QString& text) override { phases.append(text); }
    // Keeps the last done value and counts only calls with done > 0, so a report of zero does not
    // bring the stop any closer.
    void advance(qint64 done, qint64) override {
        advanced = done;
        if (done > 0) {
            ++steps;
        }
    }
    // Cancellation stays requested from the moment the threshold is reached, so the run sees it at
    // its next check.
    bool cancelRequested() const override { return stopAfter_ >= 0 && steps >= stopAfter_; }
    QStringList phases;
    qint64 advanced = 0;
    int steps = 0;

private:
    int stopAfter_;
};

}  // namespace

// The fixture's data gives Ágasegyháza 10 active subscribers, Budapest 1 and Kecskemét 2, listed
// by name.
TEST_F(BatchRun, SourceListQueueingAndUnqueueing) {
    EXPECT_EQ(sourceRows(), (QStringList{u"2|Ágasegyháza|6076|10|12|1|1|1|Havi"_s,
                                         u"3|Budapest|1011|1|1|0|0|0|Havi"_s,
                                         u"1|Kecskemét|6000|2|2|0|0|0|Havi"_s}));
    // The lower-case prefix "ága" still matches Ágasegyháza, so the prefix match ignores case.
    EXPECT_EQ(sourceRows(u"ága"_s), (QStringList{u"2|Ágasegyháza|6076|10|12|1|1|1|Havi"_s}));
    // A lone '%' matches nothing: it is not treated as an SQL wildcard.
    EXPECT_EQ(sourceRows(u"%"_s), QStringList{});  // a wildcard is a letter of the name
    // With the manual cycle only Ágasegyháza is listed, and its active count drops from 10 to 1.
    // The cycle filter applies to subscribers as well as to towns.
    period.cycle = u"Kézi"_s;
    EXPECT_EQ(sourceRows(), (QStringList{u"2|Ágasegyháza|6076|1|12|1|1|1|Kézi"_s}));
    period.cycle = u"Havi"_s;

    // queue() adds a job for town 2. Its row holds the fixture's year and month, status 0 and the
    // status counts copied from the source row, with created at 09:30:00 on the fixture's day.
    queue(2);
    EXPECT_EQ(
        job(2,
            u"`year`, `month`, billing_cycle, status, count_subs, count_status_A, count_status_M, "
            u"count_status_S, count_status_L, count_invoices, count_invoice_errors, created"_s),
        QStringList({QString::number(today.year()), QString::number(today.month()),
                     u"Havi|0|10|12|1|1|1|0|0"_s, today.toString(u"yyyy-MM-dd"_s) + u" 09:30:00"_s})
            .join(u'|'));
    // The queued town leaves the source list, so three towns become two.
    EXPECT_EQ(sourceRows().size(), 2);
    // A town queued meanwhile by another workstation is refused, not queued twice.
    const auto again = batch::ONDBLCLICK_CITIESSRCGRID(
        db(), worker, period,
        batch::SourceTown{2, u"Ágasegyháza"_s, {}, 10, 0, 0, 0, 0, u"Havi"_s});
    // A second queueing of town 2 is refused with a message naming the town, and no duplicate job
    // is created.
    ASSERT_FALSE(again);
    EXPECT_EQ(
        again.error().message,
        u"A(z) Ágasegyháza települést erre az időszakra már sorba tették vagy kiszámlázták."_s);

    const auto rest = batch::GRID_FILL_CITIESSRC(db(), period, {}, today);
    ASSERT_TRUE(rest);
    // Queues every remaining source town at once and returns how many it queued: here the two that
    // were left.
    const auto all = batch::ONCLICK_ALLCITIESTOCURRENTCITIESGRID(db(), worker, period, *rest);
    ASSERT_TRUE(all) << all.error().message.toStdString();
    EXPECT_EQ(*all, 2);
    EXPECT_EQ(sourceRows(), QStringList{});
    auto queued = batch::GRID_FILL_CITIESSELECTED(db(), period);
    ASSERT_TRUE(queued);
    EXPECT_EQ(jobRows(*queued),
              (QStringList{u"2|Ágasegyháza|6076|10|0|0|Havi"_s, u"3|Budapest|1011|1|0|0|Havi"_s,
                           u"1|Kecskemét|6000|2|0|0|Havi"_s}));
    // Totals add up the queued subscribers: 10 + 1 + 2 = 13.
    EXPECT_EQ(batch::totalsOf(*queued).subscribers, 13);

    // at(1) is Budapest's job in the queued order. Unqueueing it puts Budapest back among the
    // source towns.
    ASSERT_TRUE(batch::ONDBLCLICK_GRIDSELECTEDCITIES(db(), worker, queued->at(1).id));
    EXPECT_EQ(sourceRows(), (QStringList{u"3|Budapest|1011|1|1|0|0|0|Havi"_s}));

    // A processed job keeps its town out of the sources and shows among the finished.
    exec(u"UPDATE cities_for_invoices SET status = 1 WHERE city_id = 1");
    // Setting status 1 marks the Kecskemét job processed. The town stays out of the source list
    // and now shows in GRID_FILL_CITIESFINISH.
    EXPECT_EQ(sourceRows(), (QStringList{u"3|Budapest|1011|1|1|0|0|0|Havi"_s}));
    const auto finished = batch::GRID_FILL_CITIESFINISH(db(), period);
    ASSERT_TRUE(finished);
    EXPECT_EQ(jobRows(*finished), (QStringList{u"1|Kecskemét|6000|2|0|0|Havi"_s}));
    // A job that made invoices can only be finished, not unqueued.
    exec(
        u"INSERT INTO invoiceheaders (sub_id, bizszam, cities_for_invoices_id) SELECT 3, 'X1', id "
        u"FROM "
        u"cities_for_invoices WHERE city_id = 2");
    // The invoice header linked to town 2's job makes the unqueue fail, and the job row stays, as
    // the count of 1 checks.
    const auto refused = batch::ONDBLCLICK_GRIDSELECTEDCITIES(db(), worker, queued->at(0).id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM cities_for_invoices WHERE city_id = 2"), u"1"_s);
}

// Row 501 is an unbilled line for subscriber 3; row 502 is already marked 'I' and must be left
// alone.
TEST_F(BatchRun, RunWritesInvoicesMarksCountersAndSkipEvents) {
    exec(
        u"INSERT INTO nf_invoices (id, sub_id, provlocation_id, a_number, telszam, description, "
        u"quantity, "
        u"unit_price, netto, vat_key, szj_num, DATE_FROM, DATE_TO, INVOICE_GROUP_1, szlazva) "
        u"VALUES "
        u"(501, 3, 30, '76111', '76111', 'Helyi hívás', 120, 25, 50, 'A27', 'SZJ 61.10.3', "
        u"'2026-11-01', '2026-11-30', '', NULL), "
        u"(502, 3, 30, '76111', '76111', 'Régi hívás', 60, 0, 0, 'A27', 'SZJ 61.10.3', "
        u"'2026-10-01', '2026-10-31', '', 'I')");
    queue(2);
    queue(3);
    // A default Recorder never cancels, so the run goes through both queued towns.
    Recorder progress;
    QList<batch::RunProgress> reports;
    const auto counts =
        batch::DO_CREATEINVOICES(db(), worker, period, settings, progress,
                                 [&](const batch::RunProgress& r) { reports.append(r); });
    ASSERT_TRUE(counts) << counts.error().message.toStdString();
    // Ten invoices for Ágasegyháza; the two skips are subscribers 18 and 19, which have no usable
    // lines, matching the two warnings checked below.
    EXPECT_EQ(counts->invoices, 10);
    EXPECT_EQ(counts->skipped, 2);
    EXPECT_EQ(counts->jobs, 2);
    EXPECT_EQ(counts->failed, 0);
    EXPECT_EQ(batch::doneMessage(*counts), u"Kész, 10 db számla készült!"_s);
    // One phase per town: the town name with its subscriber count.
    EXPECT_EQ(progress.phases,
              (QStringList{u"Település: Ágasegyháza (10)"_s, u"Település: Budapest (1)"_s}));
    // One report per subscriber, 11 for Ágasegyháza and 1 for Budapest. Index 10 is the last
    // Ágasegyháza report: subscriber 11 of 11, 10 invoices and 1 skip so far.
    ASSERT_EQ(reports.size(), 12);
    EXPECT_EQ(reports.at(10).job, u"Ágasegyháza"_s);
    EXPECT_EQ(reports.at(10).subscriber, 11);
    EXPECT_EQ(reports.at(10).subscribers, 11);
    EXPECT_EQ(reports.at(10).invoices, 10);
    EXPECT_EQ(reports.at(10).skipped, 1);

    // Every mode counted once; the unknown one only among the invoices.
    EXPECT_EQ(job(2, u"status, count_invoices, invoiceheader_count, count_invoice_errors"_s),
              u"1|10|10|0"_s);
    // Ágasegyháza's subscribers cover every delivery mode once, so each of the nine counters reads
    // 1.
    EXPECT_EQ(deliveryCounters(u"city_id = 2"_s, {}), u"1|1|1|1|1|1|1|1|1"_s);
    // Budapest's job is still closed with status 1 even though it made no invoice.
    EXPECT_EQ(job(3, u"status, count_invoices, invoiceheader_count"_s), u"1|0|0"_s);

    const QString jobId = scalar(u"SELECT id FROM cities_for_invoices WHERE city_id = 2");
    // Numbers run from 101 without gaps, in subscriber order 3 to 12.
    EXPECT_EQ(
        scalar(
            u"SELECT GROUP_CONCAT(CONCAT(sub_id, ':', bizszam) ORDER BY id) FROM invoiceheaders"),
        u"3:101,4:102,5:103,6:104,7:105,8:106,9:107,10:108,11:109,12:110"_s);
    // The header for subscriber 3 is due eight days after issue. Its gross 3063.50 is the 3000.00
    // base item plus 2 × 31.75 from the extra line, with the job id and the creating user filled
    // in.
    EXPECT_EQ(
        scalar(u"SELECT CONCAT_WS('|', megjegyzes, telj, kelt, fizhat, fizmod, szla_kezbesites, "
               u"keszites_mod, "
               u"cities_for_invoices_id, create_user, finished, db, brutto, netto, ceg_bankszla) "
               u"FROM invoiceheaders WHERE sub_id = 3"),
        QStringList({batch::monthName(today.month()), today.toString(u"yyyy-MM-dd"_s),
                     today.toString(u"yyyy-MM-dd"_s), today.addDays(8).toString(u"yyyy-MM-dd"_s),
                     u"CSEKK|Dijbeszedo|csoportos"_s, jobId,
                     u"kata|1|3.000|3063.50|2412.20|11732002-20345678"_s})
            .join(u'|'));
    // Each line carries the month name as its note. The line from nf_invoices row 501 is described
    // with its a_number prefixed.
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(CONCAT_WS('|', cikk, db, ft, create_user, megj) ORDER "
                     u"BY id SEPARATOR ';') "
                     u"FROM invoices WHERE biz = '101'"),
              u"KTV alap|1.000|3000.00|kata|"_s + batch::monthName(today.month()) +
                  u";76111 Helyi hívás|2.000|31.75|kata|"_s + batch::monthName(today.month()));
    // Only the unbilled row 501 is marked and linked to invoice 101; row 502 keeps no invoice
    // number.
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(CONCAT_WS('|', id, szlazva, IFNULL(invoice_biz, '-')) "
                     u"ORDER BY id) FROM nf_invoices"),
              u"501|I|101,502|I|-"_s);
    // One warning per skipped subscriber, logged under the Do_CreateInvoices module with the
    // subscriber id.
    EXPECT_EQ(events(), u"Do_CreateInvoices|warning|18|"_s + batch::noLinesWarning(18) +
                            u"\nDo_CreateInvoices|warning|19|"_s + batch::noLinesWarning(19));
    EXPECT_EQ(batch::noLinesWarning(18),
              u"Számla nem készült, nincs érvényes szolgáltatási díjtétele a(z) [18] elofizetonek! "
              u"Ellenorizni kell a "
              u"díjtételeket és a számát egyedileg elkészíteni!"_s);

    // Nothing is queued any more: a second run makes nothing.
    const auto second = run();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->invoices, 0);
    EXPECT_EQ(second->jobs, 0);
    const auto finished = batch::GRID_FILL_CITIESFINISH(db(), period);
    ASSERT_TRUE(finished);
    EXPECT_EQ(batch::totalsOf(*finished).invoices, 10);
}

TEST_F(BatchRun, MonthsMultiplyQuantitiesAndTheLimitAppliesToTheMultipliedInvoice) {
    // The prices are gross at 25% VAT, so the VAT content is price × 25 / 125. That gives 500000 →
    // 100000, 499995 → 99999 and 200000 → 40000.
    exec(
        u"INSERT INTO products (id, csoport, nev, itj, afa, me, ft) VALUES (20, 1, 'Nagy csomag', "
        u"'61.10.1', 25, 'hó', 500000), "
        u"(21, 1, 'Majdnem nagy', '61.10.1', 25, 'hó', 499995), (22, 1, 'Közepes', '61.10.1', 25, "
        u"'hó', 200000)");
    // VAT content exactly 100 000 (skipped) and 99 999 (made).
    subscriber(30, 3, u"Posta"_s, u"A"_s, u"Havi"_s, false);
    subscriber(31, 3, u"Posta"_s, u"A"_s, u"Havi"_s, false);
    rate(300, 20);
    rate(310, 21);
    queue(3);
    auto counts = run();
    ASSERT_TRUE(counts) << counts.error().message.toStdString();
    // Only subscriber 31, whose invoice holds 99 999 VAT, is billed. Subscriber 30's invoice, at
    // exactly 100 000, is refused and logged with kVatWarning.
    EXPECT_EQ(counts->invoices, 1);
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(sub_id) FROM invoiceheaders"), u"31"_s);
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(sub_id ORDER BY id) FROM system_events WHERE msg = ?",
                     {batch::kVatWarning}),
              u"30"_s);
    EXPECT_EQ(batch::kVatWarning,
              u"Számla nem készült, mert az ÁFA tartalom több lenne mint 100 eFt."_s);

    // Three months: every quantity tripled, and 3 × 40 000 VAT is over the limit.
    rate(11, 1, 2);
    rate(20, 22);
    // settings.months = 3 multiplies every line quantity before the VAT limit is checked.
    settings.months = 3;
    queue(1);
    counts = run();
    ASSERT_TRUE(counts) << counts.error().message.toStdString();
    EXPECT_EQ(counts->invoices, 1);
    EXPECT_EQ(counts->skipped, 1);
    // Subscriber 1's quantities 1 and 2 become 3 and 6, giving 9 units on the header.
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(db ORDER BY id) FROM invoices WHERE sub_id = 1"),
              u"3.000,6.000"_s);
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', db, brutto) FROM invoiceheaders WHERE sub_id = 1"),
              u"9.000|27000.00"_s);
    // Subscriber 2's 40 000 VAT × 3 = 120 000 is over the limit, so no header is made and the
    // newest VAT warning names subscriber 2.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoiceheaders WHERE sub_id = 2"), u"0"_s);
    EXPECT_EQ(scalar(u"SELECT sub_id FROM system_events WHERE msg = ? ORDER BY id DESC LIMIT 1",
                     {batch::kVatWarning}),
              u"2"_s);
}

TEST_F(BatchRun, AStoppedRunLeavesTheJobQueuedAndTheRerunBillsOnlyTheRest) {
    queue(2);
    // Asks to stop after four subscribers, so the run ends cancelled with 4 invoices and leaves
    // the job open at status 0.
    Recorder stopping(4);
    const auto first = run(stopping);
    ASSERT_TRUE(first) << first.error().message.toStdString();
    EXPECT_TRUE(first->cancelled);
    EXPECT_EQ(first->invoices, 4);
    EXPECT_EQ(job(2, u"status, count_invoices"_s), u"0|4"_s);

    // Meanwhile someone cancels one of the made invoices: its subscriber is billed again.
    exec(u"UPDATE invoiceheaders SET storno = 'F' WHERE bizszam = '102'");
    const auto second = run();
    ASSERT_TRUE(second) << second.error().message.toStdString();
    EXPECT_FALSE(second->cancelled);
    EXPECT_EQ(second->invoices, 7);
    // The job counts all 11 headers including the cancelled one, while the live headers are 10 for
    // 10 distinct subscribers; numbers 101 to 111 go on without reuse.
    EXPECT_EQ(job(2, u"status, count_invoices, invoiceheader_count"_s), u"1|11|11"_s);
    EXPECT_EQ(scalar(u"SELECT CONCAT(COUNT(*), '/', COUNT(DISTINCT sub_id)) FROM invoiceheaders "
                     u"WHERE storno <> 'F'"),
              u"10/10"_s);
    EXPECT_EQ(scalar(u"SELECT CONCAT(MIN(bizszam + 0), '-', MAX(bizszam + 0), '/', COUNT(*)) FROM "
                     u"invoiceheaders"),
              u"101-111/11"_s);
}

TEST_F(BatchRun, AFailedInvoiceIsRolledBackWithItsNumberLoggedAndNotCounted) {
    // The trigger makes every line insert for subscriber 7 fail, so that invoice cannot be saved.
    exec(
        u"CREATE TRIGGER fail_seven BEFORE INSERT ON invoices FOR EACH ROW BEGIN IF NEW.sub_id = 7 "
        u"THEN "
        u"SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'teszt hiba'; END IF; END");
    queue(2);
    const auto counts = run();
    ASSERT_TRUE(counts) << counts.error().message.toStdString();
    // The other nine subscribers are billed and the failure counts as failed, not as an invoice or
    // a skip.
    EXPECT_EQ(counts->invoices, 9);
    EXPECT_EQ(counts->failed, 1);
    // Header and lines for subscriber 7 are both gone, so the header and its lines are written in
    // one transaction that is rolled back as a whole.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoiceheaders WHERE sub_id = 7"), u"0"_s);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoices WHERE sub_id = 7"), u"0"_s);
    // Numbers stay without gaps: 101..109 for nine invoices.
    EXPECT_EQ(scalar(u"SELECT CONCAT(MIN(bizszam + 0), '-', MAX(bizszam + 0)) FROM invoiceheaders"),
              u"101-109"_s);
    // The number counter ends at 109, so the failed invoice's number was handed to the next
    // subscriber.
    EXPECT_EQ(counter(), u"109"_s);
    // The job counts no error and no delivery counter for the rolled-back invoice.
    EXPECT_EQ(
        job(2,
            u"status, count_invoices, invoiceheader_count, count_invoice_errors, count_inv_egyeb"_s),
        u"1|9|9|0|0"_s);
    const QString event =
        scalar(u"SELECT CONCAT_WS('|', modul, `type`, msg) FROM system_events WHERE sub_id = '7'");
    // The error event names subscriber 7 and says the lines could not be saved; only its start is
    // compared.
    EXPECT_TRUE(event.startsWith(
        u"Do_CreateInvoices|error|Számla nem készült a(z) [7] elofizetonek: A számla tételei nem menthetők."_s))
        << event.toStdString();
}

TEST_F(BatchRun, TheLockKeepsOtherWorkstationsOutAndNamesTheHolder) {
    // Takes the batch lock as another user and workstation, so every batch operation below has to
    // be refused.
    auto held = db::LeaseLock::acquire(db().params(), batch::kLockName, batch::kLockWhat,
                                       db::LockOwner{u"józsi"_s, u"PULT2"_s, 4242});
    ASSERT_TRUE(held) << held.error().message.toStdString();
    const auto towns = batch::GRID_FILL_CITIESSRC(db(), period, {}, today);
    ASSERT_TRUE(towns);
    const auto queued = batch::ONDBLCLICK_CITIESSRCGRID(db(), worker, period, towns->first());
    ASSERT_FALSE(queued);
    // The refusal names the holder, the workstation and the process id; only its start is
    // compared.
    EXPECT_TRUE(queued.error().message.startsWith(
        u"A csoportos számlakészítés most nem indítható, mert józsi már dolgozik vele a(z) PULT2 gépen (folyamat: 4242, "_s))
        << queued.error().message.toStdString();
    const auto ran = run();
    ASSERT_FALSE(ran);
    EXPECT_TRUE(ran.error().message.contains(u"józsi"_s));
    core::NoProgress none;
    const auto credited =
        batch::ONCLICK_BUTTON_JAVCSOPJOVAIR(db(), worker, u"Havi"_s, u"1"_s, none);
    ASSERT_FALSE(credited);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM cities_for_invoices"), u"0"_s);

    (*held)->release();
    queue(1);
    const auto after = run();
    ASSERT_TRUE(after) << after.error().message.toStdString();
    EXPECT_EQ(after->invoices, 2);
}

TEST(BatchIdList, SplitsAtCommasTrimsAndDropsRepeats) {
    struct Case {
        const char* text;
        QList<qint64> numbers;
        int bad;
    };
    // Empty pieces count as bad, repeats are dropped without counting, and spaces and CR/LF around
    // a number are trimmed. In the fifth case x3, 1.5, -4, 0 and "3 4" are the five bad pieces,
    // leaving only 3.
    const Case cases[] = {
        {"1,2", {1, 2}, 0},    {"", {}, 0},         {" 13 ,\r\n 1,1", {13, 1}, 0},
        {"1,,2", {1, 2}, 1},   {"1,2,", {1, 2}, 1}, {"x3, 3, 1.5, -4, 0, 3 4", {3}, 5},
        {"12\n34", {1234}, 0},  // line breaks are ignored, not separators
    };
    for (const Case& c : cases) {
        const batch::ParsedList parsed = batch::parseIdList(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.numbers, c.numbers) << c.text;
        EXPECT_EQ(parsed.bad, c.bad) << c.text;
    }
}

TEST_F(BatchRun, CorrectionPassBillsListedActiveSubscribersWhateverTheirCycle) {
    core::NoProgress none;
    // The list holds two bad pieces (abc and the empty one) and a repeated 1. The headers below
    // come out with subscriber 1 before 13, although 13 is listed first.
    const auto counts = batch::correctionPass(db(), worker, u"Havi"_s,
                                              u"13,\r\n 1 ,abc,,1,14, 18"_s, settings, none);
    ASSERT_TRUE(counts) << counts.error().message.toStdString();
    EXPECT_EQ(counts->invoices, 2);
    EXPECT_EQ(counts->skipped, 1);  // 18 has no rate; 14 is not active and silently passed over
    EXPECT_EQ(counts->numbers, (QStringList{u"101"_s, u"102"_s}));
    // The pass gets its own job row with city_id 0, status 1 and the list of invoice numbers it
    // made. Both of its invoices count as Posta deliveries.
    EXPECT_EQ(
        scalar(
            u"SELECT CONCAT_WS('|', city_id, `year`, `month`, billing_cycle, status, count_subs, "
            u"count_invoices, "
            u"invoiceheader_count, szamlak, count_inv_posta) FROM cities_for_invoices WHERE id = ?",
            {counts->jobId}),
        u"0|"_s + QString::number(today.year()) + u"|"_s + QString::number(today.month()) +
            u"|Havi|1|2|2|2|101,102|2"_s);
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(CONCAT(sub_id, ':', cities_for_invoices_id, ':', "
                     u"keszites_mod) ORDER BY id) "
                     u"FROM invoiceheaders"),
              u"1:"_s + QString::number(counts->jobId) + u":csoportos,13:"_s +
                  QString::number(counts->jobId) + u":csoportos"_s);
    EXPECT_EQ(events(), u"Do_CreateInvoices|warning|18|"_s + batch::noLinesWarning(18));
    // A correction pass is no town job: the town lists do not show it.
    const auto finished = batch::GRID_FILL_CITIESFINISH(db(), period);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->isEmpty());
}

TEST_F(BatchRun, CreditPassCreditsEachNumberOnceAndCountsTheWrongOnes) {
    core::NoProgress none;
    // Makes invoices 101 and 102 for subscribers 1 and 2, to be credited below.
    ASSERT_TRUE(
        batch::correctionPass(db(), worker, u"Havi"_s, u"1,2"_s, settings, none));  // 101, 102
    // 101 is credited once despite being listed twice. The empty piece, abc and the unknown 999
    // make 3 wrong entries, each with its own warning.
    const auto counts = batch::ONCLICK_BUTTON_JAVCSOPJOVAIR(db(), worker, u"Kézi"_s,
                                                            u"101, 101,999,,abc,102"_s, none);
    ASSERT_TRUE(counts) << counts.error().message.toStdString();
    EXPECT_EQ(counts->numbers, (QStringList{u"103"_s, u"104"_s}));
    EXPECT_EQ(
        batch::creditDoneMessage(*counts),
        u"2 darab jóváíró számla készült. Hibásan megadott (nem létezo) számlaszámok: 3 darab."_s);
    // The credit job takes the cycle passed to the call, here Kézi, and lists the credit notes it
    // made.
    EXPECT_EQ(
        scalar(u"SELECT CONCAT_WS('|', city_id, billing_cycle, status, count_subs, count_invoices, "
               u"invoiceheader_count, jovairtak) FROM cities_for_invoices WHERE id = ?",
               {counts->jobId}),
        u"0|Kézi|1|2|2|2|103,104"_s);
    EXPECT_EQ(deliveryCounters(u"id = ?"_s, {counts->jobId}), u"0|1|1|0|0|0|0|0|0"_s);
    EXPECT_EQ(
        events(),
        u"Javcsopjovair|warning||Jóváíró számla nem készült: hibás számlaszám a listában: \"\"\n"
        u"Javcsopjovair|warning||Jóváíró számla nem készült: hibás számlaszám a listában: \"abc\"\n"
        u"Javcsopjovair|warning||Jóváíró számla nem készült: a(z) 999 számla nem létezik, nincs "
        u"tétele, más "
        u"évi, vagy már jóváírták."_s);
    // Each credit note is a JOVAIR header with the credited invoice's gross negated: 101 →
    // −3000.00 and 102 → −5000.00.
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(CONCAT_WS(':', bizszam, tipus, brutto, "
                     u"cities_for_invoices_id) ORDER BY id) "
                     u"FROM invoiceheaders WHERE tipus = 'JOVAIR'"),
              u"103:JOVAIR:-3000.00:"_s + QString::number(counts->jobId) +
                  u",104:JOVAIR:-5000.00:"_s + QString::number(counts->jobId));

    // Credited already: wrong. A number on invoices of two subscribers: wrong and logged.
    exec(
        u"INSERT INTO invoices (sub_id, biz, jel, tipus, storno, datum, db, ft, afa) VALUES "
        u"(1, '555', 'S', 'SZAMLA', ' ', CURDATE(), 1, 10, 27), (2, '555', 'S', 'SZAMLA', ' ', "
        u"CURDATE(), 1, 10, 27)");
    // 101 is already credited and 555 sits on two subscribers' invoices, so both are wrong. The
    // warning names 555, and the counter stays at 104.
    const auto again =
        batch::ONCLICK_BUTTON_JAVCSOPJOVAIR(db(), worker, u"Havi"_s, u"101,555"_s, none);
    ASSERT_TRUE(again) << again.error().message.toStdString();
    EXPECT_EQ(again->invoices, 0);
    EXPECT_EQ(again->wrong, 2);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoiceheaders WHERE tipus = 'JOVAIR'"), u"2"_s);
    EXPECT_EQ(
        scalar(u"SELECT msg FROM system_events WHERE `type` = 'warning' ORDER BY id DESC LIMIT 1"),
        u"Jóváíró számla nem készült: a(z) 555 számlaszám több előfizető számláján szerepel."_s);
    EXPECT_EQ(counter(), u"104"_s);
}

TEST_F(BatchRun, PreviewWritesNothingAndForetellsTheRun) {
    // Joins the row counts of every table a run or pass writes to, plus the invoice number
    // counter, so any write at all changes the string.
    const auto snapshot = [&] {
        return scalar(
            u"SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM invoiceheaders), (SELECT COUNT(*) FROM "
            u"invoices), "
            u"(SELECT COUNT(*) FROM cities_for_invoices), (SELECT COUNT(*) FROM system_events), "
            u"(SELECT COUNT(*) FROM named_locks), (SELECT Ertek FROM rendszer WHERE Azonositonev = "
            u"'SzamlaSzam'))");
    };
    const QString before = snapshot();
    // The preview must leave the snapshot unchanged, lock table included.
    const auto preview = batch::previewMonth(db(), period, {}, 1, today);
    ASSERT_TRUE(preview) << preview.error().message.toStdString();
    EXPECT_EQ(snapshot(), before);

    // 12 invoices would be made and 2 skipped, the first being subscriber 18 with the same warning
    // a run logs.
    EXPECT_EQ(preview->invoices.size(), 12);
    ASSERT_EQ(preview->skipped.size(), 2);
    EXPECT_EQ(preview->skipped.at(0).subscriberId, core::SubscriberId(18));
    EXPECT_EQ(preview->skipped.at(0).reason, batch::noLinesWarning(18));
    EXPECT_EQ(preview->towns.value(2).name, u"Ágasegyháza"_s);
    EXPECT_EQ(preview->towns.value(2).invoices, 10);
    // Town 2's figures: gross 30000.00 = net 23622.00 + VAT 6378.00.
    EXPECT_EQ(preview->towns.value(2).gross.toSqlText(), u"30000.00"_s);
    EXPECT_EQ(preview->towns.value(2).net.toSqlText(), u"23622.00"_s);
    EXPECT_EQ(preview->towns.value(2).vat.toSqlText(), u"6378.00"_s);
    EXPECT_EQ(preview->products.value(u"KTV alap"_s).invoices, 11);
    EXPECT_EQ(preview->products.value(u"Internet 10M"_s).gross.toSqlText(), u"5000.00"_s);
    EXPECT_EQ(preview->total.gross.toSqlText(), u"38000.00"_s);

    // Called with {1} and 2, the preview covers 2 invoices totalling 16000.00.
    const auto one = batch::previewMonth(db(), period, {1}, 2, today);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->invoices.size(), 2);
    EXPECT_EQ(one->total.gross.toSqlText(), u"16000.00"_s);

    // The run makes what the preview said, town by town.
    const auto towns = batch::GRID_FILL_CITIESSRC(db(), period, {}, today);
    ASSERT_TRUE(towns);
    ASSERT_TRUE(batch::ONCLICK_ALLCITIESTOCURRENTCITIESGRID(db(), worker, period, *towns));
    ASSERT_TRUE(run());
    // For each town the run's header count, gross and net must equal the preview's figures.
    for (auto it = preview->towns.cbegin(); it != preview->towns.cend(); ++it) {
        EXPECT_EQ(
            scalar(u"SELECT CONCAT_WS('|', COUNT(*), IFNULL(SUM(h.brutto), '0.00'), "
                   u"IFNULL(SUM(h.netto), '0.00')) "
                   u"FROM invoiceheaders h JOIN subs s ON s.id = h.sub_id WHERE s.city_id = ?",
                   {it.key()}),
            QString::number(it->invoices) + u"|"_s + it->gross.toSqlText() + u"|"_s +
                it->net.toSqlText())
            << it->name.toStdString();
    }
    // Once billed, the month has nothing more to preview.
    const auto after = batch::previewMonth(db(), period, {}, 1, today);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->invoices.isEmpty());
}

TEST_F(BatchRun, PreChecksCountSubscribersWithoutRatesAndNewOnes) {
    const auto checks = batch::preChecks(db(), today);
    ASSERT_TRUE(checks) << checks.error().message.toStdString();
    // One subscriber without rates and one new subscriber are found; newSubscribersQuestion builds
    // its text from whatever count it is given.
    EXPECT_EQ(checks->withoutRates, 1);  // 18; 19's promotion rate is a current rate
    EXPECT_EQ(checks->newOnes, 1);
    EXPECT_EQ(batch::newSubscribersQuestion(3),
              u"Van 3 ÚJ, MÉG NEM AKTÍV elofizeto.\r\nSzeretné most átnézni a listát?\r\nHA NEM, "
              u"akkor folytatódik a "
              u"számlázás modul betöltése."_s);
}

namespace {

// A town of 250 monthly subscribers, enough for several commits.
class BatchProcesses : public BatchRun {
protected:
    // Adds town 4 with subscribers 1000 to 1249, all Posta, and queues its job, so every test here
    // starts with a 250-subscriber job.
    void SetUp() override {
        BatchRun::SetUp();
        exec(u"INSERT INTO cities (id, name, irsz) VALUES (4, 'Tiszakécske', '6060')");
        for (int id = 1000; id < 1250; ++id) {
            subscriber(id, 4, u"Posta"_s);
        }
        queue(4);
    }
    // node: the cluster node the run goes through, when there is a cluster.
    void start(QProcess& p, int pauseMs, int node = 1) {
        // The runner gets the node socket, the database, the period's year and month, and a pause
        // in milliseconds.
        p.start(tarvo::test::testProgram("TARVO_BATCH_RUNNER"),
                {test::testNode(node).socket, databaseName(), QString::number(period.year),
                 QString::number(period.month), QString::number(pauseMs)});
        ASSERT_TRUE(p.waitForStarted());
    }
    // One live invoice per subscriber, no number twice, none unfinished.
    void expectEachBilledOnce() {
        // 250 headers, 250 subscribers and 250 distinct numbers, none unfinished, numbered 101 to
        // 350, with the counter left at 350.
        EXPECT_EQ(
            scalar(
                u"SELECT CONCAT_WS('|', COUNT(*), COUNT(DISTINCT sub_id), COUNT(DISTINCT bizszam), "
                u"SUM(finished = 0), MIN(bizszam + 0), MAX(bizszam + 0)) FROM invoiceheaders"),
            u"250|250|250|0|101|350"_s);
        EXPECT_EQ(scalar(u"SELECT COUNT(DISTINCT biz) FROM invoices"), u"250"_s);
        EXPECT_EQ(counter(), u"350"_s);
        EXPECT_EQ(
            job(4,
                u"status, count_invoices, invoiceheader_count, count_invoice_errors, count_inv_posta"_s),
            u"1|250|250|0|250"_s);
    }
};

}  // namespace

TEST_F(BatchProcesses, TwoRunsStartedAtOnceBillEverySubscriberOnce) {
    QProcess a, b;
    // Both runners start at once through different nodes, each pausing 5 ms.
    start(a, 5, 1);
    start(b, 5, 2);
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    const QString outputs =
        QString::fromUtf8(a.readAllStandardOutput() + QByteArray("/") + b.readAllStandardOutput());
    const QString errors = QString::fromUtf8(a.readAllStandardError() + b.readAllStandardError());
    // One ran, the other was told who holds the run.
    EXPECT_EQ(a.exitCode() + b.exitCode(), 5) << errors.toStdString();
    EXPECT_TRUE(outputs == u"250\n/"_s || outputs == u"/250\n"_s) << outputs.toStdString();
    EXPECT_TRUE(errors.startsWith(
        u"A csoportos számlakészítés most nem indítható, mert runner már dolgozik vele"_s))
        << errors.toStdString();
    expectEachBilledOnce();
}

TEST_F(BatchProcesses, AKilledRunIsFinishedByTheNextWithoutHalfInvoices) {
    QProcess p;
    start(p, 10);
    // Wait for the first commit, then kill -9 in the middle of the next ones.
    for (int i = 0; i < 600 && scalar(u"SELECT COUNT(*) FROM invoiceheaders").toInt() < 100; ++i) {
        QThread::msleep(20);
    }
    p.kill();
    ASSERT_TRUE(p.waitForFinished(10000));
    // Between 100 and 249 invoices were made, and every header linked to a job is finished, so no
    // half-written invoice stays behind.
    const int made = scalar(u"SELECT COUNT(*) FROM invoiceheaders").toInt();
    EXPECT_GE(made, 100);
    EXPECT_LT(made, 250);
    EXPECT_EQ(
        scalar(u"SELECT CONCAT_WS('|', COUNT(*), SUM(finished = 0)) FROM invoiceheaders WHERE "
               u"cities_for_invoices_id <> 0"),
        QString::number(made) + u"|0"_s);
    // The interrupted job is left open with status 0.
    EXPECT_EQ(job(4, u"status"_s), u"0"_s);
    // The killed holder's lease lapses (it stopped renewing).
    exec(u"UPDATE named_locks SET expires_at = NOW(6) - INTERVAL 1 SECOND");
    const auto rerun = run();
    ASSERT_TRUE(rerun) << rerun.error().message.toStdString();
    // The rerun bills only the 250 − made subscribers that were left.
    EXPECT_EQ(rerun->invoices, 250 - made);
    expectEachBilledOnce();
}
