/*
 * Holds the account logic behind login, password care and user maintenance, all over the users
 * table. A login reads the allowed users with loadLoginList and matches name and salted hash in
 * checkLogin. Then passwordAge feeds expiryWarning, mustChangePassword and changeDemand, and
 * recordLogin and touchLastLogin follow. Every stored password goes through SHA512SALT with the
 * installation salt, so checkLogin, checkPasswordChange, savePassword, checkSudo and saveUser must
 * all be given the same salt to agree. Rights are one text per user, built by JOGMENT and read
 * back by rightLevels.
 */
#include "app/accounts.h"

#include "core/codecs.h"
#include "core/formats.h"
#include "db/helpers.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace tarvo::app {

namespace {

// Returns the lower-case hex of HMAC-SHA-512 over message with key. SHA-512 yields 64 bytes, so
// the result is 128 hex characters; HMAC fills in length, which bounds the copied digest.
QByteArray hmacHex(const QByteArray& key, const QByteArray& message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha512(), key.constData(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.constData()),
         static_cast<size_t>(message.size()), digest, &length);
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex();
}

// Date values go through dateText and anything else through its text form. An empty result shows
// as a dash, so grid cells are never blank.
QString dateOrDash(const core::Value& v) {
    const QString t = v.kind() == core::Value::Kind::Date ? core::dateText(v.toDate()) : v.toString();
    return t.isEmpty() ? QStringLiteral("-") : t;
}

}  // namespace

// Runs three rounds, all keyed with the salt's Latin-1 bytes: one over the password bytes, one
// over the salt itself, and a last one over the two hex strings joined. The password is trimmed
// here, so inputs that differ only in outer spaces hash alike, and callers may pass raw input.
QString SHA512SALT(const QString& password, const QString& salt) {
    const QByteArray key = salt.toLatin1();
    const QByteArray a = hmacHex(key, core::toCp1250(password.trimmed()));
    const QByteArray b = hmacHex(key, key);
    return QString::fromLatin1(hmacHex(key, a + b));
}

// Built on the first call and kept from then on. The numbers fix where each right sits in the
// rights text.
const QList<RightDef>& rightDefinitions() {
    static const QList<RightDef> rights = {{1, QStringLiteral("Számlázás")},
                                           {2, QStringLiteral("Partner módosítás")}};
    return rights;
}

// Each level becomes a four-character block: the 1-based right number padded to three digits, then
// the level. Levels {2, 3} give "0012" + "0023" = "00120023". This layout assumes each level is a
// single digit.
QString JOGMENT(const QList<int>& levels) {
    QString text;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        text += QStringLiteral("%1%2").arg(i + 1, 3, 10, QLatin1Char('0')).arg(levels[i]);
    }
    return text;
}

QList<int> rightLevels(const QString& rightsText) {
    QList<int> out;
    for (const RightDef& r : rightDefinitions()) {
        // The level of right n is the last character of its block, at index 4n-1. In "00120023",
        // right 1 reads index 3 ('2') and right 2 reads index 7 ('3'). A text that is too short,
        // or a non-digit at that index, gives 0, so the list has one entry per defined right.
        const qsizetype at = 4 * r.number - 1;
        out.append(at < rightsText.size() && rightsText[at].isDigit() ? rightsText[at].digitValue() : 0);
    }
    return out;
}

QList<LoggedUser> loadLoginList(db::Database& db, QDate today) {
    // The date test is strict. A password date exactly 200 days back fails the > and drops out,
    // while one 199 days back stays.
    const db::ResultSet r = db.SQL(
        u"SELECT id, usernev, jelszo, gepnev, jog, admin FROM users WHERE enabled = 1 AND "
        u"(pw_update > ? OR pw_update IS NULL) ORDER BY usernev",
        {today.addDays(-200)});
    QList<LoggedUser> out;
    for (qsizetype i = 1; i <= r.lastRec(); ++i) {
        const db::Row row = r.row(i);
        out.append(LoggedUser{static_cast<int>(row.field(u"id").toInt()), row.text(u"usernev"),
                              row.text(u"jelszo"), row.text(u"gepnev"), row.text(u"jog"),
                              static_cast<int>(row.field(u"admin").toInt())});
    }
    return out;
}

LoginCheck checkLogin(const QList<LoggedUser>& list, const QString& name, const QString& password,
                      const QString& salt) {
    // Empty name is checked before empty password, both after trimming and before any hashing.
    const QString typed = name.trimmed();
    if (typed.isEmpty()) {
        return {LoginOutcome::EmptyName, {}};
    }
    if (password.trimmed().isEmpty()) {
        return {LoginOutcome::EmptyPassword, {}};
    }
    // Names match after both sides are trimmed. The first entry with the typed name decides: a
    // wrong password breaks out of the loop, so later entries with the same name are never tried.
    for (const LoggedUser& u : list) {
        if (u.userName.trimmed() == typed) {
            if (u.passwordHash.trimmed() == SHA512SALT(password, salt)) {
                return {LoginOutcome::Ok, u};
            }
            break;
        }
    }
    return {LoginOutcome::Failed, {}};
}

std::optional<qint64> passwordAge(db::Database& db, int userId, QDate today) {
    const db::ResultSet r = db.SQL(u"SELECT pw_update FROM users WHERE id = ?", {userId});
    // Reads the first column of the first row. A date that is not valid gives no value, which
    // changeDemand treats as the initial password.
    const QDate changed = r.value(1, 1).toDate();
    if (!changed.isValid()) {
        return std::nullopt;
    }
    return changed.daysTo(today);
}

QString expiryWarning(std::optional<qint64> age) {
    // Warns only for ages 80 to 90 inclusive. The days left are 90 minus the age, so 85 gives 5
    // and 90 gives 0; the floor at zero keeps the count from going negative.
    if (!age || *age < 80 || *age > 90) {
        return {};
    }
    return QStringLiteral("Jelszava %1 nap múlva lejár. Kérem, ne felejtse el megváltoztatni!\n"
                          "(Admin menü / Jelszó módosítás)")
        .arg(std::max<qint64>(0, 90 - *age));
}

// At exactly 90 days both this and expiryWarning apply, and an unknown age also demands a change.
bool mustChangePassword(std::optional<qint64> age) { return !age || *age >= 90; }

Demand changeDemand(std::optional<qint64> age) {
    if (!age) {
        return {QStringLiteral("A kezdeti jelszavad meg kell változtatni!"),
                QStringLiteral("Üdvözöllek a Tarvo programban!")};
    }
    return {QStringLiteral("A jelszavad meg kell változtatni!\n(Több mint 90 napja változtattad meg "
                           "utoljára!)"),
            QStringLiteral("Üzenet")};
}

void recordLogin(db::Database& db, const LoggedUser& user) {
    db.setUserName(user.userName);
    db::ESEMENYNAPLO(db, QStringLiteral("Login"), QStringLiteral("Bejelentkezés"));
}

void touchLastLogin(db::Database& db, int userId) {
    // Only a statistic: a failure is in the error log and the login goes on.
    (void)db.SQL(u"UPDATE users SET last_login = now() WHERE id = ?", {userId});
}

void LOGOUT(db::Database& db, Session& session) {
    if (session.AUSER.isEmpty()) {
        return;
    }
    // The event is written only while the link is up, but SQL_LOGOUT and the clearing of both
    // names run either way once a user is set.
    if (db.isConnected()) {
        db::ESEMENYNAPLO(db, QStringLiteral("Logout"), QStringLiteral("Kijelentkezés"));
    }
    db.SQL_LOGOUT();
    db.setUserName(QString());
    session.setSecondaryUser(QString());
}

QString checkPasswordCharacters(const QString& password) {
    QString outside;
    for (qsizetype i = 0; i < password.size(); ++i) {
        // A character outside the page, surrogate pairs taken whole.
        const qsizetype length = password[i].isHighSurrogate() && i + 1 < password.size() ? 2 : 1;
        const QString c = password.mid(i, length);
        // Each character is converted alone, and only the lossless flag is used. Each refused
        // character is listed once, in order of first appearance, so "aΩbΩ" yields "Ω".
        bool lossless = true;
        core::toCp1250(c, &lossless);
        if (!lossless && !outside.contains(c)) {
            outside += c;
        }
        // Skips the low half of a pair already taken. A high surrogate that is the last unit is
        // taken alone.
        i += length - 1;
    }
    if (outside.isEmpty()) {
        return {};
    }
    return QStringLiteral("A jelszóban nem használható karakter: ") + outside +
           QStringLiteral("\nCsak a magyar (Windows-1250) kódlap betűi, számai és jelei használhatók.");
}

QString checkPasswordChange(const QString& storedHash, const QString& oldPassword,
                            const QString& newPassword, const QString& repeated,
                            const QString& salt) {
    // This check comes first, so a wrong old password hides every other problem. The stored hash
    // is compared after trimming.
    if (SHA512SALT(oldPassword, salt) != storedHash.trimmed()) {
        return QStringLiteral("Hibás a régi jelszó!");
    }
    if (newPassword.trimmed() != repeated.trimmed()) {
        return QStringLiteral("Az új jelszót másodszor rosszul adta meg!");
    }
    const QString fresh = newPassword.trimmed();
    if (fresh == oldPassword.trimmed()) {
        return QStringLiteral("Az új jelszó nem lehet ugyanaz mint a régi!\nKérlek válassz újat!");
    }
    if (const QString refused = checkPasswordCharacters(fresh); !refused.isEmpty()) {
        return refused;
    }
    // Length is counted on the trimmed text, so outer spaces do not help reach 8.
    if (fresh.size() < 8) {
        return QStringLiteral("Az új jelszó rövidebb mint 8 karakter, adjon meg hosszabbat!");
    }
    // Letters count as the Windows-1250 code page knows them.
    bool digit = false, upper = false, lower = false;
    // Only ASCII 0 to 9 count as digits. All three flags are gathered in one pass and then
    // reported in the order digit, upper, lower.
    for (QChar c : fresh) {
        bool representable = true;
        core::toCp1250(QString(c), &representable);
        digit = digit || (c >= u'0' && c <= u'9');
        upper = upper || (representable && c.isUpper());
        lower = lower || (representable && c.isLower());
    }
    if (!digit) {
        return QStringLiteral("A jelszónak számot is kell tartalmaznia!");
    }
    if (!upper) {
        return QStringLiteral("A jelszónak nagybetűt is kell tartalmaznia!");
    }
    if (!lower) {
        return QStringLiteral("A jelszónak kisbetűt is kell tartalmaznia!");
    }
    return {};
}

bool savePassword(db::Database& db, Session& session, const QString& newPassword, QDate today) {
    const QString hash = SHA512SALT(newPassword, session.CSALT);
    const db::ResultSet r = db.SQL(u"UPDATE users SET jelszo = ?, pw_update = ? WHERE id = ?",
                                   {hash, today, session.AUSER.id});
    // Exactly one row must change. A write error or any other row count returns false and leaves
    // AUSER and the event log untouched.
    if (db.LSQLERROR() || r.affectedRows() != 1) {
        return false;
    }
    session.AUSER.passwordHash = hash;
    db::ESEMENYNAPLO(db, QStringLiteral("JelszoCsere"), QStringLiteral("Jelszó változtatás"));
    return true;
}

bool checkSudo(db::Database& db, const Session& session, const QString& password,
               core::Prompter& prompter) {
    // Reads the admin flag and hash from the database rather than the session, so a right or
    // password changed since login counts.
    const db::ResultSet r =
        db.SQL(u"SELECT jelszo, admin FROM users WHERE id = ?", {session.AUSER.id});
    if (r.lastRec() < 1 || r.row(1).field(u"admin").toInt() != 1) {
        return false;
    }
    if (r.row(1).text(u"jelszo").trimmed() == SHA512SALT(password, session.CSALT)) {
        return true;
    }
    prompter.message(QStringLiteral("Hibás jelszót adott meg!"));
    return false;
}

// An invalid date, or one more than 200 days back, gives "X". For example, 201 days gives "X" and
// 200 days gives "-".
QString GET200NAPJA(QDate pwUpdate, QDate today) {
    return !pwUpdate.isValid() || pwUpdate.daysTo(today) > 200 ? QStringLiteral("X")
                                                               : QStringLiteral("-");
}

QList<UserRow> loadUsers(db::Database& db, QDate today) {
    const db::ResultSet r = db.SQL(
        u"SELECT id, usernev, enabled, teljesnev, telefonmellek, emailcim, gepnev, jog, admin, "
        u"modositva, last_login, pw_update FROM users ORDER BY usernev");
    QList<UserRow> out;
    for (qsizetype i = 1; i <= r.lastRec(); ++i) {
        const db::Row row = r.row(i);
        UserRow u;
        u.id = static_cast<int>(row.field(u"id").toInt());
        u.userName = row.text(u"usernev");
        u.enabled = row.field(u"enabled").toInt() == 1;
        u.fullName = row.text(u"teljesnev");
        u.phone = row.text(u"telefonmellek");
        u.email = row.text(u"emailcim");
        u.computerName = row.text(u"gepnev");
        u.rights = row.text(u"jog");
        u.admin = row.field(u"admin").toInt() == 1;
        u.modified = dateOrDash(row.field(u"modositva"));
        u.lapsed = GET200NAPJA(row.field(u"pw_update").toDate(), today);
        u.lastLogin = dateOrDash(row.field(u"last_login"));
        u.pwUpdate = dateOrDash(row.field(u"pw_update"));
        out.append(u);
    }
    return out;
}

core::Result<int> saveUser(db::Database& db, const UserInput& in, const QString& salt) {
    // An id of 0 means a new user. Only then is a password required and checked for characters,
    // and only then is the name checked for uniqueness.
    const bool isNew = in.id == 0;
    const QString name = in.userName.trimmed();
    if (name.isEmpty() || in.rights.trimmed().isEmpty() ||
        (isNew && in.password.trimmed().isEmpty())) {
        return core::fail(QStringLiteral("A név, jelszó, jogok mezők nem lehetnek üresek!"));
    }
    if (isNew) {
        if (const QString refused = checkPasswordCharacters(in.password.trimmed()); !refused.isEmpty()) {
            return core::fail(refused);
        }
        // A failed lookup passes its own error on, and a found row refuses the name.
        const auto taken = db::SQLKERES(db, QStringLiteral("users"), QStringLiteral("usernev = ?"), {name});
        if (!taken) {
            return std::unexpected(taken.error());
        }
        if (*taken) {
            return core::fail(QStringLiteral("Ilyen nevű felhasználó már van: ") + name);
        }
    }
    // The name must stay the first entry: the insert puts the hash at index 1, right after it, and
    // the update drops index 0. An edit never touches the password or its date.
    const db::Assignments values = {
        {QStringLiteral("usernev"), name},
        {QStringLiteral("teljesnev"), in.fullName},
        {QStringLiteral("telefonmellek"), in.phone},
        {QStringLiteral("emailcim"), in.email},
        {QStringLiteral("gepnev"), in.computerName},
        {QStringLiteral("jog"), in.rights},
        {QStringLiteral("enabled"), in.enabled ? 1 : 0},
        {QStringLiteral("admin"), in.admin ? 1 : 0}};
    int id = in.id;
    if (isNew) {
        db::Assignments withPassword = values;
        withPassword.insert(1, {QStringLiteral("jelszo"), SHA512SALT(in.password, salt)});
        const db::ResultSet r = db::SQLBE(db, QStringLiteral("INS"), QStringLiteral("users"), withPassword);
        if (db.LSQLERROR()) {
            return core::fail(QStringLiteral("A felhasználó mentése nem sikerült: ") + r.error());
        }
        // A new row's id comes from the insert; for an edit the given id is returned.
        id = static_cast<int>(r.insertId());
    } else {
        db::Assignments edited = values;
        edited.removeFirst();  // the name of an existing user stays
        const db::ResultSet r = db::SQLBE(db, QStringLiteral("MOD"), QStringLiteral("users"), edited,
                                          QStringLiteral("id = ?"), {in.id});
        if (db.LSQLERROR()) {
            return core::fail(QStringLiteral("A felhasználó mentése nem sikerült: ") + r.error());
        }
    }
    // Written after both insert and update, with the name and the new rights text.
    db::ESEMENYNAPLO(db, QStringLiteral("Jogosultság"),
                     QStringLiteral("Jogosultság változtatás: ") + name +
                         QStringLiteral(" Új jogosultság: ") + in.rights);
    return id;
}

core::Result<void> deleteUser(db::Database& db, int id, const QString& userName) {
    // Only the trimmed name "admin" is protected, and the check uses the name passed in, not the
    // row behind id.
    if (userName.trimmed() == u"admin") {
        return core::fail(QStringLiteral("Admin nem törölhető!"));
    }
    if (!db::deleteById(db, QStringLiteral("users"), QString::number(id), QStringLiteral("id"))) {
        return core::fail(QStringLiteral("A felhasználó törlése nem sikerült."));
    }
    db::ESEMENYNAPLO(db, QStringLiteral("Felhasználók"),
                     QStringLiteral("Felhasználó törlés! Neve: ") + userName.trimmed());
    return {};
}

bool ENABLELOGIN(db::Database& db, int userId, const QString& userName, QDate today) {
    // Setting the date 95 days back keeps the user inside loadLoginList's 200-day window. At the
    // same time mustChangePassword (90 days or more) forces a new password right after login.
    if (!db.SQL(u"UPDATE users SET pw_update = ? WHERE id = ?", {today.addDays(-95), userId}).ok()) {
        return false;
    }
    db::ESEMENYNAPLO(db, QStringLiteral("Users"),
                     QStringLiteral("100 napon túl belépett (") + userName +
                         QStringLiteral(") felhasználó bejelentkezésének engedélyezése."));
    return true;
}

// userEnable asks this before ENABLELOGIN and prints enableLoginDone after it succeeds.
QString enableLoginQuestion() {
    return QStringLiteral("A felhasználó már több mint 100 napja nem lépett be.\n"
                          "Engedélyezi a felhasználó bejelentkezését?\n"
                          "Engedélyezés után a felhasználónak 5 napja van, hogy belépjen.");
}

QString enableLoginDone() {
    return QStringLiteral("A felhasználónak 5 napja van, hogy belépjen. Belépés után jelszót kell "
                          "módosítania.");
}

}  // namespace tarvo::app
