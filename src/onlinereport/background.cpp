/*
 * Runs send rounds on a thread of its own while the owning object lives. Each round opens a fresh,
 * non-interactive database connection with a prompter that declines everything, reads the
 * supplier, and hands over to sendUnderLease(). loop() repeats this and then sleeps on a condition
 * variable, which the destructor signals to end the thread.
 */
#include "onlinereport/background.h"

#include "db/database.h"
#include "net/http.h"

namespace tarvo::onlinereport {

namespace {

// Answers every prompt with nothing or no, so a round on the thread can never block waiting for a
// user.
class SilentPrompter : public core::Prompter {
public:
    void message(const QString&, const QString&, core::MessageKind) override {}
    bool question(const QString&, const QString&) override { return false; }
    std::optional<QString> input(const QString&, const QString&, bool) override {
        return std::nullopt;
    }
    std::optional<QString> openFile(const core::PathChoice&) override { return std::nullopt; }
    std::optional<QString> saveFile(const core::PathChoice&) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const core::PathChoice&) override { return std::nullopt; }
};

}  // namespace

// The thread starts only when the settings are complete. Otherwise no thread runs, though round()
// can still be called directly.
BackgroundSender::BackgroundSender(db::ConnectParams params, Settings settings, QStringList aceg,
                                   const core::Clock& clock, const QString& logFolder, QString user,
                                   int intervalMs)
    : params_(std::move(params)),
      settings_(std::move(settings)),
      aceg_(std::move(aceg)),
      clock_(clock),
      log_(logFolder, clock),
      user_(std::move(user)),
      intervalMs_(intervalMs) {
    if (settings_.ready()) {
        thread_ = std::thread([this] { loop(); });
    }
}

// stopping_ is set under the mutex before notifying, so the wait cannot miss it. A round already
// in progress finishes before join() returns.
BackgroundSender::~BackgroundSender() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

core::Result<SendSummary> BackgroundSender::round() {
    SilentPrompter prompter;
    // A new connection every round keeps this thread off the window's connection and recovers from
    // a dropped one on the next interval.
    db::Database db(db::createMariaDbConnection(), prompter, log_);
    db.setInteractive(false);
    db.setParams(params_);
    db.setUserName(user_);
    if (!db.SQL_CONNECT() || !db.SQL_DATABASE_CONNECT()) {
        return core::fail(QStringLiteral("Az adatszolgáltatás küldője nem éri el az adatbázist."));
    }
    const auto supplier = readSupplier(db, aceg_);
    if (!supplier) {
        return std::unexpected(supplier.error());
    }
    // Built with an empty exchange callback and the secret element names.
    net::CurlTransport transport({}, secretNames());
    // false means a full round, sending as well as polling, unlike the status-only command.
    return sendUnderLease(db, transport, settings_, *supplier, clock_, user_, false);
}

void BackgroundSender::loop() {
    for (;;) {
        const auto done = round();
        if (!done) {
            log_.errorLog(QStringLiteral("Online számla adatszolgáltatás: ") +
                          done.error().message);
        } else if (done->sent + done->done + done->aborted + done->failed > 0) {
            // Logged only when some counter is non-zero, so idle rounds leave no trace. Failures
            // are always logged.
            log_.sqlLog(QStringLiteral("Online számla adatszolgáltatás: ") + summaryText(*done),
                        QStringLiteral("nav.log"), QStringLiteral("Force"));
        }
        std::unique_lock lock(mutex_);
        // Returns true only when stopping_ is set, checked before sleeping as well, so a stop
        // requested during a round ends the loop at once. A timeout starts the next round.
        if (wake_.wait_for(lock, std::chrono::milliseconds(intervalMs_),
                           [this] { return stopping_; })) {
            return;
        }
    }
}

}  // namespace tarvo::onlinereport
