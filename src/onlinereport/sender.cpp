/*
 * Drives the online invoice report outbox against the authority's interface, with recover,
 * sendQueued and poll run in that order by run, each reading and updating nav_outbox rows through
 * their state, request_id and transaction_id columns. A batch's request id is stored before it
 * goes out, so a Queued row with a request id but no transaction id marks an exchange whose answer
 * was lost; such requests are looked up with findTransaction instead of being resent. Every
 * exchange tags a missing answer or a server error with kUncertain, and only those errors are
 * retried. Sent rows keep op_index, their position in the request, which pollOnce matches against
 * the authority's item indexes.
 */
#include "onlinereport/sender.h"

#include "core/codes.h"
#include "core/formats.h"
#include "db/helpers.h"
#include "db/lease_lock.h"
#include "db/transaction.h"

#include <QHash>
#include <QSet>
#include <thread>

namespace tarvo::onlinereport {

namespace {

// An exchange whose outcome is unknown: no answer, or the server broke
// down answering. The request may have reached the authority.
constexpr int kUncertain = 1;

// Turns a moment into the text form the outbox columns are written and compared in, so next_try
// and request_at comparisons see the same format.
QString stamp(const QDateTime& when) {
    return core::dateTimeText(when);
}

// " AND id IN (?, ...)" with the ids appended to the values: the rows of a
// request are found by their keys.
QString byIds(const QList<qint64>& ids, db::Params& params) {
    // The ids go after whatever the caller already put in params, so the caller's own placeholders
    // must all come before this clause in the statement.
    for (qint64 id : ids) {
        params << id;
    }
    return QStringLiteral(" AND id IN (") + db::placeholders(ids.size()) + QStringLiteral(")");
}

// A Sent outbox row as pollOnce needs it: the subscriber is kept for the alert row, and index is
// the row's op_index, the key under which the authority reports its item.
struct Pending {
    qint64 id = 0;
    QString number;
    qint64 subscriber = 0;
    QString transactionId;
    int index = 0;
};

// Runs a statement for its effect only: the query result is dropped and only a failure is passed
// on.
core::Result<void> exec(db::Database& db, const QString& statement, const db::Params& params) {
    const auto r = db.query(statement, params);
    if (!r) {
        return std::unexpected(r.error());
    }
    return {};
}

// Builds the alert text for an aborted invoice; each authority message is joined with "; " into
// the one line.
QString abortedAlert(const QString& number, const QStringList& messages) {
    return QStringLiteral("A(z) ") + number +
           QStringLiteral(" számú számla adatszolgáltatását az adóhatóság elutasította: ") +
           messages.join(QStringLiteral("; "));
}

}  // namespace

Sender::Sender(db::Database& db, net::Transport& transport, const Settings& settings,
               const Supplier& supplier, const core::Clock& clock, SenderOptions options)
    : db_(db),
      transport_(transport),
      settings_(settings),
      supplier_(supplier),
      clock_(clock),
      options_(std::move(options)) {}

// A zero or negative wait returns at once; otherwise the injected sleep from the options is used
// when set, and the thread sleeps for real when it is not.
void Sender::sleep(int ms) const {
    if (ms <= 0) {
        return;
    }
    if (options_.sleep) {
        options_.sleep(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

// Each call takes a fresh clock reading and a new request id, so every exchange, retries included,
// goes out with its own head.
RequestHead Sender::head() const {
    const QDateTime now = clock_.now();
    return RequestHead{newRequestId(now), now};
}

// Any transport failure and any HTTP status of 500 or above come back as kUncertain errors,
// because the authority may have acted on the request; every other status returns its body for the
// caller's parser to judge.
core::Result<QByteArray> Sender::exchange(const QString& operation, const QByteArray& body) {
    net::Request request;
    request.url = settings_.url + QLatin1Char('/') + operation;
    request.headers = {{"Content-Type", "application/xml"}, {"Accept", "application/xml"}};
    request.body = body;
    request.timeoutMs = options_.timeoutMs;
    const auto answer = transport_.send(request);
    if (!answer) {
        return std::unexpected(
            core::Error{QStringLiteral("Az adóhatóság nem válaszolt: ") + answer.error().message,
                        answer.error().detail, kUncertain});
    }
    // Only the first 2000 bytes of the server's error body are kept as the error detail.
    if (answer->status >= 500) {
        // The authority may have done the work before it broke down.
        return std::unexpected(
            core::Error{QStringLiteral("Az adóhatóság szervere hibát adott (HTTP ") +
                            QString::number(answer->status) + QStringLiteral(")."),
                        QString::fromUtf8(answer->body.left(2000)), kUncertain});
    }
    return answer->body;
}

// Tries the token exchange up to transportRetries + 1 times, waiting backoffMs, then twice and
// four times that: with the defaults 2000, 4000 and 8000 ms. Only an uncertain error is tried
// again; the token is then parsed from the answer and decoded with the exchange key.
core::Result<QByteArray> Sender::token() {
    core::Result<QByteArray> body = std::unexpected(core::Error{});
    for (int attempt = 0; attempt <= options_.transportRetries; ++attempt) {
        if (attempt > 0) {
            sleep(options_.backoffMs << (attempt - 1));
        }
        body = exchange(QStringLiteral("tokenExchange"), tokenExchangeRequest(settings_, head()));
        if (body || body.error().code != kUncertain) {
            break;
        }
    }
    if (!body) {
        return std::unexpected(body.error());
    }
    const auto encoded = parseTokenExchange(*body);
    if (!encoded) {
        return std::unexpected(encoded.error());
    }
    return decodeExchangeToken(*encoded, settings_.exchangeKey);
}

// Searches the authority's transactions from lookBackSeconds before the request time (or before
// now when that time is invalid) up to one minute ahead of now, page after page. A transaction
// matches when it is not annulled, has as many items as numbers were sent, and its items carry
// exactly the same set of invoice numbers. An empty optional means no page held such a
// transaction; any exchange or parse error stops the search.
core::Result<std::optional<QString>> Sender::findTransaction(const QString& requestId,
                                                             const QDateTime& at,
                                                             const QStringList& numbers) {
    Q_UNUSED(requestId);
    const QSet<QString> wanted(numbers.cbegin(), numbers.cend());
    const QDateTime from = (at.isValid() ? at : clock_.now()).addSecs(-options_.lookBackSeconds);
    const QDateTime to = clock_.now().addSecs(60);
    for (int page = 1;; ++page) {
        const auto body = exchange(QStringLiteral("queryTransactionList"),
                                   queryTransactionListRequest(settings_, head(), page, from, to));
        if (!body) {
            return std::unexpected(body.error());
        }
        const auto list = parseTransactionList(*body);
        if (!list) {
            return std::unexpected(list.error());
        }
        for (const TransactionEntry& t : list->transactions) {
            // The item count filter is cheap and avoids a status query for most transactions; only
            // candidates cost a second exchange.
            if (t.technicalAnnulment || t.itemCount != numbers.size()) {
                continue;
            }
            const auto status =
                exchange(QStringLiteral("queryTransactionStatus"),
                         queryTransactionStatusRequest(settings_, head(), t.transactionId, true));
            if (!status) {
                return std::unexpected(status.error());
            }
            const auto items = parseTransactionStatus(*status);
            if (!items) {
                return std::unexpected(items.error());
            }
            QSet<QString> got;
            for (const ItemStatus& item : *items) {
                got.insert(item.invoiceNumber);
            }
            if (got == wanted) {
                return std::optional<QString>{t.transactionId};
            }
        }
        // Stops after the page the authority reports as its last; the loop has no other exit
        // except a match or an error.
        if (list->currentPage >= list->availablePage) {
            break;
        }
    }
    return std::optional<QString>{};
}

// Handles requests left by an earlier run whose answer never came: rows still Queued with a
// request id but no transaction id. Rows are grouped by request id in first-seen order, and each
// group is looked up once.
core::Result<void> Sender::recover(SendSummary& summary) {
    const auto r = db_.query(
        u"SELECT id, bizszam, request_id, request_at FROM nav_outbox WHERE state = ? AND "
        u"request_id <> '' AND transaction_id = '' ORDER BY request_id, id",
        {stateText(State::Queued)});
    if (!r) {
        return std::unexpected(r.error());
    }
    struct Lost {
        QDateTime at;
        QList<qint64> ids;
        QStringList numbers;
    };
    QList<QString> order;
    QHash<QString, Lost> lost;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        const QString id = row.text(u"request_id");
        if (!lost.contains(id)) {
            order.append(id);
            // request_at is read from its first 19 characters as date and seconds, so any
            // fractional part is ignored; the time of the group's first row stands for the whole
            // request.
            lost[id].at = QDateTime::fromString(row.text(u"request_at").left(19),
                                                QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        lost[id].ids.append(row[u"id"].toInt());
        lost[id].numbers.append(row.text(u"bizszam"));
    }
    for (const QString& requestId : order) {
        const Lost& l = lost[requestId];
        const auto found = findTransaction(requestId, l.at, l.numbers);
        // Returning here also keeps run from reaching sendQueued, and since sendQueued only takes
        // rows with an empty request id, these rows cannot go out twice.
        if (!found) {
            // Unknown still: the rows wait, nothing goes out again.
            return std::unexpected(found.error());
        }
        if (*found) {
            // A found request makes its rows Sent with op_index numbered by their place in the
            // group: ids 41, 42 and 45 get indexes 1, 2 and 3.
            QString statement = QStringLiteral(
                "UPDATE nav_outbox SET state = ?, transaction_id = ?, sent_at = ?, "
                "op_index = CASE id");
            db::Params params{stateText(State::Sent), **found, stamp(clock_.now())};
            for (qsizetype i = 0; i < l.ids.size(); ++i) {
                statement += QStringLiteral(" WHEN ? THEN ?");
                params << l.ids.at(i) << static_cast<int>(i + 1);
            }
            // The request id condition and the id list together keep the update to rows still
            // bound to this lost request.
            statement += QStringLiteral(" END WHERE request_id = ?");
            params << requestId;
            statement += byIds(l.ids, params);
            if (auto done = exec(db_, statement, params); !done) {
                return done;
            }
            summary.recovered += static_cast<int>(l.ids.size());
        } else {
            // Never arrived: back in the queue.
            db::Params params{requestId};
            const QString keys = byIds(l.ids, params);
            if (auto done =
                    exec(db_,
                         QStringLiteral("UPDATE nav_outbox SET request_id = '', request_at = NULL "
                                        "WHERE request_id = ? AND transaction_id = ''") +
                             keys,
                         params);
                !done) {
                return done;
            }
        }
    }
    return {};
}

// Sends the queue in batches until no eligible row is left: Queued rows with no request id whose
// next_try is empty or past, oldest id first, at most perRequest per request. Rows that cannot be
// made into invoice data become Failed and are counted, the rest are marked with a new request id,
// sent in one manageInvoice and, once a transaction id is known, made Sent.
core::Result<void> Sender::sendQueued(SendSummary& summary) {
    // Counts consecutive batches whose answer was lost and could not be found; it sets the growing
    // wait and the point at which the run gives up.
    int uncertainInARow = 0;
    for (;;) {
        const auto r = db_.query(
            rowSelect() + QStringLiteral("WHERE state = ? AND request_id = '' AND (next_try IS "
                                         "NULL OR next_try <= ?) ORDER BY id LIMIT ?"),
            {stateText(State::Queued), stamp(clock_.now()), options_.perRequest});
        if (!r) {
            return std::unexpected(r.error());
        }
        if (r->size() == 0) {
            return {};
        }
        QList<Row> rows;
        for (qsizetype i = 1; i <= r->size(); ++i) {
            rows.append(rowFrom(r->row(i)));
        }
        const auto docs = invoiceData(db_, rows, supplier_);
        if (!docs) {
            return std::unexpected(docs.error());
        }
        QList<InvoiceItem> items;
        QList<qint64> ids;
        QStringList numbers;
        for (const Document& d : *docs) {
            // A document that cannot be built turns its row Failed at once, which takes it out of
            // the next query and keeps the loop from picking it again.
            if (!d.error.isEmpty()) {
                if (auto done = exec(
                        db_,
                        QStringLiteral("UPDATE nav_outbox SET state = ?, messages = ?, attempts = "
                                       "attempts + 1 WHERE id = ?"),
                        {stateText(State::Failed), d.error, d.outboxId});
                    !done) {
                    return done;
                }
                ++summary.failed;
                continue;
            }
            items.append({d.operation, d.xml});
            ids.append(d.outboxId);
            numbers.append(d.number);
        }
        // All rows of this batch failed, so there is nothing to send; the next query finds the
        // following rows.
        if (items.isEmpty()) {
            continue;
        }
        // A new token is fetched for each batch.
        const auto exchangeToken = token();
        if (!exchangeToken) {
            return std::unexpected(exchangeToken.error());
        }
        const RequestHead request = head();
        // The Queued state and empty request id in the update guard against rows another process
        // has taken after they were read.
        db::Params params{request.requestId, stamp(request.timestamp), stateText(State::Queued)};
        for (qint64 id : ids) {
            params << id;
        }
        // The request id is stored before the request goes out: if the
        // answer is lost, the next run looks it up instead of resending.
        const auto marked =
            db_.query(QStringLiteral("UPDATE nav_outbox SET request_id = ?, request_at = ?, "
                                     "attempts = attempts + 1 WHERE state = ? AND request_id = '' "
                                     "AND id IN (") +
                          db::placeholders(ids.size()) + QStringLiteral(")"),
                      params);
        if (!marked) {
            return std::unexpected(marked.error());
        }
        // Fewer marked rows than ids means another process handled some of them in between; the
        // run stops rather than send invoices not bound to this request id.
        if (marked->affectedRows() != static_cast<quint64>(ids.size())) {
            return core::fail(QStringLiteral(
                "Az adatszolgáltatás sorait közben más is kezelte; a küldés leállt."));
        }
        // A non-uncertain transport error returns below with the rows still bound to this request
        // id, so the next run's recover looks them up.
        const auto answer =
            exchange(QStringLiteral("manageInvoice"),
                     manageInvoiceRequest(settings_, request, *exchangeToken, items));
        std::optional<QString> transactionId;
        if (answer) {
            const auto id = parseManageInvoice(*answer);
            // A parse failure of the answer is taken as a refusal of the whole request: the rows
            // lose their request id, keep the refusal text as their message, and the run stops
            // with it.
            if (!id) {
                // A refusal of the whole request: nothing was received.
                db::Params params{id.error().message, request.requestId};
                const QString keys = byIds(ids, params);
                (void)exec(
                    db_,
                    QStringLiteral(
                        "UPDATE nav_outbox SET request_id = '', request_at = NULL, messages = ? "
                        "WHERE request_id = ?") +
                        keys,
                    params);
                return std::unexpected(id.error());
            }
            transactionId = *id;
            uncertainInARow = 0;
        } else if (answer.error().code != kUncertain) {
            return std::unexpected(answer.error());
        } else {
            // The wait before looking the request up grows with each lost answer in a row, capped
            // at backoffMs shifted by 6: with the default 2000 ms that is 2000, 4000, 8000 and at
            // most 128000 ms.
            ++uncertainInARow;
            sleep(options_.backoffMs << std::min(uncertainInARow - 1, 6));
            const auto found = findTransaction(request.requestId, request.timestamp, numbers);
            if (!found) {
                // The combined error has code 0, so callers treat it as final; the rows keep the
                // request id and are looked up again by the next run's recover.
                return std::unexpected(core::Error{
                    answer.error().message + QStringLiteral(" ") + found.error().message,
                    found.error().detail, 0});
            }
            // Not found: the rows are released with the transport message and the loop sends them
            // again in a new request, until uncertainInARow exceeds transportRetries and the run
            // stops.
            if (!*found) {
                db::Params params{answer.error().message, request.requestId};
                const QString keys = byIds(ids, params);
                if (auto done = exec(
                        db_,
                        QStringLiteral("UPDATE nav_outbox SET request_id = '', request_at = NULL, "
                                       "messages = ? WHERE request_id = ?") +
                            keys,
                        params);
                    !done) {
                    return done;
                }
                if (uncertainInARow > options_.transportRetries) {
                    return std::unexpected(answer.error());
                }
                continue;
            }
            transactionId = *found;
            summary.recovered += static_cast<int>(ids.size());
            // The batch is added to sent below like any other; subtracting it here first leaves it
            // counted only under recovered.
            summary.sent -= static_cast<int>(ids.size());
        }
        // Marks the batch Sent with the authority's transaction id, clears earlier messages, and
        // numbers op_index 1, 2, 3 in the order the items went into the request.
        QString statement = QStringLiteral(
            "UPDATE nav_outbox SET state = ?, transaction_id = ?, sent_at = ?, messages = NULL, "
            "op_index = CASE id");
        db::Params done{stateText(State::Sent), *transactionId, stamp(clock_.now())};
        for (qsizetype i = 0; i < ids.size(); ++i) {
            statement += QStringLiteral(" WHEN ? THEN ?");
            done << ids.at(i) << static_cast<int>(i + 1);
        }
        statement += QStringLiteral(" END WHERE request_id = ?");
        done << request.requestId;
        statement += byIds(ids, done);
        if (auto stored = exec(db_, statement, done); !stored) {
            return stored;
        }
        summary.sent += static_cast<int>(ids.size());
    }
}

// Asks the authority once for the status of each transaction that has Sent rows and stores the
// verdicts. waiting is set when any item is neither DONE nor ABORTED; items whose index matches no
// Sent row of the transaction are skipped.
core::Result<void> Sender::pollOnce(SendSummary& summary, bool& waiting) {
    waiting = false;
    const auto r = db_.query(
        u"SELECT id, bizszam, sub_id, transaction_id, op_index FROM nav_outbox WHERE state = ? "
        u"ORDER BY transaction_id, op_index",
        {stateText(State::Sent)});
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<QString> order;
    QHash<QString, QHash<int, Pending>> byTransaction;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        Pending p{row[u"id"].toInt(), row.text(u"bizszam"), row[u"sub_id"].toInt(),
                  row.text(u"transaction_id"), static_cast<int>(row[u"op_index"].toInt())};
        if (!byTransaction.contains(p.transactionId)) {
            order.append(p.transactionId);
        }
        // Rows are keyed by op_index within their transaction, the number under which the
        // authority reports each item.
        byTransaction[p.transactionId].insert(p.index, p);
    }
    for (const QString& transactionId : order) {
        // The status query is tried like the token: up to transportRetries + 1 times, and again
        // only after an uncertain error.
        core::Result<QByteArray> body = std::unexpected(core::Error{});
        for (int attempt = 0; attempt <= options_.transportRetries; ++attempt) {
            if (attempt > 0) {
                sleep(options_.backoffMs << (attempt - 1));
            }
            body = exchange(QStringLiteral("queryTransactionStatus"),
                            queryTransactionStatusRequest(settings_, head(), transactionId, false));
            if (body || body.error().code != kUncertain) {
                break;
            }
        }
        if (!body) {
            return std::unexpected(body.error());
        }
        const auto items = parseTransactionStatus(*body);
        if (!items) {
            return std::unexpected(items.error());
        }
        const QHash<int, Pending>& rows = byTransaction[transactionId];
        // Taken without a word: one statement for all of them; those with
        // messages (warnings, refusals) one by one.
        QList<qint64> plainDone;
        QList<std::pair<const Pending*, const ItemStatus*>> withMessages;
        for (const ItemStatus& item : *items) {
            const auto it = rows.constFind(item.index);
            if (it == rows.cend()) {
                continue;
            }
            const bool done = item.status == u"DONE";
            if (!done && item.status != u"ABORTED") {
                waiting = true;
            } else if (done && item.messages.isEmpty()) {
                plainDone.append(it->id);
            } else {
                withMessages.append({&*it, &item});
            }
        }
        const QString now = stamp(clock_.now());
        // All writes for one transaction go in one database transaction, so an alert is never
        // stored without its row's state change or the other way round.
        const auto stored = db::withTransaction(
            db_, std::function<core::Result<void>()>([&]() -> core::Result<void> {
                if (!plainDone.isEmpty()) {
                    // The Sent condition leaves untouched any row whose state changed since it was
                    // read.
                    db::Params params{stateText(State::Done), now, stateText(State::Sent)};
                    for (qint64 id : plainDone) {
                        params << id;
                    }
                    if (auto u =
                            exec(db_,
                                 QStringLiteral("UPDATE nav_outbox SET state = ?, messages = NULL, "
                                                "finished_at = ? WHERE state = ? AND id IN (") +
                                     db::placeholders(plainDone.size()) + QStringLiteral(")"),
                                 params);
                        !u) {
                        return u;
                    }
                }
                for (const auto& [row, item] : withMessages) {
                    const bool aborted = item->status == u"ABORTED";
                    if (auto u = exec(
                            db_,
                            QStringLiteral("UPDATE nav_outbox SET state = ?, messages = ?, "
                                           "finished_at = ? WHERE id = ? AND state = ?"),
                            {stateText(aborted ? State::Aborted : State::Done),
                             item->messages.join(u'\n'), now, row->id, stateText(State::Sent)});
                        !u) {
                        return u;
                    }
                    // An aborted invoice also gets an alert row in system_events under the current
                    // database user and the row's subscriber.
                    if (aborted) {
                        if (auto a =
                                exec(db_,
                                     QStringLiteral(
                                         "INSERT INTO system_events (`date`, modul, msg, `user`, "
                                         "sub_id, `type`) VALUES (?, ?, ?, ?, ?, ?)"),
                                     {now, QStringLiteral("NAV"),
                                      abortedAlert(row->number, item->messages), db_.userName(),
                                      QString::number(row->subscriber), QStringLiteral("alert")});
                            !a) {
                            return a;
                        }
                    }
                }
                return {};
            }));
        if (!stored) {
            return stored;
        }
        // The counters are raised only after the writes were stored, so a failed transaction
        // leaves the summary as it was.
        summary.done += static_cast<int>(plainDone.size());
        for (const auto& entry : withMessages) {
            ++(entry.second->status == u"ABORTED" ? summary.aborted : summary.done);
        }
    }
    return {};
}

// Queries the status up to polls times (at least once), waiting pollDelayMs between rounds and
// stopping early once no item is waiting; pending is then the number of rows still Sent.
core::Result<SendSummary> Sender::poll() {
    SendSummary summary;
    for (int i = 0; i < std::max(1, options_.polls); ++i) {
        if (i > 0) {
            sleep(options_.pollDelayMs);
        }
        bool waiting = false;
        if (auto once = pollOnce(summary, waiting); !once) {
            return std::unexpected(once.error());
        }
        if (!waiting) {
            break;
        }
    }
    const auto left =
        db_.query(u"SELECT COUNT(*) FROM nav_outbox WHERE state = ?", {stateText(State::Sent)});
    if (!left) {
        return std::unexpected(left.error());
    }
    // Results are addressed from 1, so row 1, column 1 is the single count.
    summary.pending = static_cast<int>(left->value(1, 1).toInt());
    return summary;
}

// Refuses to start when the settings report something missing. The order matters: recover must
// settle lost requests before sendQueued, and poll then sees the rows sent in this run as well.
core::Result<SendSummary> Sender::run() {
    if (!settings_.ready()) {
        return core::fail(settings_.missing());
    }
    SendSummary summary;
    if (auto r = recover(summary); !r) {
        return std::unexpected(r.error());
    }
    if (auto s = sendQueued(summary); !s) {
        return std::unexpected(s.error());
    }
    const auto polled = poll();
    if (!polled) {
        return std::unexpected(polled.error());
    }
    // poll keeps its own summary, so its done, aborted and pending are copied over; sent,
    // recovered and failed come from the steps before.
    summary.done = polled->done;
    summary.aborted = polled->aborted;
    summary.pending = polled->pending;
    return summary;
}

}  // namespace tarvo::onlinereport

namespace tarvo::onlinereport {

// The settings are checked before the lease is asked for, so a misconfigured machine never takes
// the lease. statusOnly runs only the status queries.
core::Result<SendSummary> sendUnderLease(db::Database& db, net::Transport& transport,
                                         const Settings& settings, const Supplier& supplier,
                                         const core::Clock& clock, const QString& user,
                                         bool statusOnly, SenderOptions options) {
    if (!settings.ready()) {
        return core::fail(settings.missing());
    }
    const auto lock = db::LeaseLock::acquire(
        db.params(), QString::fromLatin1(kSenderLock),
        QStringLiteral("Az online számla adatszolgáltatás küldése"), db::currentOwner(user));
    if (!lock) {
        return std::unexpected(lock.error());
    }
    Sender sender(db, transport, settings, supplier, clock, std::move(options));
    return statusOnly ? sender.poll() : sender.run();
}

// The six counters in a fixed order: sent, recovered, done, aborted, failed, pending.
QString summaryText(const SendSummary& s) {
    return QStringLiteral(
               "Elküldve: %1, utólag megtalálva: %2, befogadva: %3, elutasítva: %4, hibás adat: "
               "%5, "
               "válaszra vár: %6")
        .arg(s.sent)
        .arg(s.recovered)
        .arg(s.done)
        .arg(s.aborted)
        .arg(s.failed)
        .arg(s.pending);
}

// States with no rows still appear with a count of 0, and the list always follows the order
// Queued, Sent, Done, Aborted, Failed whatever order the query returns.
core::Result<QList<std::pair<State, int>>> countByState(db::Database& db) {
    const auto r = db.query(u"SELECT state, COUNT(*) FROM nav_outbox GROUP BY state");
    if (!r) {
        return std::unexpected(r.error());
    }
    QHash<QString, int> counts;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        counts.insert(r->value(i, 1).toString(), static_cast<int>(r->value(i, 2).toInt()));
    }
    QList<std::pair<State, int>> out;
    for (State s : {State::Queued, State::Sent, State::Done, State::Aborted, State::Failed}) {
        out.append({s, counts.value(stateText(s))});
    }
    return out;
}

}  // namespace tarvo::onlinereport
