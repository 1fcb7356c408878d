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

constexpr double kPointsPerMm = 72.0 / 25.4;

struct ErrorState {
    HPDF_STATUS code = HPDF_OK;
    HPDF_STATUS detail = 0;
};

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
    explicit Writer(const Document& document) : document_(document) {}

    core::Result<QByteArray> run() {
        std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, decltype(&HPDF_Free)> doc(
            HPDF_New(&onError, &error_), &HPDF_Free);
        if (!doc) {
            return core::fail(QStringLiteral("A PDF nem jött létre!"), QStringLiteral("HPDF_New"));
        }
        doc_ = doc.get();
        HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
        HPDF_SetPageMode(doc_, HPDF_PAGE_MODE_USE_OUTLINE);
        HPDF_SetCurrentEncoder(doc_, "ISO8859-2");
        writeInfo();
        for (const Page& page : document_.pages()) {
            writePage(page);
            if (error_.code != HPDF_OK) {
                break;
            }
        }
        if (error_.code == HPDF_OK) {
            HPDF_SaveToStream(doc_);
        }
        if (error_.code != HPDF_OK) {
            return core::fail(QStringLiteral("A PDF nem jött létre!"),
                              QStringLiteral("libharu hiba 0x%1/%2")
                                  .arg(error_.code, 4, 16, QLatin1Char('0'))
                                  .arg(error_.detail));
        }
        QByteArray out(static_cast<qsizetype>(HPDF_GetStreamSize(doc_)), Qt::Uninitialized);
        HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
        HPDF_ResetStream(doc_);
        HPDF_ReadFromStream(doc_, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
        out.truncate(size);
        return out;
    }

private:
    void writeInfo() {
        const DocumentInfo& info = document_.info();
        const auto set = [this](HPDF_InfoType type, const QString& value) {
            if (!value.isEmpty()) {
                HPDF_SetInfoAttr(doc_, type, latin2(value).constData());
            }
        };
        set(HPDF_INFO_AUTHOR, info.author);
        set(HPDF_INFO_CREATOR, info.creator);
        set(HPDF_INFO_TITLE, info.title.isEmpty() ? document_.jobName() : info.title);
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
            HPDF_SetInfoDateAttr(doc_, HPDF_INFO_CREATION_DATE, d);
        }
    }

    HPDF_Font font(const Font& f) {
        const QByteArray name = baseFontName(f);
        auto it = fonts_.find(name);
        if (it == fonts_.end()) {
            it = fonts_.insert(name, HPDF_GetFont(doc_, name.constData(), "ISO8859-2"));
        }
        return *it;
    }

    HPDF_Image image(const QString& path) {
        auto it = images_.find(path);
        if (it != images_.end()) {
            return *it;
        }
        const QByteArray file = QFile::encodeName(path);
        const bool jpeg = path.endsWith(u".jpg", Qt::CaseInsensitive) ||
                          path.endsWith(u".jpeg", Qt::CaseInsensitive);
        HPDF_Image img = jpeg ? HPDF_LoadJpegImageFromFile(doc_, file.constData())
                              : HPDF_LoadPngImageFromFile(doc_, file.constData());
        return *images_.insert(path, img);
    }

    double x(double column) const { return column * kPointsPerMm; }
    double y(double row) const { return (height_ - row) * kPointsPerMm; }

    void writePage(const Page& page) {
        HPDF_Page p = HPDF_AddPage(doc_);
        if (!p) {
            return;
        }
        HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_A4,
                          document_.orientation() == Orientation::Portrait ? HPDF_PAGE_PORTRAIT
                                                                           : HPDF_PAGE_LANDSCAPE);
        height_ = document_.pageHeight();
        for (const Item& item : page.items) {
            std::visit([&](const auto& i) { draw(p, i); }, item);
        }
    }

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
            HPDF_Page_MoveTo(p, static_cast<HPDF_REAL>(x(t.left)), static_cast<HPDF_REAL>(y(under)));
            HPDF_Page_LineTo(p, static_cast<HPDF_REAL>(x(t.left + t.width)), static_cast<HPDF_REAL>(y(under)));
            HPDF_Page_Stroke(p);
        }
    }

    void draw(HPDF_Page p, const LineItem& l) {
        HPDF_Page_SetLineWidth(p, static_cast<HPDF_REAL>(l.width * kPointsPerMm));
        HPDF_Page_MoveTo(p, static_cast<HPDF_REAL>(x(l.column1)),
                         static_cast<HPDF_REAL>(y(l.row1)));
        HPDF_Page_LineTo(p, static_cast<HPDF_REAL>(x(l.column2)),
                         static_cast<HPDF_REAL>(y(l.row2)));
        HPDF_Page_Stroke(p);
    }

    void draw(HPDF_Page p, const BoxItem& b) {
        HPDF_Page_SetLineWidth(p, static_cast<HPDF_REAL>(b.lineWidth * kPointsPerMm));
        HPDF_Page_Rectangle(p, static_cast<HPDF_REAL>(x(b.left)),
                            static_cast<HPDF_REAL>(y(b.top + b.height)),
                            static_cast<HPDF_REAL>(b.width * kPointsPerMm),
                            static_cast<HPDF_REAL>(b.height * kPointsPerMm));
        if (b.filled) {
            HPDF_Page_FillStroke(p);
        } else {
            HPDF_Page_Stroke(p);
        }
    }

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

    void draw(HPDF_Page p, const BarcodeItem& b) {
        for (const Bar& bar : b.bars) {
            HPDF_Page_Rectangle(p, static_cast<HPDF_REAL>(x(b.left + bar.left)),
                                static_cast<HPDF_REAL>(y(b.top + bar.top + bar.height)),
                                static_cast<HPDF_REAL>(bar.width * kPointsPerMm),
                                static_cast<HPDF_REAL>(bar.height * kPointsPerMm));
        }
        HPDF_Page_Fill(p);
    }

    const Document& document_;
    HPDF_Doc doc_ = nullptr;
    ErrorState error_;
    double height_ = 297;
    QHash<QByteArray, HPDF_Font> fonts_;
    QHash<QString, HPDF_Image> images_;
};

}  // namespace

core::Result<QByteArray> renderPdf(const Document& document) {
    return Writer(document).run();
}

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

}  // namespace tarvo::documents
