/*
 * Checks for and loads demo data in the main database. Both functions first select the named
 * database on the connection, then run their statements through a local helper that binds
 * parameters using the connection's own escaping. demoState looks for the demo_seq work table
 * before it looks at subscribers, so a load that stopped half-way is reported as Interrupted even
 * when subs already has rows.
 */
#include "app/commands/demo.h"

#include "db/migrations.h"
#include "db/statement.h"

namespace tarvo::app {

namespace {

// Both a binding error and a failed execution come back as errors, so callers only ever receive
// result sets that succeeded.
core::Result<db::ResultSet> query(db::Connection& conn, QStringView statement, const db::Params& params) {
    const auto bound = db::bindStatement(statement, params,
                                         [&conn](QByteArrayView text) { return conn.escape(text); });
    if (!bound) {
        return std::unexpected(bound.error());
    }
    db::ResultSet r = conn.execute(*bound);
    if (!r.ok()) {
        return core::fail(QStringLiteral("Az adatbázis nem válaszolt: ") + r.error());
    }
    return r;
}

}  // namespace

core::Result<DemoState> demoState(db::Connection& conn, const QString& database) {
    if (auto s = conn.selectDatabase(database); !s) {
        return std::unexpected(s.error());
    }
    const auto work = query(conn,
                            u"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = ? AND "
                            u"table_name = 'demo_seq'",
                            {database});
    if (!work) {
        return std::unexpected(work.error());
    }
    // Results are indexed from 1, so value(1, 1) is the first column of the first row, here the
    // COUNT(*).
    if (work->value(1, 1).toInt() > 0) {
        return DemoState::Interrupted;
    }
    const auto subs = query(conn, u"SELECT EXISTS (SELECT 1 FROM subs)", {});
    if (!subs) {
        return std::unexpected(subs.error());
    }
    return subs->value(1, 1).toInt() > 0 ? DemoState::Filled : DemoState::Empty;
}

core::Result<int> loadDemo(db::Connection& conn, const QString& database, int subscribers, int months) {
    if (auto s = conn.selectDatabase(database); !s) {
        return std::unexpected(s.error());
    }
    // These session variables live on this connection only, which is why the scripts must run on
    // the same conn.
    if (auto set = query(conn, u"SET @demo_subscribers = ?, @demo_months = ?", {subscribers, months}); !set) {
        return std::unexpected(set.error());
    }
    return db::runScripts(conn, database, db::schemaFolder(db::Schema::Demo));
}

}  // namespace tarvo::app
