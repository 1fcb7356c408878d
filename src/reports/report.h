#pragma once

// The frame every printed list stands on: a page header on each page (FEJ),
// rows at a running position with an automatic page break (NSOR, NLAP,
// LAPDOB), the progress bar (INDEXCSIK), and where the result goes: the
// print preview, a PDF file or an .xlsx workbook.
//
// How a report uses it:
//
//     reports::PreviewOutput out(printing, printerName);       // or PdfOutput / XlsxOutput
//     reports::Report report(out, {.title = u"Számlák"_s},     // firstRow 40, step 5, break 270
//                            [&](documents::Document& d, int page) { /* FEJ */ });
//     report.setProgress([&](int percent) { bar->setValue(percent); });
//     report.setColumns({u"Számlaszám"_s, u"Bruttó"_s});     // the table's head (.xlsx)
//     report.START();                                          // page 1 and its header
//     for (each row) {
//         report.doc().text(report.NSOR(), 20, ...);           // lay the row out
//         report.tableRow({biz, gross});                       // the same row as table cells
//         report.INDEXCSIK(total, current);
//         report.LAPDOB();
//     }
//     report.tableRow({u"ÖSSZESEN"_s, sum}, reports::RowKind::Total);
//     core::Result<void> done = report.finish();               // preview shown / file written
//
// Pages are handed to the output as soon as the next one starts, so a PDF or
// .xlsx of any length keeps one page in memory; only the preview keeps them
// all. Amounts go into tables as Money (numbers in the workbook, never text).
// Reports read their rows in key-ordered chunks (readChunks in chunks.h) and
// lay each chunk out before reading the next.

#include "core/money.h"
#include "core/result.h"
#include "documents/document.h"
#include "documents/list_cursor.h"
#include "documents/print_service.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tarvo::reports {

// A table cell: text, an amount (a number in the workbook), a whole number
// or a date.
using Cell = std::variant<std::monostate, QString, core::Money, qint64, QDate>;
using Cells = std::vector<Cell>;

enum class RowKind { Detail, Total };

// Where a run goes. The frame calls page() for every finished page, table
// calls for the table form, and finish() once at the end with the document
// (holding the last page, or all pages when keepsPages()).
class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    // True when the whole document is needed at the end (preview, tests).
    virtual bool keepsPages() const { return false; }
    virtual core::Result<void> begin(const documents::Document& document) {
        (void)document;
        return {};
    }
    virtual core::Result<void> page(const documents::Page& page) {
        (void)page;
        return {};
    }
    virtual core::Result<void> columns(const QStringList& headers) {
        (void)headers;
        return {};
    }
    virtual core::Result<void> row(const Cells& cells, RowKind kind) {
        (void)cells;
        (void)kind;
        return {};
    }
    virtual core::Result<void> finish(documents::Document& document) = 0;
};

// The print preview of the chosen printer (NYOMTATOVAL); an empty printer
// name is the system's default, so a machine without printers still shows it.
class PreviewOutput : public ReportOutput {
public:
    PreviewOutput(documents::PrintService& printing, QString printer)
        : printing_(printing), printer_(std::move(printer)) {}
    bool keepsPages() const override { return true; }
    core::Result<void> finish(documents::Document& document) override;

private:
    documents::PrintService& printing_;
    QString printer_;
};

// Keeps the whole document and the table rows (tests, callers that render
// the result themselves).
class RecordOutput : public ReportOutput {
public:
    bool keepsPages() const override { return true; }
    core::Result<void> columns(const QStringList& headers) override;
    core::Result<void> row(const Cells& cells, RowKind kind) override;
    core::Result<void> finish(documents::Document& document) override;

    const documents::Document& document() const { return document_; }
    const QStringList& headers() const { return headers_; }
    const std::vector<std::pair<Cells, RowKind>>& rows() const { return rows_; }

private:
    documents::Document document_;
    QStringList headers_;
    std::vector<std::pair<Cells, RowKind>> rows_;
};

// A PDF file written page by page (libharu); the file appears only when the
// whole run succeeded.
class PdfOutput : public ReportOutput {
public:
    explicit PdfOutput(QString path, documents::DocumentInfo info = {});
    ~PdfOutput() override;
    core::Result<void> begin(const documents::Document& document) override;
    core::Result<void> page(const documents::Page& page) override;
    core::Result<void> finish(documents::Document& document) override;
    int pageCount() const { return pages_; }

private:
    QString path_;
    documents::DocumentInfo info_;
    struct Stream;
    std::unique_ptr<Stream> stream_;
    int pages_ = 0;
};

// An .xlsx of the table rows (libxlsxwriter in constant-memory mode: rows go
// to disk as they come). Amounts are numbers in the "# ##0" format, totals
// bold. The file appears only when the whole run succeeded.
class XlsxOutput : public ReportOutput {
public:
    explicit XlsxOutput(QString path, QString sheetName = {});
    ~XlsxOutput() override;
    core::Result<void> begin(const documents::Document& document) override;
    core::Result<void> columns(const QStringList& headers) override;
    core::Result<void> row(const Cells& cells, RowKind kind) override;
    core::Result<void> finish(documents::Document& document) override;

private:
    QString path_;
    QString sheetName_;
    struct Book;
    std::unique_ptr<Book> book_;
};

// The page geometry of a list: rows from firstRow in steps of step, a new
// page after a row printed below breakAfter (a row at 270 is followed by one
// at 275, the next starts a new page at 40).
struct ReportSetup {
    QString title;  // LISTANEV, also the print job name
    double firstRow = 40;
    double step = 5;
    double breakAfter = 270;
    documents::Orientation orientation = documents::Orientation::Portrait;
    documents::DocumentInfo info;
};

class Report {
public:
    using Header = std::function<void(documents::Document&, int page)>;  // FEJ

    Report(ReportOutput& output, ReportSetup setup, Header header);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // INDEXCSIK's target: called with 1..100, only when the value changes.
    void setProgress(std::function<void(int percent)> progress) { progress_ = std::move(progress); }
    // The head of the table form (.xlsx).
    void setColumns(const QStringList& headers);

    // Opens page 1 and prints its header.
    void START();
    // The page being filled; texts go onto it at NSOR().
    documents::Document& doc() { return document_; }
    double NSOR() const { return cursor_.row(); }
    int NLAP() const { return cursor_.page(); }
    // After a printed row: the next row, or a new page with its header.
    void LAPDOB() { cursor_.LAPDOB(); }
    // Moves down without a page check (sub-rows, gaps).
    void skip(double millimetres) { cursor_.skip(millimetres); }
    // Ends the page and starts the next one with its header.
    void newPage();
    // current of total rows done, as a percentage from 1 to 100.
    void INDEXCSIK(qint64 total, qint64 current);
    void tableRow(const Cells& cells, RowKind kind = RowKind::Detail);

    // Hands the rest to the output. The first failure of the run (a page
    // that could not be written, a full disk) is reported here.
    core::Result<void> finish();
    const ReportSetup& setup() const { return setup_; }

private:
    void flushPages();
    void note(core::Result<void> r);

    ReportOutput& output_;
    ReportSetup setup_;
    Header header_;
    documents::Document document_;
    documents::ListCursor cursor_;
    std::function<void(int)> progress_;
    QStringList columns_;
    int percent_ = 0;
    std::optional<core::Error> failure_;
    bool started_ = false;
};

// INDEXCSIK's arithmetic: current ÷ total × 100 within the bar's 1..100.
int progressPercent(qint64 total, qint64 current);

}  // namespace tarvo::reports
