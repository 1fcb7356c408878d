// Reads 200 000 rows of 20 columns through the database layer and every
// value by field name, as report and batch code does. Fills its own table
// once (pass --fill), then times the read.

#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/migrations.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

using namespace tarvo;

// With --fill it creates a 20-column table, fills it with 200 000 generated rows and exits.
// Otherwise it reads the whole table and fetches every field of every row by column name. Each
// value adds to a checksum so that every read is used, and the run prints rows, columns,
// milliseconds and the checksum. The exit status is 0 only when the number of rows read equals the
// number filled.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool fill = args.contains(QStringLiteral("--fill"));
    // Used both as the fill size and as the count the read must return.
    const int rows = 200000;

    db::ConnectParams p;
    p.socket = qEnvironmentVariable("TARVO_DB_SOCKET");
    p.user = QStringLiteral("root");
    p.database = QStringLiteral("tarvo_bench");

    if (fill) {
        auto admin = db::createMariaDbConnection();
        db::ConnectParams server = p;
        // Clearing the database name lets the first connection reach a server where the database
        // may not exist yet.
        server.database.clear();
        if (!admin->open(server) || !db::createDatabase(*admin, p.database)) {
            std::fprintf(stderr, "no server at %s\n", qPrintable(p.socket));
            return 1;
        }
        admin->selectDatabase(p.database);
        admin->execute("DROP TABLE IF EXISTS wide");
        admin->execute(
            "CREATE TABLE wide (id INT PRIMARY KEY, sub_id INT, name VARCHAR(60), city VARCHAR(40),"
            " street VARCHAR(60), hsz VARCHAR(20), irsz CHAR(4), fizmod VARCHAR(10), tipus VARCHAR(20),"
            " nyitoft DECIMAL(12,2), brutto DECIMAL(12,2), netto DECIMAL(12,2), db INT, afa INT,"
            " kelt DATE, telj DATE, fizhat DATE, storno CHAR(1), jel CHAR(1), megjegyzes VARCHAR(80))"
            " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
        // seq_1_to_N is a MariaDB sequence table giving 1 to N, so each row derives from seq: seq
        // 12345 gets sub_id 2345, hsz 105/B and db 9.
        const db::ResultSet r = admin->execute(
            QStringLiteral(
                "INSERT INTO wide SELECT seq, seq MOD 5000, CONCAT('Előfizető Árvíztűrő ', seq),"
                " 'Kecskemét', CONCAT('Petőfi Sándor utca ', seq MOD 300), CONCAT(seq MOD 120, '/B'),"
                " '6000', 'CSEKK', 'MAGÁNSZEMÉLY', seq / 7, seq * 1.27, seq, seq MOD 12, 27,"
                " '2026-01-05' + INTERVAL (seq MOD 365) DAY, '2026-01-01', '2026-01-20', ' ', 'S',"
                " CONCAT('2026. ', seq MOD 12 + 1, '. havi díj') FROM seq_1_to_%1")
                .arg(rows)
                .toUtf8());
        // Only the insert's result is checked; a failure prints the server's error text and exits
        // with 1.
        if (r.netErr()) {
            std::fprintf(stderr, "fill failed: %s\n", qPrintable(r.error()));
            return 1;
        }
        return 0;
    }

    core::SystemClock clock;
    core::TextLog log(QDir::tempPath(), clock);
    core::ConsolePrompter prompter;
    db::Database database(db::createMariaDbConnection(), prompter, log);
    database.setParams(p);
    if (!database.SQL_CONNECT() || !database.SQL_DATABASE_CONNECT()) {
        return 1;
    }
    // Column names in table order; each row looks up all 20 by name.
    static const QString names[] = {
        QStringLiteral("id"),     QStringLiteral("sub_id"),     QStringLiteral("name"),
        QStringLiteral("city"),   QStringLiteral("street"),     QStringLiteral("hsz"),
        QStringLiteral("irsz"),   QStringLiteral("fizmod"),     QStringLiteral("tipus"),
        QStringLiteral("nyitoft"), QStringLiteral("brutto"),    QStringLiteral("netto"),
        QStringLiteral("db"),     QStringLiteral("afa"),        QStringLiteral("kelt"),
        QStringLiteral("telj"),   QStringLiteral("fizhat"),     QStringLiteral("storno"),
        QStringLiteral("jel"),    QStringLiteral("megjegyzes")};

    QElapsedTimer t;
    t.start();
    // The timing includes the query itself as well as the per-field reads.
    const db::ResultSet r = database.SQL(u"SELECT * FROM wide");
    qint64 checksum = 0;
    for (qsizetype row = 1; row <= r.lastRec(); ++row) {
        const db::Row rec = r.row(row);
        for (const QString& name : names) {
            const core::Value v = rec.field(name);
            // Dates add their day of month, numbers their integer value and anything else its text
            // length, so a 21-character name adds 21.
            checksum += v.kind() == core::Value::Kind::Date ? v.toDate().day()
                        : v.isNumber()                            ? v.toInt()
                                                                  : v.toString().size();
        }
    }
    const qint64 ms = t.elapsed();
    std::printf("%lld rows x %d columns read by name in %lld ms (checksum %lld)\n",
                static_cast<long long>(r.lastRec()), r.fieldCount(), static_cast<long long>(ms),
                static_cast<long long>(checksum));
    // A table left unfilled or short reads a different count and exits with 1.
    return r.lastRec() == rows ? 0 : 1;
}
