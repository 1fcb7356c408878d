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

// Runs work inside a transaction and commits when it succeeds. At the
// outermost level a deadlock, lock wait timeout or certification failure
// runs the whole work again (at most attempts times); inside another
// transaction the work runs once as a savepoint and a conflict is left to
// the outermost level, which alone can retry.
core::Result<void> withTransaction(Database& db, const std::function<core::Result<void>()>& work,
                                   int attempts = 3);

template <typename T>
core::Result<T> withTransaction(Database& db, const std::function<core::Result<T>()>& work,
                                int attempts = 3) {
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
bool runInTransaction(Database& db, const std::function<bool()>& work, int attempts = 3);

bool isRetryableConflict(int errorCode);

}  // namespace tarvo::db
