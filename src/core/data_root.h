#pragma once

#include "core/subscriber_id.h"

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace tarvo::core {

// The folders the program reads and writes, one spelling each.
enum class Folder {
    // At the data root (the root of the current drive in the original
    // setting: "\Bank\", "\OTP\IMPORT\", ...).
    Bank,             // bank statement files; "Bank/kesz/..." after import
    DirectDebit,      // "Ugiro": direct-debit answers and collection files
    OtpExport,        // mandate files from the bank
    OtpImport,        // collection files for the bank
    Nav,              // the tax authority's audit XML
    PdfExport,        // reports written as PDF
    PdfInvoices,      // the monthly PDF invoice archive
    PdfOneOff,        // single invoices written as PDF
    Subscribers,      // "subs": one folder of scanned documents per subscriber
    Spool,            // scanned campaign forms
    // In the program folder.
    WorkDirectDebit,  // "Ugiro"
    Import,
    Documents,        // "Dokumentumok": contract templates
    Contracts,        // "Szerzodesek": merged contracts
    System,           // "Rendszer": lookup lists, server registry
    Xml,
    XmlEmergency,     // "Xml/KSA"
};

// Maps the folders to native paths. A folder that already exists under
// another case ("BANK", "bank") is used as it is; a new one gets the
// spelling above. File patterns match without regard to case.
class DataRoot {
public:
    DataRoot() = default;
    DataRoot(QString dataRoot, QString programFolder);

    const QString& root() const { return root_; }
    const QString& programFolder() const { return program_; }

    // The folder's native path (it need not exist).
    QString path(Folder folder) const;
    // A path below a folder, given with '/' or '\' separators.
    QString path(Folder folder, const QString& relative) const;
    // The same, made when missing; an error names the folder.
    Result<QString> ensure(Folder folder) const;
    Result<QString> ensure(Folder folder, const QString& relative) const;
    // The files of a folder matching any of the patterns ("*.sta"), any
    // case, sorted by name; full paths.
    QStringList files(Folder folder, const QStringList& patterns) const;

    // A subscriber's document folder: "subs/000123".
    QString subscriberFolder(core::SubscriberId subscriberId) const;
    // The working folders that start-up makes in the program folder.
    static QList<Folder> startupFolders();

private:
    QString base(Folder folder) const;

    QString root_;
    QString program_;
};

// Each path component resolved against what exists, any case: "OTP/IMPORT"
// finds "otp/Import" when that is there.
QString resolvePath(const QString& base, const QString& relative);

}  // namespace tarvo::core
