/*
 * Shows a table's rows in an editable modal grid. load selects up to 5000 rows, each edited cell
 * is written back at once with an UPDATE by the row's Id, and the delete button removes the
 * selected row through DELETE_RECORD. Each cell keeps the database's value under kStoredRole, so a
 * refused edit can be put back. loading_ stops itemChanged from writing while the grid is being
 * filled or restored. The status bar shows the last statement and a record count or the current
 * row.
 */
#include "ui/sql_browse.h"

#include "core/convert.h"
#include "db/statement.h"
#include "ui/grid.h"
#include "ui/named.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::ui {

namespace {
// What the database holds for a cell, to put back when an edit is refused.
constexpr int kStoredRole = Qt::UserRole + 1;

// The cell being edited stands out on a pale yellow ground.
class EditDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The pale ground is set on each editor as it is created, so it shows only while a cell is
    // being edited.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        editor->setAutoFillBackground(true);
        editor->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 200);"));
        return editor;
    }
};
}  // namespace

SqlBrowseWindow::SqlBrowseWindow(db::Database& db, const QString& table, QWidget* parent)
    : QDialog(parent), db_(db), table_(table) {
    setObjectName(QStringLiteral("Win_1"));
    setWindowTitle(QStringLiteral("Szerkeszt"));
    resize(1000, 600);
    setModal(true);

    auto* frame = named<QGroupBox>("Adatok", QStringLiteral("Adatok"));
    grid_ = named<QTableWidget>("Grid_Data");
    grid_->setItemDelegate(new EditDelegate(grid_));
    // Single whole-row selection gives DELETE_RECORD exactly one row to find.
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(grid_);

    auto* remove = named<QPushButton>("SortTorol", QStringLiteral("Sort töröl"));
    auto* status = named<QStatusBar>("StatusBar");
    statement_ = named<QLabel>("StatusPart1");
    records_ = named<QLabel>("StatusPart2");
    records_->setFixedWidth(200);
    status->addWidget(statement_, 1);
    status->addPermanentWidget(records_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(remove, 0, Qt::AlignLeft);
    layout->addWidget(status);

    connect(grid_, &QTableWidget::itemChanged, this, &SqlBrowseWindow::ONCHANGE_GRID_DATA);
    connect(grid_, &QTableWidget::currentCellChanged, this, &SqlBrowseWindow::showRowNumber);
    connect(remove, &QPushButton::clicked, this, &SqlBrowseWindow::ONCLICK_SORTTOROL);
}

void SqlBrowseWindow::load() {
    // Nothing loads when db::isIdentifier rejects the table name, since the name goes into the
    // SELECT text as it is.
    if (!db::isIdentifier(table_)) {
        return;
    }
    const QString text = QStringLiteral("SELECT * FROM ") + table_ + QStringLiteral(" LIMIT 5000 OFFSET 0");
    const db::ResultSet r = db_.SQL(text);
    loading_ = true;
    grid_->clear();
    grid_->setRowCount(0);
    grid_->setColumnCount(r.fieldCount());
    QStringList headers;
    for (int c = 0; c < r.fieldCount(); ++c) {
        const db::Field& f = r.fields()[c];
        headers.append(f.name);
        // Widths are six pixels per character of field length or name, capped at 250: a
        // 10-character field named Id gets 60, and an 80-character field gets 250.
        grid_->setColumnWidth(c, std::min(250, 6 * std::max<int>(f.length, f.name.size())));
    }
    grid_->setHorizontalHeaderLabels(headers);
    int shown = 0;
    for (qsizetype row = 1; row <= r.lastRec(); ++row) {
        // Rows with a blank first value are skipped, so shown counts only the inserted rows while
        // row walks the result from 1.
        if (core::AUTOCONVERT(r.value(row, 1)).trimmed().isEmpty()) {
            continue;
        }
        grid_->insertRow(shown);
        for (int c = 0; c < r.fieldCount(); ++c) {
            const db::Field& f = r.fields()[c];
            auto* item = new QTableWidgetItem(core::AUTOCONVERT(r.value(row, c + 1)));
            item->setData(kStoredRole, item->text());
            const bool text = f.type == db::FieldType::Text || f.type == db::FieldType::Binary;
            item->setTextAlignment(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
            grid_->setItem(shown, c, item);
        }
        ++shown;
    }
    loading_ = false;
    statement_->setText(text);
    records_->setText(QStringLiteral("Rekord: ") + QString::number(r.lastRec()));
}

void SqlBrowseWindow::showRowNumber() {
    if (!loading_ && grid_->currentRow() >= 0) {
        records_->setText(QStringLiteral(" Rekord: ") + QString::number(grid_->currentRow() + 1));
    }
}

void SqlBrowseWindow::ONCHANGE_GRID_DATA(QTableWidgetItem* item) {
    if (loading_ || !item) {
        return;
    }
    // The header text names the column and the Id comes from column 0, trimmed. The value and the
    // Id go in as bound parameters.
    const QString column = grid_->horizontalHeaderItem(item->column())->text();
    const QTableWidgetItem* idItem = grid_->item(item->row(), 0);
    if (!db::isIdentifier(column) || !idItem) {
        return;
    }
    const QString text = QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET `") + column +
                         QStringLiteral("` = ? WHERE Id = ?");
    const db::Params params{item->text(), idItem->text().trimmed()};
    const db::ResultSet r = db_.SQL(text, params);
    statement_->setText(db::loggableStatement(text, params));
    if (r.netErr()) {
        // The grid shows what the database holds, never a refused value.
        loading_ = true;
        item->setText(item->data(kStoredRole).toString());
        loading_ = false;
        db_.prompter().message(QStringLiteral("A módosítás nem sikerült, a mező régi értéke maradt.\n") +
                                   r.error(),
                               QStringLiteral("Hiba"), core::MessageKind::Stop);
        return;
    }
    // The accepted value becomes the new restore point for later refused edits.
    item->setData(kStoredRole, item->text());
}

// 5 makes the delete question show the fifth column, at index 4.
void SqlBrowseWindow::ONCLICK_SORTTOROL() { DELETE_RECORD(db_, table_, grid_, 5); }

void SQL_BROWSE(db::Database& db, const QString& table, QWidget* parent) {
    // exec blocks until the dialog closes, so the window can live on the stack.
    SqlBrowseWindow window(db, table, parent);
    window.load();
    window.exec();
}

}  // namespace tarvo::ui

#include "moc_sql_browse.cpp"
