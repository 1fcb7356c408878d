#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tarvo::ui {

// Modules by their entry function's name: menu items and desk buttons open
// windows through this, so no lower library needs to know the upper ones.
class EntryRegistry {
public:
    using Entry = std::function<void(QWidget* parent, const QString& argument)>;

    void add(const QString& name, Entry entry) { entries_.insert(name, std::move(entry)); }
    bool has(const QString& name) const { return entries_.contains(name); }
    QStringList names() const { return entries_.keys(); }
    // Runs the entry; false when no module has registered it yet.
    bool open(const QString& name, QWidget* parent, const QString& argument = {}) const;

private:
    QHash<QString, Entry> entries_;
};

// Opening files and addresses with the system's own handler.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool openPath(const QString& path);
    virtual bool openUrl(const QString& url);
};

}  // namespace tarvo::ui
