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
    QStringList ticked;         // mode codes, any order; printed in the table's order
    QString printer;            // the printer chosen in Nyomtval
    bool preview = false;       // check_preview
    bool slipOnInvoice = true;  // check_csekknyomtatas
    bool balanceBlock = true;   // check_egyenlegkozlo
    bool arrearsOnSlip = true;  // checkbox_egyenleg_vegosszeg
};

struct RunResult {
    int printed = 0;        // invoices counted by this run
    QStringList documents;  // names of the documents handed over, in order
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

// A job row of the list (GRID_FILL_PRN_SRC): the 30 columns.
struct ListRow {
    qint64 id = 0;
    qint64 cityId = 0;
    bool marked = false;        // to_print
    QString town;               // or "JÓVÁÍRTAK", "CSOP.SZLA.JAV."
    QString postcode;           // empty for the passes
    int invoices = 0;           // count_invoices
    int printed = 0;            // all eleven count_prn_ counters
    int headers = 0;            // linked headers of tipus SZAMLA made by the batch
    int errors = 0;             // count_invoice_errors
    QList<int> byMode;          // count_inv_, count_prn_ of the nine modes in turn (18)
    int creditPrinted = 0;      // count_prn_jovairtak
    int correctionPrinted = 0;  // count_prn_csopszlazva
    QString cycle;
    // Grid columns 6 to 29 in order.
    QList<int> counts() const;
};
inline const QString kCreditTown = QStringLiteral("JÓVÁÍRTAK");
inline const QString kCorrectionTown = QStringLiteral("CSOP.SZLA.JAV.");

// The 30 headers of Grid_PRN_src.
QStringList listHeaders();

// The list of the month: job rows with status 1, ordered by the town and
// postal code of their headers (jobs without headers first).
core::Result<QList<ListRow>> GRID_FILL_PRN_SRC(db::Database& db, int year, int month);
// The "Össz.:" row: the sums of columns 6 to 29.
QList<int> listTotals(const QList<ListRow>& rows);
// What is left to print: "Számlák" − "Ny.-va" of the totals.
int remaining(const QList<ListRow>& rows);
// label_Job_Status: its text for what is left.
QString jobStatusText(int remaining);
inline const QString kJobStatusInitial = QStringLiteral("Feldolgozás alatt");

// The print marks, stored on the job rows and shared by every workstation.
core::Result<void> setMark(db::Database& db, qint64 jobId, bool marked);
// "+": every listed job marked.
core::Result<void> markAll(db::Database& db, const QList<ListRow>& rows);
// "--": every mark of the table cleared, of every month.
core::Result<void> clearAllMarks(db::Database& db);
inline const QString kMarkAllQuestion =
    QStringLiteral("Indulhat az összes nyomtatandó jel \"X\" beállítása?");
inline const QString kClearAllQuestion =
    QStringLiteral("Indulhat az összes nyomtatandó jel \"X\" törlése?");

// EXPORT_TO_EXCEL_SZLAPRINT: the list as an .xlsx: the header row, the job
// rows (columns 1 to 29; C and D as text, the others as numbers, an empty
// postal code as empty text), "Nyomtatva" red where it differs from
// "Számlák", and after an empty row "Összesen:" with the sums.
QStringList exportHeaders();
core::Result<void> EXPORT_TO_EXCEL_SZLAPRINT(const QString& path, const QList<ListRow>& rows);

// ONEXIT's reminder (title "Figyelem!!!"); empty when nothing is left.
QString exitReminder(int remaining);
inline const QString kExitReminderTitle = QStringLiteral("Figyelem!!!");

// The final message (title "Információ").
QString printedMessage(int count);
inline const QString kPrintedTitle = QStringLiteral("Információ");

}  // namespace tarvo::invoicing::batchprint
