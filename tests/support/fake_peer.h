#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tarvo::test {

// A local HTTP peer for the outside-service clients: it listens on a free
// port of 127.0.0.1 in a thread of its own, answers by the handlers a test
// gives, and records every request it got.
class FakePeer {
public:
    struct Seen {
        QByteArray method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    FakePeer();
    ~FakePeer();
    void post(const QString& path, Handler handler);
    void get(const QString& path, Handler handler);
    // Starts listening; false when no port could be had.
    bool start();
    QString url(const QString& path = QStringLiteral("/")) const;
    QList<Seen> seen() const;

private:
    void record(const httplib::Request& request);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    QList<Seen> seen_;
};

}  // namespace tarvo::test
