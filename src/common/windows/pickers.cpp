/*
 * A modal list-picker dialog with two modes. In Single mode the user selects one row and confirms
 * with the button or a double-click; chosen() then holds that item, and before that it holds the
 * current text. In Multiple mode a tick column comes before the names and every row starts ticked.
 * Buttons tick or clear all, a search box jumps to a matching row, and ticked() returns the ticked
 * items after Kész. TOMBVAL and FTOMBVAL build the dialog on the stack, run it with exec and read
 * the result.
 */
#include "common/windows/pickers.h"

#include "ui/named.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::common {
namespace {

// The check-box column exists only in Multiple mode, so every use of it must stay on that path.
constexpr int kTickColumn = 0;

}  // namespace

PickerWindow::PickerWindow(Mode mode, const QStringList& items, const QString& current,
                           const QColor& background, core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), mode_(mode), items_(items), prompter_(prompter) {
    setObjectName(QStringLiteral("Tv"));
    setWindowTitle(QStringLiteral("Válassz"));
    setModal(true);
    resize(410, 550);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);

    // The mode fixes the column count: two with the tick column first, or one with only the names.
    const bool multiple = mode_ == Mode::Multiple;
    grid_ =
        ui::named<QTableWidget>("Grid1", static_cast<int>(items.size()), multiple ? 2 : 1, this);
    grid_->setFont(QFont(QStringLiteral("Arial"), 10));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    if (multiple) {
        grid_->setHorizontalHeaderLabels({QString(), QStringLiteral("Megnevezés")});
        grid_->setColumnWidth(kTickColumn, 30);
        grid_->setColumnWidth(1, 340);
    } else {
        grid_->setHorizontalHeaderLabels({QStringLiteral("Megnevezés")});
        grid_->setColumnWidth(0, 340);
    }
    // Row r always shows items[r], so a row number indexes items_ directly in choose, search and
    // ticked.
    for (int r = 0; r < items.size(); ++r) {
        if (multiple) {
            auto* tick = new QTableWidgetItem();
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Every row starts ticked, so accepting at once returns the whole list.
            tick->setCheckState(Qt::Checked);
            grid_->setItem(r, kTickColumn, tick);
        }
        grid_->setItem(r, multiple ? 1 : 0, new QTableWidgetItem(items[r]));
    }

    auto* buttons = new QHBoxLayout;
    if (multiple) {
        auto* all = ui::named<QPushButton>("Button_Mind", QStringLiteral("++"), this);
        auto* none = ui::named<QPushButton>("Button_Semmi", QStringLiteral("--"), this);
        search_ = ui::named<QLineEdit>("Keres", this);
        // The box takes at most six characters, and any edit containing lower-case letters is
        // rewritten in upper case.
        search_->setMaxLength(6);
        auto* find = ui::named<QPushButton>("Button_Keres", QStringLiteral("Keres"), this);
        auto* done = ui::named<QPushButton>("Button_Kesz", QStringLiteral("Kész"), this);
        buttons->addWidget(all);
        buttons->addWidget(none);
        buttons->addWidget(search_);
        buttons->addWidget(find);
        buttons->addStretch();
        buttons->addWidget(done);
        connect(all, &QPushButton::clicked, this, [this] { setAll(true); });
        connect(none, &QPushButton::clicked, this, [this] { setAll(false); });
        connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (t != t.toUpper()) {
                search_->setText(t.toUpper());
            }
        });
        // search and its scroll to column 1 are wired only in this mode, where column 1 holds the
        // names.
        connect(find, &QPushButton::clicked, this, &PickerWindow::search);
        // This mode has no cancel button. Closing the dialog any other way, such as with Escape,
        // rejects it, and FTOMBVAL then returns an empty list.
        connect(done, &QPushButton::clicked, this, &QDialog::accept);
        connect(grid_, &QTableWidget::cellDoubleClicked, this,
                [this](int row, int) { toggle(row); });
    } else {
        auto* pick = ui::named<QPushButton>("Button_Valaszt", QStringLiteral("Választ"), this);
        auto* cancel = ui::named<QPushButton>("Button_Megsem", QStringLiteral("Mégsem"), this);
        buttons->addWidget(pick);
        buttons->addStretch();
        buttons->addWidget(cancel);
        connect(pick, &QPushButton::clicked, this, &PickerWindow::choose);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { choose(); });
        // The preselected row is the position of current, or the first row when current is not in
        // the list.
        chosen_ = current;
        if (!items.isEmpty()) {
            const int at = static_cast<int>(items.indexOf(current));
            grid_->selectRow(at < 0 ? 0 : at);
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
}

void PickerWindow::choose() {
    const QList<QTableWidgetItem*> selected = grid_->selectedItems();
    // With no selection the user is told to pick something, and the dialog stays open.
    if (selected.isEmpty()) {
        prompter_.message(QStringLiteral("Válassz valamit!"));
        return;
    }
    // SingleSelection with whole-row behaviour leaves at most one row selected, so the row of the
    // first item is the choice.
    chosen_ = items_.value(selected.first()->row());
    accept();
}

void PickerWindow::toggle(int row) {
    // item() returns null for a row without a tick cell, so such a row is left alone.
    if (QTableWidgetItem* tick = grid_->item(row, kTickColumn)) {
        tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void PickerWindow::setAll(bool ticked) {
    for (int r = 0; r < grid_->rowCount(); ++r) {
        // Relies on every row having a tick item, which only Multiple mode creates.
        grid_->item(r, kTickColumn)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void PickerWindow::search() {
    // The search text is trimmed but the items are not, and startsWith is case-sensitive. The
    // first matching row is selected and scrolled into view; with no match the selection stays as
    // it is.
    const QString wanted = search_->text().trimmed();
    for (int r = 0; r < items_.size(); ++r) {
        if (items_[r].startsWith(wanted)) {
            grid_->selectRow(r);
            grid_->scrollToItem(grid_->item(r, 1));
            return;
        }
    }
}

QStringList PickerWindow::ticked() const {
    QStringList out;
    // Single mode has no tick column, so it reports nothing.
    if (mode_ != Mode::Multiple) {
        return out;
    }
    for (int r = 0; r < grid_->rowCount(); ++r) {
        if (grid_->item(r, kTickColumn)->checkState() == Qt::Checked) {
            out.append(items_[r]);
        }
    }
    return out;
}

QString TOMBVAL(const QStringList& items, const QString& current, const QColor& background,
                core::Prompter& prompter, QWidget* parent) {
    PickerWindow window(PickerWindow::Mode::Single, items, current, background, prompter, parent);
    return window.exec() == QDialog::Accepted ? window.chosen() : current;
}

QStringList FTOMBVAL(const QStringList& items, const QColor& background, core::Prompter& prompter,
                     QWidget* parent) {
    PickerWindow window(PickerWindow::Mode::Multiple, items, QString(), background, prompter,
                        parent);
    return window.exec() == QDialog::Accepted ? window.ticked() : QStringList();
}

}  // namespace tarvo::common

#include "moc_pickers.cpp"
