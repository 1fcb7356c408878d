/*
 * Builds the tarvo-cli command set. registerCommands files each command path with its help text,
 * positional arguments, options and handler. The db commands work on a server link opened without
 * a database, so they can create or inspect databases that may not exist yet. The user commands go
 * through withUser and withDatabase, which read the installation file, connect, and hand the
 * handler a loaded Session. The registry commands use the local server table through
 * localRegistry, and every handler returns 0 or a failure code.
 */
#include "app/commands/commands.h"

#include "app/accounts.h"
#include "app/commands/demo.h"
#include "app/server_options.h"
#include "app/rendszer.h"
#include "app/server_registry.h"
#include "app/session.h"
#include "core/clock.h"
#include "core/codecs.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/helpers.h"
#include "db/migrations.h"

#include <QDir>
#include <QSettings>

namespace tarvo::app {

namespace {

using cli::Context;
using cli::Option;

// Pairs a database name with the schema whose migration folder it receives.
struct Target {
    QString database;
    db::Schema schema;
};

QList<Target> targets(const QString& main, const StandInNames& n) {
    // Returns six targets: the main database from the connection settings, then the databases
    // named in n. ticketing and ticketingTest both get the Ticketing schema.
    return {{main, db::Schema::Main},          {n.netphone, db::Schema::Netphone},
            {n.ticketing, db::Schema::Ticketing}, {n.ticketingTest, db::Schema::Ticketing},
            {n.channels, db::Schema::Channels}, {n.external, db::Schema::External}};
}

// A link to the server without a database selected.
std::unique_ptr<db::Connection> serverLink(Context& c) {
    auto conn = db::createMariaDbConnection();
    db::ConnectParams server = c.server();
    // Clearing the database name lets the link open before the database exists, which db init
    // needs in order to create it. On failure, c.fail has already reported the error, so callers
    // just return exitFailure.
    server.database.clear();
    if (auto opened = conn->open(server); !opened) {
        c.fail(QStringLiteral("Nem tudok kapcsolódni az SQL szerverhez: ") + opened.error().message);
        return nullptr;
    }
    return conn;
}

int migrateAll(Context& c, bool create) {
    auto conn = serverLink(c);
    if (!conn) {
        return cli::exitFailure;
    }
    for (const Target& t : targets(c.server().database, standInNamesFromEnvironment())) {
        // A non-main schema with no migrations is skipped entirely, so its database is not even
        // created. The main database is always handled.
        if (db::migrationsIn(db::schemaFolder(t.schema)).isEmpty() && t.schema != db::Schema::Main) {
            continue;
        }
        if (create) {
            // Only db init creates databases; db migrate runs on existing ones.
            if (auto made = db::createDatabase(*conn, t.database); !made) {
                return c.fail(made.error().message + QStringLiteral(": ") + made.error().detail);
            }
        }
        // Each applied file is printed as "database: file". The first failure stops the run, and
        // targets already migrated keep their changes.
        const auto ran = db::migrate(*conn, t.database, db::schemaFolder(t.schema), [&](const QString& file) {
            c.out(t.database + QStringLiteral(": ") + file);
        });
        if (!ran) {
            return c.fail(ran.error().message + QStringLiteral("\n") + ran.error().detail);
        }
    }
    return 0;
}

int demo(Context& c) {
    bool okSubs = false, okMonths = false;
    const int subs = c.value(QStringLiteral("subscribers")).toInt(&okSubs);
    const int months = c.value(QStringLiteral("months")).toInt(&okMonths);
    // Both values must parse as integers, with at least 1 subscriber and 1 to 12 months.
    if (!okSubs || !okMonths || subs < 1 || months < 1 || months > 12) {
        return c.fail(QStringLiteral("Hibás --subscribers vagy --months érték (előfizetők: legalább 1, hónapok: "
                                     "1–12)."));
    }
    const QString database = c.server().database;
    // This one database name is refused before any connection is made, whatever the options say.
    if (database == u"pemra_prod") {
        return c.fail(QStringLiteral("A pemra_prod az éles adatbázis: bemutató adatot nem töltök bele."));
    }
    auto conn = serverLink(c);
    if (!conn) {
        return cli::exitFailure;
    }
    const auto state = demoState(*conn, database);
    if (!state) {
        return c.fail(QStringLiteral("Nem tudok kapcsolódni az adatbázishoz ") + database +
                      QStringLiteral(": ") + state.error().message);
    }
    // A filled database with --if-missing counts as success with no change. Without the flag the
    // user is asked, and a no ends with the failure code.
    if (*state == DemoState::Filled) {
        if (c.isSet(QStringLiteral("if-missing"))) {
            c.out(QStringLiteral("A bemutató adatok már megvannak."));
            return 0;
        }
        if (!c.prompter().question(QStringLiteral("Az adatbázisban már vannak előfizetők. Törli a bemutató által "
                                                  "kitöltött táblákat, és újra betölti a bemutató adatokat?"),
                                   QStringLiteral("Kérdés"))) {
            return cli::exitFailure;
        }
    }
    // An interrupted load is only announced; the load below starts over in every case.
    if (*state == DemoState::Interrupted) {
        c.prompter().message(QStringLiteral("Egy korábbi betöltés félbemaradt: elölről kezdem."), {},
                             core::MessageKind::Info);
    }
    c.prompter().message(QStringLiteral("Bemutató adatok betöltése..."), {}, core::MessageKind::Info);
    const auto ran = loadDemo(*conn, database, subs, months);
    if (!ran) {
        return c.fail(ran.error().message + QStringLiteral("\n") + ran.error().detail);
    }
    c.out(QStringLiteral("Bemutató adatok betöltve (%1 állomány).").arg(*ran));
    return 0;
}

int status(Context& c) {
    auto conn = serverLink(c);
    if (!conn) {
        return cli::exitFailure;
    }
    const QString database = c.server().database;
    // The database is selected on the link, so version() and schema_migrations are read from it.
    if (auto s = conn->selectDatabase(database); !s) {
        return c.fail(QStringLiteral("Nem tudok kapcsolódni az adatbázishoz ") + database + QStringLiteral(": ") +
                      s.error().message);
    }
    const db::ResultSet v = conn->execute("SELECT version()");
    const db::ResultSet m = conn->execute("SELECT COUNT(*) FROM schema_migrations");
    c.out(QStringLiteral("Szerver: ") + v.value(1, 1).toString());
    c.out(QStringLiteral("Adatbázis: ") + database);
    // If schema_migrations cannot be read, the line shows a hint to run db init instead of a
    // count.
    c.out(QStringLiteral("Módosítások: ") +
          (m.ok() ? m.value(1, 1).toString() : QStringLiteral("nincs (futtassa: tarvo-cli db init)")));
    return 0;
}

// The program folder: TARVO_HOME, else the current folder.
QString programFolder() {
    const QString home = qEnvironmentVariable("TARVO_HOME");
    return home.isEmpty() ? QDir::currentPath() : home;
}

}  // namespace

Session installation(const Context& c) {
    Session s;
    s.programFolder = programFolder();
    // Each call rereads the file, so every caller gets a fresh Session.
    QSettings ini(QDir(s.programFolder).filePath(QStringLiteral("Tarvo.Ini")), QSettings::IniFormat);
    s.loadInstallationSettings(ini);
    // --data-root (or TARVO_DATA_ROOT) wins over the installation file.
    if (!c.global().dataRoot.isEmpty()) {
        s.dataRoot = c.global().dataRoot;
    }
    return s;
}

namespace {

// Runs a user command with the logged-in database and the user's id (0 when
// there is no such user).
int withUser(Context& c, const std::function<int(db::Database&, const Session&, int id, const QString& name)>& work) {
    // The user name is the first positional argument, trimmed; a missing argument gives an empty
    // name.
    const QString name = c.arguments().value(0).trimmed();
    // Without a salt no hash could match the stored ones, so the command stops before connecting.
    if (installation(c).CSALT.isEmpty()) {
        return c.fail(QStringLiteral("Hiányzik a jelszó sója (Tarvo.Ini, [Telepites] CSALT) a ") +
                      installation(c).programFolder + QStringLiteral(" mappában."));
    }
    return withDatabase(c, [&](db::Database& database, Session& session) {
        const auto found = database.query(u"SELECT id FROM users WHERE usernev = ?", {name});
        if (!found) {
            return c.fail(found.error().message);
        }
        // No matching row gives id 0, which the handlers read as "no such user".
        const int id = found->lastRec() > 0 ? static_cast<int>(found->value(1, 1).toInt()) : 0;
        return work(database, session, id, name);
    });
}

}  // namespace

int withDatabase(Context& c, const std::function<int(db::Database&, Session&)>& work) {
    Session session = installation(c);
    core::SystemClock clock;
    core::TextLog log(session.programFolder, clock);
    db::Database database(db::createMariaDbConnection(), c.prompter(), log);
    database.setInteractive(false);
    database.setParams(c.server());
    // Both the server connection and the database selection must succeed before any work runs.
    if (!database.SQL_CONNECT() || !database.SQL_DATABASE_CONNECT()) {
        return cli::exitFailure;
    }
    // The connection and the session carry the name tarvo-cli in place of a logged-in user.
    database.setUserName(QStringLiteral("tarvo-cli"));
    session.AUSER.userName = QStringLiteral("tarvo-cli");
    SQLTOMBTOLT(session, database, QStringLiteral("1"));
    return work(database, session);
}

namespace {

// %1 is the option name, so the hint points at its stdin twin, for example --new-password-stdin.
const QString notRecommended = QStringLiteral(
    " Nem ajánlott: a folyamatlistában bárki látja; helyette a --%1-stdin.");

int userAdd(Context& c) {
    QString password;
    // The secret is read before connecting, so a missing password fails without touching the
    // database.
    if (!c.secret(QStringLiteral("new-password"), password)) {
        return cli::exitFailure;
    }
    return withUser(c, [&](db::Database& database, const Session& session, int id, const QString& name) {
        // An existing name with --if-missing succeeds with no change. Without the flag, saveUser
        // refuses the duplicate, and it also refuses empty rights or an empty password.
        if (id != 0 && c.isSet(QStringLiteral("if-missing"))) {
            c.out(QStringLiteral("A felhasználó már létezik: ") + name);
            return 0;
        }
        UserInput in;
        in.userName = name;
        in.password = password;
        in.fullName = c.value(QStringLiteral("full-name"));
        in.computerName = c.value(QStringLiteral("computer"));
        in.rights = c.value(QStringLiteral("rights"));
        in.admin = c.isSet(QStringLiteral("admin"));
        const auto saved = saveUser(database, in, session.CSALT);
        if (!saved) {
            return c.fail(saved.error().message);
        }
        c.out(QStringLiteral("Felhasználó létrehozva: %1 (id %2). Első belépéskor jelszót kell cserélnie.")
                  .arg(name)
                  .arg(*saved));
        return 0;
    });
}

int userPasswd(Context& c) {
    QString fresh;
    if (!c.secret(QStringLiteral("new-password"), fresh)) {
        return cli::exitFailure;
    }
    return withUser(c, [&](db::Database& database, const Session& session, int id, const QString& name) {
        if (id == 0) {
            return c.fail(QStringLiteral("Nincs ilyen felhasználó: ") + name);
        }
        // Checked only after the user is found, so an unknown name is reported first. The NULL
        // date below keeps the user in loadLoginList and makes passwordAge give no value, so
        // changeDemand shows the initial-password text.
        if (fresh.trimmed().isEmpty()) {
            return c.fail(QStringLiteral("Adja meg az új jelszót: --new-password-stdin"));
        }
        // The user must choose an own password at the next login.
        if (!database
                 .SQL(u"UPDATE users SET jelszo = ?, pw_update = NULL WHERE id = ?",
                      {SHA512SALT(fresh, session.CSALT), id})
                 .ok()) {
            return c.fail(QStringLiteral("A jelszó mentése nem sikerült."));
        }
        // The event is written only after the update succeeded.
        db::ESEMENYNAPLO(database, QStringLiteral("JelszoCsere"), QStringLiteral("Jelszó változtatás"));
        c.out(QStringLiteral("A jelszó beállítva; a következő belépéskor cserélni kell."));
        return 0;
    });
}

int userEnable(Context& c) {
    return withUser(c, [&](db::Database& database, const Session&, int id, const QString& name) {
        if (id == 0) {
            return c.fail(QStringLiteral("Nincs ilyen felhasználó: ") + name);
        }
        // Declining returns the failure code without changing anything.
        if (!c.prompter().question(enableLoginQuestion(), QStringLiteral("Kérdés"))) {
            return cli::exitFailure;
        }
        core::SystemClock clock;
        if (!ENABLELOGIN(database, id, name, clock.today())) {
            return c.fail(QStringLiteral("Az engedélyezés nem sikerült."));
        }
        c.out(enableLoginDone());
        return 0;
    });
}

ServerRegistry localRegistry(const Session& session) {
    // Creates Rendszer under the program folder if it is missing. The table path is CSERVERTABLE
    // relative to the program folder, and the key is the Windows-1250 bytes of registryKeyWord.
    QDir(session.programFolder).mkpath(QStringLiteral("Rendszer"));
    return ServerRegistry(QDir(session.programFolder).filePath(session.CSERVERTABLE),
                          core::toCp1250(session.registryKeyWord));
}

int registryAdd(Context& c) {
    QString password;
    if (!c.secret(QStringLiteral("server-password"), password)) {
        return cli::exitFailure;
    }
    // The entry starts with id 0, and add returns the id it was stored under.
    const ServerEntry entry{0,
                            c.value(QStringLiteral("name")),
                            c.value(QStringLiteral("server")),
                            c.value(QStringLiteral("server-database")),
                            c.value(QStringLiteral("server-user")),
                            password};
    // A blank name is refused before the registry file is opened.
    if (entry.name.trimmed().isEmpty()) {
        return c.fail(QStringLiteral("Adja meg a szerver nevét: --name"));
    }
    ServerRegistry registry = localRegistry(installation(c));
    const auto added = registry.add(entry);
    if (!added) {
        return c.fail(added.error().message);
    }
    c.out(QStringLiteral("Szerver felvéve: %1 (id %2)").arg(entry.name).arg(*added));
    return 0;
}

int registryList(Context& c) {
    const auto list = localRegistry(installation(c)).entries();
    if (!list) {
        return c.fail(list.error().message);
    }
    for (const auto& e : *list) {
        // Prints one tab-separated line per entry: id, name, server, database, user. The password
        // is not printed.
        c.out(QStringLiteral("%1\t%2\t%3\t%4\t%5").arg(e.id).arg(e.name, e.server, e.database, e.user));
    }
    return 0;
}

}  // namespace

void registerCommands(cli::Registry& registry) {
    // Splits a command path on spaces, so "db init" becomes the words db and init.
    const auto words = [](const char* text) { return QString::fromUtf8(text).split(u' '); };
    // Each entry gives the command words, help text, positional arguments, options and handler.
    // Each option gives a name, a value label, help text and an optional default, as with
    // subscribers defaulting to 2000 and months to 3.
    registry.add({words("db init"), QStringLiteral("létrehozza az adatbázisokat és a táblákat"), {}, {},
                  [](Context& c) { return migrateAll(c, true); }});
    registry.add({words("db migrate"), QStringLiteral("elvégzi a hiányzó adatbázis-módosításokat"), {}, {},
                  [](Context& c) { return migrateAll(c, false); }});
    registry.add({words("db demo"),
                  QStringLiteral("bemutató adatokkal tölti fel a fő adatbázist (félbemaradt betöltés után "
                                 "újra futtatható)"),
                  {},
                  {{QStringLiteral("subscribers"), QStringLiteral("db"), QStringLiteral("Előfizetők száma."),
                    QStringLiteral("2000")},
                   {QStringLiteral("months"), QStringLiteral("hó"),
                    QStringLiteral("Számlázott hónapok az idei évből (1–12)."), QStringLiteral("3")},
                   {QStringLiteral("if-missing"), {},
                    QStringLiteral("Csak ha még nincsenek előfizetők, vagy egy betöltés félbemaradt.")}},
                  demo});
    registry.add({words("db status"), QStringLiteral("kapcsolódik és kiírja az állapotot"), {}, {}, status});

    // Shared by user add and user passwd, with the stdin variant listed first.
    const Option newPassword{QStringLiteral("new-password"), QStringLiteral("jelszó"),
                             QStringLiteral("A jelszó.") + notRecommended.arg(QStringLiteral("new-password"))};
    const Option newPasswordStdin{QStringLiteral("new-password-stdin"), {},
                                  QStringLiteral("A jelszó a szabványos bemenet következő sorából.")};
    registry.add({words("user add"), QStringLiteral("új felhasználó (első belépéskor jelszót kell cserélnie)"),
                  {QStringLiteral("NÉV")},
                  {newPasswordStdin,
                   newPassword,
                   {QStringLiteral("admin"), {}, QStringLiteral("Rendszergazda.")},
                   {QStringLiteral("rights"), QStringLiteral("jogok"), QStringLiteral("Jogok, pl. 00110011.")},
                   {QStringLiteral("computer"), QStringLiteral("gépnév"),
                    QStringLiteral("A gép neve, ahol számlázhat.")},
                   {QStringLiteral("full-name"), QStringLiteral("név"), QStringLiteral("Teljes név.")},
                   {QStringLiteral("if-missing"), {},
                    QStringLiteral("Ha már van ilyen nevű felhasználó, nem változtat semmit.")}},
                  userAdd});
    registry.add({words("user passwd"), QStringLiteral("elfelejtett jelszó pótlása (belépéskor cserélni kell)"),
                  {QStringLiteral("NÉV")}, {newPasswordStdin, newPassword}, userPasswd});
    registry.add({words("user enable"), QStringLiteral("lejárt belépési engedély megújítása (kérdez: --yes)"),
                  {QStringLiteral("NÉV")}, {}, userEnable});

    // The password options follow the user commands' pattern: the stdin variant first, then the
    // command-line value with its warning.
    registry.add(
        {words("registry add"), QStringLiteral("szerver felvétele a helyi szervertáblába (Rendszer/Server.Dbf)"),
         {},
         {{QStringLiteral("name"), QStringLiteral("név"), QStringLiteral("A szerver megjelenő neve.")},
          {QStringLiteral("server"), QStringLiteral("cím"), QStringLiteral("A szerver címe.")},
          {QStringLiteral("server-database"), QStringLiteral("név"), QStringLiteral("Adatbázis.")},
          {QStringLiteral("server-user"), QStringLiteral("név"), QStringLiteral("SQL felhasználó.")},
          {QStringLiteral("server-password-stdin"), {},
           QStringLiteral("Az SQL jelszó a szabványos bemenet következő sorából.")},
          {QStringLiteral("server-password"), QStringLiteral("jelszó"),
           QStringLiteral("SQL jelszó.") + notRecommended.arg(QStringLiteral("server-password"))}},
         registryAdd});
    registry.add({words("registry list"), QStringLiteral("a helyi szervertábla (Rendszer/Server.Dbf)"), {}, {},
                  registryList});
}

}  // namespace tarvo::app
