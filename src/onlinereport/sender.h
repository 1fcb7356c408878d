#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "db/database.h"
#include "net/http.h"
#include "onlinereport/api.h"
#include "onlinereport/invoice_data.h"

#include <functional>

namespace tarvo::onlinereport {

// The name of the lease that keeps two senders apart.
inline constexpr auto kSenderLock = "nav_online_sender";

struct SenderOptions {
    int perRequest = 100;      // invoices in one manageInvoice (the authority's limit)
    int transportRetries = 3;  // further tries of an exchange that got no answer
    int backoffMs = 2000;      // doubled after each such try
    int polls = 10;            // status queries of a transaction within one run
    int pollDelayMs = 2000;
    int timeoutMs = 60000;
    // How far before a lost request the transaction list is searched.
    int lookBackSeconds = 600;
    // Sleeps between tries; tests shorten the waits.
    std::function<void(int ms)> sleep;
};

struct SendSummary {
    int sent = 0;       // invoices accepted into a transaction this run
    int recovered = 0;  // invoices of a lost answer found at the authority
    int done = 0;
    int aborted = 0;
    int failed = 0;   // could not be made into data
    int pending = 0;  // still waiting for the authority's verdict
};

// Works the outbox off: finds at the authority the requests whose answer
// was lost, sends the queued invoices (up to perRequest each), and asks
// the status of the sent ones until DONE or ABORTED. An aborted invoice
// keeps the authority's messages and raises an alert. The caller holds the
// sender's lease.
class Sender {
public:
    Sender(db::Database& db, net::Transport& transport, const Settings& settings,
           const Supplier& supplier, const core::Clock& clock, SenderOptions options = {});

    core::Result<SendSummary> run();
    // Only the status of the sent invoices (tarvo-cli nav status).
    core::Result<SendSummary> poll();

private:
    core::Result<QByteArray> exchange(const QString& operation, const QByteArray& body);
    core::Result<QByteArray> token();
    core::Result<void> recover(SendSummary& summary);
    core::Result<void> sendQueued(SendSummary& summary);
    core::Result<void> pollOnce(SendSummary& summary, bool& waiting);
    core::Result<std::optional<QString>> findTransaction(const QString& requestId,
                                                         const QDateTime& at,
                                                         const QStringList& numbers);
    RequestHead head() const;
    void sleep(int ms) const;

    db::Database& db_;
    net::Transport& transport_;
    Settings settings_;
    Supplier supplier_;
    const core::Clock& clock_;
    SenderOptions options_;
};

}  // namespace tarvo::onlinereport

namespace tarvo::onlinereport {

// One sender run (or only the status queries) under the named lease, so
// two machines never send at once; refused with the holder's name when
// another holds it.
core::Result<SendSummary> sendUnderLease(db::Database& db, net::Transport& transport,
                                         const Settings& settings, const Supplier& supplier,
                                         const core::Clock& clock, const QString& user,
                                         bool statusOnly, SenderOptions options = {});

// The run's result in one line for the log, the command line and the window.
QString summaryText(const SendSummary& summary);

// The number of outbox rows by state, for "nav status" and the window.
core::Result<QList<std::pair<State, int>>> countByState(db::Database& db);

}  // namespace tarvo::onlinereport
