/*
 * Nests transactions on one Database by sharing its depth counter and its recorded fault. Depth 1
 * issues START TRANSACTION, COMMIT and ROLLBACK; deeper levels use a savepoint numbered by depth.
 * Once the Database records a fault, new inner levels refuse to start, commit turns into rollback,
 * and closing the outermost level clears the fault. withTransaction wraps the work in a scoped
 * Transaction and reads faultCode after it ends. When the outermost level failed on a retryable
 * conflict, it runs the work again after a random pause, up to a budget.
 */
#include "db/transaction.h"

#include <QRandomGenerator>
#include <QThread>
#include <algorithm>

namespace tarvo::db {

bool isRetryableConflict(int code) {
    return code == 1213 || code == 1205 || code == 1180 || code == 1317;
}

Transaction::Transaction(Database& db) : db_(db) {
    // Depth grows only after a successful start, so a failed start leaves it unchanged and the
    // destructor does nothing.
    level_ = db_.transactionDepth_ + 1;
    // An inner level under a recorded fault sends no SAVEPOINT at all; its start error carries the
    // fault onward.
    if (level_ > 1 && db_.transactionFault_ != 0) {
        startError_ = core::Error{db_.transactionFaultText_, {}, db_.transactionFault_};
        return;
    }
    const ResultSet r = level_ == 1 ? db_.SQL(u"START TRANSACTION")
                                    : db_.SQL(QStringLiteral("SAVEPOINT ") + savepoint());
    if (r.netErr()) {
        startError_ = core::Error{QStringLiteral("Adatbázis hiba: ") + r.error(), {}, r.errorCode()};
        return;
    }
    started_ = true;
    ++db_.transactionDepth_;
}

Transaction::~Transaction() {
    if (started_ && !done_) {
        rollback();
    }
}

// The name depends only on depth (level 2 is tarvo_sp2), so sibling savepoints at the same depth
// reuse it one after another.
QString Transaction::savepoint() const { return QStringLiteral("tarvo_sp%1").arg(level_); }

// faultCode_ is copied before the outermost level clears the fault, so the caller can still see
// why the transaction failed. Depth is set from level_ rather than decremented.
void Transaction::close() {
    done_ = true;
    faultCode_ = db_.transactionFault_;
    db_.transactionDepth_ = level_ - 1;
    if (level_ == 1) {
        db_.transactionFault_ = 0;
        db_.transactionFaultText_.clear();
    }
}

void Transaction::rollback() {
    if (!started_ || done_) {
        return;
    }
    const int fault = db_.transactionFault_;
    if (level_ == 1) {
        // After a lost link there is nothing left to roll back on the new one.
        if (!isConnectionLoss(fault) && db_.connection().isOpen()) {
            db_.connection().execute("ROLLBACK");
        }
    } else if (fault == 0) {
        const ResultSet back = db_.SQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint());
        if (back.ok()) {
            (void)db_.SQL(QStringLiteral("RELEASE SAVEPOINT ") + savepoint());
        } else {
            // The savepoint could not be undone: only the whole transaction can.
            db_.failTransaction(back.errorCode(),
                                QStringLiteral("A művelet részleges visszavonása nem sikerült: ") +
                                    back.error());
        }
    }
    close();
}

// A transaction that never started returns its start error. One already ended, or without a start
// error, gets the generic message.
core::Result<void> Transaction::commit() {
    if (!started_ || done_) {
        return std::unexpected(startError_.message.isEmpty()
                                   ? core::Error{QStringLiteral("Nincs nyitott tranzakció."), {}, 0}
                                   : startError_);
    }
    if (db_.transactionFault_ != 0) {
        const core::Error e{db_.transactionFaultText_, {}, db_.transactionFault_};
        rollback();
        return std::unexpected(e);
    }
    const ResultSet r = level_ == 1 ? db_.SQL(u"COMMIT")
                                    : db_.SQL(QStringLiteral("RELEASE SAVEPOINT ") + savepoint());
    if (r.netErr()) {
        const core::Error e{QStringLiteral("Adatbázis hiba: ") + r.error(), {}, r.errorCode()};
        // A conflict met at commit is recorded as the transaction fault so that faultCode()
        // reports it and withTransaction can retry. Other errors only roll back.
        if (isRetryableConflict(r.errorCode())) {
            db_.failTransaction(r.errorCode(), e.message);
        }
        rollback();
        return std::unexpected(e);
    }
    close();
    return {};
}

int conflictPauseMs(int attempt) {
    // The ceiling doubles from 5 and is capped at 500; the pause is drawn from [ceiling/2,
    // ceiling/2 + ceiling/2]. Attempt 1 gives 2–4 ms, attempt 3 gives 10–20 ms, and attempt 8
    // onward (5<<7 = 640) gives 250–500 ms.
    const int ceiling = std::min(500, 5 << std::clamp(attempt - 1, 0, 7));
    return ceiling / 2 + static_cast<int>(QRandomGenerator::global()->bounded(ceiling / 2 + 1));
}

core::Result<void> withTransaction(Database& db, const std::function<core::Result<void>()>& work,
                                   int attempts) {
    // Decided once, before the first run: an inner call never retries.
    const bool nested = db.inTransaction();
    for (int attempt = 1;; ++attempt) {
        core::Result<void> outcome;
        int fault = 0;
        {
            Transaction tx(db);
            if (!tx.started()) {
                // Commit on a transaction that did not start returns its start error, so this run
                // ends without calling work.
                return tx.commit();  // carries the reason it could not start
            }
            outcome = work();
            if (outcome) {
                outcome = tx.commit();
            } else {
                tx.rollback();
            }
            // Read inside the block, while tx is alive; by now commit or rollback has already
            // closed it.
            fault = tx.faultCode();
        }
        if (outcome) {
            return outcome;
        }
        if (nested || !isRetryableConflict(fault)) {
            return outcome;
        }
        // A lock wait timeout has already waited long; a few runs are enough.
        const int budget = fault == 1205 ? std::min(attempts, 3) : attempts;
        // A budget of 1 means the caller asked for a single run, so it gets the database error
        // itself instead of the retry message.
        if (attempt >= budget && budget <= 1) {
            return outcome;  // the caller runs it once and handles the conflict itself
        }
        if (attempt >= budget) {
            return core::fail(
                QStringLiteral(
                    "A művelet %1 próbálkozás után sem sikerült, mert más munkaállomások "
                    "ugyanazokat az adatokat módosították; semmi sem került mentésre. "
                    "Kérem, próbálja újra később.")
                    .arg(attempt),
                outcome.error().message, fault);
        }
        // Let the other party finish before trying again.
        ++db.conflictRetries_;
        QThread::msleep(static_cast<unsigned long>(conflictPauseMs(attempt)));
    }
}

// false from work becomes a generic error. Only whether the transaction succeeded is returned; the
// error text is dropped.
bool runInTransaction(Database& db, const std::function<bool()>& work, int attempts) {
    return withTransaction(
               db,
               std::function<core::Result<void>()>([&]() -> core::Result<void> {
                   if (work()) {
                       return {};
                   }
                   return core::fail(QStringLiteral("A művelet nem sikerült."));
               }),
               attempts)
        .has_value();
}

}  // namespace tarvo::db
