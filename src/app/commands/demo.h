#pragma once

#include "core/result.h"
#include "db/connection.h"

namespace tarvo::app {

enum class DemoState {
    Empty,        // no subscribers: nothing to lose
    Interrupted,  // a load stopped half-way (its work tables are still there)
    Filled,       // subscribers, demo or real
};

// The main database `database` (selected on `conn` afterwards).
core::Result<DemoState> demoState(db::Connection& conn, const QString& database);

// Runs the demo scripts on the main database: they empty the tables they
// fill, so a load can be repeated.
core::Result<int> loadDemo(db::Connection& conn, const QString& database, int subscribers, int months);

}  // namespace tarvo::app
