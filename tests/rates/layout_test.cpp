// Every window on the two screens the offices use: nothing overlapping,
// every button on screen or reachable by scrolling. The outer tests run this
// program again on an offscreen screen of each size.

#include "app/accounts.h"
#include "app/windows/account_windows.h"
#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "app/windows/rendszer_window.h"
#include "desk/desk_fixture.h"
#include "desk/windows/pult_window.h"
#include "editing/windows/editing_windows.h"
#include "promo/windows/recipe_window.h"
#include "rates/windows/rate_window.h"
#include "refdata/windows/catalogue_window.h"
#include "refdata/windows/entries.h"
#include "ui/named.h"
#include "ui/screen_fit.h"
#include "support/quiet_shell.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Set only in the child process. Its value, such as "1366x768", both switches LayoutOnScreen on
// and labels the failure output.
const char kScreenVariable[] = "TARVO_LAYOUT_SCREEN";

// Writes an offscreen screen configuration of the given size into a temporary directory. It then
// reruns this same test binary with the platform pointed at that file and only LayoutOnScreen
// selected, because the platform and its screen are chosen when the application starts.
void runOnScreen(int width, int height) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(u"screen.json"_s);
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A single screen at 96 dpi and a device pixel ratio of 1, so widget sizes are in the same
    // pixels as the screen's width and height.
    file.write(QStringLiteral(R"({"screens": [{"name": "irodai", "x": 0, "y": 0, "width": %1, "height": %2,
                                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // configfile= tells the offscreen platform to read its screen geometry from the JSON file
    // written above.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + config);
    env.insert(QString::fromLatin1(kScreenVariable), QStringLiteral("%1x%2").arg(width).arg(height));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=LayoutOnScreen.*"_s});
    // Waits up to five minutes, so a child that hangs fails this test instead of blocking it.
    ASSERT_TRUE(child.waitForFinished(300000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 alone would also pass if the filter matched nothing or the test skipped,
    // so the output must show exactly one passed test.
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
}

TEST(Layout, EveryWindowFitsOn1366x768) { runOnScreen(1366, 768); }
TEST(Layout, EveryWindowFitsOn1280x1024) { runOnScreen(1280, 1024); }

// A control the clerk types in, reads or presses.
bool isControl(const QWidget* w) {
    // Item views count only when their parent is not itself an item view, and labels only when
    // they carry text, so empty spacer labels never produce overlaps.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) ||
           (qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QAbstractItemView*>(w->parentWidget())) ||
           (qobject_cast<const QLabel*>(w) && !static_cast<const QLabel*>(w)->text().isEmpty());
}

// Shown for real: visible, and not inside a collapsed part or a combo box's popup.
bool shown(const QWidget* w, const QWidget* window) {
    // isVisibleTo is judged relative to the window, so controls on hidden tab pages count as not
    // shown; a zero-sized widget cannot be seen either.
    if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0) {
        return false;
    }
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        // A combo box's popup list, or any nested top-level widget, lives in its own window, so
        // its controls are not laid out in this one.
        if (qobject_cast<const QComboBox*>(p) || p->isWindow()) {
            return false;
        }
    }
    return true;
}

// The part of a control the clerk can see, in window coordinates, clipped
// by every parent on the way (scroll areas show a part only).
QRect visiblePart(const QWidget* w, const QWidget* window, bool* scrolls) {
    // Starts from the control's full rectangle and intersects it with each ancestor's rectangle up
    // to and including the window, so the result is only the part actually drawn.
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        // A scroll area or item view on the path means a clipped control can be scrolled into
        // view, so the caller relaxes the reach check for it.
        if (qobject_cast<const QScrollArea*>(p) || qobject_cast<const QAbstractItemView*>(p)) {
            *scrolls = true;
        }
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        if (p == window) {
            break;
        }
    }
    return r;
}

QString describe(const QWidget* w) {
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    const auto* l = qobject_cast<const QLabel*>(w);
    // The class, object name and button text (or the first 40 characters of label text) are enough
    // to find the control from the fault list.
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
             b ? b->text() : l ? l->text().left(40) : QString());
}

// What is wrong with the window as it stands on the screen.
QStringList layoutFaults(QWidget* window) {
    QStringList faults;
    // availableGeometry leaves out panels and taskbars, so a window must fit the usable area, not
    // the whole screen.
    const QRect screen = window->screen()->availableGeometry();
    if (window->width() > screen.width() || window->height() > screen.height()) {
        faults.append(QStringLiteral("%1: %2 x %3 on a screen of %4 x %5")
                          .arg(window->objectName())
                          .arg(window->width())
                          .arg(window->height())
                          .arg(screen.width())
                          .arg(screen.height()));
    }
    QList<QWidget*> controls;
    // findChildren is recursive, so controls nested at any depth are collected.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (isControl(w) && shown(w, window)) {
            controls.append(w);
        }
    }
    const QRect whole(QPoint(0, 0), window->size());
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* a = controls[i];
        bool scrolls = false;
        const QRect part = visiblePart(a, window, &scrolls);
        // A button outside anything scrollable is out of reach when less than half its width or
        // height is visible, or when the centre of its visible part lies outside the window. For
        // example, a 100x30 button clipped to 40x30 fails on width.
        if (qobject_cast<QAbstractButton*>(a) && !scrolls &&
            (part.width() < a->width() / 2 || part.height() < a->height() / 2 || !whole.contains(part.center()))) {
            faults.append(window->objectName() + u": out of reach: "_s + describe(a));
        }
        // Each pair is compared once, with j starting after i, so each overlap is reported once,
        // naming the earlier control first.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* b = controls[j];
            // A control that contains another, such as a group around its parts, is not an
            // overlap.
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) {
                continue;
            }
            // Overlap uses full rectangles rather than the clipped parts, so two controls stacked
            // under a scroll area still count.
            const QRect ra(a->mapTo(window, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(window, QPoint(0, 0)), b->size());
            const QRect both = ra & rb;
            // A pixel's touch is a shared border, not an overlap.
            if (both.width() > 2 && both.height() > 2) {
                faults.append(window->objectName() + u": "_s + describe(a) + u" overlaps "_s + describe(b));
            }
        }
    }
    return faults;
}

// Has no printers, never chooses one and previews nothing, so windows that offer printing open
// without a real printer.
class NoPrinting : public documents::PrintService {
public:
    documents::PrinterList printers() override { return {}; }
    std::optional<QString> choosePrinter(const QString&) override { return std::nullopt; }
    void preview(const documents::Document&, const QString&) override {}
};

class LayoutOnScreen : public test::DeskTest {
protected:
    void SetUp() override {
        // Without the variable this is the parent run, which must not lay out windows on whatever
        // screen it happens to have; runOnScreen sets it for the child.
        if (qEnvironmentVariableIsEmpty(kScreenVariable)) {
            GTEST_SKIP() << "runs inside Layout.* on a screen of the size asked";
        }
        test::DeskTest::SetUp();
        // A user with rights, a current subscriber, a program folder and lookup lists give the
        // entries that read them values to open with.
        session.AUSER.id = 3;
        // "admin" opens the user window without the re-authentication.
        session.AUSER.userName = u"admin"_s;
        session.AUSER.rights = u"00110011"_s;
        session.AUSER.computerName = u"PULT1"_s;
        session.AKTPARTID = core::SubscriberId::fromText(u"1"_s);
        session.programFolder = root.path();
        session.TIPUSTOMB = {u"MAGÁNSZEMÉLY"_s};
        session.FIZMODTOMB = {u"KÉSZPÉNZ"_s};
        session.KEZBESITES = {u"Posta"_s};
        session.CIKKCSOP = {u"Kábel"_s, u"Internet"_s, u"Telefon"_s, u"Egyéb"_s};
    }

    // Opens the entry; each window it opens modally is checked, then closed.
    QStringList check(const QString& entry, const QString& argument = {}) {
        QStringList faults;
        QList<QWidget*> seen;
        // Polls every 5 ms for the active modal widget, because entries.open blocks while a modal
        // window runs. Each new modal is checked once, then dismissed so that open can return, and
        // any window it opens next is caught as well.
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || seen.contains(modal)) {
                return;
            }
            seen.append(modal);
            faults += layoutFaults(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->done(QDialog::Rejected);  // past any "close?" question
            } else {
                modal->close();
            }
        });
        watcher.start();
        // Returns only after every modal window it opened has been dismissed by the watcher.
        entries.open(entry, nullptr, argument);
        return faults;
    }

    app::Session session;
    ui::EntryRegistry entries;
    test::QuietShell shell;
    NoPrinting printing;
    QTemporaryDir root;
};

TEST_F(LayoutOnScreen, EveryRegisteredWindowAndTheDesk) {
    // Installed on the application before any window is created, so it sees every window this test
    // opens.
    QApplication::instance()->installEventFilter(new ui::ScreenFitter(QApplication::instance()));
    // Every question that has no scripted answer is answered no.
    prompter().setDefaultAnswer(false);
    QSettings settings(root.filePath(u"tarvo.ini"_s), QSettings::IniFormat);

    const app::HostInfo host{u"PULT1"_s, u"kiss"_s, u"MUNKACSOPORT"_s};
    // Every group of entries goes into one registry, so the loop below can open each one by name.
    app::registerShellEntries(entries, session, prompter(), shell, host);
    const app::AccountContext accounts{session, db(), prompter(), clock_, host.computerName};
    entries.add(u"USERS"_s, [&](QWidget* parent, const QString&) { app::USERS(accounts, parent); });
    entries.add(u"JELSZOCSERE"_s, [&](QWidget* parent, const QString&) { app::JELSZOCSERE(accounts, parent); });
    refdata::ScreenContext reference{session, db(), prompter(), clock_, printing,
                                     common::ExportTarget{root.path(), &shell, &clock_}, &settings, {}};
    refdata::registerReferenceEntries(entries, reference);
    const promo::RecipeContext recipes{db(), prompter(), printing, QString()};
    promo::registerPromoEntries(entries, recipes);
    app::ParameterEntryHooks parameterHooks;
    // Reauthentication always succeeds, so the parameter windows open without asking for a
    // password.
    parameterHooks.reauthenticate = [] { return true; };
    app::registerParameterEntries(entries, session, db(), prompter(), parameterHooks);
    editing::EditingWindowsContext editingContext{
        editing::EditingContext{session, db(), prompter(), core::DataRoot(root.path(), root.path()), {}, {}, {}},
        editing::Pickers::fromScreens(reference), {}};
    editing::registerEditingEntries(entries, editingContext);
    // NotConfigured serves as both carrier and access service, so no window reaches a real
    // service.
    provisioning::NotConfigured services;
    rates::RateWindowsContext rateContext{
        rates::RatesContext{session, db(), prompter(), clock_, services, services, &log(), {}, {}},
        [](QWidget*, const QString&) { return QStringList{}; }};
    rates::registerRateEntries(entries, rateContext);

    // Entries with the argument they are opened with from the desk.
    const QHash<QString, QString> arguments = {
        {u"DIJFEL"_s, u"1"_s}, {u"HELYFEL"_s, u"1"_s}, {u"AKCIORECEPT"_s, u"1\tPróba"_s},
        {u"RENDSZERADATOKSUDO"_s, u"1"_s}};
    // Entries that delete after a question: answered no, they open nothing.
    QStringList faults;
    QStringList names = entries.names();
    // Opening in sorted order keeps the fault list in the same order from run to run.
    names.sort();
    for (const QString& name : names) {
        faults += check(name, arguments.value(name));
        // Reset after each entry, since an entry may change the current subscriber while later
        // entries expect subscriber 1.
        session.AKTPARTID = core::SubscriberId::fromText(u"1"_s);
    }
    {
        // The login window is not modal here, so it is shown and checked directly; this scope
        // destroys it before the main window is built.
        app::ServerRegistry registry(root.filePath(u"Server.Dbf"_s), "kulcs");
        app::LoginWindow login(session, db(), registry, prompter(), {}, clock_);
        login.show();
        faults += layoutFaults(&login);
    }

    // The main window with the desk in it, on each page.
    app::MainWindow window(session, prompter(), entries, shell, host, {});
    window.setGeometry(window.screen()->availableGeometry());
    // Fixed to the usable screen area, so the desk is laid out at exactly the size the clerk would
    // have.
    window.setFixedSize(window.screen()->availableGeometry().size());
    window.show();
    desk::DeskContext context{session, db(), &ticket(), prompter(), clock_, &log(), entries, shell,
                              u"PULT1"_s, core::DataRoot(root.path(), root.path()), root.path()};
    auto* desk = new desk::Pult(context, {});
    // Dialogs the desk runs return 0 at once, so opening the desk never blocks.
    desk->setDialogRunner([](QDialog&) { return 0; });
    window.setDesk(desk);
    desk->open();
    auto* tabs = ui::control<QTabWidget>(desk, "Tab_2");
    ASSERT_NE(tabs, nullptr);
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        // Processing events applies the new page's layout before it is checked.
        QCoreApplication::processEvents();
        faults += layoutFaults(&window);
    }
    // The main window is checked once per page, so faults on controls outside the tabs would
    // otherwise repeat.
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << qEnvironmentVariable(kScreenVariable).toStdString() << "\n"
                                  << faults.join(u'\n').toStdString();
}

}  // namespace
