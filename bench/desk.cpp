// The subscriber desk on the demo data: every filter mode's query and grid
// fill, and the time from selecting a grid row to the refreshed page. Pass
// --fill N once to build the databases with N demo subscribers.

#include "core/clock.h"
#include "bench_server.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/secondary.h"
#include "desk/search.h"
#include "desk/windows/pult_window.h"
#include "invoicing/windows/invoice_window.h"
#include "ui/named.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string_view>

using namespace tarvo;

namespace {

using bench::server;

// Builds two databases, one with the main schema and one with the ticketing schema. It then runs
// the demo scripts into the main one. Returns 0, or 1 at the first failure.
int fill(int subscribers) {
    auto admin = db::createMariaDbConnection();
    if (!admin->open(server({}))) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    // Both drops ignore their results; createDatabase reports a real failure.
    admin->execute("DROP DATABASE IF EXISTS tarvo_desk_bench");
    admin->execute("DROP DATABASE IF EXISTS tarvo_desk_bench_tk");
    for (const auto& [name, schema] : {std::pair{QStringLiteral("tarvo_desk_bench"), db::Schema::Main},
                                       std::pair{QStringLiteral("tarvo_desk_bench_tk"), db::Schema::Ticketing}}) {
        if (!db::createDatabase(*admin, name) || !db::migrate(*admin, name, db::schemaFolder(schema))) {
            std::fprintf(stderr, "schema failed\n");
            return 1;
        }
    }
    // These are session variables, which the demo scripts can only see because they run on this
    // same admin connection afterwards; the SET must come first.
    admin->execute(QStringLiteral("SET @demo_subscribers = %1, @demo_months = 3").arg(subscribers).toUtf8());
    const auto ran = db::runScripts(*admin, QStringLiteral("tarvo_desk_bench"), db::schemaFolder(db::Schema::Demo));
    if (!ran) {
        std::fprintf(stderr, "demo failed: %s\n", qPrintable(ran.error().message));
        return 1;
    }
    return 0;
}

// Middle element of the sorted copy; with runs = 5 this is index 2.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform unless one is already set, so the window can be built
    // without a display. This must happen before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--fill")); at >= 0) {
        // Defaults to 100 000 demo subscribers when no count follows --fill.
        return fill(args.value(at + 1, QStringLiteral("100000")).toInt());
    }
    const int runs = 5;

    core::SystemClock clock;
    QTemporaryDir folder;
    core::TextLog log(folder.path(), clock);
    core::ConsolePrompter prompter;
    db::Database database(db::createMariaDbConnection(), prompter, log);
    database.setParams(server(QStringLiteral("tarvo_desk_bench")));
    if (!database.SQL_CONNECT() || !database.SQL_DATABASE_CONNECT()) {
        std::fprintf(stderr, "run with --fill first\n");
        return 1;
    }
    // The ticketing link gets the connection factory and a function returning the parameters of
    // the ticketing database that fill builds.
    db::SecondaryDatabase ticket(
        db::SecondaryDatabase::Kind::Ticket, db::createMariaDbConnection,
        [] { return server(QStringLiteral("tarvo_desk_bench_tk")); }, prompter, log,
        db::SecondaryDatabase::Host{QStringLiteral("BENCH"), QStringLiteral("bench")});
    ticket.setUserName(QStringLiteral("bench"));

    // A signed-in user for the desk, with id 1 and the name "bench".
    app::Session session;
    session.AUSER.id = 1;
    session.AUSER.userName = QStringLiteral("bench");
    session.AUSER.rights = QStringLiteral("00110011");
    ui::EntryRegistry entries;
    ui::Shell shell;
    desk::DeskContext context{session, database, &ticket, prompter, clock, nullptr, entries, shell,
                              QString(), core::DataRoot(folder.path(), folder.path()), folder.path()};
    // The desk window, sized and opened before its controls are looked up by object name.
    desk::Pult pult(context, {});
    pult.resize(1600, 900);
    pult.open();
    auto* filter = ui::control<QComboBox>(&pult, "combo_szur");
    auto* grid = ui::control<QTableWidget>(&pult, "GridPart");

    std::printf("Filter modes, limit 300, %d runs (query + grid fill):\n", runs);
    // Modes 1–18 map to combo indices 0–17. The first run of a mode changes the index and times
    // the refill that follows. QComboBox emits no change for an unchanged index, so the later runs
    // call PULTGRID_FILL directly.
    for (int mode = 1; mode <= 18; ++mode) {
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            if (filter->currentIndex() == mode - 1) {
                pult.PULTGRID_FILL();
            } else {
                filter->setCurrentIndex(mode - 1);
            }
            // Nanoseconds divided by 1e6 give milliseconds.
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        // The row count is the grid's state after the last run of that mode.
        std::printf("  %2d %-36s median %7.1f ms  min %7.1f  max %7.1f  rows %d\n", mode,
                    qPrintable(desk::filterEntries().at(mode - 1)), median(times),
                    *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), grid->rowCount());
    }
    // A balance limit, a name and a town, as clerks type them.
    filter->setCurrentIndex(8);
    // The balance search runs with the filter at index 8. The filter is reset to index 0 before
    // the name and stays there for the town. For the name and town only setText is timed, so their
    // figures cover whatever the edit triggers synchronously.
    for (const auto& [field, value] : {std::pair{"sKieg", "-20000"}, std::pair{"sName", "Kovács"},
                                       std::pair{"sVaros", "Kecs"}}) {
        if (std::string_view(field) == "sName") {
            filter->setCurrentIndex(0);
        }
        auto* edit = ui::control<QLineEdit>(&pult, field);
        QElapsedTimer t;
        t.start();
        edit->setText(QString::fromUtf8(value));
        if (std::string_view(field) == "sKieg") {
            // Called directly because the resting timer would fire only after the timing had
            // ended.
            pult.PULTGRID_FILL();  // what the field's resting timer runs
        }
        std::printf("  search %s=\"%s\": %.1f ms, rows %d\n", field, value, t.nsecsElapsed() / 1e6,
                    grid->rowCount());
        // Cleared so the next search does not combine with this value; any refill caused by the
        // clear is not timed.
        edit->clear();
    }

    // Each of the seven tab pages is timed over ten row selections.
    std::printf("Selecting a row to the refreshed page (%d rows each):\n", 10);
    auto* tabs = ui::control<QTabWidget>(&pult, "Tab_2");
    for (int page = 0; page < 7; ++page) {
        tabs->setCurrentIndex(page);
        std::vector<double> times;
        for (int r = 0; r < 10; ++r) {
            QElapsedTimer t;
            t.start();
            // Steps through rows 29 apart, wrapping at the row count. With 300 rows that is 0, 29,
            // 58, … 261, so every selection lands on a different row and the selection changes
            // each time.
            grid->setCurrentCell((r * 29) % grid->rowCount(), 0);
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  page %d %-28s median %6.1f ms  max %6.1f ms\n", page + 1,
                    qPrintable(tabs->tabText(page)), median(times),
                    *std::max_element(times.begin(), times.end()));
    }

    // The single-invoice window for the busiest subscribers: the most
    // current rates plus unbilled call rows.
    const db::ResultSet busy = database.SQL(
        u"SELECT p.sub_id, COUNT(*) + (SELECT COUNT(*) FROM nf_invoices n WHERE n.sub_id = p.sub_id AND "
        u"n.szlazva IS NULL) AS items FROM provlocations p JOIN rates r ON r.provlocation_id = p.id "
        u"WHERE r.kezdete <= CURDATE() AND r.lej > CURDATE() GROUP BY p.sub_id ORDER BY items DESC LIMIT 5");
    // Context for the invoice windows, built on the same session whose current subscriber is set
    // below.
    invoicing::InvoiceWindowsContext invoices{session, database, prompter, clock, {}, {}};
    std::printf("Opening UjSzla (collection, grid, totals), %d runs each:\n", runs);
    // The result rows are addressed from 1; at most five subscribers, in descending order of
    // items.
    for (qsizetype i = 1; i <= busy.size(); ++i) {
        // Sets the session's current subscriber to this row's sub_id before its windows are
        // opened.
        session.AKTPARTID = core::SubscriberId(busy.value(i, 1).toInt());
        std::vector<double> times;
        qsizetype lines = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            // Construction falls inside the timing, so each figure covers building the window plus
            // load; the window is destroyed at the end of each run.
            invoicing::InvoiceWindow window(invoices);
            window.load();
            times.push_back(t.nsecsElapsed() / 1e6);
            lines = window.lines().size();
        }
        std::printf("  subscriber %-7s lines %3lld  median %6.1f ms  max %6.1f ms\n",
                    qPrintable(session.AKTPARTID.toString()), static_cast<long long>(lines), median(times),
                    *std::max_element(times.begin(), times.end()));
    }
    return 0;
}
