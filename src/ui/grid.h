#pragma once

#include "db/database.h"

class QTableWidget;
class QTableWidgetItem;

namespace tarvo::ui {

// DELETE_RECORD: deletes the grid's selected row by the id in its first
// column, after asking "Törlöd: <id>  <description>???". The row leaves the
// grid only when the delete succeeded; the row now at the same place (or the
// new last row) is selected.
void DELETE_RECORD(db::Database& db, const QString& table, QTableWidget* grid,
                   int descriptionColumn);

// SQLDELETE_RECORD: the same for cell-navigation grids, by the focused row
// and a named key column; the question ends with one question mark.
void SQLDELETE_RECORD(db::Database& db, const QString& table, QTableWidget* grid,
                      int descriptionColumn, const QString& keyColumn);

// A grid cell the clerk reads but cannot edit.
QTableWidgetItem* readOnlyCell(const QString& text);

}  // namespace tarvo::ui
