/*
 * Posts a work sheet to the ticketing server the way a browser would. Settings are read fresh on
 * each call, and the base URL must be valid and use https unless it names this machine. A login
 * form is then posted, and the first cookie of its answer is carried to the add-ticket form. Each
 * outcome goes both to the event sink and into the returned result. worksheetBody builds the
 * add-ticket body on its own, so it can be produced without sending anything.
 */
#include "provisioning/ticketing.h"

#include <QUrl>

namespace tarvo::provisioning {

namespace {

const QByteArray kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:66.0) Gecko/20100101 Firefox/66.0";
const QString kNoTls = QStringLiteral("Required SSL - SSL szükséges! A munkalap nincs elküldve!");

QByteArray encode(const QString& text) { return QUrl::toPercentEncoding(text); }

// Only these three literal host names count as loopback; a host name that merely resolves to this
// machine still needs https.
bool isLoopback(const QUrl& url) {
    const QString host = url.host().toLower();
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
}

// The user info is dropped from the URL text, so credentials in the base URL never appear in the
// request URL; CREATE_WORKSHEET sends them in a Basic Authorization header instead.
net::Request post(const QUrl& base, const QString& path, QByteArray body) {
    net::Request r;
    QUrl url = base;
    url.setPath(path);
    url.setUserInfo(QString());
    r.url = url.toString();
    r.connectTimeoutMs = 20000;
    r.headers = {{"User-Agent", kUserAgent},
                 {"Connection", "close"},
                 {"Content-Type", "application/x-www-form-urlencoded"}};
    r.body = std::move(body);
    return r;
}

// The first "name=value" of the cookies the login answer set.
QByteArray firstCookie(const net::Response& response) {
    for (const auto& [name, value] : response.headers) {
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0) {
            // For "sid=abc; Path=/; HttpOnly" this yields "sid=abc". Later Set-Cookie headers are
            // ignored, and with none the Cookie header is sent empty.
            return value.split(';').value(0).trimmed();
        }
    }
    return {};
}

}  // namespace

QByteArray worksheetBody(const Worksheet& sheet) {
    QList<QByteArray> fields{
        "Content-Type=application%2Fx-www-form-urlencoded",
        "new=new",
        "eventsource_id=" + QByteArray::number(kTicketEventSource),
        "ticket_state_id=" + QByteArray::number(kTicketState),
        "dt=",
        "template_id=",
        "owner_id=" + QByteArray::number(kTicketOwner),
        "customer_id=" + encode(sheet.subscriberId.toString()),
        "provlocation_id=" + QByteArray::number(sheet.locationId),
        "queue_id=" + QByteArray::number(sheet.queueId)};
    QList<int> selected;
    if (sheet.services) {
        // Only the first four entries are looked at, and a missing entry reads as empty, so as not
        // selected; for ["1", "0", " x "] the ids 1 and 3 are sent.
        for (int i = 0; i < 4; ++i) {
            const QString flag = sheet.services->value(i).trimmed();
            if (!flag.isEmpty() && flag != u"0") {
                selected.append(i + 1);
            }
        }
    }
    // The bare "services[_ids]=" field precedes the ids only when at least one service is
    // selected; with none, no services field is sent at all.
    if (!selected.isEmpty()) {
        fields.append("services%5B_ids%5D=");
        for (int id : selected) {
            fields.append("services%5B_ids%5D%5B%5D=" + QByteArray::number(id));
        }
    }
    fields.append("story=" + encode(QStringLiteral("<p>") + sheet.story.trimmed() + QStringLiteral("</p>")));
    return fields.join('&');
}

core::Result<void> TicketingClient::CREATE_WORKSHEET(const Worksheet& sheet) {
    // Without a settings provider every setting is empty, so the base URL check below fails and
    // nothing is sent.
    const TicketingSettings settings = settings_ ? settings_() : TicketingSettings{};
    const QUrl base(settings.baseUrl.trimmed());
    if (!base.isValid() || base.host().isEmpty()) {
        event(QStringLiteral("Open NEM OK! -> Can't connect with - oUrl:cServer: ") + settings.baseUrl,
              sheet.subscriberId);
        return core::fail(QStringLiteral("A munkalapkezelő szerver nincs beállítva; a munkalap nincs elküldve."));
    }
    if (base.scheme() != u"https" && !isLoopback(base)) {
        event(kNoTls, sheet.subscriberId);
        return core::fail(kNoTls);
    }
    net::Request login = post(base, QStringLiteral("/ticketing/admin/login"),
                              "email=" + encode(settings.user) + "&password=" + encode(settings.password));
    // The Basic credentials come from the base URL's user info; with none, the header is still
    // sent, encoding just the colon.
    login.headers.append({"Authorization", "Basic " + (base.userName() + u':' + base.password()).toUtf8().toBase64()});
    const auto answered = transport_.send(login);
    // A transport failure stops here, before the ticket form is sent, and is logged as two events.
    if (!answered) {
        event(QStringLiteral("Open NEM OK! -> Can't connect with - oUrl:cServer: ") + base.host(), sheet.subscriberId);
        event(QStringLiteral("Connection not initiated - oHTTP:lastErrorMessage(): ") + answered.error().message,
              sheet.subscriberId);
        return core::fail(QStringLiteral("A munkalapkezelő szerver nem érhető el: ") + answered.error().message);
    }
    net::Request add = post(base, QStringLiteral("/ticketing/admin/tickets/add"), worksheetBody(sheet));
    add.headers.append({"Cookie", firstCookie(*answered)});
    // The server is logged without its user info, so the credentials stay out of the event log.
    event(QStringLiteral("Munkalapkezelő szerver: ") + base.toString(QUrl::RemoveUserInfo), sheet.subscriberId);
    const auto added = transport_.send(add);
    if (!added) {
        event(QStringLiteral("SIKERTELEN munkalap létrehozása: oConAdd:lastErrorMessage(): ") + added.error().message,
              sheet.subscriberId);
        return core::fail(QStringLiteral("A munkalap nem jött létre: ") + added.error().message);
    }
    // Any status below 400, including redirects, counts as a created ticket.
    if (added->status >= 400) {
        // An answer that refuses the form is no ticket.
        event(QStringLiteral("SIKERTELEN munkalap létrehozása: HTTP ") + QString::number(added->status),
              sheet.subscriberId);
        return core::fail(QStringLiteral("A munkalapkezelő elutasította a munkalapot (HTTP ") +
                          QString::number(added->status) + QStringLiteral(")."));
    }
    event(QStringLiteral("Munkalap létrehozva: ") + QString::fromUtf8(add.body), sheet.subscriberId);
    return {};
}

}  // namespace tarvo::provisioning
