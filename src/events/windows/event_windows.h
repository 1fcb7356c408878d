#pragma once

#include "core/clock.h"
#include "core/prompter.h"
#include "db/database.h"
#include "documents/print_service.h"
#include "events/alerts.h"
#include "session/session.h"
#include "ui/navigation.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvo::reports {
class ReportRunBar;
}

namespace tarvo::ui {
struct Services;
}

namespace tarvo::events {

struct EventWindowsContext {
    session::Session& session;
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    documents::PrintService& printing;
    ui::Navigation& navigation;
    // Shows or hides the main window's alert image.
    std::function<void(bool)> setAlertVisible;
    // The administrator re-authentication; true when the user may go on.
    std::function<bool()> reauthenticate;
};

// WinEventsAlert: the events somebody has to deal with.
class WinEventsAlert : public QDialog {
    Q_OBJECT
public:
    WinEventsAlert(EventWindowsContext& context, QWidget* parent = nullptr);

    void GRIDFILL_EVENTALERTS();
    void ONCHANGE_GRIDEVENTS();
    void ONCLICK_EVENTRESOLVED();
    void ONDBCLICK_EVENTGRID();

private:
    const AlertRow* selected() const;

    EventWindowsContext& c_;
    QList<AlertRow> rows_;
    QTableWidget* grid_;
    QLabel* message_;
    QCheckBox* showSolved_;
    QPushButton* solved_;
};

// DatumbeNaplo: period, printer and user of the printed event log.
class DatumbeNaplo : public QDialog {
    Q_OBJECT
public:
    DatumbeNaplo(EventWindowsContext& context, QWidget* parent = nullptr);
    // Fills the printers and the users.
    void load();
    // "Start": the chosen user's events of the period in the preview.
    void start();

private:
    EventWindowsContext& c_;
    QDateEdit *from_, *to_;
    QComboBox* user_;
    reports::ReportRunBar* bar_;
};

// WINEVENTSALERT
void WINEVENTSALERT(EventWindowsContext& context, QWidget* parent);
// NAPLO: the re-authentication of an administrator, then DatumbeNaplo.
void NAPLO(EventWindowsContext& context, QWidget* parent);

// Registers WINEVENTSALERT and NAPLO.
void registerEventEntries(const ui::Services& services, std::function<void(bool)> setAlertVisible,
                          std::function<bool()> reauthenticate);

}  // namespace tarvo::events
