#pragma once

#include "core/result.h"
#include "documents/document.h"

#include <QByteArray>
#include <QString>

namespace tarvo::documents {

// A PDF of the document with the base fonts in ISO 8859-2, every stream
// compressed, opening with the outline panel, and the document information.
core::Result<QByteArray> renderPdf(const Document& document);
// The same written to a file (replaced when it exists).
core::Result<void> writePdf(const Document& document, const QString& path);

}  // namespace tarvo::documents
