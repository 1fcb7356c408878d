/*
 * Runs registered module entries by name, and hands local files and addresses to the desktop's
 * default handlers.
 */
#include "ui/entry_registry.h"

#include <QDesktopServices>
#include <QUrl>

namespace tarvo::ui {

bool EntryRegistry::open(const QString& name, QWidget* parent, const EntryArgument& argument) const {
    // An unknown name returns false without calling anything.
    const auto it = entries_.constFind(name);
    if (it == entries_.constEnd()) {
        return false;
    }
    (*it)(parent, argument);
    return true;
}

bool Shell::openPath(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool Shell::openUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

}  // namespace tarvo::ui
