#pragma once

#include "core/codes.h"
#include "core/data_root.h"
#include "core/outcome.h"
#include "core/prompter.h"
#include "db/database.h"
#include "documents/print_service.h"
#include "invoicing/invoice_layout.h"
#include "ledger/invoice_ref.h"

#include <QDateTime>
#include <optional>

namespace tarvo::invoicing {

// The documents' files at the data root, one spelling each.
PrintAssets printAssets(const QString& dataRoot);

// The operator accounts printed on invoices, from the system parameters
// "SzamlaBankSzla" (current), "SzamlaBankSzlaKorabbi" (former) and
// "SzamlaBankSzlaValtas" (the first invoice number of the current one).
// Missing keys: the company account for both, from number 364690.
core::Result<BankAccounts> readBankAccounts(db::Database& db, const QString& companyAccount);

// An invoice's print record with the balance at its issue date and the last
// live payment until then (this year's and archived ones); no lines when
// there is no such invoice.
core::Result<InvoiceRecord> readInvoiceRecord(db::Database& db, const QString& number,
                                              core::SubscriberId subscriberId = {});

// A single invoice's PDF: its file name and its document information.
QString singleInvoicePdfName(core::SubscriberId subscriberId, const QString& number, int printCount);
documents::DocumentInfo invoicePdfInfo(const QString& title, const QString& subject, const QString& author,
                                       const QDateTime& now);

// What printing needs besides the invoice.
struct PrintEnvironment {
    InvoiceStationery stationery;
    core::DataRoot folders;
    QString author;  // the user, in a PDF's information
    QDate today;
    QDateTime now;
};

// EGYSZLANYOM: one invoice printed (1), previewed (2) or written as PDF (3).
struct PrintJob {
    PrintMode mode = PrintMode::View;
    bool noIncrement = false;
    std::optional<ledger::InvoiceRef> invoice;
    SlipKind slip = SlipKind::None;  // mode 1: the dialog's choice
    QString printer;                 // mode 1: the dialog's printer
    core::RightLevel invoicingRight = core::RightLevel::Allowed;
};
struct PrintResult {
    int copy = 0;         // the copy number printed
    bool counted = false; // the print counters went up
    QString pdfPath;      // mode 3
    bool pdfWritten = false;
};
// No value: nothing was done (forbidden, no lines, a question answered no
// before anything happened).
core::Verdict<std::optional<PrintResult>> EGYSZLANYOM(db::Database& db, core::Prompter& prompter,
                                                      documents::PrintService& printing,
                                                      const PrintEnvironment& environment, const PrintJob& job);

// CREATEPDFINVOICE: the selected invoice as PDF after the question.
core::Verdict<std::optional<PrintResult>> CREATEPDFINVOICE(db::Database& db, core::Prompter& prompter,
                                                           documents::PrintService& printing,
                                                           const PrintEnvironment& environment,
                                                           const std::optional<ledger::InvoiceRef>& selected);

// ECSEKK's page: the document header titled "Csekk" and the savings
// cooperative's slip of the subscriber for the amount (job "CSEKK").
core::Result<documents::Document> checkDocument(db::Database& db, const PrintEnvironment& environment,
                                                core::SubscriberId subscriberId, qint64 amount);
// The amount typed into ECSEKK's input box: whole forints; none when it is
// not a number.
std::optional<qint64> checkAmount(const QString& typed);

// The slip kind the desk's "Csekk" column stands for.
SlipKind slipForColumn(const QString& column);

}  // namespace tarvo::invoicing
