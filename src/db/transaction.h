#pragma once

#include "db/database.h"

#include <functional>

namespace tarvo::db {

// All or nothing: rolls back unless committed. A link lost inside the
// transaction is never papered over by resending single statements; the
// transaction reports failure and the caller may run it again.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool started() const { return started_; }
    bool commit();

private:
    Database& db_;
    bool started_ = false;
    bool done_ = false;
};

// Runs work inside a transaction; a deadlock or lock wait timeout runs the
// whole work again, at most attempts times. work returns false to roll back.
bool runInTransaction(Database& db, const std::function<bool()>& work, int attempts = 3);

}  // namespace tarvo::db
