#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tarvo::ui {

// What an entry is opened with: a mode or an id as text ("UJ", a rate id),
// and where the caller hands over more, a typed value (the desk's selected
// tree item, a product), never packed into the text.
class EntryArgument {
public:
    EntryArgument() = default;
    EntryArgument(QString text) : text_(std::move(text)) {}
    template <typename T>
    static EntryArgument of(T value, QString text = {}) {
        EntryArgument a(std::move(text));
        a.value_ = std::move(value);
        return a;
    }
    const QString& text() const { return text_; }
    // Entries that take only a mode or an id keep taking a QString.
    operator const QString&() const { return text_; }
    // The typed value, when one of that type was given.
    template <typename T>
    std::optional<T> value() const {
        if (const T* v = std::any_cast<T>(&value_)) {
            return *v;
        }
        return std::nullopt;
    }

private:
    QString text_;
    std::any value_;
};

// Modules by their entry function's name: menu items and desk buttons open
// windows through this, so no lower library needs to know the upper ones.
class EntryRegistry {
public:
    using Entry = std::function<void(QWidget* parent, const EntryArgument& argument)>;

    void add(const QString& name, Entry entry) { entries_.insert(name, std::move(entry)); }
    bool has(const QString& name) const { return entries_.contains(name); }
    QStringList names() const { return entries_.keys(); }
    // Runs the entry; false when no module has registered it yet.
    bool open(const QString& name, QWidget* parent, const EntryArgument& argument = {}) const;
    // Keeps what the entries work with (a windows library's context) alive
    // as long as the registry.
    void keep(std::shared_ptr<const void> owned) { kept_.push_back(std::move(owned)); }

private:
    QHash<QString, Entry> entries_;
    std::vector<std::shared_ptr<const void>> kept_;
};

// Opening files and addresses with the system's own handler.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool openPath(const QString& path);
    virtual bool openUrl(const QString& url);
};

}  // namespace tarvo::ui
