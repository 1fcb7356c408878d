#pragma once

#include "core/result.h"
#include "db/database.h"

#include <functional>

namespace tarvo::db {

// All or nothing: rolls back unless committed. The outermost Transaction on
// a connection is a real transaction; one opened inside it is a savepoint,
// released on commit and rolled back to when it ends uncommitted, so work
// that takes a counter or books a row can be called both on its own and
// from inside a larger document.
//
// Once the transaction has failed (link lost, deadlock, lock wait timeout,
// certification failure on a cluster) every statement is refused until the
// outermost level ends: nothing can run outside the transaction by accident.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool started() const { return started_; }
    bool isSavepoint() const { return level_ > 1; }
    // Commits (outermost) or releases the savepoint. Fails, and rolls back,
    // when the transaction has failed on the way.
    core::Result<void> commit();
    // Rolls back now; the destructor does the same for an unfinished one.
    void rollback();
    // The failure that doomed the transaction, seen when it ended (0: none).
    int faultCode() const { return faultCode_; }

private:
    void close();
    QString savepoint() const;

    Database& db_;
    int level_ = 0;
    bool started_ = false;
    bool done_ = false;
    int faultCode_ = 0;
    core::Error startError_;
};

// How many times the outermost level runs work that keeps meeting conflicts.
// On a cluster whose nodes all take writes, two workstations writing the same
// row through two nodes see about four in ten of their transactions refused
// at commit; with five runs one in eight still gave up, with twelve and a
// growing pause none did (bench/README.md, "Galera"). A lock wait timeout,
// which has already waited long, gets three runs at most.
inline constexpr int kConflictAttempts = 12;

// The pause before run `attempt` + 1: doubling from a few milliseconds up to
// half a second, drawn at random from its upper half so that the parties of
// a conflict do not meet again in step.
int conflictPauseMs(int attempt);

// Runs work inside a transaction and commits when it succeeds. At the
// outermost level a deadlock, lock wait timeout or certification failure
// (at any statement or at the commit) runs the whole work again, at most
// attempts times, pausing in between; when the last run fails too the error
// says so in plain words. Inside another transaction the work runs once as a
// savepoint and a conflict is left to the outermost level, which alone can
// retry.
core::Result<void> withTransaction(Database& db, const std::function<core::Result<void>()>& work,
                                   int attempts = kConflictAttempts);

template <typename T>
core::Result<T> withTransaction(Database& db, const std::function<core::Result<T>()>& work,
                                int attempts = kConflictAttempts) {
    std::optional<T> value;
    auto done = withTransaction(
        db,
        std::function<core::Result<void>()>([&]() -> core::Result<void> {
            auto r = work();
            if (!r) {
                return std::unexpected(r.error());
            }
            value = std::move(*r);
            return {};
        }),
        attempts);
    if (!done) {
        return std::unexpected(done.error());
    }
    return std::move(*value);
}

// The same for work that reports only success (false rolls back).
bool runInTransaction(Database& db, const std::function<bool()>& work,
                      int attempts = kConflictAttempts);

bool isRetryableConflict(int errorCode);

}  // namespace tarvo::db
