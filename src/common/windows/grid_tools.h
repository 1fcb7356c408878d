#pragma once

#include "common/grid_export.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "documents/print_service.h"
#include "ui/entry_registry.h"

#include <QString>

class QTableView;
class QWidget;

namespace tarvo::common {

// A grid named by its window and its control name.
QTableView* findGrid(const QWidget* window, const QString& gridName);

// The texts a grid shows: headers and every row.
GridCells gridCells(const QTableView* grid);

// GETCOLVALUE: the text of a 1-based column in the grid's selected row ("" when
// nothing is selected).
QString GETCOLVALUE(const QTableView* grid, int column);
// GRIDOSZLOPSZAM: the number of columns.
int GRIDOSZLOPSZAM(const QTableView* grid);

// Where exports are written and how they are opened.
struct ExportTarget {
    QString folder;
    ui::Shell* shell = nullptr;
    const core::Clock* clock = nullptr;
};

// GRID_TOEXCEL: the grid's cells (without the header row) into a new .xlsx
// whose sheet carries the title, opened with the system's spreadsheet
// program. Fails silently, as the spreadsheet automation did.
bool GRID_TOEXCEL(const QTableView* grid, const QString& title, const ExportTarget& target);
// GRID_TOOPENOFFICE: asks "Indulhat az exportálás?", then the same export
// with the second column fitted; a failed write shows "Hiba történt!".
bool GRID_TOOPENOFFICE(const QTableView* grid, core::Prompter& prompter,
                       const ExportTarget& target);
// GRID_NYOMTAT: the grid as a printed list with preview.
void GRID_NYOMTAT(const QString& title, const QTableView* grid, documents::PrintService& printing,
                  const QString& programName, const core::Clock& clock);

// COPYTOCLIPBOARD: puts the text on the clipboard.
void COPYTOCLIPBOARD(const QString& text);

}  // namespace tarvo::common
