/*
 * Builds the XML requests sent to the tax authority's invoice service and reads its answers. Each
 * builder joins opening(), the header, user and software block from common() with a signature from
 * the crypto helpers, and its own body, and returns UTF-8 bytes. Each parser first runs the reply
 * through answer(), which turns any funcCode other than OK into an Error before a field is read.
 * Settings are loaded from and stored to the NavOnline group of an ini file, and missing() decides
 * whether a request can be built at all. One RequestHead feeds both the header text and the
 * signature, so the two always agree.
 */
#include "onlinereport/api.h"

#include "net/xml.h"

#include <atomic>

namespace tarvo::onlinereport {

namespace {

using net::xmlEscape;

// The ini group that fromIni() and store() both enter, so every setting key below lives under it.
const QString kGroup = QStringLiteral("NavOnline");

// Every free-text value put into the XML goes through this. Hex signatures and fixed literals are
// appended without it.
QString esc(const QString& text) {
    return xmlEscape(text);
}

// Returns only the declaration and the root's opening tag with its default and common namespaces.
// Each caller must append the matching closing tag itself.
QString opening(const char* root) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + QLatin1String(root) +
           QStringLiteral(
               " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" "
               "xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\">");
}

// The header, user and software blocks every request starts with.
QString common(const Settings& s, const RequestHead& head, const QString& signature) {
    QString x;
    // The header carries the same requestId and timestamp that the signature was computed from.
    // requestVersion and headerVersion are fixed here.
    x += QStringLiteral("<common:header><common:requestId>") + esc(head.requestId) +
         QStringLiteral("</common:requestId><common:timestamp>") + timestampText(head.timestamp) +
         QStringLiteral(
             "</common:timestamp><common:requestVersion>3.0</common:requestVersion>"
             "<common:headerVersion>1.0</common:headerVersion></common:header>");
    // The stored password hash is sent as it is, and only the first eight characters of the tax
    // number go out, the same prefix that missing() checks.
    x += QStringLiteral("<common:user><common:login>") + esc(s.login) +
         QStringLiteral("</common:login><common:passwordHash cryptoType=\"SHA-512\">") +
         esc(s.passwordHash) + QStringLiteral("</common:passwordHash><common:taxNumber>") +
         esc(s.taxNumber.left(8)) +
         QStringLiteral("</common:taxNumber><common:requestSignature cryptoType=\"SHA3-512\">") +
         signature + QStringLiteral("</common:requestSignature></common:user>");
    // The software block always declares LOCAL_SOFTWARE. Its country code comes from the struct
    // default, because fromIni() never reads it.
    const Software& w = s.software;
    x += QStringLiteral("<software><softwareId>") + esc(w.id) +
         QStringLiteral("</softwareId><softwareName>") + esc(w.name) +
         QStringLiteral(
             "</softwareName><softwareOperation>LOCAL_SOFTWARE</softwareOperation>"
             "<softwareMainVersion>") +
         esc(w.mainVersion) + QStringLiteral("</softwareMainVersion><softwareDevName>") +
         esc(w.devName) + QStringLiteral("</softwareDevName><softwareDevContact>") +
         esc(w.devContact) + QStringLiteral("</softwareDevContact><softwareDevCountryCode>") +
         esc(w.devCountryCode) + QStringLiteral("</softwareDevCountryCode>");
    // The developer's tax number is optional, so the element is left out entirely when it is empty
    // rather than sent blank.
    if (!w.devTaxNumber.isEmpty()) {
        x += QStringLiteral("<softwareDevTaxNumber>") + esc(w.devTaxNumber) +
             QStringLiteral("</softwareDevTaxNumber>");
    }
    // The software element is closed here, so callers append their own body straight after it.
    x += QStringLiteral("</software>");
    return x;
}

// A signature over the id, the timestamp and the key only, with no items. Every request except
// ManageInvoice uses this form.
QString simpleSignature(const Settings& s, const RequestHead& head) {
    return requestSignature(head.requestId, head.timestamp, s.signKey);
}

// The parsed answer, or the authority's refusal as an Error.
core::Result<std::shared_ptr<pugi::xml_document>> answer(const QByteArray& body) {
    // A body that is not well-formed XML becomes an Error whose detail is the parser's own
    // message.
    auto doc = net::parseXml(body);
    if (!doc) {
        return std::unexpected(core::Error{
            QStringLiteral("Az adóhatóság válasza nem értelmezhető."), doc.error().detail, 0});
    }
    // result is looked up by local name, so a prefixed and an unprefixed element both match.
    const pugi::xml_node result = net::findLocal((*doc)->document_element(), "result");
    const QString funcCode = net::localText(result, "funcCode");
    // Any funcCode other than exactly OK counts as a refusal, an empty one included. The detail
    // keeps at most the first 2000 bytes of the raw body for the log.
    if (funcCode != u"OK") {
        const QString code = net::localText(result, "errorCode");
        const QString message = net::localText(result, "message");
        return std::unexpected(
            core::Error{QStringLiteral("Az adóhatóság hibát jelzett: ") + code +
                            (message.isEmpty() ? QString() : QStringLiteral(" – ") + message),
                        QString::fromUtf8(body.left(2000)), 0});
    }
    // Returned only on OK, so the parsers below can read fields without checking the status again.
    return doc;
}

}  // namespace

// Ready means missing() found nothing to report.
bool Settings::ready() const {
    return missing().isEmpty();
}

// Collects every failing check, not just the first, so one message lists them all, joined by
// commas.
QString Settings::missing() const {
    QStringList out;
    if (url.isEmpty()) {
        out << QStringLiteral("a szolgáltatás címe");
    }
    if (login.isEmpty()) {
        out << QStringLiteral("a technikai felhasználó");
    }
    if (passwordHash.isEmpty()) {
        out << QStringLiteral("a jelszó");
    }
    if (signKey.isEmpty()) {
        out << QStringLiteral("az aláírókulcs");
    }
    // Checked in bytes after UTF-8 conversion. It must be exactly 16, the length aes128Ecb()
    // demands.
    if (exchangeKey.size() != 16) {
        out << QStringLiteral("a cserekulcs");
    }
    // A tax number shorter than eight characters fails. Anything longer passes, because only its
    // first eight are sent.
    if (taxNumber.left(8).size() != 8) {
        out << QStringLiteral("a cég adószáma");
    }
    // The software id must be exactly 18 characters long.
    if (software.id.size() != 18) {
        out << QStringLiteral("a szoftverazonosító");
    }
    // An empty string is the ready signal that ready() tests.
    if (out.isEmpty()) {
        return {};
    }
    return QStringLiteral("Hiányzó adatszolgáltatási beállítás: ") +
           out.join(QStringLiteral(", ")) + QStringLiteral(".");
}

// Reads one group of keys. Everything is trimmed except the software and developer texts.
Settings Settings::fromIni(QSettings& ini) {
    ini.beginGroup(kGroup);
    Settings s;
    s.url = ini.value(QStringLiteral("Url")).toString().trimmed();
    // Every trailing slash is removed, so "…/v3//" becomes "…/v3" and paths can be appended with a
    // single slash.
    while (s.url.endsWith(u'/')) {
        s.url.chop(1);
    }
    s.login = ini.value(QStringLiteral("Login")).toString().trimmed();
    // Upper-cased to match digestHex(), which writes upper-case hex, whether the hash was typed in
    // or written by store().
    s.passwordHash = ini.value(QStringLiteral("PasswordHash")).toString().trimmed().toUpper();
    s.signKey = ini.value(QStringLiteral("SignKey")).toString().trimmed();
    // Kept as UTF-8 bytes, so a key must be 16 single-byte characters to pass the 16-byte checks.
    s.exchangeKey = ini.value(QStringLiteral("ExchangeKey")).toString().trimmed().toUtf8();
    s.taxNumber = ini.value(QStringLiteral("TaxNumber")).toString().trimmed();
    s.software.id = ini.value(QStringLiteral("SoftwareId")).toString().trimmed();
    // The name and the version fall back to the struct defaults when the key is absent. The other
    // fields become empty.
    s.software.name = ini.value(QStringLiteral("SoftwareName"), s.software.name).toString();
    s.software.mainVersion =
        ini.value(QStringLiteral("SoftwareVersion"), s.software.mainVersion).toString();
    s.software.devName = ini.value(QStringLiteral("DevName")).toString();
    s.software.devContact = ini.value(QStringLiteral("DevContact")).toString();
    s.software.devTaxNumber = ini.value(QStringLiteral("DevTaxNumber")).toString();
    // The group is closed before returning so later reads through the same QSettings are not
    // nested in it.
    ini.endGroup();
    return s;
}

// Writes every field back, including ones the caller did not change, so a round trip through
// fromIni() keeps them all.
void Settings::store(QSettings& ini, const Settings& s, const QString& clearPassword) {
    ini.beginGroup(kGroup);
    ini.setValue(QStringLiteral("Url"), s.url);
    ini.setValue(QStringLiteral("Login"), s.login);
    // An empty clear password keeps the stored hash. A non-empty one replaces it with its hash, so
    // the clear text is never written.
    ini.setValue(QStringLiteral("PasswordHash"), clearPassword.isEmpty()
                                                     ? s.passwordHash
                                                     : onlinereport::passwordHash(clearPassword));
    ini.setValue(QStringLiteral("SignKey"), s.signKey);
    ini.setValue(QStringLiteral("ExchangeKey"), QString::fromUtf8(s.exchangeKey));
    ini.setValue(QStringLiteral("TaxNumber"), s.taxNumber);
    ini.setValue(QStringLiteral("SoftwareId"), s.software.id);
    ini.setValue(QStringLiteral("SoftwareName"), s.software.name);
    ini.setValue(QStringLiteral("SoftwareVersion"), s.software.mainVersion);
    ini.setValue(QStringLiteral("DevName"), s.software.devName);
    ini.setValue(QStringLiteral("DevContact"), s.software.devContact);
    ini.setValue(QStringLiteral("DevTaxNumber"), s.software.devTaxNumber);
    ini.endGroup();
    // Flushed at once so a caller can check ini.status() for a write failure straight after.
    ini.sync();
}

// These are element names, not values. The transport masks whatever text appears inside them.
QStringList secretNames() {
    return {QStringLiteral("passwordHash"), QStringLiteral("requestSignature"),
            QStringLiteral("exchangeToken"), QStringLiteral("encodedExchangeToken")};
}

QString newRequestId(const QDateTime& now) {
    // Shared by every thread that calls this. fetch_add hands out each number once.
    static std::atomic<int> counter{0};
    // Only the last three digits are kept. The 1001st call gets 1000 % 1000 = 0 and prints "000",
    // so ids repeat only when over a thousand share one millisecond.
    const int n = counter.fetch_add(1) % 1000;
    // A three-letter prefix, 17 digits of UTC time to the millisecond and the three-digit counter
    // make 23 characters.
    return QStringLiteral("TRV") + now.toUTC().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
           QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Converted to UTC first, so the Z suffix is true whatever zone the QDateTime carries.
QString timestampText(const QDateTime& when) {
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Carries only the common block, signed without items.
QByteArray tokenExchangeRequest(const Settings& s, const RequestHead& head) {
    return (opening("TokenExchangeRequest") + common(s, head, simpleSignature(s, head)) +
            QStringLiteral("</TokenExchangeRequest>"))
        .toUtf8();
}

// The invoice data goes in as Base64, and each item's signature part is computed from those exact
// Base64 bytes.
QByteArray manageInvoiceRequest(const Settings& s, const RequestHead& head,
                                const QByteArray& exchangeToken, const QList<InvoiceItem>& items) {
    // Built as bytes: a hundred invoices' Base64 is most of the request.
    QList<SignedItem> signedItems;
    // signedItems and operations are filled in the same loop, so signature order and index order
    // always match.
    signedItems.reserve(items.size());
    QByteArray operations;
    qsizetype size = 0;
    for (const InvoiceItem& item : items) {
        // Base64 grows data by four thirds, so a 3000-byte invoice gets 4000 bytes plus 128 for
        // its tags, 4128 reserved.
        size += item.xml.size() * 4 / 3 + 128;
    }
    operations.reserve(size);
    int index = 0;
    for (const InvoiceItem& item : items) {
        // The same Base64 bytes go both into the signature list and into invoiceData. Encoding
        // them twice could never differ, but this keeps one copy.
        const QByteArray data = item.xml.toBase64();
        signedItems.append({item.operation, data});
        // Indexes start at 1 and follow item order. The operation text is written as Latin-1 and
        // is not escaped.
        operations.append("<invoiceOperation><index>")
            .append(QByteArray::number(++index))
            .append("</index><invoiceOperation>")
            .append(item.operation.toLatin1())
            .append("</invoiceOperation><invoiceData>")
            .append(data)
            .append("</invoiceData></invoiceOperation>");
    }
    // Computed only after every item is encoded, because the signature hashes each operation with
    // its data.
    const QString signature =
        requestSignature(head.requestId, head.timestamp, s.signKey, signedItems);
    // Only the small text part goes through QString. The large operations buffer is appended as
    // raw bytes afterwards.
    QByteArray out = (opening("ManageInvoiceRequest") + common(s, head, signature) +
                      QStringLiteral("<exchangeToken>") + esc(QString::fromUtf8(exchangeToken)) +
                      QStringLiteral("</exchangeToken><invoiceOperations><compressedContent>false"
                                     "</compressedContent>"))
                         .toUtf8();
    // Reserved so the one append of the operations does not reallocate.
    out.reserve(out.size() + operations.size() + 64);
    out.append(operations).append("</invoiceOperations></ManageInvoiceRequest>");
    return out;
}

// The flag asks the authority to send back each item's original request, which
// parseTransactionStatus() reads invoice numbers from.
QByteArray queryTransactionStatusRequest(const Settings& s, const RequestHead& head,
                                         const QString& transactionId, bool returnOriginalRequest) {
    return (opening("QueryTransactionStatusRequest") + common(s, head, simpleSignature(s, head)) +
            QStringLiteral("<transactionId>") + esc(transactionId) +
            QStringLiteral("</transactionId>") + QStringLiteral("<returnOriginalRequest>") +
            (returnOriginalRequest ? QStringLiteral("true") : QStringLiteral("false")) +
            QStringLiteral("</returnOriginalRequest></QueryTransactionStatusRequest>"))
        .toUtf8();
}

// Lists transactions whose insertion time lies between from and to, one page at a time, with both
// bounds written as UTC.
QByteArray queryTransactionListRequest(const Settings& s, const RequestHead& head, int page,
                                       const QDateTime& from, const QDateTime& to) {
    return (opening("QueryTransactionListRequest") + common(s, head, simpleSignature(s, head)) +
            QStringLiteral("<page>") + QString::number(page) +
            QStringLiteral("</page><insDate><dateTimeFrom>") + timestampText(from) +
            QStringLiteral("</dateTimeFrom><dateTimeTo>") + timestampText(to) +
            QStringLiteral("</dateTimeTo></insDate></QueryTransactionListRequest>"))
        .toUtf8();
}

// The token is returned still encoded, as Latin-1 bytes. Nothing here decodes it.
core::Result<QByteArray> parseTokenExchange(const QByteArray& body) {
    const auto doc = answer(body);
    if (!doc) {
        return std::unexpected(doc.error());
    }
    // Read by local name under the document element. An empty or absent token is an Error even on
    // an OK answer.
    const QString token = net::localText((*doc)->document_element(), "encodedExchangeToken");
    if (token.isEmpty()) {
        return core::fail(QStringLiteral("Az adóhatóság nem adott tokent."));
    }
    return token.toLatin1();
}

// An OK answer without a transactionId is still treated as a failure, because later status queries
// need the id.
core::Result<QString> parseManageInvoice(const QByteArray& body) {
    const auto doc = answer(body);
    if (!doc) {
        return std::unexpected(doc.error());
    }
    const QString id = net::localText((*doc)->document_element(), "transactionId");
    if (id.isEmpty()) {
        return core::fail(QStringLiteral("Az adóhatóság nem adott tranzakcióazonosítót."));
    }
    return id;
}

// One ItemStatus per processingResult, in document order.
core::Result<QList<ItemStatus>> parseTransactionStatus(const QByteArray& body) {
    const auto doc = answer(body);
    if (!doc) {
        return std::unexpected(doc.error());
    }
    QList<ItemStatus> out;
    // Children are matched by the part after the last colon, so namespaced and plain names both
    // count. Any other element is skipped.
    const pugi::xml_node results = net::findLocal((*doc)->document_element(), "processingResults");
    for (const pugi::xml_node& node : results.children()) {
        if (QString::fromUtf8(node.name()).section(u':', -1) != u"processingResult") {
            continue;
        }
        ItemStatus st;
        st.index = net::localText(node, "index").toInt();
        st.status = net::localText(node, "invoiceStatus");
        // Each technical or business validation element adds one line, for example "ERROR
        // SOME_CODE: text", or "ERROR SOME_CODE" when its message is empty.
        for (const pugi::xml_node& m : node.children()) {
            const QString name = QString::fromUtf8(m.name()).section(u':', -1);
            if (name == u"technicalValidationMessages" || name == u"businessValidationMessages") {
                const QString code = net::localText(m, "validationErrorCode");
                const QString text = net::localText(m, "message");
                st.messages.append(net::localText(m, "validationResultCode") + QLatin1Char(' ') +
                                   code +
                                   (text.isEmpty() ? QString() : QStringLiteral(": ") + text));
            }
        }
        // Present only when the query asked for the original request.
        const QString original = net::localText(node, "originalRequest");
        if (!original.isEmpty()) {
            const QByteArray xml = QByteArray::fromBase64(original.toLatin1());
            // The Base64 text is decoded and parsed. If either step fails, invoiceNumber just
            // stays empty and the item is still reported.
            if (auto data = net::parseXml(xml)) {
                st.invoiceNumber = net::localText((*data)->document_element(), "invoiceNumber");
            }
        }
        out.append(st);
    }
    return out;
}

// Reads the paging numbers and every transaction element under transactionListResult.
core::Result<TransactionPage> parseTransactionList(const QByteArray& body) {
    const auto doc = answer(body);
    if (!doc) {
        return std::unexpected(doc.error());
    }
    TransactionPage page;
    const pugi::xml_node result =
        net::findLocal((*doc)->document_element(), "transactionListResult");
    // Both page numbers are clamped to at least 1, so a missing or zero value, which toInt() gives
    // as 0, reads as page 1.
    page.currentPage = std::max(1, net::localText(result, "currentPage").toInt());
    page.availablePage = std::max(1, net::localText(result, "availablePage").toInt());
    for (const pugi::xml_node& node : result.children()) {
        if (QString::fromUtf8(node.name()).section(u':', -1) != u"transaction") {
            continue;
        }
        TransactionEntry t;
        t.transactionId = net::localText(node, "transactionId");
        t.status = net::localText(node, "requestStatus");
        t.itemCount = net::localText(node, "itemCount").toInt();
        // Only the exact text "true" sets the flag. Anything else, an empty value included, leaves
        // it false.
        t.technicalAnnulment = net::localText(node, "technicalAnnulment") == u"true";
        page.transactions.append(t);
    }
    return page;
}

}  // namespace tarvo::onlinereport
