#pragma once

#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"

#include <QTemporaryDir>
#include <cstdio>

namespace tarvo::bench {

// The benchmark server of bench/run (TARVO_DB_SOCKET, root).
inline db::ConnectParams server(const QString& database) {
    db::ConnectParams p;
    p.socket = qEnvironmentVariable("TARVO_DB_SOCKET");
    p.user = QStringLiteral("root");
    p.database = database;
    return p;
}

// An unattended link to a database of the benchmark server, with a text-log
// folder of its own.
class BenchDatabase {
public:
    explicit BenchDatabase(const QString& database)
        : log_(logs_.path(), clock_), db_(db::createMariaDbConnection(), prompter_, log_) {
        db_.setInteractive(false);
        db_.setParams(server(database));
    }
    bool connect() { return db_.SQL_CONNECT() && db_.SQL_DATABASE_CONNECT(); }
    db::Database& db() { return db_; }

private:
    QTemporaryDir logs_;
    core::SystemClock clock_;
    core::TextLog log_;
    core::ConsolePrompter prompter_;
    db::Database db_;
};

// The desk benchmark's demo subscribers (bench_desk --fill), which the
// payment, ledger and recovery benchmarks read.
class DeskFill : public BenchDatabase {
public:
    DeskFill() : BenchDatabase(QStringLiteral("tarvo_desk_bench")) {}
    // Connects, or says on standard error that the fill is missing.
    bool open() {
        if (connect()) {
            return true;
        }
        std::fprintf(stderr, "run bench_desk --fill first\n");
        return false;
    }
};

}  // namespace tarvo::bench
