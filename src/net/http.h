#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tarvo::net {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QByteArray method = "POST";
    QString url;
    Headers headers;
    QByteArray body;
    int connectTimeoutMs = 10000;
    int timeoutMs = 60000;  // the whole exchange
    // Certificates are always checked; a private authority's certificate
    // file may be named for a service that uses one.
    QString caFile;
};

struct Response {
    int status = 0;
    Headers headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const;
};

// One exchange as the logs keep it, secrets masked.
struct Exchange {
    QString method;
    QString url;
    QString requestText;   // headers and body
    int status = 0;
    QString responseText;  // headers and body
    QString error;         // empty when an answer came
};

// Sends requests. Implemented over libcurl; tests talk to local fake peers
// through the same implementation.
class Transport {
public:
    virtual ~Transport() = default;
    // An answer with any status is a Response; no answer (refused, timed
    // out, certificate refused) is an Error with a Hungarian message.
    virtual core::Result<Response> send(const Request& request) = 0;
};

// libcurl with a cookie store of its own (cookies set by a server go back
// to it on later requests of the same transport), TLS peer and host
// verification on, timeouts always set.
class CurlTransport : public Transport {
public:
    using Logger = std::function<void(const Exchange&)>;
    // secretNames: form fields, XML elements and headers whose values the
    // log must never show (passwords, tokens).
    explicit CurlTransport(Logger logger = {}, QStringList secretNames = {});
    ~CurlTransport() override;
    core::Result<Response> send(const Request& request) override;
    // The cookies held now, "name=value" each.
    QStringList cookies() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// An application/x-www-form-urlencoded body of the fields in order.
QByteArray formBody(const QList<QPair<QString, QString>>& fields);

// The text with every value of a secret masked as "***": form fields
// (name=value), XML elements (<name>value</name>, any prefix), headers
// (Name: value) and JSON members ("name":"value"), names in any case.
QString maskSecrets(const QString& text, const QStringList& secretNames);

}  // namespace tarvo::net
