/*
 * Tests single invoice printing (EGYSZLANYOM), single PDF export (CREATEPDFINVOICE) and the
 * readers behind them (readInvoiceRecord, readBankAccounts). The fixture builds a PrintEnvironment
 * with company stationery, two bank accounts and data folders in a temporary directory. invoice()
 * writes a two-line invoice, and job() wraps it in a PrintJob. counts() reads the print counts of
 * the lines and the header in one string, so each test can check what a step counted.
 * RecordingPrinting can refuse to print, and PDFs are read back through poppler's pdfinfo and
 * pdftotext helpers to check their metadata and text.
 */
#include "fixture.h"
#include "core/formats.h"
#include "invoicing/invoice.h"
#include "invoicing/invoice_printing.h"
#include "support/pdf_text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using invoicing::PrintMode;

namespace {

// choosePrinter records the job name it was asked about and returns chosen. print either fails,
// when broken is set, or records the printer and keeps the document. preview always records it.
class RecordingPrinting : public documents::PrintService {
public:
    documents::PrinterList printers() override { return {{u"Laser"_s}, u"Laser"_s, 1}; }
    std::optional<QString> choosePrinter(const QString& job) override {
        asked.append(job);
        return chosen;
    }
    void preview(const documents::Document& document, const QString& printer) override {
        previewed.append(printer);
        last = document;
    }
    core::Result<void> print(const documents::Document& document, const QString& printer) override {
        if (broken) {
            // The failure carries the printer in its message and "offline" as detail. The test
            // expects only the message in the error text EGYSZLANYOM returns.
            return core::fail(u"A nyomtató nem indítható: "_s + printer, u"offline"_s);
        }
        printed.append(printer);
        last = document;
        return {};
    }
    std::optional<QString> chosen = u"Laser"_s;
    bool broken = false;
    QStringList asked, previewed, printed;
    documents::Document last;
};

// pdftotext -raw with blanks collapsed.
class Printing : public test::InvoicingFixture {
protected:
    void SetUp() override {
        test::InvoicingFixture::SetUp();
        // The list gives name, address, tax number, bank account, email and phone. The VAT test
        // finds the name, the address and "Adószám: 11223344-2-03" in the PDF.
        environment.stationery.company =
            invoicing::Company::fromList({u"Velmar Kft."_s, u"6000 Kecskemét, Fő utca 1."_s, u"11223344-2-03"_s,
                                          u"11111111-22222222"_s, u"info@velmar.hu"_s, u"76/123-456"_s});
        environment.stationery.accounts = {u"11111111-22222222"_s, u"33333333-44444444"_s, 364690};
        // Both DataRoot paths are the temporary directory, so PDFs go to root/PDF_SZAMLAK/….
        environment.folders = core::DataRoot(root.path(), root.path());
        environment.author = u"anna"_s;
        environment.today = today;
        environment.now = clock_.now();
    }
    // Writes two lines at 27% with gross unit prices: KTV alap 1 × 3000 and Internet 10M 3 ×
    // 1234.56. That is 6703.68 gross in all. Fulfilment is yesterday, issue today, due in 14 days.
    // On failure it records a failed expectation and returns an empty number.
    QString invoice(core::SubscriberId subscriber = 1) {
        invoicing::InvoiceOptions o;
        o.fulfilment = today.addDays(-1);
        o.issue = today;
        o.due = today.addDays(14);
        o.remark = u"Decemberi díjak"_s;
        o.user = u"anna"_s;
        o.companyBankAccount = u"11111111-22222222"_s;
        QList<invoicing::Line> lines;
        for (const auto& [text, qty, price, code, unit] :
             {std::tuple{"KTV alap", "1", "3000", "61.10.1", "hó"}, {"Internet 10M", "3", "1234.56", "61.10.2", "hó"}}) {
            invoicing::Line l;
            l.locationId = 10;
            l.productId = 1;
            l.text = QString::fromUtf8(text);
            l.quantity = *core::Quantity::parse(QString::fromLatin1(qty));
            l.grossUnit = *core::Money::parse(QString::fromLatin1(price));
            l.vatPercent = 27;
            l.serviceCode = QString::fromLatin1(code);
            l.unit = QString::fromUtf8(unit);
            l.source = u"N"_s;
            lines.append(l);
        }
        const auto w = invoicing::writeInvoice(db(), subscriber, lines, o);
        EXPECT_TRUE(w) << w.error().message.toStdString();
        return w ? w->number : QString();
    }
    // The reference carries the "Csekk" column and the printer is preset to Laser. With a printer
    // preset, Print jobs never call choosePrinter. noIncrement prints without raising the count.
    invoicing::PrintJob job(PrintMode mode, const QString& number, bool noIncrement = false) {
        invoicing::PrintJob j;
        j.mode = mode;
        j.noIncrement = noIncrement;
        j.invoice = ledger::InvoiceRef{number, 1, core::Cancellation::Live, u"Csekk"_s};
        j.slip = invoicing::SlipKind::Savings;
        j.printer = u"Laser"_s;
        return j;
    }
    // Gives the per-line counts joined by commas, then "/", then the header count. Example: both
    // lines printed once gives "1,1/1".
    QString counts(const QString& number) {
        return scalar(u"SELECT CONCAT(GROUP_CONCAT(i.nyomtatva), '/', MAX(h.nyomtatva)) FROM invoices i "
                      u"JOIN invoiceheaders h ON h.bizszam = i.biz WHERE i.biz = ?",
                      {number});
    }
    // Returns the first page-0 text starting with "Példányszám: ", or an empty string when the
    // page has none.
    QString copyShown(const documents::Document& d) {
        for (const QString& t : d.page(0).texts()) {
            if (t.startsWith(u"Példányszám: ")) {
                return t;
            }
        }
        return {};
    }

    QTemporaryDir root;
    invoicing::PrintEnvironment environment;
    RecordingPrinting printing;
};

}  // namespace

TEST_F(Printing, PaperCountsPreviewsAndPdfsDoNot) {
    const QString number = invoice();
    // The first print is the original: copy line "01. eredeti példány". It raises both line counts
    // and the header count to 1.
    auto r = invoicing::EGYSZLANYOM(db(), prompter(), printing, environment, job(PrintMode::Print, number));
    ASSERT_TRUE(r) << r.error().text.toStdString();
    EXPECT_EQ(copyShown(printing.last), u"Példányszám: 01. eredeti példány"_s);
    EXPECT_EQ(printing.last.page(0).texts().first(), u"S z á m l a"_s);
    EXPECT_EQ(printing.printed, QStringList{u"Laser"_s});
    EXPECT_EQ(counts(number), u"1,1/1"_s);

    // A second print shows the raised count as "02. példány/másolat" and stores 2 everywhere.
    r = invoicing::EGYSZLANYOM(db(), prompter(), printing, environment, job(PrintMode::Print, number));
    EXPECT_EQ(copyShown(printing.last), u"Példányszám: 02. példány/másolat"_s);
    EXPECT_EQ(counts(number), u"2,2/2"_s);

    // "NoIncrement" prints the count as it stands.
    r = invoicing::EGYSZLANYOM(db(), prompter(), printing, environment, job(PrintMode::Print, number, true));
    EXPECT_EQ(copyShown(printing.last), u"Példányszám: 02. példány/másolat"_s);
    EXPECT_EQ(counts(number), u"2,2/2"_s);

    // A preview asks for a printer, shows the "Csekk" column's slip and counts nothing.
    r = invoicing::EGYSZLANYOM(db(), prompter(), printing, environment, job(PrintMode::View, number));
    ASSERT_TRUE(r);
    EXPECT_EQ(printing.asked, QStringList{u"Számla"_s});
    EXPECT_EQ(printing.previewed, QStringList{u"Laser"_s});
    EXPECT_EQ(printing.last.page(0).texts().first(), u"Próba"_s);
    EXPECT_NE(printing.last.page(0).findText(u"Ügyfélszám: ID000001"_s), nullptr);
    EXPECT_EQ(counts(number), u"2,2/2"_s);

    // A printer that does not start: the clerk sees why, nothing is counted.
    printing.broken = true;
    // A failed print returns the service's error and leaves every count at 2.
    r = invoicing::EGYSZLANYOM(db(), prompter(), printing, environment, job(PrintMode::Print, number));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, u"A nyomtató nem indítható: Laser"_s);
    EXPECT_EQ(counts(number), u"2,2/2"_s);

    // Forbidden users see nothing; no selection is refused; no lines print nothing.
    invoicing::PrintJob forbidden = job(PrintMode::View, number);
    // A Forbidden invoicing right is a success with an empty value, not an error, and nothing is
    // previewed.
    forbidden.invoicingRight = core::RightLevel::Forbidden;
    r = invoicing::EGYSZLANYOM(db(), prompter(), printing, environment, forbidden);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->value);
    invoicing::PrintJob none = job(PrintMode::View, number);
    none.invoice.reset();
    EXPECT_EQ(invoicing::EGYSZLANYOM(db(), prompter(), printing, environment, none).error().text,
              u"Válassz számlát !"_s);
    // An unknown invoice number is also a success with an empty value. previewed still has one
    // entry, so neither this call nor the forbidden one reached the service.
    r = invoicing::EGYSZLANYOM(db(), prompter(), printing, environment, job(PrintMode::View, u"99999"_s));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->value);
    EXPECT_EQ(printing.previewed.size(), 1);
}

TEST_F(Printing, SinglePdfNameInformationAndTheExistingFileQuestion) {
    const QString number = invoice();
    // Without a selected invoice, the call fails with "Kérem válassza ki a számlát!" before asking
    // anything.
    EXPECT_EQ(invoicing::CREATEPDFINVOICE(db(), prompter(), printing, environment, std::nullopt).error().text,
              u"Kérem válassza ki a számlát!"_s);
    const ledger::InvoiceRef selected{number, 1, core::Cancellation::Live, {}};
    // "No" to the first question is a success with an empty value, and nothing is written.
    prompter().answer({false});
    auto r = invoicing::CREATEPDFINVOICE(db(), prompter(), printing, environment, selected);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->value);
    EXPECT_EQ(prompter().questions().last(),
              u"Nyomtathatom PDF-be a számlát?\r\nA PDF file a \"\\PDF_SZAMLAK\\!_ESETI_NYOMTATAS könyvtárban lesz\"!"_s);

    prompter().answer({true});
    r = invoicing::CREATEPDFINVOICE(db(), prompter(), printing, environment, selected);
    ASSERT_TRUE(r) << r.error().text.toStdString();
    // The file name ends in "_#0", the Subject says "Nyomtatva: 0", and counts stay "0,0/0": a PDF
    // export never counts as a print.
    const QString file = root.filePath(u"PDF_SZAMLAK/!_ESETI_NYOMTATAS/SZAMLA_ID000001_"_s + number + u"_#0.pdf"_s);
    EXPECT_EQ(QDir::cleanPath(r->value->pdfPath), QDir::cleanPath(file));
    ASSERT_TRUE(QFile::exists(file));
    // The single notice shows the written path with native separators.
    ASSERT_EQ(r->notices.size(), 1);
    EXPECT_EQ(r->notices[0].text, QDir::toNativeSeparators(r->value->pdfPath));
    EXPECT_EQ(counts(number), u"0,0/0"_s);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    f.close();
    // pdfinfo output is matched line by line. Author comes from environment.author, Creator from
    // the company name, and the page is A4 at about 595.27 × 841.8 points.
    const QString info = test::popplerOutput(pdf, u"pdfinfo"_s);
    EXPECT_TRUE(info.contains(QRegularExpression(u"Title: +Számla\n"_s))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(u"Subject: +Számlaszám: "_s + number + u"; Nyomtatva: 0\n"_s)));
    EXPECT_TRUE(info.contains(QRegularExpression(u"Author: +anna\n"_s)));
    EXPECT_TRUE(info.contains(QRegularExpression(u"Creator: +Velmar Kft.\n"_s)));
    EXPECT_TRUE(info.contains(QRegularExpression(u"Keywords: +Számla, Velmar Kft., KTV, Internet, Telefon\n"_s)));
    EXPECT_TRUE(info.contains(QRegularExpression(u"Page size: +595.27[0-9]* x 841.8[0-9]* pts \\(A4\\)"_s)));
    const QString text = test::pdfFileText(file);
    EXPECT_TRUE(text.contains(u"Próba"_s));
    // The PDF text has the "Próba" marker but no "***" amount, so no check slip is laid into a
    // PDF.
    EXPECT_FALSE(text.contains(u"***"_s)) << "no slip in a PDF";

    // The file exists: "no" keeps it untouched, "yes" writes it anew.
    QFile::remove(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    const QString question = u"A ["_s + QDir::toNativeSeparators(r->value->pdfPath) +
                             u" file már létezik!\r\nTörölhető? (Törlés után ismét létrejön majd, ha úgy van, akkor az "
                             u"új tartalommal!)"_s;
    // Answers are used in order: the first confirms the PDF question, the second answers whether
    // the existing file may be deleted. "No" keeps the old bytes and sets pdfWritten to false.
    prompter().answer({true, false});
    r = invoicing::CREATEPDFINVOICE(db(), prompter(), printing, environment, selected);
    ASSERT_TRUE(r);
    EXPECT_EQ(prompter().questions().last(), question);
    EXPECT_FALSE(r->value->pdfWritten);
    EXPECT_EQ(r->notices.size(), 1);  // the path is shown after "no" too
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    f.close();
    // Two "yes" answers replace the file, which now begins with the PDF header "%PDF".
    prompter().answer({true, true});
    r = invoicing::CREATEPDFINVOICE(db(), prompter(), printing, environment, selected);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->value->pdfWritten);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    f.close();

    // An unwritable folder: a clear message, nothing counted.
    QFile::remove(file);
    // A plain file now stands where the folder was, so the folder cannot be made. The error text
    // names PDF_SZAMLAK.
    QDir(root.path()).rmdir(u"PDF_SZAMLAK/!_ESETI_NYOMTATAS"_s);
    QFile blocker(root.filePath(u"PDF_SZAMLAK/!_ESETI_NYOMTATAS"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    prompter().answer({true});
    r = invoicing::CREATEPDFINVOICE(db(), prompter(), printing, environment, selected);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().text.contains(u"PDF_SZAMLAK"_s)) << r.error().text.toStdString();
}

// What § 169 of the VAT Act asks an invoice to carry, read back from the PDF.
// Not printed by this layout: the buyer's EU VAT number, exemption and
// reverse-charge references, the currency rate (all invoices are in forints).
TEST_F(Printing, TheInvoiceCarriesWhatTheVatActRequires) {
    const QString number = invoice();
    prompter().answer({true});
    auto r = invoicing::CREATEPDFINVOICE(db(), prompter(), printing, environment,
                                         ledger::InvoiceRef{number, 1, core::Cancellation::Live, {}});
    ASSERT_TRUE(r) << r.error().text.toStdString();
    const QString text = test::pdfFileText(r->value->pdfPath);
    // Example: KTV alap has net 3000 / 1.27 = 2362.20 and VAT 3000 − 2362.20 = 637.80. Internet
    // has unit net 972.09 and net 3 × 972.09 = 2916.27, so its VAT is 3703.68 − 2916.27 = 787.41.
    // The totals row shows gross 6 704 and net 5 278, and its VAT is their difference, 1 426, not
    // the rounded sum of line VATs, 1 425.
    const QStringList required = {
        u"Számla kelte: "_s + core::dateText(today),           // issue date
        u"Számlaszám: "_s + number,                              // serial number
        u"Velmar Kft."_s,                                        // supplier's name
        u"6000 Kecskemét, Fő utca 1."_s,                         // supplier's address
        u"Adószám: 11223344-2-03"_s,                             // supplier's tax number
        u"Kovács János"_s,                                       // buyer's name
        u"6000, Kecskemét"_s, u"Fő utca 12 A/B 3/7"_s,           // buyer's address
        u"( Adószáma: 12345678-1-03 )"_s,                        // buyer's tax number
        u"Teljesítés ideje: "_s + core::dateText(today.addDays(-1)),  // fulfilment date
        u"61.10.2 Internet 10M 27 3 hó 972.09 2 916.27 787.41 3 704"_s,  // description, quantity, unit, net unit
                                                                         // price, VAT rate, net, VAT, gross
        u"61.10.1 KTV alap 27 1 hó 2 362.20 2 362.20 637.80 3 000"_s,
        u"27%-os ÁFA: 5 278 1 426 6 704"_s,                      // totals per rate
        u"Számla összege: 6 704 Ft"_s,                           // gross total
        u"Azaz, hatezer-hétszáznégy Ft"_s,
    };
    for (const QString& r : required) {
        EXPECT_TRUE(text.contains(r)) << r.toStdString() << "\n---\n" << text.toStdString();
    }
}

TEST_F(Printing, TheRecordReadsBalanceAndLastPaymentUntilTheIssueDate) {
    const QString number = invoice();
    // Only B1 counts toward the balance. B2 is cancelled ('F'), B3 is dated after the issue day,
    // and B4 belongs to subscriber 2.
    exec(u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, storno) VALUES "
         u"(1, 'B1', ?, 1, 1000, 'B', ' '), (1, 'B2', ?, 1, 2500, 'B', 'F'), (1, 'B3', ?, 1, 9000, 'B', ' '), "
         u"(2, 'B4', ?, 1, 7000, 'B', ' ')",
         {today.addDays(-40), today.addDays(-2), today.addDays(1), today.addDays(-1)});
    // The archived A1 payment, ten days back, is newer than B1, so it becomes the last payment. It
    // does not enter the balance: 1000 − 6703.68 = −5703.68.
    exec(u"INSERT INTO invoices_archive (sub_id, biz, datum, db, ft, jel, storno) VALUES "
         u"(1, 'A1', ?, 1, 4000, 'B', ' ')",
         {today.addDays(-10)});
    auto record = invoicing::readInvoiceRecord(db(), number, 1);
    ASSERT_TRUE(record) << record.error().message.toStdString();
    ASSERT_EQ(record->lines.size(), 2);
    EXPECT_EQ(record->lines[0].text, u"KTV alap"_s);  // by location, service code and text
    EXPECT_EQ(record->lines[0].name, u"Kovács János"_s);
    ASSERT_TRUE(record->lastPayment);
    EXPECT_EQ(record->lastPayment->date, today.addDays(-10));
    EXPECT_EQ(record->lastPayment->amount.toSqlText(), u"4000.00"_s);
    // 1000 paid this year until the issue day, 6703.68 invoiced.
    EXPECT_EQ(record->balance.toSqlText(), u"-5703.68"_s);

    // SzamlaBankSzlaValtas is 500. Invoice number 499 gets the SzamlaBankSzlaKorabbi account, and
    // 500 gets SzamlaBankSzla.
    exec(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'SzamlaBankSzla', '12121212-34343434'), "
         u"(1, 'SzamlaBankSzlaKorabbi', '56565656-78787878'), (1, 'SzamlaBankSzlaValtas', '500')");
    const auto accounts = invoicing::readBankAccounts(db(), u"company"_s);
    ASSERT_TRUE(accounts);
    EXPECT_EQ(accounts->forInvoice(u"499"_s), u"56565656-78787878"_s);
    EXPECT_EQ(accounts->forInvoice(u"500"_s), u"12121212-34343434"_s);
}
