/*
 * Runs the application's main window: a background picture, a button strip with help and an alert
 * icon, a banner, and a desk widget placed below the strip by layOut. The menu is built from
 * mainMenu(); each item passes its rights gate and then opens a registered entry by name. The
 * login and logout hooks drive sessions: the first show triggers login, and endSession tears the
 * session down, closes open dialogs and triggers login again. closed_ keeps a closed window from
 * logging in or logging out twice.
 */
#include "app/windows/main_window.h"

#include "app/rights.h"
#include "app/windows/about_box.h"
#include "app/windows/disk_space_window.h"
#include "ui/named.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

namespace tarvo::app {

namespace {
// Formats an Rgb as a style-sheet colour, for example r 10, g 20, b 30 gives rgb(10, 20, 30).
QString colour(const Rgb& c) { return QStringLiteral("rgb(%1, %2, %3)").arg(c.r).arg(c.g).arg(c.b); }

// The support address of the program's maker.
const char kMakerAddress[] = "tamogatas@orsel.hu";
}  // namespace

MainWindow::MainWindow(Session& session, core::Prompter& prompter, ui::EntryRegistry& entries,
                       ui::Shell& shell, HostInfo host, Hooks hooks, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      prompter_(prompter),
      entries_(entries),
      shell_(shell),
      host_(std::move(host)),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("FoAblak"));
    setWindowTitle(session_.PROGNEV);
    const QDir folder(session_.programFolder);
    setWindowIcon(QIcon(folder.filePath(QStringLiteral("Kepek/start.png"))));
    setStyleSheet(QStringLiteral("QMainWindow#FoAblak, QMenuBar { background-color: %1; }")
                      .arg(colour(session_.AHATTERSZIN)));

    canvas_ = ui::named<QWidget>("Canvas");
    setCentralWidget(canvas_);

    // The canvas children use no layout; layOut sets their geometry and stacking by hand.
    background_ = ui::named<QLabel>("Hatterkep", canvas_);
    background_->setScaledContents(true);
    background_->setPixmap(QPixmap(folder.filePath(QStringLiteral("Hatter.jpg"))));

    auto* frame = ui::named<QFrame>("GombKeret", canvas_);
    frame->setFrameShape(QFrame::StyledPanel);
    frame_ = frame;

    auto* help = ui::named<QToolButton>("GombSugo", canvas_);
    help->setIcon(QIcon(folder.filePath(QStringLiteral("Kepek/help.png"))));
    help->setToolTip(QStringLiteral("Súgó"));
    connect(help, &QToolButton::clicked, this, &MainWindow::HELP);
    helpButton_ = help;

    alert_ = ui::named<QLabel>("image_alert", canvas_);
    alert_->setScaledContents(true);
    alert_->setPixmap(QPixmap(folder.filePath(QStringLiteral("Kepek/alert.bmp"))));
    alert_->setCursor(Qt::PointingHandCursor);
    // The alert picture is a QLabel with no click signal, so eventFilter turns a press on it into
    // opening the alerts entry.
    alert_->installEventFilter(this);
    alert_->hide();

    devLabel_ = ui::named<QLabel>("DevLabel1", canvas_);
    QFont devFont(QStringLiteral("MS Sans Serif"));
    devFont.setPointSize(18);
    devLabel_->setFont(devFont);
    devLabel_->setStyleSheet(QStringLiteral("color: rgb(160, 40, 40);"));

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &MainWindow::HELP);

    buildMenu();
    layOut();
}

void MainWindow::buildMenu() {
    for (const MenuPopup& popup : mainMenu()) {
        QMenu* menu = menuBar()->addMenu(popup.caption);
        addItems(menu, popup.items);
    }
}

// Recurses into submenus. A leaf's action is named after its entry, and its icon file is the
// lowercased name, for example icon Save gives Kepek/save.png.
void MainWindow::addItems(QMenu* menu, const QList<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
        } else if (!item.children.isEmpty()) {
            addItems(menu->addMenu(item.caption), item.children);
        } else {
            QAction* action = menu->addAction(item.caption);
            action->setObjectName(item.entry);
            if (!item.icon.isEmpty()) {
                action->setIcon(QIcon(QDir(session_.programFolder)
                                          .filePath(QStringLiteral("Kepek/") + item.icon.toLower() +
                                                    QStringLiteral(".png"))));
            }
            // The item is captured by value, so the action does not depend on the menu list it
            // came from.
            connect(action, &QAction::triggered, this, [this, item] { runItem(item); });
        }
    }
}

void MainWindow::runItem(const MenuItem& item) {
    switch (item.gate) {
        case Gate::Invoicing:
            // Invoicing items run only when JOGOSULT returns exactly 1 for right 1 on this
            // computer.
            if (JOGOSULT(session_, 1, host_.computerName, &prompter_) != 1) {
                return;
            }
            break;
        case Gate::Administrator:
            if (!administratorGate(session_, prompter_)) {
                return;
            }
            break;
        case Gate::None: break;
    }
    // KILEPES is handled here and never reaches the registry; it closes the window, which triggers
    // closeEvent.
    if (item.entry == u"KILEPES") {
        close();
        return;
    }
    entries_.open(item.entry, this, item.argument);
}

void MainWindow::HELP() {
    const QString manual = QDir(session_.programFolder).filePath(QStringLiteral("Sugo.html"));
    if (!QFileInfo::exists(manual)) {
        prompter_.message(QStringLiteral("Rendszerhiba! Hiányzó állomány: ") + manual, {},
                          core::MessageKind::Stop);
        return;
    }
    shell_.openPath(manual);
}

void MainWindow::setDesk(QWidget* desk) {
    desk_ = desk;
    // The desk is reparented onto the canvas and placed below the button strip by layOut.
    desk_->setParent(canvas_);
    desk_->show();
    layOut();
}

void MainWindow::endSession() {
    // endingSession_ blocks reentry until the deferred login starts, and closed_ stops any
    // teardown after the window has closed.
    if (endingSession_ || closed_) {
        return;
    }
    endingSession_ = true;
    // Nothing of the ended session may go on asking the server.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only visible top-level dialogs are closed; the main window and non-dialog windows stay
        // open.
        if (window != this && window->isVisible() && qobject_cast<QDialog*>(window)) {
            window->close();
        }
    }
    if (desk_) {
        // The desk's timers are stopped at once because deleteLater frees the desk only later,
        // from the event loop.
        for (QTimer* timer : desk_->findChildren<QTimer*>()) {
            timer->stop();
        }
        desk_->hide();
        desk_->deleteLater();
        desk_ = nullptr;
    }
    alert_->hide();
    devLabel_->clear();
    setWindowTitle(session_.PROGNEV);
    layOut();
    if (hooks_.logout) {
        hooks_.logout();
    }
    // The user and the active partner are cleared after the logout hook, so the hook still sees
    // them.
    session_.AUSER = {};
    session_.AKTPARTID = {};
    // Login is deferred to the event loop so the teardown finishes first, and it is skipped if the
    // window closed in the meantime.
    QTimer::singleShot(0, this, [this] {
        endingSession_ = false;
        if (hooks_.login && !closed_) {
            hooks_.login();
        }
    });
}

void MainWindow::setAlertVisible(bool visible) { alert_->setVisible(visible); }

void MainWindow::setBanner(const QString& text) { devLabel_->setText(text); }

void MainWindow::layOut() {
    // Width is treated as at least 400. For example, an 800-wide canvas gives a 790-wide strip,
    // help at x 750 and a banner 680 wide, at x 300 with a desk or x 10 without.
    const int w = std::max(canvas_->width(), 400);
    const int h = canvas_->height();
    frame_->setGeometry(0, 5, w - 10, 40);
    helpButton_->setGeometry(w - 50, 8, 40, 27);
    alert_->setGeometry(20, 5, 170, 35);
    devLabel_->setGeometry(desk_ ? 300 : 10, 8, w - 120, 27);
    background_->setGeometry(0, 40, w, std::max(h - 40, 0));
    if (desk_) {
        desk_->setGeometry(0, 45, w, std::max(h - 45, 0));
    }
    // The strip and its controls are raised last so the background and the desk never cover them.
    frame_->raise();
    alert_->raise();
    devLabel_->raise();
    helpButton_->raise();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == alert_ && event->type() == QEvent::MouseButtonPress) {
        entries_.open(QStringLiteral("WINEVENTSALERT"), this);
        // Returning true consumes the press so it goes no further.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layOut();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!opened_) {
        opened_ = true;
        // Only the first show starts the login, and it is deferred so the window is painted first.
        if (hooks_.login) {
            QTimer::singleShot(0, this, [this] { hooks_.login(); });
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // closed_ makes a repeated close run logout only once.
    if (!closed_) {
        closed_ = true;
        if (hooks_.logout) {
            hooks_.logout();
        }
    }
    event->accept();
}

void registerShellEntries(ui::EntryRegistry& entries, Session& session, core::Prompter& prompter,
                          ui::Shell& shell, const HostInfo& host) {
    entries.add(QStringLiteral("KESZITETTE"), [&session](QWidget* parent, const QString&) {
        KESZITETTE(session, parent);
    });
    entries.add(QStringLiteral("HELP"), [](QWidget* parent, const QString&) {
        // HELP acts only when the parent is a MainWindow; for any other parent the entry does
        // nothing.
        if (auto* main = qobject_cast<MainWindow*>(parent)) {
            main->HELP();
        }
    });
    entries.add(QStringLiteral("IPCIM"), [&prompter](QWidget*, const QString&) {
        prompter.message(ipAddressMessage());
    });
    entries.add(QStringLiteral("SZABADHELY"), [&session](QWidget* parent, const QString&) {
        // The dialog is modal and lives only while exec runs.
        DiskSpaceWindow window(diskSpace(session.programFolder), parent);
        window.exec();
    });
    entries.add(QStringLiteral("GMTIDO"), [&prompter](QWidget*, const QString&) {
        prompter.message(utcTimeMessage(QDateTime::currentDateTime()));
    });
    entries.add(QStringLiteral("GEPNEV"), [&prompter, host](QWidget*, const QString&) {
        prompter.message(workgroupMessage(host));
    });
    entries.add(QStringLiteral("LEVEL"), [&session, &shell](QWidget*, const QString&) {
        // The mail link is built from the program name and the fixed support address.
        shell.openUrl(makerMailLink(session.PROGNEV, QString::fromLatin1(kMakerAddress)));
    });
}

}  // namespace tarvo::app

#include "moc_main_window.cpp"
