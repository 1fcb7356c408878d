// tarvo-cli: set-up, batch jobs and automation on the same libraries as the
// desktop program.

#include "app/server_options.h"
#include "db/connection.h"
#include "db/migrations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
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
        "  db status    kapcsolódik és kiírja az állapotot"));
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
