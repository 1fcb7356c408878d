// Takes numbers from a counter in a database of the test server and prints
// them, one a line: the other workstation of the counter test.

#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "ledger/counters.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        return 2;
    }
    QTemporaryDir logs;
    core::SystemClock clock;
    core::TextLog log(logs.path(), clock);
    core::ConsolePrompter prompter;
    db::Database db(db::createMariaDbConnection(), prompter, log);
    db::ConnectParams p;
    p.socket = args[1];
    p.user = QStringLiteral("root");
    p.database = args[2];
    db.setParams(p);
    if (!db.SQL_CONNECT() || !db.SQL_DATABASE_CONNECT()) {
        return 3;
    }
    const int count = args[3].toInt();
    for (int i = 0; i < count; ++i) {
        const auto number = ledger::SZLASZAM(db);
        if (!number) {
            std::fprintf(stderr, "%s %s\n", qPrintable(number.error().message),
                         qPrintable(number.error().detail));
            return 4;
        }
        std::printf("%s\n", qPrintable(*number));
    }
    return 0;
}
