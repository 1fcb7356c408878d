/*
 * Runs the start-up steps before the main window: it reads the ini file, lets an environment
 * variable override the data root, loads the lookup lists, creates the working folders and, for a
 * windowed start, checks the salt. The settings are loaded first so that checkSalt sees CSALT from
 * the ini. The monthly-PDF run ends before the salt check, so a bad salt does not stop it.
 */
#include "app/startup.h"

#include "core/data_root.h"

#include "core/lookup_list.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarvo::app {

// Each entry maps a file in the program folder's Rendszer subfolder to a session list. A failed
// read clears that list, shows a stop message and moves on to the next file, so two missing files
// produce two messages.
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

QStringList createWorkingFolders(const QString& folder) {
    QStringList failures;
    const core::DataRoot folders(QString(), folder);
    for (const core::Folder f : core::DataRoot::startupFolders()) {
        // Anything of that name (even a file) is left alone.
        if (const auto made = folders.ensure(f); !made) {
            // The note about a file standing in the way is added only when the error carries a
            // detail; otherwise the message names just the folder.
            failures.append(QStringLiteral("A munkamappa nem hozható létre: ") + folders.path(f) +
                            (made.error().detail.isEmpty() ? QString()
                                                           : QStringLiteral(" (ilyen nevű fájl áll az útjában)")));
        }
    }
    return failures;
}

// Accepts exactly 64 characters from 0–9 and a–f; upper-case hex, surrounding blanks or 63
// characters are all refused. An empty return means the salt was accepted.
QString checkSalt(const QString& salt) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (hex.match(salt).hasMatch()) {
        return {};
    }
    return QStringLiteral("Hibás a Tarvo.Ini [Telepites] CSALT beállítása: 64 kisbetűs hexadecimális "
                          "karakter kell, így egy belépés sem sikerülhetne. A program leáll.");
}

StartupEnd runStartup(Session& session, core::Prompter& prompter, const QString& folder,
                      const QString& argument) {
    session.programFolder = folder;
    QSettings ini(QDir(folder).filePath(QStringLiteral("Tarvo.Ini")), QSettings::IniFormat);
    session.loadInstallationSettings(ini);
    // A non-empty TARVO_DATA_ROOT replaces the data root after the ini has been read; an empty or
    // unset variable leaves it unchanged.
    if (const QString root = qEnvironmentVariable("TARVO_DATA_ROOT"); !root.isEmpty()) {
        session.dataRoot = root;
    }
    loadLookupLists(session, prompter);
    const QStringList failures = createWorkingFolders(folder);
    if (!failures.isEmpty()) {
        prompter.message(failures.join(u'\n'), QStringLiteral("HIBA"), core::MessageKind::Stop);
    }
    // For the monthly-PDF argument, only the folder failures decide between Done and Failed.
    if (argument == kCreateMonthlyPdf) {
        return failures.isEmpty() ? StartupEnd::Done : StartupEnd::Failed;
    }
    // A refused salt is shown to the user and ends start-up, since no stored password hash could
    // be matched.
    if (const QString refused = checkSalt(session.CSALT); !refused.isEmpty()) {
        prompter.message(refused, QStringLiteral("HIBA"), core::MessageKind::Stop);
        return StartupEnd::Failed;
    }
    return StartupEnd::OpenWindows;
}

}  // namespace tarvo::app
