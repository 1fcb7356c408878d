/*
 * Builds the page model that every renderer reads: a Document holds a vector of Pages, each an
 * ordered list of positioned items, and every drawing call appends to the last page, creating page
 * 1 on demand when none exists yet. Text is measured when it is placed, so its resolved left edge
 * and width travel with the item and no renderer measures again. Bar codes are encoded here into
 * bars already scaled to their box, so renderers only fill rectangles. takeFinishedPages lets a
 * long list hand pages out one by one while the last page is still being filled.
 */
#include "documents/document.h"

#include "documents/metrics.h"

#include <zint.h>

#include <iterator>
#include <memory>

namespace tarvo::documents {

// Only TextItems are collected; lines, boxes, images and bar codes are skipped, and empty texts
// are kept.
QStringList Page::texts() const {
    QStringList out;
    for (const Item& item : items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            out.append(t->text);
        }
    }
    return out;
}

// Returns the first exact, case-sensitive match or nullptr; the pointer points into the page's
// item vector, so adding items to that page can invalidate it.
const TextItem* Page::findText(const QString& text) const {
    for (const Item& item : items) {
        if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text) {
            return t;
        }
    }
    return nullptr;
}

Document::Document(QString jobName, Orientation orientation)
    : jobName_(std::move(jobName)), orientation_(orientation) {}

// A4 in millimetres, with width and height swapped for landscape.
double Document::pageWidth() const {
    return orientation_ == Orientation::Portrait ? 210.0 : 297.0;
}

double Document::pageHeight() const {
    return orientation_ == Orientation::Portrait ? 297.0 : 210.0;
}

// The returned reference points into pages_, so the next newPage call can invalidate it.
Page& Document::newPage() {
    pages_.emplace_back();
    return pages_.back();
}

// With three pages, the first two are moved out and erased, and the third stays as the only page;
// with zero or one page nothing is returned and pages_ is left as it is.
std::vector<Page> Document::takeFinishedPages() {
    std::vector<Page> done;
    if (pages_.size() > 1) {
        done.reserve(pages_.size() - 1);
        std::move(pages_.begin(), pages_.end() - 1, std::back_inserter(done));
        pages_.erase(pages_.begin(), pages_.end() - 1);
    }
    return done;
}

// Creating the first page here lets drawing calls work before any explicit newPage.
Page& Document::current() {
    return pages_.empty() ? newPage() : pages_.back();
}

// left starts as the given column; for Right the column is the right edge, so a 30 mm wide text at
// column 180 starts at 150, and for Center a 30 mm text at column 105 starts at 90.
void Document::text(double row, double column, const QString& text, const Font& font, Align align) {
    TextItem t{row, column, align, text, font, column, textWidth(text, font)};
    if (align == Align::Right) {
        t.left = column - t.width;
    } else if (align == Align::Center) {
        t.left = column - t.width / 2;
    }
    current().items.emplace_back(std::move(t));
}

void Document::line(double row1, double column1, double row2, double column2, double width) {
    current().items.emplace_back(LineItem{row1, column1, row2, column2, width});
}

void Document::box(double top, double left, double width, double height, double lineWidth,
                   bool filled) {
    current().items.emplace_back(BoxItem{top, left, width, height, lineWidth, filled});
}

void Document::image(double top, double left, double width, double height, const QString& path) {
    current().items.emplace_back(ImageItem{top, left, width, height, path});
}

core::Result<void> Document::barcode39(double top, double left, double width, double height,
                                       const QString& data) {
    // The zint symbol is freed by the unique_ptr on every return path.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                    &ZBarcode_Delete);
    if (!symbol) {
        return core::fail(QStringLiteral("A vonalkód nem készült el!"), QStringLiteral("zint"));
    }
    symbol->symbology = BARCODE_CODE39;
    symbol->show_hrt = 0;
    const QByteArray bytes = data.toLatin1();
    const int rc =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                        static_cast<int>(bytes.size()));
    // Fails when encoding or vector output reports an error or the vector has no size; the detail
    // carries zint's error text and the data.
    if (rc >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR ||
        !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        return core::fail(QStringLiteral("A vonalkód nem készült el!"),
                          QString::fromLatin1(symbol->errtxt) + QStringLiteral(": ") + data);
    }
    BarcodeItem item{top, left, width, height, data, {}};
    // The scale factors stretch zint's units onto the requested box in each direction on its own:
    // a symbol 200 units wide put into a 50 mm box gives 0.25 mm per unit.
    const double sx = width / symbol->vector->width;
    const double sy = height / symbol->vector->height;
    // Walks zint's linked list of rectangles; each bar stays relative to the code's top-left
    // corner, and the renderer adds the item's top and left.
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        item.bars.push_back(Bar{r->x * sx, r->y * sy, r->width * sx, r->height * sy});
    }
    current().items.emplace_back(std::move(item));
    return {};
}

}  // namespace tarvo::documents
