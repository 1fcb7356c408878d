/*
 * Tests batch invoice printing by delivery mode at two levels. The first is the
 * invoicing::batchprint functions: the printing run, the job list with its counts and totals,
 * marks and the Excel export. The second is BatchPrintPage and BatchWindow, which are built on
 * them. The BatchPrint fixture creates processed November 2026 jobs in cities_for_invoices and
 * batch invoice headers with or without a line. It registers each number with BatchPrinting, which
 * records name, target, orientation and the invoice numbers found on each handed-over document.
 * Tests then read back the printed flags of headers and lines, the per-mode printed counters of
 * the jobs and the messages shown.
 */
#include "invoicing/batch_print.h"
#include "fixture.h"
#include "invoicing/windows/batch_print_page.h"
#include "invoicing/windows/batch_window.h"
#include "support/pdf_text.h"
#include "support/test_programs.h"
#include "support/zip_member.h"
#include "ui/document_painter.h"
#include "ui/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <pugixml.hpp>

using namespace tarvo;
using namespace Qt::StringLiterals;
namespace bp = invoicing::batchprint;

namespace {

// Records every document handed over: its name, the printer, the invoice
// numbers on its pages in page order.
class BatchPrinting : public documents::PrintService {
public:
    // One printer, "Laser", which is also the current one.
    documents::PrinterList printers() override { return {{u"Laser"_s}, u"Laser"_s, 1}; }
    std::optional<QString> choosePrinter(const QString&) override { return u"Laser"_s; }
    void preview(const documents::Document& document, const QString& printer) override {
        record(document, u"preview:"_s + printer);
    }
    // While broken is set, printing fails with a message naming the printer and records nothing,
    // so the run's error can be checked against it.
    core::Result<void> print(const documents::Document& document, const QString& printer) override {
        if (broken) {
            return core::fail(u"A nyomtató nem indítható: "_s + printer);
        }
        record(document, u"print:"_s + printer);
        return {};
    }
    // Each known number found in a page text is appended unless it equals the last one appended.
    // Repeats of one invoice on its page collapse that way, while numbers keep their page order:
    // texts "K-P0", "K-P0", "K-P1" give "K-P0 K-P1". lastTexts keeps only the latest document's
    // texts.
    void record(const documents::Document& document, const QString& where) {
        names.append(document.jobName());
        targets.append(where);
        portrait.append(document.orientation() == documents::Orientation::Portrait);
        QStringList found;
        for (const auto& page : document.pages()) {
            for (const QString& t : page.texts()) {
                for (const QString& n : known) {
                    if (t.contains(n) && (found.isEmpty() || found.last() != n)) {
                        found.append(n);
                    }
                }
            }
        }
        numbers.append(found.join(u' '));
        lastTexts.clear();
        for (const auto& page : document.pages()) {
            lastTexts += page.texts();
        }
    }
    bool broken = false;
    QStringList known, names, targets, numbers, lastTexts;
    QList<bool> portrait;
};

class BatchPrint : public test::InvoicingFixture {
protected:
    // Fills the stationery's company and bank accounts, points the data folders at the temporary
    // root and sets the run to November 2026 on "Laser"; options.ticked stays empty unless a test
    // sets it.
    void SetUp() override {
        test::InvoicingFixture::SetUp();
        environment.stationery.company = invoicing::Company::fromList(
            {u"Velmar Kft."_s, u"6000 Kecskemét, Fő utca 1."_s, u"11223344-2-03"_s,
             u"11111111-22222222"_s, u"info@velmar.hu"_s, u"76/123-456"_s});
        environment.stationery.accounts = {u"11111111-22222222"_s, u"33333333-44444444"_s, 364690};
        environment.folders = core::DataRoot(root.path(), root.path());
        environment.today = today;
        environment.now = clock_.now();
        options.year = 2026;
        options.month = 11;
        options.printer = u"Laser"_s;
    }
    // A processed job row of November 2026, marked for printing.
    qint64 job(const char* list = nullptr, const char* column = "jovairtak", int toPrint = 1) {
        exec(
            u"INSERT INTO cities_for_invoices (city_id, `year`, `month`, status, to_print) VALUES "
            u"(1, 2026, 11, 1, ?)",
            {toPrint});
        const qint64 id = scalar(u"SELECT MAX(id) FROM cities_for_invoices").toLongLong();
        if (list) {
            exec(u"UPDATE cities_for_invoices SET "_s + QString::fromLatin1(column) +
                     u" = ? WHERE id = ?"_s,
                 {QString::fromLatin1(list), id});
        }
        return id;
    }
    // A batch invoice of a job with one line unless told otherwise.
    void invoice(const QString& number, qint64 jobId, const QString& mode, const QString& town,
                 const QString& street, const QString& type, const QString& house,
                 bool lines = true) {
        exec(
            u"INSERT INTO invoiceheaders (sub_id, bizszam, kelt, telj, fizhat, nev, irsz, varos, "
            u"kozterulet_neve, "
            u"kozterulet_tipusa, hazszam, finished, cities_for_invoices_id, szla_kezbesites, "
            u"keszites_mod) "
            u"VALUES (1, ?, ?, ?, ?, 'Kovács János', '6000', ?, ?, ?, ?, 1, ?, ?, 'csoportos')",
            {number, today, today, today.addDays(8), town, street, type, house, jobId, mode});
        if (lines) {
            exec(
                u"INSERT INTO invoices (sub_id, provlocation_id, product_id, cikk, biz, datum, "
                u"sztelj, szhido, db, "
                u"ft, afa, jel, itj, me, nev, irsz, varos) VALUES (1, 10, 1, 'KTV alap', ?, ?, ?, "
                u"?, 1, 3000, 27, "
                u"'S', '61.10.1', 'hó', 'Kovács János', '6000', ?)",
                {number, today, today, today.addDays(8), town});
        }
        printing.known.append(number);
    }
    // The document name the run is expected to give for a mode or pass and a town.
    QString name(const QString& kind, const QString& town) {
        return bp::documentName(today, kind, town);
    }
    core::Result<bp::RunResult> run() {
        return bp::PRINTBYDELIVERYMODES(db(), printing, environment, options, progress);
    }
    // "header flag/highest line flag" of one invoice, with "-" when it has no lines: "1/0" means
    // the header is marked printed and the lines are not.
    QString printed(const QString& number) {
        return scalar(
            u"SELECT CONCAT(h.nyomtatva, '/', COALESCE(MAX(i.nyomtatva), '-')) FROM invoiceheaders "
            u"h "
            u"LEFT JOIN invoices i ON i.biz = h.bizszam WHERE h.bizszam = ? GROUP BY h.id",
            {number});
    }
    // The printed counters for Posta, Email, the credit pass and the correction pass, joined with
    // commas.
    QString counters(qint64 jobId) {
        return scalar(
            u"SELECT CONCAT_WS(',', count_prn_posta, count_prn_email, count_prn_jovairtak, "
            u"count_prn_csopszlazva) FROM cities_for_invoices WHERE id = ?",
            {jobId});
    }

    QTemporaryDir root;
    invoicing::PrintEnvironment environment;
    BatchPrinting printing;
    bp::RunOptions options;
    core::NoProgress progress;
};

TEST_F(BatchPrint, ModesPrintInTableOrderJobByJobThenBothPasses) {
    // Two marked jobs and one unmarked job; the unmarked job's invoices must stay unprinted.
    const qint64 kecskemet = job();
    const qint64 agasegyhaza = job();
    const qint64 unmarked = job(nullptr, "jovairtak", 0);
    invoice(u"K-P2"_s, kecskemet, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"2"_s);
    invoice(u"K-P1"_s, kecskemet, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"tér"_s, u"9"_s);
    invoice(u"K-P0"_s, kecskemet, u"Posta"_s, u"Kecskemét"_s, u"Arany"_s, u"utca"_s, u"5"_s);
    invoice(u"K-E1"_s, kecskemet, u"Email"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1"_s);
    invoice(u"A-E1"_s, agasegyhaza, u"Email"_s, u"Ágasegyháza"_s, u"Fő"_s, u"utca"_s, u"1"_s);
    invoice(u"A-P1"_s, agasegyhaza, u"Posta"_s, u"Ágasegyháza"_s, u"Fő"_s, u"utca"_s, u"1"_s);
    invoice(u"A-K1"_s, agasegyhaza, u"Kihordo"_s, u"Ágasegyháza"_s, u"Fő"_s, u"utca"_s, u"1"_s);
    invoice(u"U-P1"_s, unmarked, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1"_s);
    // A credit pass listing a Posta and a Kihordo credit note; a correction
    // pass listing an Email invoice. The listed ones stand outside the jobs,
    // so only the passes reach them.
    const qint64 credit = job("J-P1,J-K1");
    invoice(u"J-P1"_s, 0, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"3"_s);
    invoice(u"J-K1"_s, credit, u"Kihordo"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"4"_s);
    // The correction pass lists C-E1, which has no job; C-E0 belongs to the job itself but is
    // Kihordo, so it is never printed.
    const qint64 correction = job("C-E1", "szamlak");
    invoice(u"C-E0"_s, correction, u"Kihordo"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"5"_s);
    invoice(u"C-E1"_s, 0, u"Email"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"6"_s);

    // Order in this list does not matter; the run follows its own mode order, Posta before Email.
    options.ticked = {u"Email"_s, u"Posta"_s};
    const auto r = run();
    ASSERT_TRUE(r) << r.error().message.toStdString();
    // 8 = A-P1 + K-P0, K-P1, K-P2 + A-E1 + K-E1 + J-P1 + C-E1; U-P1 waits on its unmarked job.
    EXPECT_EQ(r->printed, 8);
    // Posta over every job, then Email; "Ágasegyháza" sorts before "Kecskemét".
    EXPECT_EQ(printing.names,
              (QStringList{name(u"Posta"_s, u"Ágasegyháza"_s), name(u"Posta"_s, u"Kecskemét"_s),
                           name(u"Email"_s, u"Ágasegyháza"_s), name(u"Email"_s, u"Kecskemét"_s),
                           name(bp::kCreditPass, u"Kecskemét"_s),
                           name(bp::kCorrectionPass, u"Kecskemét"_s)}));
    // The name is the date as yyyyMMdd, "_SZAMLA_", the mode and the town.
    EXPECT_EQ(printing.names.first(), today.toString(u"yyyyMMdd") + u"_SZAMLA_Posta_Ágasegyháza"_s);
    // Street order: public-space name, then its type.
    EXPECT_EQ(printing.numbers, (QStringList{u"A-P1"_s, u"K-P0 K-P1 K-P2"_s, u"A-E1"_s, u"K-E1"_s,
                                             u"J-P1"_s, u"C-E1"_s}));
    EXPECT_EQ(printing.targets.first(), u"print:Laser"_s);
    EXPECT_FALSE(printing.portrait.contains(false));
    // Paper raises the header and the lines; unticked modes and unmarked jobs wait.
    EXPECT_EQ(printed(u"K-P1"_s), u"1/1"_s);
    EXPECT_EQ(printed(u"A-K1"_s), u"0/0"_s);
    EXPECT_EQ(printed(u"J-K1"_s), u"0/0"_s);
    EXPECT_EQ(printed(u"U-P1"_s), u"0/0"_s);
    // Kecskemét printed three Posta invoices and one Email invoice; each pass adds one to its own
    // counter only.
    EXPECT_EQ(counters(kecskemet), u"3,1,0,0"_s);
    EXPECT_EQ(counters(credit), u"0,0,1,0"_s);
    EXPECT_EQ(counters(correction), u"0,0,0,1"_s);
    // The count is right-aligned in a ten-character field.
    EXPECT_EQ(bp::printedMessage(r->printed), u"         8 db számla került nyomtatásra"_s);

    // Running again finds nothing.
    printing.names.clear();
    // Every printed header is now flagged, so a second run finds no invoice and hands over no
    // document.
    const auto again = run();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->printed, 0);
    EXPECT_TRUE(printing.names.isEmpty());
}

// With no mode ticked even the passes print nothing, although J-P1 is Posta and listed.
TEST_F(BatchPrint, NoBoxTickedPrintsNothingEvenOfThePasses) {
    const qint64 j = job();
    invoice(u"K-P1"_s, j, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1"_s);
    const qint64 credit = job("J-P1");
    invoice(u"J-P1"_s, credit, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"3"_s);
    const auto r = run();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->printed, 0);
    EXPECT_TRUE(printing.names.isEmpty());
    EXPECT_EQ(bp::printedMessage(0), u"         0 db számla került nyomtatásra"_s);
    EXPECT_EQ(printed(u"J-P1"_s), u"0/0"_s);
}

// A preview marks the header printed but not the lines, and still counts an invoice that has no
// lines.
TEST_F(BatchPrint, PreviewCountsTheHeaderButNotTheLinesAndAnInvoiceWithoutLinesIsCounted) {
    const qint64 j = job();
    invoice(u"K-P1"_s, j, u"SargaCsekk"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1"_s);
    // K-P2 has no line and its number appears on no page, yet the count below includes it.
    invoice(u"K-P2"_s, j, u"SargaCsekk"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"2"_s, false);
    options.ticked = {u"SargaCsekk"_s};
    options.preview = true;
    const auto r = run();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->printed, 2);
    // One document, sent to preview only.
    EXPECT_EQ(printing.targets, QStringList{u"preview:Laser"_s});
    EXPECT_EQ(printing.numbers, QStringList{u"K-P1"_s});
    // A preview page carries "Próba"; the PDF test checks that paper does not.
    EXPECT_TRUE(printing.lastTexts.contains(u"Próba"_s))
        << printing.lastTexts.join(u'|').toStdString();
    EXPECT_EQ(printed(u"K-P1"_s), u"1/0"_s);
    // "1/-": the header is flagged, and there are no lines to flag.
    EXPECT_EQ(printed(u"K-P2"_s), u"1/-"_s);
    // The job's yellow-cheque counter counts both invoices, the one without lines too.
    EXPECT_EQ(scalar(u"SELECT count_prn_sargacsekk FROM cities_for_invoices WHERE id = ?", {j}),
              u"2"_s);
    // The flagged headers keep a second preview from handing over another document.
    const auto again = run();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->printed, 0);
    EXPECT_EQ(printing.targets.size(), 1);
}

// A printer name that is not offered fails before printing starts, and a print call that fails
// stops the run; in both cases no flag and no counter is written. Once the printer works, the same
// two invoices print.
TEST_F(BatchPrint, APrinterThatCannotStartLeavesEveryInvoiceWaiting) {
    const qint64 j = job();
    invoice(u"K-P1"_s, j, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1"_s);
    invoice(u"K-P2"_s, j, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"2"_s);
    options.ticked = {u"Posta"_s};
    for (const bool unknownPrinter : {true, false}) {
        options.printer = unknownPrinter ? u"Nincs ilyen"_s : u"Laser"_s;
        printing.broken = !unknownPrinter;
        const auto r = run();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message,
                  unknownPrinter ? u"A nyomtatás nem indítható a(z) Nincs ilyen nyomtatón."_s
                                 : u"A nyomtató nem indítható: Laser"_s);
        EXPECT_EQ(printed(u"K-P1"_s), u"0/0"_s);
        EXPECT_EQ(printed(u"K-P2"_s), u"0/0"_s);
        EXPECT_EQ(counters(j), u"0,0,0,0"_s);
    }
    printing.broken = false;
    const auto r = run();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->printed, 2);
}

}  // namespace

namespace {

// Lists every processed job of the chosen month with its counts, and derives totals, what is left
// and the status texts from those rows.
TEST_F(BatchPrint, TheListShowsEveryProcessedJobOfTheMonthWithItsCountsAndSums) {
    exec(u"INSERT INTO cities (id, name, irsz) VALUES (2, 'Ágasegyháza', '6076')");
    const qint64 kecskemet = job();
    const qint64 agasegyhaza = job();
    const qint64 empty = job(nullptr, "jovairtak", 0);
    // The Ágasegyháza job moves to city 2 and the "Kézi" cycle, which the row shows.
    exec(u"UPDATE cities_for_invoices SET city_id = 2, billing_cycle = 'Kézi' WHERE id = ?",
         {agasegyhaza});
    const qint64 credit = job("J-1");
    const qint64 correction = job("C-1", "szamlak");
    // A job back at status 0 and a job of October are both left out of the November list.
    job();  // a queued one and one of another month are not listed
    exec(
        u"UPDATE cities_for_invoices SET status = 0 WHERE id = (SELECT MAX(id) FROM "
        u"cities_for_invoices)");
    exec(
        u"INSERT INTO cities_for_invoices (city_id, `year`, `month`, status) VALUES (1, 2026, 10, "
        u"1)");
    invoice(u"K-1"_s, kecskemet, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1"_s);
    invoice(u"K-2"_s, kecskemet, u"Email"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"2"_s);
    invoice(u"A-1"_s, agasegyhaza, u"Posta"_s, u"Ágasegyháza"_s, u"Fő"_s, u"utca"_s, u"1"_s);
    invoice(u"J-1"_s, credit, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"5"_s);
    invoice(u"C-1"_s, correction, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"6"_s);
    // J-1 becomes a credit note, so the credit job holds no "SZAMLA" header.
    exec(u"UPDATE invoiceheaders SET tipus = 'JOVAIRO' WHERE bizszam = 'J-1'");
    exec(
        u"UPDATE cities_for_invoices SET count_invoices = 2, count_invoice_errors = 1, "
        u"count_inv_posta = 1, "
        u"count_inv_email = 1, count_prn_posta = 1, count_prn_sargacsekk = 0 WHERE id = ?",
        {kecskemet});
    exec(
        u"UPDATE cities_for_invoices SET count_invoices = 1, count_inv_posta = 1, count_prn_posta "
        u"= 1 WHERE id = ?",
        {agasegyhaza});
    exec(u"UPDATE cities_for_invoices SET count_invoices = 1, count_prn_jovairtak = 1 WHERE id = ?",
         {credit});
    exec(
        u"UPDATE cities_for_invoices SET count_invoices = 1, count_prn_csopszlazva = 1 WHERE id = "
        u"?",
        {correction});

    // 30 headers for the grid, while each row carries 24 counts.
    EXPECT_EQ(bp::listHeaders().size(), 30);
    EXPECT_EQ(bp::listHeaders().at(28), u"Cs.szl.lNy."_s);
    const auto rows = bp::GRID_FILL_PRN_SRC(db(), 2026, 11);
    ASSERT_TRUE(rows) << rows.error().message.toStdString();
    QStringList shown;
    for (const auto& r : *rows) {
        shown.append(QString::number(r.id) + u'|' + (r.marked ? u"X"_s : QString()) + u'|' +
                     r.town + u'|' + r.postcode + u'|' + r.cycle);
    }
    // Jobs without batch invoice headers first (the credit pass holds only a
    // credit note), then by the town of the headers.
    EXPECT_EQ(shown, (QStringList{QString::number(empty) + u"||Kecskemét|6000|Havi"_s,
                                  QString::number(credit) + u"|X|JÓVÁÍRTAK||Havi"_s,
                                  QString::number(agasegyhaza) + u"|X|Ágasegyháza|6000|Kézi"_s,
                                  QString::number(kecskemet) + u"|X|Kecskemét|6000|Havi"_s,
                                  QString::number(correction) + u"|X|CSOP.SZLA.JAV.||Havi"_s}));
    const bp::ListRow& k = rows->at(3);
    // All 24 counts of the Kecskemét row, in column order.
    EXPECT_EQ(k.counts(),
              (QList<int>{2, 1, 2, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rows->at(1).headers, 0);  // a credit note is no "SZAMLA"
    const QList<int> sums = bp::listTotals(*rows);
    EXPECT_EQ(sums.mid(0, 4), (QList<int>{5, 4, 4, 1}));
    // 1 left = Kecskemét's 2 invoices minus its 1 printed Posta; the other three jobs have printed
    // as many as they hold.
    EXPECT_EQ(bp::remaining(*rows), 1);
    EXPECT_EQ(bp::jobStatusText(1), u"Nyomtatandó számlák: 1 darab"_s);
    EXPECT_EQ(bp::jobStatusText(0), u"Az eddig elkészült számlák ki lettek nyomtatva. "_s);
    EXPECT_EQ(bp::exitReminder(1), u"Még nyomtatandó számla: 1 darab!"_s);
    EXPECT_EQ(bp::exitReminder(0), QString());
}

// A mark is stored per job. Marking all only marks the listed rows, but clearing reaches jobs of
// every month.
TEST_F(BatchPrint, MarksAreStoredAndTheClearingReachesEveryMonth) {
    const qint64 a = job(nullptr, "jovairtak", 0);
    const qint64 b = job(nullptr, "jovairtak", 0);
    exec(
        u"INSERT INTO cities_for_invoices (city_id, `year`, `month`, status, to_print) VALUES (1, "
        u"2026, 10, 1, 1)");
    // Job a and the October job are now marked, and job b is not.
    ASSERT_TRUE(bp::setMark(db(), a, true));
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(to_print ORDER BY id) FROM cities_for_invoices"),
              u"1,0,1"_s);
    const auto rows = bp::GRID_FILL_PRN_SRC(db(), 2026, 11);
    ASSERT_TRUE(rows);
    // Marking the November rows leaves the October job as it was: already marked.
    ASSERT_TRUE(bp::markAll(db(), *rows));
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(to_print ORDER BY id) FROM cities_for_invoices"),
              u"1,1,1"_s);
    ASSERT_TRUE(bp::setMark(db(), b, false));
    // Clearing resets the October job too, although it is not in the list.
    ASSERT_TRUE(bp::clearAllMarks(db()));
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(to_print ORDER BY id) FROM cities_for_invoices"),
              u"0,0,0"_s);
    EXPECT_EQ(bp::kClearAllQuestion, u"Indulhat az összes nyomtatandó jel \"X\" törlése?"_s);
}

}  // namespace

namespace {

// Drives the batch print page end to end: filling its list, marks, delivery-mode boxes, a preview
// print, the exit reminder and the reset button.
TEST_F(BatchPrint, ThePageListsMarksAndPrintsInPreview) {
    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath(u"tarvo.ini"_s), QSettings::IniFormat);
    settings.setValue(u"CsopSzlaKesz_PrinterSelect"_s, 1);
    // Stored as ticked, yet the box starts unticked below.
    settings.setValue(u"CsopSzlaKesz_CheckBox_Delivery_Posta"_s, 1);  // never read back
    app::Session session;
    session.AUSER.userName = u"kata"_s;
    session.CEGTOMB = {u"Velmar Kft."_s, u"Kecskemét"_s, u"11223344-2-03"_s,
                       u"11111111-22222222"_s};
    invoicing::BatchPrintContext c{session, db(), prompter(), clock_, printing, settings, {}};
    invoicing::BatchPrintPage page(c);

    // Job a is marked with one invoice and a non-monthly cycle; job b is unmarked with two invoice
    // errors and no header.
    const qint64 a = job();
    const qint64 b = job(nullptr, "jovairtak", 0);
    exec(
        u"UPDATE cities_for_invoices SET count_invoices = 1, billing_cycle = 'Időszakos' WHERE id "
        u"= ?",
        {a});
    exec(u"UPDATE cities_for_invoices SET count_invoice_errors = 2 WHERE id = ?", {b});
    invoice(u"K-P1"_s, a, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1"_s);

    auto* status = ui::control<QLabel>(&page, "label_Job_Status");
    EXPECT_EQ(status->text(), u"Feldolgozás alatt"_s);
    ui::control<QLineEdit>(&page, "input_PRN_Year")->setText(u"2026"_s);
    // Index 10 is November, since the combo starts with January.
    ui::control<QComboBox>(&page, "Combo_PRN_Month")->setCurrentIndex(10);
    // Switching to the tab fills the grid behind a wait message.
    page.ONCHANGE_TAB_SHEET();
    EXPECT_TRUE(prompter().waits().contains(u" / Nyomtatásra váró települések beltöltése..."_s));
    auto* grid = ui::control<QTableWidget>(&page, "Grid_PRN_src");
    // Two job rows, a "=====" separator row and a totals row.
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(0, 2)->text(), QString());  // b has no headers: first
    EXPECT_EQ(grid->item(1, 2)->text(), u"X"_s);
    // The cell turns this pink while job a still has an unprinted invoice, and pale green once it
    // has none (see after printing).
    EXPECT_EQ(grid->item(1, 6)->background().color(), QColor(255, 200, 200));
    // Column 8 is the error count: b's 2 is shaded, and the totals row shows 2.
    EXPECT_EQ(grid->item(0, 8)->background().color(), QColor(255, 200, 200));
    EXPECT_EQ(grid->item(1, 29)->background().color(), QColor(255, 220, 255));
    EXPECT_EQ(grid->item(2, 4)->text(), u"====="_s);
    EXPECT_EQ(grid->item(3, 4)->text(), u"Össz.:"_s);
    EXPECT_EQ(grid->item(3, 8)->text(), u"2"_s);
    // One invoice of a is waiting, so the status is dark red.
    EXPECT_EQ(status->text(), u"Nyomtatandó számlák: 1 darab"_s);
    EXPECT_TRUE(status->styleSheet().contains(u"rgb(128, 0, 0)"_s));

    // The summary rows do not react; a job row toggles its stored mark.
    page.ONDBLCLICK_GRID_PRN_SRC(3);
    page.ONDBLCLICK_GRID_PRN_SRC(0);
    EXPECT_EQ(grid->item(0, 2)->text(), u"X"_s);
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(to_print ORDER BY id) FROM cities_for_invoices"),
              u"1,1"_s);

    // The boxes start unticked and write their values; two ticked warn.
    auto* posta = ui::control<QCheckBox>(&page, "check_kezbesites_posta");
    EXPECT_FALSE(posta->isChecked());
    posta->setChecked(true);
    // Each box writes 1 or 0 under its own key, so the Email key reads 0 although that box was
    // never touched.
    EXPECT_EQ(settings.value(u"CsopSzlaKesz_CheckBox_Delivery_Posta"_s).toInt(), 1);
    EXPECT_EQ(settings.value(u"CsopSzlaKesz_CheckBox_Delivery_Email"_s).toInt(), 0);
    auto* warning = ui::control<QLabel>(&page, "Label_checkbox_kihordas_uzenet");
    EXPECT_EQ(warning->text(), QString());
    ui::control<QCheckBox>(&page, "check_kezbesites_email")->setChecked(true);
    // Two ticked boxes show the warning, and unticking one clears it.
    EXPECT_EQ(warning->text(), u"Egynél több bejelölve! A nyomtatás több odafigyelést igényel!"_s);
    ui::control<QCheckBox>(&page, "check_kezbesites_email")->setChecked(false);
    EXPECT_EQ(warning->text(), QString());

    ui::control<QCheckBox>(&page, "check_preview")->setChecked(true);
    // With preview ticked, the print button hands one document to preview and reports the count.
    ui::control<QPushButton>(&page, "Button_prn_print")->click();
    EXPECT_EQ(printing.targets, QStringList{u"preview:Laser"_s});
    EXPECT_EQ(prompter().messages().last(), u"         1 db számla került nyomtatásra"_s);
    EXPECT_EQ(status->text(), u"Az eddig elkészült számlák ki lettek nyomtatva. "_s);
    EXPECT_TRUE(status->styleSheet().contains(u"rgb(0, 128, 0)"_s));
    EXPECT_EQ(grid->item(1, 6)->background().color(), QColor(220, 255, 220));

    // Closing reminds only while something is left.
    prompter().clear();
    // Nothing is left, so closing shows no message.
    page.ONEXIT();
    EXPECT_TRUE(prompter().messages().isEmpty());
    // Raising a's count to 3 against 1 printed leaves 2, and closing reminds with that number.
    exec(u"UPDATE cities_for_invoices SET count_invoices = 3 WHERE id = ?", {a});
    page.ONEXIT();
    EXPECT_EQ(prompter().messages(), QStringList{u"Még nyomtatandó számla: 2 darab!"_s});

    // "--" after its question clears the marks and the boxes.
    prompter().answer({true});
    ui::control<QPushButton>(&page, "Button_reset_to_print_flag")->click();
    EXPECT_EQ(prompter().questions(),
              QStringList{u"Indulhat az összes nyomtatandó jel \"X\" törlése?"_s});
    EXPECT_FALSE(posta->isChecked());
    EXPECT_EQ(settings.value(u"CsopSzlaKesz_CheckBox_Delivery_Posta"_s).toInt(), 0);
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(to_print ORDER BY id) FROM cities_for_invoices"),
              u"0,0"_s);
}

}  // namespace

namespace {

// Cells of the first sheet as "type:value" by reference ("s" strings
// resolved), and the style index of each.
struct Sheet {
    // Each cell is keyed by reference such as "B3": "s:" with the shared string, or "n:" with the
    // raw value for any other type.
    QMap<QString, QString> cells;
    QMap<QString, int> styles;
    // Follows the cell's style index to its cellXfs entry, then that entry's fillId to the fill,
    // and returns the pattern's foreground rgb. It returns empty when the fill has no colour or an
    // index runs past its list.
    QString fillOf(const QString& ref, const pugi::xml_document& styleDoc) const {
        const auto xfs = styleDoc.child("styleSheet").child("cellXfs");
        int i = 0;
        for (auto xf : xfs.children("xf")) {
            if (i++ == styles.value(ref)) {
                int fill = xf.attribute("fillId").as_int();
                int j = 0;
                for (auto f : styleDoc.child("styleSheet").child("fills").children("fill")) {
                    if (j++ == fill) {
                        return QString::fromUtf8(
                            f.child("patternFill").child("fgColor").attribute("rgb").value());
                    }
                }
            }
        }
        return {};
    }
};

// Reads the shared strings and the first worksheet out of the xlsx archive and resolves each "s"
// cell through the shared-string index.
Sheet readSheet(const QString& path) {
    Sheet out;
    pugi::xml_document strings, sheet;
    const QByteArray s = test::zipMember(path, "xl/sharedStrings.xml").toUtf8();
    const QByteArray w = test::zipMember(path, "xl/worksheets/sheet1.xml").toUtf8();
    strings.load_buffer(s.constData(), static_cast<size_t>(s.size()));
    sheet.load_buffer(w.constData(), static_cast<size_t>(w.size()));
    QStringList shared;
    for (auto si : strings.child("sst").children("si")) {
        shared.append(QString::fromUtf8(si.child("t").text().get()));
    }
    for (auto row : sheet.child("worksheet").child("sheetData").children("row")) {
        for (auto c : row.children("c")) {
            const QString ref = QString::fromUtf8(c.attribute("r").value());
            const QString type = QString::fromUtf8(c.attribute("t").value());
            const QString v = QString::fromUtf8(c.child("v").text().get());
            out.cells[ref] = type == u"s" ? u"s:"_s + shared.value(v.toInt()) : u"n:"_s + v;
            out.styles[ref] = c.attribute("s").as_int();
        }
    }
    return out;
}

// The export writes the list with typed cells: a header row, the job rows, an empty row, then
// totals, with unprinted counts filled red.
TEST_F(BatchPrint, TheExportHoldsTheListWithTypesRedMarksAndTotals) {
    const qint64 a = job();
    const qint64 credit = job("J-1");
    exec(
        u"UPDATE cities_for_invoices SET count_invoices = 2, count_inv_posta = 2, count_prn_posta "
        u"= 1 WHERE id = ?",
        {a});
    exec(u"UPDATE cities_for_invoices SET count_invoices = 1, count_prn_jovairtak = 1 WHERE id = ?",
         {credit});
    invoice(u"K-1"_s, a, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1"_s);
    const auto rows = bp::GRID_FILL_PRN_SRC(db(), 2026, 11);
    ASSERT_TRUE(rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"lista.xlsx"_s);
    ASSERT_TRUE(bp::EXPORT_TO_EXCEL_SZLAPRINT(path, *rows));
    const Sheet sheet = readSheet(path);
    EXPECT_EQ(sheet.cells.value(u"A1"_s), u"s:#RecID"_s);
    EXPECT_EQ(sheet.cells.value(u"AC1"_s), u"s:Jav.számlák nyomtatva"_s);
    // The export has 29 columns, A to AC; the grid's cycle column is not exported.
    EXPECT_FALSE(sheet.cells.contains(u"AD1"_s));  // no cycle column
    // The credit pass first (no batch headers), then Kecskemét.
    EXPECT_EQ(sheet.cells.value(u"A2"_s), u"n:"_s + QString::number(credit));
    EXPECT_EQ(sheet.cells.value(u"D2"_s), u"s:JÓVÁÍRTAK"_s);
    EXPECT_EQ(sheet.cells.value(u"C3"_s), u"s:X"_s);
    EXPECT_EQ(sheet.cells.value(u"D3"_s), u"s:Kecskemét"_s);
    EXPECT_EQ(sheet.cells.value(u"E3"_s), u"n:6000"_s);
    EXPECT_EQ(sheet.cells.value(u"F3"_s), u"n:2"_s);
    EXPECT_EQ(sheet.cells.value(u"G3"_s), u"n:1"_s);
    EXPECT_EQ(sheet.cells.value(u"N3"_s), u"n:2"_s);
    EXPECT_EQ(sheet.cells.value(u"AB2"_s), u"n:1"_s);
    // Row 4 stays empty and row 5 holds the totals: F5 = 2 + 1 invoices.
    EXPECT_EQ(sheet.cells.value(u"E5"_s), u"s:Összesen:"_s);
    EXPECT_EQ(sheet.cells.value(u"F5"_s), u"n:3"_s);
    EXPECT_EQ(sheet.cells.value(u"G5"_s), u"n:2"_s);
    EXPECT_FALSE(sheet.cells.contains(u"A4"_s));
    pugi::xml_document styles;
    const QByteArray st = test::zipMember(path, "xl/styles.xml").toUtf8();
    styles.load_buffer(st.constData(), static_cast<size_t>(st.size()));
    // Kecskemét has one of its two Posta invoices unprinted, so G3 is red; the credit row's G2 has
    // no fill colour.
    EXPECT_EQ(sheet.fillOf(u"G3"_s, styles), u"FFFF0000"_s);
    EXPECT_EQ(sheet.fillOf(u"G2"_s, styles), QString());

    // A folder that does not exist makes the export fail with the path in the message.
    const auto bad = bp::EXPORT_TO_EXCEL_SZLAPRINT(dir.filePath(u"nincs/lista.xlsx"_s), *rows);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message,
              u"Az Excel export nem írható: "_s + dir.filePath(u"nincs/lista.xlsx"_s));
}

}  // namespace

namespace {

// Two processes run the same job against the same database at once. Their printed counts add up to
// exactly 30, and every header and line is flagged, so no invoice is printed twice or skipped.
TEST_F(BatchPrint, TwoWorkstationsPrintingTheSameJobPrintEachInvoiceOnce) {
    const qint64 j = job();
    for (int i = 0; i < 30; ++i) {
        invoice(u"P-%1"_s.arg(i, 2, 10, QChar(u'0')), j, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s,
                u"utca"_s, QString::number(i));
    }
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        p->start(tarvo::test::testProgram("TARVO_PRINT_RUNNER"),
                 {test::testServer().socket, databaseName(), u"2026"_s, u"11"_s, u"20"_s});
        ASSERT_TRUE(p->waitForStarted());
    }
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    const int total =
        a.readAllStandardOutput().trimmed().toInt() + b.readAllStandardOutput().trimmed().toInt();
    EXPECT_EQ(total, 30);
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', MIN(nyomtatva), MAX(nyomtatva)) FROM invoiceheaders"),
              u"1|1"_s);
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', MIN(nyomtatva), MAX(nyomtatva)) FROM invoices"),
              u"1|1"_s);
    EXPECT_EQ(counters(j), u"30,0,0,0"_s);
}

}  // namespace

namespace {

// Paper through Qt's PDF-file printer, as a real printer gets the pages.
class PdfFilePrinting : public documents::PrintService {
public:
    // Renders each printed document into an A4 PDF at the given path through ui::printDocument;
    // preview does nothing here.
    explicit PdfFilePrinting(QString path) : path_(std::move(path)) {}
    documents::PrinterList printers() override { return {{u"PDF"_s}, u"PDF"_s, 1}; }
    std::optional<QString> choosePrinter(const QString&) override { return u"PDF"_s; }
    void preview(const documents::Document&, const QString&) override {}
    core::Result<void> print(const documents::Document& document, const QString&) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        if (!ui::printDocument(document, printer)) {
            return core::fail(u"A nyomtatás nem indítható."_s);
        }
        return {};
    }

private:
    QString path_;
};

TEST_F(BatchPrint, PaperThroughAPdfFilePrinterCarriesTheInvoicesInStreetOrder) {
    const qint64 j = job();
    // K-B on Kossuth tér is inserted before K-A on Fő utca, so only street order can put K-A first
    // in the file.
    invoice(u"K-B"_s, j, u"Posta"_s, u"Kecskemét"_s, u"Kossuth"_s, u"tér"_s, u"1"_s);
    invoice(u"K-A"_s, j, u"Posta"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"7"_s);
    QTemporaryDir out;
    const QString file = out.filePath(u"job.pdf"_s);
    PdfFilePrinting pdf(file);
    options.ticked = {u"Posta"_s};
    options.printer = u"PDF"_s;
    const auto r = bp::PRINTBYDELIVERYMODES(db(), pdf, environment, options, progress);
    ASSERT_TRUE(r) << r.error().message.toStdString();
    EXPECT_EQ(r->printed, 2);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // pdftotext -raw keeps the order in which the text was drawn, so index order means print
    // order.
    const QString text = test::popplerOutput(f.readAll(), u"pdftotext"_s, {u"-raw"_s});
    const qsizetype a = text.indexOf(u"K-A"_s);
    const qsizetype b = text.indexOf(u"K-B"_s);
    ASSERT_GE(a, 0) << text.toStdString();
    ASSERT_GE(b, 0);
    EXPECT_LT(a, b);
    EXPECT_TRUE(text.contains(u"KTV alap"_s));
    // A paper run carries the invoice line but not the preview's "Próba".
    EXPECT_FALSE(text.contains(u"Próba"_s));
}

TEST_F(BatchPrint, TheExportButtonWritesAndOpensTheFileOrSaysWhy) {
    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath(u"tarvo.ini"_s), QSettings::IniFormat);
    app::Session session;
    invoicing::BatchPrintContext c{session, db(), prompter(), clock_, printing, settings, {}};
    invoicing::BatchPrintPage page(c);
    job();
    page.ONCHANGE_TAB_SHEET();
    QStringList opened;
    // The opener records the path and reports failure, so the page has to say the file cannot be
    // opened.
    page.openFile = [&opened](const QString& path) {
        opened.append(path);
        return false;
    };
    ui::control<QPushButton>(&page, "Button_1")->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFile::exists(opened.first()));
    EXPECT_TRUE(opened.first().endsWith(u".xlsx"_s));
    EXPECT_EQ(prompter().messages(),
              QStringList{u"Az Excel export elkészült, de nem nyitható meg: "_s +
                          QDir::toNativeSeparators(opened.first())});
    // The page chose the file's location, so the test removes the file itself.
    QFile::remove(opened.first());
}

}  // namespace

namespace {

// The batch window fills the print page when its tab is shown, and on closing calls the exit
// callback and shows a single titled reminder.
TEST_F(BatchPrint, TheBatchWindowFillsThePageWhenShownAndRemindsOnClosing) {
    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath(u"tarvo.ini"_s), QSettings::IniFormat);
    app::Session session;
    ui::Navigation navigation;
    int exits = 0;
    invoicing::BatchWindowsContext c{session, db(), prompter(), clock_, navigation, [&exits] {
                                         ++exits;
                                     }};
    c.printing = &printing;
    c.settings = &settings;
    const qint64 j = job();
    // Moves the job to the current month so the page's default period finds it: 4 invoices minus 1
    // printed leaves 3.
    exec(
        u"UPDATE cities_for_invoices SET `year` = ?, `month` = ?, count_invoices = 4, "
        u"count_prn_posta = 1 "
        u"WHERE id = ?",
        {today.year(), today.month(), j});
    invoicing::BatchWindow w(c);
    auto* grid = ui::control<QTableWidget>(&w, "Grid_PRN_src");
    ASSERT_NE(grid, nullptr);
    // Tab 1 is the print page; showing it fills the grid with the job, the separator and the
    // totals row.
    ui::control<QTabWidget>(&w, "Tab_1")->setCurrentIndex(1);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(ui::control<QLabel>(&w, "label_Job_Status")->text(),
              u"Nyomtatandó számlák: 3 darab"_s);
    prompter().clear();
    // Closing with 0 still counts one exit and shows the reminder for the 3 left.
    w.done(0);
    EXPECT_EQ(exits, 1);
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen().first().text, u"Még nyomtatandó számla: 3 darab!"_s);
    EXPECT_EQ(prompter().seen().first().title, u"Figyelem!!!"_s);
}

}  // namespace
