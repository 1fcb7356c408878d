#pragma once

#include "core/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

namespace tarvo::documents {

enum class Align { Left, Right, Center };
enum class Orientation { Portrait, Landscape };

// A font as the printing code names it. Families map to the PDF base fonts
// and their metric twins on screen: "Arial" (also the default) Helvetica,
// "Times New Roman" Times, "Courier New" Courier.
struct Font {
    QString family = QStringLiteral("Arial");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    static Font arial(double size, bool bold = false, bool italic = false) {
        return Font{QStringLiteral("Arial"), size, bold, italic};
    }
};

// Positions are millimetres from the top-left corner of the page: a row is
// vertical, a column horizontal. A text's row is the top of its line box.
struct TextItem {
    double row = 0;
    double column = 0;  // as given: left edge, right edge or centre by align
    Align align = Align::Left;
    QString text;
    Font font;
    double left = 0;  // resolved left edge, measured with the shared metrics
    double width = 0;
};

struct LineItem {
    double row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    double width = 0.1;
};

struct BoxItem {
    double top = 0, left = 0, width = 0, height = 0;
    double lineWidth = 0.1;
    bool filled = false;
};

struct ImageItem {
    double top = 0, left = 0, width = 0, height = 0;
    QString path;  // PNG or JPEG
};

struct Bar {
    double left = 0, top = 0, width = 0, height = 0;  // relative to the code's corner
};

struct BarcodeItem {
    double top = 0, left = 0, width = 0, height = 0;
    QString data;
    std::vector<Bar> bars;
};

using Item = std::variant<TextItem, LineItem, BoxItem, ImageItem, BarcodeItem>;

struct Page {
    std::vector<Item> items;
    // The texts of the page in the order they were placed.
    QStringList texts() const;
    const TextItem* findText(const QString& text) const;
};

// What a PDF carries besides its pages.
struct DocumentInfo {
    QString author;
    QString creator;
    QString title;
    QString subject;
    QString keywords;
    QDateTime created;
};

// Pages of items: what every printed list, invoice, slip and report is
// built as, before a renderer turns it into paper, a preview, a PNG or a PDF.
class Document {
public:
    explicit Document(QString jobName = {}, Orientation orientation = Orientation::Portrait);

    const QString& jobName() const { return jobName_; }
    Orientation orientation() const { return orientation_; }
    // A4 in the document's orientation.
    double pageWidth() const;
    double pageHeight() const;

    // Starts a new page; the items below go onto the last page.
    Page& newPage();
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const Page& page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    const std::vector<Page>& pages() const { return pages_; }
    // Hands over every page but the one being filled, so that a long list
    // written page by page keeps one page in memory.
    std::vector<Page> takeFinishedPages();

    void text(double row, double column, const QString& text, const Font& font = {},
              Align align = Align::Left);
    void line(double row1, double column1, double row2, double column2, double width = 0.1);
    void box(double top, double left, double width, double height, double lineWidth = 0.1,
             bool filled = false);
    void image(double top, double left, double width, double height, const QString& path);
    // A Code 39 bar code filling the given box.
    core::Result<void> barcode39(double top, double left, double width, double height,
                                 const QString& data);

    DocumentInfo& info() { return info_; }
    const DocumentInfo& info() const { return info_; }

private:
    Page& current();

    QString jobName_;
    Orientation orientation_;
    std::vector<Page> pages_;
    DocumentInfo info_;
};

}  // namespace tarvo::documents
