#pragma once

#include "app/info.h"
#include "app/menu.h"
#include "app/session.h"
#include "core/prompter.h"
#include "ui/entry_registry.h"

#include <QMainWindow>
#include <functional>

class QLabel;
class QMenu;

namespace tarvo::app {

// FoAblak: the maximised main window with the menu bar. It stays for the
// whole run; after login the subscriber desk is placed inside it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> login;   // the open action; again after a log-out
        std::function<void()> logout;  // the close action, run once
    };

    MainWindow(Session& session, core::Prompter& prompter, ui::EntryRegistry& entries,
               ui::Shell& shell, HostInfo host, Hooks hooks, QWidget* parent = nullptr);

    // The open and close actions, set before the window is shown (the
    // window exists before the entries that use it).
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // Places a caption-less panel (the subscriber desk) under the button strip.
    void setDesk(QWidget* desk);
    QWidget* desk() const { return desk_; }
    // The log-out of a running session (lost server, the desk's own log-out):
    // every other window closes, the desk and its timers go, the log-out
    // routine runs and the login window comes back. Declining the login then
    // closes this window, which ends the program.
    void endSession();
    // Runs a menu item as if chosen: its gate, then its entry.
    void runItem(const MenuItem& item);
    void setAlertVisible(bool visible);
    // DevLabel1: the test-environment banner the desk writes after login.
    void setBanner(const QString& text);

    void HELP();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenu();
    void addItems(QMenu* menu, const QList<MenuItem>& items);
    void layOut();

    Session& session_;
    core::Prompter& prompter_;
    ui::EntryRegistry& entries_;
    ui::Shell& shell_;
    HostInfo host_;
    Hooks hooks_;
    QWidget* canvas_;
    QWidget* frame_;
    QWidget* helpButton_;
    QLabel* alert_;
    QLabel* devLabel_;
    QLabel* background_;
    QWidget* desk_ = nullptr;
    bool opened_ = false;
    bool closed_ = false;
    bool endingSession_ = false;
};

// The entries this window's own library provides (about box, INFO items,
// manual, exit).
void registerShellEntries(ui::EntryRegistry& entries, Session& session, core::Prompter& prompter,
                          ui::Shell& shell, const HostInfo& host);

}  // namespace tarvo::app
