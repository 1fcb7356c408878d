#include "invoicing/batch_run.h"

#include "core/codes.h"
#include "core/formats.h"
#include "core/vat.h"
#include "db/helpers.h"
#include "db/lease_lock.h"
#include "db/transaction.h"
#include "invoicing/collect.h"
#include "invoicing/invoice.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace tarvo::invoicing::batch {

namespace {

using core::codeText;
using core::SubscriberStatus;

// Severity texts handed to ESEMENYNAPLO: skipped subscribers and rejected numbers are logged as
// warnings, invoices that failed to write as errors.
const QString kWarning = QStringLiteral("warning");
const QString kError = QStringLiteral("error");
// Event-log area for every entry of the credit pass, including the bad items found while parsing
// the number list.
const QString kCreditArea = QStringLiteral("Javcsopjovair");

// Subscribers whose lines are read in one go: the collectors are
// set-based, so a chunk costs a handful of statements.
constexpr qsizetype kChunk = 200;
// Subscribers per group transaction: a 200-subscriber chunk is written as two groups, so a
// rollback or a replay costs at most 100 invoices.
constexpr qsizetype kCommitEvery = 100;

// The delivery modes and the counter ending of each.
const QList<std::pair<QString, QString>> kDeliveryModes{
    {QStringLiteral("Dijbeszedo"), QStringLiteral("dijbeszedo")},
    {QStringLiteral("Kihordo"), QStringLiteral("kihordo")},
    {QStringLiteral("Posta"), QStringLiteral("posta")},
    {QStringLiteral("Email"), QStringLiteral("email")},
    {QStringLiteral("Egyeb"), QStringLiteral("egyeb")},
    {QStringLiteral("Reszletes"), QStringLiteral("reszletes")},
    {QStringLiteral("Plusz1"), QStringLiteral("plusz1")},
    {QStringLiteral("Plusz2"), QStringLiteral("plusz2")},
    {QStringLiteral("SargaCsekk"), QStringLiteral("sargacsekk")}};

// Every entry that queues, removes or bills a job calls this first and returns the error unchanged
// when the lock cannot be had. The caller keeps the returned pointer in a local for the whole run,
// and Biller reads lost() from it.
core::Result<std::unique_ptr<db::LeaseLock>> takeLock(db::Database& db, const Worker& worker) {
    return db::LeaseLock::acquire(db.params(), kLockName, kLockWhat, db::currentOwner(worker.user));
}

// The job's counters raised by one invoice in the statement itself: the
// invoices, and the counter of the delivery mode frozen on its header (an
// unknown mode raises none of them). A credit pass counts headers and
// subscribers too.
core::Result<void> countInvoice(db::Database& db, qint64 jobId, qint64 headerId, bool creditPass,
                                const QString& number) {
    // The header is joined by its id, so one statement both reads the header's delivery mode and
    // raises the job row's counters. Parameters follow placeholder order: the header id, the nine
    // mode names, the optional number, then the job id.
    QString statement = QStringLiteral(
        "UPDATE cities_for_invoices j JOIN invoiceheaders h ON h.id = ? SET "
        "j.count_invoices = j.count_invoices + 1");
    db::Params params{headerId};
    for (const auto& [mode, ending] : kDeliveryModes) {
        const QString column = QStringLiteral("j.count_inv_") + ending;
        // Each comparison yields 1 or 0, so only the column of the matching mode grows. For
        // example, a header with szla_kezbesites 'Posta' adds 1 to count_inv_posta and 0 to the
        // other eight. BINARY makes the match case-sensitive, so 'posta' raises none of them.
        statement += QStringLiteral(", ") + column + QStringLiteral(" = ") + column +
                     QStringLiteral(" + (BINARY h.szla_kezbesites = BINARY ?)");
        params.append(mode);
    }
    // A credit pass job starts with zero subscribers and headers, so every credited invoice also
    // counts as one subscriber and one header. Its number is appended to jovairtak.
    if (creditPass) {
        statement += QStringLiteral(
            ", j.count_subs = j.count_subs + 1, "
            "j.invoiceheader_count = j.invoiceheader_count + 1, "
            "j.jovairtak = CONCAT_WS(',', NULLIF(j.jovairtak, ''), ?)");
        params.append(number);
    } else if (!number.isEmpty()) {
        // NULLIF turns an empty list into NULL, which CONCAT_WS skips, so there is no leading
        // comma. For example, '' with 123 becomes '123', and '123' with 456 becomes '123,456'.
        statement += QStringLiteral(", j.szamlak = CONCAT_WS(',', NULLIF(j.szamlak, ''), ?)");
        params.append(number);
    }
    statement += QStringLiteral(" WHERE j.id = ?");
    params.append(jobId);
    const auto r = db.query(statement, params);
    if (!r) {
        return std::unexpected(r.error().after(QStringLiteral("A munka számlálói nem írhatók.")));
    }
    // count_invoices always changes when the row matches, so zero affected rows means the job row
    // (or the header) was not found. The caller's transaction then fails instead of leaving an
    // uncounted invoice.
    if (r->affectedRows() == 0) {
        return core::fail(
            QStringLiteral("A munka sora közben törlődött, a számla nem készült el."));
    }
    return {};
}

// The job's header counts at its end, read from the headers it made.
core::Result<void> closeJob(db::Database& db, qint64 jobId, bool setSubscribers) {
    // Recounts the job from its headers: finished ones are counted as headers and unfinished ones
    // as errors, and the row is set to status 1 so it leaves the queued list. With setSubscribers,
    // count_subs is also set to the finished header count; town jobs keep the subscriber count
    // written when they were queued.
    const auto r = db.query(
        setSubscribers
            ? QStringLiteral("UPDATE cities_for_invoices j SET "
                             "j.invoiceheader_count = (SELECT COUNT(*) FROM invoiceheaders h "
                             "WHERE h.cities_for_invoices_id = j.id AND h.finished = 1), "
                             "j.count_invoice_errors = (SELECT COUNT(*) FROM invoiceheaders h "
                             "WHERE h.cities_for_invoices_id = j.id AND h.finished = 0), "
                             "j.count_subs = (SELECT COUNT(*) FROM invoiceheaders h "
                             "WHERE h.cities_for_invoices_id = j.id AND h.finished = 1), j.status "
                             "= 1 WHERE j.id = ?")
            : QStringLiteral("UPDATE cities_for_invoices j SET "
                             "j.invoiceheader_count = (SELECT COUNT(*) FROM invoiceheaders h "
                             "WHERE h.cities_for_invoices_id = j.id AND h.finished = 1), "
                             "j.count_invoice_errors = (SELECT COUNT(*) FROM invoiceheaders h "
                             "WHERE h.cities_for_invoices_id = j.id AND h.finished = 0), "
                             "j.status = 1 WHERE j.id = ?"),
        {jobId});
    if (!r) {
        return std::unexpected(r.error().after(QStringLiteral("A munka nem zárható le.")));
    }
    return {};
}

// Result rows and columns are 1-based; the first column of each row is taken as a subscriber id.
QList<core::SubscriberId> idsOf(const db::ResultSet& r) {
    QList<core::SubscriberId> ids;
    ids.reserve(r.size());
    for (qsizetype i = 1; i <= r.size(); ++i) {
        ids.append(core::SubscriberId(r.value(i, 1).toInt()));
    }
    return ids;
}

// One run over the subscribers of one job.
class Biller {
public:
    // Keeps references to the caller's database, settings, progress, callback, counts and lock, so
    // it must not outlive them. The caller reads counts.cancelled and the totals straight after
    // bill().
    Biller(db::Database& db, const Worker& worker, const RunSettings& settings,
           core::Progress& progress, const ProgressCallback& onProgress, RunCounts& counts,
           const db::LeaseLock& lock)
        : db_(db),
          worker_(worker),
          settings_(settings),
          progress_(progress),
          onProgress_(onProgress),
          counts_(counts),
          lock_(lock) {}

    // townJob: the job must still be queued for each subscriber.
    core::Result<void> bill(qint64 jobId, bool townJob, const QString& jobName,
                            const QList<core::SubscriberId>& subscribers) {
        // The report is restarted for each job but starts from the run's totals so far, so the
        // callback shows running invoice and skip counts across jobs.
        report_ = RunProgress{jobName, 0, subscribers.size(), counts_.invoices, counts_.skipped};
        progress_.advance(0, subscribers.size());
        // Example: 450 subscribers are read as chunks of 200, 200 and 50. A cancel seen inside a
        // group stops both loops at their next test.
        for (qsizetype from = 0; from < subscribers.size() && !counts_.cancelled; from += kChunk) {
            const QList<core::SubscriberId> chunk = subscribers.mid(from, kChunk);
            auto collected = collectInvoiceLines(db_, chunk, worker_.now.date());
            if (!collected) {
                return std::unexpected(collected.error());
            }
            QHash<qint64, QList<Line>> bySubscriber;
            for (Line& line : *collected) {
                // Each collected line is for one month; its quantity is multiplied by
                // settings_.months before grouping by subscriber, so the skip checks and the
                // invoices both see the multiplied amounts.
                line.quantity = line.quantity.times(settings_.months);
                bySubscriber[line.subscriberId.value()].append(std::move(line));
            }
            // Each chunk is split into groups of kCommitEvery. Any group error that billGroup
            // returns ends the whole run, because bill() returns it at once.
            for (qsizetype at = 0; at < chunk.size() && !counts_.cancelled; at += kCommitEvery) {
                if (auto group =
                        billGroup(jobId, townJob, chunk.mid(at, kCommitEvery), bySubscriber);
                    !group) {
                    return group;
                }
            }
        }
        return {};
    }

private:
    // The invoice options shared by every invoice of the job: dates and remark from the run
    // settings, the worker's user, bank account and clock, and the job id that ties the headers to
    // this job row.
    InvoiceOptions optionsFor(qint64 jobId) const {
        InvoiceOptions options;
        options.remark = settings_.remark;
        options.fulfilment = settings_.fulfilment;
        options.issue = settings_.issue;
        options.due = settings_.due;
        options.mode = core::MakeMode::Batch;
        options.jobId = jobId;
        options.user = worker_.user;
        options.userOnLines = true;
        options.numberOnCharges = true;
        options.companyBankAccount = worker_.companyBankAccount;
        options.now = worker_.now;
        return options;
    }

    // Tested before each subscriber is written, so once the lease is reported lost no further
    // invoice is made. The message tells the user that a restart completes the missing invoices.
    core::Result<void> lockHeld() const {
        if (lock_.lost()) {
            return core::fail(QStringLiteral(
                "A csoportos számlakészítés megszakadt: a zárolás elveszett (a kapcsolat "
                "az adatbázissal megszakadt). Indítsa újra, a hiányzó számlák "
                "elkészülnek."));
        }
        return {};
    }

    // Advances the progress bar by one subscriber and passes the report to the optional callback;
    // it is called for skipped and already-billed subscribers too.
    void step() {
        ++report_.subscriber;
        progress_.advance(report_.subscriber, report_.subscribers);
        if (onProgress_) {
            onProgress_(report_);
        }
    }

    // Why a subscriber is not invoiced: no lines, or too much VAT (the
    // event-log text); empty when it is.
    static QString skipReason(core::SubscriberId subscriber, const QList<Line>& lines) {
        // The same two rules decide skipping in billGroup, billOne and previewMonth: no valid
        // lines at all, or a VAT content of the multiplied lines at or above the batch limit.
        if (lines.isEmpty()) {
            return noLinesWarning(subscriber);
        }
        core::vat::ExactTotals totals;
        for (const Line& l : lines) {
            totals.add(l.quantity, l.grossUnit, l.vatPercent);
        }
        // The comparison is >= 0, so a VAT content exactly at the limit is already skipped.
        if (totals.compareVatContent(core::Money::fromForint(kBatchVatLimitForints)) >= 0) {
            return kVatWarning;
        }
        return {};
    }

    // A group of subscribers in one transaction, their invoices written
    // together. When one of them cannot be written the group is rolled
    // back and written subscriber by subscriber, so only that one is left
    // out.
    core::Result<void> billGroup(qint64 jobId, bool townJob, const QList<core::SubscriberId>& group,
                                 const QHash<qint64, QList<Line>>& bySubscriber) {
        // Snapshots taken so that a failed or replayed transaction leaves no counts from invoices
        // that were rolled back.
        const RunCounts before = counts_;
        const RunProgress reportBefore = report_;
        bool jobGone = false;
        const InvoiceOptions options = optionsFor(jobId);
        // The job may have been closed, and the group billed, a moment ago
        // through another node of a cluster.
        db::CausalReads fresh(db_);
        // A conflict with another workstation replays the whole group, so
        // each run starts from the counts before it.
        auto together = db::withTransaction(
            db_, std::function<core::Result<void>()>([&]() -> core::Result<void> {
                // Every attempt, including a replay after a conflict, begins from the snapshot, so
                // counts are never added twice.
                counts_ = before;
                report_ = reportBefore;
                jobGone = false;
                // Parameters for the already-billed query: the job id, the cancelled code that
                // storno must differ from, then one id per group member for the IN list.
                db::Params params{jobId, codeText(core::Cancellation::Cancelled)};
                for (const core::SubscriberId& s : group) {
                    params.append(s);
                }
                // FOR UPDATE locks the job row until commit, so a concurrent close or a second
                // billing of the same group waits for this one.
                const auto job = db_.query(
                    u"SELECT status FROM cities_for_invoices WHERE id = ? FOR UPDATE", {jobId});
                if (!job) {
                    return std::unexpected(job.error());
                }
                // A missing row always stops the run. A town job must also still be queued (status
                // 0); pass jobs are born with status 1, so their status is not checked.
                if (job->size() == 0 || (townJob && job->value(1, 1).toInt() != 0)) {
                    jobGone = true;
                    return core::fail(
                        QStringLiteral("A munkát (") + QString::number(jobId) +
                        QStringLiteral(") közben lezárták vagy törölték, a számlázása leállt."));
                }
                // Subscribers of the group that already have a live (not cancelled) header of this
                // job, for example from an interrupted run or another workstation. They are
                // stepped over without a new invoice.
                const auto billed =
                    db_.query(QStringLiteral("SELECT sub_id FROM invoiceheaders WHERE "
                                             "cities_for_invoices_id = ? AND storno <> ? "
                                             "AND sub_id IN (") +
                                  db::placeholders(group.size()) + QStringLiteral(")"),
                              params);
                if (!billed) {
                    return std::unexpected(billed.error());
                }
                QSet<qint64> done;
                for (qsizetype i = 1; i <= billed->size(); ++i) {
                    done.insert(billed->value(i, 1).toInt());
                }
                const auto buyers = readBuyers(db_, group);
                if (!buyers) {
                    return std::unexpected(buyers.error());
                }
                QList<InvoiceToWrite> invoices;
                QHash<QString, int> perMode;
                for (const core::SubscriberId& subscriber : group) {
                    // Cancelling breaks out of the loop but does not fail: the invoices queued so
                    // far are still written and committed, and the flag stops the caller's loops.
                    if (progress_.cancelRequested()) {
                        counts_.cancelled = true;
                        break;
                    }
                    if (auto held = lockHeld(); !held) {
                        return held;
                    }
                    const QList<Line> lines = bySubscriber.value(subscriber.value());
                    // A subscriber skipped for a reason is logged and counted, but not invoiced. A
                    // subscriber with lines but no buyer row fails the whole group, which then
                    // falls back to oneByOne.
                    if (!done.contains(subscriber.value())) {
                        if (const QString reason = skipReason(subscriber, lines);
                            !reason.isEmpty()) {
                            db::ESEMENYNAPLO(db_, kSkipArea, reason, subscriber, kWarning);
                            ++counts_.skipped;
                        } else if (const auto buyer = buyers->constFind(subscriber.value());
                                   buyer != buyers->cend()) {
                            // perMode counts the group's new invoices by the buyer's delivery
                            // mode, feeding the per-mode columns in countInvoices.
                            invoices.append({subscriber, lines, *buyer});
                            ++perMode[buyer->delivery];
                        } else {
                            return core::fail(QStringLiteral("Nincs ilyen előfizető: ") +
                                              subscriber.toString());
                        }
                    }
                    // The report shows invoices only queued in this group, so progress moves
                    // before the single writeInvoices call.
                    report_.invoices = counts_.invoices + static_cast<int>(invoices.size());
                    report_.skipped = counts_.skipped;
                    step();
                }
                // All invoices of the group are written by one call within this transaction; any
                // failure rolls back the whole group.
                const auto written = writeInvoices(db_, invoices, options);
                if (!written) {
                    return std::unexpected(written.error());
                }
                if (!written->isEmpty()) {
                    QStringList numbers;
                    for (const WrittenInvoice& w : *written) {
                        numbers.append(w.number);
                    }
                    // Invoice numbers are stored on the job row only for pass jobs; a town job
                    // passes an empty string, so szamlak stays unchanged.
                    if (auto counted = countInvoices(jobId, written->size(), perMode,
                                                     townJob ? QString() : numbers.join(u','));
                        !counted) {
                        return counted;
                    }
                    counts_.invoices += static_cast<int>(written->size());
                    counts_.numbers += numbers;
                }
                return {};
            }));
        if (together) {
            return {};
        }
        // After a failed transaction the counts go back to the snapshot, because none of its
        // invoices were committed.
        counts_ = before;
        report_ = reportBefore;
        // These failures would fail again for each subscriber: the job was closed or deleted, the
        // connection dropped, the transaction layer reported a fault, or the lock was lost. The
        // error is returned and the run stops.
        if (jobGone || !db_.isConnected() || db_.transactionFault() != 0 || lock_.lost()) {
            return together;
        }
        // Any other failure, such as one bad invoice, is retried one subscriber at a time, so only
        // the failing subscribers are left out.
        return oneByOne(jobId, townJob, group, bySubscriber);
    }

    // The job's counters raised by a group's invoices, in the statement.
    core::Result<void> countInvoices(qint64 jobId, qsizetype invoices,
                                     const QHash<QString, int>& perMode, const QString& numbers) {
        // Adds a group's totals in one statement. For example, 100 invoices of which 60 are
        // 'Posta' and 40 'Email' give count_invoices +100, count_inv_posta +60 and count_inv_email
        // +40.
        QString statement =
            QStringLiteral("UPDATE cities_for_invoices SET count_invoices = count_invoices + ?");
        db::Params params{invoices};
        for (const auto& [mode, ending] : kDeliveryModes) {
            // Only modes with at least one invoice get a SET clause, and parameters are appended
            // in that same order. A delivery value outside kDeliveryModes raises count_invoices
            // only.
            if (const int n = perMode.value(mode); n > 0) {
                const QString column = QStringLiteral("count_inv_") + ending;
                statement += QStringLiteral(", ") + column + QStringLiteral(" = ") + column +
                             QStringLiteral(" + ?");
                params.append(n);
            }
        }
        if (!numbers.isEmpty()) {
            statement += QStringLiteral(", szamlak = CONCAT_WS(',', NULLIF(szamlak, ''), ?)");
            params.append(numbers);
        }
        statement += QStringLiteral(" WHERE id = ?");
        params.append(jobId);
        const auto r = db_.query(statement, params);
        if (!r) {
            return std::unexpected(
                r.error().after(QStringLiteral("A munka számlálói nem írhatók.")));
        }
        return {};
    }

    // Runs the group again inside one outer transaction. billOne logs and counts an ordinary
    // failure of a subscriber and returns success, so the outer transaction fails only on a
    // cancel-free stop condition: lost lock, job gone, lost connection or transaction fault.
    core::Result<void> oneByOne(qint64 jobId, bool townJob, const QList<core::SubscriberId>& group,
                                const QHash<qint64, QList<Line>>& bySubscriber) {
        const RunCounts before = counts_;
        const RunProgress reportBefore = report_;
        auto each = db::withTransaction(
            db_, std::function<core::Result<void>()>([&]() -> core::Result<void> {
                counts_ = before;
                report_ = reportBefore;
                for (const core::SubscriberId& subscriber : group) {
                    if (progress_.cancelRequested()) {
                        counts_.cancelled = true;
                        // On cancel the subscribers done so far are kept, because the transaction
                        // returns success.
                        return {};
                    }
                    if (auto held = lockHeld(); !held) {
                        return held;
                    }
                    if (auto one = billOne(jobId, townJob, subscriber,
                                           bySubscriber.value(subscriber.value()));
                        !one) {
                        return one;
                    }
                    report_.invoices = counts_.invoices;
                    report_.skipped = counts_.skipped;
                    step();
                }
                return {};
            }));
        // The counts are restored only on failure; on success they hold this group's invoices,
        // skips and failures.
        if (!each) {
            counts_ = before;
            report_ = reportBefore;
        }
        return each;
    }

private:
    // Bills a single subscriber in its own withTransaction. It returns an error only when the run
    // must stop; other failures are logged and counted in counts_.failed.
    core::Result<void> billOne(qint64 jobId, bool townJob, core::SubscriberId subscriber,
                               const QList<Line>& lines) {
        if (const QString reason = skipReason(subscriber, lines); !reason.isEmpty()) {
            db::ESEMENYNAPLO(db_, kSkipArea, reason, subscriber, kWarning);
            ++counts_.skipped;
            return {};
        }
        InvoiceOptions options = optionsFor(jobId);
        // Unlike the group path, the options of a single invoice also carry the charge ids taken
        // from its lines.
        options.chargeIds = chargeIdsOf(lines);

        bool jobGone = false;
        const auto made = db::withTransaction<QString>(db_, [&]() -> core::Result<QString> {
            // The job still queued, and no live invoice of it for the
            // subscriber: then nobody billed this one meanwhile.
            const auto job = db_.query(
                u"SELECT j.status, (SELECT COUNT(*) FROM invoiceheaders h WHERE h.sub_id = ? "
                u"AND h.cities_for_invoices_id = j.id AND h.storno <> ?) FROM cities_for_invoices "
                u"j "
                u"WHERE j.id = ? FOR UPDATE",
                {subscriber, codeText(core::Cancellation::Cancelled), jobId});
            if (!job) {
                return std::unexpected(job.error());
            }
            if (job->size() == 0 || (townJob && job->value(1, 1).toInt() != 0)) {
                jobGone = true;
                return core::fail(
                    QStringLiteral("A munkát (") + QString::number(jobId) +
                    QStringLiteral(") közben lezárták vagy törölték, a számlázása leállt."));
            }
            // The same statement locks the job row and counts this subscriber's live headers of
            // the job. A count above zero means the subscriber was billed meanwhile; an empty
            // number is returned so nothing is counted.
            if (job->value(1, 2).toInt() > 0) {
                return QString();
            }
            const auto written = writeInvoice(db_, subscriber, lines, options);
            if (!written) {
                return std::unexpected(written.error());
            }
            // The new header's delivery mode is counted on the job. The number is passed only for
            // pass jobs, matching countInvoices.
            if (auto counted = countInvoice(db_, jobId, written->headerId, false,
                                            townJob ? QString() : written->number);
                !counted) {
                return std::unexpected(counted.error());
            }
            return written->number;
        });
        if (!made) {
            // Stop conditions propagate and end the run; any other failure is logged as an error
            // with the transaction's message and the subscriber is left out.
            if (jobGone || !db_.isConnected() || db_.transactionFault() != 0) {
                return std::unexpected(made.error());
            }
            db::ESEMENYNAPLO(db_, kSkipArea,
                             QStringLiteral("Számla nem készült a(z) [") + subscriber.toString() +
                                 QStringLiteral("] elofizetonek: ") + made.error().message,
                             subscriber, kError);
            ++counts_.failed;
            return {};
        }
        // An empty result means the subscriber already had an invoice of this job, so it adds
        // neither an invoice nor a number.
        if (!made->isEmpty()) {
            ++counts_.invoices;
            counts_.numbers.append(*made);
        }
        return {};
    }

    // References to objects owned by the caller; counts_ is the caller's RunCounts and is written
    // directly.
    db::Database& db_;
    const Worker& worker_;
    const RunSettings& settings_;
    core::Progress& progress_;
    const ProgressCallback& onProgress_;
    RunCounts& counts_;
    const db::LeaseLock& lock_;
    // The only state Biller owns: the progress report of the job being billed, rebuilt by each
    // bill() call.
    RunProgress report_;
};

// Reads the job rows of a period and cycle with the given status. The LEFT JOIN keeps a job whose
// town row is missing, with an empty town and postcode.
core::Result<QList<Job>> readJobs(db::Database& db, const Period& period, int status) {
    // Status 0 lists queued jobs by town name; status 1 lists processed jobs, excluding pass jobs
    // (city_id 0), by town name and postal code. The id breaks ties in both.
    const auto r = db.query(
        status == 0
            ? QStringLiteral(
                  "SELECT j.id, j.city_id, c.name, c.irsz, j.count_subs, j.count_invoices, "
                  "j.invoiceheader_count, j.count_invoice_errors, j.billing_cycle "
                  "FROM cities_for_invoices j LEFT JOIN cities c ON c.id = j.city_id "
                  "WHERE j.`year` = ? AND j.`month` = ? AND j.billing_cycle = ? AND j.status = ? "
                  "ORDER BY c.name, j.id")
            : QStringLiteral(
                  "SELECT j.id, j.city_id, c.name, c.irsz, j.count_subs, j.count_invoices, "
                  "j.invoiceheader_count, j.count_invoice_errors, j.billing_cycle "
                  "FROM cities_for_invoices j LEFT JOIN cities c ON c.id = j.city_id "
                  "WHERE j.`year` = ? AND j.`month` = ? AND j.billing_cycle = ? AND j.status = ? "
                  "AND j.city_id <> 0 ORDER BY c.name, c.irsz, j.id"),
        {period.year, period.month, period.cycle, status});
    if (!r) {
        return std::unexpected(
            r.error().after(QStringLiteral("A számlázási munkák nem olvashatók.")));
    }
    QList<Job> jobs;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        Job j;
        j.id = row.field(1).toInt();
        j.cityId = row.field(2).toInt();
        j.town = row.field(3).toString();
        j.postcode = row.field(4).toString();
        j.subscribers = static_cast<int>(row.field(5).toInt());
        j.invoices = static_cast<int>(row.field(6).toInt());
        j.headers = static_cast<int>(row.field(7).toInt());
        j.errors = static_cast<int>(row.field(8).toInt());
        j.cycle = row.field(9).toString();
        jobs.append(j);
    }
    return jobs;
}

// A job row of a pass (town 0), born processed.
core::Result<qint64> passJob(db::Database& db, const Worker& worker, const QString& cycle) {
    // A pass job is inserted with town 0 and status 1, so readJobs never lists it as queued. Its
    // period is taken from the worker's clock, not from a chosen Period, and all its counters
    // start at zero.
    const auto r = db.query(
        u"INSERT INTO cities_for_invoices (city_id, `year`, `month`, billing_cycle, status, "
        u"count_subs, count_invoices, count_invoice_errors, invoiceheader_count, created) "
        u"VALUES (0, ?, ?, ?, 1, 0, 0, 0, 0, ?)",
        {worker.now.date().year(), worker.now.date().month(), cycle,
         core::dateTimeText(worker.now)});
    if (!r) {
        return std::unexpected(r.error().after(QStringLiteral("A munka sora nem írható.")));
    }
    return static_cast<qint64>(r->insertId());
}

// Turns a user-typed town-name start into a LIKE pattern that matches it literally.
QString likePrefix(const QString& prefix) {
    QString escaped = prefix.trimmed();
    // The backslash is escaped first so the escapes added for % and _ are not doubled. For
    // example, 'Kis_' becomes 'Kis\_%'.
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return escaped + u'%';
}

}  // namespace

// Month names in calendar order, indexed from 0.
QStringList monthNames() {
    return {QStringLiteral("Január"),  QStringLiteral("Február"),   QStringLiteral("Március"),
            QStringLiteral("Április"), QStringLiteral("Május"),     QStringLiteral("Június"),
            QStringLiteral("Július"),  QStringLiteral("Augusztus"), QStringLiteral("Szeptember"),
            QStringLiteral("Október"), QStringLiteral("November"),  QStringLiteral("December")};
}

QString monthName(int month) {
    // A month outside 1 to 12 gives an empty name instead of an out-of-range access.
    return month >= 1 && month <= 12 ? monthNames().at(month - 1) : QString();
}

QString SETVIDOSZAK(int month) {
    return monthName(month);
}

QString doneMessage(const RunCounts& counts) {
    return QStringLiteral("Kész, ") + QString::number(counts.invoices) +
           QStringLiteral(" db számla készült!");
}

QString creditDoneMessage(const RunCounts& counts) {
    return QString::number(counts.invoices) +
           QStringLiteral(
               " darab jóváíró számla készült. Hibásan megadott (nem létezo) számlaszámok: ") +
           QString::number(counts.wrong) + QStringLiteral(" darab.");
}

QString noLinesWarning(core::SubscriberId id) {
    return QStringLiteral("Számla nem készült, nincs érvényes szolgáltatási díjtétele a(z) [") +
           id.toString() +
           QStringLiteral(
               "] elofizetonek! Ellenorizni kell a díjtételeket és a számát egyedileg "
               "elkészíteni!");
}

QString newSubscribersQuestion(int count) {
    return QStringLiteral("Van ") + QString::number(count) +
           QStringLiteral(" ÚJ, MÉG NEM AKTÍV elofizeto.") + QStringLiteral("\r\n") +
           QStringLiteral("Szeretné most átnézni a listát?") + QStringLiteral("\r\n") +
           QStringLiteral("HA NEM, akkor folytatódik a számlázás modul betöltése.");
}

// Lists the towns that can be queued for a period: no job row exists for their town, year, month
// and cycle, and at least one of their active subscribers in the cycle has a location rate valid
// today.
core::Result<QList<SourceTown>> GRID_FILL_CITIESSRC(db::Database& db, const Period& period,
                                                    const QString& namePrefix, QDate today,
                                                    core::Progress* progress) {
    if (progress) {
        progress->phase(kSourcePhases.at(0));
    }
    const QString active = codeText(SubscriberStatus::Active);
    // The derived table holds each subscriber with a rate where kezdete <= today < lej; it joins
    // only to active subscribers of the cycle, so COUNT(b.sub_id) counts billable subscribers. The
    // four status sums run over every subscriber of the town, whatever their cycle.
    QString statement = QStringLiteral(
        "SELECT c.id, c.name, c.irsz, COUNT(b.sub_id) AS active, SUM(s.aktiv = ?) AS a, "
        "SUM(s.aktiv = ?) AS m, "
        "SUM(s.aktiv = ?) AS s, SUM(s.aktiv = ?) AS l "
        "FROM subs s JOIN cities c ON c.id = s.city_id "
        "LEFT JOIN (SELECT DISTINCT l.sub_id FROM provlocations l JOIN rates r ON "
        "r.provlocation_id = l.id "
        "WHERE r.kezdete <= ? AND r.lej > ?) b ON b.sub_id = s.id AND s.aktiv = ? AND "
        "s.billing_cycle = ? "
        "WHERE NOT EXISTS (SELECT 1 FROM cities_for_invoices j WHERE j.city_id = c.id AND j.`year` "
        "= ? "
        "AND j.`month` = ? AND j.billing_cycle = ?)");
    // The status counts come first in the select list.
    db::Params params{active,
                      codeText(SubscriberStatus::Terminated),
                      codeText(SubscriberStatus::Suspended),
                      codeText(SubscriberStatus::Barred),
                      today,
                      today,
                      active,
                      period.cycle,
                      period.year,
                      period.month,
                      period.cycle};
    // The name filter is added only for a non-blank prefix and is matched through likePrefix.
    if (!namePrefix.trimmed().isEmpty()) {
        statement += QStringLiteral(" AND c.name LIKE ?");
        params.append(likePrefix(namePrefix));
    }
    // HAVING drops towns that have subscribers but none of them billable. For example, a town with
    // five subscribers where only suspended ones have rates is not listed.
    statement += QStringLiteral(
        " GROUP BY c.id, c.name, c.irsz HAVING COUNT(b.sub_id) > 0 ORDER BY c.name, c.id");
    if (progress) {
        progress->phase(kSourcePhases.at(1));
    }
    const auto r = db.query(statement, params);
    if (!r) {
        return std::unexpected(
            r.error().after(QStringLiteral("A települések listája nem olvasható.")));
    }
    QList<SourceTown> towns;
    towns.reserve(r->size());
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        SourceTown t;
        t.cityId = row.field(1).toInt();
        t.name = row.field(2).toString();
        t.postcode = row.field(3).toString();
        t.active = static_cast<int>(row.field(4).toInt());
        t.statusA = static_cast<int>(row.field(5).toInt());
        t.statusM = static_cast<int>(row.field(6).toInt());
        t.statusS = static_cast<int>(row.field(7).toInt());
        t.statusL = static_cast<int>(row.field(8).toInt());
        // The query is limited to one cycle, so each town carries the period's cycle into
        // queueOne.
        t.cycle = period.cycle;
        towns.append(t);
    }
    return towns;
}

core::Result<QList<Job>> GRID_FILL_CITIESSELECTED(db::Database& db, const Period& period) {
    return readJobs(db, period, 0);
}

core::Result<QList<Job>> GRID_FILL_CITIESFINISH(db::Database& db, const Period& period) {
    return readJobs(db, period, 1);
}

// Column sums of the job grid; all four totals start from zero, so an empty list gives zero
// totals.
JobTotals totalsOf(const QList<Job>& jobs) {
    JobTotals t;
    for (const Job& j : jobs) {
        t.subscribers += j.subscribers;
        t.invoices += j.invoices;
        t.headers += j.headers;
        t.errors += j.errors;
    }
    return t;
}

namespace {

// Queues one town as a job row with status 0, carrying the town's subscriber and status counts
// from the source list.
core::Result<qint64> queueOne(db::Database& db, const Worker& worker, const Period& period,
                              const SourceTown& t) {
    // INSERT ... SELECT FROM DUAL WHERE NOT EXISTS inserts only when the town has no job row for
    // the period and cycle, whatever its status, so a town cannot be queued twice.
    const auto r = db.query(
        u"INSERT INTO cities_for_invoices (city_id, `year`, `month`, billing_cycle, status, "
        u"count_subs, "
        u"count_status_A, count_status_M, count_status_S, count_status_L, count_invoices, "
        u"count_invoice_errors, "
        u"created) SELECT ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 0, 0, ? FROM DUAL WHERE NOT EXISTS (SELECT "
        u"1 FROM "
        u"cities_for_invoices WHERE city_id = ? AND `year` = ? AND `month` = ? AND billing_cycle = "
        u"?)",
        {t.cityId, period.year, period.month, t.cycle, t.active, t.statusA, t.statusM, t.statusS,
         t.statusL, core::dateTimeText(worker.now), t.cityId, period.year, period.month, t.cycle});
    if (!r) {
        return std::unexpected(r.error().after(QStringLiteral("A település nem tehető a sorba.")));
    }
    // No row inserted means the town was already queued or billed for the period, so an error is
    // returned instead of an id.
    if (r->affectedRows() == 0) {
        return core::fail(QStringLiteral("A(z) ") + t.name +
                          QStringLiteral(" települést erre az időszakra már "
                                         "sorba tették vagy kiszámlázták."));
    }
    return static_cast<qint64>(r->insertId());
}

}  // namespace

// Double-click on the source grid: queues a single town under the lease lock.
core::Result<qint64> ONDBLCLICK_CITIESSRCGRID(db::Database& db, const Worker& worker,
                                              const Period& period, const SourceTown& town) {
    auto lock = takeLock(db, worker);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    return queueOne(db, worker, period, town);
}

// Queues every listed town in one transaction, so an error on one town (for example, one queued
// meanwhile) fails the call and queues none of them.
core::Result<int> ONCLICK_ALLCITIESTOCURRENTCITIESGRID(db::Database& db, const Worker& worker,
                                                       const Period& period,
                                                       const QList<SourceTown>& towns) {
    auto lock = takeLock(db, worker);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    return db::withTransaction<int>(db, [&]() -> core::Result<int> {
        int queued = 0;
        for (const SourceTown& t : towns) {
            auto id = queueOne(db, worker, period, t);
            if (!id) {
                return std::unexpected(id.error());
            }
            ++queued;
        }
        return queued;
    });
}

// Takes a queued town back off the list under the lease lock.
core::Result<void> ONDBLCLICK_GRIDSELECTEDCITIES(db::Database& db, const Worker& worker,
                                                 qint64 jobId) {
    auto lock = takeLock(db, worker);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    // The job id fills both placeholders. A row is deleted only while it is still queued and no
    // header references it; otherwise the message points the user to finishing the job instead.
    const auto r = db.query(
        u"DELETE FROM cities_for_invoices WHERE id = ? AND status = 0 AND NOT EXISTS "
        u"(SELECT 1 FROM invoiceheaders h WHERE h.cities_for_invoices_id = ?)",
        {jobId, jobId});
    if (!r) {
        return std::unexpected(
            r.error().after(QStringLiteral("A település nem vehető ki a sorból.")));
    }
    if (r->affectedRows() == 0) {
        return core::fail(
            QStringLiteral("A település nem vehető ki a sorból: a munkához már készültek számlák, "
                           "vagy közben lezárták. A számlázását a \"Számlák készítése\" gombbal "
                           "lehet befejezni."));
    }
    return {};
}

// Bills every queued job of the period in town order under one lease lock and returns the run's
// counts.
core::Result<RunCounts> DO_CREATEINVOICES(db::Database& db, const Worker& worker,
                                          const Period& period, const RunSettings& settings,
                                          core::Progress& progress,
                                          const ProgressCallback& onProgress) {
    // The months multiplier must be at least 1; the check comes before the lock is taken.
    if (settings.months < 1) {
        return core::fail(QStringLiteral("A hónapok száma legalább 1 legyen."));
    }
    auto lock = takeLock(db, worker);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    const auto jobs = GRID_FILL_CITIESSELECTED(db, period);
    if (!jobs) {
        return std::unexpected(jobs.error());
    }
    RunCounts counts;
    Biller biller(db, worker, settings, progress, onProgress, counts, **lock);
    // Each job gets its own subscriber list: active subscribers of the town and the job's cycle,
    // without a live header of this job, in id order.
    for (const Job& job : *jobs) {
        progress.phase(QStringLiteral("Település: ") + job.town + QStringLiteral(" (") +
                       QString::number(job.subscribers) + QStringLiteral(")"));
        // Those with a live invoice of the job were billed by an earlier,
        // interrupted run.
        const auto subscribers = db.query(
            u"SELECT s.id FROM subs s WHERE s.aktiv = ? AND s.city_id = ? AND s.billing_cycle = ? "
            u"AND NOT EXISTS (SELECT 1 FROM invoiceheaders h WHERE h.sub_id = s.id "
            u"AND h.cities_for_invoices_id = ? AND h.storno <> ?) ORDER BY s.city_id, s.id",
            {codeText(SubscriberStatus::Active), job.cityId, job.cycle, job.id,
             codeText(core::Cancellation::Cancelled)});
        if (!subscribers) {
            return std::unexpected(subscribers.error().after(
                QStringLiteral("A település előfizetői nem olvashatók.")));
        }
        // Town jobs are billed with townJob set, so each group checks that the row is still
        // queued.
        if (auto billed = biller.bill(job.id, true, job.town, idsOf(*subscribers)); !billed) {
            return std::unexpected(billed.error());
        }
        // A cancelled job is not closed: it stays queued with the invoices made so far, and the
        // next run bills only the rest.
        if (counts.cancelled) {
            break;
        }
        // A job is closed only after all its subscribers are billed; its header and error counts
        // then come from the headers themselves.
        if (auto closed = closeJob(db, job.id, false); !closed) {
            return std::unexpected(closed.error());
        }
        ++counts.jobs;
    }
    return counts;
}

// Parses a comma-separated list of ids or invoice numbers; line breaks are removed rather than
// used as separators.
ParsedList parseIdList(const QString& text) {
    QString flat = text;
    // CR and LF are removed, not replaced by commas, so a number split across two lines is joined
    // into one.
    flat.remove(u'\r').remove(u'\n');
    ParsedList out;
    if (flat.trimmed().isEmpty()) {
        return out;
    }
    QSet<qint64> seen;
    // An item must be 1 to 18 digits, which always fits in a qint64, and above zero. For example,
    // '12, 7,x,12,0' gives numbers [12, 7] and two bad items, 'x' and '0'; an empty item between
    // two commas also counts as bad.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    for (const QString& item : flat.split(u',')) {
        const QString t = item.trimmed();
        if (!digits.match(t).hasMatch() || t.toLongLong() <= 0) {
            ++out.bad;
            out.badItems.append(t);
            continue;
        }
        const qint64 n = t.toLongLong();
        // Duplicates are dropped, and the first occurrence keeps its place in the list.
        if (!seen.contains(n)) {
            seen.insert(n);
            out.numbers.append(n);
        }
    }
    return out;
}

// Correction pass: re-bills the listed subscribers into a new pass job. It uses the same Biller as
// the town jobs, so skip rules, grouping and the fallback are the same.
core::Result<RunCounts> correctionPass(db::Database& db, const Worker& worker, const QString& cycle,
                                       const QString& idList, const RunSettings& settings,
                                       core::Progress& progress,
                                       const ProgressCallback& onProgress) {
    if (settings.months < 1) {
        return core::fail(QStringLiteral("A hónapok száma legalább 1 legyen."));
    }
    const ParsedList ids = parseIdList(idList);
    auto lock = takeLock(db, worker);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    RunCounts counts;
    // The pass job is created before the subscribers are read, so it exists even when the list is
    // empty or matches nobody.
    const auto job = passJob(db, worker, cycle);
    if (!job) {
        return std::unexpected(job.error());
    }
    counts.jobId = *job;
    progress.phase(QStringLiteral("Csoportos javító számlák készítése..."));
    QList<core::SubscriberId> subscribers;
    // Only listed ids of active subscribers are billed, ordered by town and id; other ids drop out
    // of the list.
    if (!ids.numbers.isEmpty()) {
        db::Params params{codeText(SubscriberStatus::Active)};
        for (qint64 id : ids.numbers) {
            params.append(id);
        }
        const auto r = db.query(QStringLiteral("SELECT id FROM subs WHERE aktiv = ? AND id IN (") +
                                    db::placeholders(ids.numbers.size()) +
                                    QStringLiteral(") ORDER BY city_id, id"),
                                params);
        if (!r) {
            return std::unexpected(
                r.error().after(QStringLiteral("Az előfizetők nem olvashatók.")));
        }
        subscribers = idsOf(*r);
    }
    Biller biller(db, worker, settings, progress, onProgress, counts, **lock);
    // townJob is false, so the closed pass job passes the status check and the invoice numbers are
    // appended to its szamlak column.
    if (auto billed =
            biller.bill(*job, false, QStringLiteral("Csoportos javító számlák"), subscribers);
        !billed) {
        return std::unexpected(billed.error());
    }
    // closeJob also runs after a cancel here, and it sets count_subs to the number of finished
    // headers of the pass.
    if (auto closed = closeJob(db, *job, true); !closed) {
        return std::unexpected(closed.error());
    }
    counts.jobs = 1;
    return counts;
}

// Credit pass: a credit invoice is made for each listed invoice number and linked to a new pass
// job. RunCounts.wrong collects every number that produced no credit.
core::Result<RunCounts> ONCLICK_BUTTON_JAVCSOPJOVAIR(db::Database& db, const Worker& worker,
                                                     const QString& cycle,
                                                     const QString& numberList,
                                                     core::Progress& progress) {
    const ParsedList numbers = parseIdList(numberList);
    auto lock = takeLock(db, worker);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    RunCounts counts;
    // Unparsable items count as wrong from the start, and each one is logged before any credit is
    // made.
    counts.wrong = numbers.bad;
    for (const QString& item : numbers.badItems) {
        db::ESEMENYNAPLO(
            db, kCreditArea,
            QStringLiteral("Jóváíró számla nem készült: hibás számlaszám a listában: \"") + item +
                QStringLiteral("\""),
            {}, kWarning);
    }
    const auto job = passJob(db, worker, cycle);
    if (!job) {
        return std::unexpected(job.error());
    }
    counts.jobId = *job;
    progress.phase(QStringLiteral("Jóváíró számlák készítése..."));
    qint64 done = 0;
    // Numbers are handled in list order. A cancel stops before the next number, but credits
    // already made stay committed.
    for (qint64 n : numbers.numbers) {
        if (progress.cancelRequested()) {
            counts.cancelled = true;
            break;
        }
        const QString number = QString::number(n);
        // A number found on the invoice lines of more than one subscriber is refused. A number
        // found on no line is passed on to JOVAIR.
        const auto owners =
            db.query(u"SELECT COUNT(DISTINCT sub_id) FROM invoices WHERE biz = ? AND jel = ?",
                     {number, codeText(core::RowKind::InvoiceLine)});
        if (!owners) {
            return std::unexpected(owners.error());
        }
        if (owners->value(1, 1).toInt() > 1) {
            db::ESEMENYNAPLO(db, kCreditArea,
                             QStringLiteral("Jóváíró számla nem készült: a(z) ") + number +
                                 QStringLiteral(" számlaszám több előfizető számláján szerepel."),
                             {}, kWarning);
            ++counts.wrong;
            continue;
        }
        const auto made = db::withTransaction<QString>(db, [&]() -> core::Result<QString> {
            // JOVAIR runs inside the transaction with the worker's user and time. Its error text
            // becomes the transaction's failure, so nothing it wrote is committed.
            const auto credit = JOVAIR(db, db.prompter(),
                                       CreditRequest{number, {}, false, worker.user, worker.now});
            if (!credit) {
                return core::fail(credit.error().text);
            }
            // A missing value is treated like "0", and "0" means no credit was made. It is
            // returned as success and reported below as a warning.
            const QString fresh = credit->value.value_or(QStringLiteral("0"));
            if (fresh == u"0") {
                return fresh;
            }
            // The new credit header is tied to the pass job, and its id is read back so
            // countInvoice can join it.
            const auto header =
                db.query(u"UPDATE invoiceheaders SET cities_for_invoices_id = ? WHERE bizszam = ?",
                         {*job, fresh});
            if (!header) {
                return std::unexpected(header.error());
            }
            const auto id = db.query(u"SELECT id FROM invoiceheaders WHERE bizszam = ?", {fresh});
            if (!id) {
                return std::unexpected(id.error());
            }
            // creditPass set: subscribers and headers of the pass job are counted, and the credit
            // number is appended to jovairtak.
            if (auto counted = countInvoice(db, *job, id->value(1, 1).toInt(), true, fresh);
                !counted) {
                return std::unexpected(counted.error());
            }
            return fresh;
        });
        // Only a lost connection stops the pass; any other failure is logged as an error for that
        // number, which counts as wrong.
        if (!made) {
            if (!db.isConnected()) {
                return std::unexpected(made.error());
            }
            db::ESEMENYNAPLO(db, kCreditArea,
                             QStringLiteral("Jóváíró számla nem készült a(z) ") + number +
                                 QStringLiteral(" számlához: ") + made.error().message,
                             {}, kError);
            ++counts.wrong;
        } else if (*made == u"0") {
            // Success with "0" means JOVAIR made no credit; the warning lists the possible reasons
            // and the number counts as wrong.
            db::ESEMENYNAPLO(
                db, kCreditArea,
                QStringLiteral("Jóváíró számla nem készült: a(z) ") + number +
                    QStringLiteral(
                        " számla nem létezik, nincs tétele, más évi, vagy már jóváírták."),
                {}, kWarning);
            ++counts.wrong;
        } else {
            ++counts.invoices;
            counts.numbers.append(*made);
        }
        // done counts only the numbers that reached the credit step; refused numbers skip this
        // line through continue.
        progress.advance(++done, numbers.numbers.size());
    }
    counts.jobs = 1;
    return counts;
}

// One query returns two counts: active subscribers with no rate valid today (kezdete <= today <
// lej) in the first column, and subscribers with the New status in the second.
core::Result<PreChecks> preChecks(db::Database& db, QDate today) {
    const auto r = db.query(
        u"SELECT (SELECT COUNT(*) FROM subs s WHERE s.aktiv = ? AND NOT EXISTS (SELECT 1 FROM "
        u"rates r "
        u"WHERE r.sub_id = s.id AND r.kezdete <= ? AND r.lej > ?)), (SELECT COUNT(*) FROM subs "
        u"WHERE aktiv = ?)",
        {codeText(SubscriberStatus::Active), today, today, codeText(SubscriberStatus::New)});
    if (!r) {
        return std::unexpected(
            r.error().after(QStringLiteral("Az előfizetők ellenőrzése nem sikerült.")));
    }
    return PreChecks{static_cast<int>(r->value(1, 1).toInt()),
                     static_cast<int>(r->value(1, 2).toInt())};
}

// A dry run of DO_CREATEINVOICES for a period: it selects the same subscribers, reads and
// multiplies the same lines, and applies the same skip rules, but writes nothing and sums gross,
// net and VAT instead.
core::Result<Preview> previewMonth(db::Database& db, const Period& period,
                                   const QList<qint64>& towns, int months, QDate today,
                                   core::Progress* progress) {
    if (months < 1) {
        return core::fail(QStringLiteral("A hónapok száma legalább 1 legyen."));
    }
    // The subscribers a run of the period would bill: towns not processed
    // yet, without those a queued job has billed already.
    QString statement = QStringLiteral(
        "SELECT s.id, s.city_id, c.name FROM subs s LEFT JOIN cities c ON c.id = s.city_id "
        "WHERE s.aktiv = ? AND s.billing_cycle = ? "
        "AND NOT EXISTS (SELECT 1 FROM cities_for_invoices j WHERE j.city_id = s.city_id AND "
        "j.`year` = ? "
        "AND j.`month` = ? AND j.billing_cycle = s.billing_cycle AND j.status = 1) "
        "AND NOT EXISTS (SELECT 1 FROM invoiceheaders h JOIN cities_for_invoices j ON j.id = "
        "h.cities_for_invoices_id "
        "WHERE h.sub_id = s.id AND h.storno <> ? AND j.city_id = s.city_id AND j.`year` = ? AND "
        "j.`month` = ? "
        "AND j.billing_cycle = s.billing_cycle)");
    // Parameters in placeholder order: the active code and cycle, the processed-job period, then
    // the cancelled code and period of the live-header check. The town ids, when given, follow.
    db::Params params{
        codeText(SubscriberStatus::Active),      period.cycle, period.year, period.month,
        codeText(core::Cancellation::Cancelled), period.year,  period.month};
    // An empty town list means every town; otherwise only the listed city ids are previewed.
    if (!towns.isEmpty()) {
        statement += QStringLiteral(" AND s.city_id IN (") + db::placeholders(towns.size()) +
                     QStringLiteral(")");
        for (qint64 t : towns) {
            params.append(t);
        }
    }
    statement += QStringLiteral(" ORDER BY s.city_id, s.id");
    const auto r = db.query(statement, params);
    if (!r) {
        return std::unexpected(r.error().after(QStringLiteral("Az előfizetők nem olvashatók.")));
    }
    Preview preview;
    preview.total.name = QStringLiteral("Össz.:");
    QList<core::SubscriberId> subscribers;
    QHash<qint64, qint64> cityOf;
    // Each town gets a zero totals entry the first time it appears, so a town whose subscribers
    // are all skipped still has a row.
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const core::SubscriberId id(r->value(i, 1).toInt());
        const qint64 city = r->value(i, 2).toInt();
        subscribers.append(id);
        cityOf.insert(id.value(), city);
        if (!preview.towns.contains(city)) {
            preview.towns.insert(city, PreviewTotals{r->value(i, 3).toString(), 0, {}, {}, {}});
        }
    }
    const QString phoneTraffic = QStringLiteral("Telefonos forgalom");
    // Lines are collected in chunks of kChunk, as in Biller, and multiplied by months before the
    // checks.
    for (qsizetype from = 0; from < subscribers.size(); from += kChunk) {
        const QList<core::SubscriberId> chunk = subscribers.mid(from, kChunk);
        const auto collected = collectInvoiceLines(db, chunk, today);
        if (!collected) {
            return std::unexpected(collected.error());
        }
        QHash<qint64, QList<Line>> bySubscriber;
        for (Line line : *collected) {
            line.quantity = line.quantity.times(months);
            bySubscriber[line.subscriberId.value()].append(line);
        }
        for (const core::SubscriberId& s : chunk) {
            const QList<Line> lines = bySubscriber.value(s.value());
            const qint64 city = cityOf.value(s.value());
            // The same two skip rules as skipReason, with the same texts; skipped subscribers go
            // to their own list with their town.
            if (lines.isEmpty()) {
                preview.skipped.append({s, city, noLinesWarning(s)});
                continue;
            }
            core::vat::ExactTotals totals;
            for (const Line& l : lines) {
                totals.add(l.quantity, l.grossUnit, l.vatPercent);
            }
            if (totals.compareVatContent(core::Money::fromForint(kBatchVatLimitForints)) >= 0) {
                preview.skipped.append({s, city, kVatWarning});
                continue;
            }
            PreviewInvoice inv{
                s, city, static_cast<int>(lines.size()), totals.gross(), totals.net(), {}};
            // VAT is taken as gross minus net, so the three columns always add up on every invoice
            // and total.
            inv.vat = inv.gross - inv.net;
            preview.invoices.append(inv);
            PreviewTotals& town = preview.towns[city];
            ++town.invoices;
            town.gross += inv.gross;
            town.net += inv.net;
            town.vat += inv.vat;
            ++preview.total.invoices;
            preview.total.gross += inv.gross;
            preview.total.net += inv.net;
            preview.total.vat += inv.vat;
            // Product totals are computed line by line from a single-line ExactTotals for each
            // line.
            for (const Line& l : lines) {
                core::vat::ExactTotals one;
                one.add(l.quantity, l.grossUnit, l.vatPercent);
                // Lines with source "T" are merged under one phone-traffic key; other lines are
                // keyed by their own text.
                const QString key = l.source == u"T" ? phoneTraffic : l.text;
                PreviewTotals& product = preview.products[key];
                product.name = key;
                // Here invoices counts lines with this key, so an invoice with two lines of the
                // same text adds 2.
                ++product.invoices;
                product.gross += one.gross();
                product.net += one.net();
                product.vat += one.gross() - one.net();
            }
        }
        // Progress is reported per chunk as subscribers done out of all; 450 subscribers report
        // 200, 400 and then 450.
        if (progress) {
            progress->advance(std::min<qint64>(from + kChunk, subscribers.size()),
                              subscribers.size());
        }
    }
    return preview;
}

}  // namespace tarvo::invoicing::batch
