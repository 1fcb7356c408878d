/*
 * Lays out a grid's headers and rows either as a paged printable document or as an .xlsx sheet,
 * and picks unused export file names. gridColumnPositions measures texts to place columns;
 * gridDocument uses those positions and a ListCursor whose header callback repeats the page
 * heading; printGrid feeds that document to the print preview. writeXlsx writes the same cells
 * through libxlsxwriter, tracking each column's longest text to set widths.
 */
#include "common/grid_export.h"

#include "core/formats.h"
#include "documents/list_cursor.h"
#include "documents/metrics.h"

#include <xlsxwriter.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tarvo::common {

// Rows may be ragged, so the count is the longest of the header list and every row; shorter rows
// read as empty through value(c).
int GridCells::columnCount() const {
    qsizetype n = headers.size();
    for (const QStringList& row : rows) {
        n = std::max(n, row.size());
    }
    return static_cast<int>(n);
}

namespace {

const documents::Font kCellFont = documents::Font::arial(7);
const documents::Font kHeadFont = documents::Font::arial(10);
const documents::Font kTitleFont = documents::Font::arial(10, true);

constexpr double kFirstRow = 35;
constexpr double kRowStep = 5;
constexpr double kLastRow = 280;

}  // namespace

// Each column starts at the previous start plus its widest measured text plus 5; e.g. if column
// 0's widest text measures 12, column 1 starts at 20 + 12 + 5 = 37.
QList<double> gridColumnPositions(const GridCells& cells) {
    const int columns = cells.columnCount();
    QList<double> positions;
    double at = 20;
    for (int c = 0; c < columns; ++c) {
        positions.append(at);
        // The header counts too, or a long header would run into the next one.
        double widest = documents::textWidth(cells.headers.value(c), kCellFont);
        for (const QStringList& row : cells.rows) {
            widest = std::max(widest, documents::textWidth(row.value(c), kCellFont));
        }
        at += widest + 5;
    }
    return positions;
}

documents::Document gridDocument(const GridCells& cells, const QString& title,
                                 const QString& programName, const QString& dateTime) {
    using documents::Align;
    // Texts are placed as (row, column) pairs: the page heading sits at rows 20 and 25, the
    // headers at 30, and the rule under them at 33, just above the first data row at 35.
    documents::Document doc(title);
    const QList<double> columns = gridColumnPositions(cells);
    // A row printed past 275 is the page's last: the next would pass 280.
    documents::ListCursor cursor(
        doc, kFirstRow, kRowStep, kLastRow - kRowStep, [&](documents::Document& d, int page) {
            d.text(20, 20, programName, kHeadFont);
            d.text(20, 200, QString::number(page) + QStringLiteral(". Oldal"), kHeadFont,
                   Align::Right);
            d.text(25, 105, title, kTitleFont, Align::Center);
            d.text(25, 200, dateTime, kCellFont, Align::Right);
            for (qsizetype c = 0; c < columns.size(); ++c) {
                d.text(30, columns[c], cells.headers.value(c), kCellFont);
            }
            d.line(33, 20, 33, 200, 0.1);
        });
    cursor.start();
    // Empty cells are skipped, not drawn; the cursor moves on once per row, so every row takes one
    // 5-unit step.
    for (const QStringList& cellsOfRow : cells.rows) {
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QString text = cellsOfRow.value(c);
            if (!text.isEmpty()) {
                doc.text(cursor.row(), columns[c], text, kCellFont);
            }
        }
        cursor.LAPDOB();
    }
    // The closing rule and the item count go at the cursor's row after the last data row; the
    // count is the number of data rows, not including the header.
    doc.line(cursor.row(), 20, cursor.row(), 200, 0.1);
    doc.text(cursor.row() + 2, 20,
             QStringLiteral("Tételszám: ") + core::formatAmount(cells.rows.size()), kCellFont);
    return doc;
}

void printGrid(documents::PrintService& printing, const GridCells& cells, const QString& title,
               const QString& programName, const core::Clock& clock) {
    const auto printer = printing.choosePrinter(title);
    if (!printer) {
        return;
    }
    printing.preview(gridDocument(cells, title, programName, core::DATETIME(clock)), *printer);
}

namespace {

// Sheet names: at most 31 characters, none of []:*?/\ .
QString sheetName(const QString& wanted) {
    // Each forbidden character becomes a space before trimming and cutting to 31, e.g. "Lista:
    // A/B" becomes "Lista  A B"; a name left empty falls back to "Munka1".
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    QString name = wanted;
    name.replace(bad, QStringLiteral(" "));
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Munka1") : name;
}

}  // namespace

core::Result<void> writeXlsx(const QString& path, const GridCells& cells,
                             const XlsxOptions& options) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(file.constData());
    if (!book) {
        return core::fail(QStringLiteral("Hiba történt!"), path);
    }
    const QByteArray name = sheetName(options.sheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
    // The workbook is closed before returning so it is not left open when the sheet cannot be
    // added.
    if (!sheet) {
        workbook_close(book);
        return core::fail(QStringLiteral("Hiba történt!"), path + QStringLiteral(": munkalap"));
    }
    const int columns = cells.columnCount();
    // Widths are counted in QString characters, and the header row only counts when it is written.
    QList<qsizetype> widest(columns, 0);
    lxw_row_t at = 0;
    const auto put = [&](const QStringList& row) {
        for (int c = 0; c < columns; ++c) {
            const QString text = row.value(c);
            widest[c] = std::max(widest[c], text.size());
            if (!text.isEmpty()) {
                worksheet_write_string(sheet, at, static_cast<lxw_col_t>(c),
                                       text.toUtf8().constData(), nullptr);
            }
        }
        ++at;
    };
    if (options.withHeaders) {
        put(cells.headers);
    }
    for (const QStringList& row : cells.rows) {
        put(row);
    }
    for (int c = 0; c < columns; ++c) {
        // Width is the longest text (at least 4) plus 2, e.g. 10 characters gives 12 and 2
        // characters gives 6; without fitAllColumns only column index 1 is set.
        if (options.fitAllColumns || c == 1) {
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 static_cast<double>(std::max<qsizetype>(widest[c], 4)) + 2,
                                 nullptr);
        }
    }
    // libxlsxwriter writes the file on close, so write errors surface here and are reported with
    // the library's own error text.
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR) {
        return core::fail(QStringLiteral("Hiba történt!"),
                          path + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(rc)));
    }
    return {};
}

QString exportFileName(const QString& folder, const QString& stem, const core::Clock& clock) {
    // Unicode mode lets \w keep accented letters; every run of other characters except hyphens
    // becomes one underscore, e.g. "a b/c" becomes "a_b_c".
    static const QRegularExpression unsafe(QStringLiteral("[^\\w\\-]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString base = stem;
    base.replace(unsafe, QStringLiteral("_"));
    if (base.isEmpty()) {
        base = QStringLiteral("export");
    }
    base += clock.now().toString(u"_yyyyMMdd_HHmmss");
    QString path = QDir(folder).filePath(base + QStringLiteral(".xlsx"));
    // When the timestamped name exists, suffixes _2, _3 and so on are tried until a free name is
    // found.
    for (int n = 2; QFile::exists(path); ++n) {
        path = QDir(folder).filePath(base + QStringLiteral("_%1.xlsx").arg(n));
    }
    return path;
}

}  // namespace tarvo::common
