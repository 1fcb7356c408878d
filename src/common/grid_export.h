#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "documents/document.h"
#include "documents/print_service.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo::common {

// A grid's texts as it shows them: the column headers and the rows.
struct GridCells {
    QStringList headers;
    QList<QStringList> rows;
    int columnCount() const;
};

// The list GRID_NYOMTAT prints: A4, the program name, page number, title,
// time and column headers on every page, rows 5 mm apart from row 35 with a
// new page when the row passes 280, and a closing line with "Tételszám: ".
documents::Document gridDocument(const GridCells& cells, const QString& title,
                                 const QString& programName, const QString& dateTime);
// The column positions of that list: 20, then each previous position plus
// the widest text of the previous column (Arial 7) plus 5.
QList<double> gridColumnPositions(const GridCells& cells);

// GRID_NYOMTAT without the window: the user picks a printer (cancel prints
// nothing) and the list goes to the print preview.
void printGrid(documents::PrintService& printing, const GridCells& cells, const QString& title,
               const QString& programName, const core::Clock& clock);

// The .xlsx that replaces the office automation: every cell as text on the
// first sheet from A1 (the header row only when asked), columns as wide as
// their widest text. GRID_TOEXCEL names the sheet after the title.
struct XlsxOptions {
    QString sheetName;
    bool withHeaders = false;
    bool fitAllColumns = true;  // false: only the second column is fitted
};
core::Result<void> writeXlsx(const QString& path, const GridCells& cells,
                             const XlsxOptions& options);

// A fresh file name for an export in the folder ("<stem>_yyyyMMdd_hhmmss[_n].xlsx").
QString exportFileName(const QString& folder, const QString& stem, const core::Clock& clock);

}  // namespace tarvo::common
