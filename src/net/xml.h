#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <pugixml.hpp>

namespace tarvo::net {

// A parsed answer; an answer that is not XML is an error naming where it
// broke, never an empty document.
core::Result<std::shared_ptr<pugi::xml_document>> parseXml(const QByteArray& text);

// The first element of that local name anywhere below node, whatever its
// namespace prefix; an empty node when there is none.
pugi::xml_node findLocal(const pugi::xml_node& node, const char* localName);
// Its text, trimmed.
QString localText(const pugi::xml_node& node, const char* localName);

// A SOAP 1.1 or 1.2 envelope around a body (the body's own XML).
QByteArray soapEnvelope(const QByteArray& bodyXml, bool soap12, const QByteArray& headerXml = {});

// Text for an XML element or attribute, with the reserved characters escaped.
QString xmlEscape(const QString& text);

}  // namespace tarvo::net
