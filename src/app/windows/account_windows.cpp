/*
 * Holds the account dialogs: password change, the sudo password prompt, the rights editor, the
 * user form and the user list. Each works from an AccountContext (session, database, prompter,
 * clock) and leaves checking and storage to functions such as checkPasswordChange, savePassword,
 * checkSudo, saveUser, loadUsers and deleteUser. USERS is the entry point: a user whose admin flag
 * is 1 must pass the sudo prompt, whose result travels only through the session's LSUDO flag. From
 * the list, a double-click opens the user form or deletes a row, and the form can open the rights
 * editor, whose result goes back into the form's read-only rights field.
 */
#include "app/windows/account_windows.h"

#include "db/helpers.h"
#include "ui/named.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::app {

namespace {
// The style sheet is scoped by object name, so the background covers only the dialog; the name
// passed here must match the one given to setObjectName.
QString background(const char* name, const Rgb& c) {
    return QStringLiteral("QDialog#%1 { background-color: rgb(%2, %3, %4); }")
        .arg(QLatin1String(name))
        .arg(c.r)
        .arg(c.g)
        .arg(c.b);
}

// QLineEdit cuts typed or pasted text longer than maxLength.
QLineEdit* passwordBox(const char* name, int maxLength) {
    auto* e = ui::named<QLineEdit>(name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(maxLength);
    return e;
}
}  // namespace

PasswordChangeWindow::PasswordChangeWindow(AccountContext context, QWidget* parent)
    : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("JelszoForm"));
    setWindowTitle(QStringLiteral("Jelszó csere"));
    resize(513, 323);
    setStyleSheet(background("JelszoForm", c_.session.AHATTERSZIN));
    old_ = passwordBox("Text_1", 30);
    new1_ = passwordBox("Text_2", 30);
    new2_ = passwordBox("Text_3", 30);
    auto* note = ui::named<QLabel>(
        "Label_Megjegyzes", QStringLiteral("A jelszónak minimum 8 karakternek kell lennie. Tartalmaznia "
                                           "kell kisbetűt, nagybetűt és számot is."));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: red;"));
    auto* ok = ui::named<QPushButton>("Button_OK", QStringLiteral("OK"));
    auto* cancel = ui::named<QPushButton>("Button_Megsem", QStringLiteral("Mégsem"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Régi jelszó:"), old_);
    form->addRow(QStringLiteral("Új jelszó:"), new1_);
    form->addRow(QStringLiteral("Új jelszó mégegyszer:"), new2_);
    form->addRow(note);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &PasswordChangeWindow::ONCLICK_OK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The old password is checked against the stored hash with CSALT, and the two new entries against
// each other. Any problem is shown and the window stays open for correction. The new password is
// saved with today's date from the clock; a failed save also keeps the window open, and only a
// successful one accepts.
void PasswordChangeWindow::ONCLICK_OK() {
    const QString problem = checkPasswordChange(c_.session.AUSER.passwordHash, old_->text(),
                                                new1_->text(), new2_->text(), c_.session.CSALT);
    if (!problem.isEmpty()) {
        c_.prompter.message(problem);
        return;
    }
    if (!savePassword(c_.db, c_.session, new1_->text(), c_.clock.today())) {
        c_.prompter.message(QStringLiteral("A jelszó mentése nem sikerült!"), {},
                            core::MessageKind::Stop);
        return;
    }
    c_.prompter.message(QStringLiteral("A jelszó meg lett változtatva!"));
    accept();
}

void JELSZOCSERE(AccountContext context, QWidget* parent) {
    PasswordChangeWindow window(context, parent);
    window.exec();
}

SudoWindow::SudoWindow(AccountContext context, QWidget* parent) : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("SudoPassword"));
    setWindowTitle(QStringLiteral("SuDo"));
    resize(449, 265);
    auto* label = ui::named<QLabel>("Label_1",
                                    QStringLiteral("Kérem adja meg a jelszavát a továbblépéshez!"));
    QFont f(QStringLiteral("Arial"), 14);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: red;"));
    label->setWordWrap(true);
    password_ = passwordBox("input_Password", 30);
    auto* go = ui::named<QPushButton>("Button_Mehet", QStringLiteral("Mehet"));
    auto* cancel = ui::named<QPushButton>("Button_Megsem", QStringLiteral("Mégsem"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Jelszó:")));
    row->addWidget(password_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(go, &QPushButton::clicked, this, &SudoWindow::ONCLICK_MEHET);
    connect(password_, &QLineEdit::returnPressed, this, &SudoWindow::ONCLICK_MEHET);
    // Cancel clears LSUDO before rejecting, so a cancelled prompt never leaves an earlier grant in
    // place.
    connect(cancel, &QPushButton::clicked, this, [this] {
        c_.session.LSUDO = false;
        reject();
    });
}

// The window accepts whether or not the password matched, so callers must read LSUDO after exec
// rather than the dialog result.
void SudoWindow::ONCLICK_MEHET() {
    c_.session.LSUDO = false;
    c_.session.LSUDO = checkSudo(c_.db, c_.session, password_->text(), c_.prompter);
    accept();
}

void GETPASSWDFORSUDO(AccountContext context, QWidget* parent) {
    SudoWindow window(context, parent);
    window.exec();
}

// Builds one row per right definition, each with three radio buttons whose ids are 1 to 3 in
// caption order. The levels decoded from the rights text are matched to rows by position; for
// example, levels [0, 3, 2] check the first, third and second buttons of the first three rows.
RightsEditor::RightsEditor(const QString& rights, const Session& session, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Form_Jog"));
    setWindowTitle(QStringLiteral("Jogosultságok beállítása: ") + session.CUSER);
    resize(625, 600);
    auto* tabs = ui::named<QTabWidget>("Tab_Jog");
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const QList<int> levels = rightLevels(rights);
    const QString captions[] = {QStringLiteral("Jogosult"), QStringLiteral("Belenézhet"),
                                QStringLiteral("Tiltott")};
    int row = 0;
    for (const RightDef& def : rightDefinitions()) {
        auto* label = new QLabel(def.name);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        grid->addWidget(label, row, 0);
        auto* group = new QButtonGroup(this);
        group->setObjectName(QStringLiteral("Radio_%1").arg(def.number));
        // An unset level of 0 is shown as the first option.
        const int level = levels[row] == 0 ? 1 : levels[row];
        for (int l = 1; l <= 3; ++l) {
            auto* b = new QRadioButton(captions[l - 1]);
            b->setObjectName(QStringLiteral("Radio_%1_%2").arg(def.number).arg(l));
            group->addButton(b, l);
            b->setChecked(l == level);
            grid->addWidget(b, row, l);
        }
        groups_.append(group);
        ++row;
    }
    // The hint spans all four grid columns below the rights, and the stretch row after it keeps
    // the rows packed at the top.
    auto* hint = ui::named<QLabel>("Label_Pont", QStringLiteral("Pont = engedélyezve"));
    hint->setStyleSheet(QStringLiteral("color: green;"));
    grid->addWidget(hint, row, 0, 1, 4);
    grid->setRowStretch(row + 1, 1);
    tabs->addTab(page, QStringLiteral("Jogok"));
    auto* save = ui::named<QPushButton>("Button_Mentem", QStringLiteral("Mentem"));
    auto* cancel = ui::named<QPushButton>("Button_Megsem", QStringLiteral("Mégsem"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads each group in definition order. A group with no checked button reports -1 and is stored as
// 1. The qualified call reaches the free JOGMENT function, which the member of the same name would
// otherwise hide.
QString RightsEditor::JOGMENT() const {
    QList<int> levels;
    for (const QButtonGroup* g : groups_) {
        levels.append(g->checkedId() < 1 ? 1 : g->checkedId());
    }
    return app::JOGMENT(levels);
}

// A cancelled editor returns the rights text unchanged.
QString JOGFELVISZ(const QString& rights, const Session& session, QWidget* parent) {
    RightsEditor editor(rights, session, parent);
    return editor.exec() == QDialog::Accepted ? editor.JOGMENT() : rights;
}

// A null row means a new user: the id is empty, the password box is shown and the user name can be
// edited, login is enabled and admin is unchecked. For an existing row, the user name is read-only
// and the password row is hidden, so its text stays empty. id_ is 0 for a new user.
UserFormWindow::UserFormWindow(AccountContext context, const UserRow* row, QWidget* parent)
    : QDialog(parent), c_(context), id_(row ? row->id : 0) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(row ? QStringLiteral("Módosít") : QStringLiteral("Új tétel"));
    resize(520, 450);
    setStyleSheet(background("Form1", c_.session.CHATTER) +
                  QStringLiteral(" QDialog#Form1 QLabel, QDialog#Form1 QCheckBox { color: white; }"));
    auto* form = new QFormLayout(this);
    const struct {
        const char* name;
        const char* caption;
        QString value;
    } fields[] = {
        {"Text_Id", "Id", row ? QString::number(row->id) : QString()},
        {"Text_UserNev", "User Név", row ? row->userName : QString()},
        {"Text_Jelszo", "Jelszó", QString()},
        {"Text_TeljesNev", "Teljes név", row ? row->fullName : QString()},
        {"Text_Telefonmellek", "Telefonmellék", row ? row->phone : QString()},
        {"Text_Email", "E-mail", row ? row->email : QString()},
        {"Text_Gepnev", "Gépnév", row ? row->computerName : QString()},
        {"Text_Jogok", "Jogok", row ? row->rights : QString()},
    };
    // Every field is capped at 30 characters. The captions are decoded as UTF-8 because some
    // contain accented letters.
    for (const auto& f : fields) {
        auto* edit = ui::named<QLineEdit>(f.name, f.value);
        edit->setMaxLength(30);
        form->addRow(QString::fromUtf8(f.caption), edit);
    }
    field("Text_Id")->setReadOnly(true);
    field("Text_Jogok")->setReadOnly(true);
    field("Text_Jelszo")->setEchoMode(QLineEdit::Password);
    if (row) {
        field("Text_UserNev")->setReadOnly(true);
        field("Text_Jelszo")->hide();
        form->labelForField(field("Text_Jelszo"))->hide();
    }
    enabled_ = ui::named<QCheckBox>("Check_Enabled", QStringLiteral("Engedélyezett a belépése"));
    enabled_->setChecked(row ? row->enabled : true);
    admin_ = ui::named<QCheckBox>("Check_Admin", QStringLiteral("Admin jogokkal rendelkezik"));
    admin_->setChecked(row && row->admin);
    form->addRow(enabled_);
    form->addRow(admin_);
    auto* buttons = new QHBoxLayout;
    auto* ok = ui::named<QPushButton>("Button_Ok", QStringLiteral("Ok"));
    auto* rightsButton = ui::named<QPushButton>("Button_Jogok", QStringLiteral("Jogok..."));
    auto* cancel = ui::named<QPushButton>("Button_Megsem", QStringLiteral("Mégsem"));
    buttons->addWidget(ok);
    buttons->addWidget(rightsButton);
    buttons->addWidget(cancel);
    // Only a row whose lapsed column holds "X" gets the button that renews its login permission,
    // along with the note explaining it.
    if (row && row->lapsed == u"X") {
        auto* renew = ui::named<QPushButton>("Button_Belephet", QStringLiteral("Beléphet..."));
        buttons->addWidget(renew);
        connect(renew, &QPushButton::clicked, this, &UserFormWindow::ONCLICK_BELEPHET);
        auto* note = ui::named<QLabel>(
            "Label_Uzenet", QStringLiteral("Több mint 100 napja lépett be! A 'Beléphet...' gombbal "
                                           "megujíthatja az engedélyét!"));
        note->setWordWrap(true);
        form->addRow(note);
    }
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &UserFormWindow::ONCLICK_OK);
    connect(rightsButton, &QPushButton::clicked, this, &UserFormWindow::ONCLICK_JOGOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Finds the edit box by object name among the dialog's children, so the names used here must match
// those in the fields table.
QLineEdit* UserFormWindow::field(const char* name) const { return ui::control<QLineEdit>(this, name); }

void UserFormWindow::ONCLICK_JOGOK() {
    field("Text_Jogok")->setText(JOGFELVISZ(field("Text_Jogok")->text(), c_.session, this));
}

// Asks first. ENABLELOGIN receives the id, the trimmed user name and today's date. Only success is
// reported; a failure shows no message.
void UserFormWindow::ONCLICK_BELEPHET() {
    if (!c_.prompter.question(enableLoginQuestion(), QStringLiteral("Kérdés"))) {
        return;
    }
    if (ENABLELOGIN(c_.db, id_, field("Text_UserNev")->text().trimmed(), c_.clock.today())) {
        c_.prompter.message(enableLoginDone());
    }
}

// Collects every field; for an existing user the password is empty because its box was hidden.
// saveUser returns the stored id, and an error message keeps the form open for correction.
void UserFormWindow::ONCLICK_OK() {
    UserInput in;
    in.id = id_;
    in.userName = field("Text_UserNev")->text();
    in.password = field("Text_Jelszo")->text();
    in.fullName = field("Text_TeljesNev")->text();
    in.phone = field("Text_Telefonmellek")->text();
    in.email = field("Text_Email")->text();
    in.computerName = field("Text_Gepnev")->text();
    in.rights = field("Text_Jogok")->text();
    in.enabled = enabled_->isChecked();
    in.admin = admin_->isChecked();
    const auto saved = saveUser(c_.db, in, c_.session.CSALT);
    if (!saved) {
        c_.prompter.message(saved.error().message);
        return;
    }
    id_ = *saved;
    accept();
}

// Lists the users in a read-only ten-column grid. The search label and box are created but kept
// hidden. The password column is only 1 pixel wide. Opening the form goes through the openForm
// member callback, whose default here runs a modal UserFormWindow.
UsersWindow::UsersWindow(AccountContext context, QWidget* parent) : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("Form_Users"));
    setWindowTitle(QStringLiteral("Felhasználók"));
    resize(1000, 500);
    setStyleSheet(background("Form_Users", c_.session.CHATTER) +
                  QStringLiteral(" QDialog#Form_Users QLabel { color: white; }"));
    auto* add = ui::named<QPushButton>("Button_Uj", QStringLiteral("Új felhasználó"));
    auto* quit = ui::named<QPushButton>("Button_Kilep", QStringLiteral("ESC Kilép"));
    auto* hint = ui::named<QLabel>(
        "Label_Sugo",
        QStringLiteral("Dupla kattintás: JAVÍT! • Töröl oszlopban az X-re kattintás, törlés! "));
    auto* searchLabel = ui::named<QLabel>("Label_Keres", QStringLiteral("Névre keres:"));
    auto* search = ui::named<QLineEdit>("Text_Keres");
    searchLabel->hide();
    search->hide();
    grid_ = ui::named<QTableWidget>("Grid_Users", 0, 10);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Usernév"),
                                      QStringLiteral("Jelszó"), QStringLiteral("Teljes név"),
                                      QStringLiteral("Módosítva"), QStringLiteral("Töröl"),
                                      QStringLiteral(">90 napja"), QStringLiteral("Admin"),
                                      QStringLiteral("Belépett"), QStringLiteral("Jelszó csere")});
    const int widths[] = {40, 100, 1, 180, 140, 55, 100, 80, 140, 100};
    for (int i = 0; i < 10; ++i) {
        grid_->setColumnWidth(i, widths[i]);
    }
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(add);
    top->addWidget(quit);
    top->addWidget(hint, 1);
    top->addWidget(searchLabel);
    top->addWidget(search);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    openForm = [this](const UserRow* row) {
        UserFormWindow form(c_, row, this);
        form.exec();
    };
    // The list is reloaded after the form closes, whether it was saved or cancelled.
    connect(add, &QPushButton::clicked, this, [this] {
        openForm(nullptr);
        fill();
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &UsersWindow::ONDBLCLICK_GRID);
    fill();
}

// Reloads every user with today's date and rebuilds the grid from scratch. rows_ stays in step
// with the grid rows, so the double-click handler can index it by row. The Admin column is painted
// red and all other columns blue. The row whose id equals selectId becomes the current cell in the
// user-name column.
void UsersWindow::fill(int selectId) {
    rows_ = loadUsers(c_.db, c_.clock.today());
    grid_->setRowCount(0);
    for (const UserRow& u : rows_) {
        const int r = grid_->rowCount();
        grid_->insertRow(r);
        const QString cells[] = {QString::number(u.id),
                                 u.userName + (u.enabled ? QString() : QStringLiteral(" (tiltott)")),
                                 QStringLiteral("-"),
                                 u.fullName,
                                 u.modified,
                                 QStringLiteral("X"),
                                 u.lapsed,
                                 u.admin ? QStringLiteral("admin") : QStringLiteral("-"),
                                 u.lastLogin,
                                 u.pwUpdate};
        for (int c = 0; c < 10; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setForeground(c == 7 ? QColor(255, 0, 0) : QColor(0, 0, 255));
            grid_->setItem(r, c, item);
        }
        if (u.id == selectId) {
            grid_->setCurrentCell(r, 1);
        }
    }
}

// A double-click in column 5 deletes the user: "admin" is refused, and any other user is deleted
// only after confirmation, with the list reloaded either way. Any other column opens the form on a
// copy of the row and then reloads the list, keeping the same user selected.
void UsersWindow::ONDBLCLICK_GRID(int row, int column) {
    if (row < 0 || row >= rows_.size()) {
        return;
    }
    const UserRow u = rows_[row];
    if (column == 5) {
        if (u.userName.trimmed() == u"admin") {
            c_.prompter.message(QStringLiteral("Admin nem törölhető!"));
            return;
        }
        if (!c_.prompter.question(QStringLiteral("Törlöd: %1  %2?").arg(u.id).arg(u.userName))) {
            return;
        }
        if (const auto deleted = deleteUser(c_.db, u.id, u.userName); !deleted) {
            c_.prompter.message(deleted.error().message);
        }
        fill();
        return;
    }
    openForm(&u);
    fill(u.id);
}

// A user whose admin flag is 1 must pass the sudo prompt; cancelling it or giving a wrong password
// returns before anything is logged. After the opening is logged, the window opens only when LSUDO
// is set or the user name is "admin". For example, an admin-flagged user with the right password
// passes both checks, while a user named "admin" whose flag is not 1 skips the prompt and gets in
// by name.
void USERS(AccountContext context, QWidget* parent) {
    if (context.session.AUSER.admin == 1) {
        context.session.LSUDO = false;
        GETPASSWDFORSUDO(context, parent);
        if (!context.session.LSUDO) {
            return;
        }
    }
    db::ESEMENYNAPLO(context.db, QStringLiteral("Users"),
                     QStringLiteral("Felhasználók karbantartása ablak betöltése"));
    if (!context.session.LSUDO && context.session.AUSER.userName != u"admin") {
        return;
    }
    UsersWindow window(context, parent);
    window.exec();
}

}  // namespace tarvo::app

#include "moc_account_windows.cpp"
