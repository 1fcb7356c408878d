/*
 * Exercises the HTTP transport and XML helpers against a local fake peer. A form login's session
 * cookie must be replayed on the next request, and every exchange goes to a log callback with the
 * named secrets masked. A timeout, a refused port, a TLS request to a plain-HTTP peer and a file
 * URL must each come back as an error value rather than a hang. The remaining tests cover the
 * secret masker across form, query, XML, header and JSON shapes, plus XML parse errors, the SOAP
 * envelope and escaping.
 */
#include "net/http.h"
#include "net/xml.h"
#include "support/fake_peer.h"

#include <QTcpServer>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace tarvo;

TEST(Http, PostsAFormKeepsCookiesAndLogsWithSecretsMasked) {
    test::FakePeer peer;
    peer.post(QStringLiteral("/login"), [](const httplib::Request&, httplib::Response& rs) {
        rs.set_header("Set-Cookie", "SESSION=abc123; Path=/");
        rs.set_content("ok", "text/plain");
    });
    peer.post(QStringLiteral("/ticket"), [](const httplib::Request&, httplib::Response& rs) {
        rs.status = 201;
        rs.set_content("<r><soap:Id xmlns:soap=\"x\"> 42 </soap:Id></r>", "text/xml");
    });
    ASSERT_TRUE(peer.start());

    QList<net::Exchange> log;
    // The callback receives each finished exchange. The list names the fields whose values the log
    // must hide. One transport sends both requests, so its cookie jar carries the session from the
    // login to the second call.
    net::CurlTransport http([&log](const net::Exchange& e) { log.append(e); },
                            {QStringLiteral("password"), QStringLiteral("Jelszo")});
    net::Request login;
    login.url = peer.url(QStringLiteral("/login"));
    login.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // formBody percent-encodes names and values, so the space becomes %20 and the ampersand inside
    // the password becomes %26. The body the peer recorded below confirms this.
    login.body = net::formBody({{QStringLiteral("user"), QStringLiteral("kiss anna")},
                                {QStringLiteral("password"), QStringLiteral("Titok&1")}});
    const auto first = http.send(login);
    ASSERT_TRUE(first.has_value()) << first.error().message.toStdString();
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->body, QByteArray("ok"));
    // Only the name=value pair of Set-Cookie is kept; the Path attribute is dropped.
    EXPECT_EQ(http.cookies(), QStringList{QStringLiteral("SESSION=abc123")});

    net::Request ticket;
    ticket.url = peer.url(QStringLiteral("/ticket"));
    // The element name matches the second secret name, so its text must be masked in the log even
    // though it is not a form field.
    ticket.body = "<a><Jelszo>nagyon titkos</Jelszo></a>";
    const auto second = http.send(ticket);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->status, 201);
    const auto doc = net::parseXml(second->body);
    ASSERT_TRUE(doc.has_value());
    // The element carries a soap: prefix and surrounding spaces. localText matches by local name,
    // and the expected value shows the text comes back trimmed.
    EXPECT_EQ(net::localText(**doc, "Id"), QStringLiteral("42"));

    const auto seen = peer.seen();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].body, QByteArray("user=kiss%20anna&password=Titok%261"));
    // The cookie the server set goes back to it.
    EXPECT_EQ(seen[1].header("Cookie"), QByteArray("SESSION=abc123"));

    // There is one log entry per send. The request text ends with the masked body, and the
    // response text has the cookie value replaced, so the session id never reaches the log.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].requestText.endsWith(QStringLiteral("user=kiss%20anna&password=***")))
        << log[0].requestText.toStdString();
    EXPECT_TRUE(log[0].responseText.contains(QStringLiteral("Set-Cookie: ***")));
    EXPECT_FALSE(log[0].responseText.contains(QStringLiteral("abc123")));
    EXPECT_TRUE(log[1].requestText.endsWith(QStringLiteral("<a><Jelszo>***</Jelszo></a>")));
    EXPECT_EQ(log[1].status, 201);
}

// Each failure case must return an error value with a fixed message prefix. The 300 ms timeout
// below must cut off a handler that sleeps 1500 ms.
TEST(Http, NoAnswerIsAClearErrorNeverAHang) {
    // A peer that takes longer than the timeout.
    test::FakePeer slow;
    slow.post(QStringLiteral("/"), [](const httplib::Request&, httplib::Response& rs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        rs.set_content("késő", "text/plain");
    });
    ASSERT_TRUE(slow.start());
    net::CurlTransport http;
    net::Request r;
    r.url = slow.url();
    r.timeoutMs = 300;
    const auto late = http.send(r);
    ASSERT_FALSE(late.has_value());
    EXPECT_TRUE(late.error().message.startsWith(QStringLiteral("A szolgáltatás nem válaszolt: időtúllépés")))
        << late.error().message.toStdString();

    // A port nobody listens on.
    QTcpServer probe;
    // Binding to an ephemeral port and closing it again leaves a port number that nothing listens
    // on, which gives a repeatable connection-refused case.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    r.url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    const auto refused = http.send(r);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message.startsWith(
        QStringLiteral("A szolgáltatás nem válaszolt: a kiszolgáló nem érhető el")));

    // TLS against a peer that speaks plain HTTP fails, it is not downgraded.
    test::FakePeer plain;
    plain.post(QStringLiteral("/"), [](const httplib::Request&, httplib::Response& rs) {
        rs.set_content("nyílt", "text/plain");
    });
    ASSERT_TRUE(plain.start());
    // This is the same kind of peer with the scheme switched to https, and the call must fail
    // instead of falling back to plain HTTP. r still carries the 300 ms timeout, so it is raised
    // here.
    r.url = plain.url().replace(QStringLiteral("http://"), QStringLiteral("https://"));
    r.timeoutMs = 3000;
    EXPECT_FALSE(http.send(r).has_value());

    // A non-HTTP address is refused with an error that quotes the address back.
    r.url = QStringLiteral("file:///etc/passwd");
    const auto file = http.send(r);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().message, QStringLiteral("Hibás szolgáltatás cím: file:///etc/passwd"));
}

// Names match regardless of case (Token matches token) and only as whole field names, so
// mypassword is left alone. Only the value is replaced, while quotes, attributes, separators and
// closing tags stay in place.
TEST(Http, MaskSecretsInEveryShape) {
    const QStringList secrets{QStringLiteral("password"), QStringLiteral("Token")};
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a=1&password=x%20y&b=2", "a=1&password=***&b=2"},
        {"https://h/p?token=abc&x=1", "https://h/p?token=***&x=1"},
        {"<wsse:Password Type=\"t\">pw</wsse:Password>", "<wsse:Password Type=\"t\">***</wsse:Password>"},
        {"X: 1\nToken: secret\nY: 2", "X: 1\nToken: ***\nY: 2"},
        {"{\"password\": \"pw\", \"n\": \"v\"}", "{\"password\": \"***\", \"n\": \"v\"}"},
        {"mypassword=keep", "mypassword=keep"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::maskSecrets(QString::fromUtf8(c.in), secrets), QString::fromUtf8(c.out)) << c.in;
    }
}

// Malformed XML is an error with a fixed message prefix. With false as the second argument, the
// expected envelope has no header element between Envelope and Body, and it is compared byte for
// byte.
TEST(Xml, BrokenAnswersAreErrorsAndEnvelopesAreExact) {
    const auto broken = net::parseXml("<a><b></a>");
    ASSERT_FALSE(broken.has_value());
    EXPECT_TRUE(broken.error().message.startsWith(QStringLiteral("A szolgáltatás válasza nem értelmezhető: ")));
    EXPECT_EQ(net::soapEnvelope("<x/>", false),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><x/>"
                         "</soap:Body></soap:Envelope>"));
    // All five XML special characters are escaped, including the apostrophe.
    EXPECT_EQ(net::xmlEscape(QStringLiteral("a<b & \"c\"'")), QStringLiteral("a&lt;b &amp; &quot;c&quot;&apos;"));
}
