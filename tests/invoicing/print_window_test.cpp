/*
 * Tests the invoice print windows through a fake print service and a dialog runner that records
 * each dialog's object name and title, calls an optional hook on it, and reports it accepted
 * without showing it. SetUp writes one invoice for subscriber 1 dated today, so the tests always
 * have a number to select and a month that contains it. The first test drives the entries that
 * registerPrintEntries adds (EGYSZLANYOMNEW, EGYSZLANYOM, ECSEKK) and the PrintChooser dialog. The
 * second drives MonthlyPdfWindow: its defaults, its confirmation question and the PDF file it
 * writes under the temporary data root. Print counts are read back from invoiceheaders.nyomtatva.
 */
#include "fixture.h"
#include "invoicing/windows/monthly_window.h"
#include "invoicing/windows/print_windows.h"
#include "ui/named.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Offers two printers with Laser as the default and always answers Alpha when asked to choose. It
// logs each preview as "printer:job" and each print as "print:printer:job", and keeps the last
// document so the tests can search its page texts.
class RecordingPrint : public documents::PrintService {
public:
    documents::PrinterList printers() override { return {{u"Alpha"_s, u"Laser"_s}, u"Laser"_s, 2}; }
    std::optional<QString> choosePrinter(const QString& job) override {
        jobs.append(job);
        return u"Alpha"_s;
    }
    void preview(const documents::Document& d, const QString& printer) override {
        shown.append(printer + u':' + d.jobName());
        last = d;
    }
    core::Result<void> print(const documents::Document& d, const QString& printer) override {
        shown.append(u"print:"_s + printer + u':' + d.jobName());
        last = d;
        return {};
    }
    QStringList jobs, shown;
    documents::Document last;
};

// Both dataRoot and programFolder point at the temporary directory, so every file the windows
// write lands there and is removed with it.
class PrintWindowTest : public test::InvoicingFixture {
protected:
    void SetUp() override {
        InvoicingFixture::SetUp();
        session.AKTPARTID = 1;
        session.AUSER.userName = u"anna"_s;
        session.AUSER.admin = 1;
        session.CEGTOMB = {u"Velmar Kft."_s, u"Kecskemét"_s, u"11111111-2-03"_s, u"11732002-20000000"_s,
                           u"info@velmar.hu"_s, u"76/123-456"_s};
        session.dataRoot = root.path();
        session.programFolder = root.path();
        invoicing::InvoiceOptions o;
        // Fulfilment, issue and due dates are all today. The monthly test picks the current month
        // and expects exactly this one invoice to be written.
        o.fulfilment = o.issue = o.due = today;
        invoicing::Line l;
        l.locationId = 10;
        l.productId = 1;
        l.text = u"KTV alap"_s;
        l.quantity = core::Quantity::whole(1);
        l.grossUnit = core::Money::fromForint(3000);
        l.vatPercent = 27;
        l.source = u"N"_s;
        number = invoicing::writeInvoice(db(), 1, {l}, o)->number;
    }
    // runDialog stands in for modal execution, so a test never blocks on a dialog. It appends
    // "objectName title" to dialogs and runs onDialog if a test has set one, which is how tests
    // pick combo entries and click buttons. It then returns Accepted. The context refers to
    // fixture members, so it must not outlive the fixture.
    invoicing::PrintWindowsContext context() {
        invoicing::PrintWindowsContext c{session, db(), prompter(), clock_, printing, {}};
        c.runDialog = [this](QDialog& d) {
            dialogs.append(d.objectName() + u' ' + d.windowTitle());
            if (onDialog) {
                onDialog(d);
            }
            return int(QDialog::Accepted);
        };
        return c;
    }

    QTemporaryDir root;
    app::Session session;
    RecordingPrint printing;
    QString number;
    QStringList dialogs;
    std::function<void(QDialog&)> onDialog;
};

}  // namespace

TEST_F(PrintWindowTest, TheDialogPreselectsBySlipAndPrintsWithTheChoice) {
    auto ctx = context();
    ui::EntryRegistry entries;
    invoicing::registerPrintEntries(entries, ctx);
    // Opening the entry with only the argument "1" and no invoice reference shows the "Válassz
    // számlát !" message and opens no dialog.
    entries.open(u"EGYSZLANYOMNEW"_s, nullptr, u"1"_s);
    EXPECT_EQ(prompter().messages(), QStringList{u"Válassz számlát !"_s});
    EXPECT_TRUE(dialogs.isEmpty());

    const struct {
        const char16_t* column;
        int preselected;
    } cases[] = {{u"Csekk", 1}, {u"Sárga csekk", 2}, {u"", 0}};
    for (const auto& c : cases) {
        ledger::InvoiceRef ref{number, 1, core::Cancellation::Live, QString::fromUtf16(c.column)};
        invoicing::PrintChooser chooser(ctx, ref);
        EXPECT_EQ(chooser.windowTitle(), u"Számla nyomtatása"_s);
        EXPECT_EQ(chooser.size(), QSize(400, 198));
        EXPECT_EQ(ui::control<QComboBox>(&chooser, "Nyomtatando")->currentIndex(), c.preselected);
        EXPECT_EQ(ui::control<QComboBox>(&chooser, "Nyomtato")->currentText(), u"Laser"_s);
    }

    // The hook picks Nyomtatando index 2 and Nyomtato index 0, which is Alpha, then presses
    // Button_Start. So the print goes to Alpha rather than to the default Laser, and nyomtatva on
    // the header becomes 1.
    onDialog = [](QDialog& d) {
        ui::control<QComboBox>(&d, "Nyomtatando")->setCurrentIndex(2);
        ui::control<QComboBox>(&d, "Nyomtato")->setCurrentIndex(0);
        ui::control<QPushButton>(&d, "Button_Start")->click();
    };
    entries.open(u"EGYSZLANYOMNEW"_s, nullptr,
                 ui::EntryArgument::of(ledger::InvoiceRef{number, 1, core::Cancellation::Live, u"Csekk"_s}, u"1"_s));
    EXPECT_EQ(dialogs.last(), u"SzlaNyomtValaszto Számla nyomtatása"_s);
    EXPECT_EQ(printing.shown, QStringList{u"print:Alpha:Számla"_s});
    EXPECT_NE(printing.last.page(0).findText(u"Számlaszám: "_s + number), nullptr);
    bool postal = false;
    for (const QString& t : printing.last.page(0).texts()) {
        postal = postal || t.startsWith(u"Azon: ID000001");
    }
    EXPECT_TRUE(postal);
    EXPECT_EQ(scalar(u"SELECT nyomtatva FROM invoiceheaders WHERE bizszam = ?", {number}), u"1"_s);

    // "Számlát néz" previews without counting; the check slip is a preview of its own job.
    entries.open(u"EGYSZLANYOM"_s, nullptr,
                 ui::EntryArgument::of(ledger::InvoiceRef{number, 1, core::Cancellation::Live, u"Csekk"_s}, u"2"_s));
    // EGYSZLANYOM with the argument "2" previews on Alpha: the logged entry has no "print:" prefix
    // and the page starts with "Próba".
    EXPECT_EQ(printing.shown.last(), u"Alpha:Számla"_s);
    EXPECT_EQ(printing.last.page(0).texts().first(), u"Próba"_s);
    // The typed 1500 answers the "Add meg az összeget" prompt. The slip shows it as "***1 500
    // Ft***", with a space between thousands. nyomtatva is still 1 afterwards, so neither the
    // preview nor the check slip counted.
    prompter().type({u"1500"_s});
    entries.open(u"ECSEKK"_s, nullptr, {});
    EXPECT_EQ(printing.shown.last(), u"Alpha:CSEKK"_s);
    EXPECT_EQ(prompter().seen().last().text, u"Add meg az összeget"_s);
    EXPECT_NE(printing.last.page(0).findText(u"Csekk"_s), nullptr);
    EXPECT_NE(printing.last.page(0).findText(u"***1 500 Ft***"_s), nullptr);
    EXPECT_EQ(scalar(u"SELECT nyomtatva FROM invoiceheaders WHERE bizszam = ?", {number}), u"1"_s);
}

TEST_F(PrintWindowTest, TheMonthlyWindowOpensOnLastMonthAndWritesTheFiles) {
    auto ctx = context();
    ui::EntryRegistry entries;
    invoicing::registerPrintEntries(entries, ctx);
    invoicing::MonthlyPdfWindow window(ctx);
    EXPECT_EQ(window.windowTitle(), u"Számlák archiválása PDF fileok-ba"_s);
    EXPECT_EQ(window.size(), QSize(495, 350));
    // The window defaults to the month before today. In January, addMonths(-1) gives December of
    // the previous year, and the year field shows that year.
    const QDate previous = today.addMonths(-1);
    EXPECT_EQ(ui::control<QLineEdit>(&window, "ev")->text(), QString::number(previous.year()));
    EXPECT_EQ(ui::control<QLineEdit>(&window, "ev")->font().pointSize(), 24);
    auto* month = ui::control<QComboBox>(&window, "honap");
    EXPECT_EQ(month->currentIndex(), previous.month() - 1);
    EXPECT_EQ(month->count(), 12);

    // Declining the confirmation question leaves lastResult empty, so nothing was generated.
    prompter().answer({false});
    window.GENERATEMONTHLYPDF();
    EXPECT_EQ(prompter().questions().last(), u"Indulhat a PDF generálás?"_s);
    EXPECT_EQ(prompter().seen().last().title, u"Figyelem! Ez órákig is eltarthat!"_s);
    EXPECT_FALSE(window.lastResult());

    // Switching to the current month selects the month of SetUp's invoice, so written is 1.
    ui::control<QLineEdit>(&window, "ev")->setText(QString::number(today.year()));
    month->setCurrentIndex(today.month() - 1);
    prompter().answer({true});
    ui::control<QPushButton>(&window, "Button_PdfGeneralas")->click();
    ASSERT_TRUE(window.lastResult());
    EXPECT_EQ(window.lastResult()->written, 1);
    EXPECT_EQ(prompter().messages().last(), u"         1 db számla került PDF állományba."_s);
    EXPECT_EQ(prompter().seen().last().title, u"Információ"_s);
    EXPECT_TRUE(prompter().waits().contains(u"Számlák archiválása PDF fileok-ba / PDF számla generálás: [Kecskemét]"_s));
    // Example: for March the file is PDF_SZAMLAK/YYYY/03/YYYY_03_Kecskemét.pdf. The month is
    // padded to two digits, and the place is the same text as the second CEGTOMB entry and the one
    // in the wait message.
    const QString file = root.filePath(QStringLiteral("PDF_SZAMLAK/%1/%2/%1_%2_Kecskemét.pdf")
                                           .arg(today.year())
                                           .arg(today.month(), 2, 10, QLatin1Char('0')));
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}
