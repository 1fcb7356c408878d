#pragma once

#include "documents/document.h"

#include <functional>

namespace tarvo::documents {

// The running row of a printed list (NSOR, NLAP and LAPDOB of the reports):
// rows go down the page in fixed steps and, once a row lies past breakAfter,
// the next one starts a new page with its header at firstRow.
class ListCursor {
public:
    using Header = std::function<void(Document&, int page)>;

    ListCursor(Document& document, double firstRow, double step, double breakAfter, Header header);

    // Opens page 1 with its header.
    void start();
    // LAPDOB: after a printed row, the next row's position (a new page when
    // the current row lies past breakAfter).
    void LAPDOB();
    // Moves down by a different amount without breaking the page.
    void skip(double millimetres) { row_ += millimetres; }

    double row() const { return row_; }
    int page() const { return page_; }

private:
    void newPage();

    Document& document_;
    double firstRow_;
    double step_;
    double breakAfter_;
    Header header_;
    double row_;
    int page_ = 0;
};

}  // namespace tarvo::documents
