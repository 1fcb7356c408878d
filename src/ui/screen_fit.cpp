/*
 * Fits windows to their screen as they are shown. The event filter calls fit on every Show event.
 * A window needing more than the screen's free area, less room for its frame, gets its layout and
 * child widgets moved into a scroll area. A property marks fitted windows, so later shows leave
 * them alone.
 */
#include "ui/screen_fit.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace tarvo::ui {

namespace {
const char kFitted[] = "tarvoScreenFitted";
// Room for the window manager's title bar and frame.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;
}  // namespace

bool ScreenFitter::fit(QWidget* window) {
    // Main windows, windows without a screen and windows already fitted are left as they are.
    if (!window || !window->isWindow() || window->property(kFitted).toBool() ||
        qobject_cast<QMainWindow*>(window) || !window->screen()) {
        return false;
    }
    // Example: a free area of 1366 by 728 gives room 1350 by 688, and a dialog needing 1400 by 700
    // is wrapped and resized to 1350 by 688.
    const QSize room = window->screen()->availableGeometry().size() - QSize(kFrameWidth, kFrameHeight);
    QSize needed = window->size();
    if (window->layout()) {
        needed = needed.expandedTo(window->layout()->minimumSize());
    }
    needed = needed.expandedTo(window->minimumSize());
    if (needed.width() <= room.width() && needed.height() <= room.height()) {
        return false;
    }
    window->setProperty(kFitted, true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScreenFitContent"));
    content->setMinimumSize(needed);
    // The layout and every child move over; the window keeps only the scroll area.
    const QObjectList children = window->children();
    if (QLayout* layout = window->layout()) {
        content->setLayout(layout);
    }
    for (QObject* child : children) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && w->parentWidget() == window) {
            const bool visible = !w->isHidden();
            w->setParent(content);
            // setParent hides a widget, so each child that was visible is shown again.
            w->setVisible(visible);
        }
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScreenFitScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Earlier size limits are lifted so the window can shrink to the screen.
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(needed.boundedTo(room));
    return true;
}

bool ScreenFitter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        fit(static_cast<QWidget*>(watched));
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarvo::ui

#include "moc_screen_fit.cpp"
