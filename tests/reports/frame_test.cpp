/*
 * Checks Report's page frame. Rows run from 40 in steps of 5 up to 275, and LAPDOB starts a new
 * page and calls the header callback again with its page number. INDEXCSIK reports progress only
 * when the percentage changes. The PDF and XLSX outputs write the pages, document properties and
 * typed cells. A RecordOutput keeps the drawn Document so a test can search its page texts.
 */
#include "reports/report.h"
#include "support/pdf_text.h"
#include "support/zip_member.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tarvo;
using reports::Report;

namespace {

const documents::Font kSmall = documents::Font::arial(7);

// Header callback run once per page with that page's number. It draws at rows 20 and 25, above the
// first row at 40.
void header(documents::Document& d, int page) {
    d.text(20, 200, QStringLiteral("Lap: ") + QString::number(page), kSmall,
           documents::Align::Right);
    d.text(25, 105, QStringLiteral("Árvíztűrő tükörfúrógép"), kSmall, documents::Align::Center);
}

// Rows at the running position, with the list's own page break.
void fill(Report& r, int rows) {
    r.START();
    for (int i = 1; i <= rows; ++i) {
        r.doc().text(r.NSOR(), 20, QStringLiteral("sor %1").arg(i), kSmall);
        r.tableRow({QStringLiteral("sor %1").arg(i), core::Money::fromForint(i * 1000), qint64(i)});
        r.INDEXCSIK(rows, i);
        r.LAPDOB();
    }
    r.tableRow({QStringLiteral("ÖSSZESEN"), core::Money::fromFiller(123456), qint64(rows)},
               reports::RowKind::Total);
}

// Returns -1 when the text is not on the page.
double rowOf(const documents::Page& page, const QString& text) {
    const auto* t = page.findText(text);
    return t ? t->row : -1;
}

}  // namespace

TEST(ReportFrame, RowsRunTo275ThenANewPageWithItsHeaderAt40) {
    reports::RecordOutput out;
    Report r(out, {.title = QStringLiteral("Próba")}, header);
    fill(r, 49);  // 40, 45, ... 275 is 48 rows on page 1
    ASSERT_TRUE(r.finish());
    const documents::Document& doc = out.document();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(rowOf(doc.page(0), QStringLiteral("sor 1")), 40);
    // Row 47 sits at 40 + 46 × 5 = 270, and row 48 at 275, the last row position on a page.
    EXPECT_EQ(rowOf(doc.page(0), QStringLiteral("sor 47")), 270);
    EXPECT_EQ(rowOf(doc.page(0), QStringLiteral("sor 48")), 275);
    EXPECT_EQ(rowOf(doc.page(1), QStringLiteral("sor 49")), 40);
    EXPECT_NE(doc.page(0).findText(QStringLiteral("Lap: 1")), nullptr);
    EXPECT_NE(doc.page(1).findText(QStringLiteral("Lap: 2")), nullptr);
    EXPECT_EQ(doc.page(1).findText(QStringLiteral("Lap: 1")), nullptr);
    // NLAP counts the pages that were started.
    EXPECT_EQ(r.NLAP(), 2);
}

TEST(ReportFrame, AnEmptyRunStillHasItsFirstPageAndHeader) {
    reports::RecordOutput out;
    Report r(out, {.title = QStringLiteral("Üres")}, header);
    // finish without START still gives one page that carries its header.
    ASSERT_TRUE(r.finish());
    ASSERT_EQ(out.document().pageCount(), 1);
    EXPECT_NE(out.document().page(0).findText(QStringLiteral("Lap: 1")), nullptr);
}

TEST(ReportFrame, ProgressIsReportedOnlyWhenThePercentageChanges) {
    reports::RecordOutput out;
    Report r(out, {}, header);
    std::vector<int> seen;
    r.setProgress([&](int p) { seen.push_back(p); });
    r.START();
    // 1000 steps give exactly 100 distinct percentages, from 1 to 100, so a callback fires only
    // when the value changes.
    for (int i = 1; i <= 1000; ++i) {
        r.INDEXCSIK(1000, i);
    }
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen.back(), 100);
    // A zero total gives 1. With a total of 3 and a step of 1, the result is 100 / 3, truncated to
    // 33.
    EXPECT_EQ(reports::progressPercent(0, 0), 1);
    EXPECT_EQ(reports::progressPercent(3, 1), 33);
}

TEST(ReportFrame, PdfIsWrittenPageByPageWithHungarianTextAndProperties) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.pdf"));
    documents::DocumentInfo info;
    info.author = QStringLiteral("Kábel Kft.");
    reports::PdfOutput out(path, info);
    Report r(out, {.title = QStringLiteral("Számlák")}, header);
    // 120 rows at 48 per page take 48 + 48 + 24 rows, so 3 pages, each with its own header.
    fill(r, 120);
    ASSERT_TRUE(r.finish());
    EXPECT_EQ(out.pageCount(), 3);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    const QString text = test::popplerOutput(pdf, QStringLiteral("pdftotext"), {"-layout"});
    EXPECT_EQ(text.count(QStringLiteral("Árvíztűrő tükörfúrógép")), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("Lap: 3")));
    EXPECT_TRUE(text.contains(QStringLiteral("sor 120")));
    const QString info2 = test::popplerOutput(pdf, QStringLiteral("pdfinfo"));
    EXPECT_TRUE(info2.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    EXPECT_TRUE(info2.contains(QRegularExpression(QStringLiteral("Title:\\s+Számlák\\n"))));
    EXPECT_TRUE(info2.contains(QRegularExpression(QStringLiteral("Author:\\s+Kábel Kft\\.\\n"))));
    // Once finish succeeds, no file with the .part suffix remains next to the PDF.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

TEST(ReportFrame, AFailedPdfLeavesNoFileBehind) {
    QTemporaryDir dir;
    // The folder does not exist, so finish fails with a message and leaves no file at the path.
    const QString path = dir.filePath(QStringLiteral("nincs/ilyen/mappa/lista.pdf"));
    reports::PdfOutput out(path);
    Report r(out, {.title = QStringLiteral("Számlák")}, header);
    fill(r, 3);
    const auto done = r.finish();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message, QStringLiteral("A PDF nem jött létre!"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ReportFrame, XlsxHoldsTheRowsWithAmountsAsNumbersAndTheTotalsBold) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.xlsx"));
    reports::XlsxOutput out(path);
    Report r(out, {.title = QStringLiteral("Számlák")}, header);
    // The column names form sheet row 1, the two data rows fill rows 2 and 3, and the total goes
    // in row 4.
    r.setColumns({QStringLiteral("Számlaszám"), QStringLiteral("Bruttó"), QStringLiteral("Db")});
    fill(r, 2);
    ASSERT_TRUE(r.finish());
    const QString sheet = test::zipMember(path, "xl/worksheets/sheet1.xml");
    // Head, two rows, the total row.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>Számlaszám</t>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>sor 2</t>")));
    // An amount is written as a styled number, with 1000 forint giving 1000. A plain count such as
    // C3 gets no style.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"B2\" s=\"\\d+\"><v>1000</v></c>"))
                    .match(sheet)
                    .hasMatch());
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C3\"><v>2</v></c>")));
    // The total: bold, the amount exact to the fillér and still a number.
    const QRegularExpression total(
        QStringLiteral("<c r=\"A4\" s=\"(\\d+)\" t=\"inlineStr\"><is><t>ÖSSZESEN</t></is></c><c "
                       "r=\"B4\" s=\"\\d+\"><v>1234.56</v></c>"));
    EXPECT_TRUE(total.match(sheet).hasMatch()) << qPrintable(sheet);
    // The sheet is named after the report title.
    const QString book = test::zipMember(path, "xl/workbook.xml");
    EXPECT_TRUE(book.contains(QStringLiteral("name=\"Számlák\"")));
}
