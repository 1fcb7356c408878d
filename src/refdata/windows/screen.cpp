/*
 * Builds the dialogs shared by the reference screens. RecordForm stacks labelled inputs in one
 * form layout above an Ok/Mégsem row, and it closes only when its onOk hook allows.
 * ReferenceWindow builds a read-only, single-row-select grid, a search row and button rows from a
 * ScreenDef, then wires each known caption to its ONCLICK_ handler. Subclasses supply fill, which
 * loads rows through setRows, and edit, which shows forms through the replaceable runForm and
 * reports saves through saved. pick_ holds the def's emptyPick until ONCLICK_KIVALASZT copies the
 * selected row's leading cells into it and accepts.
 */
#include "refdata/windows/screen.h"

#include "ui/grid.h"
#include "ui/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::refdata {

namespace {
// Maps a caption to the object name its button gets. Any caption missing from the table gets the
// shared fallback name, so several unlisted captions end up with the same object name.
const char* buttonName(const QString& caption) {
    // Built on the first call and shared by every later call; C++ initialises a function-local
    // static only once.
    static const QHash<QString, const char*> names{
        {QStringLiteral("Új"), "Bt_Uj"},
        {QStringLiteral("Szerkeszt"), "Bt_Szerkeszt"},
        {QStringLiteral("Töröl"), "Bt_Torol"},
        {QStringLiteral("Bezár"), "Bt_Bezar"},
        {QStringLiteral("Browse"), "Bt_Browse"},
        {QStringLiteral("Excelbe"), "Bt_Excelbe"},
        {QStringLiteral("OpenOffice-ba"), "Bt_OpenOffice"},
        {QStringLiteral("Nyomtat"), "Bt_Nyomtat"},
        {QStringLiteral("Kiválaszt"), "Bt_Kivalaszt"},
        {QStringLiteral("Új Tartomány"), "Bt_UjTartomany"},
        {QStringLiteral("Akciók"), "Bt_Akciok"},
    };
    return names.value(caption, "Bt_Egyeb");
}
}  // namespace

// Paints only the dialog whose object name matches, so child widgets and other dialogs keep their
// own colours. For example, name "X" with colour 10, 20, 30 gives QDialog#X { background-color:
// rgb(10, 20, 30); }.
QString backgroundSheet(const QString& objectName, const app::Rgb& c) {
    return QStringLiteral("QDialog#%1 { background-color: rgb(%2, %3, %4); }")
        .arg(objectName)
        .arg(c.r)
        .arg(c.g)
        .arg(c.b);
}

// ---- RecordForm --------------------------------------------------------------

RecordForm::RecordForm(const char* name, const QString& title, QSize size, QWidget* parent,
                       const QString& okCaption)
    : QDialog(parent) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(title);
    resize(size);
    auto* layout = new QVBoxLayout(this);
    // Every add* call appends a row here, so fields appear top-down in call order, above the
    // stretch and the buttons.
    fields_ = new QFormLayout;
    layout->addLayout(fields_);
    // When the dialog is taller than its fields, the stretch pushes the button row to the bottom.
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* ok = ui::named<QPushButton>("Bt_Ok", okCaption);
    auto* cancel = ui::named<QPushButton>("Bt_Megsem", QStringLiteral("Mégsem"));
    // With auto-default off on both buttons, Enter in a line edit does not press Ok; the field's
    // returnPressed handler moves the focus instead.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Ok goes through ONCLICK_OK so onOk can keep the form open; Mégsem rejects straight away.
    connect(ok, &QPushButton::clicked, this, &RecordForm::ONCLICK_OK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A maxLength of 0 or less keeps the line edit's default limit.
QLineEdit* RecordForm::addText(const char* name, const QString& label, int maxLength, bool readOnly,
                               bool required) {
    auto* edit = ui::named<QLineEdit>(name);
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    edit->setReadOnly(readOnly);
    connect(edit, &QLineEdit::returnPressed, this, [this, edit, required] {
        // A required field holding only whitespace keeps the focus; for example, three spaces
        // count as empty after trimming.
        if (!required || !edit->text().trimmed().isEmpty()) {
            focusNextChild();
        }
    });
    fields_->addRow(label, edit);
    return edit;
}

QComboBox* RecordForm::addCombo(const char* name, const QString& label, const QStringList& items) {
    auto* combo = ui::named<QComboBox>(name);
    // Items keep the given order, and the first added item becomes current.
    combo->addItems(items);
    fields_->addRow(label, combo);
    return combo;
}

QCheckBox* RecordForm::addCheck(const char* name, const QString& caption) {
    auto* check = ui::named<QCheckBox>(name, caption);
    // An empty label places the widget in the field column, aligned under the labelled inputs.
    fields_->addRow(QString(), check);
    return check;
}

QPushButton* RecordForm::addButton(const char* name, const QString& caption) {
    auto* button = ui::named<QPushButton>(name, caption);
    button->setAutoDefault(false);
    fields_->addRow(QString(), button);
    return button;
}

void RecordForm::addNote(const QString& text) {
    auto* note = new QLabel(text);
    // Word wrap lets a long note grow taller instead of widening the form.
    note->setWordWrap(true);
    fields_->addRow(QString(), note);
}

// Tries a line edit first, then a combo box. When neither is found under the name, the result is
// an empty string, so a checkbox must be read through the pointer addCheck returned.
QString RecordForm::text(const char* name) const {
    if (const auto* edit = ui::control<QLineEdit>(this, name)) {
        return edit->text();
    }
    if (const auto* combo = ui::control<QComboBox>(this, name)) {
        return combo->currentText();
    }
    return {};
}

void RecordForm::setText(const char* name, const QString& value) {
    if (auto* edit = ui::control<QLineEdit>(this, name)) {
        edit->setText(value);
    } else if (auto* combo = ui::control<QComboBox>(this, name)) {
        // findText returns -1 for a value not among the items, and max turns that into 0. An
        // unknown value therefore selects the first item rather than leaving the combo blank.
        combo->setCurrentIndex(std::max(0, combo->findText(value)));
    }
}

void RecordForm::ONCLICK_OK() {
    // With no onOk set, the form accepts at once; otherwise it stays open for as long as onOk
    // returns false.
    if (!onOk || onOk()) {
        accept();
    }
}

// ---- ReferenceWindow -----------------------------------------------------------

QStringList standardFirstRow() {
    // These captions are also the keys of buttons_, of the buttonName table and of the
    // constructor's wiring, so they must match those strings exactly.
    return {QStringLiteral("Új"), QStringLiteral("Szerkeszt"), QStringLiteral("Töröl"),
            QStringLiteral("Bezár")};
}

QStringList standardSecondRow() {
    return {QStringLiteral("Excelbe"), QStringLiteral("OpenOffice-ba"), QStringLiteral("Nyomtat"),
            QStringLiteral("Kiválaszt")};
}

void ReferenceWindow::refillOnEnter(QLineEdit* box) {
    connect(box, &QLineEdit::returnPressed, this, [this, box] {
        // setFocus runs after fill, so the cursor returns to the box and the user can refine the
        // search and press Enter again.
        fill();
        box->setFocus();
    });
}

ReferenceWindow::ReferenceWindow(ScreenContext context, ScreenDef def, QWidget* parent)
    : QDialog(parent), c_(context), def_(std::move(def)), pick_(def_.emptyPick) {
    setObjectName(QString::fromLatin1(def_.windowName));
    setWindowTitle(def_.title);
    resize(def_.size);
    setFont(QFont(QStringLiteral("Arial"), 9));
    if (def_.background) {
        setStyleSheet(backgroundSheet(objectName(), c_.session.AHATTERSZIN));
    }
    // The default shows the form modally and counts only Accepted as a confirmation.
    runForm = [](RecordForm& form) {
        return form.exec() == QDialog::Accepted;
    };

    grid_ = ui::named<QTableWidget>("Grid1", 0, static_cast<int>(def_.headers.size()));
    grid_->setHorizontalHeaderLabels(def_.headers);
    // widths may be shorter than headers; columns without a width keep the table's default.
    for (int i = 0; i < def_.widths.size(); ++i) {
        grid_->setColumnWidth(i, def_.widths[i]);
    }
    // Cells change only through the record form. Whole-row single selection means selectedRow
    // never sees more than one row.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    // Double-clicking a cell runs the same path as the Szerkeszt button.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { ONCLICK_SZERKESZT(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    // Kept as a protected member so subclasses can add their own widgets to the search row.
    searchRow_ = new QHBoxLayout;
    searchRow_->addWidget(ui::named<QLabel>("Label1", def_.searchLabel));
    search_ = ui::named<QLineEdit>("cSearch");
    search_->setMaxLength(40);
    searchRow_->addWidget(search_);
    searchRow_->addStretch(1);
    layout->addLayout(searchRow_);

    // Each def row becomes its own line of fixed-width buttons. Because buttons_ is keyed by
    // caption, a caption repeated across rows shows twice, but only the last button stays in the
    // map.
    for (const QStringList* row : {&def_.firstRow, &def_.secondRow}) {
        auto* line = new QHBoxLayout;
        for (const QString& caption : *row) {
            auto* b = ui::named<QPushButton>(buttonName(caption), caption);
            b->setAutoDefault(false);
            b->setFixedWidth(95);
            buttons_.insert(caption, b);
            line->addWidget(b);
        }
        line->addStretch(1);
        layout->addLayout(line);
    }
    // Connects a handler only when the def contains that caption, so a screen may leave out any
    // standard button. Captions outside this list get no handler here.
    const auto on = [this](const QString& caption, auto handler) {
        if (QPushButton* b = buttons_.value(caption)) {
            connect(b, &QPushButton::clicked, this, handler);
        }
    };
    on(QStringLiteral("Új"), &ReferenceWindow::ONCLICK_UJ);
    on(QStringLiteral("Szerkeszt"), &ReferenceWindow::ONCLICK_SZERKESZT);
    on(QStringLiteral("Töröl"), &ReferenceWindow::ONCLICK_TOROL);
    // Bezár only rejects, which leaves pick_ at emptyPick for the caller.
    on(QStringLiteral("Bezár"), &QDialog::reject);
    on(QStringLiteral("Excelbe"), &ReferenceWindow::ONCLICK_EXCELBE);
    on(QStringLiteral("OpenOffice-ba"), &ReferenceWindow::ONCLICK_OPENOFFICE);
    on(QStringLiteral("Nyomtat"), &ReferenceWindow::ONCLICK_NYOMTAT);
    on(QStringLiteral("Kiválaszt"), &ReferenceWindow::ONCLICK_KIVALASZT);
}

int ReferenceWindow::selectedRow() const {
    const auto rows = grid_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// A missing item, such as a cell past a short row, reads as empty. Text is trimmed, so surrounding
// spaces never affect selectId matches or picked values.
QString ReferenceWindow::cell(int row, int column) const {
    const QTableWidgetItem* item = grid_->item(row, column);
    return item ? item->text().trimmed() : QString();
}

void ReferenceWindow::setRows(const QList<QStringList>& rows) {
    // Setting the count to zero first drops every old item before sizing for the new data. Cells
    // beyond the column count are dropped, and short rows leave their trailing cells empty.
    grid_->setRowCount(0);
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int col = 0; col < rows[r].size() && col < grid_->columnCount(); ++col) {
            auto* item = new QTableWidgetItem(rows[r][col]);
            if (def_.rightAligned.contains(col)) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            grid_->setItem(r, col, item);
        }
    }
}

void ReferenceWindow::selectRow(int row) {
    // Rows out of range, including -1, are ignored. Setting the current cell first makes keyboard
    // navigation continue from the selected row.
    if (row >= 0 && row < grid_->rowCount()) {
        grid_->setCurrentCell(row, 0);
        grid_->selectRow(row);
    }
}

void ReferenceWindow::selectId(const QString& id) {
    // Compares trimmed column 0, the same id that edit and deletion use. The first match wins, and
    // when nothing matches the selection stays as it was.
    for (int r = 0; r < grid_->rowCount(); ++r) {
        if (cell(r, 0) == id) {
            selectRow(r);
            return;
        }
    }
}

bool ReferenceWindow::saved(const core::Result<QString>& result, QString* id) {
    // On failure the error text is shown as a Stop message and *id is left untouched.
    if (!result) {
        c_.prompter.message(result.error().message, {}, core::MessageKind::Stop);
        return false;
    }
    if (id) {
        *id = *result;
    }
    return true;
}

void ReferenceWindow::ONCLICK_UJ() {
    edit(QString());
}

void ReferenceWindow::ONCLICK_SZERKESZT() {
    const int row = selectedRow();
    if (row < 0) {
        c_.prompter.message(QStringLiteral("Válassz sort"));
        return;
    }
    edit(cell(row, 0));
}

void ReferenceWindow::ONCLICK_TOROL() {
    // With no row selected, the blocker check is skipped and the call goes straight to
    // ui::DELETE_RECORD. A blocker reason is shown instead of deleting.
    const int row = selectedRow();
    if (row >= 0) {
        if (const auto blocker = deleteBlocker(c_.db, def_.table, cell(row, 0))) {
            c_.prompter.message(*blocker, {}, core::MessageKind::Stop);
            return;
        }
    }
    ui::DELETE_RECORD(c_.db, tableName(def_.table), grid_, def_.descriptionColumn);
}

void ReferenceWindow::ONCLICK_EXCELBE() {
    common::GRID_TOEXCEL(grid_, windowTitle(), c_.exports);
}

void ReferenceWindow::ONCLICK_OPENOFFICE() {
    common::GRID_TOOPENOFFICE(grid_, c_.prompter, c_.exports);
}

void ReferenceWindow::ONCLICK_NYOMTAT() {
    common::GRID_NYOMTAT(windowTitle(), grid_, c_.printing, c_.session.PROGNEV, c_.clock);
}

bool ReferenceWindow::mayPick(int) {
    return true;
}

QStringList ReferenceWindow::pickValues(int row) const {
    QStringList values;
    // Returns the first pickColumns trimmed cells. The default of 2 gives cells 0 and 1.
    for (int col = 0; col < def_.pickColumns; ++col) {
        values.append(cell(row, col));
    }
    return values;
}

void ReferenceWindow::ONCLICK_KIVALASZT() {
    const int row = selectedRow();
    if (row < 0) {
        c_.prompter.message(def_.pickMissing);
        return;
    }
    // pick_ is replaced only after mayPick agrees. accept then closes the dialog, and the caller
    // reads the values through pickResult.
    if (!mayPick(row)) {
        return;
    }
    pick_ = pickValues(row);
    accept();
}

}  // namespace tarvo::refdata

#include "moc_screen.cpp"
