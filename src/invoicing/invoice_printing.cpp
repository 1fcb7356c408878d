/*
 * Gathers what one invoice's page needs from the database and sends that invoice to paper, to a
 * preview or to a PDF file. readInvoiceRecord collects the print lines, the balance at the issue
 * date and the last payment. EGYSZLANYOM turns that record and a LayoutOptions into a Document
 * through renderInvoice, then prints, previews or writes it; a paper print raises the print
 * counters in one transaction. CREATEPDFINVOICE asks first and then runs EGYSZLANYOM in PDF mode.
 * The copy number comes from the first line's print count, so the record must be read before
 * anything is rendered.
 */
#include "invoicing/invoice_printing.h"

#include "common/texts.h"
#include "db/transaction.h"
#include "documents/pdf_writer.h"
#include "ledger/balance.h"

#include <QDir>
#include <QFile>

namespace tarvo::invoicing {
namespace {

// Fixed creator and keywords that invoicePdfInfo stamps into each invoice PDF's document
// information.
const QString kCreator = QStringLiteral("Velmar Kft.");
const QString kKeywords = QStringLiteral("Számla, Velmar Kft., KTV, Internet, Telefon");

}  // namespace

// The paths are only joined here and no file's existence is checked; an empty dataRoot means the
// process's current directory.
PrintAssets printAssets(const QString& dataRoot) {
    const QDir root(dataRoot.isEmpty() ? QDir::currentPath() : dataRoot);
    PrintAssets a;
    a.logo = root.filePath(QStringLiteral("ceges.jpg"));
    a.pdfLogo = root.filePath(QStringLiteral("ceges.png"));
    a.footer = common::SZLADUMA(root.path());
    a.footer2 = common::SZLADUMA2(root.path());
    a.savingsSlip = root.filePath(QStringLiteral("csekk.jpg"));
    a.postalSlip = root.filePath(QStringLiteral("sargacsekk_minta.jpg"));
    return a;
}

// Starts from the company account and switch number 364690, then lets each matching parameter row
// override them.
core::Result<BankAccounts> readBankAccounts(db::Database& db, const QString& companyAccount) {
    const auto r = db.query(u"SELECT Azonositonev, Ertek FROM rendszer WHERE Csoport = 1 AND Azonositonev IN "
                            u"('SzamlaBankSzla', 'SzamlaBankSzlaKorabbi', 'SzamlaBankSzlaValtas') ORDER BY Id");
    if (!r) {
        return std::unexpected(r.error().after(QStringLiteral("A bankszámlaszámok nem olvashatók.")));
    }
    BankAccounts accounts{companyAccount, {}, 364690};
    bool formerSet = false;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const QString key = r->row(i).text(u"Azonositonev");
        const QString value = r->row(i).text(u"Ertek").trimmed();
        // A blank value is skipped, so an empty parameter keeps the company account instead of
        // printing an empty account.
        if (key == u"SzamlaBankSzla" && !value.isEmpty()) {
            accounts.current = value;
        } else if (key == u"SzamlaBankSzlaKorabbi" && !value.isEmpty()) {
            accounts.former = value;
            formerSet = true;
        } else if (key == u"SzamlaBankSzlaValtas") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (ok) {
                accounts.switchNumber = n;
            }
        }
    }
    // This runs after the loop so the former account copies the final current one whatever the row
    // order. For example, with only SzamlaBankSzla = X set, both accounts are X.
    if (!formerSet) {
        accounts.former = accounts.current;
    }
    return accounts;
}

// The balance and the payment lookup are keyed on the first line's subscriber and date, so every
// line is taken to share them.
core::Result<InvoiceRecord> readInvoiceRecord(db::Database& db, const QString& number,
                                              core::SubscriberId subscriberId) {
    InvoiceRecord record;
    auto lines = SZLAFORG(db, number, subscriberId);
    if (!lines) {
        return std::unexpected(lines.error());
    }
    record.lines = std::move(*lines);
    // With no lines, the record goes back with a default balance and no payment; callers test
    // lines.isEmpty() before using it.
    if (record.lines.isEmpty()) {
        return record;
    }
    const PrintLine& first = record.lines.first();
    const auto balance = ledger::EGYENLEG(db, first.subscriberId, first.date);
    if (!balance) {
        return std::unexpected(balance.error());
    }
    record.balance = balance->balance;
    const QString payment = core::codeText(core::RowKind::Payment);
    const QString cancelled = core::codeText(core::Cancellation::Cancelled);
    // Searches both the live and the archive tables for non-cancelled payment rows up to the issue
    // date. It keeps the newest by date, with ties going to the higher id, and no row leaves
    // lastPayment empty.
    const auto r = db.query(u"SELECT datum, ft FROM ("
                            u" SELECT id, datum, ft FROM invoices WHERE sub_id = ? AND jel = ? AND storno <> ?"
                            u"  AND datum <= ?"
                            u" UNION ALL SELECT id, datum, ft FROM invoices_archive WHERE sub_id = ? AND jel = ?"
                            u"  AND storno <> ? AND datum <= ?) p ORDER BY datum DESC, id DESC LIMIT 1",
                            {first.subscriberId, payment, cancelled, first.date, first.subscriberId, payment,
                             cancelled, first.date});
    if (!r) {
        return std::unexpected(r.error().after(QStringLiteral("Az utolsó befizetés nem olvasható.")));
    }
    if (r->size() > 0) {
        record.lastPayment = LastPayment{r->first()[u"datum"].toDate(), r->first()[u"ft"].toMoney()};
    }
    return record;
}

// For example, number A-1 with printCount 3 gives SZAMLA_ID, the padded id, then _A-1_#3.pdf, so
// each print count gets its own file.
QString singleInvoicePdfName(core::SubscriberId subscriberId, const QString& number, int printCount) {
    return QStringLiteral("SZAMLA_ID") + subscriberId.padded() + QLatin1Char('_') + number + QStringLiteral("_#") +
           QString::number(printCount) + QStringLiteral(".pdf");
}

documents::DocumentInfo invoicePdfInfo(const QString& title, const QString& subject, const QString& author,
                                       const QDateTime& now) {
    return documents::DocumentInfo{author, kCreator, title, subject, kKeywords, now};
}

// Builds a standalone slip page for one subscriber: the header is drawn first, then the savings
// slip on the same document.
core::Result<documents::Document> checkDocument(db::Database& db, const PrintEnvironment& environment,
                                                core::SubscriberId subscriberId, qint64 amount) {
    const auto buyer = readBuyer(db, subscriberId);
    if (!buyer) {
        return std::unexpected(buyer.error());
    }
    const HeaderSubscriber payer{subscriberId,   buyer->name,   buyer->name2,
                                 buyer->postcode, buyer->town,  buyer->street,
                                 buyer->houseNumberText, buyer->taxNumber, {}};
    documents::Document document(QStringLiteral("CSEKK"));
    HeaderOptions header;
    header.title = QStringLiteral("Csekk");
    header.logo = environment.stationery.assets.logo;
    CEGFEJLEC(document, environment.stationery.company, payer, header);
    // No remark, due date or invoice number is passed, so the slip falls back to its own defaults,
    // a due date of today plus 8 days.
    CSEKKNYOMT(document, environment.stationery.company, SlipData{payer, amount, {}, {}, {}},
               environment.stationery.assets.savingsSlip, environment.today);
    return document;
}

// Surrounding spaces are trimmed before parsing; a parse failure gives nullopt, so a caller can
// tell a non-number from zero.
std::optional<qint64> checkAmount(const QString& typed) {
    const auto money = core::Money::parse(typed.trimmed());
    if (!money) {
        return std::nullopt;
    }
    return money->roundedForint();
}

// Only the exact text "Sárga csekk" selects the postal slip; any other text, empty included, gives
// Savings, so None never comes back.
SlipKind slipForColumn(const QString& column) {
    if (column == u"Sárga csekk") {
        return SlipKind::Postal;
    }
    return SlipKind::Savings;
}

namespace {

// Counts one paper print: the lines and, unless told not to, the header.
core::Result<void> countPrint(db::Database& db, const QString& number, bool lines, bool header) {
    // Both counters go through one withTransaction call; the first failure returns at once, so the
    // header update is not attempted after a failed line count.
    return db::withTransaction(db, [&]() -> core::Result<void> {
        if (lines) {
            if (auto r = NYOMTATVA(db, number); !r) {
                return r;
            }
        }
        if (header) {
            const auto r = db.query(u"UPDATE invoiceheaders SET nyomtatva = nyomtatva + 1 WHERE bizszam = ?",
                                    {number});
            if (!r) {
                return std::unexpected(r.error().after(QStringLiteral("A nyomtatás nem jegyezhető fel.")));
            }
        }
        return {};
    });
}

}  // namespace

core::Verdict<std::optional<PrintResult>> EGYSZLANYOM(db::Database& db, core::Prompter& prompter,
                                                      documents::PrintService& printing,
                                                      const PrintEnvironment& environment, const PrintJob& job) {
    core::Outcome<std::optional<PrintResult>> outcome;
    // A preview without invoicing rights returns an empty outcome, with no value and no message.
    if (job.mode == PrintMode::View && job.invoicingRight == core::RightLevel::Forbidden) {
        return outcome;
    }
    if (!job.invoice || job.invoice->number.trimmed().isEmpty()) {
        return core::refuse(QStringLiteral("Válassz számlát !"), QStringLiteral("Hiba"));
    }
    const QString number = job.invoice->number.trimmed();
    SlipKind slip = job.slip;
    // A preview takes its slip from the invoice's own column; paper and PDF use the dialog's
    // choice in job.slip.
    if (job.mode == PrintMode::View) {
        slip = slipForColumn(job.invoice->slip);
    }
    const auto record = readInvoiceRecord(db, number, job.invoice->subscriberId);
    if (!record) {
        return core::refuse(record.error());
    }
    if (record->lines.isEmpty()) {
        return outcome;
    }
    const PrintLine& first = record->lines.first();
    const bool earlier = usesEarlierLayout(first.date);
    PrintResult result;

    LayoutOptions options;
    options.mode = job.mode;
    options.today = environment.today;
    // Every mode prints the balance block and uses the arrears, not the invoice total, as the slip
    // amount.
    options.balanceBlock = true;
    options.arrearsAsSlipAmount = true;
    options.slip = slip;

    if (job.mode == PrintMode::Pdf) {
        options.pdf = true;
        // A PDF shows the print count as it stands and never raises it.
        options.copy = first.printed;
        const auto folder = environment.folders.ensure(core::Folder::PdfOneOff);
        if (!folder) {
            return core::refuse(folder.error());
        }
        result.pdfPath = QDir(*folder).filePath(singleInvoicePdfName(first.subscriberId, number, first.printed));
        // When the file exists and the question is answered no, nothing is written, yet the path
        // notice and a result with pdfWritten false are still returned.
        bool write = true;
        if (QFile::exists(result.pdfPath)) {
            const QString name = QDir::toNativeSeparators(result.pdfPath);
            write = prompter.question(QStringLiteral("A [") + name + QStringLiteral(" file már létezik!") +
                                      QStringLiteral("\r\nTörölhető? (Törlés után ismét létrejön majd, ha úgy van, "
                                                     "akkor az új tartalommal!)"));
        }
        if (write) {
            documents::Document document(QStringLiteral("Számla"));
            renderInvoice(document, *record, environment.stationery, options);
            document.info() = invoicePdfInfo(QStringLiteral("Számla"),
                                             QStringLiteral("Számlaszám: ") + number + QStringLiteral("; Nyomtatva: ") +
                                                 QString::number(first.printed),
                                             environment.author, environment.now);
            if (auto w = documents::writePdf(document, result.pdfPath); !w) {
                return core::refuse(QStringLiteral("A PDF file nem írható: ") +
                                        QDir::toNativeSeparators(result.pdfPath),
                                    QStringLiteral("Hiba"), core::MessageKind::Stop, w.error().detail);
            }
            result.pdfWritten = true;
        }
        outcome.notices.append(core::Notice{QDir::toNativeSeparators(result.pdfPath), QString(),
                                            core::MessageKind::Info});
        result.copy = first.printed;
        outcome.value = result;
        return outcome;
    }

    // Paper counts the print, so the first paper copy is the original;
    // previews show the count as it stands.
    const bool countLines = job.mode == PrintMode::Print && (!job.noIncrement || earlier);
    const bool countHeader = job.mode == PrintMode::Print && !job.noIncrement;
    options.copy = first.printed + (countLines ? 1 : 0);
    documents::Document document(QStringLiteral("Számla"));
    renderInvoice(document, *record, environment.stationery, options);
    result.copy = options.copy;
    // Printing comes before counting, so a failed print counts nothing; a failed count after a
    // successful print still returns a refusal.
    if (job.mode == PrintMode::Print) {
        if (auto p = printing.print(document, job.printer); !p) {
            return core::refuse(p.error());
        }
        if (countLines || countHeader) {
            if (auto c = countPrint(db, number, countLines, countHeader); !c) {
                return core::refuse(c.error());
            }
            result.counted = true;
        }
    } else {
        // A preview needs a chosen printer; if the choice is cancelled, an empty outcome comes
        // back and the rendered document is dropped.
        const auto printer = printing.choosePrinter(document.jobName());
        if (!printer) {
            return outcome;
        }
        printing.preview(document, *printer);
    }
    outcome.value = result;
    return outcome;
}

core::Verdict<std::optional<PrintResult>> CREATEPDFINVOICE(db::Database& db, core::Prompter& prompter,
                                                           documents::PrintService& printing,
                                                           const PrintEnvironment& environment,
                                                           const std::optional<ledger::InvoiceRef>& selected) {
    if (!selected || selected->number.trimmed().isEmpty()) {
        return core::refuse(QStringLiteral("Kérem válassza ki a számlát!"), QStringLiteral("Hiba"));
    }
    // Answering no returns an empty outcome before anything is read or rendered.
    if (!prompter.question(QStringLiteral("Nyomtathatom PDF-be a számlát?\r\nA PDF file a "
                                          "\"\\PDF_SZAMLAK\\!_ESETI_NYOMTATAS könyvtárban lesz\"!"),
                           QStringLiteral("Kérdés"))) {
        return core::Outcome<std::optional<PrintResult>>{};
    }
    PrintJob job;
    job.mode = PrintMode::Pdf;
    // The PDF branch of EGYSZLANYOM counts nothing whatever noIncrement says. The forbidden-rights
    // check applies only to previews, so this job always reaches rendering.
    job.noIncrement = true;
    job.invoice = selected;
    return EGYSZLANYOM(db, prompter, printing, environment, job);
}

}  // namespace tarvo::invoicing
