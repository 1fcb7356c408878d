#pragma once

#include "app/session.h"
#include "core/prompter.h"

#include <QString>
#include <QStringList>

namespace tarvo::app {

// The argument that runs the start-up steps and ends without a window.
inline constexpr auto kCreateMonthlyPdf = u"CreateMonthlyPdf";

// The lookup lists of the "Rendszer" folder, read in the fixed order; a
// missing file leaves its list empty and tells the user.
void loadLookupLists(Session& session, core::Prompter& prompter);

// The working folders, made where nothing of that name exists yet. Returns
// the message naming each one that is not a folder afterwards (a file in its
// way, no right to make it).
QStringList createWorkingFolders(const QString& folder);

// The salt of the password hash: 64 lower-case hexadecimal characters, or
// the message that refuses it.
QString checkSalt(const QString& salt);

enum class StartupEnd {
    OpenWindows,  // go on to the main window
    Done,         // "CreateMonthlyPdf": the program ends here, successfully
    Failed,       // refused: the program ends with an error
};

// Start-up up to the main window: variables with their defaults (the
// session as constructed), installation settings, lookup lists, working
// folders. The windowed program refuses a salt that no login could match.
StartupEnd runStartup(Session& session, core::Prompter& prompter, const QString& folder,
                      const QString& argument);

}  // namespace tarvo::app
