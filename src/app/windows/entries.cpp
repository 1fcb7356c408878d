/*
 * Registers the application's menu entries with the shared registry and builds the account context
 * that every account entry captures by value.
 */
#include "app/windows/entries.h"

#include "app/windows/rendszer_window.h"

namespace tarvo::app {

AccountContext registerApplicationEntries(const ui::Services& services, MainWindow& window,
                                          const HostInfo& host) {
    Session& session = services.session;
    registerShellEntries(services.entries, session, services.prompter, services.shell, host);
    // The context only holds references, so the session, database, prompter and clock must outlive
    // every registered entry.
    const AccountContext accounts{session, services.db, services.prompter, services.clock,
                                  services.computerName};
    services.entries.add(QStringLiteral("USERS"), [accounts](QWidget* parent, const QString&) {
        USERS(accounts, parent);
    });
    services.entries.add(QStringLiteral("JELSZOCSERE"), [accounts](QWidget* parent, const QString&) {
        JELSZOCSERE(accounts, parent);
    });
    ParameterEntryHooks hooks;
    hooks.reauthenticate = [accounts, &session, &window] {
        // LSUDO is cleared first, so a non-administrator, or an administrator who fails the
        // password window, makes the hook return false.
        session.LSUDO = false;
        if (session.AUSER.admin == 1) {
            GETPASSWDFORSUDO(accounts, &window);
        }
        return session.LSUDO;
    };
    hooks.companyChanged = [&session, &window] {
        // The title is the program name, ten spaces, then the first company name in brackets;
        // value(0) yields an empty name when CEGTOMB is empty.
        window.setWindowTitle(session.PROGNEV + QString(10, QLatin1Char(' ')) + QStringLiteral("[ ") +
                              session.CEGTOMB.value(0) + QStringLiteral(" ]"));
    };
    registerParameterEntries(services.entries, session, services.db, services.prompter, std::move(hooks));
    return accounts;
}

}  // namespace tarvo::app
