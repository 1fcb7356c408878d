// Prints the Posta invoices of the marked jobs of a month in a database of
// the test server, as another workstation would: prints the number of
// invoices this run counted and the numbers it laid out.
//   print_runner SOCKET DATABASE YEAR MONTH PAUSE_MS

#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "support/worker_database.h"
#include "invoicing/batch_print.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace tarvo;

namespace {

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

// Takes every document; counts its pages.
class Paper : public documents::PrintService {
public:
    documents::PrinterList printers() override {
        return {{QStringLiteral("Laser")}, QStringLiteral("Laser"), 1};
    }
    std::optional<QString> choosePrinter(const QString&) override {
        return QStringLiteral("Laser");
    }
    void preview(const documents::Document&, const QString&) override {}
    core::Result<void> print(const documents::Document& document, const QString&) override {
        pages += document.pageCount();
        return {};
    }
    int pages = 0;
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
    invoicing::PrintEnvironment environment;
    environment.today = clock.today();
    environment.now = clock.now();
    invoicing::batchprint::RunOptions options;
    options.year = args[3].toInt();
    options.month = args[4].toInt();
    options.ticked = {QStringLiteral("Posta")};
    options.printer = QStringLiteral("Laser");
    Paper paper;
    Pausing progress(args[5].toInt());
    const auto r =
        invoicing::batchprint::PRINTBYDELIVERYMODES(db, paper, environment, options, progress);
    if (!r) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(r.error().message + QStringLiteral(" ") + r.error().detail));
        return 5;
    }
    std::printf("%d\n", r->printed);
    return 0;
}
