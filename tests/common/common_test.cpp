/*
 * Exercises the shared helpers with GoogleTest, mostly as tables of inputs and expected outputs.
 * The areas covered are Luhn-checked payer ids, amounts spelled out in words, net and gross
 * rounding, range sums, text searches, CSV and invoice file reading, clock-driven date texts, and
 * grid printing and export. Two local helpers build Money values from literals and write raw bytes
 * into a temporary directory. The grid print test follows one document from page item positions
 * through to a rendered PDF, so layout numbers and printed text are checked on the same output.
 * Each file-based test owns a QTemporaryDir, which is removed when the test ends.
 */
#include "common/grid_export.h"
#include "common/numbers.h"
#include "common/texts.h"
#include "core/codecs.h"
#include "documents/metrics.h"
#include "documents/pdf_writer.h"
#include "support/database_test.h"
#include "support/pdf_text.h"
#include "support/qt_printers.h"
#include "support/zip_member.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace tarvo;
using namespace tarvo::common;
using core::Money;

namespace {
// Dereferences the parse result unchecked, so every literal passed in must parse. Inputs and
// expected values both go through this parser, so they compare on equal terms.
Money ft(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// Writes the bytes unchanged, with no text-mode translation, so CR LF pairs and Windows-1250 bytes
// reach the reader as given. The QFile closes when f leaves scope, before the path is used.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
}  // namespace

// Each row is checked both ways: the generated check digit and validation of the result. For id
// 123 the payload is 1000123; doubling every second digit from the right gives 6+2+2+0+0+0+2 = 12,
// so the check digit is 8.
TEST(PayerId, LuhnOnATableOfIds) {
    // 7992739871 is the textbook example; the payer ids are 1 + six digits.
    const struct {
        qint64 id;
        const char* payer;
    } ids[] = {{123, "10001238"},
               {0, "10000008"},
               {1, "10000016"},
               {999999, "19999994"},
               {4711, "10047116"}};
    for (const auto& c : ids) {
        EXPECT_EQ(SUBID2LUHN(c.id), QString::fromLatin1(c.payer)) << c.id;
        EXPECT_TRUE(CHECKLUHN(QString::fromLatin1(c.payer))) << c.payer;
    }
    // LUHN appends a check digit to any digit string, not only to payer ids.
    EXPECT_EQ(LUHN(QStringLiteral("7992739871")), QStringLiteral("79927398713"));
    EXPECT_TRUE(CHECKLUHN(QStringLiteral("79927398713")));
    EXPECT_FALSE(CHECKLUHN(QStringLiteral("79927398710")));
    EXPECT_FALSE(CHECKLUHN(QStringLiteral("10001239")));  // last digit changed
    // An empty string is rejected rather than treated as valid.
    EXPECT_FALSE(CHECKLUHN(QString()));
    // The existing last digit is discarded and the check digit is recomputed from the rest, so a
    // wrong check digit 0 comes back as 8.
    EXPECT_EQ(GETNUMFROMLUHN(QStringLiteral("10001230")), QStringLiteral("10001238"));
}

// Zero gives empty text, and a thousands or millions group keeps its hyphen even when nothing
// follows it. Amounts of a billion or more lose the billions, so 3012000005 reads as 12000005 and
// an exact billion reads as empty.
TEST(AmountInWords, TableIncludingEveryExample) {
    const struct {
        qint64 amount;
        const char* words;
    } cases[] = {
        {0, ""},
        {1, "egy"},
        {10, "tiz"},
        {11, "tizenegy"},
        {20, "husz"},
        {22, "huszonkettő"},
        {99, "kilencvenkilenc"},
        {100, "egyszáz"},
        {120, "egyszázhusz"},
        {1000, "egyezer-"},
        {2020, "kettőezer-husz"},
        {12345, "tizenkettőezer-háromszáznegyvenöt"},
        {1000000, "egymillio-"},
        {2000020, "kettőmillio-husz"},
        {999999999,
         "kilencszázkilencvenkilencmillio-kilencszázkilencvenkilencezer-"
         "kilencszázkilencvenkilenc"},
        {1000000000, ""},  // billions are not read
        {3012000005, "tizenkettőmillio-öt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FTKI(c.amount), QString::fromUtf8(c.words)) << c.amount;
    }
}

// The words come back upper-cased over three lines. In these cases the first line runs up to the
// last hyphen, the second holds the rest, and the third stays empty. Zero gives three empty lines.
TEST(AmountInWords, PostalFormSplit) {
    using Lines = std::array<QString, 3>;
    EXPECT_EQ(FTKICSEKK(12345),
              (Lines{QStringLiteral("TIZENKETTŐEZER-"), QStringLiteral("HÁROMSZÁZNEGYVENÖT"), {}}));
    EXPECT_EQ(FTKICSEKK(2000020),
              (Lines{QStringLiteral("KETTŐMILLIO-"), QStringLiteral("HUSZ"), {}}));
    EXPECT_EQ(FTKICSEKK(1201000),
              (Lines{QStringLiteral("EGYMILLIO-KETTŐSZÁZEGYEZER-"), QString(), {}}));
    EXPECT_EQ(FTKICSEKK(0), (Lines{}));
}

// Rounding is to two decimals, half away from zero. 15.50 at 27% is exactly 19.685 and becomes
// 19.69, and the negative input mirrors it to -19.69. 0.50 at 5% is 0.525 and becomes 0.53.
TEST(Money, NetAndGrossRoundHalfAwayFromZero) {
    const struct {
        const char* in;
        int vat;
        const char* gross;
    } brutto[] = {
        {"15.50", 27, "19.69"},  // 19.685 exactly
        {"-15.50", 27, "-19.69"}, {"100", 27, "127"},
        {"0.50", 5, "0.53"},  // 0.525
        {"1000", 0, "1000"},      {"99999999.99", 27, "126999999.99"},
    };
    for (const auto& c : brutto) {
        EXPECT_EQ(BRUTTO(ft(c.in), c.vat), ft(c.gross)) << c.in << " " << c.vat;
    }
    // Net is the gross divided by 1 + vat/100. For example, 1000 / 1.27 = 787.4015 rounds to
    // 787.40.
    const struct {
        const char* in;
        int vat;
        const char* net;
    } netto[] = {
        {"127", 27, "100"},       {"1000", 27, "787.40"},  // 787.4015...
        {"19.69", 27, "15.50"},   {"0.21", 5, "0.20"},
        {"10.50", 5, "10"},       {"0.105", 0, "0.11"},  // parsed half away already
        {"-1000", 27, "-787.40"},
    };
    // The 0.105 row shows that rounding already happens in Money::parse, since 0% leaves the value
    // unchanged.
    for (const auto& c : netto) {
        EXPECT_EQ(NETTO(ft(c.in), c.vat), ft(c.net)) << c.in << " " << c.vat;
    }
}

// Ranges are 1-based and inclusive, and an end past the size is clamped. So 2..3 gives 2.50 + 3 =
// 5.50, a start of 3 alone runs to the end (3 + 4 = 7), and 2..99 gives 9.50.
TEST(Money, SumOfAListOrColumnsOverARange) {
    const QList<Money> list{ft("1"), ft("2.50"), ft("3"), ft("4")};
    EXPECT_EQ(SUMT(list), ft("10.50"));
    EXPECT_EQ(SUMT(list, 2, 3), ft("5.50"));
    EXPECT_EQ(SUMT(list, 3), ft("7"));
    EXPECT_EQ(SUMT(list, 2, 99), ft("9.50"));
    const QList<QList<core::Value>> rows{{QStringLiteral("a"), ft("10"), 1},
                                         {QStringLiteral("b"), ft("20.25"), 2}};
    // With rows, the arguments pick columns and then rows. Column 2 gives 10 + 20.25. Columns 2..3
    // add the integers 1 + 2 for 33.25. Rows 2..2 keep only 20.25 + 2 = 22.25.
    EXPECT_EQ(SUMT(rows, 2), ft("30.25"));
    EXPECT_EQ(SUMT(rows, 2, 3), ft("33.25"));
    EXPECT_EQ(SUMT(rows, 2, 3, 2, 2), ft("22.25"));
}

// An empty text counts as numeric. Any sign, space, decimal point or non-ASCII digit makes the
// check fail.
TEST(Texts, NumericCheckAndSearches) {
    EXPECT_TRUE(NUMERIKUS(QString()));
    EXPECT_TRUE(NUMERIKUS(QStringLiteral("0123")));
    for (const char* bad : {"12a", " 1", "-1", "1.5", "١"}) {
        EXPECT_FALSE(NUMERIKUS(QString::fromUtf8(bad))) << bad;
    }
    EXPECT_EQ(NTRIM(-1234), QStringLiteral("-1234"));
    const QStringList list{QStringLiteral("Alma "), QStringLiteral("Körte"),
                           QStringLiteral("Alma")};
    // Both sides are trimmed before comparing, and the result is the 1-based position of the first
    // match. So " Alma" matches "Alma " at 1 before the exact "Alma" at 3, and 0 means no match.
    EXPECT_EQ(TOMBKER(list, QStringLiteral(" Alma")), 1);
    EXPECT_EQ(TOMBKER(list, QStringLiteral("Szilva")), 0);
    // Values compare across types: the Decimal 250 with scale 2 equals the double 2.5 at position
    // 2. A string element is trimmed before it is compared.
    EXPECT_EQ(TOMBKER(QList<core::Value>{1, core::Decimal{250, 2}, QStringLiteral("x ")},
                      core::Value(2.5)),
              2);
    EXPECT_EQ(
        TOMBKER(QList<core::Value>{1, QStringLiteral("x ")}, core::Value(QStringLiteral("x"))), 2);
    // The search text is trimmed ("Kö" finds "Körte" at 2). Unlike TOMBKER, a miss gives -1 rather
    // than 0.
    EXPECT_EQ(ZS_ASCAN(list, QStringLiteral(" Kö ")), 2);
    EXPECT_EQ(ZS_ASCAN(list, QStringLiteral("Sz")), -1);
}

// Fields are split at every separator with no quote handling, so a quoted "x;y" becomes two fields
// that keep their quote marks. Spaces at the record's ends are trimmed, and a trailing separator
// yields a final empty field.
TEST(Texts, CsvFieldsSplitAtEverySeparator) {
    EXPECT_EQ(EXTRACTCSVRECORD(QStringLiteral("a;;b;")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}));
    EXPECT_EQ(EXTRACTCSVRECORD(QStringLiteral("  \"x;y\";z  ")),
              (QStringList{QStringLiteral("\"x"), QStringLiteral("y\""), QStringLiteral("z")}));
    EXPECT_EQ(EXTRACTCSVRECORD(QStringLiteral("1,2"), QStringLiteral(",")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(Texts, LastCsvRecordOfAFile) {
    QTemporaryDir dir;
    // Header skipped, blank lines ignored, quotes to '#', Windows-1250 read,
    // a last line without a line feed does not count.
    const QString a =
        writeFile(dir, QStringLiteral("a.csv"),
                  "fej;lec\r\n1;\"x\"\r\n\r\n" + core::toCp1250(u"2;'Győr'") + "\r\n3;nincs vége");
    // The result is the last complete line. Single quotes come back as '#', and the bytes are
    // decoded from Windows-1250.
    EXPECT_EQ(IMPORTCSVRECORD(a).value(), QStringLiteral("2;#Győr#"));
    // The 0x1a byte ends reading, so "C" after it is never seen and "B" is the last record.
    const QString b = writeFile(dir, QStringLiteral("b.csv"),
                                "h\nA\nB\n\x1a"
                                "C\n");
    EXPECT_EQ(IMPORTCSVRECORD(b).value(), QStringLiteral("B"));
    // A file with only a header gives an empty record rather than an error.
    const QString c = writeFile(dir, QStringLiteral("c.csv"), "csak fejléc\n");
    EXPECT_EQ(IMPORTCSVRECORD(c).value(), QString());
    // A missing file gives an error, not a value, and the message ends with the path it tried.
    const auto missing = IMPORTCSVRECORD(dir.filePath(QStringLiteral("nincs.csv")));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, QStringLiteral("(1) FILE NYITÁSI HIBA! File: ") +
                                           dir.filePath(QStringLiteral("nincs.csv")));
}

// SZLADUMA reads SZAMLA.TXT in the given directory as Windows-1250 and splits it at CR LF. Here
// the last line counts even without a line feed.
TEST(Texts, InvoiceTextFilesAndLineBreaks) {
    QTemporaryDir dir;
    writeFile(dir, QStringLiteral("SZAMLA.TXT"), core::toCp1250(u"Első sor\r\nMásodik, ű"));
    EXPECT_EQ(SZLADUMA(dir.path()),
              (QStringList{QStringLiteral("Első sor"), QStringLiteral("Második, ű")}));
    // SZLADUMA2 gives an empty list here, where only SZAMLA.TXT exists in the directory.
    EXPECT_TRUE(SZLADUMA2(dir.path()).isEmpty());
    // Trailing blank lines and whitespace are dropped, while leading spaces are kept.
    EXPECT_EQ(NL2BR(QStringLiteral("a\nb\n\n  ")), QStringLiteral("a<br>b"));
    EXPECT_EQ(NL2BR(QStringLiteral(" x\ny")), QStringLiteral(" x<br>y"));
}

// FixedClock stands in for the current time. A null date or empty time falls back to the clock,
// and times come out as HHmmss.
TEST(Dates, TextsFromAnInjectedClock) {
    test::FixedClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 30, 5, 123), Qt::UTC));
    EXPECT_EQ(D2C(QDate(), clock), QStringLiteral("2026-12-31"));
    EXPECT_EQ(D2C(QDate(2024, 2, 9), clock), QStringLiteral("2024-02-09"));
    EXPECT_EQ(T2C(QString(), clock), QStringLiteral("233005"));
    EXPECT_EQ(T2C(QStringLiteral("08:15:00"), clock), QStringLiteral("081500"));
    // One hour later is the next day and the next year.
    EXPECT_EQ(TIMESTAMP(1, clock), QStringLiteral("2027-01-01T00:30:05.123Z"));
    EXPECT_EQ(TIMESTAMP(0, clock), QStringLiteral("2026-12-31T23:30:05.123Z"));
    // A local clock east of Greenwich is turned into UTC first.
    clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 10), QTimeZone(3600)));
    EXPECT_EQ(TIMESTAMP(0, clock), QStringLiteral("2026-12-31T23:10:00.000Z"));
    EXPECT_EQ(TIMESTAMP(-24, clock), QStringLiteral("2026-12-30T23:10:00.000Z"));
    EXPECT_EQ(GMT(clock), QDateTime(QDate(2026, 12, 31), QTime(23, 10), Qt::UTC));
    // "S" gives the first of the month at midnight, and "E" gives the month's last day at noon,
    // which is the 29th for a February in a leap year. An empty kind gives the same as "E".
    EXPECT_EQ(XMLDATE(QDate(2024, 2, 15), QStringLiteral("S")),
              QStringLiteral("2024-02-01T00:00:00Z"));
    EXPECT_EQ(XMLDATE(QDate(2024, 2, 15), QStringLiteral("E")),
              QStringLiteral("2024-02-29T12:00:00Z"));
    EXPECT_EQ(XMLDATE(QDate(2026, 12, 1), QString()), QStringLiteral("2026-12-31T12:00:00Z"));
}

namespace {

// Rows are numbered from 1. The first cell is replaced with "WWW" so that column 1's width is set
// by it rather than by the longest number.
GridCells sampleGrid(int rows) {
    GridCells g;
    g.headers = {QStringLiteral("Id"), QStringLiteral("Név"), QStringLiteral("Összeg")};
    for (int i = 1; i <= rows; ++i) {
        g.rows.append({QString::number(i), QStringLiteral("Előfizető %1 Győrből").arg(i),
                       QStringLiteral("%1 Ft").arg(i * 100)});
    }
    g.rows[0][0] = QStringLiteral("WWW");  // the widest text of column 1
    return g;
}

// Measures text in Arial 7 pt, the grid's body font, in the units gridColumnPositions uses.
double width7(const QString& text) {
    return documents::textWidth(text, documents::Font::arial(7));
}

}  // namespace

// Rows sit at 35, 40, … 280, which makes (280 - 35) / 5 + 1 = 50 rows a page. 120 rows therefore
// fill pages of 50, 50 and 20, and the last row lands at 35 + 19 × 5 = 130.
TEST(GridPrint, LongGridRunsOverPagesWithHeadersAndClosingCount) {
    const GridCells grid = sampleGrid(120);
    const documents::Document doc =
        gridDocument(grid, QStringLiteral("Előfizetők"), QStringLiteral("Orsel Tarvo 3.8.6"),
                     QStringLiteral("2026-12-13 09:30:00"));
    // Rows at 35, 40, ... 280: fifty to a page.
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(doc.jobName(), QStringLiteral("Előfizetők"));

    // Column 1 at 20; column 2 after "WWW" (3 × 944/1000 × 7 pt) and 5 mm.
    const double col2 = 20 + 3 * 944 / 1000.0 * 7 * 25.4 / 72 + 5;
    // Column 3 starts after the widest column-2 text plus the same 5 mm gap.
    double widest2 = 0;
    for (const QStringList& r : grid.rows) {
        widest2 = std::max(widest2, width7(r[1]));
    }
    EXPECT_EQ(gridColumnPositions(grid), (QList<double>{20, col2, col2 + widest2 + 5}));

    // Every page repeats the heading block: program text at 20/20, a right-aligned page number at
    // 200, a bold centred title, the date in 7 pt, the column headings at row 30 and a rule at row
    // 33.
    for (int p = 0; p < 3; ++p) {
        const documents::Page& page = doc.page(p);
        const auto* prog = page.findText(QStringLiteral("Orsel Tarvo 3.8.6"));
        ASSERT_NE(prog, nullptr);
        EXPECT_EQ(prog->row, 20);
        EXPECT_EQ(prog->column, 20);
        const auto* number = page.findText(QStringLiteral("%1. Oldal").arg(p + 1));
        ASSERT_NE(number, nullptr) << p;
        EXPECT_EQ(number->align, documents::Align::Right);
        EXPECT_EQ(number->column, 200);
        const auto* title = page.findText(QStringLiteral("Előfizetők"));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->font.bold);
        EXPECT_EQ(title->align, documents::Align::Center);
        EXPECT_EQ(title->row, 25);
        EXPECT_EQ(title->column, 105);
        const auto* when = page.findText(QStringLiteral("2026-12-13 09:30:00"));
        ASSERT_NE(when, nullptr);
        EXPECT_EQ(when->font.size, 7);
        EXPECT_EQ(when->column, 200);
        const auto* head = page.findText(QStringLiteral("Összeg"));
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->row, 30);
        EXPECT_DOUBLE_EQ(head->column, col2 + widest2 + 5);
        // The index 7 relies on the order in which gridDocument adds each page's heading items.
        const auto& rule = std::get<documents::LineItem>(page.items.at(7));
        EXPECT_EQ((std::array{rule.row1, rule.column1, rule.row2, rule.column2, rule.width}),
                  (std::array{33.0, 20.0, 33.0, 200.0, 0.1}));
    }
    // Row 51 opens page 2 at row 35; row 50 closes page 1 at row 280.
    EXPECT_EQ(doc.page(0).findText(QStringLiteral("50"))->row, 280);
    EXPECT_EQ(doc.page(1).findText(QStringLiteral("51"))->row, 35);
    EXPECT_EQ(doc.page(1).findText(QStringLiteral("Előfizető 51 Győrből"))->column, col2);
    EXPECT_EQ(doc.page(1).findText(QStringLiteral("100"))->row, 280);
    EXPECT_EQ(doc.page(2).findText(QStringLiteral("120"))->row, 130);
    // After the last row: a line at the current row and the count 2 mm below.
    const documents::Page& last = doc.page(2);
    // The count is padded to a fixed width, so the number of spaces depends on its digits. Its row
    // is 137: the next row after 130 is 135, where the closing line goes, plus 2 mm.
    const auto* count = last.findText(QStringLiteral("Tételszám:         120"));
    ASSERT_NE(count, nullptr) << last.texts().join(u'|').toStdString();
    EXPECT_EQ(count->row, 137);
    EXPECT_EQ(count->column, 20);
    EXPECT_EQ(count->font.size, 7);
    // The closing line is the second-to-last item on the last page, placed just before the count
    // text.
    const auto& closing = std::get<documents::LineItem>(last.items.at(last.items.size() - 2));
    EXPECT_EQ((std::array{closing.row1, closing.column1, closing.column2}),
              (std::array{135.0, 20.0, 200.0}));

    // pdftotext separates pages with form feeds. This checks that the page numbers and the count
    // also appear in the rendered text, and that the count is only on the last page.
    const auto pdf = documents::renderPdf(doc);
    ASSERT_TRUE(pdf.has_value());
    const QString text = test::popplerOutput(*pdf, QStringLiteral("pdftotext"));
    const QStringList pages = text.split(u'\f');
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1. Oldal")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("2. Oldal")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("3. Oldal")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Előfizető 51 Győrből")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Tételszám:")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Tételszám:")));
}

// Fifty rows fill page 1 through row 280, so the closing line and count move to a new page. That
// page still has its heading block, the line at 35 and the count at 37.
TEST(GridPrint, AFullLastPageSendsTheCountToAFreshPage) {
    const documents::Document doc =
        gridDocument(sampleGrid(50), QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("D"));
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.page(1).findText(QStringLiteral("Tételszám:          50"))->row, 37);
    EXPECT_EQ(doc.page(1).findText(QStringLiteral("2. Oldal"))->row, 20);
}

// With these options no header row is written, so data starts at A1 and ends at B2. In the sheet
// name, ": [" becomes three spaces and the closing bracket goes away.
TEST(GridExport, XlsxHoldsEveryCellAsShown) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xlsx"));
    GridCells grid;
    grid.headers = {QStringLiteral("Id"), QStringLiteral("Név")};
    grid.rows = {{QStringLiteral("1"), QStringLiteral("Kovács Ödön")},
                 {QStringLiteral("2"), QStringLiteral("Tűzőgép Kft.")}};
    ASSERT_TRUE(
        writeXlsx(path, grid, {QStringLiteral("Előfizetők: [lista]"), false, true}).has_value());
    const QString book = test::zipMember(path, "xl/workbook.xml");
    EXPECT_TRUE(book.contains(QStringLiteral("name=\"Előfizetők   lista\""))) << book.toStdString();
    const QString strings = test::zipMember(path, "xl/sharedStrings.xml");
    const QString sheet = test::zipMember(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>Kovács Ödön</t>")));
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>Tűzőgép Kft.</t>")));
    EXPECT_FALSE(strings.contains(QStringLiteral("<t>Név</t>")));  // no header row
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A1\" t=\"s\">")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B2\" t=\"s\">")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"A3\"")));
    // The column width is matched as an exact string.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<col min=\"2\" max=\"2\" width=\"14.7109375\"")))
        << sheet.toStdString();

    // A path in a directory that does not exist fails with a generic message rather than the path.
    const auto bad = writeXlsx(dir.filePath(QStringLiteral("nincs/b.xlsx")), grid, {});
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message, QStringLiteral("Hiba történt!"));
}

// '/' in the title becomes '_', and the clock's time is appended. An existing file with that name
// gets a "_2" suffix instead of being overwritten.
TEST(GridExport, FileNamesNeverReplaceAnEarlierExport) {
    QTemporaryDir dir;
    test::FixedClock clock;
    const QString first = exportFileName(dir.path(), QStringLiteral("Számlák/2026"), clock);
    EXPECT_EQ(first, dir.filePath(QStringLiteral("Számlák_2026_20261213_093000.xlsx")));
    // Creating the first file is what makes the second call choose the suffixed name.
    QFile(first).open(QIODevice::WriteOnly);
    EXPECT_EQ(exportFileName(dir.path(), QStringLiteral("Számlák/2026"), clock),
              dir.filePath(QStringLiteral("Számlák_2026_20261213_093000_2.xlsx")));
}
