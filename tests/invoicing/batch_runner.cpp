// Runs the queued batch jobs of a month in a database of the test server,
// as another workstation (or a run that gets killed) would: prints the
// number of invoices made; exit 5 when the run was refused.
//   batch_runner SOCKET DATABASE YEAR MONTH PAUSE_MS

#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "support/worker_database.h"
#include "invoicing/batch_run.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace tarvo;

namespace {

// Slows the run down between subscribers so a test can meet it mid-way.
class Pausing : public core::NoProgress {
public:
    explicit Pausing(int ms) : ms_(ms) {}
    void advance(qint64, qint64) override {
        if (ms_ > 0) {
            QThread::msleep(ms_);
        }
    }

private:
    int ms_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        return 2;
    }
    test::WorkerDatabase link(args[1], args[2]);
    if (!link.connect()) {
        return 3;
    }
    db::Database& db = link.db();
    const core::Clock& clock = link.clock();
    const invoicing::batch::Worker worker{QStringLiteral("runner"), QString(), clock.now()};
    const invoicing::batch::Period period{args[3].toInt(), args[4].toInt(), QStringLiteral("Havi")};
    invoicing::batch::RunSettings settings;
    settings.fulfilment = settings.issue = settings.due = clock.today();
    Pausing progress(args[5].toInt());
    const auto counts = invoicing::batch::DO_CREATEINVOICES(db, worker, period, settings, progress);
    if (!counts) {
        std::fprintf(stderr, "%s\n", qPrintable(counts.error().message));
        return 5;
    }
    std::printf("%d\n", counts->invoices);
    return 0;
}
