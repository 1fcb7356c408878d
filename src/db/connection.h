#pragma once

#include "core/result.h"
#include "db/result_set.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace tarvo::db {

// Where a database lives. A socket, when given, wins over host and port.
struct ConnectParams {
    QString host;
    unsigned port = 3306;
    QString socket;
    QString user;
    QString password;
    QString database;
};

// Client error numbers of a broken link, and the server's "connection was
// killed": the only failures after which a statement may be sent again.
bool isConnectionLoss(int errorCode);

// One link to a server. Implemented once, over the MariaDB client library.
class Connection {
public:
    virtual ~Connection() = default;
    // Error.code carries the client or server error number.
    virtual core::Result<void> open(const ConnectParams& params) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Runs one statement (already UTF-8) and fetches all its rows.
    virtual ResultSet execute(const QByteArray& statement) = 0;
    // Quotes a text literal for this connection's character set.
    virtual QByteArray escape(QByteArrayView text) const = 0;
    // True when the server still answers (a round trip).
    virtual bool ping() = 0;
    virtual core::Result<QStringList> databases() = 0;
    virtual core::Result<void> selectDatabase(const QString& name) = 0;
    virtual unsigned long threadId() const = 0;
};

std::unique_ptr<Connection> createMariaDbConnection();

}  // namespace tarvo::db
