#pragma once

#include <QList>
#include <QString>

namespace tarvo::app {

enum class Gate { None, Invoicing, Administrator };

// One row of the main menu: an item that opens a module by its entry
// function's name, a separator, or a submenu.
struct MenuItem {
    QString caption;
    QString entry;     // entry function name; empty for separators and submenus
    QString argument;  // passed to the entry (report mode, parameter group)
    Gate gate = Gate::None;
    QString icon;
    QList<MenuItem> children;  // a submenu when not empty
    bool separator = false;
};

struct MenuPopup {
    QString caption;
    QList<MenuItem> items;
};

// The main window's menu bar, popup by popup.
const QList<MenuPopup>& mainMenu();

}  // namespace tarvo::app
