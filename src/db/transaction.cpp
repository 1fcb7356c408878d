#include "db/transaction.h"

namespace tarvo::db {

Transaction::Transaction(Database& db) : db_(db) {
    db_.SQL(u"START TRANSACTION");
    started_ = !db_.LSQLERROR();
    if (started_) {
        db_.beginTransactionState();
    }
}

Transaction::~Transaction() {
    if (started_ && !done_) {
        db_.endTransactionState();
        if (!db_.transactionBroken()) {
            db_.connection().execute("ROLLBACK");
        }
    }
}

bool Transaction::commit() {
    if (!started_ || done_) {
        return false;
    }
    done_ = true;
    const bool broken = db_.transactionBroken();
    db_.endTransactionState();
    if (broken) {
        return false;
    }
    db_.SQL(u"COMMIT");
    return !db_.LSQLERROR();
}

bool runInTransaction(Database& db, const std::function<bool()>& work, int attempts) {
    for (int i = 0; i < attempts; ++i) {
        Transaction tx(db);
        if (!tx.started()) {
            return false;
        }
        if (work() && tx.commit()) {
            return true;
        }
        // Only a deadlock or a lock wait timeout is worth another go.
        const int code = db.lastErrorCode();
        if (code != 1213 && code != 1205) {
            return false;
        }
    }
    return false;
}

}  // namespace tarvo::db
