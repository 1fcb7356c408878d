/*
 * Builds SOAP request text and reads XML answers. parseXml turns a body into a shared pugixml
 * document, or an error with the parser's reason, its byte offset and the first 500 bytes.
 * findLocal and localText search by local name and ignore namespace prefixes. soapEnvelope wraps
 * prepared XML, and xmlEscape prepares text values for it.
 */
#include "net/xml.h"

#include <cstring>

namespace tarvo::net {

// Nodes taken from the document point into it, so a caller must keep this shared pointer alive
// while using them.
core::Result<std::shared_ptr<pugi::xml_document>> parseXml(const QByteArray& text) {
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result r = doc->load_buffer(text.constData(), static_cast<size_t>(text.size()));
    if (!r) {
        return core::fail(QStringLiteral("A szolgáltatás válasza nem értelmezhető: ") +
                              QString::fromUtf8(r.description()) +
                              QStringLiteral(" (%1. bájt)").arg(r.offset),
                          QString::fromUtf8(text.left(500)));
    }
    return doc;
}

// find_node searches the descendants depth-first and returns the first match in document order.
// strrchr takes the part after the last colon, so "soap:Body" matches "Body"; text and comment
// nodes never match.
pugi::xml_node findLocal(const pugi::xml_node& node, const char* localName) {
    return node.find_node([localName](const pugi::xml_node& n) {
        if (n.type() != pugi::node_element) {
            return false;
        }
        const char* name = n.name();
        const char* colon = std::strrchr(name, ':');
        return std::strcmp(colon ? colon + 1 : name, localName) == 0;
    });
}

// A missing element gives pugixml's empty text, so the result is an empty string.
QString localText(const pugi::xml_node& node, const char* localName) {
    return QString::fromUtf8(findLocal(node, localName).text().get()).trimmed();
}

// bodyXml and headerXml are inserted as they are, so their values must already be escaped with
// xmlEscape. The Header element is left out when headerXml is empty.
QByteArray soapEnvelope(const QByteArray& bodyXml, bool soap12, const QByteArray& headerXml) {
    const QByteArray ns = soap12 ? "http://www.w3.org/2003/05/soap-envelope"
                                 : "http://schemas.xmlsoap.org/soap/envelope/";
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" + ns + "\">";
    if (!headerXml.isEmpty()) {
        out += "<soap:Header>" + headerXml + "</soap:Header>";
    }
    return out + "<soap:Body>" + bodyXml + "</soap:Body></soap:Envelope>";
}

// Escapes both quote characters, so the result fits inside an attribute quoted either way.
QString xmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&': out += QStringLiteral("&amp;"); break;
            case '<': out += QStringLiteral("&lt;"); break;
            case '>': out += QStringLiteral("&gt;"); break;
            case '"': out += QStringLiteral("&quot;"); break;
            case '\'': out += QStringLiteral("&apos;"); break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace tarvo::net
