#pragma once

#include "app/accounts.h"
#include "app/session.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "db/database.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QButtonGroup;
class QTableWidget;

namespace tarvo::app {

// Everything the account windows need, passed as one.
struct AccountContext {
    Session& session;
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    QString thisComputer;
};

// JelszoForm: the logged-in user's password change.
class PasswordChangeWindow : public QDialog {
    Q_OBJECT
public:
    PasswordChangeWindow(AccountContext context, QWidget* parent = nullptr);
    void ONCLICK_OK();

private:
    AccountContext c_;
    QLineEdit* old_;
    QLineEdit* new1_;
    QLineEdit* new2_;
};
void JELSZOCSERE(AccountContext context, QWidget* parent);

// SudoPassword: the administrator types the password again.
class SudoWindow : public QDialog {
    Q_OBJECT
public:
    SudoWindow(AccountContext context, QWidget* parent = nullptr);
    void ONCLICK_MEHET();

private:
    AccountContext c_;
    QLineEdit* password_;
};
// GETPASSWDFORSUDO: sets LSUDO on success.
void GETPASSWDFORSUDO(AccountContext context, QWidget* parent);

// Form_Jog: one radio row per right.
class RightsEditor : public QDialog {
    Q_OBJECT
public:
    RightsEditor(const QString& rights, const Session& session, QWidget* parent = nullptr);
    QString JOGMENT() const;

private:
    QList<QButtonGroup*> groups_;
};
// JOGFELVISZ: the new rights text, or the given one when cancelled.
QString JOGFELVISZ(const QString& rights, const Session& session, QWidget* parent);

// Form1: a new user or a change of one.
class UserFormWindow : public QDialog {
    Q_OBJECT
public:
    UserFormWindow(AccountContext context, const UserRow* row, QWidget* parent = nullptr);
    void ONCLICK_OK();
    void ONCLICK_JOGOK();
    void ONCLICK_BELEPHET();
    QLineEdit* field(const char* name) const;

private:
    AccountContext c_;
    int id_ = 0;
    QCheckBox* enabled_;
    QCheckBox* admin_;
};

// Form_Users: the user maintenance grid.
class UsersWindow : public QDialog {
    Q_OBJECT
public:
    UsersWindow(AccountContext context, QWidget* parent = nullptr);
    void fill(int selectId = 0);
    void ONDBLCLICK_GRID(int row, int column);
    QTableWidget* grid() const { return grid_; }
    const QList<UserRow>& rows() const { return rows_; }
    // Opens a form; tests replace it to script the form.
    std::function<void(const UserRow*)> openForm;

private:
    AccountContext c_;
    QTableWidget* grid_;
    QList<UserRow> rows_;
};
// USERS: re-authentication for administrators, the event, the window.
void USERS(AccountContext context, QWidget* parent);

}  // namespace tarvo::app
