/*
 * Tracks the running row and page number of a printed list, opening each page on the Document and
 * drawing its header through the callback.
 */
#include "documents/list_cursor.h"

namespace tarvo::documents {

ListCursor::ListCursor(Document& document, double firstRow, double step, double breakAfter,
                       Header header)
    : document_(document),
      firstRow_(firstRow),
      step_(step),
      breakAfter_(breakAfter),
      header_(std::move(header)),
      row_(firstRow) {}

void ListCursor::start() {
    newPage();
}

// With firstRow 30, step 5 and breakAfter 270, row 270 moves to 275; row 275 lies past 270, so the
// next call opens a new page and returns to 30.
void ListCursor::LAPDOB() {
    if (row_ > breakAfter_) {
        newPage();
    } else {
        row_ += step_;
    }
}

void ListCursor::newPage() {
    document_.newPage();
    ++page_;
    if (header_) {
        header_(document_, page_);
    }
    row_ = firstRow_;
}

}  // namespace tarvo::documents
