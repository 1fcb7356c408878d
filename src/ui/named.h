#pragma once

#include <QObject>
#include <QString>
#include <utility>

namespace tarvo::ui {

// Creates a control with its fixed name, which tests and other windows use
// to find it.
template <typename T, typename... Args>
T* named(const char* name, Args&&... args) {
    T* w = new T(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A named control inside a window (window names repeat across the program,
// so lookups always start from a window).
template <typename T>
T* control(const QObject* window, const char* name) {
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

}  // namespace tarvo::ui
