#pragma once

#include "app/session.h"
#include "core/prompter.h"

#include <QString>

namespace tarvo::app {

// The argument that runs the start-up steps and ends without a window.
inline constexpr auto kCreateMonthlyPdf = u"CreateMonthlyPdf";

// The lookup lists of the "Rendszer" folder, read in the fixed order; a
// missing file leaves its list empty and tells the user.
void loadLookupLists(Session& session, core::Prompter& prompter);

// The working folders, made where nothing of that name exists yet.
void createWorkingFolders(const QString& folder);

// Start-up up to the main window: variables with their defaults (the
// session as constructed), installation settings, lookup lists, working
// folders. Returns false when the program should end here (the
// "CreateMonthlyPdf" argument).
bool runStartup(Session& session, core::Prompter& prompter, const QString& folder,
                const QString& argument);

}  // namespace tarvo::app
