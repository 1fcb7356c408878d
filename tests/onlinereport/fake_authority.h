#pragma once

#include "support/fake_peer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>

namespace tarvo::test {

// The tax authority's online invoice service as its published interface
// describes it, on a local port: token exchange, manageInvoice
// (checking the password hash, the request signature, the exchange token
// and every request and invoice data document against the schemas),
// queryTransactionStatus and queryTransactionList.
class FakeAuthority {
public:
    struct User {
        QString login = QStringLiteral("tarvotech");
        QString password = QStringLiteral("Jelszo123");
        QString signKey = QStringLiteral("ce-8f5e-215119fa7dd621DLMRHRLH2S");
        QByteArray exchangeKey = "a1b2c3d4e5f6g7h8";
        QString taxNumber = QStringLiteral("12345678");
    };
    struct Item {
        QString operation;
        QString number;
        QByteArray xml;
        QStringList abortMessages;  // set when the data are refused
    };
    struct Transaction {
        QString id;
        QString requestId;
        QDateTime insDate;
        QList<Item> items;
        int statusQueries = 0;
    };
    // How manageInvoice behaves for the next requests.
    enum class Manage {
        Answer,           // records and answers
        RecordThenStall,  // records, then answers after the client gave up
        FailWith500,      // answers 500 without recording
    };

    FakeAuthority();
    bool start();
    QString url() const;  // the service root

    User user;
    // Invoice numbers refused with a business message.
    QSet<QString> refuse;
    // Status queries answered PROCESSING before the verdict.
    int processingPolls = 1;
    int stallMs = 1500;
    bool checkSchemas = true;
    int schemaEvery = 1;                  // the benchmark checks a sample of the requests only
    std::atomic<bool> listDown{false};    // queryTransactionList answers 500
    void setManage(QList<Manage> modes);  // one per coming request; then Answer

    // What the authority holds and saw.
    QList<Transaction> transactions() const;
    int requests(const QString& operation) const;
    // Every way a request was refused, in order ("INVALID_REQUEST_SIGNATURE").
    QStringList refusals() const;
    // Every invoice number the authority received, once per reception.
    QStringList receivedNumbers() const;

private:
    QByteArray answer(const QString& root, const QString& requestId, const QString& body) const;
    QByteArray error(const QString& code, const QString& message) const;
    // Checks the user block; the error code when wrong.
    QString checkUser(const QByteArray& body, const QStringList& signedItems) const;
    // Answers 400 with the authority's error document.
    void answerError(httplib::Response& rs, const QString& code, const QString& message) const;
    // A request with nothing signed beyond the user block: refused when that
    // block is wrong.
    bool refusedUser(const QByteArray& body, httplib::Response& rs) const;

    FakePeer peer_;
    mutable std::mutex mutex_;
    QList<Manage> modes_;
    QList<Transaction> transactions_;
    QSet<QByteArray> tokens_;
    QStringList refusals_;
    std::atomic<int> counter_{0};
    std::atomic<int> manageRequests_{0};
};

// The schema errors of several documents at once (one xmllint run): the
// documents' positions that fail, with xmllint's text.
QHash<int, QString> schemaErrorsOf(const QList<QByteArray>& documents);

}  // namespace tarvo::test
