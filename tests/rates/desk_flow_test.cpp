// A clerk's whole round on the desk: a new subscriber, its first location
// and two rates, each through its real window, ending on the desk's tree.

#include "desk/desk_fixture.h"
#include "desk/windows/pult_window.h"
#include "editing/windows/editing_windows.h"
#include "fixture.h"
#include "rates/windows/rate_window.h"
#include "ui/named.h"
#include "support/quiet_shell.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Acts on the next modal window of that name once its event loop runs.
void whenModal(const QString& name, std::function<void(QWidget*)> act) {
    // Polls every 5 ms for the active modal widget. The call has to come before the click that
    // opens the dialog, because that click blocks inside the dialog's own loop, where this timer
    // keeps firing.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name) {
            // Stopping before act keeps this timer from firing again while act blocks, for example
            // on a form that the save opens.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

void click(QWidget* w, const char* name) {
    auto* b = ui::control<QPushButton>(w, name);
    // An ASSERT inside a void helper ends only the helper; the calling test goes on.
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

class DeskFlowTest : public test::DeskTest {
protected:
    void SetUp() override {
        test::DeskTest::SetUp();
        session.AUSER.userName = u"kiss"_s;
        session.AUSER.rights = u"00110021"_s;
        session.TIPUSTOMB = {u"MAGÁNSZEMÉLY"_s};
        session.FIZMODTOMB = {u"KÉSZPÉNZ"_s};
        session.KORLEVELMODOK = {u"Papir"_s};
        session.KEZBESITES = {u"Posta"_s};
        // The first city and street ids; the test checks that neither is empty.
        town = scalar(u"SELECT MIN(id) FROM cities"_s);
        street = scalar(u"SELECT MIN(id) FROM streets"_s);
        // Both products come from one statement, and netProduct is taken as insertId + 1, so the
        // two rows must get consecutive ids.
        const db::ResultSet p = db().SQL(
            u"INSERT INTO products (csoport, nev, itj, ft) VALUES (1, 'Próba alap', '64.20.99', 3000), "
            u"(3, 'Próba net', '64.20.18', 4000)");
        ASSERT_TRUE(p.ok()) << p.error().toStdString();
        cableProduct = QString::number(p.insertId());
        netProduct = QString::number(p.insertId() + 1);
    }
    QString scalar(const QString& sql) {
        const db::ResultSet r = db().SQL(sql);
        // ResultSet indexes are 1-based; with no rows the result is an empty string.
        return r.size() > 0 ? r.value(1, 1).toString() : QString();
    }

    app::Session session;
    QString town, street, cableProduct, netProduct;
};

TEST_F(DeskFlowTest, NewSubscriberWithALocationAndTwoRatesAppearsOnTheTree) {
    ASSERT_FALSE(town.isEmpty());
    ASSERT_FALSE(street.isEmpty());
    ui::EntryRegistry entries;
    test::QuietShell shell;
    QTemporaryDir root;
    ui::Navigation navigation;

    editing::EditingWindowsContext editingContext{
        editing::EditingContext{session, db(), prompter(), core::DataRoot(root.path(), root.path()),
                                [&] { navigation.jumpToSubscriber(session.AKTPARTID, true); }, {}, {}},
        {}, {}};
    // The pickers return fixed values at once, so no picker dialog opens.
    editingContext.pickers.town = [&](QWidget*) { return QStringList{town, u"Próbafalu"_s, u"6000"_s}; };
    editingContext.pickers.street = [&](QWidget*) { return QStringList{street, u"Próba utca"_s}; };
    editingContext.pickers.list = [](const QStringList&, const QString& current, QWidget*) { return current; };
    editing::registerEditingEntries(entries, editingContext);

    provisioning::NotConfigured services;
    QString nextProduct;
    rates::RateWindowsContext rateContext{
        rates::RatesContext{session, db(), prompter(), clock_, services, services, &log(), {}, {}},
        [&](QWidget*, const QString&) {
            return QStringList{nextProduct, u"1"_s, nextProduct == cableProduct ? u"Próba alap"_s : u"Próba net"_s};
        }};
    rates::registerRateEntries(entries, rateContext);

    desk::DeskContext context{session, db(), &ticket(), prompter(), clock_, &log(), entries, shell,
                              u"PULT1"_s, core::DataRoot(root.path(), root.path()), root.path()};
    desk::DeskHooks hooks;
    hooks.setAlertVisible = [](bool) {};
    hooks.setTitle = [](const QString&) {};
    hooks.showBanner = [](const QString&) {};
    hooks.logout = [] {};
    desk::Pult pult(context, hooks);
    pult.resize(1600, 900);
    // Dialogs run through this runner return 0 without being shown.
    pult.setDialogRunner([](QDialog&) { return 0; });
    pult.registerNavigation(navigation);
    pult.open();
    ui::control<QTabWidget>(&pult, "Tab_2")->setCurrentIndex(1);

    // The subscriber form, then the first location the save offers.
    whenModal(u"WElofiz"_s, [](QWidget* form) {
        ui::control<QLineEdit>(form, "T_Nev")->setText(u"Próba Péter"_s);
        click(form, "B_Telepulesek");
        click(form, "B_Utcak");
        ui::control<QLineEdit>(form, "T_Hazszam")->setText(u"7"_s);
        ui::control<QLineEdit>(form, "T_kezbesites")->setText(u"Posta"_s);
        click(form, "B_Mentes");
    });
    whenModal(u"WHely"_s, [](QWidget* form) {
        click(form, "B_Telepulesek");
        click(form, "B_Utcak");
        ui::control<QLineEdit>(form, "T_Hsz")->setText(u"7"_s);
        click(form, "B_Mentem");
    });
    // The click returns only after both forms have closed.
    click(&pult, "Button_1");
    const QString subscriber = scalar(u"SELECT id FROM subs WHERE name = 'Próba Péter'"_s);
    ASSERT_FALSE(subscriber.isEmpty()) << prompter().texts().join(u" | "_s).toStdString();
    EXPECT_EQ(session.AKTPARTID.toString(), subscriber);

    // Two rates through "Új díjcsomag"; the first asks to activate the new
    // subscriber.
    prompter().answer({true});
    for (const QString& product : {cableProduct, netProduct}) {
        nextProduct = product;
        // Armed again on every pass, since each handler disarms itself after its first match.
        whenModal(u"WDij"_s, [](QWidget* form) {
            click(form, "B_Ktv");
            click(form, "B_Mentes");
        });
        click(&pult, "Button_11");
    }
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM rates WHERE sub_id = "_s + subscriber), u"2"_s);
    // The yes answer queued above is what turns the subscriber active ('A').
    EXPECT_EQ(scalar(u"SELECT aktiv FROM subs WHERE id = "_s + subscriber), u"A"_s);

    // Under the root: the location, its package group, the two packages
    // at list price.
    auto* tree = ui::control<QTreeWidget>(&pult, "Tree1");
    QStringList lines;
    // The iterator walks the whole tree depth-first: root, location, package group, then the two
    // packages, five lines in all.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) lines.append((*it)->text(0));
    const QString location = scalar(u"SELECT id FROM provlocations WHERE sub_id = "_s + subscriber);
    const QStringList rates = {scalar(u"SELECT MIN(id) FROM rates WHERE sub_id = "_s + subscriber),
                               scalar(u"SELECT MAX(id) FROM rates WHERE sub_id = "_s + subscriber)};
    ASSERT_EQ(lines.size(), 5) << lines.join(u"\n"_s).toStdString();
    // leftJustified(10) pads each id to ten characters so the captions line up.
    EXPECT_EQ(lines.at(1), u"H "_s + location.leftJustified(10) + u" Cím: ; Kecskemét, Fő utca 7 "_s);
    EXPECT_EQ(lines.at(3), u"C "_s + rates.at(0).leftJustified(10) +
                               u" Próba alap                       1x   3000Ft 2026.12.13 0hó  2050.01.02 "_s);
    EXPECT_EQ(lines.at(4), u"C "_s + rates.at(1).leftJustified(10) +
                               u" Próba net                        1x   4000Ft 2026.12.13 0hó  2050.01.02 "_s);

    // "Díjtétel törlés" deletes the package selected in the tree, whatever
    // its caption says.
    QTreeWidgetItem* second = tree->topLevelItem(0)->child(0)->child(0)->child(1);
    second->setText(0, u"C 1 átnevezve"_s);
    tree->setCurrentItem(second);
    prompter().clear();
    prompter().answer({true});
    click(&pult, "Button_13");
    EXPECT_EQ(prompter().questions(), QStringList{u"Biztosan törli a [C 1 átnevezve] díjtételt ?"_s});
    // Only the first rate is left, so GROUP_CONCAT gives just its id.
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(id) FROM rates WHERE sub_id = "_s + subscriber), rates.at(0));
}

}  // namespace
