/*
 * Draws the shared document model with Qt. paintPage turns each page item from millimetres into
 * device dots and paints it. renderPage and writePng paint a page onto a white image, and
 * printDocument sends every page to a QPrinter. QtPrintService wraps the toolkit's printer dialog,
 * direct printing and preview, and the last two reach the paper through printDocument.
 */
#include "ui/document_painter.h"

#include "documents/metrics.h"

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace tarvo::ui {
namespace {

// Converts millimetres to device dots: at 300 dpi dotsPerMm is 300 / 25.4 ≈ 11.81, so 210 mm
// becomes about 2480 dots.
struct Scale {
    double dotsPerMm;
    double operator()(double mm) const { return mm * dotsPerMm; }
};

// Kerning is off, so glyph advances are not adjusted pair by pair. Example: 10 pt at 300 dpi gives
// qRound(10 * 300 / 72) = 42 pixels, and the max keeps tiny sizes at least 1 pixel.
QFont qfont(const documents::Font& f, double dotsPerInch) {
    QFont font(documents::screenFamily(f));
    // Pixel size from points at the device's resolution, so the font scales
    // with the page and not with the screen.
    font.setPixelSize(std::max(1, qRound(f.size * dotsPerInch / 72.0)));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setKerning(false);
    return font;
}

}  // namespace

// Each item kind is matched with std::get_if on the variant, and any other kind is skipped. save
// and restore leave the caller's pen, brush, font and hints as they were.
void paintPage(QPainter& painter, const documents::Page& page, double dotsPerInch) {
    const Scale s{dotsPerInch / 25.4};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const documents::Item& item : page.items) {
        if (const auto* t = std::get_if<documents::TextItem>(&item)) {
            painter.setPen(Qt::black);
            painter.setFont(qfont(t->font, dotsPerInch));
            // drawText takes a baseline, so the item's top row is moved down by the font's ascent
            // from the shared metrics.
            painter.drawText(QPointF(s(t->left), s(t->row + documents::ascent(t->font))), t->text);
        } else if (const auto* l = std::get_if<documents::LineItem>(&item)) {
            // Pens are at least one device dot wide, so very thin lines stay visible at any
            // resolution.
            painter.setPen(QPen(Qt::black, std::max(1.0, s(l->width))));
            painter.drawLine(QPointF(s(l->column1), s(l->row1)),
                             QPointF(s(l->column2), s(l->row2)));
        } else if (const auto* b = std::get_if<documents::BoxItem>(&item)) {
            painter.setPen(QPen(Qt::black, std::max(1.0, s(b->lineWidth))));
            // The brush is set for every box, so a filled box never leaves black fill behind for
            // the next unfilled one.
            painter.setBrush(b->filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            painter.drawRect(QRectF(s(b->left), s(b->top), s(b->width), s(b->height)));
        } else if (const auto* i = std::get_if<documents::ImageItem>(&item)) {
            // The image is loaded from its path on every paint. A missing or unreadable file gives
            // a null image, and the item is left out without an error.
            const QImage img(i->path);
            if (!img.isNull()) {
                painter.drawImage(QRectF(s(i->left), s(i->top), s(i->width), s(i->height)), img);
            }
        } else if (const auto* c = std::get_if<documents::BarcodeItem>(&item)) {
            // Bars are outline-free filled rectangles, so each bar is exactly its width; bar
            // positions are offsets from the barcode's left and top.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            for (const documents::Bar& bar : c->bars) {
                painter.drawRect(QRectF(s(c->left + bar.left), s(c->top + bar.top), s(bar.width),
                                        s(bar.height)));
            }
        }
    }
    painter.restore();
}

QImage renderPage(const documents::Document& document, int pageIndex, double dotsPerInch) {
    const double dotsPerMm = dotsPerInch / 25.4;
    // The page size in millimetres times dots per mm: at the default 150 dpi, 210 mm gives
    // qRound(210 * 5.906) = 1240 pixels.
    QImage image(qRound(document.pageWidth() * dotsPerMm),
                 qRound(document.pageHeight() * dotsPerMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    // An index outside the document still yields a blank white page of full size.
    if (pageIndex >= 0 && pageIndex < document.pageCount()) {
        QPainter painter(&image);
        paintPage(painter, document.page(pageIndex), dotsPerInch);
    }
    return image;
}

bool writePng(const documents::Document& document, int pageIndex, const QString& path,
              double dotsPerInch) {
    return renderPage(document, pageIndex, dotsPerInch).save(path, "PNG");
}

bool printDocument(const documents::Document& document, QPrinter& printer) {
    printer.setDocName(document.jobName());
    printer.setPageOrientation(document.orientation() == documents::Orientation::Portrait
                                   ? QPageLayout::Portrait
                                   : QPageLayout::Landscape);
    QPainter painter;
    // When the painter cannot open the printer, nothing is drawn and false is returned; otherwise
    // the result is what end reports.
    if (!painter.begin(&printer)) {
        return false;
    }
    const double dpi = printer.resolution();
    // Positions are from the paper's corner, not from the printable area.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0) {
            // newPage comes before every page but the first, so no empty sheet follows the last
            // one.
            printer.newPage();
        }
        painter.save();
        // Shifts drawing by the paper's offset from the printable area; when the two rects
        // coincide the shift is zero.
        painter.translate(paper.left() - page.left(), paper.top() - page.top());
        paintPage(painter, document.page(i), dpi);
        painter.restore();
    }
    return painter.end();
}

// The sort compares upper-cased names and is stable, so names differing only in case keep the
// system's order. defaultPosition counts from 1: default "c" in [a, B, c] gives 3, and a default
// missing from the list gives -1 + 1 = 0.
documents::PrinterList NYOMTATOVAL() {
    documents::PrinterList list;
    list.names = QPrinterInfo::availablePrinterNames();
    std::stable_sort(list.names.begin(), list.names.end(),
                     [](const QString& a, const QString& b) { return a.toUpper() < b.toUpper(); });
    list.defaultName = QPrinterInfo::defaultPrinterName();
    list.defaultPosition = static_cast<int>(list.names.indexOf(list.defaultName) + 1);
    return list;
}

// Only the chosen printer's name comes back; cancelling the dialog gives nullopt.
std::optional<QString> QtPrintService::choosePrinter(const QString& jobName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    QPrintDialog dialog(&printer, parent_);
    dialog.setWindowTitle(jobName);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return printer.printerName();
}

core::Result<void> QtPrintService::print(const documents::Document& document, const QString& printerName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    if (!printer.isValid()) {
        return core::fail(QStringLiteral("A nyomtató nem található: ") + printerName);
    }
    // Direct printing always uses A4 paper on the full page, turned as the document asks.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    printer.setDocName(document.jobName());
    printer.setPageOrientation(document.orientation() == documents::Orientation::Portrait
                                   ? QPageLayout::Portrait
                                   : QPageLayout::Landscape);
    if (!printDocument(document, printer)) {
        return core::fail(QStringLiteral("A nyomtatás nem indítható a(z) ") + printerName +
                          QStringLiteral(" nyomtatón."));
    }
    return {};
}

void QtPrintService::preview(const documents::Document& document, const QString& printerName) {
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty()) {
        printer.setPrinterName(printerName);
    }
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    printer.setDocName(document.jobName());
    printer.setPageOrientation(document.orientation() == documents::Orientation::Portrait
                                   ? QPageLayout::Portrait
                                   : QPageLayout::Landscape);
    QPrintPreviewDialog dialog(&printer, parent_);
    dialog.setWindowTitle(document.jobName());
    // The document is captured by reference, which holds because exec blocks until the dialog
    // closes. Each repaint of the preview runs printDocument again.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter* p) { printDocument(document, *p); });
    dialog.exec();
}

}  // namespace tarvo::ui
