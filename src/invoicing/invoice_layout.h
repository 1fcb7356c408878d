#pragma once

#include "core/money.h"
#include "documents/document.h"
#include "invoicing/company_header.h"
#include "invoicing/invoice.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::invoicing {

// Rendering mode of documents: paper, print preview, PDF.
enum class PrintMode { Print = 1, View = 2, Pdf = 3 };

// What goes at the foot of an invoice's last page.
enum class SlipKind {
    None,     // "CsakSzamla"
    Savings,  // "TakszovCsekk": the savings cooperative's slip
    Postal,   // "SargaCsekk": the yellow postal slip
};
QString slipKindText(SlipKind kind);
std::optional<SlipKind> slipKindFromText(QStringView text);

// The two operator accounts printed on invoices: the current one from the
// switching invoice number on, the former one below it. Numbers compare as
// numbers; a number that is not one counts as new.
struct BankAccounts {
    QString current;
    QString former;
    qint64 switchNumber = 364690;

    QString forInvoice(const QString& number) const;
};

// The files the documents draw from the data root, one spelling each; an
// empty path or a missing file is left out.
struct PrintAssets {
    QString logo;       // "ceges.jpg": printed documents
    QString pdfLogo;    // "ceges.png": PDF documents
    QStringList footer;   // "SZAMLA.TXT"
    QStringList footer2;  // "SZAMLA2.TXT"
    QString savingsSlip;  // "csekk.jpg"
    QString postalSlip;   // "sargacsekk_minta.jpg": screen views only
};

struct LastPayment {
    QDate date;
    core::Money amount;
};

// One invoice as its page needs it, read beforehand: the print record
// (SZLAFORG), the balance at the issue date and the last payment until then.
struct InvoiceRecord {
    QList<PrintLine> lines;
    core::Money balance;
    std::optional<LastPayment> lastPayment;
};

// The invoice-independent inputs of the layout.
struct InvoiceStationery {
    Company company;
    BankAccounts accounts;
    PrintAssets assets;
};

struct LayoutOptions {
    PrintMode mode = PrintMode::Print;
    bool pdf = false;
    bool balanceBlock = false;
    bool arrearsAsSlipAmount = false;  // else the invoice total
    bool suppressSlip = false;
    SlipKind slip = SlipKind::None;
    int copy = 0;  // the print count shown as "Példányszám"
    QDate today;
};

// Invoices issued on or before 2015.02.23 print in the earlier layout.
bool usesEarlierLayout(QDate issueDate);

// SZLAFEJLEC: a new page with the invoice's header.
void SZLAFEJLEC(documents::Document& document, const InvoiceRecord& record,
                const InvoiceStationery& stationery, const LayoutOptions& options);
// SZLANYOM: the invoice's pages added to the document; SZLANYOM2014 the
// earlier layout. An invoice without lines adds nothing.
void SZLANYOM(documents::Document& document, const InvoiceRecord& record,
              const InvoiceStationery& stationery, const LayoutOptions& options);
void SZLANYOM2014(documents::Document& document, const InvoiceRecord& record,
                  const InvoiceStationery& stationery, const LayoutOptions& options);
// The layout the issue date calls for.
void renderInvoice(documents::Document& document, const InvoiceRecord& record,
                   const InvoiceStationery& stationery, const LayoutOptions& options);

// A slip's payer and what it asks for.
struct SlipData {
    HeaderSubscriber payer;
    qint64 amount = 0;  // whole forints
    QString remark;
    QDate due;          // none: today + 8 days
    QString invoiceNumber;
};
// CSEKKNYOMT: the savings cooperative's slip on the lower part of the page.
void CSEKKNYOMT(documents::Document& document, const Company& company, const SlipData& slip,
                const QString& background, QDate today);
// POSTAICSEKKNYOMT: the yellow postal slip at the positions of the
// pre-printed form; the form's image only on screen views.
void POSTAICSEKKNYOMT(documents::Document& document, const SlipData& slip, PrintMode mode,
                      const QString& formImage, QDate today);

// The printed amount texts.
QString moneyText(core::Money amount);         // "1 234.56"
QString forintText(core::Money amount);        // "1 235", whole forints
QString amountInWords(qint64 forints);         // "mínusz " before a negative

}  // namespace tarvo::invoicing
