/*
 * Runs the login flow against a test database. It covers the login dialog loading a server's user
 * list and checking name and password, and completeLogin's handling of initial and ageing
 * passwords. It also covers the users grid and its form, the server registry editor behind a
 * master password, Enter-key handling in the login dialog, failed connections, and secondary
 * connections carrying the logged-in user. The LoginTest fixture points the session at a temporary
 * program folder, fixes the password salt and registers one server entry that reaches the test
 * server through a socket named in the environment. Tests queue answers and typed input on the
 * prompter before the call that uses them, then read back its messages, questions and waits.
 */
#include "app/accounts.h"
#include "app/windows/account_windows.h"
#include "app/windows/login_window.h"
#include "app/windows/registry_window.h"
#include "db/secondary.h"
#include "support/database_test.h"
#include "ui/named.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {
// Fixed salt shared by addUser and the session, so a hash stored directly in the table matches
// what the login code computes.
const QString kLoginSalt = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210");

class LoginTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Must equal kLoginSalt, or no password hashed by addUser would ever match at login.
        session.CSALT = kLoginSalt;
        session.programFolder = dir.path();
        // The registry file lives in the per-test temporary folder, so each test starts with only
        // the entry added below.
        registry = std::make_unique<app::ServerRegistry>(dir.filePath(QStringLiteral("Server.Dbf")), "kulcs");
        const db::ConnectParams server = test::testServer();
        // The test server is reached through its socket, as a local entry.
        qputenv("TARVO_DB_SOCKET", server.socket.toUtf8());
        // Exactly one entry is registered. Tests expect it as the combo's current text and as row
        // 0 of the registry grid. If the add fails, the test stops here.
        ASSERT_TRUE(registry->add({0, QStringLiteral("Teszt"), QStringLiteral("localhost"),
                                   databaseName(), server.user, server.password})
                        .has_value());
    }
    // Inserts a user directly, with machine GEP1 and rights '0011', storing the salted hash. It
    // returns the new row id. A null pwUpdate marks a password that is still the initial one, and
    // completeLogin then demands a change.
    int addUser(const QString& name, const QString& password, QDate pwUpdate, int admin = 0) {
        const db::ResultSet r = db().SQL(
            u"INSERT INTO users (usernev, jelszo, gepnev, jog, admin, pw_update) VALUES (?, ?, 'GEP1', '0011', ?, ?)",
            {name, app::SHA512SALT(password, kLoginSalt), admin, pwUpdate});
        return static_cast<int>(r.insertId());
    }
    // Built fresh on each call from the fixture's session, database, prompter and clock, for the
    // account windows that take a context.
    app::AccountContext context() { return {session, db(), prompter(), clock_, QStringLiteral("GEP1")}; }

    QTemporaryDir dir;
    app::Session session;
    std::unique_ptr<app::ServerRegistry> registry;
};
}  // namespace

TEST_F(LoginTest, WrongPasswordFailsAndLeavesNobodyLoggedIn) {
    addUser(QStringLiteral("kiss"), QStringLiteral("Jo123456"), clock_.today());
    app::LoginWindow login(session, db(), *registry, prompter(), {}, clock_);
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Bejelentkezés a programba"));
    EXPECT_EQ(ui::control<QComboBox>(&login, "Server_Combo")->currentText(), QStringLiteral("Teszt"));
    // Entry 0 is the registered test server. The single user added above is then the whole user
    // list, and the session's LDEV flag is expected to be set.
    login.SZERVERINFO(0);
    ASSERT_EQ(login.userList().size(), 1);
    EXPECT_TRUE(session.LDEV);

    ui::control<QLineEdit>(&login, "Text_Nev")->setText(QStringLiteral("kiss"));
    ui::control<QLineEdit>(&login, "Text_Pw")->setText(QStringLiteral("rossz"));
    // A wrong password gives one refusal, clears both fields and leaves the dialog unaccepted with
    // no user in the session.
    login.LOGINSTART();
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Sikertelen belépés!")});
    EXPECT_TRUE(session.AUSER.isEmpty());
    EXPECT_TRUE(ui::control<QLineEdit>(&login, "Text_Nev")->text().isEmpty());
    EXPECT_TRUE(ui::control<QLineEdit>(&login, "Text_Pw")->text().isEmpty());
    EXPECT_NE(login.result(), QDialog::Accepted);

    // The same dialog accepts the right password on a second attempt, so a failure does not lock
    // it.
    ui::control<QLineEdit>(&login, "Text_Nev")->setText(QStringLiteral("kiss"));
    ui::control<QLineEdit>(&login, "Text_Pw")->setText(QStringLiteral("Jo123456"));
    login.LOGINSTART();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(session.AUSER.userName, QStringLiteral("kiss"));
}

// With an empty users table, loading the list yields exactly one message.
TEST_F(LoginTest, EmptyUserListIsTold) {
    app::LoginWindow login(session, db(), *registry, prompter(), {}, clock_);
    login.SZERVERINFO(0);
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Üres a szerveren a felhasználó lista!")});
}

TEST_F(LoginTest, ForcedChangeCannotBeSkipped) {
    // QDate() as pw_update makes this an initial password that must be changed.
    const int id = addUser(QStringLiteral("uj"), QStringLiteral("Kezdo123"), QDate());
    session.AUSER = {id, QStringLiteral("uj"), app::SHA512SALT(QStringLiteral("Kezdo123"), kLoginSalt),
                     QStringLiteral("GEP1"), QStringLiteral("0011"), 0};
    int windowsShown = 0;
    // The first window is closed without a change, the second changes it.
    app::completeLogin(session, db(), prompter(), clock_, {}, [&] {
        ++windowsShown;
        if (windowsShown == 2) {
            app::PasswordChangeWindow w(context());
            ui::control<QLineEdit>(&w, "Text_1")->setText(QStringLiteral("Kezdo123"));
            ui::control<QLineEdit>(&w, "Text_2")->setText(QStringLiteral("Sajat2026x"));
            ui::control<QLineEdit>(&w, "Text_3")->setText(QStringLiteral("Sajat2026x"));
            w.ONCLICK_OK();
        }
    });
    // Two warnings, one per window, followed by the confirmation of the change.
    EXPECT_EQ(windowsShown, 2);
    EXPECT_EQ(prompter().messages(),
              (QStringList{QStringLiteral("A kezdeti jelszavad meg kell változtatni!"),
                           QStringLiteral("A kezdeti jelszavad meg kell változtatni!"),
                           QStringLiteral("A jelszó meg lett változtatva!")}));
    EXPECT_EQ(prompter().seen()[0].title, QStringLiteral("Üdvözöllek a Tarvo programban!"));
    // ResultSet rows and columns count from 1: column 1 is the new pw_update, which must be today;
    // column 2 shows that last_login was set.
    const db::ResultSet r = db().SQL(u"SELECT pw_update, last_login IS NOT NULL FROM users WHERE id = ?", {id});
    EXPECT_EQ(r.value(1, 1).toDate(), clock_.today());
    EXPECT_EQ(r.value(1, 2).toInt(), 1);
    // Exactly two events, in order: the login, logged for user uj, then the password change.
    const db::ResultSet ev = db().SQL(u"SELECT `user`, msg FROM system_events ORDER BY id");
    ASSERT_EQ(ev.lastRec(), 2);
    EXPECT_EQ(ev.row(1).text(u"msg"), QStringLiteral("Bejelentkezés"));
    EXPECT_EQ(ev.row(1).text(u"user"), QStringLiteral("uj"));
    EXPECT_EQ(ev.row(2).text(u"msg"), QStringLiteral("Jelszó változtatás"));
}

TEST_F(LoginTest, AgeingPasswordIsWarnedOnly) {
    // A password set 89 days ago gets a warning naming one remaining day, and no change window is
    // shown.
    const int id = addUser(QStringLiteral("regi"), QStringLiteral("x"), clock_.today().addDays(-89));
    session.AUSER = {id, QStringLiteral("regi"), {}, {}, {}, 0};
    int windowsShown = 0;
    app::completeLogin(session, db(), prompter(), clock_, {}, [&] { ++windowsShown; });
    EXPECT_EQ(windowsShown, 0);
    EXPECT_EQ(prompter().messages(),
              QStringList{QStringLiteral("Jelszava 1 nap múlva lejár. Kérem, ne felejtse el megváltoztatni!\n"
                                         "(Admin menü / Jelszó módosítás)")});
}

TEST_F(LoginTest, UsersGridColumnsMarkersAndAdminProtection) {
    addUser(QStringLiteral("admin"), QStringLiteral("x"), clock_.today(), 1);
    // Changed 250 days ago, so bela's row carries the over-age marker "X", while the admin's row
    // changed today shows "-".
    const int old = addUser(QStringLiteral("bela"), QStringLiteral("x"), clock_.today().addDays(-250));
    db().SQL(u"UPDATE users SET enabled = 0 WHERE id = ?", {old});
    app::UsersWindow window(context());
    QTableWidget* grid = window.grid();
    QStringList headers;
    for (int c = 0; c < grid->columnCount(); ++c) {
        headers.append(grid->horizontalHeaderItem(c)->text());
    }
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Id"), QStringLiteral("Usernév"), QStringLiteral("Jelszó"),
                                    QStringLiteral("Teljes név"), QStringLiteral("Módosítva"),
                                    QStringLiteral("Töröl"), QStringLiteral(">90 napja"),
                                    QStringLiteral("Admin"), QStringLiteral("Belépett"),
                                    QStringLiteral("Jelszó csere")}));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("admin"));
    EXPECT_EQ(grid->item(0, 7)->text(), QStringLiteral("admin"));
    EXPECT_EQ(grid->item(0, 6)->text(), QStringLiteral("-"));
    // A disabled user keeps the name but gets " (tiltott)" appended. The admin column names
    // "admin" in red only on the admin row.
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("bela (tiltott)"));
    EXPECT_EQ(grid->item(1, 6)->text(), QStringLiteral("X"));
    EXPECT_EQ(grid->item(1, 7)->text(), QStringLiteral("-"));
    EXPECT_EQ(grid->item(1, 8)->text(), QStringLiteral("-"));
    EXPECT_EQ(grid->item(1, 5)->text(), QStringLiteral("X"));
    EXPECT_EQ(grid->item(0, 7)->foreground().color(), QColor(255, 0, 0));

    // Double-clicking the delete column on the admin row is refused with a message, and both rows
    // stay.
    window.ONDBLCLICK_GRID(0, 5);
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Admin nem törölhető!")});
    EXPECT_EQ(grid->rowCount(), 2);

    // The queued yes confirms bela's deletion. The question shows the id, two spaces and the name.
    prompter().answer({true});
    window.ONDBLCLICK_GRID(1, 5);
    EXPECT_EQ(prompter().questions().last(), QStringLiteral("Törlöd: %1  bela?").arg(old));
    EXPECT_EQ(grid->rowCount(), 1);

    // The form of a lapsed user offers the renewal.
    const int lapsed = addUser(QStringLiteral("cili"), QStringLiteral("x"), QDate());
    // fill() reloads the rows so the user just added appears. After bela's deletion, rows()[1] is
    // cili.
    window.fill();
    // Passing a row opens the form for editing: the edit title, a read-only user name, and the
    // renewal button for a user whose password date is empty.
    app::UserFormWindow form(context(), &window.rows()[1]);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Módosít"));
    EXPECT_NE(ui::control<QPushButton>(&form, "Button_Belephet"), nullptr);
    EXPECT_TRUE(form.field("Text_UserNev")->isReadOnly());
    prompter().answer({true});
    // After the confirmed renewal, passwordAge returns a definite day count rather than the
    // never-set state. The last message is enableLoginDone().
    form.ONCLICK_BELEPHET();
    EXPECT_EQ(app::passwordAge(db(), lapsed, clock_.today()), 95);
    EXPECT_EQ(prompter().messages().last(), app::enableLoginDone());
}

TEST_F(LoginTest, RegistryEditorNeedsTheMasterPasswordAndHidesPasswords) {
    // The master password is read from the queued typed input. A wrong one shows an error, returns
    // false and never runs the window callback.
    prompter().type({QStringLiteral("rossz")});
    EXPECT_FALSE(app::SZERVEREK(session, *registry, prompter(), QStringLiteral("mesterjelszo"), nullptr,
                                [](app::ServerRegistryWindow&) {}));
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Hibás a jelszó!")});
    prompter().clear();
    prompter().type({QStringLiteral("mesterjelszo")});
    bool ran = false;
    // With the right password, the window callback runs on the open editor.
    app::SZERVEREK(session, *registry, prompter(), QStringLiteral("mesterjelszo"), nullptr,
                   [&](app::ServerRegistryWindow& w) {
                       ran = true;
                       ASSERT_EQ(w.grid()->rowCount(), 1);
                       EXPECT_EQ(w.grid()->item(0, 5)->text(), QString());  // root has no password
                       // askValues replaces the entry form: returning an entry adds it, and
                       // returning nullopt cancels.
                       w.askValues = [](const app::ServerEntry*) -> std::optional<app::ServerEntry> {
                           return app::ServerEntry{0, QStringLiteral("Éles"), QStringLiteral("10.0.0.1"),
                                                   QStringLiteral("pemra_prod"), QStringLiteral("tarvo"),
                                                   QStringLiteral("Titok99")};
                       };
                       // The added row shows a mask in the password column instead of the stored
                       // password.
                       w.SZERVER_FEL(true);
                       ASSERT_EQ(w.grid()->rowCount(), 2);
                       EXPECT_EQ(w.grid()->item(1, 1)->text(), QStringLiteral("Éles"));
                       EXPECT_EQ(w.grid()->item(1, 5)->text(), QStringLiteral("********"));
                       w.askValues = [](const app::ServerEntry*) { return std::optional<app::ServerEntry>(); };
                       // Cancelling produces the only message of this run, titled "Üzenet", so the
                       // earlier add produced none.
                       w.SZERVER_FEL(true);
                   });
    EXPECT_TRUE(ran);
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Megszakítva")});
    EXPECT_EQ(prompter().seen().last().title, QStringLiteral("Üzenet"));
}

TEST_F(LoginTest, EnterMovesToThePasswordThenLogsInAndNeverShowsThePassword) {
    addUser(QStringLiteral("kiss"), QStringLiteral("Jo123456"), clock_.today());
    app::LoginWindow login(session, db(), *registry, prompter(), {}, clock_);
    login.SZERVERINFO(0);
    login.show();
    auto* name = ui::control<QLineEdit>(&login, "Text_Nev");
    auto* password = ui::control<QLineEdit>(&login, "Text_Pw");
    // Delivers a Return key press straight to the field, as if the user pressed Enter in it.
    const auto enter = [](QWidget* field) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
    };
    // A QDialog triggers its default button on Enter. No button may be default or autoDefault, so
    // Enter is handled only by the fields.
    for (const QPushButton* button : login.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << button->text().toStdString();
    }

    // Empty name, a typed password: nothing is shown.
    password->setText(QStringLiteral("titok99"));
    // Enter in the name field moves focus to the password. Enter there with an empty name sends
    // focus back to the name and shows nothing.
    enter(name);
    EXPECT_EQ(login.focusWidget(), password);
    enter(password);
    EXPECT_EQ(login.focusWidget(), name);
    EXPECT_TRUE(prompter().seen().isEmpty());

    // A wrong password: one refusal, nothing else.
    name->setText(QStringLiteral("kiss"));
    enter(name);
    EXPECT_EQ(login.focusWidget(), password);
    // A wrong password shows a single refusal.
    enter(password);
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Sikertelen belépés!")});

    prompter().clear();
    // The failure cleared the fields, so the name is typed again; Enter on a name alone shows
    // nothing.
    name->setText(QStringLiteral("kiss"));
    enter(name);
    EXPECT_TRUE(prompter().seen().isEmpty());
    password->setText(QStringLiteral("Jo123456"));
    enter(password);
    EXPECT_TRUE(prompter().seen().isEmpty());
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(session.AUSER.userName, QStringLiteral("kiss"));

    // Only the button shows it.
    ui::control<QPushButton>(&login, "Button_3")->click();
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Jo123456")});
}

TEST_F(LoginTest, ConnectingToAServerShowsTheWait) {
    const QByteArray socket = qgetenv("TARVO_DB_SOCKET");
    // Points the socket at a file that does not exist, so the connection fails. The variable is
    // restored right after, so later steps reach the server again.
    qputenv("TARVO_DB_SOCKET", QFile::encodeName(dir.filePath(QStringLiteral("nincs.sock"))));
    app::LoginWindow login(session, db(), *registry, prompter(), {}, clock_);
    login.SZERVERINFO(0);
    qputenv("TARVO_DB_SOCKET", socket);
    // The wait text joins the dialog title and the server name. The failure's first message is
    // titled "1.", and the user list stays empty.
    EXPECT_EQ(prompter().waits(),
              QStringList{QStringLiteral("Bejelentkezés a programba / Kapcsolódás a szerverhez: Teszt...")});
    ASSERT_FALSE(prompter().seen().isEmpty());
    EXPECT_EQ(prompter().seen()[0].title, QStringLiteral("1."));
    EXPECT_TRUE(login.userList().isEmpty());
}

TEST_F(LoginTest, SecondaryLinksCarryTheLoggedInUserAndRefuseAnEmptyServer) {
    const int id = addUser(QStringLiteral("kiss"), QStringLiteral("Jo123456"), clock_.today());
    // Ticket connection to the test database. Its last argument, machine GEP1 and "kiss.os",
    // reappears in the lost-user log line below.
    db::SecondaryDatabase ticket(
        db::SecondaryDatabase::Kind::Ticket, db::createMariaDbConnection,
        [this] {
            db::ConnectParams p = test::testServer();
            p.database = databaseName();
            return p;
        },
        prompter(), log(), {QStringLiteral("GEP1"), QStringLiteral("kiss.os")});
    session.OTICKETSERVER = &ticket;
    session.AUSER = {id, QStringLiteral("kiss"), app::SHA512SALT(QStringLiteral("Jo123456"), kLoginSalt),
                     QStringLiteral("GEP1"), QStringLiteral("0011"), 0};
    // An empty callback is enough here, because the password is current. Completing the login sets
    // @username on the ticket connection.
    app::completeLogin(session, db(), prompter(), clock_, {}, {});
    EXPECT_EQ(ticket.SQL(u"SELECT @username").value(1, 1).toString(), QStringLiteral("kiss"));
    // While a user is logged in, no lost-user line is written.
    EXPECT_TRUE(readLog(QStringLiteral("lost_username2sql.log")).isEmpty());

    // After the log-out nobody is named, and the lost-user line is written.
    app::LOGOUT(db(), session);
    EXPECT_TRUE(ticket.SQL(u"SELECT @username").value(1, 1).toString().isEmpty());
    EXPECT_TRUE(readLog(QStringLiteral("lost_username2sql.log"))
                    .contains(QStringLiteral(" [6.] - Gépnév: GEP1 Felhasználó: kiss.os")));

    // A secondary server left empty is refused, naming its setting.
    db::SecondaryDatabase external(
        db::SecondaryDatabase::Kind::External, db::createMariaDbConnection,
        [this] { return session.externalParams(); }, prompter(), log(), {QStringLiteral("GEP1"), QString()});
    // With the external server setting cleared, the query is not attempted. It returns a network
    // error, sets lastError and shows one message, titled "3.", that names the setting.
    session.CEXTLOGINSERVER.clear();
    prompter().clear();
    EXPECT_TRUE(external.SQL(u"SELECT 1").netErr());
    EXPECT_TRUE(external.lastError());
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen()[0].text,
              QStringLiteral("Nincs megadva a külső belépési adatbázis szervere (ExtLoginServer), nem kapcsolódom."));
    EXPECT_EQ(prompter().seen()[0].title, QStringLiteral("3."));
}
