#pragma once

#include "core/clock.h"
#include "core/text_log.h"
#include "db/connection.h"
#include "onlinereport/api.h"
#include "onlinereport/invoice_data.h"
#include "onlinereport/sender.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarvo::onlinereport {

// The program's sender: a thread with a connection of its own that works
// the outbox off every interval while the program runs. It runs only where
// the sending settings exist; where another machine holds the lease it
// waits for the next round. It never asks; failures go to the error log.
class BackgroundSender {
public:
    BackgroundSender(db::ConnectParams params, Settings settings, QStringList aceg,
                     const core::Clock& clock, const QString& logFolder, QString user,
                     int intervalMs = 60000);
    ~BackgroundSender();
    BackgroundSender(const BackgroundSender&) = delete;
    BackgroundSender& operator=(const BackgroundSender&) = delete;

    // One round now (also what the thread does each interval).
    core::Result<SendSummary> round();

private:
    void loop();

    db::ConnectParams params_;
    Settings settings_;
    QStringList aceg_;  // the seat's defaults
    const core::Clock& clock_;
    core::TextLog log_;  // its own: the thread never shares the window's
    QString user_;
    int intervalMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tarvo::onlinereport
