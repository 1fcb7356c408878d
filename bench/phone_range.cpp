// Adds a range of 10 000 telephone numbers to an empty pool, then a range
// of 10 000 that overlaps it by half, through the range entry's own code.
// Pass --fill once to create the database.

#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/migrations.h"
#include "refdata/reference.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvo;

// With --fill it only creates and migrates the database, then exits. Otherwise it empties the
// phones table, adds two ranges and checks the counts they return. Both ranges are timed
// separately, and any count other than 10 000 and 5 000 exits with 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    db::ConnectParams p;
    p.socket = qEnvironmentVariable("TARVO_DB_SOCKET");
    p.user = QStringLiteral("root");
    p.database = QStringLiteral("tarvo_bench_phones");

    if (app.arguments().contains(QStringLiteral("--fill"))) {
        auto admin = db::createMariaDbConnection();
        db::ConnectParams server = p;
        // The admin connection opens the server without a database, since the database may not
        // exist yet.
        server.database.clear();
        if (!admin->open(server) || !db::createDatabase(*admin, p.database) ||
            !db::migrate(*admin, p.database, db::schemaFolder(db::Schema::Main))) {
            std::fprintf(stderr, "no server or schema at %s\n", qPrintable(p.socket));
            return 1;
        }
        return 0;
    }

    core::SystemClock clock;
    QTemporaryDir logs;
    core::TextLog log(logs.path(), clock);
    core::ConsolePrompter yes(true);
    db::Database db(db::createMariaDbConnection(), yes, log);
    db.setParams(p);
    if (!db.SQL_CONNECT() || !db.SQL_DATABASE_CONNECT()) {
        return 1;
    }
    // Emptying the pool first makes the expected counts hold on every run.
    if (!db.SQL(u"DELETE FROM phones").ok()) {
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const auto fresh =
        refdata::addPhoneRange(db, yes, QStringLiteral("30000001"), QStringLiteral("30010000"));
    const qint64 freshMs = timer.restart();
    // This range shares 30005001 to 30010000 with the first, so only 30010001 to 30015000, which
    // is 5 000 numbers, are new.
    const auto overlap =
        refdata::addPhoneRange(db, yes, QStringLiteral("30005001"), QStringLiteral("30015000"));
    const qint64 overlapMs = timer.elapsed();
    if (!fresh || !overlap || *fresh != 10000 || *overlap != 5000) {
        std::fprintf(stderr, "unexpected result\n");
        return 1;
    }
    std::printf("  empty pool: 10 000 added in %.3f s; half overlapping: 5 000 added in %.3f s\n",
                freshMs / 1000.0, overlapMs / 1000.0);
    return 0;
}
