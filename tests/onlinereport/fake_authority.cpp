/*
 * Stands in for the authority's invoice web service during tests: an HTTP peer with POST handlers
 * for token exchange, invoice submission, transaction status and transaction list. Requests are
 * checked for login, tax number and password hash, and submissions also for their request
 * signature. Tokens issued by the exchange handler are single-use and are consumed by a
 * submission. Accepted submissions become Transaction records guarded by mutex_; the status and
 * list handlers read them back, and tests inspect them through transactions(), receivedNumbers()
 * and refusals(). Fields such as user, refuse, checkSchemas, schemaEvery, processingPolls, stallMs
 * and listDown, together with the mode queue from setManage, steer how the handlers answer.
 */
#include "onlinereport/fake_authority.h"

#include "net/xml.h"
#include "onlinereport/crypto.h"
#include "onlinereport/schema_check.h"

#include <httplib.h>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

namespace tarvo::test {

namespace {

// Returns the local part of an element name: the text after the last colon, or the whole name if
// there is none. For example, soap:Id gives Id.
QString nameOf(const pugi::xml_node& node) {
    return QString::fromUtf8(node.name()).section(u':', -1);
}

// Looks at direct children only, matched by local name so request prefixes do not matter. A null
// parent has no children, so it yields an empty list.
QList<pugi::xml_node> childrenNamed(const pugi::xml_node& parent, const char* localName) {
    QList<pugi::xml_node> out;
    for (const pugi::xml_node& n : parent.children()) {
        if (nameOf(n) == QLatin1String(localName)) {
            out.append(n);
        }
    }
    return out;
}

}  // namespace

// Validates all documents with one xmllint run against the schema and maps each document's index
// to its error lines. Files are named d0.xml, d1.xml and so on, and a line belongs to document i
// when it starts with that file's path followed by a colon or " fails". An index absent from the
// result means the document passed. If a file cannot be written, the result holds only that index
// with a fixed message.
QHash<int, QString> schemaErrorsOf(const QList<QByteArray>& documents) {
    QHash<int, QString> out;
    QTemporaryDir dir;
    QStringList arguments{QStringLiteral("--noout"), QStringLiteral("--schema"), navSchema()};
    for (qsizetype i = 0; i < documents.size(); ++i) {
        QFile file(dir.filePath(QStringLiteral("d%1.xml").arg(i)));
        if (!file.open(QIODevice::WriteOnly)) {
            out.insert(static_cast<int>(i), QStringLiteral("no temporary file"));
            return out;
        }
        file.write(documents.at(i));
        arguments.append(file.fileName());
    }
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), arguments);
    // Waits up to two minutes, then reads the per-file verdicts from standard error.
    lint.waitForFinished(120000);
    const QString errors = QString::fromUtf8(lint.readAllStandardError());
    for (const QString& line : errors.split(u'\n')) {
        for (qsizetype i = 0; i < documents.size(); ++i) {
            const QString file = dir.filePath(QStringLiteral("d%1.xml").arg(i));
            if (line.startsWith(file + u':') || line.startsWith(file + QStringLiteral(" fails"))) {
                out[static_cast<int>(i)] += line + u'\n';
            }
        }
    }
    return out;
}

FakeAuthority::FakeAuthority() {
    // Issues a fresh token, records it as valid under the lock, and returns it sealed with the
    // user's exchange key.
    peer_.post(
        QStringLiteral("/invoiceService/v3/tokenExchange"),
        [this](const httplib::Request& rq, httplib::Response& rs) {
            const QByteArray body = QByteArray::fromStdString(rq.body);
            if (refusedUser(body, rs)) {
                return;
            }
            // counter_ is shared with transaction ids, so tokens and ids draw from one increasing
            // sequence.
            const QByteArray token =
                "tok-" + QByteArray::number(++counter_) + "-8f5e215119fa7dd621DLMRHRLH2S";
            {
                std::lock_guard lock(mutex_);
                tokens_.insert(token);
            }
            const auto sealed = onlinereport::encodeExchangeToken(token, user.exchangeKey);
            rs.set_content(
                answer(QStringLiteral("TokenExchangeResponse"), QStringLiteral("x"),
                       QStringLiteral("<encodedExchangeToken>") + QString::fromLatin1(*sealed) +
                           QStringLiteral(
                               "</encodedExchangeToken><tokenValidityFrom>2026-01-01T00:00:00.000Z"
                               "</tokenValidityFrom><tokenValidityTo>2026-01-01T00:05:00.000Z"
                               "</tokenValidityTo>"))
                    .toStdString(),
                "application/xml");
        });

    // Steps run in this order: take the queued mode (so a 500 can be forced even for a bad
    // request), parse the body, check user and signature, consume the token, bound the item count,
    // optionally validate schemas. Only after all of these is a transaction recorded.
    peer_.post(QStringLiteral("/invoiceService/v3/manageInvoice"), [this](
                                                                       const httplib::Request& rq,
                                                                       httplib::Response& rs) {
        // Each submission consumes one queued mode; an empty queue means a normal answer.
        Manage mode = Manage::Answer;
        {
            std::lock_guard lock(mutex_);
            if (!modes_.isEmpty()) {
                mode = modes_.takeFirst();
            }
        }
        if (mode == Manage::FailWith500) {
            rs.status = 500;
            rs.set_content("Internal Server Error", "text/plain");
            return;
        }
        const QByteArray body = QByteArray::fromStdString(rq.body);
        auto doc = net::parseXml(body);
        if (!doc) {
            answerError(rs, QStringLiteral("INVALID_REQUEST"), doc.error().detail);
            return;
        }
        const pugi::xml_node root = (*doc)->document_element();
        const pugi::xml_node operations = net::findLocal(root, "invoiceOperations");
        QList<Item> items;
        QStringList signedItems;
        // Index 0 is the request itself and index i+1 is the decoded invoice of item i; schema
        // errors are mapped back with the same offset below.
        QList<QByteArray> documents{body};
        for (const pugi::xml_node& op : childrenNamed(operations, "invoiceOperation")) {
            Item item;
            item.operation = net::localText(op, "invoiceOperation");
            const QString data = net::localText(op, "invoiceData");
            // Operation and base64 data are collected in pairs, in item order, for the signature
            // check.
            signedItems << item.operation << data;
            item.xml = QByteArray::fromBase64(data.toLatin1());
            // An invoice that does not parse keeps an empty number but is still recorded as an
            // item.
            if (auto d = net::parseXml(item.xml)) {
                item.number = net::localText((*d)->document_element(), "invoiceNumber");
            }
            documents.append(item.xml);
            items.append(item);
        }
        // The token is consumed only after user and signature pass. remove() makes it single-use,
        // so a replayed token gets INVALID_EXCHANGE_TOKEN.
        QString wrong = checkUser(body, signedItems);
        const QByteArray token = net::localText(root, "exchangeToken").toLatin1();
        if (wrong.isEmpty()) {
            std::lock_guard lock(mutex_);
            if (!tokens_.remove(token)) {
                wrong = QStringLiteral("INVALID_EXCHANGE_TOKEN");
            }
        }
        // Only 1 to 100 operations per request are accepted; 0 or 101 gives INVALID_REQUEST.
        if (wrong.isEmpty() && (items.isEmpty() || items.size() > 100)) {
            wrong = QStringLiteral("INVALID_REQUEST");
        }
        // Every request reaching this line is counted, refused or not. So schemaEvery of 3
        // validates requests 0, 3, 6 and so on, and std::max makes a zero or negative setting
        // validate every request.
        const int requestNumber = manageRequests_++;
        if (wrong.isEmpty() && checkSchemas && requestNumber % std::max(1, schemaEvery) == 0) {
            const QHash<int, QString> errors = schemaErrorsOf(documents);
            // A schema error in the request itself refuses the whole call. An error in one invoice
            // only marks that item aborted, with the error text cut to 300 characters.
            if (errors.contains(0)) {
                wrong = QStringLiteral("SCHEMA_VIOLATION");
            }
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (errors.contains(static_cast<int>(i + 1))) {
                    items[i].abortMessages.append(QStringLiteral("ERROR SCHEMA_VIOLATION: ") +
                                                  errors.value(static_cast<int>(i + 1)).left(300));
                }
            }
        }
        // A refusal is recorded in refusals_ and answered with a 400 error that uses the code as
        // its message too; no transaction is stored.
        if (!wrong.isEmpty()) {
            {
                std::lock_guard lock(mutex_);
                refusals_.append(wrong);
            }
            answerError(rs, wrong, wrong);
            return;
        }
        // Numbers listed in refuse get a duplicate-number abort. The request is still accepted,
        // and the item reports ABORTED once its status is queried.
        for (Item& item : items) {
            if (refuse.contains(item.number)) {
                item.abortMessages.append(
                    QStringLiteral("ERROR INVOICE_NUMBER_NOT_UNIQUE: A számla sorszáma már "
                                   "szerepel a rendszerben."));
            }
        }
        Transaction t;
        // The id is the counter zero-padded to six digits between fixed text; for example, counter
        // 7 gives 4Q8F000007TRANS.
        t.id = QStringLiteral("4Q8F%1TRANS").arg(++counter_, 6, 10, QLatin1Char('0'));
        t.requestId = net::localText(root, "requestId");
        t.insDate = QDateTime::currentDateTimeUtc();
        t.items = items;
        {
            std::lock_guard lock(mutex_);
            transactions_.append(t);
        }
        // The transaction is stored before the stall, so a client that times out here can still
        // find it later through the list query.
        if (mode == Manage::RecordThenStall) {
            std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
        }
        rs.set_content(
            answer(QStringLiteral("ManageInvoiceResponse"), t.requestId,
                   QStringLiteral("<transactionId>") + t.id + QStringLiteral("</transactionId>"))
                .toStdString(),
            "application/xml");
    });

    // Answers with one result per item of the transaction whose id matches; an unknown id yields
    // an empty result list.
    peer_.post(
        QStringLiteral("/invoiceService/v3/queryTransactionStatus"),
        [this](const httplib::Request& rq, httplib::Response& rs) {
            const QByteArray body = QByteArray::fromStdString(rq.body);
            if (refusedUser(body, rs)) {
                return;
            }
            auto doc = net::parseXml(body);
            const QString id = net::localText((*doc)->document_element(), "transactionId");
            const bool original =
                net::localText((*doc)->document_element(), "returnOriginalRequest") == u"true";
            QString results;
            {
                std::lock_guard lock(mutex_);
                for (Transaction& t : transactions_) {
                    if (t.id != id) {
                        continue;
                    }
                    // Each status query of a transaction is counted. The first processingPolls
                    // queries report PROCESSING for all items and later ones report DONE or
                    // ABORTED, so with processingPolls 2 the third query is the first final one.
                    const bool processing = t.statusQueries++ < processingPolls;
                    int index = 0;
                    for (const Item& item : t.items) {
                        results += QStringLiteral("<processingResult><index>") +
                                   QString::number(++index) +
                                   QStringLiteral("</index><invoiceStatus>");
                        if (processing) {
                            results += QStringLiteral("PROCESSING</invoiceStatus>");
                        } else if (!item.abortMessages.isEmpty()) {
                            results += QStringLiteral("ABORTED</invoiceStatus>");
                            // Each abort message is split on spaces: the first word is the result
                            // code, the second minus its last character is the error code, and the
                            // rest is the escaped text. For example, "ERROR SCHEMA_VIOLATION: x"
                            // gives ERROR, SCHEMA_VIOLATION and x.
                            for (const QString& m : item.abortMessages) {
                                results +=
                                    QStringLiteral(
                                        "<businessValidationMessages><validationResultCode>") +
                                    m.section(u' ', 0, 0) +
                                    QStringLiteral(
                                        "</validationResultCode>"
                                        "<validationErrorCode>") +
                                    m.section(u' ', 1, 1).chopped(1) +
                                    QStringLiteral(
                                        "</validationErrorCode>"
                                        "<message>") +
                                    net::xmlEscape(m.section(u' ', 2)) +
                                    QStringLiteral("</message></businessValidationMessages>");
                            }
                        } else {
                            results += QStringLiteral("DONE</invoiceStatus>");
                        }
                        results += QStringLiteral(
                            "<compressedContentIndicator>false</compressedContentIndicator>");
                        // When the request asks for originals, each item carries its stored
                        // invoice back base64-encoded.
                        if (original) {
                            results += QStringLiteral("<originalRequest>") +
                                       QString::fromLatin1(item.xml.toBase64()) +
                                       QStringLiteral("</originalRequest>");
                        }
                        results += QStringLiteral("</processingResult>");
                    }
                }
            }
            rs.set_content(
                answer(QStringLiteral("QueryTransactionStatusResponse"), QStringLiteral("x"),
                       QStringLiteral("<processingResults>") + results +
                           QStringLiteral("<originalRequestVersion>3.0</originalRequestVersion>"
                                          "</processingResults>"))
                    .toStdString(),
                "application/xml");
        });

    // listDown forces a 500 before any check. Otherwise every stored transaction is returned in a
    // single page, whatever window the client asked for.
    peer_.post(
        QStringLiteral("/invoiceService/v3/queryTransactionList"),
        [this](const httplib::Request& rq, httplib::Response& rs) {
            if (listDown) {
                rs.status = 500;
                rs.set_content("Internal Server Error", "text/plain");
                return;
            }
            const QByteArray body = QByteArray::fromStdString(rq.body);
            if (refusedUser(body, rs)) {
                return;
            }
            auto doc = net::parseXml(body);
            const QDateTime from = QDateTime::fromString(
                net::localText((*doc)->document_element(), "dateTimeFrom"), Qt::ISODateWithMs);
            const QDateTime to = QDateTime::fromString(
                net::localText((*doc)->document_element(), "dateTimeTo"), Qt::ISODateWithMs);
            QString list;
            {
                std::lock_guard lock(mutex_);
                for (const Transaction& t : transactions_) {
                    // The list is by the authority's time; the client's clock
                    // may differ, so the window is taken loosely here.
                    Q_UNUSED(from);
                    Q_UNUSED(to);
                    list += QStringLiteral("<transaction><insDate>") +
                            t.insDate.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")) +
                            QStringLiteral("</insDate><insCusUser>") + user.login +
                            QStringLiteral("</insCusUser><source>MGM</source><transactionId>") +
                            t.id +
                            QStringLiteral(
                                "</transactionId><requestStatus>FINISHED</"
                                "requestStatus><technicalAnnulment>"
                                "false</technicalAnnulment><originalRequestVersion>3.0"
                                "</originalRequestVersion><itemCount>") +
                            QString::number(t.items.size()) +
                            QStringLiteral("</itemCount></transaction>");
                }
            }
            rs.set_content(
                answer(QStringLiteral("QueryTransactionListResponse"), QStringLiteral("x"),
                       QStringLiteral(
                           "<transactionListResult><currentPage>1</currentPage><availablePage>1"
                           "</availablePage>") +
                           list + QStringLiteral("</transactionListResult>"))
                    .toStdString(),
                "application/xml");
        });
}

bool FakeAuthority::start() {
    return peer_.start();
}

// All service operations live under this base path, and clients are given it as the service
// address.
QString FakeAuthority::url() const {
    return peer_.url(QStringLiteral("/invoiceService/v3"));
}

// Replaces any modes still queued; each later submission takes the next one in order.
void FakeAuthority::setManage(QList<Manage> modes) {
    std::lock_guard lock(mutex_);
    modes_ = std::move(modes);
}

// Returns a copy taken under the lock, so the caller can read it while handlers keep running.
QList<FakeAuthority::Transaction> FakeAuthority::transactions() const {
    std::lock_guard lock(mutex_);
    return transactions_;
}

// Counts requests by path suffix from the peer's record, whether they were answered normally or
// refused.
int FakeAuthority::requests(const QString& operation) const {
    int n = 0;
    for (const FakePeer::Seen& s : peer_.seen()) {
        if (s.path.endsWith(u'/' + operation)) {
            ++n;
        }
    }
    return n;
}

QStringList FakeAuthority::refusals() const {
    std::lock_guard lock(mutex_);
    return refusals_;
}

// Lists the invoice numbers of all stored transactions in arrival order; invoices that did not
// parse contribute empty strings.
QStringList FakeAuthority::receivedNumbers() const {
    QStringList out;
    for (const Transaction& t : transactions()) {
        for (const Item& i : t.items) {
            out.append(i.number);
        }
    }
    return out;
}

// Wraps body in a success response with the given root element, a fixed header and an OK result;
// the requestId is echoed only where the caller passes one.
QByteArray FakeAuthority::answer(const QString& root, const QString& requestId,
                                 const QString& body) const {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + root +
            QStringLiteral(
                " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" "
                "xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\"><common:header>"
                "<common:requestId>") +
            requestId +
            QStringLiteral(
                "</common:requestId><common:timestamp>2026-01-01T00:00:00.000Z</common:timestamp>"
                "<common:requestVersion>3.0</common:requestVersion><common:headerVersion>1.0"
                "</common:headerVersion></common:header><common:result><common:funcCode>OK"
                "</common:funcCode></common:result><software><softwareId>HU00000000NAV00001"
                "</softwareId></software>") +
            body + QStringLiteral("</") + root + QStringLiteral(">"))
        .toUtf8();
}

// All refusals use HTTP 400 with a general error body whose message is XML-escaped.
void FakeAuthority::answerError(httplib::Response& rs, const QString& code,
                                const QString& message) const {
    rs.status = 400;
    rs.set_content(error(code, message).toStdString(), "application/xml");
}

// Checks credentials only, with no signed items. On failure it writes the error reply and returns
// true so the handler can stop at once.
bool FakeAuthority::refusedUser(const QByteArray& body, httplib::Response& rs) const {
    const QString wrong = checkUser(body, {});
    if (!wrong.isEmpty()) {
        answerError(rs, wrong, wrong);
    }
    return !wrong.isEmpty();
}

QByteArray FakeAuthority::error(const QString& code, const QString& message) const {
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GeneralErrorResponse "
                "xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" "
                "xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\"><common:header>"
                "<common:requestId>x</common:requestId></"
                "common:header><common:result><common:funcCode>"
                "ERROR</common:funcCode><common:errorCode>") +
            code + QStringLiteral("</common:errorCode><common:message>") + net::xmlEscape(message) +
            QStringLiteral("</common:message></common:result></GeneralErrorResponse>"))
        .toUtf8();
}

// Returns an empty string when the request passes. Otherwise it returns the first failing code, in
// this order: unparseable body, login or tax number, password hash, signature.
QString FakeAuthority::checkUser(const QByteArray& body, const QStringList& signedItems) const {
    auto doc = net::parseXml(body);
    if (!doc) {
        return QStringLiteral("INVALID_REQUEST");
    }
    const pugi::xml_node root = (*doc)->document_element();
    if (net::localText(root, "login") != user.login ||
        net::localText(root, "taxNumber") != user.taxNumber) {
        return QStringLiteral("INVALID_SECURITY_USER");
    }
    if (net::localText(root, "passwordHash") != onlinereport::passwordHash(user.password)) {
        return QStringLiteral("INVALID_SECURITY_USER");
    }
    const QDateTime timestamp =
        QDateTime::fromString(net::localText(root, "timestamp"), Qt::ISODateWithMs);
    QList<onlinereport::SignedItem> items;
    // signedItems alternates operation and data, so pairs are rebuilt two at a time and a trailing
    // odd entry is ignored.
    for (qsizetype i = 0; i + 1 < signedItems.size(); i += 2) {
        items.append({signedItems.at(i), signedItems.at(i + 1).toLatin1()});
    }
    // The signature is recomputed from the request id, the parsed timestamp, the user's signing
    // key and the items, and must match the one sent exactly.
    const QString expected = onlinereport::requestSignature(net::localText(root, "requestId"),
                                                            timestamp, user.signKey, items);
    if (net::localText(root, "requestSignature") != expected) {
        return QStringLiteral("INVALID_REQUEST_SIGNATURE");
    }
    return {};
}

}  // namespace tarvo::test
