/*
 * Drives the command-line program end to end against a fake authority. It creates a demo database
 * and shows nav send refusing before setup. It then sets up the reporting account with secrets
 * read from stdin, bills a month, and sends the resulting outbox. Finally it checks the status
 * report, the settings file and the on-disk log. Each run is a separate process with its own home
 * folder, and the test database is passed to it explicitly.
 */
#include "onlinereport/crypto.h"
#include "onlinereport/fake_authority.h"
#include "support/database_test.h"
#include "support/test_programs.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tarvo::test {

namespace {

// Holds the result of one process run, captured after the process has finished.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// tarvo-cli on the test's database, with a program folder of its own.
class NavCli : public DatabaseTest {
protected:
    // The home folder and the fake authority must be ready before any run, since every run points
    // the program at both.
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(authority.start());
    }
    // Prepends --database with the test database so every call targets it. The name variable is
    // removed from the environment so only that argument names the database, while the socket and
    // home come from the test server and the temporary folder. Input is written and the write
    // channel closed, so a program reading stdin sees end of file. The run may take up to five
    // minutes.
    CliRun run(QStringList args, const QByteArray& input = {}) {
        args.prepend(databaseName());
        args.prepend(u"--database"_s);
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(u"TARVO_DB_NAME"_s);
        e.insert(u"TARVO_DB_SOCKET"_s, testServer().socket);
        e.insert(u"TARVO_HOME"_s, home.path());
        p.setProcessEnvironment(e);
        p.start(tarvo::test::testProgram("TARVO_CLI"), args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(300000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Returns the cell at (1, 1) of the query result as text; it is used here for single-value
    // COUNT queries.
    QString scalar(QStringView sql) { return db().SQL(sql).value(1, 1).toString(); }

    QTemporaryDir home;
    FakeAuthority authority;
};

TEST_F(NavCli, SendAndStatusReportTheDemoMonthToTheAuthority) {
    // Demo data with 30 subscribers over one month provides the invoices that are reported later.
    CliRun r = run({u"db"_s, u"demo"_s, u"--subscribers"_s, u"30"_s, u"--months"_s, u"1"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // Not set up: refused with what is missing.
    r = run({u"nav"_s, u"send"_s});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        r.err.startsWith(u"HIBA: Hiányzó adatszolgáltatási beállítás: a szolgáltatás címe"_s))
        << r.err.toStdString();

    // The three secrets are read from stdin one per line, in the order of their flags: password,
    // signing key, then exchange key.
    r = run({u"nav"_s, u"setup"_s, u"--url"_s, authority.url(), u"--login"_s, authority.user.login,
             u"--tax-number"_s, u"12345678-2-03"_s, u"--software-id"_s, u"HU12345678TARVO001"_s,
             u"--dev-name"_s, u"Orsel"_s, u"--dev-contact"_s, u"info@example.hu"_s,
             u"--password-stdin"_s, u"--sign-key-stdin"_s, u"--exchange-key-stdin"_s},
            (authority.user.password + u"\n"_s + authority.user.signKey + u"\n"_s).toUtf8() +
                authority.user.exchangeKey + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"Az adatszolgáltatás beállítása kész.\n"_s);
    // The password is kept only as its hash.
    const QString ini = [&] {
        QFile f(QDir(home.path()).filePath(u"Tarvo.Ini"_s));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }();
    EXPECT_FALSE(ini.contains(authority.user.password));
    EXPECT_TRUE(
        ini.contains(u"PasswordHash="_s + onlinereport::passwordHash(authority.user.password)))
        << ini.toStdString();

    r = run({u"nav"_s, u"on"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The demo month is billed already; the next one is not.
    const QString month = QDate::currentDate().addMonths(1).toString(u"yyyy-MM"_s);
    r = run({u"--yes"_s, u"billing"_s, u"run"_s, u"--month"_s, month});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    const int invoices = scalar(u"SELECT COUNT(*) FROM nav_outbox").toInt();
    ASSERT_GT(invoices, 0);

    // Every outboxed invoice must be sent and accepted in this one call. So the sent and accepted
    // counts both equal the outbox size, and the authority records that many numbers with no
    // refusals.
    r = run({u"nav"_s, u"send"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString n = QString::number(invoices);
    EXPECT_TRUE(r.out.startsWith(u"Elküldve: "_s + n + u", utólag megtalálva: 0, befogadva: "_s +
                                 n + u", elutasítva: 0, hibás adat: 0, válaszra vár: 0\n"_s))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u"Befogadva: "_s + n + u"\n"_s));
    EXPECT_EQ(authority.receivedNumbers().size(), invoices);
    EXPECT_TRUE(authority.refusals().isEmpty()) << authority.refusals().join(u',').toStdString();

    // A second status run sends nothing new, so its first line shows all zeros while the totals
    // still count every accepted invoice.
    r = run({u"nav"_s, u"status"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              u"Elküldve: 0, utólag megtalálva: 0, befogadva: 0, elutasítva: 0, hibás adat: 0, "
              u"válaszra vár: "
              u"0\nVárakozik: 0\nElküldve: 0\nBefogadva: "_s +
                  n + u"\nElutasítva: 0\nHibás: 0\n"_s);
    // The log holds the exchanges, never the secrets.
    QFile log(QDir(home.path()).filePath(u"nav.log"_s));
    // The log in the home folder must record each call with its path and HTTP status, and mask the
    // password hash inside the XML.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(u"/manageInvoice -> 200"_s));
    EXPECT_FALSE(text.contains(onlinereport::passwordHash(authority.user.password)));
    EXPECT_TRUE(text.contains(u"<common:passwordHash cryptoType=\"SHA-512\">***"_s))
        << text.left(3000).toStdString();
}

}  // namespace

}  // namespace tarvo::test
