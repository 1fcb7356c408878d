#pragma once

#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"

#include <QTemporaryDir>

namespace tarvo::test {

// The link of a test's second process (another workstation): a database of
// the test server named on its command line, unattended, with a text-log
// folder of its own.
class WorkerDatabase {
public:
    WorkerDatabase(const QString& socket, const QString& database)
        : log_(logs_.path(), clock_), db_(db::createMariaDbConnection(), prompter_, log_) {
        db_.setInteractive(false);
        db::ConnectParams p;
        p.socket = socket;
        p.user = QStringLiteral("root");
        p.database = database;
        db_.setParams(p);
    }
    bool connect() { return db_.SQL_CONNECT() && db_.SQL_DATABASE_CONNECT(); }
    db::Database& db() { return db_; }
    const core::Clock& clock() const { return clock_; }

private:
    QTemporaryDir logs_;
    core::SystemClock clock_;
    core::TextLog log_;
    core::ConsolePrompter prompter_;
    db::Database db_;
};

}  // namespace tarvo::test
