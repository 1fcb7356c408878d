// tarvo-cli: set-up, batch jobs and automation on the same libraries as the
// desktop program.

#include "app/accounts.h"
#include "app/server_options.h"
#include "app/server_registry.h"
#include "app/session.h"
#include "core/clock.h"
#include "core/codecs.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/helpers.h"
#include "db/connection.h"
#include "db/migrations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <cstdio>

using namespace tarvo;

namespace {

int failWith(const QString& text) {
    std::fprintf(stderr, "HIBA: %s\n", text.toUtf8().constData());
    return 1;
}

void say(const QString& text) { std::printf("%s\n", text.toUtf8().constData()); }

struct Target {
    QString database;
    db::Schema schema;
};

QList<Target> targets(const db::ConnectParams& main, const app::StandInNames& n) {
    return {{main.database, db::Schema::Main},
            {n.netphone, db::Schema::Netphone},
            {n.ticketing, db::Schema::Ticketing},
            {n.ticketingTest, db::Schema::Ticketing},
            {n.channels, db::Schema::Channels},
            {n.external, db::Schema::External}};
}

int migrateAll(db::Connection& conn, const db::ConnectParams& params, bool create) {
    for (const Target& t : targets(params, app::standInNamesFromEnvironment())) {
        if (db::migrationsIn(db::schemaFolder(t.schema)).isEmpty() && t.schema != db::Schema::Main) {
            continue;
        }
        if (create) {
            if (auto c = db::createDatabase(conn, t.database); !c) {
                return failWith(c.error().message + QStringLiteral(": ") + c.error().detail);
            }
        }
        const auto ran = db::migrate(conn, t.database, db::schemaFolder(t.schema),
                                     [&t](const QString& file) { say(t.database + QStringLiteral(": ") + file); });
        if (!ran) {
            return failWith(ran.error().message + QStringLiteral("\n") + ran.error().detail);
        }
    }
    return 0;
}

// The program folder: TARVO_HOME, else the current folder.
QString programFolder() {
    const QString home = qEnvironmentVariable("TARVO_HOME");
    return home.isEmpty() ? QDir::currentPath() : home;
}

app::Session installation() {
    app::Session s;
    s.programFolder = programFolder();
    QSettings ini(QDir(s.programFolder).filePath(QStringLiteral("Tarvo.Ini")), QSettings::IniFormat);
    s.loadInstallationSettings(ini);
    return s;
}

int userCommand(const QStringList& args, const db::ConnectParams& params, const QCommandLineParser& parser) {
    if (args.size() != 3) {
        return failWith(QStringLiteral("Használat: tarvo-cli user add|passwd|enable NÉV"));
    }
    const QString command = args[1];
    const QString name = args[2].trimmed();
    app::Session session = installation();
    if (session.CSALT.isEmpty()) {
        return failWith(QStringLiteral("Hiányzik a jelszó sója (Tarvo.Ini, [Telepites] CSALT) a ") +
                        session.programFolder + QStringLiteral(" mappában."));
    }
    core::SystemClock clock;
    core::TextLog log(session.programFolder, clock);
    core::ConsolePrompter prompter;
    db::Database database(db::createMariaDbConnection(), prompter, log);
    database.setParams(params);
    if (!database.SQL_CONNECT() || !database.SQL_DATABASE_CONNECT()) {
        return 1;
    }
    database.setUserName(QStringLiteral("tarvo-cli"));
    const db::ResultSet found = database.SQL(u"SELECT id FROM users WHERE usernev = ?", {name});
    const int id = found.lastRec() > 0 ? static_cast<int>(found.value(1, 1).toInt()) : 0;

    if (command == u"add") {
        app::UserInput in;
        in.userName = name;
        in.password = parser.value(QStringLiteral("new-password"));
        in.fullName = parser.value(QStringLiteral("full-name"));
        in.computerName = parser.value(QStringLiteral("computer"));
        in.rights = parser.value(QStringLiteral("rights"));
        in.admin = parser.isSet(QStringLiteral("admin"));
        const auto saved = app::saveUser(database, in, session.CSALT);
        if (!saved) {
            return failWith(saved.error().message);
        }
        say(QStringLiteral("Felhasználó létrehozva: %1 (id %2). Első belépéskor jelszót kell cserélnie.")
                .arg(name)
                .arg(*saved));
        return 0;
    }
    if (id == 0) {
        return failWith(QStringLiteral("Nincs ilyen felhasználó: ") + name);
    }
    if (command == u"passwd") {
        const QString fresh = parser.value(QStringLiteral("new-password"));
        if (fresh.trimmed().isEmpty()) {
            return failWith(QStringLiteral("Adja meg az új jelszót: --new-password"));
        }
        // The user must choose an own password at the next login.
        database.SQL(u"UPDATE users SET jelszo = ?, pw_update = NULL WHERE id = ?",
                     {app::SHA512SALT(fresh, session.CSALT), id});
        if (database.LSQLERROR()) {
            return failWith(QStringLiteral("A jelszó mentése nem sikerült."));
        }
        db::ESEMENYNAPLO(database, QStringLiteral("JelszoCsere"),
                         QStringLiteral("Jelszó változtatás"));
        say(QStringLiteral("A jelszó beállítva; a következő belépéskor cserélni kell."));
        return 0;
    }
    if (command == u"enable") {
        if (!app::ENABLELOGIN(database, id, name, clock.today())) {
            return failWith(QStringLiteral("Az engedélyezés nem sikerült."));
        }
        say(app::enableLoginDone());
        return 0;
    }
    return failWith(QStringLiteral("Ismeretlen parancs: user ") + command);
}

int registryCommand(const QStringList& args, const QCommandLineParser& parser) {
    const app::Session session = installation();
    app::ServerRegistry registry(QDir(session.programFolder).filePath(session.CSERVERTABLE),
                                 core::toCp1250(session.registryKeyWord));
    QDir(session.programFolder).mkpath(QStringLiteral("Rendszer"));
    if (args.size() == 2 && args[1] == u"list") {
        const auto list = registry.entries();
        if (!list) {
            return failWith(list.error().message);
        }
        for (const auto& e : *list) {
            say(QStringLiteral("%1\t%2\t%3\t%4\t%5").arg(e.id).arg(e.name, e.server, e.database, e.user));
        }
        return 0;
    }
    if (args.size() == 2 && args[1] == u"add") {
        const app::ServerEntry entry{0, parser.value(QStringLiteral("name")),
                                     parser.value(QStringLiteral("server")),
                                     parser.value(QStringLiteral("server-database")),
                                     parser.value(QStringLiteral("server-user")),
                                     parser.value(QStringLiteral("server-password"))};
        if (entry.name.trimmed().isEmpty()) {
            return failWith(QStringLiteral("Adja meg a szerver nevét: --name"));
        }
        const auto added = registry.add(entry);
        if (!added) {
            return failWith(added.error().message);
        }
        say(QStringLiteral("Szerver felvéve: %1 (id %2)").arg(entry.name).arg(*added));
        return 0;
    }
    return failWith(QStringLiteral("Használat: tarvo-cli registry add|list"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-cli"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A Tarvo parancssori eszköze.\n\nParancsok:\n"
        "  db init      létrehozza az adatbázisokat és a táblákat\n"
        "  db migrate   elvégzi a hiányzó adatbázis-módosításokat\n"
        "  db demo      bemutató adatokkal tölti fel a fő adatbázist\n"
        "  db status    kapcsolódik és kiírja az állapotot\n"
        "  user add NÉV --new-password J [--admin] [--rights R] [--computer G] [--full-name N]\n"
        "               új felhasználó (első belépéskor jelszót kell cserélnie)\n"
        "  user passwd NÉV --new-password J   elfelejtett jelszó pótlása\n"
        "  user enable NÉV                    lejárt belépési engedély megújítása\n"
        "  registry add --name N --server S --server-database D --server-user U --server-password P\n"
        "  registry list                      a helyi szervertábla (Rendszer/Server.Dbf)\n"
        "A Tarvo.Ini és a Rendszer mappa a TARVO_HOME mappában (alapból az aktuális mappában) van."));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Az SQL szerver címe."),
                                  QStringLiteral("cím"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (alapból 3306)."),
                                  QStringLiteral("port"));
    const QCommandLineOption socket(QStringLiteral("socket"), QStringLiteral("Helyi socket."),
                                    QStringLiteral("útvonal"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Felhasználó."),
                                  QStringLiteral("név"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Jelszó."),
                                      QStringLiteral("jelszó"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("A fő adatbázis neve."), QStringLiteral("név"));
    const QCommandLineOption subscribers(QStringLiteral("subscribers"),
                                         QStringLiteral("Bemutató előfizetők száma (db demo)."),
                                         QStringLiteral("db"), QStringLiteral("2000"));
    const QCommandLineOption months(QStringLiteral("months"),
                                    QStringLiteral("Bemutató számlázott hónapok (db demo)."),
                                    QStringLiteral("hó"), QStringLiteral("3"));
    parser.addOptions({host, port, socket, user, password, database, subscribers, months});
    const struct {
        const char* name;
        const char* help;
        const char* value;
    } extra[] = {{"new-password", "A felhasználó (kezdő) jelszava (user add, user passwd).", "jelszó"},
                 {"full-name", "Teljes név (user add).", "név"},
                 {"computer", "A gép neve, ahol számlázhat (user add).", "gépnév"},
                 {"rights", "Jogok, pl. 00110011 (user add).", "jogok"},
                 {"admin", "Rendszergazda (user add).", ""},
                 {"name", "A szerver megjelenő neve (registry add).", "név"},
                 {"server", "A szerver címe (registry add).", "cím"},
                 {"server-database", "Adatbázis (registry add).", "név"},
                 {"server-user", "SQL felhasználó (registry add).", "név"},
                 {"server-password", "SQL jelszó (registry add).", "jelszó"}};
    for (const auto& e : extra) {
        const QCommandLineOption o = *e.value ? QCommandLineOption(QString::fromUtf8(e.name), QString::fromUtf8(e.help), QString::fromUtf8(e.value))
                                              : QCommandLineOption(QString::fromUtf8(e.name), QString::fromUtf8(e.help));
        parser.addOption(o);
    }
    parser.addPositionalArgument(QStringLiteral("parancs"), QStringLiteral("db init | migrate | demo | status"));
    parser.process(app);

    db::ConnectParams params = app::serverFromEnvironment();
    if (parser.isSet(host)) {
        params.host = parser.value(host);
        if (!parser.isSet(socket) && qEnvironmentVariable("TARVO_DB_SOCKET").isEmpty()) {
            params.socket.clear();
        }
    }
    if (parser.isSet(port)) {
        bool ok = false;
        params.port = parser.value(port).toUInt(&ok);
        if (!ok) {
            return failWith(QStringLiteral("Hibás port: ") + parser.value(port));
        }
    }
    if (parser.isSet(socket)) {
        params.socket = parser.value(socket);
    }
    if (parser.isSet(user)) {
        params.user = parser.value(user);
    }
    if (parser.isSet(password)) {
        params.password = parser.value(password);
    }
    if (parser.isSet(database)) {
        params.database = parser.value(database);
    }

    const QStringList args = parser.positionalArguments();
    if (!args.isEmpty() && args[0] == u"user") {
        return userCommand(args, params, parser);
    }
    if (!args.isEmpty() && args[0] == u"registry") {
        return registryCommand(args, parser);
    }
    if (args.size() != 2 || args[0] != u"db") {
        return failWith(QStringLiteral("Ismeretlen parancs. Lásd: tarvo-cli --help"));
    }
    const QString command = args[1];

    auto conn = db::createMariaDbConnection();
    db::ConnectParams server = params;
    server.database.clear();
    if (auto opened = conn->open(server); !opened) {
        return failWith(QStringLiteral("Nem tudok kapcsolódni az SQL szerverhez: ") +
                        opened.error().message);
    }

    if (command == u"init") {
        return migrateAll(*conn, params, true);
    }
    if (command == u"migrate") {
        return migrateAll(*conn, params, false);
    }
    if (command == u"demo") {
        bool okSubs = false, okMonths = false;
        const int subs = parser.value(subscribers).toInt(&okSubs);
        const int monthCount = parser.value(months).toInt(&okMonths);
        if (!okSubs || !okMonths || subs < 1 || monthCount < 1) {
            return failWith(QStringLiteral("Hibás --subscribers vagy --months érték."));
        }
        conn->execute(QStringLiteral("SET @demo_subscribers = %1, @demo_months = %2")
                          .arg(subs)
                          .arg(monthCount)
                          .toUtf8());
        const auto ran = db::runScripts(*conn, params.database, db::schemaFolder(db::Schema::Demo));
        if (!ran) {
            return failWith(ran.error().message + QStringLiteral("\n") + ran.error().detail);
        }
        say(QStringLiteral("Bemutató adatok betöltve (%1 állomány).").arg(*ran));
        return 0;
    }
    if (command == u"status") {
        if (auto s = conn->selectDatabase(params.database); !s) {
            return failWith(QStringLiteral("Nem tudok kapcsolódni az adatbázishoz ") +
                            params.database + QStringLiteral(": ") + s.error().message);
        }
        const db::ResultSet v = conn->execute("SELECT version()");
        const db::ResultSet m = conn->execute("SELECT COUNT(*) FROM schema_migrations");
        say(QStringLiteral("Szerver: ") + v.value(1, 1).toString());
        say(QStringLiteral("Adatbázis: ") + params.database);
        say(QStringLiteral("Módosítások: ") +
            (m.ok() ? m.value(1, 1).toString() : QStringLiteral("nincs (futtassa: tarvo-cli db init)")));
        return 0;
    }
    return failWith(QStringLiteral("Ismeretlen parancs: db ") + command);
}
