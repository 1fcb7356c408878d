/*
 * Lets an operator maintain the list of database servers behind a master-password check. SZERVEREK
 * asks for the password and then opens ServerRegistryWindow. That window mirrors the registry in a
 * grid and keeps a parallel entries_ list, so grid row r is entries_[r]. New and changed entries
 * are taken through askValues, which opens ServerEditDialog by default. Each successful add,
 * update or remove is followed by fill(), which reloads everything from the registry.
 */
#include "app/windows/registry_window.h"

#include "ui/named.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::app {

namespace {
// Builds a style sheet scoped by object name, so only this dialog gets the session's CHATTER
// background and its labels get white text; with CHATTER 10,20,30 and name "Form_Szerver" the
// first rule reads QDialog#Form_Szerver { background-color: rgb(10, 20, 30); }.
QString chatter(const char* name, const Session& s) {
    return QStringLiteral("QDialog#%1 { background-color: rgb(%2, %3, %4); } QDialog#%1 QLabel "
                          "{ color: white; }")
        .arg(QLatin1String(name))
        .arg(s.CHATTER.r)
        .arg(s.CHATTER.g)
        .arg(s.CHATTER.b);
}
// The grid shows this fixed mask for any non-empty stored password and an empty cell otherwise, so
// neither the password nor its length reaches the table.
const QString kPasswordShown = QStringLiteral("********");
}  // namespace

// A null current means a new entry: id_ becomes 0 and every box starts empty; otherwise the first
// four boxes are prefilled and the id is carried through to entry().
ServerEditDialog::ServerEditDialog(const Session& session, const ServerEntry* current, QWidget* parent)
    : QDialog(parent), id_(current ? current->id : 0) {
    setObjectName(QStringLiteral("Szerver_Adatok"));
    setWindowTitle(QStringLiteral("Szerver adatok"));
    setStyleSheet(chatter("Szerver_Adatok", session));
    auto* form = new QFormLayout(this);
    // Each prompt's length is both the box's maximum length and the number in its placeholder,
    // e.g. "15 karakter" for the server name.
    const struct {
        const char* prompt;
        int length;
    } prompts[] = {{"Szerver neve:", 15}, {"Szerver Ip címe:", 15}, {"Adatbázis neve:", 20},
                   {"User:", 20},         {"Jelszava", 20}};
    // The fifth value is always empty, so the password box never holds the stored password.
    const QString values[] = {current ? current->name : QString(),
                              current ? current->server : QString(),
                              current ? current->database : QString(),
                              current ? current->user : QString(), QString()};
    // Boxes are named Text_1 to Text_5 and appended in prompt order; entry() and field() depend on
    // that order (name, server, database, user, password).
    for (int i = 0; i < 5; ++i) {
        auto* edit = new QLineEdit(values[i]);
        edit->setObjectName(QStringLiteral("Text_%1").arg(i + 1));
        edit->setMaxLength(prompts[i].length);
        edit->setPlaceholderText(QStringLiteral("%1 karakter").arg(prompts[i].length));
        form->addRow(QString::fromUtf8(prompts[i].prompt), edit);
        fields_.append(edit);
    }
    // The stored password is never shown; an empty box keeps it.
    fields_[4]->setEchoMode(QLineEdit::Password);
    if (current) {
        fields_[4]->setPlaceholderText(QStringLiteral("változatlan"));
    }
    auto* ok = ui::named<QPushButton>("Button_Ok", QStringLiteral("OK"));
    auto* cancel = ui::named<QPushButton>("Button_Megsem", QStringLiteral("Mégsem"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the five boxes in their fixed order; the id comes from the constructor and cannot be
// changed in the dialog.
ServerEntry ServerEditDialog::entry() const {
    return ServerEntry{id_, fields_[0]->text(), fields_[1]->text(), fields_[2]->text(),
                       fields_[3]->text(), fields_[4]->text()};
}

ServerRegistryWindow::ServerRegistryWindow(const Session& session, ServerRegistry& registry,
                                           core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), session_(session), registry_(registry), prompter_(prompter) {
    setObjectName(QStringLiteral("Form_Szerver"));
    setWindowTitle(QStringLiteral("Adatbázis szerver adatok"));
    resize(827, 365);
    setStyleSheet(chatter("Form_Szerver", session));
    // Six columns, the last one showing only the password mask; the cells are never editable, and
    // edits go through the dialog.
    grid_ = ui::named<QTableWidget>("GridSzerver", 0, 6);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Szervernév"),
                                      QStringLiteral("IP / Név"), QStringLiteral("Adatbázis"),
                                      QStringLiteral("User"), QStringLiteral("Jelszó")});
    const int widths[] = {45, 160, 120, 150, 150, 160};
    for (int i = 0; i < 6; ++i) {
        grid_->setColumnWidth(i, widths[i]);
    }
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* add = ui::named<QPushButton>("Button_Uj", QStringLiteral("Új"));
    auto* edit = ui::named<QPushButton>("Button_Javit", QStringLiteral("Javít"));
    auto* remove = ui::named<QPushButton>("Button_Torles", QStringLiteral("Törlés"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The default asker runs the edit dialog modally; a rejected dialog yields no value, which
    // SZERVER_FEL treats as cancelled.
    askValues = [this](const ServerEntry* current) -> std::optional<ServerEntry> {
        ServerEditDialog dialog(session_, current, this);
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialog.entry();
    };
    // Új passes isNew = true, while Javít and a double-click on a row both edit the current row.
    connect(add, &QPushButton::clicked, this, [this] { SZERVER_FEL(true); });
    connect(edit, &QPushButton::clicked, this, [this] { SZERVER_FEL(false); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { SZERVER_FEL(false); });
    connect(remove, &QPushButton::clicked, this, &ServerRegistryWindow::SZERVER_DEL);
    fill();
}

// Rebuilds the grid from scratch from the registry; when entries() yields no list, both entries_
// and the grid end up empty.
void ServerRegistryWindow::fill() {
    const auto list = registry_.entries();
    entries_ = list ? *list : QList<ServerEntry>{};
    grid_->setRowCount(0);
    for (const ServerEntry& e : entries_) {
        const int r = grid_->rowCount();
        grid_->insertRow(r);
        const QString cells[] = {QString::number(e.id), e.name, e.server, e.database, e.user,
                                 e.password.isEmpty() ? QString() : kPasswordShown};
        for (int c = 0; c < 6; ++c) {
            grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
    // Selects the first row when there is one, so Javít and Törlés have a row to work on right
    // after loading.
    if (grid_->rowCount() > 0) {
        grid_->selectRow(0);
    }
}

// current points into entries_, which stays unchanged until the closing fill(), so it stays valid
// while the dialog is open and during the update.
void ServerRegistryWindow::SZERVER_FEL(bool isNew) {
    const int row = grid_->currentRow();
    const ServerEntry* current = nullptr;
    if (!isNew) {
        if (row < 0 || row >= entries_.size()) {
            prompter_.message(QStringLiteral("Válasszon szervert!"));
            return;
        }
        current = &entries_[row];
    }
    const auto values = askValues(current);
    if (!values) {
        prompter_.message(QStringLiteral("Megszakítva"), QStringLiteral("Üzenet"));
        return;
    }
    ServerEntry e = *values;
    if (isNew) {
        const auto added = registry_.add(e);
        // On failure the registry's error text is shown and the grid is not reloaded.
        if (!added) {
            prompter_.message(added.error().message, {}, core::MessageKind::Stop);
            return;
        }
    } else {
        // The id is taken from the selected row, not from the dialog, so an update always targets
        // the row that was chosen.
        e.id = current->id;
        if (const auto updated = registry_.update(e); !updated) {
            prompter_.message(updated.error().message, {}, core::MessageKind::Stop);
            return;
        }
    }
    fill();
}

void ServerRegistryWindow::SZERVER_DEL() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= entries_.size()) {
        prompter_.message(QStringLiteral("Válasszon szervert!"));
        return;
    }
    if (!prompter_.question(QStringLiteral("Biztosan törli: ") + entries_[row].name + QStringLiteral(" ?"))) {
        return;
    }
    // A failed removal shows the error, and the grid is reloaded in either case.
    if (const auto removed = registry_.remove(entries_[row].id); !removed) {
        prompter_.message(removed.error().message, {}, core::MessageKind::Stop);
    }
    fill();
}

// The caller-supplied run lets the window be driven without a modal exec; the result is true once
// the window was built, whatever was changed inside.
bool SZERVEREK(const Session& session, ServerRegistry& registry, core::Prompter& prompter,
               const QString& masterPassword, QWidget* parent,
               const std::function<void(ServerRegistryWindow&)>& run) {
    const auto typed = prompter.input(QStringLiteral("Kérem a jelszót:"), QStringLiteral("Jelszó kontroll"), true);
    // An installation without a master password has no registry editor.
    if (!typed || masterPassword.isEmpty() || *typed != masterPassword) {
        prompter.message(QStringLiteral("Hibás a jelszó!"));
        return false;
    }
    ServerRegistryWindow window(session, registry, prompter, parent);
    if (run) {
        run(window);
    } else {
        window.exec();
    }
    return true;
}

}  // namespace tarvo::app

#include "moc_registry_window.cpp"
