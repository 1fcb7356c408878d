#pragma once

#include "db/database.h"

#include <QDialog>

class QLabel;
class QTableWidget;
class QTableWidgetItem;

namespace tarvo::ui {

// The generic table editor: the first 5000 rows of a table in an editable
// grid; an edited cell is written back at once by the row's Id.
class SqlBrowseWindow : public QDialog {
    Q_OBJECT
public:
    SqlBrowseWindow(db::Database& db, const QString& table, QWidget* parent = nullptr);
    void load();
    QTableWidget* grid() const { return grid_; }

private:
    void ONCHANGE_GRID_DATA(QTableWidgetItem* item);
    void ONCLICK_SORTTOROL();
    void showRowNumber();

    db::Database& db_;
    QString table_;
    QTableWidget* grid_;
    QLabel* statement_;
    QLabel* records_;
    bool loading_ = false;
};

// SQL_BROWSE: opens the editor modally.
void SQL_BROWSE(db::Database& db, const QString& table, QWidget* parent = nullptr);

}  // namespace tarvo::ui
