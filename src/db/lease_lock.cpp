/*
 * Keeps a named lock shared across workstations as a lease row in named_locks, on a MariaDB
 * connection opened only for that lock. acquire reads the row with FOR UPDATE and then inserts it,
 * takes it over if the server reports it lapsed, or refuses and names the holder; a random token
 * marks the row as this holder's. The constructor starts a heartbeat thread that renews the lease
 * and sets lost_ when renewal shows it gone or keeps failing. release joins that thread before
 * deleting the row, so the connection never serves two threads at once.
 */
#include "db/lease_lock.h"

#include "db/nodes.h"
#include "db/statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

namespace tarvo::db {

namespace {

// Binds the '?' values with the connection's own escaping, so quoting follows the link's character
// set; a binding failure comes back as a failed ResultSet with code -1 and never reaches the
// server.
ResultSet run(Connection& conn, QStringView statement, const Params& params = {}) {
    const auto bound =
        bindStatement(statement, params, [&conn](QByteArrayView b) { return conn.escape(b); });
    if (!bound) {
        return ResultSet::failure(-1, bound.error().message);
    }
    return conn.execute(*bound);
}

core::Error lockError(const QString& what, const ResultSet& r) {
    return core::Error{what + QStringLiteral(" most nem indítható: a zárolás nem sikerült (") +
                           r.error() + u')',
                       r.error(), r.errorCode()};
}

// The lease's own link. On a cluster its reads wait for the other nodes'
// commits: a lease taken through another node a moment ago must be seen.
core::Result<void> openLink(Connection& conn, const ConnectParams& params) {
    if (auto opened = openFirstNode(conn, params); !opened) {
        return std::unexpected(opened.error());
    }
    if (auto selected = conn.selectDatabase(params.database); !selected) {
        return selected;
    }
    (void)conn.execute("SET NAMES utf8mb4 COLLATE utf8mb4_hungarian_ci");
    if (isClusterNode(conn)) {
        (void)conn.execute("SET SESSION wsrep_sync_wait = 1");
    }
    return {};
}

}  // namespace

LockOwner currentOwner(const QString& userName) {
    return LockOwner{userName, QSysInfo::machineHostName(), QCoreApplication::applicationPid()};
}

core::Result<std::unique_ptr<LeaseLock>> LeaseLock::acquire(const ConnectParams& params,
                                                            const QString& name,
                                                            const QString& what,
                                                            const LockOwner& owner,
                                                            LeaseTimes times) {
    auto conn = createMariaDbConnection();
    // isOpen tells the two failures apart: openFirstNode leaves the connection closed when no node
    // could be reached, while a refused database selection leaves it open.
    if (auto linked = openLink(*conn, params); !linked) {
        // Open but refused: the database could not be selected.
        if (conn->isOpen()) {
            return core::fail(
                what + QStringLiteral(" most nem indítható: ") + linked.error().message,
                linked.error().detail, linked.error().code);
        }
        return core::fail(what +
                              QStringLiteral(" most nem indítható: nincs kapcsolat az "
                                             "adatbázissal (") +
                              linked.error().message + u')',
                          linked.error().detail, linked.error().code);
    }
    // The token is stored in the row and required by the WHERE of renew's UPDATE and release's
    // DELETE, so a holder whose lease lapsed and was taken over can neither extend nor delete the
    // new holder's row.
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    // Two takers may meet (a duplicate key, or a certification failure on a
    // cluster): the loser reads the row again and is told who won.
    for (int attempt = 0; attempt < 3; ++attempt) {
        (void)conn->execute("ROLLBACK");
        if (const ResultSet begun = conn->execute("START TRANSACTION"); begun.netErr()) {
            return std::unexpected(lockError(what, begun));
        }
        // FOR UPDATE holds an existing row until COMMIT or ROLLBACK, so a second taker waits here
        // and then reads the winner's row; when no row exists yet, both may see none and the
        // slower INSERT fails with a duplicate key. The lapse test uses the server's clock, so
        // workstation clocks do not matter.
        const ResultSet held = run(*conn,
                                   u"SELECT owner_user, owner_computer, owner_process, "
                                   u"DATE_FORMAT(heartbeat_at, '%Y.%m.%d %H:%i:%s') AS jel, "
                                   u"expires_at <= NOW(6) AS lapsed FROM named_locks "
                                   u"WHERE name = ? FOR UPDATE",
                                   {name});
        if (held.netErr() && held.errorCode() == 1213) {
            continue;  // another taker's commit came first; read again
        }
        if (held.netErr()) {
            (void)conn->execute("ROLLBACK");
            return std::unexpected(lockError(what, held));
        }
        ResultSet taken;
        // There are three outcomes. With no row, a new lease is inserted. A row whose fifth
        // column, lapsed, is 1 is overwritten with this token. Any other row is refused and its
        // owner named. Rows and columns count from 1.
        if (held.size() == 0) {
            taken = run(*conn,
                        u"INSERT INTO named_locks (name, token, owner_user, owner_computer, "
                        u"owner_process, acquired_at, heartbeat_at, expires_at) VALUES "
                        u"(?, ?, ?, ?, ?, NOW(6), NOW(6), NOW(6) + INTERVAL ? SECOND)",
                        {name, token, owner.user, owner.computer, owner.process, times.ttlSeconds()});
        } else if (held.value(1, 5).toInt() == 1) {
            // The holder stopped renewing (killed, or its link is gone).
            taken = run(*conn,
                        u"UPDATE named_locks SET token = ?, owner_user = ?, owner_computer = ?, "
                        u"owner_process = ?, acquired_at = NOW(6), heartbeat_at = NOW(6), "
                        u"expires_at = NOW(6) + INTERVAL ? SECOND WHERE name = ?",
                        {token, owner.user, owner.computer, owner.process, times.ttlSeconds(), name});
        } else {
            (void)conn->execute("ROLLBACK");
            const db::Row h = held.first();
            return core::fail(
                QStringLiteral("%1 most nem indítható, mert %2 már dolgozik vele a(z) %3 gépen "
                               "(folyamat: %4, utolsó életjel: %5).")
                    .arg(what, h.text(u"owner_user"), h.text(u"owner_computer"),
                         h.text(u"owner_process"), h.text(u"jel")),
                name);
        }
        // A failed INSERT or UPDATE is passed on as it is, so its error code decides below whether
        // to try again.
        const ResultSet committed = taken.ok() ? conn->execute("COMMIT") : taken;
        if (committed.ok()) {
            return std::unique_ptr<LeaseLock>(
                new LeaseLock(std::move(conn), params, name, token, times));
        }
        const int code = committed.errorCode();
        // 1062 (duplicate key), 1213 (deadlock) and 1205 (lock wait timeout) mean another taker
        // raced for the same name, so the loop reads the row again and, if the other one
        // committed, refuses with its owner. Any other code ends acquire.
        if (code != 1062 && code != 1213 && code != 1205) {
            (void)conn->execute("ROLLBACK");
            return std::unexpected(lockError(what, committed));
        }
    }
    (void)conn->execute("ROLLBACK");
    return core::fail(what + QStringLiteral(" most nem indítható: egy másik munkaállomás épp most "
                                            "indította el."),
                      name);
}

LeaseLock::LeaseLock(std::unique_ptr<Connection> conn, ConnectParams params, QString name,
                     QString token, LeaseTimes times)
    : conn_(std::move(conn)),
      params_(std::move(params)),
      name_(std::move(name)),
      token_(std::move(token)),
      times_(times) {
    thread_ = std::thread([this] { heartbeat(); });
}

LeaseLock::~LeaseLock() { release(); }

// Makes two tries. A closed link is reopened first, and a failed UPDATE closes the link so the
// second try reconnects. Returns false only when neither try got an answer, and true with lost_
// set when the row no longer matched.
bool LeaseLock::renew() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!conn_->isOpen()) {
            if (!openLink(*conn_, params_)) {
                conn_->close();
                continue;
            }
        }
        // Only a live lease with this token is extended, so a lapsed one is never revived even if
        // nobody has taken it yet; zero affected rows is the only sign of that.
        const ResultSet r = run(*conn_,
                                u"UPDATE named_locks SET heartbeat_at = NOW(6), "
                                u"expires_at = NOW(6) + INTERVAL ? SECOND "
                                u"WHERE name = ? AND token = ? AND expires_at > NOW(6)",
                                {times_.ttlSeconds(), name_, token_});
        if (r.ok()) {
            if (r.affectedRows() == 0) {
                // Lapsed and maybe taken by another: never take it back silently.
                lost_ = true;
            }
            return true;
        }
        conn_->close();
    }
    return false;
}

// Runs on thread_. The wait ends early only when stopping_ is set. mutex_ is released during
// renew, so release can set stopping_ meanwhile and then wait in join for that renewal to finish.
// With the defaults of 60000 and 15000 ms, renewals failing for a minute, about four periods, mark
// the lock lost.
void LeaseLock::heartbeat() {
    QElapsedTimer sinceRenewal;
    sinceRenewal.start();
    std::unique_lock lock(mutex_);
    while (!stopping_ && !lost_) {
        wake_.wait_for(lock, std::chrono::milliseconds(times_.heartbeatMs),
                       [this] { return stopping_; });
        if (stopping_) {
            break;
        }
        lock.unlock();
        if (renew()) {
            sinceRenewal.restart();
        } else if (sinceRenewal.elapsed() >= times_.ttlMs) {
            lost_ = true;
        }
        lock.lock();
    }
}

// released_ makes any later call, including the destructor's, return at once. The thread is joined
// before the connection is touched because the heartbeat uses the same connection. A link lost
// meanwhile is reopened for the delete; if that also fails, the row stays until its expires_at
// passes.
void LeaseLock::release() {
    {
        std::lock_guard lock(mutex_);
        if (released_) {
            return;
        }
        released_ = true;
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    if (!conn_->isOpen()) {
        (void)openLink(*conn_, params_);
    }
    // Only our own lease: a lapsed one may be another's by now.
    (void)run(*conn_, u"DELETE FROM named_locks WHERE name = ? AND token = ?", {name_, token_});
    conn_->close();
}

}  // namespace tarvo::db
