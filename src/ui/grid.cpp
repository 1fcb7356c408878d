/*
 * Deletes a grid row's record after the clerk confirms, and removes the row from the grid only
 * when the database delete succeeds; also makes read-only cells. DELETE_RECORD and
 * SQLDELETE_RECORD differ in how they pick the row, the key column and the question's ending, and
 * both go through deleteRow.
 */
#include "ui/grid.h"

#include "db/helpers.h"

#include <QTableWidget>

namespace tarvo::ui {

namespace {
QString cellText(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// Keeps the selection at the same place: deleting index 4 of five rows leaves four, so min(4, 3)
// selects the new last row 3.
void removeAndReselect(QTableWidget* grid, int row) {
    grid->removeRow(row);
    const int n = grid->rowCount();
    if (n > 0) {
        const int next = std::min(row, n - 1);
        grid->setCurrentCell(next, 0);
        grid->selectRow(next);
    }
    grid->setFocus();
}

void deleteRow(db::Database& db, const QString& table, QTableWidget* grid, int row,
               int descriptionColumn, const QString& keyColumn, const QString& ending) {
    // A row of -1, meaning nothing is selected, also lands here.
    if (row < 0 || row >= grid->rowCount()) {
        db.prompter().message(QStringLiteral("Válassz tételt!"));
        return;
    }
    const QString id = cellText(grid, row, 0);
    // descriptionColumn counts from 1, so 5 reads the cell at index 4.
    const QString description = cellText(grid, row, descriptionColumn - 1);
    if (!db.prompter().question(QStringLiteral("Törlöd: ") + id + QStringLiteral("  ") +
                                description + ending)) {
        return;
    }
    if (db::deleteById(db, table, id, keyColumn)) {
        removeAndReselect(grid, row);
    }
}
}  // namespace

void DELETE_RECORD(db::Database& db, const QString& table, QTableWidget* grid,
                   int descriptionColumn) {
    const auto selected = grid->selectionModel() ? grid->selectionModel()->selectedRows() : QModelIndexList{};
    // A whole selected row wins. Otherwise the current row counts only when some cell is selected,
    // and the row is -1 when nothing is.
    const int row = selected.isEmpty() ? (grid->selectedItems().isEmpty() ? -1 : grid->currentRow())
                                       : selected.first().row();
    deleteRow(db, table, grid, row, descriptionColumn, QStringLiteral("Id"), QStringLiteral("???"));
}

void SQLDELETE_RECORD(db::Database& db, const QString& table, QTableWidget* grid,
                      int descriptionColumn, const QString& keyColumn) {
    deleteRow(db, table, grid, grid->currentRow(), descriptionColumn, keyColumn,
              QStringLiteral("?"));
}

QTableWidgetItem* readOnlyCell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace tarvo::ui
