#pragma once

#include <QObject>

class QWidget;

namespace tarvo::ui {

// Keeps every window usable on the screen it opens on: a window larger than
// the screen's free area keeps its arrangement inside a scroll area and is
// shrunk to that area. Installed once on the application.
class ScreenFitter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Wraps the window's contents in a scroll area when they need more than
    // the screen offers; true when it did.
    static bool fit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarvo::ui
