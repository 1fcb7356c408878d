#pragma once

#include "core/prompter.h"
#include "core/text_log.h"
#include "db/connection.h"
#include "db/statement.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <functional>
#include <memory>

namespace tarvo::db {

class Transaction;

// What a write needs to know of a column to turn an empty form field into a
// value the column takes.
struct ColumnInfo {
    enum class Kind { Number, Date, Text };
    Kind kind = Kind::Text;
    bool nullable = true;
};
using TableColumns = QHash<QString, ColumnInfo>;  // by lower-case name

// The main database connection and the one door every statement on it goes
// through. A broken link is opened again and the statement sent once more
// when that is safe; other failures are reported once, never resent.
class Database {
public:
    Database(std::unique_ptr<Connection> connection, core::Prompter& prompter,
             core::TextLog& log);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setParams(const ConnectParams& params) { params_ = params; }
    const ConnectParams& params() const { return params_; }

    // Opens the link to the server and sets the session up (character set,
    // sql_mode, session variables). A server given as a list of nodes
    // (nodes.h) is reached through the first that answers; the clerk is told
    // when that is no longer the node of the last link.
    bool SQL_CONNECT();
    // Checks that the chosen database exists and selects it.
    bool SQL_DATABASE_CONNECT();
    // Closes the link. Until the next SQL_CONNECT statements fail at once,
    // without reconnecting or asking: nobody is logged in to ask.
    void SQL_LOGOUT();
    bool isConnected() const { return connection_->isOpen(); }

    // Runs one statement; '?' marks are filled from params. Inside a
    // transaction that has already failed (lost link, deadlock) nothing is
    // sent: the statement fails with the transaction's reason.
    [[nodiscard]] ResultSet SQL(QStringView statement, const Params& params = {});
    // The same, with a failure as an Error carrying the server's reason, so
    // that a failed read can never pass for "no rows".
    [[nodiscard]] core::Result<ResultSet> query(QStringView statement, const Params& params = {});
    // The error flag of the last statement.
    bool LSQLERROR() const { return lastError_; }
    // The server's error number of the last failed statement (0 after success).
    int lastErrorCode() const { return lastErrorCode_; }

    // The logged-in user, kept in the session variable @username.
    void setUserName(const QString& name);
    const QString& userName() const { return userName_; }
    // A session variable (without '@') that survives reconnection.
    void setVariable(const QString& name, const core::Value& value);

    // Interactive connections (the desktop program) ask the clerk whether to
    // retry a lost server and log out when it stays away. Non-interactive
    // ones (command line, batch jobs, worker threads) retry a bounded number
    // of times with a pause, never ask, never log out, and fail with the
    // reason.
    void setInteractive(bool interactive, int reconnectAttempts = 3, int pauseMs = 1000);
    bool interactive() const { return interactive_; }

    // The log-out routine run when the server stays unreachable.
    void setLogoutHandler(std::function<void()> handler) { logoutHandler_ = std::move(handler); }
    // Writes are preceded by a liveness check after this much idle time.
    void setIdleCheckMs(qint64 ms) { idleCheckMs_ = ms; }

    // The columns of a table (optionally "database.table"), read once; none
    // when the table is unknown or could not be read.
    TableColumns columns(const QString& table);

    Connection& connection() { return *connection_; }
    core::Prompter& prompter() { return prompter_; }
    core::TextLog& log() { return log_; }

    // True when the link is to a node of a Galera cluster.
    bool isCluster() const { return cluster_; }
    // The position of the node of the link in the server's node list (0: the
    // primary; -1: not connected yet).
    int currentNode() const { return currentNode_; }
    // Transactions run again whole after a conflict since the link was made
    // (withTransaction).
    int conflictRetries() const { return conflictRetries_; }

    // True while a Transaction (transaction.h) is open on this connection.
    bool inTransaction() const { return transactionDepth_ > 0; }
    int transactionDepth() const { return transactionDepth_; }
    // Why the open transaction can no longer commit (0: it still can): a
    // lost link, a deadlock, a lock wait timeout or a cluster certification
    // failure.
    int transactionFault() const { return transactionFault_; }

private:
    ResultSet send(QStringView statement, const Params& params);
    ResultSet recover(QStringView statement, const Params& params, const ResultSet& failed,
                      bool resend);
    bool setUpSession();
    void reportFailure(const ResultSet& r, QStringView statement, const Params& params);
    void runLogout();
    void failTransaction(int code, const QString& reason);
    // One line of the error log for a failed statement.
    void logFailure(const ResultSet& r, const QString& shownStatement);
    // A message for the clerk; unattended connections only log it.
    void notify(const QString& text, const QString& title = {},
                core::MessageKind kind = core::MessageKind::Info);

    friend class Transaction;
    friend class CausalReads;
    friend core::Result<void> withTransaction(Database&, const std::function<core::Result<void>()>&,
                                              int);

    std::unique_ptr<Connection> connection_;
    core::Prompter& prompter_;
    core::TextLog& log_;
    ConnectParams params_;
    QString userName_;
    QMap<QString, core::Value> variables_;
    QHash<QString, TableColumns> columnCache_;
    std::function<void()> logoutHandler_;
    QElapsedTimer idle_;
    qint64 idleCheckMs_ = 5000;
    bool lastError_ = false;
    int lastErrorCode_ = 0;
    bool recovering_ = false;
    bool interactive_ = true;
    int reconnectAttempts_ = 3;
    int reconnectPauseMs_ = 1000;
    bool loggedOut_ = false;
    bool cluster_ = false;
    int currentNode_ = -1;
    int conflictRetries_ = 0;
    int causalDepth_ = 0;
    int transactionDepth_ = 0;
    int transactionFault_ = 0;
    QString transactionFaultText_;
};

// Reads that must see what another workstation has just committed, maybe
// through another node of a cluster (a job's state checked again, a
// subscriber just saved elsewhere, a duplicate look-up). While one is alive a
// cluster node first applies every commit the cluster had made when a read
// began, then answers it; on a single server there is nothing to wait for
// and nothing is sent. They nest; the session returns to ordinary reads when
// the outermost ends.
class CausalReads {
public:
    explicit CausalReads(Database& db);
    ~CausalReads();
    CausalReads(const CausalReads&) = delete;
    CausalReads& operator=(const CausalReads&) = delete;

private:
    Database& db_;
};

}  // namespace tarvo::db
