// The direct-debit collection files on the desk's demo fill (run bench_desk
// --fill first): one file per bank of the list, together every direct-debit
// subscriber of the demo data, five runs; then the same selection with one
// balance query per subscriber for comparison.

#include "banking/direct_debit.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    core::SystemClock clock;
    QTemporaryDir folder;
    core::TextLog log(folder.path(), clock);
    core::ConsolePrompter prompter;
    db::Database database(db::createMariaDbConnection(), prompter, log);
    // The same socket, user and database as bench::server would give for the desk fill.
    db::ConnectParams p;
    p.socket = qEnvironmentVariable("TARVO_DB_SOCKET");
    p.user = QStringLiteral("root");
    p.database = QStringLiteral("tarvo_desk_bench");
    database.setParams(p);
    // Non-interactive, so a failed connection returns false instead of prompting.
    database.setInteractive(false);
    if (!database.SQL_CONNECT() || !database.SQL_DATABASE_CONNECT()) {
        std::fprintf(stderr, "run bench_desk --fill first\n");
        return 1;
    }
    // The bank list; the timed loop writes one collection file per bank.
    const auto banks = banking::BANKFILL(database);
    if (!banks) {
        std::fprintf(stderr, "%s\n", qPrintable(banks.error().message));
        return 1;
    }
    // Active direct-debit subscribers with a bank account, printed for comparison with the item
    // count of the files.
    const qint64 selected =
        database
            .SQL(
                u"SELECT COUNT(*) FROM subs WHERE fizmod = 'BANK' AND aktiv = 'A' AND "
                u"bankszla <> ''")
            .value(1, 1)
            .toInt();
    // The collection context keeps its settings file inside the temporary folder.
    banking::CollectionContext context{database, clock,
                                       folder.filePath(QStringLiteral("Tarvo.Ini"))};
    core::NoProgress progress;
    std::vector<double> runs;
    int items = 0;
    qint64 total = 0;
    // Five timed runs. items and total are reset at the start of each run, so the printed figures
    // are those of the last run.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        items = 0;
        total = 0;
        for (qsizetype i = 0; i < banks->size(); ++i) {
            // Each bank gets its 1-based position, a collection date a week ahead and its own
            // output file (ki0, ki1, …).
            const auto report =
                banking::UGIROKI(context,
                                 {banks->at(i), static_cast<int>(i + 1), clock.today().addDays(7),
                                  folder.filePath(QStringLiteral("ki") + QString::number(i)),
                                  QStringLiteral("Demo Kábel Kft.")},
                                 progress);
            if (!report) {
                std::fprintf(stderr, "%s\n", qPrintable(report.error().message));
                return 1;
            }
            items += report->items;
            total += report->total;
        }
        runs.push_back(t.nsecsElapsed() / 1e9);
    }
    // Sorted copy of the five times; sorted[2] is their median.
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    std::printf(
        "%lld banks, %lld active direct-debit subscribers, %d items, %lld Ft: median %.2f s, "
        "min %.2f s, max %.2f s\n",
        static_cast<long long>(banks->size()), static_cast<long long>(selected), items,
        static_cast<long long>(total), sorted[2], sorted.front(), sorted.back());

    QElapsedTimer t;
    t.start();
    int single = 0;
    // Repeats the selection with one balance query per subscriber, untimed per bank but timed in
    // total.
    for (const banking::DirectDebitBank& bank : *banks) {
        const auto debtors =
            banking::selectDebtors(database, bank, progress, banking::BalanceMethod::PerSubscriber);
        if (!debtors) {
            std::fprintf(stderr, "%s\n", qPrintable(debtors.error().message));
            return 1;
        }
        single += static_cast<int>(debtors->items.size());
    }
    std::printf("The same selection with EGYENLEG per subscriber: %.2f s (%d items)\n",
                t.nsecsElapsed() / 1e9, single);
    // The exit status is 0 only when the per-subscriber selection yields as many items as the last
    // run's files.
    return single == items ? 0 : 1;
}
