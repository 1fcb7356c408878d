/*
 * Sends HTTP requests through libcurl and records each exchange for a log with secrets masked. The
 * constructor runs libcurl's global setup once per process and builds a share handle for cookies,
 * guarded by a mutex through lock callbacks. Each send makes a fresh easy handle attached to that
 * share, so cookies set by earlier answers go back on later requests of the same transport.
 * collect and collectHeader fill the Response during the transfer; the status and cookie list are
 * read back before the handle is freed. formBody and maskSecrets are free helpers for request
 * bodies and log text.
 */
#include "net/http.h"

#include <QRegularExpression>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace tarvo::net {

namespace {

// curl_global_init must run before any handle is made; call_once makes it happen once for every
// transport in the process.
std::once_flag curlInit;

// Masked in every log, even when the constructor gets no secret names; matching ignores case, so
// "cookie:" is masked too.
const QStringList kAlwaysSecret = {QStringLiteral("Authorization"), QStringLiteral("Cookie"),
                                   QStringLiteral("Set-Cookie"), QStringLiteral("Proxy-Authorization")};

// The write callback appends each body chunk; returning size*count tells libcurl every byte was
// taken, and a smaller number would abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// libcurl calls this once per header line, including the status line and the blank line that ends
// the block. Trimming drops the CRLF, and the blank line has no colon, so it is skipped;
// "Content-Type: text/xml" becomes ("Content-Type", "text/xml"). Because of the clear below, only
// the final answer's headers remain.
size_t collectHeader(char* data, size_t size, size_t count, void* target) {
    auto* headers = static_cast<Headers*>(target);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        headers->clear();  // a new answer after a redirect or "100 Continue"
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        headers->append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

// Renders the headers one per line, the shape that the header pattern in maskSecrets matches.
QString headersText(const Headers& headers) {
    QString out;
    for (const auto& [name, value] : headers) {
        out += QString::fromUtf8(name) + QStringLiteral(": ") + QString::fromUtf8(value) + u'\n';
    }
    return out;
}

// Known codes get a fixed Hungarian reason, and any other code gets libcurl's own text. A
// non-empty error buffer is added in parentheses, for example "időtúllépés (detail)".
QString failureText(CURLcode code, const char* detail) {
    QString why;
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: why = QStringLiteral("időtúllépés"); break;
        case CURLE_COULDNT_CONNECT: why = QStringLiteral("a kiszolgáló nem érhető el"); break;
        case CURLE_COULDNT_RESOLVE_HOST: why = QStringLiteral("ismeretlen kiszolgáló"); break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            why = QStringLiteral("a kiszolgáló tanúsítványa nem ellenőrizhető");
            break;
        case CURLE_SSL_CONNECT_ERROR: why = QStringLiteral("a titkosított kapcsolat nem jött létre"); break;
        default: why = QString::fromUtf8(curl_easy_strerror(code));
    }
    const QString more = detail && *detail ? QStringLiteral(" (") + QString::fromUtf8(detail) + u')'
                                           : QString();
    return why + more;
}

}  // namespace

// A linear search that returns the first name equal to the given one, ignoring case. A missing
// header and an empty value both give an empty array.
QByteArray Response::header(const QByteArray& name) const {
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            return v;
        }
    }
    return {};
}

// cookieLock's address is handed to the share's lock callbacks, so it must live as long as the
// share.
struct CurlTransport::State {
    CURLSH* share = nullptr;
    std::mutex cookieLock;
    Logger logger;
    QStringList secrets;
    QStringList cookies;  // as last read from a handle
};

namespace {
// One mutex serves every lock kind, because the share holds only cookies.
void lockShare(CURL*, curl_lock_data, curl_lock_access, void* user) {
    static_cast<std::mutex*>(user)->lock();
}
void unlockShare(CURL*, curl_lock_data, void* user) { static_cast<std::mutex*>(user)->unlock(); }
}  // namespace

CurlTransport::CurlTransport(Logger logger, QStringList secretNames) : state_(new State) {
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    state_->logger = std::move(logger);
    state_->secrets = std::move(secretNames);
    state_->share = curl_share_init();
    curl_share_setopt(state_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(state_->share, CURLSHOPT_LOCKFUNC, lockShare);
    curl_share_setopt(state_->share, CURLSHOPT_UNLOCKFUNC, unlockShare);
    curl_share_setopt(state_->share, CURLSHOPT_USERDATA, &state_->cookieLock);
}

// Each send cleans up its easy handle before returning, so no handle still uses the share here.
CurlTransport::~CurlTransport() { curl_share_cleanup(state_->share); }

QStringList CurlTransport::cookies() const { return state_->cookies; }

core::Result<Response> CurlTransport::send(const Request& request) {
    // Fixed header names are added to the constructor's names on every call.
    const QStringList secrets = state_->secrets + kAlwaysSecret;
    Exchange log;
    log.method = QString::fromLatin1(request.method);
    log.url = maskSecrets(request.url, secrets);
    // Masking a large body costs: only for a log that keeps it.
    if (state_->logger) {
        log.requestText =
            maskSecrets(headersText(request.headers) + u'\n' + QString::fromUtf8(request.body), secrets);
    }

    // Checked after the log fields are filled, so the error log shows the masked URL.
    const QUrl url(request.url);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        log.error = QStringLiteral("hibás cím");
        if (state_->logger) state_->logger(log);
        return core::fail(QStringLiteral("Hibás szolgáltatás cím: ") + log.url);
    }

    CURL* curl = curl_easy_init();
    // This failure returns without calling the logger.
    if (!curl) {
        return core::fail(QStringLiteral("A HTTP kapcsolat nem hozható létre."));
    }
    const QByteArray urlBytes = request.url.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();
    Response response;
    // Zeroed so that failureText sees an empty detail when libcurl writes none.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headerList = nullptr;
    for (const auto& [name, value] : request.headers) {
        headerList = curl_slist_append(headerList, (name + ": " + value).constData());
    }
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_SHARE, state_->share);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing from disk
    // Keeps libcurl from using signals for its timeouts, which matters when sends run on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    }
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);
    // Every non-GET method sends the body, even an empty one. The explicit size keeps libcurl from
    // measuring the body with strlen, which would stop at a zero byte.
    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    // Blocks until an answer arrives or a timeout expires.
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    // Read even on failure; it stays 0 when no answer came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist* cookieList = nullptr;
    // Lists every cookie in the share, not only this exchange's, one Netscape line each; fields 5
    // and 6 are the name and value.
    curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &cookieList);
    QStringList cookies;
    for (curl_slist* c = cookieList; c; c = c->next) {
        // Netscape format: the last two tab-separated fields are name, value.
        const QStringList f = QString::fromUtf8(c->data).split(u'\t');
        if (f.size() >= 7) {
            cookies.append(f[5] + u'=' + f[6]);
        }
    }
    // headerList must stay alive until the transfer ends, which is why it is freed only here.
    curl_slist_free_all(cookieList);
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
    // Replaced after every send, including a failed one.
    state_->cookies = cookies;

    if (code != CURLE_OK) {
        log.error = failureText(code, errorBuffer);
        if (state_->logger) state_->logger(log);
        return core::fail(QStringLiteral("A szolgáltatás nem válaszolt: ") + log.error, log.url,
                          static_cast<int>(code));
    }
    // Any status, 404 and 500 included, is a successful Response; only a missing answer is an
    // error.
    response.status = static_cast<int>(status);
    log.status = response.status;
    if (state_->logger) {
        log.responseText = maskSecrets(
            headersText(response.headers) + u'\n' + QString::fromUtf8(response.body), secrets);
        state_->logger(log);
    }
    return response;
}

// Percent-encodes each name and value and joins the pairs with '&'. For example ("a b", "x&y")
// gives "a%20b=x%26y"; an empty list gives an empty body.
QByteArray formBody(const QList<QPair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty()) {
            out += '&';
        }
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// Applies four patterns for each name, with the name regex-escaped so that a '.' matches only
// itself. For example, "user=x&pass=abc" with "pass" becomes "user=x&pass=***". Requiring a start,
// '?', '&' or whitespace before the name leaves "xpass=1" alone. The XML pattern masks only text
// without child elements, and the JSON pattern masks only string values.
QString maskSecrets(const QString& text, const QStringList& secretNames) {
    QString out = text;
    for (const QString& name : secretNames) {
        const QString n = QRegularExpression::escape(name);
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        // name=value in forms and query strings
        out.replace(QRegularExpression(QStringLiteral("(^|[?&\\s])(%1=)[^&\\s]*").arg(n), ci),
                    QStringLiteral("\\1\\2***"));
        // <prefix:name attr>value</prefix:name>
        out.replace(QRegularExpression(
                        QStringLiteral("(<([A-Za-z0-9_.-]+:)?%1(\\s[^>]*)?>)[^<]*(</)").arg(n), ci),
                    QStringLiteral("\\1***\\4"));
        // Header: value
        out.replace(QRegularExpression(QStringLiteral("(^|\\n)(%1:\\s*)[^\\n]*").arg(n), ci),
                    QStringLiteral("\\1\\2***"));
        // "name": "value"
        out.replace(QRegularExpression(QStringLiteral("(\"%1\"\\s*:\\s*\")[^\"]*(\")").arg(n), ci),
                    QStringLiteral("\\1***\\2"));
    }
    return out;
}

}  // namespace tarvo::net
