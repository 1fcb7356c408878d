/*
 * Tests for the monthly PDF archive. The fixture writes invoices into the test database with
 * writeInvoice. generateMonthlyPdf then gathers the month's invoices from both the live and
 * archive tables and writes one file per town under PDF_SZAMLAK/year/month. The tests read each
 * file back as text and document info through the poppler helpers. They check which invoice
 * numbers land in which file, the progress reports, the result message, and that the printed flags
 * in the tables are left unchanged. They also cover a file that cannot be written and an empty
 * month.
 */
#include "fixture.h"
#include "invoicing/invoice.h"
#include "invoicing/monthly_pdf.h"
#include "support/pdf_text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Returns an empty string when the file cannot be opened; otherwise it passes the file's bytes to
// the pdfinfo tool and returns its output.
QString pdfInfo(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return test::popplerOutput(f.readAll(), u"pdfinfo"_s);
}

class MonthlyPdf : public test::InvoicingFixture {
protected:
    // Writes a one-line invoice with issue, fulfilment and due date all set to the given day.
    // Subscriber 1 gets location 10 and any other subscriber location 20. The new invoice number
    // is returned, or an empty string after a failed write has been reported.
    QString invoice(core::SubscriberId subscriber, QDate issue) {
        invoicing::InvoiceOptions o;
        o.fulfilment = o.issue = o.due = issue;
        invoicing::Line l;
        l.locationId = subscriber.value() == 1 ? 10 : 20;
        l.productId = 1;
        l.text = u"KTV alap"_s;
        l.quantity = core::Quantity::whole(1);
        l.grossUnit = core::Money::fromForint(3000);
        l.vatPercent = 27;
        l.serviceCode = u"61.10.1"_s;
        l.source = u"N"_s;
        const auto w = invoicing::writeInvoice(db(), subscriber, {l}, o);
        EXPECT_TRUE(w) << w.error().message.toStdString();
        return w ? w->number : QString();
    }
    // Request for the fixture's month with output and log folders under the temporary root;
    // workers sets how many run in parallel.
    invoicing::MonthlyRequest request(int workers) {
        invoicing::MonthlyRequest r;
        r.year = month.year();
        r.month = month.month();
        r.stationery.company = invoicing::Company::fromList({u"Velmar Kft."_s, u"Kecskemét"_s, u"1-2-3"_s});
        r.folders = core::DataRoot(root.path(), root.path());
        r.author = u"Velmar Kft."_s;
        r.now = clock_.now();
        r.workers = workers;
        r.server = db().params();
        r.logFolder = root.path();
        return r;
    }
    // Collects the numbers after each "Számlaszám:" in order, dropping a number equal to the one
    // before it, so an invoice whose number repeats consecutively is listed once.
    QStringList numbersIn(const QString& text) {
        QStringList out;
        const auto it = QRegularExpression(u"Számlaszám: (\\d+)"_s).globalMatch(text);
        for (auto i = it; i.hasNext();) {
            const QString n = i.next().captured(1);
            if (out.isEmpty() || out.last() != n) {
                out.append(n);
            }
        }
        return out;
    }

    QTemporaryDir root;
    // December 2025: issue dates are given as offsets from its first day.
    QDate month{2025, 12, 1};
};

}  // namespace

// Path separators and other reserved characters become "_", "..", which is not a usable name,
// becomes "_", and the relative path adds year and zero-padded month folders.
TEST(MonthlyPdfNames, TownNamesBecomeFileNames) {
    EXPECT_EQ(invoicing::townFileName(u"Kecskemét"_s), u"Kecskemét"_s);
    EXPECT_EQ(invoicing::townFileName(u"Buda/Pest\\Óbuda"_s), u"Buda_Pest_Óbuda"_s);
    EXPECT_EQ(invoicing::townFileName(u"a:b*c?d\"e<f>g|h"_s), u"a_b_c_d_e_f_g_h"_s);
    EXPECT_EQ(invoicing::townFileName(u".."_s), u"_"_s);
    EXPECT_EQ(invoicing::monthlyPdfRelativePath(2025, 3, u"Győr"_s), u"2025/03/2025_03_Győr.pdf"_s);
}

TEST_F(MonthlyPdf, OneFilePerTownFromBothLedgersInNumberOrder) {
    // Sets the number counter to 98, so the invoices below are expected to get the numbers 99 to
    // 103.
    exec(u"UPDATE rendszer SET Ertek = '98' WHERE Azonositonev = 'SzamlaSzam'");
    const QString a = invoice(1, month.addDays(4));    // 99
    const QString b = invoice(2, month.addDays(4));    // 100
    const QString c = invoice(1, month.addDays(20));   // 101
    const QString d = invoice(2, month.addDays(31));   // 102, next month
    const QString e = invoice(1, month.addDays(-1));   // 103, month before
    // A December whose rows have already gone to the archive, in part.
    exec(u"INSERT INTO invoices_archive SELECT * FROM invoices WHERE biz = ?", {a});
    exec(u"DELETE FROM invoices WHERE biz = ?", {a});
    exec(u"UPDATE invoices SET varos = 'Buda/Pest' WHERE biz = ?", {b});
    // A payment row of 2000 on December 3 for subscriber 1 is expected to appear as the last
    // payment in that town's file.
    exec(u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, storno) VALUES (1, 'P1', ?, 1, 2000, 'B', ' ')",
         {month.addDays(2)});
    // Snapshot of the printed flags, compared after both runs to show that generating the PDFs
    // marks nothing as printed.
    const QString before = scalar(u"SELECT GROUP_CONCAT(nyomtatva ORDER BY id) FROM invoices");

    // One and two workers must give the same files, counts and final progress.
    for (const int workers : {1, 2}) {
        QList<invoicing::MonthlyProgress> seen;
        const auto r = invoicing::generateMonthlyPdf(db(), request(workers),
                                                     [&](const invoicing::MonthlyProgress& p) { seen.append(p); });
        ASSERT_TRUE(r) << r.error().message.toStdString();
        // Only a, b and c fall in December; d and e lie outside the month.
        EXPECT_EQ(r->written, 3);
        EXPECT_TRUE(r->complete());
        const QString folder = root.filePath(u"PDF_SZAMLAK/2025/12/"_s);
        EXPECT_EQ(r->files, (QStringList{folder + u"2025_12_Buda_Pest.pdf"_s, folder + u"2025_12_Kecskemét.pdf"_s}));
        EXPECT_EQ(invoicing::monthlyResultMessage(*r), u"         3 db számla került PDF állományba."_s);

        const QString kecskemet = test::pdfFileText(folder + u"2025_12_Kecskemét.pdf"_s);
        EXPECT_EQ(numbersIn(kecskemet), (QStringList{a, c}));
        EXPECT_TRUE(kecskemet.contains(u"S z á m l a"_s));
        EXPECT_FALSE(kecskemet.contains(u"Próba"_s));
        EXPECT_TRUE(kecskemet.contains(u"Példányszám: 00. példány/másolat"_s));
        EXPECT_TRUE(kecskemet.contains(u"Utolsó befizetés dátuma: 2025.12.03 Összege: 2 000 Ft"_s)) << kecskemet.toStdString();
        EXPECT_EQ(numbersIn(test::pdfFileText(folder + u"2025_12_Buda_Pest.pdf"_s)), QStringList{b});
        const QString info = pdfInfo(folder + u"2025_12_Kecskemét.pdf"_s);
        EXPECT_TRUE(info.contains(QRegularExpression(u"Title: +Számlák\n"_s))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(u"Subject: +2025_12_Kecskemét\n"_s)));
        EXPECT_TRUE(info.contains(QRegularExpression(u"Author: +Velmar Kft.\n"_s)));
        // Two pages: invoices a and c with one page each.
        EXPECT_TRUE(info.contains(QRegularExpression(u"Pages: +2\n"_s)));

        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.last().townsDone, 2);
        EXPECT_EQ(seen.last().townsTotal, 2);
        EXPECT_EQ(seen.last().invoicesDone, 3);
        EXPECT_EQ(seen.last().invoicesTotal, 3);
    }
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(nyomtatva ORDER BY id) FROM invoices"), before);
    EXPECT_EQ(scalar(u"SELECT SUM(nyomtatva) FROM invoiceheaders"), u"0"_s);
    (void)d;
    (void)e;
}

TEST_F(MonthlyPdf, AFileThatCannotBeWrittenIsListedAndLogged) {
    invoice(1, month.addDays(4));
    const QString b = invoice(2, month.addDays(4));
    exec(u"UPDATE invoices SET varos = 'Buda/Pest' WHERE biz = ?", {b});
    // A folder where the file should be: it cannot be written.
    ASSERT_TRUE(QDir(root.path()).mkpath(u"PDF_SZAMLAK/2025/12/2025_12_Kecskemét.pdf"_s));
    const auto r = invoicing::generateMonthlyPdf(db(), request(2));
    ASSERT_TRUE(r) << r.error().message.toStdString();
    EXPECT_EQ(r->written, 1);
    EXPECT_FALSE(r->complete());
    ASSERT_EQ(r->failed.size(), 1);
    EXPECT_TRUE(r->failed[0].contains(u"2025_12_Kecskemét.pdf"_s)) << r->failed[0].toStdString();
    EXPECT_TRUE(invoicing::monthlyResultMessage(*r).startsWith(
        u"         1 db számla került PDF állományba.\r\nNem készült el:\r\n"_s));
    EXPECT_TRUE(QFile::exists(root.filePath(u"PDF_SZAMLAK/2025/12/2025_12_Buda_Pest.pdf"_s)));
    EXPECT_TRUE(scalar(u"SELECT msg FROM system_events WHERE type = 'error'").contains(u"2025_12_Kecskemét.pdf"_s));

    // A month without invoices writes nothing and says so.
    invoicing::MonthlyRequest empty = request(1);
    // June has no invoices: the result is a success, with a count of 0 and nothing listed as
    // failed.
    empty.month = 6;
    const auto none = invoicing::generateMonthlyPdf(db(), empty);
    ASSERT_TRUE(none);
    EXPECT_EQ(invoicing::monthlyResultMessage(*none), u"         0 db számla került PDF állományba."_s);
}
