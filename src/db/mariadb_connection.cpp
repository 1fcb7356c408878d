/*
 * Implements Connection over the MariaDB C client library with a single MYSQL handle, and isOpen
 * just reports whether that handle exists. execute streams a result into a ResultSet, with column
 * types mapped by fieldType and text widths turned into characters. For statements without rows it
 * records the insert id and affected rows instead. isConnectionLoss gathers the client and server
 * codes that callers treat as a lost link.
 */
#include "db/connection.h"

#include <mysql.h>
#include <errmsg.h>

namespace tarvo::db {

bool isConnectionLoss(int code) {
    return code == CR_CONNECTION_ERROR || code == CR_CONN_HOST_ERROR ||
           code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == 1927 ||
           code == 4031;  // server closed an idle session
}

namespace {

// Types not listed, such as DATETIME, TIME and TIMESTAMP, fall to Text, and string or blob columns
// in the binary character set become Binary.
FieldType fieldType(const MYSQL_FIELD& f) {
    switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_YEAR:
            return FieldType::Integer;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            return FieldType::Decimal;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
            return FieldType::Real;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
            return FieldType::Date;
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_VAR_STRING:
            // charsetnr 63 is binary: BLOB and VARBINARY columns.
            return f.charsetnr == 63 ? FieldType::Binary : FieldType::Text;
        default:
            return FieldType::Text;
    }
}

class MariaDbConnection final : public Connection {
public:
    ~MariaDbConnection() override { close(); }

    core::Result<void> open(const ConnectParams& p) override {
        // Closing first lets open be called again on the same object without leaking the earlier
        // handle.
        close();
        mysql_ = mysql_init(nullptr);
        if (!mysql_) {
            return core::fail(QStringLiteral("Kevés a memória."), {}, CR_OUT_OF_MEMORY);
        }
        // read relies on utf8mb4 when it divides text column lengths by four.
        mysql_optionsv(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        const unsigned timeout = 10;
        mysql_optionsv(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        const QByteArray host = p.host.toUtf8(), user = p.user.toUtf8(),
                         pass = p.password.toUtf8(), sock = p.socket.toUtf8();
        // An empty host with no socket means the local default.
        const char* h = p.socket.isEmpty() ? (host.isEmpty() ? nullptr : host.constData())
                                           : "localhost";
        // No default database is passed, so callers select one afterwards with selectDatabase.
        // When a socket is given, the host is "localhost" so the client library uses the socket.
        if (!mysql_real_connect(mysql_, h, user.constData(), pass.constData(), nullptr,
                                p.port, sock.isEmpty() ? nullptr : sock.constData(), 0)) {
            const int code = static_cast<int>(mysql_errno(mysql_));
            const QString text = QString::fromUtf8(mysql_error(mysql_));
            // The handle is freed and nulled, so isOpen is false after a failed open.
            mysql_close(mysql_);
            mysql_ = nullptr;
            return core::fail(text, text, code);
        }
        return {};
    }

    void close() override {
        if (mysql_) {
            mysql_close(mysql_);
            mysql_ = nullptr;
        }
    }

    bool isOpen() const override { return mysql_ != nullptr; }

    ResultSet execute(const QByteArray& statement) override {
        ResultSet out;
        // A closed connection answers with CR_SERVER_GONE_ERROR, which isConnectionLoss counts as
        // a lost link.
        if (!mysql_) {
            out.setFailure(CR_SERVER_GONE_ERROR, QStringLiteral("Nincs kapcsolat az SQL szerverrel!"));
            return out;
        }
        if (mysql_real_query(mysql_, statement.constData(), statement.size()) != 0) {
            fail(out);
            return out;
        }
        // Rows stream straight into the result's own buffer.
        MYSQL_RES* res = mysql_use_result(mysql_);
        if (!res) {
            // No result handle while the statement has columns means reading the result failed;
            // zero columns marks a statement without rows, such as INSERT or UPDATE.
            if (mysql_field_count(mysql_) != 0) {
                fail(out);
                return out;
            }
            out.setCounts(mysql_insert_id(mysql_), mysql_affected_rows(mysql_));
        } else {
            read(res, out);
            mysql_free_result(res);
            // An error after fetching means the row stream broke midway; a fresh ResultSet is
            // returned so the rows already read are dropped instead of passing as complete.
            if (mysql_errno(mysql_) != 0) {
                ResultSet failed;
                fail(failed);
                return failed;
            }
        }
        // A statement never leaves further results behind; drain any.
        while (mysql_more_results(mysql_) && mysql_next_result(mysql_) == 0) {
            if (MYSQL_RES* more = mysql_store_result(mysql_)) {
                mysql_free_result(more);
            }
        }
        return out;
    }

    QByteArray escape(QByteArrayView text) const override {
        // The buffer is 2n+1 bytes: the worst case, where every byte is escaped, plus the
        // terminating zero. The result is then cut to the length the library reports. Without a
        // handle the escaping cannot take the connection's character set into account.
        QByteArray out(text.size() * 2 + 1, Qt::Uninitialized);
        unsigned long n =
            mysql_ ? mysql_real_escape_string(mysql_, out.data(), text.data(), text.size())
                   : mysql_escape_string(out.data(), text.data(), text.size());
        out.truncate(static_cast<qsizetype>(n));
        return out;
    }

    bool ping() override { return mysql_ && mysql_ping(mysql_) == 0; }

    core::Result<QStringList> databases() override {
        ResultSet r = execute("SHOW DATABASES");
        if (r.netErr()) {
            return core::fail(r.error(), r.error(), r.errorCode());
        }
        QStringList names;
        // Rows count from 1 to lastRec, and column 1 holds the database name.
        for (qsizetype i = 1; i <= r.lastRec(); ++i) {
            names.append(r.value(i, 1).toString());
        }
        return names;
    }

    core::Result<void> selectDatabase(const QString& name) override {
        if (!mysql_) {
            return core::fail(QStringLiteral("Nincs kapcsolat az SQL szerverrel!"), {},
                              CR_SERVER_GONE_ERROR);
        }
        if (mysql_select_db(mysql_, name.toUtf8().constData()) != 0) {
            const QString text = QString::fromUtf8(mysql_error(mysql_));
            return core::fail(text, text, static_cast<int>(mysql_errno(mysql_)));
        }
        return {};
    }

    unsigned long threadId() const override { return mysql_ ? mysql_thread_id(mysql_) : 0; }

private:
    void fail(ResultSet& out) {
        out.setFailure(static_cast<int>(mysql_errno(mysql_)), QString::fromUtf8(mysql_error(mysql_)));
    }

    static void read(MYSQL_RES* res, ResultSet& out) {
        const unsigned n = mysql_num_fields(res);
        const MYSQL_FIELD* f = mysql_fetch_fields(res);
        QList<Field> fields;
        fields.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            // At up to 4 bytes per utf8mb4 character, a VARCHAR(50) column reports 200 and is
            // recorded as 50 characters; binary and non-text columns keep their byte length.
            const FieldType type = fieldType(f[i]);
            // Text lengths come in bytes of the connection's character set.
            const unsigned long chars =
                type == FieldType::Text && f[i].charsetnr != 63 ? f[i].length / 4 : f[i].length;
            fields.append(Field{QString::fromUtf8(f[i].name, f[i].name_length), type,
                                static_cast<int>(f[i].decimals), static_cast<int>(chars)});
        }
        out.setFields(std::move(fields));
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            out.appendRow(row, mysql_fetch_lengths(res));
        }
    }

    MYSQL* mysql_ = nullptr;
};

}  // namespace

std::unique_ptr<Connection> createMariaDbConnection() {
    return std::make_unique<MariaDbConnection>();
}

}  // namespace tarvo::db
