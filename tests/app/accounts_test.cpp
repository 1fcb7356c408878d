/*
 * Tests the account rules and the server registry. The pure functions are checked against fixed
 * inputs: salted password hashes, rights strings, password-change and age messages, and the XOR
 * scrambling. Database-backed cases insert users through AccountsDbTest and check the rows and the
 * system_events entries each action leaves. The registry cases work on a dBase file in a temporary
 * folder: its exact byte layout, reading a prepared file, refusing damaged ones without writing to
 * them, and locking across forked processes.
 */
#include "app/accounts.h"
#include "app/server_registry.h"
#include "support/database_test.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvo;

namespace {
// Test salt of 64 lowercase hex characters, the only form the start-up salt check in app_test
// accepts.
const QString kSalt = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
// Scrambling key for the registry tests; CRYPT repeats it along the input, so a short key covers
// longer text.
const QByteArray kKey = "K3y!q";
}  // namespace

TEST(Accounts, HashMatchesIndependentlyComputedVectors) {
    // Computed with Python's hmac/hashlib over the Windows-1250 bytes.
    EXPECT_EQ(app::SHA512SALT(QStringLiteral("Jelszo123"), kSalt),
              QStringLiteral("f8d057945ed199c8f7072a6820499b89adf522125ab4f89c2fbe332b76ee1945c405b3b5"
                             "67985d99b2f9716c9e7b654ba5d6c8ea7c4b62afc1ada6744e27aefd"));
    const QString accented = QStringLiteral(
        "ed462c67707bb0388e049afa8b791793c813e86b1e664b999fdc982636539883c03500ca4556715f5e0dde6d"
        "11be8eab919bbb0475a4d554b2cdbc2ede6a5e45");
    EXPECT_EQ(app::SHA512SALT(QStringLiteral("Árvíztűrő9"), kSalt), accented);
    // Blanks around the password do not change the hash: the padded input expects the same value
    // as the bare one, so the password is trimmed before hashing.
    EXPECT_EQ(app::SHA512SALT(QStringLiteral("  Árvíztűrő9 "), kSalt), accented);
    // A one-character password still yields a full-length hex digest; SHA512SALT itself applies no
    // length rule.
    EXPECT_EQ(app::SHA512SALT(QStringLiteral("x"), kSalt),
              QStringLiteral("657233cf664ae47c0d97b8523c549fa1812216d5c5a3a8c94ae518627249e7ca8d6e7f24"
                             "61579bf9c460f9763f6ef74e1617bd03e04dafd3591b43f1eb28a736"));
}

// JOGMENT writes each level as four characters, a three-digit position followed by the level
// digit: {1, 3} gives "0011" then "0023".
TEST(Accounts, RightsTextAndLevels) {
    EXPECT_EQ(app::JOGMENT({1, 3}), QStringLiteral("00110023"));
    // rightLevels reads the level digit of each block; in every case shown it returns two levels,
    // and a missing block reads as 0.
    EXPECT_EQ(app::rightLevels(QStringLiteral("0011")), (QList<int>{1, 0}));
    // "001x" has no digit for its level and "002" is cut short, so both read as 0.
    EXPECT_EQ(app::rightLevels(QStringLiteral("001x002")), (QList<int>{0, 0}));
    EXPECT_EQ(app::rightLevels(QString()), (QList<int>{0, 0}));
}

// Each row breaks one rule while the others hold, and pairs it with the message
// checkPasswordChange returns; an empty message means the change is accepted.
TEST(Accounts, PasswordChangeMessagesInTheirOrder) {
    // The stored hash stands for the current password, and the typed old password is checked
    // against it.
    const QString stored = app::SHA512SALT(QStringLiteral("Regi1234"), kSalt);
    // Fields are the typed old password, the new one, its repetition and the expected message. The
    // third row shows trimming: " Regi1234" and "Regi1234 " match each other and the old password
    // once their blanks are dropped.
    const struct {
        const char* old;
        const char* fresh;
        const char* repeated;
        const char* message;
    } cases[] = {
        {"rossz", "Uj123456", "Uj123456", "Hibás a régi jelszó!"},
        {"Regi1234", "Uj123456", "Uj1234567", "Az új jelszót másodszor rosszul adta meg!"},
        {"Regi1234", " Regi1234", "Regi1234 ",
         "Az új jelszó nem lehet ugyanaz mint a régi!\nKérlek válassz újat!"},
        {"Regi1234", "Ab1cdef", "Ab1cdef", "Az új jelszó rövidebb mint 8 karakter, adjon meg hosszabbat!"},
        {"Regi1234", "Abcdefgh", "Abcdefgh", "A jelszónak számot is kell tartalmaznia!"},
        {"Regi1234", "abcdefg1", "abcdefg1", "A jelszónak nagybetűt is kell tartalmaznia!"},
        {"Regi1234", "ABCDEFG1", "ABCDEFG1", "A jelszónak kisbetűt is kell tartalmaznia!"},
        {"Regi1234", "Abcdefg1", "Abcdefg1", ""},
        {"Regi1234", "ÁRVÍZTŰ1ő", "ÁRVÍZTŰ1ő", ""},  // accented letters count
        // Outside Windows-1250 every character would hash like "?".
        {"Regi1234", "Abcdefg1中", "Abcdefg1中",
         "A jelszóban nem használható karakter: 中\nCsak a magyar (Windows-1250) kódlap betűi, számai és jelei "
         "használhatók."},
        {"Regi1234", "Abcdefg1😀😁😀", "Abcdefg1😀😁😀",
         "A jelszóban nem használható karakter: 😀😁\nCsak a magyar (Windows-1250) kódlap betűi, számai és "
         "jelei használhatók."},
        {"Regi1234", "Abc€defg1§", "Abc€defg1§", ""},  // in the page, though not letters
    };
    // Literals go through fromUtf8 so accented and off-page characters reach the check intact, and
    // the streamed new password names a failing row. A disallowed character that appears twice is
    // reported once, in order of first appearance: "😀😁😀" lists only "😀😁".
    for (const auto& c : cases) {
        EXPECT_EQ(app::checkPasswordChange(stored, QString::fromUtf8(c.old), QString::fromUtf8(c.fresh),
                                           QString::fromUtf8(c.repeated), kSalt),
                  QString::fromUtf8(c.message))
            << c.fresh;
    }
}

// expiryWarning counts down to the 90-day limit: age 80 gives 10 days, 89 gives 1 and 90 gives 0.
// Below 80, past 90 or with no change date it is empty.
TEST(Accounts, AgeRules) {
    EXPECT_EQ(app::expiryWarning(79), QString());
    EXPECT_EQ(app::expiryWarning(80),
              QStringLiteral("Jelszava 10 nap múlva lejár. Kérem, ne felejtse el megváltoztatni!\n"
                             "(Admin menü / Jelszó módosítás)"));
    EXPECT_TRUE(app::expiryWarning(89).startsWith(QStringLiteral("Jelszava 1 nap múlva lejár.")));
    EXPECT_TRUE(app::expiryWarning(90).startsWith(QStringLiteral("Jelszava 0 nap múlva lejár.")));
    EXPECT_EQ(app::expiryWarning(91), QString());
    EXPECT_EQ(app::expiryWarning(std::nullopt), QString());
    // mustChangePassword starts at age 90, and a password with no change date counts as due.
    EXPECT_FALSE(app::mustChangePassword(89));
    EXPECT_TRUE(app::mustChangePassword(90));
    EXPECT_TRUE(app::mustChangePassword(std::nullopt));
    // With no change date changeDemand asks for the initial password under a welcome title; at age
    // 120 it cites the 90-day rule under a plain title.
    EXPECT_EQ(app::changeDemand(std::nullopt).text, QStringLiteral("A kezdeti jelszavad meg kell változtatni!"));
    EXPECT_EQ(app::changeDemand(std::nullopt).title, QStringLiteral("Üdvözöllek a Tarvo programban!"));
    EXPECT_EQ(app::changeDemand(120).text,
              QStringLiteral("A jelszavad meg kell változtatni!\n(Több mint 90 napja változtattad meg utoljára!)"));
    EXPECT_EQ(app::changeDemand(120).title, QStringLiteral("Üzenet"));
    // GET200NAPJA marks by age in days: exactly 200 days gives "-", while 201 days or an invalid
    // date gives "X".
    const QDate today(2026, 12, 13);
    EXPECT_EQ(app::GET200NAPJA(today.addDays(-200), today), QStringLiteral("-"));
    EXPECT_EQ(app::GET200NAPJA(today.addDays(-201), today), QStringLiteral("X"));
    EXPECT_EQ(app::GET200NAPJA(QDate(), today), QStringLiteral("X"));
}

namespace {
// Fixture giving each test a database. addUser inserts an account whose password is hashed with
// kSalt, on computer GEP1 with rights "0011", and returns the new row's id.
class AccountsDbTest : public test::DatabaseTest {
protected:
    int addUser(const QString& name, const QString& password, QDate pwUpdate, int enabled = 1,
                int admin = 0) {
        const db::ResultSet r = db().SQL(
            u"INSERT INTO users (usernev, jelszo, gepnev, jog, enabled, admin, pw_update) "
            u"VALUES (?, ?, 'GEP1', '0011', ?, ?, ?)",
            {name, app::SHA512SALT(password, kSalt), enabled, admin, pwUpdate});
        // A failed insert is reported with r.error() rather than passing on a bad id.
        EXPECT_FALSE(db().LSQLERROR()) << r.error().toStdString();
        return static_cast<int>(r.insertId());
    }
    // Fixed reference day, so the age-based rules give the same results whatever day the tests
    // run.
    QDate today{2026, 12, 13};
};
}  // namespace

// Of four accounts only two are listed. A change 199 days ago stays in and one 200 days ago drops
// out. A password with no change date stays in, and a disabled account (enabled 0) is left out.
TEST_F(AccountsDbTest, LoginListHonoursTheTwoHundredDayLimit) {
    addUser(QStringLiteral("d199"), QStringLiteral("x"), today.addDays(-199));
    addUser(QStringLiteral("d200"), QStringLiteral("x"), today.addDays(-200));
    addUser(QStringLiteral("dnull"), QStringLiteral("x"), QDate());
    addUser(QStringLiteral("tiltott"), QStringLiteral("x"), today, 0);
    QStringList names;
    for (const auto& u : app::loadLoginList(db(), today)) {
        names.append(u.userName);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("d199"), QStringLiteral("dnull")}));
}

TEST_F(AccountsDbTest, WrongPasswordLeavesNobodyLoggedIn) {
    addUser(QStringLiteral("kiss"), QStringLiteral("Jo123456"), today);
    const auto list = app::loadLoginList(db(), today);
    // A wrong password yields Failed with an empty user, so the result carries no account.
    EXPECT_EQ(app::checkLogin(list, QStringLiteral("kiss"), QStringLiteral("rossz"), kSalt).outcome,
              app::LoginOutcome::Failed);
    EXPECT_TRUE(app::checkLogin(list, QStringLiteral("kiss"), QStringLiteral("rossz"), kSalt).user.isEmpty());
    EXPECT_EQ(app::checkLogin(list, QStringLiteral("Kiss"), QStringLiteral("Jo123456"), kSalt).outcome,
              app::LoginOutcome::Failed);  // names compare exactly
    // A name made only of blanks counts as empty, so input is trimmed before the emptiness checks;
    // the blank password below behaves the same way.
    EXPECT_EQ(app::checkLogin(list, QStringLiteral(" "), QStringLiteral("x"), kSalt).outcome,
              app::LoginOutcome::EmptyName);
    EXPECT_EQ(app::checkLogin(list, QStringLiteral("kiss"), QStringLiteral(" "), kSalt).outcome,
              app::LoginOutcome::EmptyPassword);
    // Blanks around both the name and the password are dropped before matching, and the returned
    // user carries the rights addUser stored.
    const app::LoginCheck ok = app::checkLogin(list, QStringLiteral(" kiss "), QStringLiteral("Jo123456 "), kSalt);
    EXPECT_EQ(ok.outcome, app::LoginOutcome::Ok);
    EXPECT_EQ(ok.user.userName, QStringLiteral("kiss"));
    EXPECT_EQ(ok.user.rights, QStringLiteral("0011"));
}

// Takes one session through a password save, the sudo check, re-enabling a stale login and a
// failed save, then reads the event log.
TEST_F(AccountsDbTest, PasswordSaveSudoAndEnableLogin) {
    app::Session s;
    s.CSALT = kSalt;
    const int id = addUser(QStringLiteral("admin2"), QStringLiteral("Regi1234"), QDate(), 1, 1);
    // The braced values follow the user's field order; the final 1 matches the admin flag given to
    // addUser.
    s.AUSER = {id, QStringLiteral("admin2"), app::SHA512SALT(QStringLiteral("Regi1234"), kSalt),
               QStringLiteral("GEP1"), QStringLiteral("0011"), 1};
    db().setUserName(QStringLiteral("admin2"));
    // A NULL pw_update gives no age at all, not zero.
    EXPECT_FALSE(app::passwordAge(db(), id, today).has_value());
    // Saving stamps today as the change date, giving age 0, and also replaces the hash held in the
    // session.
    ASSERT_TRUE(app::savePassword(db(), s, QStringLiteral("Uj123456"), today));
    EXPECT_EQ(app::passwordAge(db(), id, today), 0);
    EXPECT_EQ(s.AUSER.passwordHash, app::SHA512SALT(QStringLiteral("Uj123456"), kSalt));

    // checkSudo compares against the session's current hash: the new password passes, and the old
    // one fails with a single message.
    EXPECT_TRUE(app::checkSudo(db(), s, QStringLiteral("Uj123456"), prompter()));
    EXPECT_FALSE(app::checkSudo(db(), s, QStringLiteral("Regi1234"), prompter()));
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Hibás jelszót adott meg!")});
    prompter().clear();
    const int plain = addUser(QStringLiteral("ugyintezo"), QStringLiteral("Uj123456"), today);
    // Switching the session to a non-admin account makes checkSudo refuse even the right password,
    // without showing any message.
    s.AUSER.id = plain;
    EXPECT_FALSE(app::checkSudo(db(), s, QStringLiteral("Uj123456"), prompter()));
    EXPECT_TRUE(prompter().seen().isEmpty());

    // ENABLELOGIN backdates the change to 95 days before today. That lies inside the 200-day limit
    // of the login list, yet past the 90 days at which mustChangePassword starts.
    EXPECT_TRUE(app::ENABLELOGIN(db(), plain, QStringLiteral("ugyintezo"), today));
    EXPECT_EQ(app::passwordAge(db(), plain, today), 95);

    // A save on a missing row reports failure instead of success.
    s.AUSER.id = 99999;
    EXPECT_FALSE(app::savePassword(db(), s, QStringLiteral("Masik123"), today));

    const db::ResultSet ev = db().SQL(u"SELECT modul, msg FROM system_events ORDER BY id");
    // Two events are logged: the successful save and the re-enable. The sudo checks and the failed
    // save leave none.
    ASSERT_EQ(ev.lastRec(), 2);
    EXPECT_EQ(ev.row(1).text(u"msg"), QStringLiteral("Jelszó változtatás"));
    EXPECT_EQ(ev.row(2).text(u"modul"), QStringLiteral("Users"));
    EXPECT_EQ(ev.row(2).text(u"msg"),
              QStringLiteral("100 napon túl belépett (ugyintezo) felhasználó bejelentkezésének engedélyezése."));
}

// Creates, edits and deletes an account, and checks that the refused attempts write no row.
TEST_F(AccountsDbTest, UserSavingAndDeletion) {
    app::UserInput in;
    in.userName = QStringLiteral("nagy");
    in.rights = QStringLiteral("00110021");
    // A new account with no password is refused.
    EXPECT_EQ(app::saveUser(db(), in, kSalt).error().message,
              QStringLiteral("A név, jelszó, jogok mezők nem lehetnek üresek!"));
    in.password = QStringLiteral("Kezdo123中");
    EXPECT_EQ(app::saveUser(db(), in, kSalt).error().message,
              QStringLiteral("A jelszóban nem használható karakter: 中\nCsak a magyar (Windows-1250) kódlap "
                             "betűi, számai és jelei használhatók."));
    // Neither refusal wrote a row.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM users").value(1, 1).toInt(), 0);
    in.password = QStringLiteral("Kezdo123");
    const auto id = app::saveUser(db(), in, kSalt);
    ASSERT_TRUE(id.has_value()) << id.error().message.toStdString();
    // A second new account with the same name is refused.
    EXPECT_EQ(app::saveUser(db(), in, kSalt).error().message,
              QStringLiteral("Ilyen nevű felhasználó már van: nagy"));

    const db::ResultSet r = db().SQL(u"SELECT jelszo, pw_update, jog FROM users WHERE id = ?", {*id});
    EXPECT_EQ(r.row(1).text(u"jelszo"), app::SHA512SALT(QStringLiteral("Kezdo123"), kSalt));
    // A new account gets no change date, so its first login falls under changeDemand's
    // initial-password case.
    EXPECT_FALSE(r.row(1).field(u"pw_update").toDate().isValid());

    // With an id set the save edits that row, and an empty password is accepted here, unlike on
    // creation.
    in.id = *id;
    in.rights = QStringLiteral("00130013");
    in.password.clear();
    ASSERT_TRUE(app::saveUser(db(), in, kSalt).has_value());
    EXPECT_EQ(db().SQL(u"SELECT jog FROM users WHERE id = ?", {*id}).value(1, 1).toString(),
              QStringLiteral("00130013"));

    EXPECT_EQ(app::deleteUser(db(), 1, QStringLiteral("admin")).error().message,
              QStringLiteral("Admin nem törölhető!"));
    ASSERT_TRUE(app::deleteUser(db(), *id, QStringLiteral("nagy")).has_value());
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM users").value(1, 1).toInt(), 0);
    const db::ResultSet ev = db().SQL(u"SELECT modul, msg FROM system_events ORDER BY id");
    // Three events: the first records the rights given at creation and the last records the
    // deletion; the middle one is not checked.
    ASSERT_EQ(ev.lastRec(), 3);
    EXPECT_EQ(ev.row(1).text(u"msg"),
              QStringLiteral("Jogosultság változtatás: nagy Új jogosultság: 00110021"));
    EXPECT_EQ(ev.row(3).text(u"msg"), QStringLiteral("Felhasználó törlés! Neve: nagy"));
}

// A blank-padded text comes back from the round trip without its blanks, including the padding
// added after the scrambled bytes.
TEST(ServerRegistry, ScramblingIsXorWithTheRepeatedKeyWord) {
    EXPECT_EQ(app::CRYPT(QStringLiteral(" db.example.hu "), kKey).toHex(),
              QByteArray("2f515744092a5e094d14655b0c"));
    EXPECT_EQ(app::DECRYPT(QByteArray::fromHex("2f515744092a5e094d14655b0c") + "    ", kKey),
              QStringLiteral("db.example.hu"));
    // 'k' ^ 'K' is a blank: trimmed on reading, such a value comes back
    // corrupt, which is why the registry refuses to store it.
    EXPECT_EQ(app::CRYPT(QStringLiteral("kx"), kKey).left(1), QByteArray(" "));
    EXPECT_NE(app::DECRYPT(app::CRYPT(QStringLiteral("kx"), kKey), kKey), QStringLiteral("kx"));
}

// Creates a fresh registry file with ensure and compares it byte for byte with the expected dBase
// image of 322 bytes: header, one default record and a closing byte.
TEST(ServerRegistry, WritesTheDbaseLayoutByteForByte) {
    QTemporaryDir dir;
    app::ServerRegistry reg(dir.filePath(QStringLiteral("Server.Dbf")), kKey);
    ASSERT_TRUE(reg.ensure().has_value());
    QFile f(reg.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 322);
    // Setting these bytes to fixed values makes the comparison independent of the day the test
    // runs.
    bytes.replace(1, 3, QByteArray("\x7e\x0c\x0d", 3));  // the date of the last change
    // The tail is the default record, with its text padded with blanks to the field widths,
    // followed by the end-of-file byte.
    EXPECT_EQ(bytes.toHex(),
              QByteArray("037e0c0d01000000e10060000000000000000000000000000000000000c80000536572766572"
                         "49640000004300000000050000000000000000000000000000005365727665724e65760000"
                         "43000000000f000000000000000000000000000000536572766572000000000043000000000f"
                         "000000000000000000000000000000446174616261736500000043000000001400000000000000"
                         "000000000000000053514c557365720000000043000000001400000000000000000000000000"
                         "000053514c50617373770000004300000000140000000000000000000000000000000d203120"
                         "202020") +
                  QByteArray("Localhost").toHex() + QByteArray(6 + 15 + 60, ' ').toHex() + "1a");
}

// Reads a prepared registry file from TARVO_TEST_DATA, then edits, removes and adds entries in a
// copy of it.
TEST(ServerRegistry, ReadsAHandWrittenFileAndHidesDeletedRecords) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Server.Dbf"));
    QFile::copy(qEnvironmentVariable("TARVO_TEST_DATA") + QStringLiteral("/Server.Dbf"), path);
    // The copy is made owner-writable so that update, remove and add can write to it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    app::ServerRegistry reg(path, kKey);
    const auto list = reg.entries();
    ASSERT_TRUE(list.has_value()) << list.error().message.toStdString();
    // Entries come back decrypted and ordered by name; their ids are record ids, not list
    // positions.
    ASSERT_EQ(list->size(), 3);
    // Byte order of the Windows-1250 names: 'K' < 'L' < 'Á'.
    EXPECT_EQ((*list)[0].name, QStringLiteral("Központ"));
    EXPECT_EQ((*list)[0].id, 2);
    EXPECT_EQ((*list)[0].server, QStringLiteral("db.example.hu"));
    EXPECT_EQ((*list)[0].database, QStringLiteral("pemra_prod"));
    EXPECT_EQ((*list)[0].user, QStringLiteral("tarvo"));
    EXPECT_EQ((*list)[0].password, QStringLiteral("Titok-123"));
    EXPECT_EQ((*list)[1].name, QStringLiteral("Localhost"));
    EXPECT_EQ((*list)[2].name, QStringLiteral("Árvíz teszt"));
    EXPECT_EQ((*list)[2].id, 4);

    // Edit keeps the password when none is typed; delete hides; ids go on.
    app::ServerEntry e = (*list)[0];
    e.password.clear();
    e.database = QStringLiteral("pemra_teszt");
    ASSERT_TRUE(reg.update(e).has_value());
    // remove(4) hides that entry, yet the next add gets 5, not 4: ids keep counting past removed
    // records.
    ASSERT_TRUE(reg.remove(4).has_value());
    const auto added = reg.add({0, QStringLiteral("Új"), QStringLiteral("10.1.1.1"),
                                QStringLiteral("t"), QStringLiteral("u"), QStringLiteral("p")});
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(*added, 5);
    const auto after = reg.entries();
    ASSERT_EQ(after->size(), 3);
    EXPECT_EQ((*after)[0].database, QStringLiteral("pemra_teszt"));
    // update kept the stored password because the edited entry carried an empty one.
    EXPECT_EQ((*after)[0].password, QStringLiteral("Titok-123"));
    EXPECT_EQ((*after)[2].name, QStringLiteral("Új"));

    // Values that would not read back intact are refused.
    EXPECT_FALSE(reg.add({0, QStringLiteral("X"), QStringLiteral("kx"), {}, {}, {}}).has_value());
    EXPECT_FALSE(reg.add({0, QStringLiteral("X"), QStringLiteral("1234567890123456"), {}, {}, {}}).has_value());
    EXPECT_FALSE(reg.add({0, QStringLiteral("X"), QStringLiteral("☺"), {}, {}, {}}).has_value());
    EXPECT_EQ(reg.entries()->size(), 3);
}

// Three damaged copies whose length disagrees with the size in their header. Each is refused for
// reading and writing, and the file stays exactly as it was.
TEST(ServerRegistry, AFileWhoseSizeDoesNotMatchItsHeaderIsRefusedAndNeverWritten) {
    QFile source(qEnvironmentVariable("TARVO_TEST_DATA") + QStringLiteral("/Server.Dbf"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    const struct {
        const char* damage;
        QByteArray bytes;
    } cases[] = {{"cut inside the last record", whole.left(whole.size() - 40)},
                 {"cut at the end of the header", whole.left(0x101)},
                 {"garbage after the records", whole + QByteArray("xyz\x1a")}};
    // Each case writes its damaged bytes into a fresh folder and runs every read and write path
    // against them.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Server.Dbf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        app::ServerRegistry reg(path, kKey);
        const auto list = reg.entries();
        ASSERT_FALSE(list.has_value()) << c.damage;
        EXPECT_EQ(list.error().message,
                  QStringLiteral("Sérült szervertábla: ") + path +
                      QStringLiteral(" (a mérete nem egyezik a fejlécében írtakkal), nem írok bele. Állítsa "
                                     "helyre, vagy nevezze át, és a program újat készít."))
            << c.damage;
        // ensure also refuses, rather than rewriting the damaged file.
        EXPECT_FALSE(reg.ensure().has_value()) << c.damage;
        EXPECT_FALSE(reg.add({0, QStringLiteral("Új"), QStringLiteral("h"), QStringLiteral("d"),
                              QStringLiteral("u"), QStringLiteral("p")})
                         .has_value())
            << c.damage;
        EXPECT_FALSE(reg.remove(1).has_value()) << c.damage;
        // Reopening the file checks that none of the refused calls changed its bytes.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes) << c.damage;
        f.close();
    }
}

// Two forked processes each add 100 entries to the same file at the same time, so every add must
// see the other process's writes to hand out a fresh id.
TEST(ServerRegistry, TwoProcessesAppendingLoseNoId) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Server.Dbf"));
    app::ServerRegistry reg(path, kKey);
    ASSERT_TRUE(reg.ensure().has_value());
    const int perProcess = 100;
    pid_t children[2];
    for (pid_t& child : children) {
        // fork is needed because POSIX record locks held by a process never block that same
        // process, so only a second process exercises the locking.
        child = fork();
        if (child == 0) {
            app::ServerRegistry mine(path, kKey);
            for (int i = 0; i < perProcess; ++i) {
                if (!mine.add({0, QStringLiteral("P%1").arg(getpid()), QStringLiteral("h"),
                               QStringLiteral("d"), QStringLiteral("u"), QStringLiteral("p")})) {
                    // _exit ends the child at once, without running the copied test framework's
                    // exit handlers or flushing buffers it shares with the parent.
                    _exit(1);
                }
            }
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto list = reg.entries();
    ASSERT_TRUE(list.has_value());
    // 1 + 200: the default record from ensure plus every add.
    ASSERT_EQ(list->size(), 1 + 2 * perProcess);
    QSet<int> ids;
    for (const auto& e : *list) {
        ids.insert(e.id);
    }
    // 201 distinct ids among 201 entries mean no id was handed out twice.
    EXPECT_EQ(ids.size(), 1 + 2 * perProcess);
    EXPECT_TRUE(ids.contains(1 + 2 * perProcess));
}

// lockWaitText right-aligns the attempt count in two places, so 3 becomes " 3" and 12 stays "12";
// the flag chooses the record wording over the file wording.
TEST(ServerRegistry, WaitsForAnotherCopysLockAndSaysSo) {
    EXPECT_EQ(app::lockWaitText(QStringLiteral("Server"), true, 3), QStringLiteral("Dolgoznak: Server tételen Vár: 3"));
    EXPECT_EQ(app::lockWaitText(QStringLiteral("Server"), false, 12), QStringLiteral("Dolgoznak: Server-on Vár:12"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Server.Dbf"));
    app::ServerRegistry reg(path, kKey);
    ASSERT_TRUE(reg.ensure().has_value());
    // The pipe tells the parent when the child holds the lock, so add cannot start before the lock
    // is taken.
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Another copy holds the header lock for a while.
        const int fd = open(path.toLocal8Bit().constData(), O_RDWR);
        // A write lock over the first 32 bytes, the header range the registry waits on; F_SETLKW
        // blocks until the lock is granted.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_len = 32;
        fcntl(fd, F_SETLKW, &fl);
        (void)!write(pipeFd[1], "x", 1);
        // The lock is held for 300 ms and released when the child exits.
        usleep(300000);
        _exit(0);
    }
    char ready = 0;
    (void)!read(pipeFd[0], &ready, 1);
    int waits = 0;
    // Each failed attempt calls the hook with a count rising from 1 and record false, since the
    // header is what is locked. The 50 ms sleep paces the retries, so 300 ms of holding yields at
    // least two calls.
    reg.setLockWait([&waits](int attempt, bool record) {
        EXPECT_EQ(attempt, waits + 1);
        EXPECT_FALSE(record);
        ++waits;
        usleep(50000);
    });
    const auto added = reg.add({0, QStringLiteral("Vár"), QStringLiteral("h"), {}, {}, {}});
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(added.has_value());
    // The new entry gets id 2 because ensure's default record holds 1.
    EXPECT_EQ(*added, 2);
    EXPECT_GE(waits, 2);
}
