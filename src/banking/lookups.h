#pragma once

#include "core/money.h"
#include "core/result.h"
#include "db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tarvo::banking {

// A text searched with LIKE: contained anywhere, wildcards matched
// literally (escape character '!').
QString likeContains(const QString& text);

// The customer search of the Work list: every filled field must match
// (number equal; name, town, street, house number contained), by name,
// town and street, at most 20.
struct CustomerFilter {
    QString subId, name, town, street, houseNumber;
    bool isEmpty() const;
};
struct CustomerRow {
    qint64 id = 0;
    QString text;  // "[aktiv] name, name2; town, street hsz"
};
inline constexpr int kCustomerRows = 20;
core::Result<QList<CustomerRow>> searchCustomers(db::Database& db, const CustomerFilter& filter);

// ONCHANGE_INPUTBILLID_SEARCH: from 6 characters, the first invoice of that
// number with a buyer's name; the subscriber with the invoice's buyer data.
inline constexpr int kInvoiceSearchLength = 6;
core::Result<std::optional<CustomerRow>> searchByInvoice(db::Database& db, const QString& number, bool archive);

// GRID_FILL_LASTBILLS: the subscriber's payments by document, newest first
// (all of them; at most 30 from the archive), and the ten newest invoices.
struct HistoryRow {
    QDate date;
    QString number;
    core::Money amount;
    QString remark;
};
core::Result<QList<HistoryRow>> lastPayments(db::Database& db, qint64 subId, bool archive);
core::Result<QList<HistoryRow>> lastInvoices(db::Database& db, qint64 subId, bool archive);

// The archive page's filters; every filled one applies.
struct ArchiveFilter {
    QString subId, name, town, street, houseNumber, depositId, amount;
    int statusItem = 0;     // place in Combo_ArhivStatus, 0 "Összes"
    QString bank;           // empty: every source
    QDate from, to;         // deposit date between, inclusive (empty: open)
    QString transaction;    // in the line; with onlyTransactionId positions 9–23 equal it
    bool onlyTransactionId = false;
    int limit = 300;
};
// The archive combo's items and the status each stands for ("ugerror"
// stands for every status beginning with it).
QStringList archiveStatusItems();
QString archiveStatusOf(int item);
// The row limit from "Max sor.:": 300 when not above 0, at most 1000; true
// in capped when it had to be cut.
int archiveLimit(const QString& text, bool* capped);
inline constexpr int kArchiveMaxRows = 1000;

struct ArchiveRow {
    qint64 id = 0;
    qint64 subId = 0;
    QString customer;  // "name name2; town, street hsz"
    QDate date;
    core::Money amount;
    QString status;
    int bankId = 0;
    QString bank;
    QString created;
    QString line;
    QString fileName;
};
// GRID_FILLARCHIVDEPOSITS: by deposit date descending, then id.
core::Result<QList<ArchiveRow>> GRID_FILLARCHIVDEPOSITS(db::Database& db, const ArchiveFilter& filter);

}  // namespace tarvo::banking
