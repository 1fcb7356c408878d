/*
 * Asks for a year and a month, by default the month before today, and generates that month's
 * invoice PDFs. The generation runs on a separate thread with its own database connection and log.
 * Meanwhile the window thread polls every 50 ms, copies the latest progress under a mutex, and
 * shows it on the progress bar and in a wait message naming the town. The result is kept in
 * result_ and summed up as information when complete and as a warning otherwise.
 */
#include "invoicing/windows/monthly_window.h"

#include "core/clock.h"
#include "core/text_log.h"
#include "ui/named.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <future>
#include <mutex>

namespace tarvo::invoicing {

MonthlyPdfWindow::MonthlyPdfWindow(PrintWindowsContext& context, QWidget* parent) : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("CreateMonthlyPdf"));
    setWindowTitle(QStringLiteral("Számlák archiválása PDF fileok-ba"));
    setFixedSize(495, 350);
    // One month back from today, so a January today gives December of the previous year.
    const QDate previous = c_.clock.today().addMonths(-1);
    year_ = ui::named<QLineEdit>("ev", QString::number(previous.year()), this);
    QFont big = year_->font();
    big.setPointSize(24);
    year_->setFont(big);
    year_->setMaxLength(4);
    month_ = ui::named<QComboBox>("honap", this);
    month_->addItems({QStringLiteral("Január"), QStringLiteral("Február"), QStringLiteral("Március"),
                      QStringLiteral("Április"), QStringLiteral("Május"), QStringLiteral("Június"),
                      QStringLiteral("Július"), QStringLiteral("Augusztus"), QStringLiteral("Szeptember"),
                      QStringLiteral("Október"), QStringLiteral("November"), QStringLiteral("December")});
    // Index 0 of the combo box is January, hence month minus one.
    month_->setCurrentIndex(previous.month() - 1);
    auto* start = ui::named<QPushButton>("Button_PdfGeneralas", QStringLiteral("PDF generálás"), this);
    progress_ = ui::named<QProgressBar>("ProgressBar", this);
    // A placeholder range until the first progress report arrives.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    connect(start, &QPushButton::clicked, this, &MonthlyPdfWindow::GENERATEMONTHLYPDF);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(year_);
    layout->addWidget(month_);
    layout->addStretch();
    layout->addWidget(start);
    layout->addWidget(progress_);
}

void MonthlyPdfWindow::GENERATEMONTHLYPDF() {
    bool ok = false;
    const int year = year_->text().trimmed().toInt(&ok);
    // Refuses years that do not parse or fall outside 1900 through 9999, before asking anything
    // else.
    if (!ok || year < 1900 || year > 9999) {
        c_.prompter.message(QStringLiteral("Hibás év: ") + year_->text(), QStringLiteral("Hiba"),
                            core::MessageKind::Stop);
        return;
    }
    if (!c_.prompter.question(QStringLiteral("Indulhat a PDF generálás?"),
                              QStringLiteral("Figyelem! Ez órákig is eltarthat!"))) {
        return;
    }
    // The worker count is the ideal thread count, but never less than 1.
    const auto request = monthlyRequest(c_.db, c_.session.CEGTOMB, c_.session.folders(), c_.session.programFolder,
                                        year, month_->currentIndex() + 1, c_.session.AUSER.userName, c_.clock.now(),
                                        std::max(1, QThread::idealThreadCount()));
    if (!request) {
        core::show(c_.prompter, core::refusalOf(request.error()));
        return;
    }
    // The workers report into this; the window shows it between its own events.
    std::mutex lock;
    MonthlyProgress latest;
    // The window's own connection stays with the window's thread (the desk's
    // timers use it meanwhile); the run opens one of its own.
    const QString user = c_.session.AUSER.userName;
    // The worker captures request, lock and latest by reference; they stay valid because this
    // function does not return before the future is ready.
    auto work = std::async(std::launch::async, [&, user]() -> core::Result<MonthlyResult> {
        // The clock, silent prompter and log are the worker's own, and the database is
        // non-interactive so that it never prompts from this thread.
        core::SystemClock clock;
        core::ConsolePrompter quiet;
        core::TextLog log(request->logFolder, clock);
        log.setDebugMode(false);
        db::Database db(db::createMariaDbConnection(), quiet, log);
        db.setInteractive(false);
        db.setParams(request->server);
        if (!db.SQL_CONNECT() || !db.SQL_DATABASE_CONNECT()) {
            return core::fail(QStringLiteral("Nincs kapcsolat az adatbázissal."));
        }
        db.setUserName(user);
        // The callback may run on worker threads, so it only copies the report under the lock.
        return generateMonthlyPdf(db, *request, [&](const MonthlyProgress& p) {
            std::lock_guard guard(lock);
            latest = p;
        });
    });
    QString shownTown;
    const auto show = [&] {
        MonthlyProgress p;
        {
            std::lock_guard guard(lock);
            p = latest;
        }
        // At least 0 to 1 before any total is known, so an empty 0 to 0 range is never set.
        progress_->setRange(0, static_cast<int>(std::max<qint64>(1, p.invoicesTotal)));
        progress_->setValue(static_cast<int>(p.invoicesDone));
        // The wait message is updated only when the reported town changes.
        if (!p.town.isEmpty() && p.town != shownTown) {
            shownTown = p.town;
            c_.prompter.showWait(windowTitle(), QStringLiteral("PDF számla generálás: [") + p.town +
                                                    QStringLiteral("]"));
        }
    };
    while (work.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        show();
        // User input is excluded, so the window keeps repainting while clicks and keys are not
        // handled during the run.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    }
    // One more update after the worker has finished, so the final progress is shown.
    show();
    c_.prompter.hideWait();
    const auto result = work.get();
    if (!result) {
        core::show(c_.prompter, core::refusalOf(result.error()));
        return;
    }
    result_ = *result;
    c_.prompter.message(monthlyResultMessage(*result), QStringLiteral("Információ"),
                        result->complete() ? core::MessageKind::Info : core::MessageKind::Warning);
}

}  // namespace tarvo::invoicing

#include "moc_monthly_window.cpp"
