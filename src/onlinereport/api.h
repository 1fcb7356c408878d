#pragma once

#include "core/result.h"
#include "onlinereport/crypto.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSettings>
#include <QString>
#include <optional>

namespace tarvo::onlinereport {

// The program as the authority registers it (the software block).
struct Software {
    QString id;  // 18 characters
    QString name = QStringLiteral("Tarvo");
    QString mainVersion = QStringLiteral("3.8.6");
    QString devName, devContact, devTaxNumber;
    QString devCountryCode = QStringLiteral("HU");
};

// The sending machine's installation settings (Tarvo.Ini, section
// NavOnline). The password is kept only as its SHA-512 hash; the keys are
// installation secrets, never shown or logged.
struct Settings {
    QString url;  // the service root, ".../invoiceService/v3"
    QString login;
    QString passwordHash;
    QString signKey;
    QByteArray exchangeKey;
    QString taxNumber;  // the company's, its first eight digits are sent
    Software software;

    // Complete enough to send.
    bool ready() const;
    // What is missing, in the clerk's words; empty when ready.
    QString missing() const;
    static Settings fromIni(QSettings& ini);
    // Writes the settings; a clear password is hashed first, never stored.
    static void store(QSettings& ini, const Settings& settings, const QString& clearPassword = {});
};

// The element names the transport's log must mask.
QStringList secretNames();

// One request's identity: its id (unique per user) and UTC time.
struct RequestHead {
    QString requestId;
    QDateTime timestamp;
};
// A fresh request id: "TRV", the time to the millisecond and a counter.
QString newRequestId(const QDateTime& now);

QByteArray tokenExchangeRequest(const Settings& s, const RequestHead& head);
struct InvoiceItem {
    QString operation;
    QByteArray xml;  // the InvoiceData document; sent as Base64
};
QByteArray manageInvoiceRequest(const Settings& s, const RequestHead& head,
                                const QByteArray& exchangeToken, const QList<InvoiceItem>& items);
QByteArray queryTransactionStatusRequest(const Settings& s, const RequestHead& head,
                                         const QString& transactionId, bool returnOriginalRequest);
QByteArray queryTransactionListRequest(const Settings& s, const RequestHead& head, int page,
                                       const QDateTime& from, const QDateTime& to);

// The authority's answers. An answer that says ERROR (or a
// GeneralErrorResponse) is an Error with the authority's code and message.
core::Result<QByteArray> parseTokenExchange(const QByteArray& body);  // the encoded token
core::Result<QString> parseManageInvoice(const QByteArray& body);     // the transaction id

struct ItemStatus {
    int index = 0;
    QString status;         // RECEIVED, PROCESSING, SAVED, DONE, ABORTED
    QStringList messages;   // "ERROR/WARN code: message" each
    QString invoiceNumber;  // from the original request, when asked for
};
core::Result<QList<ItemStatus>> parseTransactionStatus(const QByteArray& body);

struct TransactionEntry {
    QString transactionId;
    QString status;
    int itemCount = 0;
    bool technicalAnnulment = false;
};
struct TransactionPage {
    int currentPage = 1;
    int availablePage = 1;
    QList<TransactionEntry> transactions;
};
core::Result<TransactionPage> parseTransactionList(const QByteArray& body);

// The UTC timestamp of the header: yyyy-MM-ddTHH:mm:ss.zzzZ.
QString timestampText(const QDateTime& when);

}  // namespace tarvo::onlinereport
