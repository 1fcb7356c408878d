#pragma once

#include "core/result.h"
#include "db/connection.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tarvo::db {

// Who holds a lock, as the refused party is told.
struct LockOwner {
    QString user;
    QString computer;
    qint64 process = 0;
};

struct LeaseTimes {
    int ttlMs = 60000;        // a holder that stops renewing loses the lock after this
    int heartbeatMs = 15000;  // renewal period; well below ttlMs
    // The lease as the server counts it: whole seconds, at least one.
    int ttlSeconds() const { return std::max(1, (ttlMs + 999) / 1000); }
};

// A named lock across workstations, kept as a lease row in `named_locks`.
// It is taken and renewed in short transactions on a connection of its own,
// never inside the holder's work, so the holder's transactions neither wait
// for it nor carry it. A holder killed without releasing lets it lapse after
// the lease time. Released when destroyed.
class LeaseLock {
public:
    // Takes the lock or refuses with a message naming the holder. what names
    // the job in that message ("A csoportos számlakészítés").
    static core::Result<std::unique_ptr<LeaseLock>> acquire(const ConnectParams& params,
                                                            const QString& name,
                                                            const QString& what,
                                                            const LockOwner& owner,
                                                            LeaseTimes times = {});
    ~LeaseLock();
    LeaseLock(const LeaseLock&) = delete;
    LeaseLock& operator=(const LeaseLock&) = delete;

    // True once a renewal found the lease gone or could not be made before
    // it lapsed: the holder must stop, another may hold it by now.
    bool lost() const { return lost_.load(); }
    const QString& name() const { return name_; }
    void release();

private:
    LeaseLock(std::unique_ptr<Connection> conn, ConnectParams params, QString name, QString token,
              LeaseTimes times);
    void heartbeat();
    bool renew();

    std::unique_ptr<Connection> conn_;
    ConnectParams params_;
    QString name_;
    QString token_;
    LeaseTimes times_;
    std::atomic<bool> lost_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool released_ = false;
    std::thread thread_;
};

// The owner of this process: the user name given, the computer's name and
// the process id.
LockOwner currentOwner(const QString& userName);

}  // namespace tarvo::db
