/*
 * Provides the database test fixture and the helpers that pick the server a test talks to. The
 * socket list comes from TARVO_TEST_DB_NODES and falls back to TARVO_TEST_DB_SOCKET; more than one
 * socket means a Galera cluster. SetUp gives each test a uniquely named database migrated through
 * an admin link, then connects the Database wrapper to it. TearDown drops that database. On a
 * cluster, connections switch on wsrep_sync_wait so reads see what was committed through other
 * nodes.
 */
#include "support/database_test.h"

#include "db/migrations.h"

#include <QCoreApplication>
#include <QFile>
#include <atomic>

namespace tarvo::test {

QStringList testNodeSockets() {
    QStringList sockets;
    // Empty entries are skipped and each entry is trimmed, so "a, b," gives ["a", "b"].
    for (const QString& s :
         qEnvironmentVariable("TARVO_TEST_DB_NODES").split(u',', Qt::SkipEmptyParts)) {
        sockets.append(s.trimmed());
    }
    if (sockets.isEmpty()) {
        // With no node list there is one socket, which is empty if the variable is unset; SetUp
        // then stops with a message.
        sockets.append(qEnvironmentVariable("TARVO_TEST_DB_SOCKET"));
    }
    return sockets;
}

bool testOnCluster() {
    return testNodeSockets().size() > 1;
}

db::ConnectParams testServer() {
    db::ConnectParams p;
    p.socket = testNodeSockets().first();
    p.user = QStringLiteral("root");
    return p;
}

db::ConnectParams testNode(int n) {
    const QStringList sockets = testNodeSockets();
    db::ConnectParams p = testServer();
    // The index wraps: with three sockets, n = 4 selects socket 1.
    p.socket = sockets[n % sockets.size()];
    if (testOnCluster()) {
        // A causal read waits until the node has applied what the cluster
        // had committed when it began.
        auto conn = db::createMariaDbConnection();
        const bool caughtUp = conn->open(p) &&
                              conn->execute("SET SESSION wsrep_sync_wait = 1").ok() &&
                              conn->execute("SELECT 1").ok();
        EXPECT_TRUE(caughtUp) << "node " << p.socket.toStdString() << " did not catch up";
    }
    return p;
}

std::unique_ptr<db::Connection> DatabaseTest::rawConnection() {
    auto conn = db::createMariaDbConnection();
    db::ConnectParams p = testServer();
    auto opened = conn->open(p);
    EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().message.toStdString());
    // A database is selected only once SetUp has named one.
    if (opened && !name_.isEmpty()) {
        conn->selectDatabase(name_);
    }
    if (opened && testOnCluster()) {
        conn->execute("SET SESSION wsrep_sync_wait = 1");
    }
    return conn;
}

void DatabaseTest::SetUp() {
    const db::ConnectParams server = testServer();
    ASSERT_FALSE(server.socket.isEmpty())
        << "TARVO_TEST_DB_SOCKET is not set: run the database tests through ctest (./test), "
           "which starts the private test server.";
    // The static counter keeps names distinct between tests of one process, and the pid keeps them
    // distinct between processes, e.g. tarvo_t4242_0, tarvo_t4242_1.
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("tarvo_t%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(counter.fetch_add(1));
    auto admin = db::createMariaDbConnection();
    auto opened = admin->open(server);
    ASSERT_TRUE(opened.has_value()) << "test server unreachable: "
                                    << opened.error().message.toStdString();
    ASSERT_TRUE(db::createDatabase(*admin, name_).has_value());
    // The schema is migrated through the admin link before the Database under test connects to it.
    const auto migrated = db::migrate(*admin, name_, db::schemaFolder(db::Schema::Main));
    ASSERT_TRUE(migrated.has_value()) << migrated.error().message.toStdString() << "\n"
                                      << migrated.error().detail.toStdString();

    ASSERT_TRUE(logDir_.isValid());
    log_ = std::make_unique<core::TextLog>(logDir_.path(), clock_);
    db_ = std::make_unique<db::Database>(db::createMariaDbConnection(), prompter_, *log_);
    db::ConnectParams p = server;
    p.database = name_;
    db_->setParams(p);
    ASSERT_TRUE(db_->SQL_CONNECT());
    ASSERT_TRUE(db_->SQL_DATABASE_CONNECT());
    if (testOnCluster()) {
        ASSERT_TRUE(db_->isCluster()) << "TARVO_TEST_DB_NODES names no Galera node";
        // CausalReads is built from *db_, so it is created only after the connection succeeds.
        causal_ = std::make_unique<db::CausalReads>(*db_);
    }
}

void DatabaseTest::TearDown() {
    // causal_ holds a reference to *db_, so it is reset first.
    causal_.reset();
    db_.reset();
    if (!name_.isEmpty()) {
        auto admin = db::createMariaDbConnection();
        // If the server cannot be reached, the database is left behind.
        if (admin->open(testServer())) {
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_).toUtf8());
        }
    }
}

QString DatabaseTest::readLog(const QString& fileName) const {
    QFile f(log_->path(fileName));
    // A log that is missing or cannot be opened reads as an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace tarvo::test
