#pragma once

#include "documents/document.h"
#include "documents/print_service.h"

#include <QImage>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace tarvo::ui {

// Draws one page with the painter, whose device has the given resolution.
// Texts sit where the shared metrics placed them, so the printed page, the
// preview and the PNG match the PDF.
void paintPage(QPainter& painter, const documents::Page& page, double dotsPerInch);

// A page as a picture at the resolution (white background).
QImage renderPage(const documents::Document& document, int pageIndex, double dotsPerInch = 150);
bool writePng(const documents::Document& document, int pageIndex, const QString& path,
              double dotsPerInch = 150);

// Sends every page to a printer; false when it cannot be started.
bool printDocument(const documents::Document& document, QPrinter& printer);

// NYOMTATOVAL: the installed printers sorted by upper-cased name.
documents::PrinterList NYOMTATOVAL();

// The printer dialog and the print preview of the toolkit.
class QtPrintService : public documents::PrintService {
public:
    explicit QtPrintService(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    documents::PrinterList printers() override { return NYOMTATOVAL(); }
    std::optional<QString> choosePrinter(const QString& jobName) override;
    void preview(const documents::Document& document, const QString& printer) override;
    core::Result<void> print(const documents::Document& document, const QString& printer) override;

private:
    QWidget* parent_;
};

}  // namespace tarvo::ui
