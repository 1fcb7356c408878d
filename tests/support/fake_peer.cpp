/*
 * Runs a local HTTP server on cpp-httplib that tests register handlers on. Each request that
 * reaches a registered route is recorded with its method, path, headers and body, and then passed
 * to the handler. Requests are served on a background thread, so the record list is guarded by a
 * mutex. start() binds a free loopback port and launches that thread; the destructor stops the
 * server and joins it.
 */
#include "support/fake_peer.h"

#include <httplib.h>

namespace tarvo::test {

QByteArray FakePeer::Seen::header(const QByteArray& name) const {
    for (const auto& [n, v] : headers) {
        // Names match regardless of case, and the first matching header wins; an absent header
        // gives an empty array.
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            return v;
        }
    }
    return {};
}

FakePeer::FakePeer() : server_(std::make_unique<httplib::Server>()) {}

FakePeer::~FakePeer() {
    server_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void FakePeer::record(const httplib::Request& request) {
    Seen s;
    s.method = QByteArray::fromStdString(request.method);
    s.path = QString::fromStdString(request.path);
    for (const auto& [name, value] : request.headers) {
        s.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    }
    s.body = QByteArray::fromStdString(request.body);
    // Only the append happens under the lock; the request is copied before it.
    std::lock_guard lock(mutex_);
    seen_.append(s);
}

void FakePeer::post(const QString& path, Handler handler) {
    server_->Post(path.toStdString(), [this, handler](const httplib::Request& rq, httplib::Response& rs) {
        record(rq);
        handler(rq, rs);
    });
}

void FakePeer::get(const QString& path, Handler handler) {
    server_->Get(path.toStdString(), [this, handler](const httplib::Request& rq, httplib::Response& rs) {
        record(rq);
        handler(rq, rs);
    });
}

bool FakePeer::start() {
    // bind_to_any_port returns the chosen port, or a value not above zero when binding fails.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        return false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits for the listener for up to about one second (500 × 2 ms), but still returns true if it
    // is not running by then.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

QString FakePeer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

QList<FakePeer::Seen> FakePeer::seen() const {
    // Returns a copy taken under the lock, so callers can iterate it while the server thread keeps
    // recording.
    std::lock_guard lock(mutex_);
    return seen_;
}

}  // namespace tarvo::test
