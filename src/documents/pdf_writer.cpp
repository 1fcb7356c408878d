/*
 * Turns Document pages into a PDF through libharu, converting millimetres from the page's top-left
 * corner into points from its bottom-left corner. A private Writer owns one libharu document and
 * records the first library error through a callback; once an error is recorded it writes no more
 * pages, and every later step reports that same error. renderPdf writes all pages into libharu's
 * memory stream and returns the bytes, and writePdf saves those bytes through QSaveFile. PdfStream
 * keeps one Writer alive so pages can be added one at a time and saved straight to a file at the
 * end.
 */
#include "documents/pdf_writer.h"

#include "core/codecs.h"
#include "documents/metrics.h"

#include <hpdf.h>
#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <memory>

namespace tarvo::documents {
namespace {

// The inverse of kMmPerPoint: 1 mm is about 2.835 pt.
constexpr double kPointsPerMm = 72.0 / 25.4;

struct ErrorState {
    HPDF_STATUS code = HPDF_OK;
    HPDF_STATUS detail = 0;
};

// Only the first error is kept, so the reported code is the earliest failure and not a later one
// caused by it.
void onError(HPDF_STATUS code, HPDF_STATUS detail, void* data) {
    auto* state = static_cast<ErrorState*>(data);
    if (state->code == HPDF_OK) {
        state->code = code;
        state->detail = detail;
    }
}

// libharu takes C strings; information texts go in as ISO 8859-2 through the
// document's current encoder.
QByteArray latin2(const QString& text) {
    return core::toIso88592(text);
}

class Writer {
public:
    Writer(QString jobName, Orientation orientation, DocumentInfo info)
        : jobName_(std::move(jobName)), orientation_(orientation), info_(std::move(info)) {}

    // The encoder is set before writeInfo because the information strings are handed over as ISO
    // 8859-2 bytes; the returned status also covers errors raised by these setup calls.
    core::Result<void> open() {
        doc_.reset(HPDF_New(&onError, &error_));
        if (!doc_) {
            return core::fail(QStringLiteral("A PDF nem jött létre!"), QStringLiteral("HPDF_New"));
        }
        HPDF_SetCompressionMode(doc_.get(), HPDF_COMP_ALL);
        HPDF_SetPageMode(doc_.get(), HPDF_PAGE_MODE_USE_OUTLINE);
        HPDF_SetCurrentEncoder(doc_.get(), "ISO8859-2");
        writeInfo();
        return status();
    }

    // After a recorded error the page is not written, and the same error is returned each time.
    core::Result<void> add(const Page& page) {
        if (error_.code == HPDF_OK) {
            writePage(page);
        }
        return status();
    }

    int pages() const { return pages_; }

    // libharu saves into its memory stream; the buffer is sized from the stream, the stream is
    // rewound, and size comes back as the number of bytes actually read, which truncate then
    // keeps.
    core::Result<QByteArray> bytes() {
        if (error_.code == HPDF_OK) {
            HPDF_SaveToStream(doc_.get());
        }
        if (auto s = status(); !s) {
            return std::unexpected(s.error());
        }
        QByteArray out(static_cast<qsizetype>(HPDF_GetStreamSize(doc_.get())), Qt::Uninitialized);
        HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
        HPDF_ResetStream(doc_.get());
        HPDF_ReadFromStream(doc_.get(), reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
        out.truncate(size);
        return out;
    }

    // Written by libharu straight to a file beside the target, then moved
    // over it, so a failed run never leaves half a PDF under the name.
    core::Result<void> save(const QString& path) {
        // A leftover part file from an earlier run is removed first so libharu starts from an
        // empty file.
        const QString part = path + QStringLiteral(".part");
        QFile::remove(part);
        if (error_.code == HPDF_OK) {
            HPDF_SaveToFile(doc_.get(), QFile::encodeName(part).constData());
        }
        if (auto s = status(); !s) {
            QFile::remove(part);
            return s;
        }
        // The target is removed first because QFile::rename does not overwrite an existing file.
        QFile::remove(path);
        if (!QFile::rename(part, path)) {
            QFile::remove(part);
            return core::fail(QStringLiteral("A PDF nem jött létre!"),
                              path + QStringLiteral(": nem írható"));
        }
        return {};
    }

private:
    // The message gives libharu's error code as four hex digits and its detail in decimal.
    core::Result<void> status() const {
        if (error_.code == HPDF_OK) {
            return {};
        }
        return core::fail(QStringLiteral("A PDF nem jött létre!"),
                          QStringLiteral("libharu hiba 0x%1/%2")
                              .arg(error_.code, 4, 16, QLatin1Char('0'))
                              .arg(error_.detail));
    }

    void writeInfo() {
        const DocumentInfo& info = info_;
        // Empty values are skipped, and the title falls back to the job name.
        const auto set = [this](HPDF_InfoType type, const QString& value) {
            if (!value.isEmpty()) {
                HPDF_SetInfoAttr(doc_.get(), type, latin2(value).constData());
            }
        };
        set(HPDF_INFO_AUTHOR, info.author);
        set(HPDF_INFO_CREATOR, info.creator);
        set(HPDF_INFO_TITLE, info.title.isEmpty() ? jobName_ : info.title);
        set(HPDF_INFO_SUBJECT, info.subject);
        set(HPDF_INFO_KEYWORDS, info.keywords);
        if (info.created.isValid()) {
            const QDateTime& c = info.created;
            HPDF_Date d{};
            d.year = c.date().year();
            d.month = c.date().month();
            d.day = c.date().day();
            d.hour = c.time().hour();
            d.minutes = c.time().minute();
            d.seconds = c.time().second();
            d.ind = ' ';
            HPDF_SetInfoDateAttr(doc_.get(), HPDF_INFO_CREATION_DATE, d);
        }
    }

    // Fonts are cached per base font name for the life of the document, so each one is requested
    // from libharu only once.
    HPDF_Font font(const Font& f) {
        const QByteArray name = baseFontName(f);
        auto it = fonts_.find(name);
        if (it == fonts_.end()) {
            it = fonts_.insert(name, HPDF_GetFont(doc_.get(), name.constData(), "ISO8859-2"));
        }
        return *it;
    }

    // Images are cached by path, a failed load included, so each file is read once per document; a
    // .jpg or .jpeg ending selects JPEG, and any other path is loaded as PNG.
    HPDF_Image image(const QString& path) {
        auto it = images_.find(path);
        if (it != images_.end()) {
            return *it;
        }
        const QByteArray file = QFile::encodeName(path);
        const bool jpeg = path.endsWith(u".jpg", Qt::CaseInsensitive) ||
                          path.endsWith(u".jpeg", Qt::CaseInsensitive);
        HPDF_Image img = jpeg ? HPDF_LoadJpegImageFromFile(doc_.get(), file.constData())
                              : HPDF_LoadPngImageFromFile(doc_.get(), file.constData());
        return *images_.insert(path, img);
    }

    double x(double column) const { return column * kPointsPerMm; }
    // Flips the vertical axis: on a portrait page, row 10 mm becomes (297 − 10) × 2.835, about
    // 813.5 pt from the bottom.
    double y(double row) const { return (height_ - row) * kPointsPerMm; }

    // pages_ counts only pages libharu actually added; a failed add is left to the error callback.
    void writePage(const Page& page) {
        HPDF_Page p = HPDF_AddPage(doc_.get());
        if (!p) {
            return;
        }
        ++pages_;
        HPDF_Page_SetSize(
            p, HPDF_PAGE_SIZE_A4,
            orientation_ == Orientation::Portrait ? HPDF_PAGE_PORTRAIT : HPDF_PAGE_LANDSCAPE);
        // Set per page before any item is drawn, because y depends on it.
        height_ = orientation_ == Orientation::Portrait ? 297.0 : 210.0;
        for (const Item& item : page.items) {
            std::visit([&](const auto& i) { draw(p, i); }, item);
        }
    }

    // Empty texts are skipped. libharu places text by its baseline, while a TextItem's row is the
    // top of its line box, so ascent is added; the left edge resolved at placement carries the
    // alignment.
    void draw(HPDF_Page p, const TextItem& t) {
        if (t.text.isEmpty()) {
            return;
        }
        HPDF_Page_BeginText(p);
        HPDF_Page_SetFontAndSize(p, font(t.font), static_cast<HPDF_REAL>(t.font.size));
        HPDF_Page_TextOut(p, static_cast<HPDF_REAL>(x(t.left)),
                          static_cast<HPDF_REAL>(y(t.row + ascent(t.font))),
                          latin2(t.text).constData());
        HPDF_Page_EndText(p);
        if (t.font.underline) {
            // Under the baseline by a tenth of the size, as word processors draw it.
            const double under = t.row + ascent(t.font) + t.font.size * 0.1 / kPointsPerMm;
            HPDF_Page_SetLineWidth(p, static_cast<HPDF_REAL>(t.font.size / 18.0));
            HPDF_Page_MoveTo(p, static_cast<HPDF_REAL>(x(t.left)),
                             static_cast<HPDF_REAL>(y(under)));
            HPDF_Page_LineTo(p, static_cast<HPDF_REAL>(x(t.left + t.width)),
                             static_cast<HPDF_REAL>(y(under)));
            HPDF_Page_Stroke(p);
        }
    }

    void draw(HPDF_Page p, const LineItem& l) {
        // Item widths are millimetres and are converted to points like the coordinates.
        HPDF_Page_SetLineWidth(p, static_cast<HPDF_REAL>(l.width * kPointsPerMm));
        HPDF_Page_MoveTo(p, static_cast<HPDF_REAL>(x(l.column1)),
                         static_cast<HPDF_REAL>(y(l.row1)));
        HPDF_Page_LineTo(p, static_cast<HPDF_REAL>(x(l.column2)),
                         static_cast<HPDF_REAL>(y(l.row2)));
        HPDF_Page_Stroke(p);
    }

    void draw(HPDF_Page p, const BoxItem& b) {
        HPDF_Page_SetLineWidth(p, static_cast<HPDF_REAL>(b.lineWidth * kPointsPerMm));
        // libharu rectangles start at their lower-left corner, hence the y of top plus height.
        HPDF_Page_Rectangle(p, static_cast<HPDF_REAL>(x(b.left)),
                            static_cast<HPDF_REAL>(y(b.top + b.height)),
                            static_cast<HPDF_REAL>(b.width * kPointsPerMm),
                            static_cast<HPDF_REAL>(b.height * kPointsPerMm));
        // Filling and stroking use the page's current colours, which this writer never changes.
        if (b.filled) {
            HPDF_Page_FillStroke(p);
        } else {
            HPDF_Page_Stroke(p);
        }
    }

    // An image that cannot be loaded is left out without failing the page.
    void draw(HPDF_Page p, const ImageItem& i) {
        HPDF_Image img = image(i.path);
        if (!img) {
            return;
        }
        HPDF_Page_DrawImage(p, img, static_cast<HPDF_REAL>(x(i.left)),
                            static_cast<HPDF_REAL>(y(i.top + i.height)),
                            static_cast<HPDF_REAL>(i.width * kPointsPerMm),
                            static_cast<HPDF_REAL>(i.height * kPointsPerMm));
    }

    // All bars go into one path, which is filled once after the loop.
    void draw(HPDF_Page p, const BarcodeItem& b) {
        for (const Bar& bar : b.bars) {
            HPDF_Page_Rectangle(p, static_cast<HPDF_REAL>(x(b.left + bar.left)),
                                static_cast<HPDF_REAL>(y(b.top + bar.top + bar.height)),
                                static_cast<HPDF_REAL>(bar.width * kPointsPerMm),
                                static_cast<HPDF_REAL>(bar.height * kPointsPerMm));
        }
        HPDF_Page_Fill(p);
    }

    QString jobName_;
    Orientation orientation_;
    DocumentInfo info_;
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, decltype(&HPDF_Free)> doc_{nullptr,
                                                                                &HPDF_Free};
    int pages_ = 0;
    ErrorState error_;
    double height_ = 297;
    QHash<QByteArray, HPDF_Font> fonts_;
    QHash<QString, HPDF_Image> images_;
};

}  // namespace

// The first failing step ends the run and its error is returned; no bytes are produced.
core::Result<QByteArray> renderPdf(const Document& document) {
    Writer writer(document.jobName(), document.orientation(), document.info());
    if (auto opened = writer.open(); !opened) {
        return std::unexpected(opened.error());
    }
    for (const Page& page : document.pages()) {
        if (auto added = writer.add(page); !added) {
            return std::unexpected(added.error());
        }
    }
    return writer.bytes();
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves any earlier file in place.
core::Result<void> writePdf(const Document& document, const QString& path) {
    auto bytes = renderPdf(document);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        return core::fail(QStringLiteral("A PDF nem jött létre!"),
                          path + QStringLiteral(": ") + file.errorString());
    }
    return {};
}

struct PdfStream::State {
    Writer writer;
};

// A failure to open is kept in opened_ and returned by every later addPage and save.
PdfStream::PdfStream(const QString& jobName, Orientation orientation, const DocumentInfo& info)
    : state_(std::make_unique<State>(State{Writer(jobName, orientation, info)})) {
    opened_ = state_->writer.open();
}

PdfStream::~PdfStream() = default;

core::Result<void> PdfStream::addPage(const Page& page) {
    if (!opened_) {
        return opened_;
    }
    return state_->writer.add(page);
}

// Counts only the pages the writer actually added.
int PdfStream::pageCount() const {
    return state_->writer.pages();
}

core::Result<void> PdfStream::save(const QString& path) {
    if (!opened_) {
        return opened_;
    }
    return state_->writer.save(path);
}

}  // namespace tarvo::documents
