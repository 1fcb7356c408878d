/*
 * Maps each Folder to a native path. A fixed table gives each folder its relative spelling and
 * says whether it sits under the program folder or the data root. resolvePath then walks the
 * components, reusing any existing directory whose name differs only in case. ensure and files
 * build on path, and subscriberFolder adds the padded subscriber id below "subs".
 */
#include "core/data_root.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo::core {

namespace {

// One table row: the folder, whether its base is the program folder (true) or the data root, and
// its path with '/' separators.
struct Place {
    Folder folder;
    bool programFolder;
    const char* path;
};

constexpr Place kPlaces[] = {
    {Folder::Bank, false, "Bank"},
    {Folder::DirectDebit, false, "Ugiro"},
    {Folder::OtpExport, false, "OTP/EXPORT"},
    {Folder::OtpImport, false, "OTP/IMPORT"},
    {Folder::Nav, false, "NAV"},
    {Folder::PdfExport, false, "PDF_EXPORT"},
    {Folder::PdfInvoices, false, "PDF_SZAMLAK"},
    {Folder::PdfOneOff, false, "PDF_SZAMLAK/!_ESETI_NYOMTATAS"},
    {Folder::Subscribers, false, "subs"},
    {Folder::Spool, false, "Spool"},
    {Folder::WorkDirectDebit, true, "Ugiro"},
    {Folder::Import, true, "Import"},
    {Folder::Documents, true, "Dokumentumok"},
    {Folder::Contracts, true, "Szerzodesek"},
    {Folder::System, true, "Rendszer"},
    {Folder::Xml, true, "Xml"},
    {Folder::XmlEmergency, true, "Xml/KSA"},
};

// Linear search of kPlaces; a Folder absent from the table falls back to the first row, Bank.
const Place& place(Folder folder) {
    for (const Place& p : kPlaces) {
        if (p.folder == folder) {
            return p;
        }
    }
    return kPlaces[0];
}

}  // namespace

QString resolvePath(const QString& base, const QString& relative) {
    QString current = QDir::cleanPath(base);
    const QStringList parts =
        QString(relative).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    // Stays true while every component so far was found on disk. Once one is missing, later parts
    // keep their given spelling without listing directories, since nothing can exist below a
    // missing one.
    bool existing = true;
    for (const QString& part : parts) {
        QString chosen = part;
        if (existing) {
            const QDir dir(current);
            if (!dir.exists(part)) {
                // The exact name is absent, so list the directory with hidden entries included and
                // take the first entry equal to the part ignoring case: part "IMPORT" picks
                // "Import".
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
                existing = false;
                for (const QString& e : entries) {
                    if (e.compare(part, Qt::CaseInsensitive) == 0) {
                        chosen = e;
                        existing = true;
                        break;
                    }
                }
            }
        }
        current = QDir(current).filePath(chosen);
    }
    return QDir::toNativeSeparators(current);
}

DataRoot::DataRoot(QString dataRoot, QString programFolder)
    : root_(std::move(dataRoot)), program_(std::move(programFolder)) {}

QString DataRoot::base(Folder folder) const {
    const Place& p = place(folder);
    const QString& start = p.programFolder ? program_ : root_;
    // An empty start, with no root or program folder set, falls back to the process's current
    // directory.
    return resolvePath(start.isEmpty() ? QDir::currentPath() : start, QString::fromLatin1(p.path));
}

QString DataRoot::path(Folder folder) const { return base(folder); }

QString DataRoot::path(Folder folder, const QString& relative) const {
    return resolvePath(base(folder), relative);
}

Result<QString> DataRoot::ensure(Folder folder) const { return ensure(folder, QString()); }

Result<QString> DataRoot::ensure(Folder folder, const QString& relative) const {
    const QString target = relative.isEmpty() ? path(folder) : path(folder, relative);
    const QFileInfo info(target);
    if (info.isDir()) {
        return target;
    }
    // A non-directory already at the target, or a failed mkpath, is an error; only in the first
    // case does the detail say a file is in the way.
    if (info.exists() || !QDir().mkpath(target)) {
        return fail(QStringLiteral("A mappa nem hozható létre: ") + target,
                    info.exists() ? QStringLiteral("egy fájl áll az útjában") : QString());
    }
    return target;
}

QStringList DataRoot::files(Folder folder, const QStringList& patterns) const {
    QDir dir(path(folder));
    dir.setNameFilters(patterns);
    // No CaseSensitive flag: the patterns match any case.
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name);
    QStringList out;
    for (const QString& name : dir.entryList()) {
        // Names are joined back to the folder path, so callers get full paths in name order.
        out.append(dir.filePath(name));
    }
    return out;
}

QString DataRoot::subscriberFolder(core::SubscriberId subscriberId) const {
    return path(Folder::Subscribers, subscriberId.padded());
}

QList<Folder> DataRoot::startupFolders() {
    return {Folder::WorkDirectDebit, Folder::Import, Folder::Documents, Folder::Contracts,
            Folder::System, Folder::Xml, Folder::XmlEmergency};
}

}  // namespace tarvo::core
