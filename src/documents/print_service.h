#pragma once

#include "core/result.h"
#include "documents/document.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::documents {

// The installed printers (NYOMTATOVAL): names sorted by their upper-cased
// form, the default printer's name and its 1-based position in the list
// (0 when there is none).
struct PrinterList {
    QStringList names;
    QString defaultName;
    int defaultPosition = 0;
};

// Where printed documents go: the printer dialog and the print preview in
// the program, a recorder in tests. Logic builds a Document and hands it
// over; it never opens a printer itself.
class PrintService {
public:
    virtual ~PrintService() = default;
    virtual PrinterList printers() = 0;
    // The printer the user chose for a job; nothing when cancelled.
    virtual std::optional<QString> choosePrinter(const QString& jobName) = 0;
    // Shows the document in the print preview of the printer, from which
    // the user prints or closes.
    virtual void preview(const Document& document, const QString& printer) = 0;
    // Prints straight to the named printer; a printer that cannot start is
    // a failure with the reason (nothing counts as printed then).
    virtual core::Result<void> print(const Document& document, const QString& printer) {
        (void)document;
        return core::fail(QStringLiteral("A nyomtatás nem indítható a(z) ") + printer + QStringLiteral(" nyomtatón."));
    }
};

}  // namespace tarvo::documents
