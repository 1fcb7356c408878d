// The debt recovery register on the desk's demo fill (run bench_desk --fill
// first): the debt-state procedure plus the import of new debtors, and the
// listing of every case, five runs each. The cases an import opened are
// removed before the next run (the demo's own cases are all older than
// today), so every run imports the same debtors.

#include "core/clock.h"
#include "bench_server.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "recovery/import.h"
#include "recovery/register.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::DeskFill link;
    if (!link.open()) {
        return 1;
    }
    db::Database& database = link.db();
    const qint64 before =
        database.SQL(u"SELECT COALESCE(MAX(id), 0) FROM recuperations WHERE datum < CURDATE()")
            .value(1, 1)
            .toInt();
    for (int run = 0; run < 5; ++run) {
        (void)database.SQL(u"DELETE FROM recuperations WHERE id > ?", {before});
        QElapsedTimer t;
        t.start();
        const auto report = recovery::importDebtors(database, QStringLiteral("bench"));
        if (!report) {
            std::fprintf(stderr, "%s\n", qPrintable(report.error().message));
            return 1;
        }
        const double imported = t.nsecsElapsed() / 1e6;
        recovery::CaseFilter all;
        all.excludeFinished = false;
        t.restart();
        const auto listed = recovery::listCases(database, all);
        if (!listed) {
            std::fprintf(stderr, "%s\n", qPrintable(listed.error().message));
            return 1;
        }
        std::printf(
            "P_ft_status + import: %.0f ms (%lld new cases); listing all %lld cases: %.0f ms\n",
            imported, static_cast<long long>(report->created),
            static_cast<long long>(listed->size()), t.nsecsElapsed() / 1e6);
    }
    return 0;
}
