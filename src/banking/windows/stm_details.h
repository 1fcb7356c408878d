#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QTableWidget;

namespace tarvo::banking {

// Win_StmDetails: the fields of one imported line, by the layout of its
// source; a double click copies a value.
class StmDetails : public QDialog {
    Q_OBJECT
public:
    StmDetails(const QString& sourceNumber, const QString& line, QWidget* parent = nullptr);

private:
    void copyRow(int row);

    QLabel* kind_;
    QTableWidget* grid_;
};

// WIN_STMDETAILS: shows the window for a line of a source (its number as
// text).
void WIN_STMDETAILS(QWidget* parent, const QString& sourceNumber, const QString& line);

}  // namespace tarvo::banking
