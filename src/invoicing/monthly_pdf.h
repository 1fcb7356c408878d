#pragma once

#include "core/data_root.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/database.h"
#include "invoicing/invoice_layout.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace tarvo::invoicing {

// A town name as a file name: path separators and the characters Windows
// reserves become "_", accents stay.
QString townFileName(const QString& town);
// "2026_11_Kecskemét.pdf" under "PDF_SZAMLAK/2026/11".
QString monthlyPdfRelativePath(int year, int month, const QString& town);

struct MonthlyRequest {
    int year = 0;
    int month = 0;
    InvoiceStationery stationery;
    core::DataRoot folders;
    QString author;
    QDateTime now;
    int workers = 1;
    // Each worker's own link to the main database (never shared between
    // threads); the log folder of its text logs.
    db::ConnectParams server;
    QString logFolder;
};

struct MonthlyProgress {
    int townsDone = 0;
    int townsTotal = 0;
    qint64 invoicesDone = 0;
    qint64 invoicesTotal = 0;
    QString town;  // the town whose file was started or finished last
};

struct MonthlyResult {
    qint64 written = 0;   // invoices in the files written
    QStringList files;    // the files written, by town name
    QStringList failed;   // the files that could not be written, with why
    bool complete() const { return failed.isEmpty(); }
};

// A request for a month with the installation's stationery: the company
// data (CEGTOMB), the operator accounts, the files of the data root; the
// workers connect like db.
core::Result<MonthlyRequest> monthlyRequest(db::Database& db, const QStringList& cegtomb,
                                            const core::DataRoot& folders, const QString& logFolder, int year,
                                            int month, const QString& author, const QDateTime& now, int workers);

// The towns of the month's invoices (this year's ledger and the archive
// together) with their invoice counts, by town name.
core::Result<QList<std::pair<QString, qint64>>> monthlyTowns(db::Database& db, int year, int month);

// GENERATEMONTHLYPDF without the window: one PDF per town with every
// invoice of the month in number order, in "S z á m l a" form, counting no
// print. Towns go to the workers largest first; each worker has its own
// connection and PDF writer. A file that cannot be written is skipped and
// listed (and written to the event log through db). Progress is reported
// from the workers, one call at a time.
core::Result<MonthlyResult> generateMonthlyPdf(db::Database& db, const MonthlyRequest& request,
                                               const std::function<void(const MonthlyProgress&)>& progress = {});

// The closing message: the count right-aligned in 10 characters, then the
// files left out.
QString monthlyResultMessage(const MonthlyResult& result);

}  // namespace tarvo::invoicing
