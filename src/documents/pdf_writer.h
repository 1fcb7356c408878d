#pragma once

#include "core/result.h"
#include "documents/document.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace tarvo::documents {

// A PDF of the document with the base fonts in ISO 8859-2, every stream
// compressed, opening with the outline panel, and the document information.
core::Result<QByteArray> renderPdf(const Document& document);
// The same written to a file (replaced when it exists).
core::Result<void> writePdf(const Document& document, const QString& path);

// A PDF written page by page, for lists too long to keep as one Document:
// each finished page goes in as it is laid out and only the compressed
// page stays behind.
class PdfStream {
public:
    PdfStream(const QString& jobName, Orientation orientation, const DocumentInfo& info);
    ~PdfStream();
    PdfStream(const PdfStream&) = delete;
    PdfStream& operator=(const PdfStream&) = delete;

    core::Result<void> addPage(const Page& page);
    int pageCount() const;
    // Writes the file (replaced when it exists); nothing is left under the
    // name when it fails.
    core::Result<void> save(const QString& path);

private:
    struct State;
    std::unique_ptr<State> state_;
    core::Result<void> opened_;
};

}  // namespace tarvo::documents
