/*
 * Shows one imported line split into labelled fields. The source number finds a SourceInfo, whose
 * kind supplies both the title and the layout describeLine applies to the line. The grid is
 * read-only, and a double click anywhere in a row copies that row's value to the clipboard.
 * WIN_STMDETAILS runs the window modally and discards its result.
 */
#include "banking/windows/stm_details.h"

#include "banking/records.h"
#include "ui/named.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::banking {

StmDetails::StmDetails(const QString& sourceNumber, const QString& line, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Win_StmDetails"));
    setWindowTitle(QStringLiteral("Banki befizetések rekord részletezése"));
    resize(1066, 548);

    kind_ = ui::named<QLabel>("Label", QStringLiteral("Rekord típus"));
    auto* hint = ui::named<QLabel>(
        "Label_Hint", QStringLiteral("Dupla klikkelés az értéket a vágólapra másolja"));
    grid_ = ui::named<QTableWidget>("Grid", 0, 3);
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Megnevezés"), QStringLiteral("Érték"), QStringLiteral("Leírás")});
    grid_->setColumnWidth(0, 250);
    grid_->setColumnWidth(1, 250);
    grid_->setColumnWidth(2, 500);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->setVisible(false);
    auto* ok = ui::named<QPushButton>("Button_Ok", QStringLiteral("Ok"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { copyRow(row); });

    auto* top = new QHBoxLayout;
    top->addWidget(kind_);
    top->addStretch();
    top->addWidget(hint);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(bottom);

    // The number is trimmed before toInt, so " 3" looks up source 3. When no source matches, the
    // title stays "Rekord típus" and the grid stays empty.
    const SourceInfo* source = sourceByNumber(sourceNumber.trimmed().toInt());
    if (!source) {
        return;
    }
    kind_->setText(kindTitle(source->kind));
    // One grid row per described field, in the order describeLine returns them.
    const QList<FieldRow> rows = describeLine(source->kind, line);
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        grid_->setItem(r, 0, new QTableWidgetItem(rows[r].label));
        grid_->setItem(r, 1, new QTableWidgetItem(rows[r].value));
        grid_->setItem(r, 2, new QTableWidgetItem(rows[r].description));
    }
}

// Copies column 1, the value, trimmed, whichever cell of the row was double-clicked. A row without
// a value item copies nothing.
void StmDetails::copyRow(int row) {
    if (const QTableWidgetItem* value = grid_->item(row, 1)) {
        QGuiApplication::clipboard()->setText(value->text().trimmed());
    }
}

void WIN_STMDETAILS(QWidget* parent, const QString& sourceNumber, const QString& line) {
    StmDetails window(sourceNumber, line, parent);
    window.exec();
}

}  // namespace tarvo::banking

#include "moc_stm_details.cpp"
