#pragma once

#include "core/clock.h"
#include "core/text_log.h"
#include "db/database.h"
#include "support/scripted_prompter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tarvo::test {

// The private server of the test run (its socket comes from ctest).
db::ConnectParams testServer();

// The servers the tests run against: the private server, or the nodes of a
// running Galera cluster when ctest names their sockets in
// TARVO_TEST_DB_NODES (comma-separated; the first is testServer()).
QStringList testNodeSockets();
bool testOnCluster();
// The node that another workstation of a test works through: node n of the
// cluster (counted round), first caught up with every commit made so far so
// that it sees the test's fixture; the private server when there is no
// cluster.
db::ConnectParams testNode(int n);

// A clock that says what the test tells it.
class FixedClock : public core::Clock {
public:
    explicit FixedClock(QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 0)))
        : now_(std::move(now)) {}
    QDateTime now() const override { return now_; }
    void set(QDateTime now) { now_ = std::move(now); }

private:
    QDateTime now_;
};

// Each test gets a fresh database made from the main migrations, a
// connected Database on it with a scripted prompter, and a text-log folder
// of its own. The database is dropped afterwards.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    db::Database& db() { return *db_; }
    ScriptedPrompter& prompter() { return prompter_; }
    core::TextLog& log() { return *log_; }
    const QString& databaseName() const { return name_; }
    QString logFolder() const { return logDir_.path(); }
    // A second, independent link to the same database (for killing
    // connections, checking what really reached the server).
    std::unique_ptr<db::Connection> rawConnection();
    // Reads a whole text log of the test's folder.
    QString readLog(const QString& fileName) const;

    FixedClock clock_;
    ScriptedPrompter prompter_;

private:
    QTemporaryDir logDir_;
    std::unique_ptr<core::TextLog> log_;
    std::unique_ptr<db::Database> db_;
    // On a cluster the test's own reads see what other workstations wrote
    // through other nodes.
    std::unique_ptr<db::CausalReads> causal_;
    QString name_;
};

}  // namespace tarvo::test
