#pragma once

#include "app/server_registry.h"
#include "app/session.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "db/database.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace tarvo::app {

// Login: pick a server of the registry, type name and password.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    LoginWindow(Session& session, db::Database& db, ServerRegistry& registry,
                core::Prompter& prompter, std::function<void(QWidget*)> openRegistryEditor,
                const core::Clock& clock, QWidget* parent = nullptr);

    // Refills the server list (after the registry changed) and selects the first.
    void refreshServers();
    void SZERVERINFO(int position);
    void LOGINSTART();
    const QList<LoggedUser>& userList() const { return userList_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Session& session_;
    db::Database& db_;
    ServerRegistry& registry_;
    core::Prompter& prompter_;
    std::function<void(QWidget*)> openRegistryEditor_;
    const core::Clock& clock_;
    QList<ServerEntry> servers_;
    QList<LoggedUser> userList_;
    QComboBox* serverCombo_;
    QLineEdit* name_;
    QLineEdit* password_;
    QTableWidget* names_;
    bool opened_ = false;
};

// After a successful LOGINSTART: session variable and event, company data,
// the password-age warning and the change that cannot be skipped, the time
// of the login. changePassword opens the change window and returns when it
// closes.
void completeLogin(Session& session, db::Database& db, core::Prompter& prompter,
                   const core::Clock& clock, const std::function<void()>& loadCompanyData,
                   const std::function<void()>& changePassword);

}  // namespace tarvo::app
