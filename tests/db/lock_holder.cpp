// Takes a named lock on a database of the test server, says so and holds it
// for the given seconds: the other workstation of the lock tests.
//   lock_holder <socket> <database> <name> <seconds> <user>

#include "db/lease_lock.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

using namespace tarvo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        return 2;
    }
    db::ConnectParams p;
    p.socket = args[1];
    p.user = QStringLiteral("root");
    p.database = args[2];
    auto lock = db::LeaseLock::acquire(p, args[3], QStringLiteral("A próba"),
                                       db::currentOwner(args[5]), db::LeaseTimes{2000, 300});
    if (!lock) {
        std::printf("REFUSED %s\n", qPrintable(lock.error().message));
        std::fflush(stdout);
        return 1;
    }
    std::printf("HELD\n");
    std::fflush(stdout);
    QThread::msleep(static_cast<unsigned long>(args[4].toDouble() * 1000));
    (*lock)->release();
    std::printf("RELEASED\n");
    std::fflush(stdout);
    return 0;
}
