/*
 * Tests the document layer: text widths from the base-font metric tables, alignment applied when
 * text is placed, Code 39 bar layout, PDF bytes checked with the poppler tools, PNG rendering
 * checked against page coordinates, and page breaking by the list cursor. Every test first builds
 * a Document with row-first millimetre coordinates and then inspects its items or its rendered
 * output. The PDF checks need the external pdftotext and pdfinfo tools, which test::popplerOutput
 * runs.
 */
#include "documents/document.h"
#include "documents/list_cursor.h"
#include "documents/metrics.h"
#include "documents/pdf_writer.h"
#include "support/pdf_text.h"
#include "support/qt_printers.h"
#include "ui/document_painter.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTemporaryDir>

using namespace tarvo;
using documents::Align;
using documents::Font;

namespace {
// Widths from the Adobe font metrics of the base fonts (1/1000 of the size).
double mm(double units, double size) {
    // Font units per 1000 times the size give points, and 25.4/72 turns points into millimetres:
    // for three W glyphs at 7 pt, 2832/1000*7 = 19.824 pt, which is about 6.993 mm.
    return units / 1000.0 * size * 25.4 / 72.0;
}
}  // namespace

// Arial is measured with the Helvetica tables and Courier New with the fixed Courier width, so the
// nine accented letters cost 9*600 units, the same as plain ones.
TEST(Metrics, WidthsFollowTheBaseFontsIncludingHungarianLetters) {
    // Helvetica W 944, i 222; Helvetica-Bold W 944, i 278; o double acute 556;
    // Courier is fixed at 600.
    EXPECT_NEAR(documents::textWidth(QStringLiteral("WWW"), Font::arial(7)), mm(3 * 944, 7), 1e-9);
    EXPECT_NEAR(documents::textWidth(QStringLiteral("iii"), Font::arial(10)), mm(3 * 222, 10),
                1e-9);
    EXPECT_NEAR(documents::textWidth(QStringLiteral("iii"), Font::arial(10, true)), mm(3 * 278, 10),
                1e-9);
    EXPECT_NEAR(documents::textWidth(QStringLiteral("őű"), Font::arial(10)), mm(2 * 556, 10), 1e-9);
    EXPECT_NEAR(
        documents::textWidth(QStringLiteral("Árvíztűrő"), Font{QStringLiteral("Courier New"), 12}),
        mm(9 * 600, 12), 1e-9);
    EXPECT_EQ(documents::baseFontName(Font{QStringLiteral("Times New Roman"), 9, true, true}),
              QByteArray("Times-BoldItalic"));
}

// With w about 6.993 mm, right alignment at column 200 puts the left edge at about 193.007, and
// centring at 105 puts it at about 101.503. Text with no alignment keeps its column as the left
// edge.
TEST(Document, AlignmentIsResolvedWithTheSharedMetrics) {
    documents::Document doc(QStringLiteral("Próba"));
    doc.text(20, 200, QStringLiteral("WWW"), Font::arial(7), Align::Right);
    doc.text(25, 105, QStringLiteral("WWW"), Font::arial(7), Align::Center);
    doc.text(30, 20, QStringLiteral("WWW"), Font::arial(7));
    ASSERT_EQ(doc.pageCount(), 1);  // the first item opens the first page
    const auto& items = doc.page(0).items;
    const double w = mm(3 * 944, 7);
    EXPECT_NEAR(std::get<documents::TextItem>(items[0]).left, 200 - w, 1e-9);
    EXPECT_NEAR(std::get<documents::TextItem>(items[1]).left, 105 - w / 2, 1e-9);
    EXPECT_NEAR(std::get<documents::TextItem>(items[2]).left, 20, 1e-9);
}

// The bar offsets are relative to the 60 by 10 box and not to the page, so every bar must lie
// between 0 and the box width and span the full box height.
TEST(Document, Code39BarsFillTheBoxAndBadDataIsRefused) {
    documents::Document doc;
    ASSERT_TRUE(doc.barcode39(100, 20, 60, 10, QStringLiteral("12345")).has_value());
    const auto& code = std::get<documents::BarcodeItem>(doc.page(0).items.at(0));
    // Start, five characters and stop: seven symbols of five bars each.
    EXPECT_EQ(code.bars.size(), 35u);
    for (const documents::Bar& bar : code.bars) {
        EXPECT_GE(bar.left, 0);
        EXPECT_LE(bar.left + bar.width, 60 + 1e-6);
        EXPECT_NEAR(bar.height, 10, 1e-6);
    }
    // Data that cannot be encoded yields an empty optional rather than a partial barcode.
    EXPECT_FALSE(doc.barcode39(0, 0, 10, 10, QStringLiteral("a~b")).has_value());
}

TEST(Pdf, CarriesHungarianTextInfoAndCompressedPages) {
    documents::Document doc(QStringLiteral("Díjtételek"));
    doc.text(20, 20, QStringLiteral("Tűzőgép árvíztűrő ŐŰ"), Font::arial(12));
    doc.line(33, 20, 33, 200);
    doc.box(40, 20, 50, 10);
    doc.newPage();
    doc.text(20, 200, QStringLiteral("2. Oldal"), Font::arial(10), Align::Right);
    ASSERT_TRUE(doc.barcode39(50, 20, 60, 10, QStringLiteral("10001238")).has_value());
    auto& info = doc.info();
    info.author = QStringLiteral("Kovács Éva");
    info.creator = QStringLiteral("Velmar Kft.");
    info.title = QStringLiteral("Díjtételek összesítője: db, ft");
    info.keywords = QStringLiteral("Report, KTV, Internet, Telefon");
    info.created = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 0));

    // The error branch carries a detail text, which is streamed into the assertion message so a
    // failed render explains itself.
    const auto pdf = documents::renderPdf(doc);
    ASSERT_TRUE(pdf.has_value()) << pdf.error().detail.toStdString();
    EXPECT_TRUE(pdf->startsWith("%PDF-"));
    EXPECT_TRUE(pdf->contains("/FlateDecode"));
    EXPECT_TRUE(pdf->contains("/UseOutlines"));

    // Extracting the text with pdftotext and finding the accented string again shows that those
    // letters survive the PDF encoding in a recoverable form.
    const QString text = test::popplerOutput(*pdf, QStringLiteral("pdftotext"));
    EXPECT_TRUE(text.contains(QStringLiteral("Tűzőgép árvíztűrő ŐŰ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2. Oldal")));
    const QString meta = test::popplerOutput(*pdf, QStringLiteral("pdfinfo")).simplified();
    // simplified() folds pdfinfo's line breaks and padding into single spaces, so neighbouring
    // fields can be matched as one run. 595.276 by 841.89 points is 210 by 297 mm.
    for (const char* line :
         {"Title: Díjtételek összesítője: db, ft Keywords: Report, KTV, Internet, Telefon "
          "Author: Kovács Éva Creator: Velmar Kft.",
          "CreationDate: Sun Dec 13 09:30:00 2026", "Pages: 2 Encrypted",
          "Page size: 595.276 x 841.89 pts (A4)"}) {
        EXPECT_TRUE(meta.contains(QString::fromUtf8(line))) << line << "\n" << meta.toStdString();
    }
}

TEST(Pdf, WriteReportsAFolderThatDoesNotExist) {
    documents::Document doc;
    doc.text(10, 10, QStringLiteral("x"));
    // The folder cannot be created, so writing must fail with the user-facing message and not with
    // an empty file.
    const auto written = documents::writePdf(doc, QStringLiteral("/nonexistent-folder/x.pdf"));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, QStringLiteral("A PDF nem jött létre!"));
}

TEST(Painter, PngPlacesItemsWhereThePdfDoes) {
    documents::Document doc;
    doc.line(33, 20, 33, 200, 0.5);
    doc.text(50, 200, QStringLiteral("MMMMMM"), Font::arial(20), Align::Right);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    // At 254 dpi an A4 page is 2100 by 2970 pixels, so the line at row 33 falls on pixel row 330
    // and pixel row 300 lies 3 mm above it.
    ASSERT_TRUE(ui::writePng(doc, 0, path, 254));  // 10 dots per millimetre
    const QImage img(path);
    ASSERT_EQ(img.width(), 2100);
    ASSERT_EQ(img.height(), 2970);
    EXPECT_LT(qGray(img.pixel(1000, 330)), 128);  // on the line
    EXPECT_EQ(qGray(img.pixel(1000, 300)), 255);  // above it
    // The right-aligned text ends at column 200: ink just left of it, none right.
    int lastInk = -1;
    // The baseline in pixels is the text top plus the ascent, times 10. Subtracting 20 pixels
    // samples 2 mm higher, inside the glyph strokes, where M has ink right up to its right edge.
    const int baseline = qRound((50 + documents::ascent(Font::arial(20))) * 10) - 20;
    for (int x = 1500; x < 2100; ++x) {
        if (qGray(img.pixel(x, baseline)) < 128) {
            lastInk = x;
        }
    }
    EXPECT_NEAR(lastInk, 2000, 15);
}

TEST(ListCursor, BreaksAfterARowPastTheLimitAndRepeatsTheHeader) {
    // The report frame: rows from 40 in steps of 5, a new page once a row
    // lies past 270, so the last row of a page is at 275.
    documents::Document doc;
    // The callback receives the new page number and writes the page header. On page 2 it runs
    // before that page's rows, so "Lap: 2" is the first text on it.
    documents::ListCursor cursor(doc, 40, 5, 270, [](documents::Document& d, int page) {
        d.text(20, 200, QStringLiteral("Lap: %1").arg(page), Font::arial(7), Align::Right);
    });
    cursor.start();
    QList<double> rows;
    for (int i = 0; i < 50; ++i) {
        rows.append(cursor.row());
        doc.text(cursor.row(), 20, QString::number(i + 1));
        cursor.LAPDOB();
    }
    // Rows 40 through 275 give 48 rows on page 1, indices 0 to 47, so index 48 starts page 2 at
    // 40. Items 49 and 50 follow at 40 and 45, and the last advance leaves the row at 50.
    EXPECT_EQ(rows.value(47), 275);
    EXPECT_EQ(rows.value(48), 40);
    EXPECT_EQ(cursor.page(), 2);
    EXPECT_EQ(doc.page(1).texts(),
              (QStringList{QStringLiteral("Lap: 2"), QStringLiteral("49"), QStringLiteral("50")}));
    EXPECT_EQ(cursor.row(), 50);
}
