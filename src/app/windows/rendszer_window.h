#pragma once

#include "app/rendszer.h"
#include "app/session.h"
#include "core/prompter.h"
#include "db/database.h"
#include "ui/entry_registry.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLineEdit;
class QStatusBar;
class QTableWidget;

namespace tarvo::app {

// Rendszer: the parameter editor of one group (1 or 2).
class RendszerWindow : public QDialog {
    Q_OBJECT
public:
    RendszerWindow(int group, const Session& session, db::Database& db, core::Prompter& prompter,
                   QWidget* parent = nullptr);

    void fill();
    // RENDSZER_UJ: the row editor, new or for the selected row.
    void RENDSZER_UJ(bool edit);
    void RENDSZER_TOROL();

    // The row editor opens through this, so tests can answer it.
    std::function<int(QDialog&)> execDialog = [](QDialog& d) {
        return d.exec();
    };

private:
    int group_;
    db::Database& db_;
    core::Prompter& prompter_;
    QTableWidget* grid_;
    QList<Parameter> rows_;
};

// WRend: one parameter row, new or changed.
class ParameterDialog : public QDialog {
    Q_OBJECT
public:
    ParameterDialog(int group, std::optional<Parameter> row, db::Database& db,
                    core::Prompter& prompter, QWidget* parent = nullptr);
    // RMENT: checks and saves; closes on success.
    void RMENT();

private:
    int group_;
    std::optional<qint64> id_;
    db::Database& db_;
    core::Prompter& prompter_;
    QLineEdit* name_;
    QLineEdit* value_;
    QLineEdit* description_;
};

// InfoCegAdatok: the information texts, read-only.
class InfoCegAdatokWindow : public QDialog {
    Q_OBJECT
public:
    InfoCegAdatokWindow(db::Database& db, core::Prompter& prompter, QWidget* parent = nullptr);
    void showRow(int row);

private:
    core::Prompter& prompter_;
    QTableWidget* grid_;
};

struct ParameterEntryHooks {
    // The administrator re-authentication; true when it succeeded.
    std::function<bool()> reauthenticate;
    // Runs after the editor has closed and the company data were reloaded.
    std::function<void()> companyChanged;
};

// RENDSZER: logs the opening, re-authenticates and opens the editor of group
// "1" or "2"; anything else (the credentials above all) opens nothing.
// Afterwards the company data are read again.
void RENDSZER(const QString& group, Session& session, db::Database& db, core::Prompter& prompter,
              const ParameterEntryHooks& hooks, QWidget* parent);

// "RENDSZERADATOKSUDO" (argument the group) and "CEGINFO".
void registerParameterEntries(ui::EntryRegistry& entries, Session& session, db::Database& db,
                              core::Prompter& prompter, ParameterEntryHooks hooks);

}  // namespace tarvo::app
