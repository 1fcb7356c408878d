/*
 * Implements the report frame and its outputs. Report lays rows out through a ListCursor whose
 * page-break callback first hands finished pages to the output and then draws the header on the
 * new page, while table rows go straight to the output. Every output call's result passes through
 * note(), which keeps the first error, and finish() returns that error instead of finishing the
 * output. PdfOutput streams pages into a PDF; XlsxOutput writes rows into a ".part" workbook and
 * renames it onto the target only after a clean close.
 */
#include "reports/report.h"

#include "documents/pdf_writer.h"

#include <xlsxwriter.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarvo::reports {

// A non-positive total gives 1, which avoids dividing by zero. Otherwise the integer percent is
// clamped: total 3 and current 1 give 33, current 0 gives 1, and current 5 gives 100.
int progressPercent(qint64 total, qint64 current) {
    if (total <= 0) {
        return 1;
    }
    const qint64 p = current * 100 / total;
    return static_cast<int>(std::clamp<qint64>(p, 1, 100));
}

// ---- the frame

Report::Report(ReportOutput& output, ReportSetup setup, Header header)
    : output_(output),
      setup_(std::move(setup)),
      header_(std::move(header)),
      document_(setup_.title, setup_.orientation),
      cursor_(document_, setup_.firstRow, setup_.step, setup_.breakAfter,
              [this](documents::Document& d, int page) {
                  // Pages finished so far go to the output before the header is drawn onto the new
                  // page.
                  flushPages();
                  if (header_) {
                      header_(d, page);
                  }
              }) {
    document_.info() = setup_.info;
}

Report::~Report() = default;

void Report::setColumns(const QStringList& headers) {
    // Before START the head is only held; START sends it right after begin(), so the output always
    // sees begin first.
    if (started_) {
        note(output_.columns(headers));
    } else {
        columns_ = headers;
    }
}

void Report::START() {
    // Repeat calls do nothing. finish() calls START too, so even a report with no rows begins its
    // output and gets page 1 with its header.
    if (!started_) {
        started_ = true;
        note(output_.begin(document_));
        if (!columns_.isEmpty()) {
            note(output_.columns(columns_));
        }
        cursor_.start();
    }
}

void Report::newPage() {
    // The cursor breaks the page once its row lies past the limit.
    cursor_.skip(setup_.breakAfter + 1 - cursor_.row());
    // With breakAfter 270 and the row at 250, the skip moves 21 to row 271. That is past the
    // limit, so this LAPDOB starts a new page and draws its header.
    cursor_.LAPDOB();
}

void Report::INDEXCSIK(qint64 total, qint64 current) {
    const int p = progressPercent(total, current);
    // percent_ starts at 0 and p is never below 1, so the first call always reaches the callback.
    if (p != percent_) {
        percent_ = p;
        if (progress_) {
            progress_(p);
        }
    }
}

void Report::tableRow(const Cells& cells, RowKind kind) {
    note(output_.row(cells, kind));
}

void Report::flushPages() {
    // Preview and record outputs get every page at once through finish(), so nothing is taken from
    // the document here.
    if (output_.keepsPages()) {
        return;
    }
    for (const documents::Page& page : document_.takeFinishedPages()) {
        note(output_.page(page));
    }
}

void Report::note(core::Result<void> r) {
    // Later failures are dropped, and the run keeps calling the output so the layout still
    // completes.
    if (!r && !failure_) {
        failure_ = r.error();
    }
}

core::Result<void> Report::finish() {
    START();
    // Pages finished since the last break are sent here. The page being filled stays in the
    // document for the output's finish().
    flushPages();
    if (failure_) {
        return std::unexpected(*failure_);
    }
    return output_.finish(document_);
}

// ---- outputs

core::Result<void> PreviewOutput::finish(documents::Document& document) {
    // The preview has no failure path here, so finish always succeeds.
    printing_.preview(document, printer_);
    return {};
}

core::Result<void> RecordOutput::columns(const QStringList& headers) {
    headers_ = headers;
    return {};
}

core::Result<void> RecordOutput::row(const Cells& cells, RowKind kind) {
    rows_.emplace_back(cells, kind);
    return {};
}

core::Result<void> RecordOutput::finish(documents::Document& document) {
    // The document is moved in, which leaves the Report's own document moved-from.
    document_ = std::move(document);
    return {};
}

struct PdfOutput::Stream {
    Stream(const QString& job, documents::Orientation o, const documents::DocumentInfo& info)
        : pdf(job, o, info) {}
    documents::PdfStream pdf;
};

PdfOutput::PdfOutput(QString path, documents::DocumentInfo info)
    : path_(std::move(path)), info_(std::move(info)) {}

PdfOutput::~PdfOutput() = default;

core::Result<void> PdfOutput::begin(const documents::Document& document) {
    documents::DocumentInfo info = info_;
    // With no title given, the PDF takes the print job's name.
    if (info.title.isEmpty()) {
        info.title = document.jobName();
    }
    stream_ = std::make_unique<Stream>(document.jobName(), document.orientation(), info);
    return {};
}

core::Result<void> PdfOutput::page(const documents::Page& page) {
    if (!stream_) {
        // Pages that arrive before begin() cannot be written and fail the run.
        return core::fail(QStringLiteral("A PDF nem jött létre!"), QStringLiteral("no stream"));
    }
    ++pages_;
    return stream_->pdf.addPage(page);
}

core::Result<void> PdfOutput::finish(documents::Document& document) {
    if (!stream_) {
        // finish() without begin() opens the stream itself, then adds the pages still held in the
        // document.
        begin(document);
    }
    for (const documents::Page& page : document.pages()) {
        if (auto added = this->page(page); !added) {
            return added;
        }
    }
    return stream_->pdf.save(path_);
}

// ---- workbook

namespace {

QString sheetTitle(const QString& wanted) {
    // Characters that sheet names may not contain become spaces, and names are cut to 31
    // characters. For example, "A/B" becomes "A B", and a name that is all spaces becomes
    // "Munka1".
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    QString name = wanted;
    name.replace(bad, QStringLiteral(" "));
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Munka1") : name;
}

}  // namespace

struct XlsxOutput::Book {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* amount = nullptr;
    lxw_format* date = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* boldAmount = nullptr;
    lxw_row_t next = 0;
    QString part;

    // The workbook is still open only when finish() did not close it. Closing it here and deleting
    // the part file leaves no half-written workbook behind.
    ~Book() {
        if (book) {
            workbook_close(book);
            QFile::remove(part);
        }
    }
};

XlsxOutput::XlsxOutput(QString path, QString sheetName)
    : path_(std::move(path)), sheetName_(std::move(sheetName)) {}

XlsxOutput::~XlsxOutput() = default;

core::Result<void> XlsxOutput::begin(const documents::Document& document) {
    book_ = std::make_unique<Book>();
    book_->part = path_ + QStringLiteral(".part");
    // Rows go to "<path>.part"; any part file left over from an earlier run is removed first.
    QFile::remove(book_->part);
    const QByteArray file = QFile::encodeName(book_->part);
    // Constant-memory mode spills rows to temporary files, which are placed in the target's
    // directory.
    const QByteArray tmp = QFile::encodeName(QFileInfo(path_).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    book_->book = workbook_new_opt(file.constData(), &options);
    if (!book_->book) {
        return core::fail(QStringLiteral("Az Excel fájl nem jött létre!"), path_);
    }
    const QByteArray name =
        sheetTitle(sheetName_.isEmpty() ? document.jobName() : sheetName_).toUtf8();
    book_->sheet = workbook_add_worksheet(book_->book, name.constData());
    book_->amount = workbook_add_format(book_->book);
    format_set_num_format(book_->amount, "# ##0");
    book_->date = workbook_add_format(book_->book);
    format_set_num_format(book_->date, "yyyy.mm.dd");
    book_->bold = workbook_add_format(book_->book);
    format_set_bold(book_->bold);
    book_->boldAmount = workbook_add_format(book_->book);
    format_set_bold(book_->boldAmount);
    format_set_num_format(book_->boldAmount, "# ##0");
    if (!book_->sheet) {
        return core::fail(QStringLiteral("Az Excel fájl nem jött létre!"), path_);
    }
    return {};
}

core::Result<void> XlsxOutput::columns(const QStringList& headers) {
    if (!book_ || !book_->sheet) {
        return {};
    }
    for (qsizetype c = 0; c < headers.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        // Width is the header's length with a floor of 10, plus 2: "Bruttó" (6) gives 12, and a
        // 14-character header gives 16.
        worksheet_set_column(book_->sheet, col, col,
                             static_cast<double>(std::max<qsizetype>(headers[c].size(), 10)) + 2,
                             nullptr);
        worksheet_write_string(book_->sheet, book_->next, col, headers[c].toUtf8().constData(),
                               book_->bold);
    }
    // The header row takes one sheet row, so detail rows start on the row below it.
    ++book_->next;
    return {};
}

core::Result<void> XlsxOutput::row(const Cells& cells, RowKind kind) {
    if (!book_ || !book_->sheet) {
        return {};
    }
    const bool total = kind == RowKind::Total;
    lxw_error rc = LXW_NO_ERROR;
    // The loop stops at the first write error. Empty cells, empty text and invalid dates stay
    // blank, but later cells keep their column.
    for (size_t c = 0; c < cells.size() && rc == LXW_NO_ERROR; ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        const Cell& cell = cells[c];
        if (const auto* text = std::get_if<QString>(&cell)) {
            if (!text->isEmpty()) {
                rc = worksheet_write_string(book_->sheet, book_->next, col,
                                            text->toUtf8().constData(),
                                            total ? book_->bold : nullptr);
            }
        } else if (const auto* money = std::get_if<core::Money>(&cell)) {
            // Whole forints stay integers in the sheet; fillér are exact
            // decimals of a 64-bit count, written as the nearest double.
            rc = worksheet_write_number(book_->sheet, book_->next, col,
                                        static_cast<double>(money->filler()) / 100.0,
                                        total ? book_->boldAmount : book_->amount);
        } else if (const auto* number = std::get_if<qint64>(&cell)) {
            // Whole numbers become doubles, which are exact up to 2^53.
            rc =
                worksheet_write_number(book_->sheet, book_->next, col, static_cast<double>(*number),
                                       total ? book_->bold : nullptr);
        } else if (const auto* date = std::get_if<QDate>(&cell); date && date->isValid()) {
            lxw_datetime dt{date->year(), date->month(), date->day(), 0, 0, 0};
            rc = worksheet_write_datetime(book_->sheet, book_->next, col, &dt, book_->date);
        }
    }
    // The row counter moves even on failure, so rows keep their positions.
    ++book_->next;
    if (rc != LXW_NO_ERROR) {
        return core::fail(QStringLiteral("Az Excel fájl nem jött létre!"),
                          path_ + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(rc)));
    }
    return {};
}

core::Result<void> XlsxOutput::finish(documents::Document& document) {
    (void)document;
    if (!book_ || !book_->book) {
        return core::fail(QStringLiteral("Az Excel fájl nem jött létre!"), path_);
    }
    const lxw_error rc = workbook_close(book_->book);
    // Clearing the pointer keeps the Book destructor from closing the workbook a second time.
    book_->book = nullptr;
    if (rc != LXW_NO_ERROR) {
        QFile::remove(book_->part);
        return core::fail(QStringLiteral("Az Excel fájl nem jött létre!"),
                          path_ + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(rc)));
    }
    // QFile::rename does not overwrite an existing file, so the old target is removed first.
    QFile::remove(path_);
    if (!QFile::rename(book_->part, path_)) {
        QFile::remove(book_->part);
        return core::fail(QStringLiteral("Az Excel fájl nem jött létre!"),
                          path_ + QStringLiteral(": nem írható"));
    }
    return {};
}

}  // namespace tarvo::reports
