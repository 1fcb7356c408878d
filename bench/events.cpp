// The event log at scale: the desk's open-alert check (every workstation,
// every 10 s), the alert window's list and one user's printed log of a
// month. Pass --fill N once to build a log of N events with a handful of
// open alerts.

#include "bench_server.h"
#include "db/migrations.h"
#include "events/alerts.h"
#include "events/event_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvo;

namespace {

// Database built by --fill and read by the timed run.
const QString kDatabase = QStringLiteral("tarvo_events_bench");

// Fills system_events with one statement over the sequence table, then reopens the five newest
// alerts. Returns 0, or 1 when the server, schema or insert fails.
int fill(int events) {
    auto admin = db::createMariaDbConnection();
    if (!admin->open(bench::server({}))) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    admin->execute("DROP DATABASE IF EXISTS tarvo_events_bench");
    if (!db::createDatabase(*admin, kDatabase) ||
        !db::migrate(*admin, kDatabase, db::schemaFolder(db::Schema::Main))) {
        std::fprintf(stderr, "schema failed\n");
        return 1;
    }
    // The insert below uses unqualified table names, so the new database is selected first.
    admin->selectDatabase(kDatabase);
    // Two years of events by 20 users: mostly ordinary and hidden records,
    // one in twenty an alert, all resolved but the last five.
    const QByteArray insert =
        QStringLiteral(
            "INSERT INTO system_events (`date`, modul, msg, `user`, sub_id, `type`, resolved, "
            "resolver)"
            " SELECT '2025-01-01' + INTERVAL (seq * 31) SECOND, CONCAT('Modul', seq MOD 40),"
            " CONCAT('Esemény szövege ', seq), CONCAT('user', seq MOD 20), IF(seq MOD 7 = 0, '', "
            "seq MOD 50000),"
            " CASE WHEN seq MOD 20 = 0 THEN IF(seq MOD 40 = 0, 'warning', 'error')"
            " WHEN seq MOD 3 = 0 THEN 'hidden' ELSE 'default' END,"
            " IF(seq MOD 20 = 0, '2026-01-01', NULL), IF(seq MOD 20 = 0, 'admin', NULL)"
            " FROM seq_1_to_%1")
            .arg(events)
            .toUtf8();
    // Events are 31 s apart from 2025-01-01, so two million span about 718 days. Users cycle over
    // 20, and every seventh event has an empty sub_id. Every 20th event is an alert: seq 40 gives
    // 'warning', seq 60 gives 'error'. Otherwise every third is 'hidden' (seq 9) and the rest
    // 'default' (seq 10). Every alert is resolved by 'admin'.
    if (!admin->execute(insert).ok()) {
        std::fprintf(stderr, "fill failed\n");
        return 1;
    }
    // Clears the resolution of the five highest-id alerts so the open-alert check has something to
    // find; the result is ignored.
    admin->execute(
        "UPDATE system_events SET resolved = NULL, resolver = NULL"
        " WHERE `type` IN ('warning', 'error') ORDER BY id DESC LIMIT 5");
    // Refreshes index statistics for the timed queries; the result is ignored.
    admin->execute("ANALYZE TABLE system_events");
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Calls f runs times and returns each call's duration in milliseconds, in call order.
template <typename F>
std::vector<double> timed(int runs, F&& f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--fill")); at >= 0) {
        return fill(args.value(at + 1, QStringLiteral("2000000")).toInt());
    }
    // A non-interactive link with its own temporary log folder.
    bench::BenchDatabase link(kDatabase);
    if (!link.connect()) {
        std::fprintf(stderr, "no database (run with --fill first)\n");
        return 1;
    }
    db::Database& db = link.db();
    bool open = false;
    // A hundred checks, matching how often workstations poll; an error counts as no open alert.
    const auto check = timed(100, [&] { open = events::hasOpenAlerts(db).value_or(false); });
    std::printf("open-alert check: median %.2f ms, max %.2f ms (open: %s)\n", median(check),
                *std::max_element(check.begin(), check.end()), open ? "yes" : "no");
    qsizetype listed = 0;
    const auto list = timed(5, [&] {
        // A failed query counts as an empty list, so listed is 0.
        listed = events::alertRows(db, false).value_or(QList<events::AlertRow>{}).size();
    });
    std::printf("alert list (%lld rows): median %.1f ms, max %.1f ms\n",
                static_cast<long long>(listed), median(list),
                *std::max_element(list.begin(), list.end()));
    qsizetype logged = 0;
    int pages = 0;
    // One user's log for March 2025, rendered into a RecordOutput whose document gives the page
    // count. A failed query records -1 events but still prints an empty list.
    const auto printed = timed(5, [&] {
        const auto rows =
            events::logRows(db, QStringLiteral("user7"), QDate(2025, 3, 1), QDate(2025, 3, 31));
        logged = rows ? rows->size() : -1;
        reports::RecordOutput recorded;
        (void)events::printLog(
            recorded, rows.value_or(QList<events::LogRow>{}),
            {QStringLiteral("Tarvo"), QString(), QDate(2025, 3, 1), QDate(2025, 3, 31)});
        pages = recorded.document().pageCount();
    });
    std::printf("one user's month printed (%lld events, %d pages): median %.1f ms, max %.1f ms\n",
                static_cast<long long>(logged), pages, median(printed),
                *std::max_element(printed.begin(), printed.end()));
    return 0;
}
