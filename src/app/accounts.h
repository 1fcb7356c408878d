#pragma once

#include "app/session.h"
#include "core/prompter.h"
#include "db/database.h"

#include <QDate>
#include <QList>
#include <optional>

namespace tarvo::app {

// SHA512SALT: HMAC-SHA-512 keyed with the salt, over the Windows-1250 bytes
// of the trimmed password, folded with the salt's own digest; lower-case hex.
QString SHA512SALT(const QString& password, const QString& salt);

// The rights the editor offers, in right-number order.
struct RightDef {
    int number;
    QString name;
};
const QList<RightDef>& rightDefinitions();
// JOGMENT: the rights text of the levels (one per right, 1..3).
QString JOGMENT(const QList<int>& levels);
// The stored level of every right (0 when missing).
QList<int> rightLevels(const QString& rightsText);

// AUSERLIST: users that may log in (enabled, password changed within 200
// days or never), by name.
QList<LoggedUser> loadLoginList(db::Database& db, QDate today);

enum class LoginOutcome { EmptyName, EmptyPassword, Failed, Ok };
struct LoginCheck {
    LoginOutcome outcome = LoginOutcome::Failed;
    LoggedUser user;  // only for Ok
};
// LOGINSTART steps 1-4: the first entry of that exact (trimmed) name whose
// hash matches. A wrong password never yields a user.
LoginCheck checkLogin(const QList<LoggedUser>& list, const QString& name, const QString& password,
                      const QString& salt);

// Age of the password in days; no value when it was never changed.
std::optional<qint64> passwordAge(db::Database& db, int userId, QDate today);
// The warning of an ageing password (80..90 days), or "" when none is due.
QString expiryWarning(std::optional<qint64> age);
// The password must be changed before going on (90 days or never changed).
bool mustChangePassword(std::optional<qint64> age);
struct Demand {
    QString text;
    QString title;
};
Demand changeDemand(std::optional<qint64> age);

// LOGINSTART steps 5 and 9: session variable, login event, last login time.
void recordLogin(db::Database& db, const LoggedUser& user);
// LOGINSTART step 9: the server's time of this login.
void touchLastLogin(db::Database& db, int userId);
// LOGOUT: the logout event and the link closed, when somebody is logged in.
void LOGOUT(db::Database& db, Session& session);

// A new password must be hashable as typed: characters outside the
// Windows-1250 page would all hash alike. The refusal, or empty.
QString checkPasswordCharacters(const QString& password);

// JELSZOCSERE checks in order; "" when the new password is acceptable.
QString checkPasswordChange(const QString& storedHash, const QString& oldPassword,
                            const QString& newPassword, const QString& repeated,
                            const QString& salt);
// Stores the new password (hash and today's date); false when the write
// failed. On success updates AUSER and writes the event.
bool savePassword(db::Database& db, Session& session, const QString& newPassword, QDate today);

// GETPASSWDFORSUDO: true only for an administrator whose password matches;
// a wrong password of an administrator is told, anybody else fails silently.
bool checkSudo(db::Database& db, const Session& session, const QString& password,
               core::Prompter& prompter);

// A row of the user maintenance grid.
struct UserRow {
    int id = 0;
    QString userName;
    bool enabled = true;
    QString fullName;
    QString phone;
    QString email;
    QString computerName;
    QString rights;
    bool admin = false;
    QString modified;   // or "-"
    QString lapsed;     // GET200NAPJA: "X" or "-"
    QString lastLogin;  // or "-"
    QString pwUpdate;   // or "-"
};
QList<UserRow> loadUsers(db::Database& db, QDate today);
// GET200NAPJA of a password date.
QString GET200NAPJA(QDate pwUpdate, QDate today);

struct UserInput {
    int id = 0;  // 0 for a new user
    QString userName;
    QString password;  // new users only
    QString fullName;
    QString phone;
    QString email;
    QString computerName;
    QString rights;
    bool enabled = true;
    bool admin = false;
};
// Saving the user form: checks, insert or update, event. The error holds
// the message to show.
core::Result<int> saveUser(db::Database& db, const UserInput& input, const QString& salt);
// Deleting from the grid: "admin" never; true when a row was deleted.
core::Result<void> deleteUser(db::Database& db, int id, const QString& userName);
// ENABLELOGIN: the password date moved to 95 days ago, with its event.
bool ENABLELOGIN(db::Database& db, int userId, const QString& userName, QDate today);

// The question and the confirmation of ENABLELOGIN.
QString enableLoginQuestion();
QString enableLoginDone();

}  // namespace tarvo::app
