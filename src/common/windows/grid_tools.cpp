/*
 * Helpers around table views: finding a grid by object name, reading its display texts into
 * GridCells, reading one cell of the selected row, and exporting or printing it. Both exports go
 * through exportGrid. It names the file from the target's folder and clock, writes the gridCells
 * output with writeXlsx, and opens the file through the shell when one is given.
 */
#include "common/windows/grid_tools.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTableView>

namespace tarvo::common {

QTableView* findGrid(const QWidget* window, const QString& gridName) {
    // findChild searches every descendant of the window by object name.
    return window ? window->findChild<QTableView*>(gridName) : nullptr;
}

GridCells gridCells(const QTableView* grid) {
    GridCells cells;
    // A null grid, or a grid without a model, gives empty headers and rows.
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model) {
        return cells;
    }
    const int columns = model->columnCount();
    for (int c = 0; c < columns; ++c) {
        cells.headers.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    const int rows = model->rowCount();
    cells.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            row.append(model->data(model->index(r, c), Qt::DisplayRole).toString());
        }
        cells.rows.append(std::move(row));
    }
    return cells;
}

QString GETCOLVALUE(const QTableView* grid, int column) {
    if (!grid || !grid->model() || !grid->selectionModel()) {
        return {};
    }
    const QModelIndexList rows = grid->selectionModel()->selectedRows();
    // A fully selected row wins, then the row of the first selected cell, and with no selection
    // the result is empty. The 1-based column becomes index column - 1, and an out-of-range index
    // yields an invalid QVariant, so the text is empty.
    const int row = !rows.isEmpty() ? rows.first().row()
                    : grid->selectionModel()->hasSelection()
                        ? grid->selectionModel()->selectedIndexes().first().row()
                        : -1;
    if (row < 0) {
        return {};
    }
    return grid->model()->data(grid->model()->index(row, column - 1), Qt::DisplayRole).toString();
}

int GRIDOSZLOPSZAM(const QTableView* grid) {
    return grid && grid->model() ? grid->model()->columnCount() : 0;
}

namespace {

bool exportGrid(const QTableView* grid, const QString& stem, const XlsxOptions& options,
                const ExportTarget& target, core::Error* error) {
    // The mkpath result is not checked here, so an unusable folder shows up as a writeXlsx
    // failure.
    QDir().mkpath(target.folder);
    core::SystemClock systemClock;
    // Without an injected clock, the local SystemClock names the file; it lives until the function
    // returns.
    const core::Clock& clock = target.clock ? *target.clock : systemClock;
    const QString path = exportFileName(target.folder, stem, clock);
    const auto written = writeXlsx(path, gridCells(grid), options);
    if (!written) {
        if (error) {
            *error = written.error();
        }
        return false;
    }
    // Without a shell, the write alone counts as success. With one, the result of opening the file
    // is returned.
    return target.shell ? target.shell->openPath(path) : true;
}

}  // namespace

bool GRID_TOEXCEL(const QTableView* grid, const QString& title, const ExportTarget& target) {
    // An empty title still needs a file-name stem, so "grid" is used. Passing no error pointer
    // drops the failure detail.
    return exportGrid(grid, title.isEmpty() ? QStringLiteral("grid") : title,
                      XlsxOptions{title, false, true}, target, nullptr);
}

bool GRID_TOOPENOFFICE(const QTableView* grid, core::Prompter& prompter,
                       const ExportTarget& target) {
    // Declining the question returns false before anything is written.
    if (!prompter.question(QStringLiteral("Indulhat az exportálás?"))) {
        return false;
    }
    core::Error error;
    if (!exportGrid(grid, QStringLiteral("grid"), XlsxOptions{QString(), false, false}, target,
                    &error)) {
        // The user sees only this fixed message, whatever error exportGrid filled in.
        prompter.message(QStringLiteral("Hiba történt!"), {}, core::MessageKind::Stop);
        return false;
    }
    return true;
}

void GRID_NYOMTAT(const QString& title, const QTableView* grid, documents::PrintService& printing,
                  const QString& programName, const core::Clock& clock) {
    printGrid(printing, gridCells(grid), title, programName, clock);
}

void COPYTOCLIPBOARD(const QString& text) {
    // When no clipboard is available, the null check simply leaves the text unplaced.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
    }
}

}  // namespace tarvo::common
