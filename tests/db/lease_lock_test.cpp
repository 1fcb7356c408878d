/*
 * Tests LeaseLock, a named lock stored as a row in named_locks with an expiring lease, across
 * separate processes. holder starts a helper program that tries the same lock and prints HELD or
 * REFUSED plus the reason as its first line; firstLine reads that line. The tests check the
 * refusal text naming the holder's host and process, that a lock lapses by itself after its holder
 * is killed, that only one of two concurrent holders wins, and that a holder whose lease token was
 * replaced sees lost(). kShort is passed to every acquire so that leases run out within seconds.
 */
#include "db/lease_lock.h"
#include "support/database_test.h"
#include "support/test_programs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <csignal>

using namespace tarvo;

namespace {

class LeaseLockTest : public test::DatabaseTest {
protected:
    // LeaseLock::acquire connects by itself, so it gets parameters for the fixture's own test
    // database.
    db::ConnectParams params() const {
        db::ConnectParams p = test::testServer();
        p.database = databaseName();
        return p;
    }

    // Starts the other workstation and waits for its first line.
    std::unique_ptr<QProcess> holder(const QString& name, double seconds, const QString& user) {
        // The helper gets node 1's socket, the database, the lock name, how many seconds to hold
        // and the user to record.
        auto p = std::make_unique<QProcess>();
        p->start(tarvo::test::testProgram("TARVO_LOCK_HOLDER"),
                 {test::testNode(1).socket, databaseName(), name, QString::number(seconds), user});
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }

    static QString firstLine(QProcess& p) {
        // Waits in five-second steps until a full line exists or the process ends; if it ends
        // silent, the result is an empty string.
        while (!p.canReadLine() && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(5000);
        }
        return QString::fromUtf8(p.readLine()).trimmed();
    }

    static constexpr db::LeaseTimes kShort{2000, 300};
};

}  // namespace

TEST_F(LeaseLockTest, AHeldLockRefusesOthersNamingTheHolderAndLapsesWhenTheHolderIsKilled) {
    auto other = holder(QStringLiteral("szamlazas"), 60, QStringLiteral("kiss.anna"));
    ASSERT_EQ(firstLine(*other), QStringLiteral("HELD"));

    const auto refused = db::LeaseLock::acquire(params(), QStringLiteral("szamlazas"),
                                                QStringLiteral("A csoportos számlakészítés"),
                                                db::currentOwner(QStringLiteral("nagy.eva")), kShort);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message.startsWith(
        QStringLiteral("A csoportos számlakészítés most nem indítható, mert kiss.anna már dolgozik "
                       "vele a(z) %1 gépen (folyamat: %2, utolsó életjel: ")
            .arg(QSysInfo::machineHostName())
            .arg(other->processId())))
        << refused.error().message.toStdString();

    // Another name is free meanwhile; released when it goes.
    EXPECT_TRUE(db::LeaseLock::acquire(params(), QStringLiteral("bankimport"), QStringLiteral("Az import"),
                                       db::currentOwner(QStringLiteral("nagy.eva")), kShort)
                    .has_value());
    // The acquired lock sits in a temporary result that is destroyed at the end of the previous
    // statement, so its row is already gone.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM named_locks WHERE name = 'bankimport'").value(1, 1).toInt(), 0);

    ::kill(static_cast<pid_t>(other->processId()), SIGKILL);
    other->waitForFinished();
    // Still held until the lease runs out; then it is free by itself.
    QElapsedTimer waited;
    waited.start();
    std::unique_ptr<db::LeaseLock> mine;
    // Tries again every 200 ms for up to ten seconds.
    while (!mine && waited.elapsed() < 10000) {
        auto again = db::LeaseLock::acquire(params(), QStringLiteral("szamlazas"), QStringLiteral("A próba"),
                                            db::currentOwner(QStringLiteral("nagy.eva")), kShort);
        if (again) {
            mine = std::move(*again);
        } else {
            QThread::msleep(200);
        }
    }
    ASSERT_TRUE(mine);
    // At least a second of waiting shows the killed holder's lease still blocked the lock for a
    // while.
    EXPECT_GE(waited.elapsed(), 1000);
    const db::ResultSet row = db().SQL(u"SELECT owner_user FROM named_locks WHERE name = 'szamlazas'");
    EXPECT_EQ(row.value(1, 1).toString(), QStringLiteral("nagy.eva"));
    mine->release();
    // release deletes the lock's row.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM named_locks").value(1, 1).toInt(), 0);
}

TEST_F(LeaseLockTest, TwoWorkstationsAtOnceOneHoldsTheOtherIsRefused) {
    // Both helpers try the same name at once, each holding for three seconds if it wins.
    auto a = holder(QStringLiteral("ugiro"), 3, QStringLiteral("a"));
    auto b = holder(QStringLiteral("ugiro"), 3, QStringLiteral("b"));
    const QString first = firstLine(*a);
    const QString second = firstLine(*b);
    // Each bool adds 0 or 1, so held counts the winners.
    const int held = (first == u"HELD") + (second == u"HELD");
    EXPECT_EQ(held, 1) << first.toStdString() << " / " << second.toStdString();
    EXPECT_TRUE(first.startsWith(u"REFUSED A próba most nem indítható, mert ") ||
                second.startsWith(u"REFUSED A próba most nem indítható, mert "));
    a->waitForFinished();
    b->waitForFinished();
    // The winner's release leaves nothing behind.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM named_locks").value(1, 1).toInt(), 0);
}

TEST_F(LeaseLockTest, AHolderWhoseLeaseWasTakenIsToldItLostIt) {
    auto lock = db::LeaseLock::acquire(params(), QStringLiteral("nav"), QStringLiteral("Az export"),
                                       db::currentOwner(QStringLiteral("nagy.eva")), kShort);
    ASSERT_TRUE(lock.has_value());
    EXPECT_FALSE((*lock)->lost());
    // As if the lease had lapsed while the holder hung and another took it.
    db().SQL(u"UPDATE named_locks SET token = 'mas', expires_at = NOW(6) + INTERVAL 60 SECOND");
    QElapsedTimer waited;
    waited.start();
    // lost() changes without any call from the test, so it is polled every 50 ms for up to five
    // seconds.
    while (!(*lock)->lost() && waited.elapsed() < 5000) {
        QThread::msleep(50);
    }
    EXPECT_TRUE((*lock)->lost());
    (*lock)->release();
    // The other's lease is left alone.
    EXPECT_EQ(db().SQL(u"SELECT token FROM named_locks").value(1, 1).toString(), QStringLiteral("mas"));
}
