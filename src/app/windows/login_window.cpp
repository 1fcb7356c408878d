/*
 * Runs the login dialog and the steps that follow a successful login. Picking a server copies its
 * connection data into the session, reconnects the database and loads the user names offered in a
 * hidden grid. Pressing Enter in the password field or clicking the login button checks the typed
 * name and password against that list. On success the dialog stores the user in the session and
 * accepts. completeLogin then records the login, warns about password age and loops the forced
 * password change until the password is no longer due or the server drops.
 */
#include "app/windows/login_window.h"

#include "app/accounts.h"
#include "app/server_options.h"
#include "ui/named.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace tarvo::app {

LoginWindow::LoginWindow(Session& session, db::Database& db, ServerRegistry& registry,
                         core::Prompter& prompter, std::function<void(QWidget*)> openRegistryEditor,
                         const core::Clock& clock, QWidget* parent)
    : QDialog(parent),
      session_(session),
      db_(db),
      registry_(registry),
      prompter_(prompter),
      openRegistryEditor_(std::move(openRegistryEditor)),
      clock_(clock) {
    setObjectName(QStringLiteral("Login"));
    setWindowTitle(QStringLiteral("Bejelentkezés a programba"));
    resize(499, 359);
    setWindowIcon(QIcon(session_.programFolder + QStringLiteral("/Kepek/start.png")));
    // The dialog background follows the session colour, and every label on it is drawn white.
    const Rgb& bg = session_.CHATTER;
    setStyleSheet(QStringLiteral("QDialog#Login { background-color: rgb(%1, %2, %3); } "
                                 "QDialog#Login QLabel { color: white; }")
                      .arg(bg.r)
                      .arg(bg.g)
                      .arg(bg.b));

    auto* title = ui::named<QLabel>("Label_1", QStringLiteral("Bejelentkezés"));
    QFont titleFont(QStringLiteral("Algerian"), 12);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: yellow; background-color: rgb(71, 89, 135);"));
    auto* serverLabel = ui::named<QLabel>("Label_4", QStringLiteral("Szerver:"));
    serverCombo_ = ui::named<QComboBox>("Server_Combo");
    auto* servers = ui::named<QPushButton>("Button_4", QStringLiteral("+/- Szerver"));
    auto* nameLabel = ui::named<QLabel>("Label_2", QStringLiteral("Neve:"));
    name_ = ui::named<QLineEdit>("Text_Nev");
    name_->setMaxLength(20);
    auto* passwordLabel = ui::named<QLabel>("Label_3", QStringLiteral("Jelszava:"));
    password_ = ui::named<QLineEdit>("Text_Pw");
    password_->setMaxLength(20);
    password_->setEchoMode(QLineEdit::Password);
    password_->setToolTip(QStringLiteral("Adja meg a jelszavát! (Max: 20 karakter)"));
    auto* show = ui::named<QPushButton>("Button_3", QStringLiteral("Mutasd a jelszót"));
    auto* enter = ui::named<QPushButton>("Button_1", QStringLiteral("Belépek"));
    auto* cancel = ui::named<QPushButton>("Button_2", QStringLiteral("Mégsem"));
    // The names grid starts with no rows and stays hidden; SZERVERINFO fills it, and a double
    // click copies a name into the name field.
    names_ = ui::named<QTableWidget>("Grid_Login", 0, 1);
    names_->setHorizontalHeaderLabels({QStringLiteral("Név")});
    names_->setColumnWidth(0, 200);
    names_->setToolTip(QStringLiteral("Dupla kattintással válasza ki a nevét"));
    names_->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(title, 0, 0, 1, 3);
    grid->addWidget(serverLabel, 1, 0);
    grid->addWidget(serverCombo_, 1, 1);
    grid->addWidget(servers, 1, 2);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(name_, 2, 1);
    grid->addWidget(passwordLabel, 3, 0);
    grid->addWidget(password_, 3, 1);
    grid->addWidget(show, 3, 2);
    grid->addWidget(enter, 4, 1);
    grid->addWidget(cancel, 4, 2);
    grid->addWidget(names_, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);

    // activated fires only on a user choice, so refreshServers selecting the first entry does not
    // connect by itself.
    connect(serverCombo_, &QComboBox::activated, this, &LoginWindow::SZERVERINFO);
    connect(servers, &QPushButton::clicked, this, [this] {
        if (openRegistryEditor_) {
            openRegistryEditor_(this);
        }
    });
    // Enter never presses a button: the name leads to the password, the
    // password logs in, and only a click shows the password.
    for (QPushButton* button : {servers, show, enter, cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(name_, &QLineEdit::returnPressed, this, [this] { password_->setFocus(); });
    connect(password_, &QLineEdit::returnPressed, this, &LoginWindow::LOGINSTART);
    // Shows the typed password in a message box instead of changing the field's echo mode.
    connect(show, &QPushButton::clicked, this, [this] { prompter_.message(password_->text()); });
    connect(enter, &QPushButton::clicked, this, &LoginWindow::LOGINSTART);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(names_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        name_->setText(names_->item(row, 0)->text());
        password_->setFocus();
    });
    // Runs before the window is shown; the first connection attempt waits for showEvent.
    refreshServers();
}

void LoginWindow::refreshServers() {
    const auto list = registry_.entries();
    // A registry error is reported and leaves an empty server list, so the combo shows no
    // selection.
    servers_ = list ? *list : QList<ServerEntry>{};
    if (!list) {
        prompter_.message(list.error().message, {}, core::MessageKind::Stop);
    }
    serverCombo_->clear();
    for (const ServerEntry& e : servers_) {
        serverCombo_->addItem(e.name);
    }
    // Index -1 on an empty list makes the deferred SZERVERINFO call hit its guard and report the
    // empty table.
    serverCombo_->setCurrentIndex(servers_.isEmpty() ? -1 : 0);
}

void LoginWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!opened_) {
        opened_ = true;
        // The zero-delay timer lets the dialog appear before the connect blocks. opened_ keeps
        // later shows, for example after a re-login, from reconnecting.
        QTimer::singleShot(0, this, [this] { SZERVERINFO(serverCombo_->currentIndex()); });
    }
    name_->setFocus();
}

void LoginWindow::SZERVERINFO(int position) {
    // The same message is shown for an empty list and for any out-of-range position, such as -1.
    if (servers_.isEmpty() || position < 0 || position >= servers_.size()) {
        prompter_.message(QStringLiteral("Üres az adatbázis szerverek tábla!"));
        return;
    }
    const ServerEntry& e = servers_[position];
    session_.CSERVER = e.server;
    session_.CDATABASE = e.database;
    session_.CUSER = e.user;
    session_.CPASSWORD = e.password;
    session_.CSOCKET = localSocketFor(e.server);
    // LDEV is set for every database whose name differs from this one fixed name.
    session_.LDEV = e.database != u"pemra_prod";
    db_.setParams(session_.mainParams());
    // The previous connection is dropped before the new parameters are used.
    db_.SQL_LOGOUT();
    // An unreachable server takes the connect timeout to give up: say so.
    prompter_.showWait(QStringLiteral("Bejelentkezés a programba"),
                       QStringLiteral("Kapcsolódás a szerverhez: ") + e.name + QStringLiteral("..."));
    // The cursor and the wait box are restored before the result is checked, so a failed connect
    // leaves neither behind.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool connected = db_.SQL_CONNECT();
    QApplication::restoreOverrideCursor();
    prompter_.hideWait();
    if (!connected) {
        return;
    }
    if (!db_.SQL_DATABASE_CONNECT()) {
        return;
    }
    // The login list depends on today's date from the clock, and the grid is emptied first so a
    // server change does not mix two lists.
    userList_ = loadLoginList(db_, clock_.today());
    names_->setRowCount(0);
    for (const LoggedUser& u : userList_) {
        const int row = names_->rowCount();
        names_->insertRow(row);
        names_->setItem(row, 0, new QTableWidgetItem(u.userName));
    }
    if (userList_.isEmpty()) {
        prompter_.message(QStringLiteral("Üres a szerveren a felhasználó lista!"));
    }
    name_->setFocus();
}

void LoginWindow::LOGINSTART() {
    // checkLogin sees only the list loaded from the current server and the session salt; with no
    // server loaded, any name fails.
    const LoginCheck check = checkLogin(userList_, name_->text(), password_->text(), session_.CSALT);
    switch (check.outcome) {
        case LoginOutcome::EmptyName: name_->setFocus(); return;
        case LoginOutcome::EmptyPassword: password_->setFocus(); return;
        case LoginOutcome::Failed:
            prompter_.message(QStringLiteral("Sikertelen belépés!"));
            // After a failed attempt both fields are cleared, so the next attempt starts again
            // from the name.
            name_->clear();
            password_->clear();
            name_->setFocus();
            return;
        case LoginOutcome::Ok:
            // The matched user is stored before accept(), so whoever runs the dialog reads the
            // logged-in user from the session.
            session_.AUSER = check.user;
            accept();
            return;
    }
}

void completeLogin(Session& session, db::Database& db, core::Prompter& prompter,
                   const core::Clock& clock, const std::function<void()>& loadCompanyData,
                   const std::function<void()>& changePassword) {
    // Order matters here: the login is recorded and the secondary user is set before company data
    // loads, and the password age is read only after that.
    recordLogin(db, session.AUSER);
    session.setSecondaryUser(session.AUSER.userName);
    if (loadCompanyData) {
        loadCompanyData();
    }
    auto age = passwordAge(db, session.AUSER.id, clock.today());
    if (const QString warning = expiryWarning(age); !warning.isEmpty()) {
        prompter.message(warning);
    }
    // Each pass shows the demand, opens the change window and then reads the age again. The loop
    // ends only when a change is no longer due or the database is disconnected.
    while (mustChangePassword(age)) {
        const Demand demand = changeDemand(age);
        prompter.message(demand.text, demand.title);
        changePassword();
        age = passwordAge(db, session.AUSER.id, clock.today());
        if (!db.isConnected()) {
            break;  // the server went away; the log-out has run
        }
    }
    // Runs even after the disconnect break.
    touchLastLogin(db, session.AUSER.id);
}

}  // namespace tarvo::app

#include "moc_login_window.cpp"
