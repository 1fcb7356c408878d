#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace tarvo::onlinereport {

// Hex digests in capitals, as the authority compares them.
QString sha512Hex(const QByteArray& data);
QString sha3_512Hex(const QByteArray& data);

// The passwordHash of the technical user: SHA-512 of the password.
inline QString passwordHash(const QString& password) {
    return sha512Hex(password.toUtf8());
}

// One invoice of a manageInvoice request as the signature sees it.
struct SignedItem {
    QString operation;      // CREATE, MODIFY, STORNO
    QByteArray base64Data;  // the invoiceData element's text
};

// The request's UTC timestamp as the signature takes it (yyyyMMddHHmmss).
QString signatureTime(const QDateTime& timestamp);

// requestSignature: SHA3-512 of the request id, the UTC timestamp, the
// signature key and, for manageInvoice, the SHA3-512 of each item's
// operation and data in index order.
QString requestSignature(const QString& requestId, const QDateTime& timestamp,
                         const QString& signKey, const QList<SignedItem>& items = {});

// The exchange token as the authority sends it (Base64 of AES-128-ECB with
// the exchange key) made readable.
core::Result<QByteArray> decodeExchangeToken(const QByteArray& base64Token,
                                             const QByteArray& exchangeKey);
// The reverse, for the fake authority of the tests.
core::Result<QByteArray> encodeExchangeToken(const QByteArray& token,
                                             const QByteArray& exchangeKey);

}  // namespace tarvo::onlinereport
