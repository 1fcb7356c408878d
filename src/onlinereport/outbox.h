#pragma once

#include "core/result.h"
#include "core/subscriber_id.h"
#include "db/database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tarvo::onlinereport {

// Where an invoice's report stands. Queued rows wait for the sender; sent
// ones for the authority's verdict; done and aborted are the authority's
// last word; failed ones could not be sent at all and wait for a correction.
enum class State { Queued, Sent, Done, Aborted, Failed };
QString stateText(State state);  // as stored
std::optional<State> stateOf(const QString& text);
QString stateCaption(State state);  // as the clerk reads it

enum class Operation { Create, Modify };
QString operationText(Operation operation);

// The system parameter that switches reporting on for every workstation.
inline constexpr auto kSwitchKey = "NavOnlineSzamla";
core::Result<bool> reportingOn(db::Database& db);
core::Result<void> setReportingOn(db::Database& db, bool on);

// One invoice to report, as its writer knows it.
struct Entry {
    QString number;
    core::SubscriberId subscriberId;
    Operation operation = Operation::Create;
    QString baseNumber;  // a credit note: the credited invoice
};

// Adds the outbox rows of freshly written invoices, in one statement, when
// reporting is on; nothing otherwise. Runs inside the writer's transaction.
// A credit note whose credited invoice never went to the authority goes
// as a modification without master.
core::Result<void> enqueue(db::Database& db, const QList<Entry>& entries);

// The outbox row of an invoice as the sender and the windows read it.
struct Row {
    qint64 id = 0;
    QString number;
    core::SubscriberId subscriberId;
    Operation operation = Operation::Create;
    QString baseNumber;
    bool withoutMaster = false;
    State state = State::Queued;
    QString requestId;
    QDateTime requestAt;
    QString transactionId;
    int index = 0;
    int attempts = 0;
    QString messages;
    QDateTime created, sentAt, finishedAt;
};
QString rowSelect();  // up to its WHERE
Row rowFrom(const db::Row& row);
core::Result<std::optional<Row>> find(db::Database& db, const QString& number);

// The authority holds the invoice (or may: a request with it is out and
// unanswered), so it can no longer be withdrawn, only credited.
bool heldByAuthority(const Row& row);

// The refusal of a cancellation of an invoice the authority holds.
QString cancelRefusal(const QString& number);

// The outbox window's list: by state (none: all) and creation date.
struct Filter {
    std::optional<State> state;
    QDate from, to;
};
core::Result<QList<Row>> list(db::Database& db, const Filter& filter);

// A failed or aborted row put back in the queue after the invoice's data
// were corrected.
core::Result<void> requeue(db::Database& db, qint64 id);

}  // namespace tarvo::onlinereport
