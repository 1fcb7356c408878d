/*
 * Lets an operator edit the system parameters of one group and shows the company information texts
 * read-only, both opened through named entries. RENDSZER checks the group, writes a log entry and
 * requires re-authentication. It then builds RendszerWindow, fills it and runs it modally.
 * Afterwards it reloads the session's data and calls the companyChanged hook. RendszerWindow keeps
 * rows_ parallel to its grid rows. Its add and edit buttons open ParameterDialog, which accepts
 * only after saveParameter succeeds, and only an accepted dialog refreshes the grid.
 */
#include "app/windows/rendszer_window.h"

#include "common/windows/grid_tools.h"
#include "db/helpers.h"
#include "ui/named.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::app {
namespace {

// Auto-fill must be on, otherwise the palette's Window colour is not painted behind the widget.
void paintBackground(QWidget* w, const Rgb& c) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
    w->setPalette(pal);
}

// The column count comes from headers; widths may list fewer columns, and the remaining columns
// keep their default width.
QTableWidget* readOnlyGrid(const char* name, const QStringList& headers, const QList<int>& widths,
                           QWidget* parent) {
    auto* grid = ui::named<QTableWidget>(name, 0, static_cast<int>(headers.size()), parent);
    grid->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < widths.size(); ++c) {
        grid->setColumnWidth(c, widths[c]);
    }
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

// Works from the selection rather than the current cell; with single-row selection, any selected
// item gives the row, and -1 means nothing is selected.
int selectedRow(const QTableWidget* grid) {
    const QList<QTableWidgetItem*> items = grid->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

}  // namespace

// The constructor leaves the grid empty; fill() must be called before the window is shown, as
// RENDSZER does.
RendszerWindow::RendszerWindow(int group, const Session& session, db::Database& db,
                               core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), group_(group), db_(db), prompter_(prompter) {
    setObjectName(QStringLiteral("Rendszer"));
    setWindowTitle(QStringLiteral("Rendszer paraméterek"));
    setModal(true);
    resize(961, 441);
    paintBackground(this, session.AHATTERSZIN);
    grid_ = readOnlyGrid(
        "Grid1",
        {QStringLiteral("Id"), QStringLiteral("Csoport"), QStringLiteral("Azonosító Neve"),
         QStringLiteral("Értéke"), QStringLiteral("Leírás")},
        {50, 75, 150, 300, 200}, this);
    auto* add = ui::named<QPushButton>("Button_Uj", QStringLiteral("Új"), this);
    auto* edit = ui::named<QPushButton>("Button_Modosit", QStringLiteral("Módosít"), this);
    auto* remove = ui::named<QPushButton>("Button_Torol", QStringLiteral("Töröl"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    // Here false means a new row and true means editing the selected one; the double-click ignores
    // which cell was hit.
    connect(add, &QPushButton::clicked, this, [this] { RENDSZER_UJ(false); });
    connect(edit, &QPushButton::clicked, this, [this] { RENDSZER_UJ(true); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { RENDSZER_UJ(true); });
    connect(remove, &QPushButton::clicked, this, &RendszerWindow::RENDSZER_TOROL);
}

// setRowCount sizes the grid to the rows just read, and every cell is then replaced, so rows_[r]
// always matches grid row r.
void RendszerWindow::fill() {
    rows_ = parameterRows(db_, group_);
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        const Parameter& p = rows_[r];
        const QStringList cells{QString::number(p.id), QString::number(p.group), p.name, p.value,
                                p.description};
        for (int c = 0; c < cells.size(); ++c) {
            grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
}

void RendszerWindow::RENDSZER_UJ(bool edit) {
    std::optional<Parameter> row;
    if (edit) {
        const int r = selectedRow(grid_);
        if (r < 0) {
            prompter_.message(QStringLiteral("Válaszd ki a szerkesztendő sort!"),
                              QStringLiteral("Hiba"), core::MessageKind::Stop);
            return;
        }
        // value() returns a default Parameter instead of failing if r is past the end of rows_.
        row = rows_.value(r);
    }
    ParameterDialog dialog(group_, row, db_, prompter_, this);
    // The grid is reloaded only when the dialog was accepted, i.e. after a successful save.
    if (execDialog(dialog) == QDialog::Accepted) {
        fill();
    }
}

void RendszerWindow::RENDSZER_TOROL() {
    const int r = selectedRow(grid_);
    if (r < 0) {
        prompter_.message(QStringLiteral("Válaszd ki a törlendő sort!"), QStringLiteral("Hiba"),
                          core::MessageKind::Stop);
        return;
    }
    // The row is copied before deleting, so its name and id stay usable for the question and the
    // delete.
    const Parameter p = rows_.value(r);
    if (prompter_.question(QStringLiteral("Biztosan törli a [") + p.name +
                           QStringLiteral("] sort ?"))) {
        deleteParameter(db_, p.id);
        fill();
    }
}

// Passing no row opens an empty form for a new entry and leaves id_ empty; saveParameter receives
// id_ as it stands.
ParameterDialog::ParameterDialog(int group, std::optional<Parameter> row, db::Database& db,
                                 core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), group_(group), db_(db), prompter_(prompter) {
    setObjectName(QStringLiteral("WRend"));
    setWindowTitle(QStringLiteral("Rendszer"));
    setModal(true);
    resize(560, 200);
    name_ = ui::named<QLineEdit>("Azonositonev", this);
    value_ = ui::named<QLineEdit>("Ertek", this);
    description_ = ui::named<QLineEdit>("Leiras", this);
    for (QLineEdit* e : {name_, value_, description_}) {
        e->setMaxLength(1000);
    }
    if (row) {
        id_ = row->id;
        name_->setText(row->name);
        value_->setText(row->value);
        description_->setText(row->description);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Azonosító neve"), name_);
    form->addRow(QStringLiteral("Azonosító értéke"), value_);
    form->addRow(QStringLiteral("Leírás"), description_);
    auto* save = ui::named<QPushButton>("Button_Mentem", QStringLiteral("Mentem"), this);
    auto* cancel = ui::named<QPushButton>("Button_Megsem", QStringLiteral("Mégsem"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* status = ui::named<QStatusBar>("StatusBar1", this);
    // The status bar tells the operator whether the form changes an existing row or adds a new
    // one, depending only on whether a row was given.
    status->showMessage(QStringLiteral("     ") +
                        (row ? QStringLiteral("Módosítás") : QStringLiteral("Új felvitel")));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(status);
    connect(save, &QPushButton::clicked, this, &ParameterDialog::RMENT);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// When the save fails, the error is shown and the dialog stays open with the typed values;
// accept() runs only after success.
void ParameterDialog::RMENT() {
    const auto saved =
        saveParameter(db_, group_, id_, name_->text(), value_->text(), description_->text());
    if (!saved) {
        prompter_.message(saved.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
        return;
    }
    accept();
}

InfoCegAdatokWindow::InfoCegAdatokWindow(db::Database& db, core::Prompter& prompter,
                                         QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("InfoCegAdatok"));
    setWindowTitle(QStringLiteral("Info panel - Cégadatok"));
    setModal(true);
    resize(903, 646);
    // The first two columns, id and identifier, are only 5 pixels wide; the text is in the
    // description and value columns that showRow reads.
    grid_ = readOnlyGrid("Grid_InfoCegAdatok",
                         {QStringLiteral("id"), QStringLiteral("Azonositó"),
                          QStringLiteral("Leírás"), QStringLiteral("Érték")},
                         {5, 5, 400, 430}, this);
    grid_->setFont(QFont(QStringLiteral("Arial"), 12));
    // The rows are read once when the window is built, so the window does not update while it is
    // open.
    const QList<Parameter> rows = informationRows(db);
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells{QString::number(rows[r].id), rows[r].name, rows[r].description,
                                rows[r].value};
        for (int c = 0; c < cells.size(); ++c) {
            grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
    auto* note = new QLabel(QStringLiteral("Dupla klikkelés felhozza MsgBox-ba a rekordot, "
                                           "valamint vágólapra másolja egyben a tételt. "
                                           "Az adatok módosítása az ADMIN menü/Információs adatok "
                                           "pontban tehető meg admin jogosultság "
                                           "birtokában természetesen."),
                            this);
    note->setWordWrap(true);
    auto* close = ui::named<QPushButton>("Button_Bezar", QStringLiteral("Bezár"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Rendszer:"), this));
    layout->addWidget(grid_, 1);
    layout->addWidget(note);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { showRow(row); });
}

// Uses columns 2 and 3 (description, value); a missing cell, e.g. a row index outside the grid,
// does nothing. Otherwise the pair is copied to the clipboard joined by a space and then shown on
// two lines.
void InfoCegAdatokWindow::showRow(int row) {
    const QTableWidgetItem* description = grid_->item(row, 2);
    const QTableWidgetItem* value = grid_->item(row, 3);
    if (!description || !value) {
        return;
    }
    common::COPYTOCLIPBOARD(description->text() + QStringLiteral(" ") + value->text());
    prompter_.message(description->text() + QStringLiteral("\n") + value->text());
}

void RENDSZER(const QString& group, Session& session, db::Database& db, core::Prompter& prompter,
              const ParameterEntryHooks& hooks, QWidget* parent) {
    // Any group that isEditableGroup rejects returns before the log entry, so nothing is opened or
    // written.
    if (!isEditableGroup(group)) {
        return;
    }
    db::ESEMENYNAPLO(db, QStringLiteral("Rendszer"),
                     QStringLiteral("Rendszer adatok ablak betöltése"));
    // An unset reauthenticate hook counts as a failed re-authentication and is not called.
    const bool reauthenticated = hooks.reauthenticate && hooks.reauthenticate();
    // An administrator who fails to re-authenticate gets nothing, even as
    // "admin"; the user "admin" without the flag needs no re-authentication.
    if (!reauthenticated && (session.AUSER.admin == 1 || session.AUSER.userName != u"admin")) {
        return;
    }
    // group.toInt() is used only after isEditableGroup accepted the text.
    RendszerWindow window(group.toInt(), session, db, prompter, parent);
    window.fill();
    window.exec();
    // The reload runs whenever the editor was opened, whether or not anything was saved, and
    // before companyChanged so the hook sees the fresh data.
    SQLTOMBTOLT(session, db, QStringLiteral("1"));
    if (hooks.companyChanged) {
        hooks.companyChanged();
    }
}

void registerParameterEntries(ui::EntryRegistry& entries, Session& session, db::Database& db,
                              core::Prompter& prompter, ParameterEntryHooks hooks) {
    // The entries capture session, db and prompter by reference, so these must outlive the
    // registry; hooks is copied into the entry.
    entries.add(QStringLiteral("RENDSZERADATOKSUDO"),
                [&session, &db, &prompter, hooks](QWidget* parent, const QString& group) {
                    RENDSZER(group, session, db, prompter, hooks, parent);
                });
    // CEGINFO ignores its argument and builds a fresh read-only window on each call.
    entries.add(QStringLiteral("CEGINFO"), [&db, &prompter](QWidget* parent, const QString&) {
        InfoCegAdatokWindow window(db, prompter, parent);
        window.exec();
    });
}

}  // namespace tarvo::app

#include "moc_rendszer_window.cpp"
