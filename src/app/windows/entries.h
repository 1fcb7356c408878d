#pragma once

#include "app/info.h"
#include "app/windows/account_windows.h"
#include "app/windows/main_window.h"
#include "ui/services.h"

namespace tarvo::app {

// The application's own entries from the program's services: the shell's
// (about box, INFO items, help), the users and the password change, and the
// system parameters (behind the administrator re-authentication; a saved
// company name goes into the main window's title). The account context the
// login also uses comes back.
AccountContext registerApplicationEntries(const ui::Services& services, MainWindow& window,
                                          const HostInfo& host);

}  // namespace tarvo::app
