#pragma once

#include "core/progress.h"
#include "core/result.h"
#include "db/database.h"
#include "documents/print_service.h"
#include "invoicing/invoice_printing.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo::invoicing::batchprint {

// Printing the invoices of the batch jobs: by delivery mode, job by job, in
// street order. An invoice waits while its header's nyomtatva is 0; it is
// claimed (raised from 0 in one statement) before it is laid out, so two
// workstations printing the same job never print one invoice twice.

// A delivery mode: its code on the headers, the page's box and the job's
// counter ending (count_inv_ / count_prn_ + ending).
struct DeliveryMode {
    QString code;
    QString box;      // object name of the check box
    QString caption;  // the box's caption
    QString setting;  // the per-user value the box writes
    QString ending;
};
// The nine modes in the order they print.
const QList<DeliveryMode>& deliveryModes();

// The two pass kinds printed after the modes.
inline const QString kCreditPass = QStringLiteral("CsoportosJovairtSzamlak");
inline const QString kCorrectionPass = QStringLiteral("CsoportosSzamlak");

// The options of the page.
struct RunOptions {
    int year = 0;
    int month = 0;
    QStringList ticked;          // mode codes, any order; printed in the table's order
    QString printer;             // the printer chosen in Nyomtval
    bool preview = false;        // check_preview
    bool slipOnInvoice = true;   // check_csekknyomtatas
    bool balanceBlock = true;    // check_egyenlegkozlo
    bool arrearsOnSlip = true;   // checkbox_egyenleg_vegosszeg
};

struct RunResult {
    int printed = 0;          // invoices counted by this run
    QStringList documents;    // names of the documents handed over, in order
};

// The name of a job's document: yyyymmdd_SZAMLA_<kind>_<town>.
QString documentName(QDate today, const QString& kind, const QString& town);

// PRINTINVOICES: one delivery mode or pass kind over every marked job of the
// month. Adds to result. A printer that cannot start stops the run before
// any invoice of the job is claimed; a job's claims and counters stand only
// once its document was handed over.
core::Result<void> PRINTINVOICES(db::Database& db, documents::PrintService& printing,
                                 const PrintEnvironment& environment, const RunOptions& options,
                                 const QString& kind, RunResult& result, core::Progress& progress);

// PRINTBYDELIVERYMODES: the ticked modes in table order, then the credit and
// the correction passes.
core::Result<RunResult> PRINTBYDELIVERYMODES(db::Database& db, documents::PrintService& printing,
                                             const PrintEnvironment& environment,
                                             const RunOptions& options, core::Progress& progress);

// The final message (title "Információ").
QString printedMessage(int count);
inline const QString kPrintedTitle = QStringLiteral("Információ");

}  // namespace tarvo::invoicing::batchprint
