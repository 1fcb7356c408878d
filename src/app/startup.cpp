#include "app/startup.h"

#include "core/lookup_list.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo::app {

void loadLookupLists(Session& s, core::Prompter& prompter) {
    const struct {
        const char* file;
        QStringList* list;
    } lists[] = {
        {"Tipus.dat", &s.TIPUSTOMB},         {"Fizmod.dat", &s.FIZMODTOMB},
        {"Mertekegyseg.dat", &s.MERTEKEGYSEG}, {"Bank.dat", &s.CSOPFIZ},
        {"Panasz.dat", &s.TPANASZ},          {"Panaszkat.dat", &s.TKAT},
        {"CikkCsop.dat", &s.CIKKCSOP},       {"DigitType.dat", &s.DIGITTYPE},
        {"KorlevelModok.dat", &s.KORLEVELMODOK},
    };
    const QDir folder(s.programFolder);
    for (const auto& l : lists) {
        const QString path = folder.filePath(QStringLiteral("Rendszer/") + QLatin1String(l.file));
        auto read = core::readLookupList(path);
        if (read) {
            *l.list = std::move(*read);
        } else {
            l.list->clear();
            prompter.message(read.error().message, {}, core::MessageKind::Stop);
        }
    }
}

void createWorkingFolders(const QString& folder) {
    const QDir base(folder);
    for (const char* name : {"Ugiro", "Import", "Dokumentumok", "Szerzodések", "Rendszer", "Xml",
                             "Xml/KSA"}) {
        const QString path = base.filePath(QString::fromUtf8(name));
        // Anything of that name (even a file) is left alone.
        if (!QFileInfo::exists(path)) {
            base.mkpath(QString::fromUtf8(name));
        }
    }
}

bool runStartup(Session& session, core::Prompter& prompter, const QString& folder,
                const QString& argument) {
    session.programFolder = folder;
    QSettings ini(QDir(folder).filePath(QStringLiteral("Tarvo.Ini")), QSettings::IniFormat);
    session.loadInstallationSettings(ini);
    loadLookupLists(session, prompter);
    createWorkingFolders(folder);
    return argument != kCreateMonthlyPdf;
}

}  // namespace tarvo::app
