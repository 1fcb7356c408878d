/*
 * Tests the command-line tool, mostly by starting it as a child process through runCli with the
 * database variables taken out of the environment, and checking exit code, standard output and
 * standard error. The expected codes are 0 for success, 2 for usage errors such as bad words,
 * options or values, and 1 for failures at run time and for questions left without --yes. One test
 * drives cli::run in process with a one-command registry. CliOnDatabase runs commands on the
 * fixture's fresh database with a temporary home that holds Tarvo.Ini and its salt, then reads the
 * tables directly to check what the commands wrote.
 */
#include "app/accounts.h"
#include "cli/command_line.h"
#include "db/statement.h"
#include "desk/pages.h"
#include "ledger/balance.h"
#include "support/database_test.h"
#include "support/test_programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {
// Output of one run; the exit code stays -1 unless the process result sets it.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool with args, giving input on standard input.
CliRun runCli(const QStringList& args, const QMap<QString, QString>& env = {}, const QByteArray& input = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // The five connection variables are removed so that the caller's own settings cannot reach the
    // child; tests pass what they need through env.
    for (const QString& v : {QStringLiteral("TARVO_DB_HOST"), QStringLiteral("TARVO_DB_SOCKET"),
                             QStringLiteral("TARVO_DB_NAME"), QStringLiteral("TARVO_DB_USER"),
                             QStringLiteral("TARVO_DB_PASSWORD")}) {
        e.remove(v);
    }
    for (auto it = env.cbegin(); it != env.cend(); ++it) {
        e.insert(it.key(), it.value());
    }
    p.setProcessEnvironment(e);
    p.start(tarvo::test::testProgram("TARVO_CLI"), args);
    // The write channel is closed after the input so that a read past the last line finds end of
    // input, which one test expects to fail with a message.
    p.write(input);
    p.closeWriteChannel();
    // Waits up to two minutes for the child.
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The words are decoded as UTF-8 because many hold Hungarian accented letters.
QStringList list(std::initializer_list<const char*> words) {
    QStringList l;
    for (const char* w : words) {
        l.append(QString::fromUtf8(w));
    }
    return l;
}
}  // namespace

TEST(Cli, FailuresGiveAMessageAndANonZeroExit) {
    // A socket that does not exist fails with code 1, the connection error prefix and nothing on
    // standard output.
    CliRun r = runCli(list({"--socket", "/nincs/ilyen.sock", "db", "status"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("HIBA: Nem tudok kapcsolódni az SQL szerverhez: "))) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());

    // Each wrong command line must give code 2 and exactly this text on standard error.
    const struct {
        QStringList args;
        const char* err;
    } usage[] = {
        {list({"valami"}), "HIBA: Ismeretlen parancs: valami. Lásd: tarvo-cli --help\n"},
        {list({"db", "torol"}), "HIBA: Ismeretlen parancs: db torol. Lásd: tarvo-cli --help\n"},
        {list({"db"}), "HIBA: Hiányos parancs: db. Lásd: tarvo-cli db --help\n"},
        {list({"--port", "x", "db", "status"}), "HIBA: Hibás port: x\n"},
        // Options belong to their command: --months is db demo's.
        {list({"db", "status", "--months", "2"}), "HIBA: Ismeretlen kapcsoló: --months. Lásd: tarvo-cli db status --help\n"},
        {list({"user", "add"}), "HIBA: Használat: tarvo-cli user add NÉV [kapcsolók]\n"},
        {list({"user", "add", "kiss", "--rights"}), "HIBA: A --rights kapcsoló után adja meg: jogok\n"},
    };
    // Each case is a separate process run.
    for (const auto& u : usage) {
        r = runCli(u.args);
        EXPECT_EQ(r.exitCode, 2) << u.args.join(u' ').toStdString();
        EXPECT_EQ(r.err, QString::fromUtf8(u.err));
    }
}

TEST(Cli, HelpListsTheCommandsAndEachCommandItsOwnOptions) {
    // Top-level help lists the commands and the global options, but not an option that belongs to
    // one command.
    const CliRun top = runCli(list({"--help"}));
    EXPECT_EQ(top.exitCode, 0);
    for (const char* line : {"  db demo          bemutató adatokkal tölti fel a fő adatbázist",
                             "  user add NÉV     új felhasználó", "  registry add     szerver felvétele",
                             "  --password-stdin     Az SQL jelszó a szabványos bemenet első sorából.",
                             "  --data-root <mappa>  A kimenetek gyökérmappája (TARVO_DATA_ROOT"}) {
        EXPECT_TRUE(top.out.contains(QString::fromUtf8(line))) << line;
    }
    EXPECT_FALSE(top.out.contains(QStringLiteral("--subscribers")));

    // For each help request: the usage line that must come first, texts that must appear, and
    // options of other commands that must not.
    const struct {
        QStringList args;
        const char* first;
        QStringList has;
        QStringList hasNot;
    } commands[] = {
        {list({"db", "demo", "--help"}), "Használat: tarvo-cli db demo [kapcsolók]",
         list({"  --subscribers <db>  Előfizetők száma. (alapból 2000)", "  --months <hó>",
               "(alapból 3)", "--if-missing"}),
         list({"--new-password", "--host"})},
        {list({"user", "add", "--help"}), "Használat: tarvo-cli user add NÉV [kapcsolók]",
         list({"--new-password-stdin", "--new-password <jelszó>  A jelszó. Nem ajánlott: a folyamatlistában "
                                       "bárki látja; helyette a --new-password-stdin.",
               "--admin", "--rights <jogok>"}),
         list({"--subscribers", "--server-password"})},
        {list({"--help", "registry", "add"}), "Használat: tarvo-cli registry add [kapcsolók]",
         list({"--server-password-stdin", "--server-password <jelszó>  SQL jelszó. Nem ajánlott"}),
         list({"--new-password"})},
        {list({"db", "--help"}), "Használat: tarvo-cli db PARANCS [kapcsolók]",
         list({"  init     létrehozza", "  status   kapcsolódik"}), list({"user add"})},
    };
    for (const auto& c : commands) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.exitCode, 0);
        // Only the first line of output is compared to the usage text.
        EXPECT_EQ(r.out.section(u'\n', 0, 0), QString::fromUtf8(c.first));
        for (const QString& s : c.has) {
            EXPECT_TRUE(r.out.contains(s)) << s.toStdString() << "\n" << r.out.toStdString();
        }
        for (const QString& s : c.hasNot) {
            EXPECT_FALSE(r.out.contains(s)) << s.toStdString();
        }
    }
}

// The frame itself, in process: a command that asks what a window would ask.
TEST(Cli, AQuestionIsAnsweredOnlyUnderYesOtherwiseTheCommandFailsNamingIt) {
    // The command asks one question and reports success either way, so only the frame can turn an
    // unanswered question into a failure.
    cli::Registry registry;
    int worked = 0;
    registry.add({list({"munka"}), QStringLiteral("kérdez"), {}, {}, [&](cli::Context& c) {
                      // As logic does: a "no" just skips the step, and the
                      // command would report success.
                      if (c.prompter().question(QStringLiteral("Biztosan lezárja a hónapot?"), QStringLiteral("Kérdés"))) {
                          ++worked;
                          c.out(QStringLiteral("1 hónap lezárva"));
                      }
                      return 0;
                  }});
    QString out, err;
    // The third callback gives no line, which is enough because this command reads nothing.
    cli::Io io{[&](const QString& t) { out += t + u'\n'; }, [&](const QString& t) { err += t + u'\n'; },
               [] { return std::optional<QString>(); }};

    // Without --yes the run returns 1 before the command acts, and the question is named on
    // standard error.
    EXPECT_EQ(cli::run(registry, list({"munka"}), io, {}), 1);
    EXPECT_EQ(worked, 0);
    EXPECT_EQ(out, QString());
    EXPECT_EQ(err, QStringLiteral("HIBA: A parancs itt kérdezne: \"Biztosan lezárja a hónapot?\" Válasz nélkül nem "
                                  "folytatom; igen válaszhoz adja meg a --yes kapcsolót.\n"));

    err.clear();
    // With --yes the question counts as answered yes and is echoed on standard error with its
    // title.
    EXPECT_EQ(cli::run(registry, list({"munka", "--yes"}), io, {}), 0);
    EXPECT_EQ(worked, 1);
    EXPECT_EQ(out, QStringLiteral("1 hónap lezárva\n"));
    EXPECT_EQ(err, QStringLiteral("Kérdés: Biztosan lezárja a hónapot? -> igen (--yes)\n"));
}

TEST(Cli, InitCreatesTheDatabasesFromTheEnvironmentOrFlags) {
    // The process id in every database name keeps parallel test runs apart.
    const QString tag = QString::number(QCoreApplication::applicationPid());
    const QMap<QString, QString> env = {
        {QStringLiteral("TARVO_DB_SOCKET"), test::testServer().socket},
        {QStringLiteral("TARVO_DB_NETPHONE"), QStringLiteral("cli_np_") + tag},
        {QStringLiteral("TARVO_DB_TICKETING"), QStringLiteral("cli_tk_") + tag},
        {QStringLiteral("TARVO_DB_TICKETING_TEST"), QStringLiteral("cli_tkd_") + tag},
        {QStringLiteral("TARVO_DB_CHANNELS"), QStringLiteral("cli_ch_") + tag},
        {QStringLiteral("TARVO_DB_EXT"), QStringLiteral("cli_ext_") + tag}};
    const QString main = QStringLiteral("cli_main_") + tag;
    // Names come from the environment, and the main database from --database.
    CliRun r = runCli({QStringLiteral("--database"), main, QStringLiteral("db"), QStringLiteral("init")}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(main + QStringLiteral(": 0001_system_events.sql")));

    // Run again: nothing left to do, still success. Global options may
    // follow the command words.
    r = runCli({QStringLiteral("db"), QStringLiteral("migrate"), QStringLiteral("--database"), main}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.out.contains(QStringLiteral("0001_system_events.sql")));

    r = runCli({QStringLiteral("--database"), main, QStringLiteral("db"), QStringLiteral("status")}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Adatbázis: ") + main));

    // Cleanup drops every environment value that starts with cli_, which skips the socket path,
    // and then the main database.
    auto admin = db::createMariaDbConnection();
    ASSERT_TRUE(admin->open(test::testServer()).has_value());
    for (const QString& name : env.values()) {
        if (name.startsWith(QStringLiteral("cli_"))) {
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name).toUtf8());
        }
    }
    admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(main).toUtf8());
}

// Commands on a fresh main database of the test server, with a program
// folder of their own (Tarvo.Ini with the salt).
class CliOnDatabase : public test::DatabaseTest {
protected:
    // Writes the salt into the home folder's Tarvo.Ini and syncs it so the child process finds it
    // when it starts.
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(home_.isValid());
        QSettings ini(QDir(home_.path()).filePath(QStringLiteral("Tarvo.Ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Telepites/CSALT"), salt);
        ini.sync();
    }
    // Every run targets the fixture's database via --database, and args is taken by value so the
    // prepends leave the caller's list alone.
    CliRun run(QStringList args, const QByteArray& input = {}) {
        args.prepend(databaseName());
        args.prepend(QStringLiteral("--database"));
        return runCli(args,
                   {{QStringLiteral("TARVO_DB_SOCKET"), test::testServer().socket},
                    {QStringLiteral("TARVO_HOME"), home_.path()}},
                   input);
    }
    int count(const QString& table) {
        // Reads the single count from the table.
        return static_cast<int>(db().SQL(QStringLiteral("SELECT COUNT(*) FROM ") + table, {}).value(1, 1).toInt());
    }
    const QString salt = QStringLiteral("teszt-só");
    QTemporaryDir home_;
};

TEST_F(CliOnDatabase, PasswordsAreReadFromStandardInputLineByLine) {
    // A login with a password of its own, so the database password matters.
    const QString login = QStringLiteral("cli_pw_%1").arg(QCoreApplication::applicationPid());
    // A login with its own password, granted only on the test database, so the SQL password read
    // from input is actually checked.
    auto admin = rawConnection();
    const auto escape = [&](QByteArrayView t) { return admin->escape(t); };
    ASSERT_TRUE(admin->execute(*db::bindStatement(u"CREATE USER ?@'localhost' IDENTIFIED BY ?",
                                                 {login, QStringLiteral("Sql-Titok 1")}, escape)).ok());
    ASSERT_TRUE(admin->execute(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'localhost'")
                                   .arg(databaseName(), login).toUtf8()).ok());

    // Input lines are consumed in option order: the first line is the SQL password, the second the
    // new user's password.
    CliRun r = run({QStringLiteral("--user"), login, QStringLiteral("--password-stdin"), QStringLiteral("user"),
                    QStringLiteral("add"), QStringLiteral("kiss"), QStringLiteral("--new-password-stdin"),
                    QStringLiteral("--rights"), QStringLiteral("0011")},
                   "Sql-Titok 1\nÚj jelszó 2\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Felhasználó létrehozva: kiss (id "))) << r.out.toStdString();
    // The stored value equals SHA512SALT of the second line with the ini's salt.
    EXPECT_EQ(db().SQL(u"SELECT jelszo FROM users WHERE usernev = 'kiss'", {}).value(1, 1).toString(),
              app::SHA512SALT(QStringLiteral("Új jelszó 2"), salt));

    // A wrong database password from standard input is refused by the server.
    r = run({QStringLiteral("--user"), login, QStringLiteral("--password-stdin"), QStringLiteral("db"),
             QStringLiteral("status")},
            "rossz\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("HIBA: Nem tudok kapcsolódni az SQL szerverhez: "))) << r.err.toStdString();

    // Standard input ran out before the password it should hold.
    r = run({QStringLiteral("user"), QStringLiteral("passwd"), QStringLiteral("kiss"), QStringLiteral("--new-password-stdin")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("HIBA: A --new-password-stdin kapcsoló a szabványos bemenetről olvasná a jelszót, "
                                    "de ott nincs több sor.\n"));
    EXPECT_EQ(db().SQL(u"SELECT jelszo FROM users WHERE usernev = 'kiss'", {}).value(1, 1).toString(),
              app::SHA512SALT(QStringLiteral("Új jelszó 2"), salt));

    // An existing user is left alone under --if-missing.
    r = run({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("kiss"), QStringLiteral("--if-missing"),
             QStringLiteral("--new-password-stdin"), QStringLiteral("--rights"), QStringLiteral("1111")},
            "Más jelszó\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("A felhasználó már létezik: kiss\n"));
    EXPECT_EQ(db().SQL(u"SELECT jog FROM users WHERE usernev = 'kiss'", {}).value(1, 1).toString(), QStringLiteral("0011"));

    admin->execute(*db::bindStatement(u"DROP USER ?@'localhost'", {login}, escape));
}

TEST_F(CliOnDatabase, UserEnableAsksAndActsOnlyUnderYes) {
    ASSERT_EQ(run({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("nagy"), QStringLiteral("--new-password-stdin"),
                   QStringLiteral("--rights"), QStringLiteral("0011")},
                  "Jelszó-1\n").exitCode, 0);
    // An old date, so that the enable command has something to change.
    db().SQL(u"UPDATE users SET pw_update = '2020-01-01' WHERE usernev = 'nagy'", {});

    // Without --yes the enable question ends the run with code 1, and the date stays.
    CliRun r = run({QStringLiteral("user"), QStringLiteral("enable"), QStringLiteral("nagy")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, QStringLiteral("HIBA: A parancs itt kérdezne: \"") + app::enableLoginQuestion() +
                         QStringLiteral("\" Válasz nélkül nem folytatom; igen válaszhoz adja meg a --yes kapcsolót.\n"));
    EXPECT_EQ(db().SQL(u"SELECT pw_update FROM users WHERE usernev = 'nagy'", {}).value(1, 1).toDate(), QDate(2020, 1, 1));

    // With --yes the date becomes 95 days before today.
    r = run({QStringLiteral("--yes"), QStringLiteral("user"), QStringLiteral("enable"), QStringLiteral("nagy")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, app::enableLoginDone() + u'\n');
    EXPECT_EQ(db().SQL(u"SELECT pw_update FROM users WHERE usernev = 'nagy'", {}).value(1, 1).toDate(),
              QDate::currentDate().addDays(-95));
}

TEST_F(CliOnDatabase, DemoLoadRunsAgainAfterAnInterruptionAndAsksBeforeReplacingData) {
    // A small load of 40 subscribers over one month.
    const QStringList demo = {QStringLiteral("db"), QStringLiteral("demo"), QStringLiteral("--subscribers"),
                              QStringLiteral("40"), QStringLiteral("--months"), QStringLiteral("1")};
    CliRun r = run(demo);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Bemutató adatok betöltve (2 állomány).\n"));
    const int subs = count(QStringLiteral("subs")), rates = count(QStringLiteral("rates")),
              ledger = count(QStringLiteral("invoices"));
    EXPECT_EQ(subs, 40);

    // Filled: refused without an answer, skipped under --if-missing.
    r = run(demo);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("HIBA: A parancs itt kérdezne: \"Az adatbázisban már vannak előfizetők. "
                                                "Törli a bemutató által kitöltött táblákat, és újra betölti a "
                                                "bemutató adatokat?\"")))
        << r.err.toStdString();
    r = run(demo + QStringList{QStringLiteral("--if-missing")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("A bemutató adatok már megvannak.\n"));

    // What a load stopped half-way leaves: its work table and part of the
    // rows. The next run starts over without asking.
    db().SQL(u"CREATE TABLE demo_seq (n INT UNSIGNED NOT NULL, PRIMARY KEY (n))", {});
    db().SQL(u"DELETE FROM invoices WHERE id % 2 = 0", {});
    r = run(demo + QStringList{QStringLiteral("--if-missing")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Bemutató adatok betöltve (2 állomány).\n"));
    EXPECT_EQ(count(QStringLiteral("subs")), subs);
    EXPECT_EQ(count(QStringLiteral("rates")), rates);
    EXPECT_EQ(count(QStringLiteral("invoices")), ledger);

    // With --yes the data is replaced, and the counts come out the same.
    r = run(QStringList{QStringLiteral("--yes")} + demo);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(count(QStringLiteral("subs")), subs);
    EXPECT_EQ(count(QStringLiteral("invoices")), ledger);
}

TEST(Cli, DemoRefusesTheProductionDatabase) {
    // Refused by database name alone: the socket does not exist, yet the error is the refusal and
    // not a connection failure.
    const CliRun r = runCli(list({"--database", "pemra_prod", "db", "demo"}),
                         {{QStringLiteral("TARVO_DB_SOCKET"), QStringLiteral("/nincs/ilyen.sock")}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("HIBA: A pemra_prod az éles adatbázis: bemutató adatot nem töltök bele.\n"));
}

TEST_F(CliOnDatabase, InvoiceCommandsCreateCancelAndCreditOnTheSameRules) {
    // One subscriber with a rate of one 3000 Ft product at 27% VAT since ten days ago, and the
    // company bank account in rendszer.
    const QDate today = QDate::currentDate();
    db().SQL(u"INSERT INTO cities (id, name, irsz) VALUES (1, 'Kecskemét', '6000')");
    db().SQL(u"INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES (1, 'Fő utca', 'Fő', 'utca')");
    db().SQL(u"INSERT INTO subs (id, name, city_id, street_id, hazszam, fizmod, aktiv) "
             u"VALUES (1, 'Kovács János', 1, 1, '12', 'CSEKK', 'A')");
    db().SQL(u"INSERT INTO provlocations (id, sub_id, city_id, street_id, hsz) VALUES (10, 1, 1, 1, '12')");
    db().SQL(u"INSERT INTO products (id, csoport, nev, itj, afa, me, ft) VALUES (1, 1, 'KTV alap', '61.10.1', 27, 'hó', 3000)");
    db().SQL(u"INSERT INTO rates (provlocation_id, product_id, sub_id, db, kezdete, lej) VALUES (10, 1, 1, 1, ?, '2050-01-01')",
             {today.addDays(-10)});
    db().SQL(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (1, 'CegBankSzla', '11732002-20000000', '')");
    const auto words = [](const char* text) { return QString::fromUtf8(text).split(u' '); };

    // The last question is answered yes only under --yes.
    CliRun r = run(words("invoice create --subscriber 1"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Mehet a számla mentése ?"))) << r.err.toStdString();
    EXPECT_EQ(count(QStringLiteral("invoiceheaders")), 0);

    // --date sets the performance date; the issue date is today, so the row reads two days back,
    // then today.
    r = run(QStringList{QStringLiteral("invoice"), QStringLiteral("create"), QStringLiteral("--subscriber"),
                        QStringLiteral("1"), QStringLiteral("--date"), today.addDays(-2).toString(Qt::ISODate),
                        QStringLiteral("--yes")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1\n"));
    EXPECT_EQ(db().SQL(u"SELECT CONCAT_WS('|', telj, kelt, fizmod, brutto, ceg_bankszla, keszites_mod) FROM invoiceheaders",
                       {}).value(1, 1).toString(),
              today.addDays(-2).toString(Qt::ISODate) + u'|' + today.toString(Qt::ISODate) +
                  QStringLiteral("|CSEKK|3000.00|11732002-20000000|egyedi"));
    // The desk's account page lists it.
    const auto listed = desk::invoiceRows(db(), 1, false);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1);
    EXPECT_EQ(listed->at(0).number, QStringLiteral("1"));

    // Cancelling prints the new state; a second cancel prints the other state, so the command
    // toggles.
    r = run(words("invoice cancel --number 1 --subscriber 1 --yes"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("rontott\n"));
    r = run(words("invoice cancel --number 1 --subscriber 1 --yes"));
    EXPECT_EQ(r.out, QStringLiteral("élő\n"));
    // The credit note gets number 2.
    r = run(words("invoice credit --number 1 --subscriber 1 --yes"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2\n"));

    // Parse errors exit 2 and lookups or empty invoices exit 1; none of them adds a header, so two
    // remain.
    const struct {
        const char* args;
        int exit;
        const char* err;
    } wrong[] = {
        {"invoice create --subscriber x1", 2, "HIBA: Hibás előfizető-azonosító: x1\n"},
        {"invoice create --subscriber 1 --date 2026-13-01", 2, "HIBA: Hibás dátum (ÉÉÉÉ-HH-NN): 2026-13-01\n"},
        {"invoice cancel --subscriber 1", 2, "HIBA: Hiányzik a számla sorszáma (--number).\n"},
        {"invoice cancel --number 1 --subscriber 7 --yes", 1, "HIBA: Nincs ilyen számla: 1\n"},
        {"invoice create --subscriber 7 --yes", 1, "HIBA: A számlának nincs tétele, nem menthető.\n"},
    };
    for (const auto& w : wrong) {
        r = run(words(w.args));
        EXPECT_EQ(r.exitCode, w.exit) << w.args;
        EXPECT_EQ(r.err, QString::fromUtf8(w.err)) << w.args;
    }
    EXPECT_EQ(count(QStringLiteral("invoiceheaders")), 2);
}

TEST_F(CliOnDatabase, BillingPreviewWritesNothingAndRunBillsTheMonth) {
    const QDate today = QDate::currentDate();
    // Two subscribers in two towns, each with one 3000 Ft monthly rate.
    db().SQL(u"INSERT INTO cities (id, name, irsz) VALUES (1, 'Kecskemét', '6000'), (2, 'Lajosmizse', '6050')");
    db().SQL(u"INSERT INTO subs (id, name, city_id, fizmod, szla_kezbesites, aktiv) VALUES "
             u"(1, 'Kovács János', 1, 'CSEKK', 'Posta', 'A'), (2, 'Nagy Éva', 2, 'CSEKK', 'Email', 'A')");
    db().SQL(u"INSERT INTO provlocations (id, sub_id, city_id, hsz) VALUES (10, 1, 1, '1'), (20, 2, 2, '2')");
    db().SQL(u"INSERT INTO products (id, csoport, nev, itj, afa, me, ft) VALUES (1, 1, 'KTV alap', '61.10.1', 27, 'hó', 3000)");
    db().SQL(u"INSERT INTO rates (provlocation_id, product_id, sub_id, db, kezdete, lej) VALUES "
             u"(10, 1, 1, 1, ?, '2050-01-01'), (20, 1, 2, 1, ?, '2050-01-01')",
             {today.addDays(-10), today.addDays(-10)});
    const auto words = [](const char* text) { return QString::fromUtf8(text).split(u' '); };

    // The preview for town 1 shows one invoice: 3000 gross, 2362.20 net (3000 / 1.27), 637.80 VAT.
    // The comparison then checks that the queue table stays empty.
    CliRun r = run(words("billing preview --month 2031-05 --town 1"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("# település\tnév\tszámla\tbruttó\tnettó\tÁFA\n"
                                    "1\tKecskemét\t1\t3000.00\t2362.20\t637.80\n"
                                    "# termék\tsor\tbruttó\tnettó\tÁFA\n"
                                    "KTV alap\t1\t3000.00\t2362.20\t637.80\n"
                                    "# kihagyott előfizető\ttelepülés\tok\n"
                                    "Össz.:\t1\t3000.00\t2362.20\t637.80\tkihagyva: 0\n"));

    // Without --yes it stops at the window's question and writes nothing.
    r = run(words("billing run --month 2031-05"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Az összes településnek szeretnél számlázni?"))) << r.err.toStdString();
    EXPECT_EQ(count(QStringLiteral("cities_for_invoices")), 0);

    // --months 2 bills two months, so each invoice is 2 × 3000 = 6000.00; both towns are queued
    // with one invoice each.
    r = run(words("billing run --month 2031-05 --months 2 --due 2031-06-08 --remark Május --yes"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Kész, 2 db számla készült!\n"
                                    "Települések: 2, számlák: 2, kihagyott előfizetők: 0, hibás számlák: 0\n"));
    EXPECT_EQ(db().SQL(u"SELECT GROUP_CONCAT(CONCAT_WS('|', sub_id, megjegyzes, fizhat, brutto, keszites_mod) ORDER BY id) "
                       u"FROM invoiceheaders", {}).value(1, 1).toString(),
              QStringLiteral("1|Május|2031-06-08|6000.00|csoportos,2|Május|2031-06-08|6000.00|csoportos"));
    EXPECT_EQ(db().SQL(u"SELECT GROUP_CONCAT(CONCAT_WS('|', city_id, `year`, `month`, status, count_invoices) ORDER BY city_id) "
                       u"FROM cities_for_invoices", {}).value(1, 1).toString(),
              QStringLiteral("1|2031|5|1|1,2|2031|5|1|1"));
    // Billed: nothing left to queue or make.
    r = run(words("billing run --month 2031-05 --yes"));
    EXPECT_EQ(r.out, QStringLiteral("Kész, 0 db számla készült!\n"
                                    "Települések: 0, számlák: 0, kihagyott előfizetők: 0, hibás számlák: 0\n"));
}

TEST_F(CliOnDatabase, PdfMonthlyWritesOneFilePerTownUnderTheDataRoot) {
    db().SQL(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'CegNev', 'Velmar Kft.')");
    // Two invoices in November 2026 in two towns and one in October, which the November run must
    // leave out.
    db().SQL(u"INSERT INTO invoices (sub_id, biz, datum, db, ft, afa, jel, tipus, storno, varos, itj) VALUES "
             u"(1, '12', '2026-11-05', 1, 3000, 27, 'S', 'SZAMLA', ' ', 'Kecskemét', '61.10.1'), "
             u"(2, '13', '2026-11-05', 1, 5000, 27, 'S', 'SZAMLA', ' ', 'Lajosmizse', '61.10.1'), "
             u"(3, '14', '2026-10-31', 1, 5000, 27, 'S', 'SZAMLA', ' ', 'Lajosmizse', '61.10.1')");
    QTemporaryDir root;
    const auto words = [](const char* text) { return QString::fromUtf8(text).split(u' '); };
    // --data-root puts the files under the temporary folder, in PDF_SZAMLAK/year/month, one per
    // town, listed in town order.
    CliRun r = run(QStringList{QStringLiteral("--data-root"), root.path()} + words("pdf monthly --month 2026-11 --workers 2"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString folder = QDir(root.path()).filePath(QStringLiteral("PDF_SZAMLAK/2026/11/"));
    EXPECT_TRUE(r.out.contains(folder + QStringLiteral("2026_11_Kecskemét.pdf\n") + folder +
                               QStringLiteral("2026_11_Lajosmizse.pdf\n2 db számla került PDF állományba.\n")))
        << r.out.toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("2026_11_Lajosmizse.pdf")).size() > 0);

    // Month 13 is a usage error, code 2.
    r = run(words("pdf monthly --month 2026-13"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, QStringLiteral("HIBA: Hibás hónap (ÉÉÉÉ-HH): 2026-13\n"));
}

TEST_F(CliOnDatabase, PaymentAddTakesACounterPaymentOnTheSameRules) {
    // Opening balance of -3000.
    db().SQL(u"INSERT INTO subs (id, name, nyitoft, aktiv) VALUES (1, 'Kovács János', -3000, 'A')");
    const auto words = [](const char* text) { return QString::fromUtf8(text).split(u' '); };
    // Default type PTAR and default remark; the expected rounding field is -2 for 1002, and the
    // balance uses the full amount: -3000 + 1002 = -1998.
    CliRun r = run(words("payment add --subscriber 1 --amount 1002"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1\n"));
    EXPECT_EQ(db().SQL(u"SELECT CONCAT_WS('|', biz, ft, tipus, kerekites, megj) FROM invoices", {}).value(1, 1).toString(),
              QStringLiteral("1|1002.00|PTAR|-2|PÉNZTÁRI BEFIZETÉS"));
    // The desk's balance line follows.
    const auto balance = ledger::EGYENLEG(db(), 1);
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->balance, core::Money::fromForint(-1998));

    // A chosen type and remark; the stored type reads DÍJBES, the remark is upper-cased, and the
    // rounding is 0 for 500.
    r = run({QStringLiteral("payment"), QStringLiteral("add"), QStringLiteral("--subscriber"), QStringLiteral("1"),
             QStringLiteral("--amount"), QStringLiteral("500"), QStringLiteral("--type"), QStringLiteral("DÍJBESZEDO"),
             QStringLiteral("--remark"), QStringLiteral("díjbeszedő")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2\n"));
    EXPECT_EQ(db().SQL(u"SELECT CONCAT_WS('|', tipus, kerekites, megj) FROM invoices WHERE biz = '2'", {}).value(1, 1).toString(),
              QStringLiteral("DÍJBES|0|DÍJBESZEDŐ"));

    const struct {
        const char* args;
        int exit;
        const char* err;
    } wrong[] = {
        {"payment add --subscriber 1 --amount 12a", 2, "HIBA: Hibás összeg (egész forint, legfeljebb 7 számjegy): 12a\n"},
        {"payment add --subscriber 1 --amount 0", 1, "HIBA: Nem adott meg összeget...\n"},
        {"payment add --subscriber 7 --amount 100", 1, "HIBA: Nincs ilyen előfizető: 7\n"},
        {"payment add --subscriber 1 --amount 100 --type CSEKK", 1,
         "HIBA: Ismeretlen befizetés típus: CSEKK (választható: DÍJBESZEDO, PTAR, BEHAJTHATATLAN, TICKET, "
         "BÍRÓSÁGI VÉGREH., VISSZAUTALÁS)\n"},
    };
    for (const auto& w : wrong) {
        r = run(words(w.args));
        EXPECT_EQ(r.exitCode, w.exit) << w.args;
        EXPECT_EQ(r.err, QString::fromUtf8(w.err)) << w.args;
    }
    EXPECT_EQ(count(QStringLiteral("invoices")), 2);
}
