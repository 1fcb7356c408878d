/*
 * Drives RateWindow through its named child widgets, with FakeServices behind both service slots
 * and a scripted product picker in place of the real one. pickProduct records each preset the
 * window opens it with and returns whatever row the test left in picked. A click on a picker
 * button therefore shows both which preset the window asked for and the product fed back to it.
 * Windows are built from openRates' Opening with either a new RateForm or one read from a stored
 * rate. Saving is judged by the dialog's result and the rows left in the database.
 */
#include "fixture.h"
#include "rates/windows/rate_window.h"
#include "ui/entry_registry.h"
#include "ui/named.h"
#include "ui/tree_item.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

class RateWindowTest : public test::RatesFixture {
protected:
    rates::RateWindowsContext windows() {
        rates::RateWindowsContext c{ratesContext(fake, fake), {}};
        c.pickProduct = [this](QWidget*, const QString& preset) {
            presets.append(preset);
            // A row with an empty id stands for a cancelled picker.
            return picked;
        };
        return c;
    }
    rates::Opening opening() {
        auto ctx = ratesContext(fake, fake);
        // Assumes the fixture's current subscriber lets openRates succeed, so its result is
        // dereferenced without a check.
        return rates::openRates(ctx, true)->value;
    }
    static QDate date(QWidget* w, const char* name) { return ui::control<QDateEdit>(w, name)->date(); }
    static void click(QWidget* w, const char* name) {
        QPushButton* b = ui::control<QPushButton>(w, name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    static bool shown(QWidget* w, const char* name) { return ui::control<QWidget>(w, name)->isVisibleTo(w); }
    QStringList productRow(const QString& id, const QString& name) {
        // Holds an id, a group text, a name and an itj, in the shape the picker hands back.
        return {id, u"1"_s, name, u"64.20"_s};
    }

    test::FakeServices fake;
    QStringList picked;
    QStringList presets;
};

TEST_F(RateWindowTest, NewRateStartsWithTheDefaultsAndFollowsTheChosenProduct) {
    auto c = windows();
    rates::RateWindow w(c, opening(), rates::newRateForm(clock_.today()));
    EXPECT_EQ(w.objectName(), u"WDij"_s);
    EXPECT_EQ(w.windowTitle(), u"Díjtételek"_s);
    EXPECT_EQ(ui::control<QLabel>(&w, "StatusBar")->text(), u"     Új felvitel"_s);
    EXPECT_EQ(ui::control<QComboBox>(&w, "T_Hely")->currentText(), u"Kecskemét, Fő utca 12"_s);
    EXPECT_EQ(ui::control<QLineEdit>(&w, "T_DijDb")->text(), u"1"_s);
    EXPECT_EQ(ui::control<QLineEdit>(&w, "T_DijFt")->text(), u"0"_s);
    // The fixture's clock reads 2026-12-13; a plain product's open end is 2050-01-02, which the
    // date edit shows in yyyy.MM.dd form.
    EXPECT_EQ(date(&w, "T_DijKezd"), QDate(2026, 12, 13));
    EXPECT_EQ(date(&w, "T_DijLejar"), QDate(2050, 1, 2));
    EXPECT_EQ(ui::control<QDateEdit>(&w, "T_DijLejar")->text(), u"2050.01.02"_s);
    EXPECT_FALSE(shown(&w, "T_DijHuseg"));
    EXPECT_FALSE(shown(&w, "B_Plusz1"));
    EXPECT_FALSE(shown(&w, "B_Tegnap"));
    EXPECT_TRUE(shown(&w, "B_2050"));

    // "Akc" offers the promotions; a loyalty service shows its date.
    picked = productRow(loyalty, u"Hűség akció"_s);
    // Picking the group-8 product switches to the loyalty layout. The end becomes 2050-01-01 and
    // the loyalty end 2027-12-31, which is one year on from 2026-12-13 moved to the end of that
    // month.
    click(&w, "B_Akc");
    EXPECT_EQ(presets, QStringList{u"AKC"_s});
    EXPECT_EQ(ui::control<QLineEdit>(&w, "T_Dij")->text(), u"Hűség akció"_s);
    EXPECT_EQ(ui::control<QLineEdit>(&w, "T_Dij")->toolTip(), loyalty);
    EXPECT_TRUE(shown(&w, "T_DijHuseg"));
    EXPECT_TRUE(shown(&w, "B_Plusz2"));
    EXPECT_FALSE(shown(&w, "B_2050"));
    EXPECT_EQ(date(&w, "T_DijLejar"), QDate(2050, 1, 1));
    EXPECT_EQ(date(&w, "T_DijHuseg"), QDate(2027, 12, 31));
    // B_Plusz2 sets the loyalty end two years on from today at month end: 2028-12-31.
    click(&w, "B_Plusz2");
    EXPECT_EQ(date(&w, "T_DijHuseg"), QDate(2028, 12, 31));
    // B_KovHovege sets the end to the last day of the month after today's, which is 2027-01-31.
    click(&w, "B_KovHovege");
    EXPECT_EQ(date(&w, "T_DijLejar"), QDate(2027, 1, 31));

    // Any other product hides it again and reopens the end.
    picked = {cable, u"1"_s, u"Alapcsomag"_s};
    // B_Dijtetelek opens the picker with an empty preset, unlike B_Akc's AKC and B_Mind's ALL.
    click(&w, "B_Dijtetelek");
    EXPECT_EQ(presets.last(), QString());
    EXPECT_FALSE(shown(&w, "T_DijHuseg"));
    EXPECT_EQ(date(&w, "T_DijLejar"), QDate(2050, 1, 2));

    // A cancelled picker changes nothing.
    picked = {u""_s, u""_s, u""_s};
    click(&w, "B_Mind");
    EXPECT_EQ(presets.last(), u"ALL"_s);
    EXPECT_EQ(ui::control<QLineEdit>(&w, "T_Dij")->text(), u"Alapcsomag"_s);
}

TEST_F(RateWindowTest, SaveFromTheFormStoresTheRateAndCloses) {
    auto c = windows();
    rates::RateWindow w(c, opening(), rates::newRateForm(clock_.today()));
    picked = {cable, u"1"_s, u"Alapcsomag"_s};
    click(&w, "B_Ktv");
    ui::control<QLineEdit>(&w, "T_DijDb")->setText(u"0"_s);
    click(&w, "B_Mentes");
    EXPECT_EQ(prompter().messages(), QStringList{u"A mennyiség nem lehet 0!"_s});
    // A failed check keeps the window open, so its result is still Rejected.
    EXPECT_EQ(w.result(), QDialog::Rejected);

    ui::control<QLineEdit>(&w, "T_DijDb")->setText(u"2"_s);
    ui::control<QLineEdit>(&w, "T_DijFt")->setText(u"2500"_s);
    // B_Hovege ends the rate on the last day of this month, 2026-12-31.
    click(&w, "B_Hovege");
    ui::control<QLineEdit>(&w, "T_DijMegjegyzes")->setText(u"kábel"_s);
    // The single yes answers the question about activating the status-U subscriber, which shows as
    // aktiv becoming A.
    prompter().answer({true});
    click(&w, "B_Mentes");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // eft is stored with two decimals, so 2500 reads back as 2500.00.
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', provlocation_id, product_id, db, eft, kezdete, lej, comment) FROM rates"),
              location + u"|"_s + cable + u"|2|2500.00|2026-12-13|2026-12-31|kábel"_s);
    EXPECT_EQ(scalar(u"SELECT aktiv FROM subs WHERE id = ?", {sub}), u"A"_s);
}

TEST_F(RateWindowTest, EditingKeepsLocationAndProductAndOffersYesterday) {
    const QString id = rate(loyalty, u"2026-01-01"_s, u"2050-01-01"_s);
    db().SQL(u"UPDATE rates SET huseg_lej = '2027-12-31', db = 1, comment = 'régi' WHERE id = ?", {id});
    auto c = windows();
    const auto read = rates::readRate(db(), id);
    ASSERT_TRUE(read);
    rates::RateWindow w(c, opening(), *read);
    EXPECT_EQ(ui::control<QLabel>(&w, "StatusBar")->text(), u"     Módosítás"_s);
    // When editing, location and product are fixed: the location combo and every picker button are
    // disabled.
    EXPECT_FALSE(ui::control<QComboBox>(&w, "T_Hely")->isEnabled());
    for (const char* name : {"B_Dijtetelek", "B_Ktv", "B_Int", "B_Tel", "B_Akc", "B_Digi", "B_Mind"}) {
        EXPECT_FALSE(ui::control<QPushButton>(&w, name)->isEnabled()) << name;
    }
    EXPECT_TRUE(shown(&w, "B_Tegnap"));
    EXPECT_TRUE(shown(&w, "T_DijHuseg"));
    EXPECT_EQ(date(&w, "T_DijHuseg"), QDate(2027, 12, 31));
    EXPECT_EQ(ui::control<QLineEdit>(&w, "T_DijMegjegyzes")->text(), u"régi"_s);
    // B_Tegnap, shown only for a stored rate, ends the rate yesterday: 2026-12-12.
    click(&w, "B_Tegnap");
    EXPECT_EQ(date(&w, "T_DijLejar"), QDate(2026, 12, 12));
    click(&w, "B_Mentes");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The edit leaves the stored loyalty end of 2027-12-31 as it was.
    EXPECT_EQ(scalar(u"SELECT CONCAT(lej, '|', huseg_lej) FROM rates WHERE id = ?", {id}), u"2026-12-12|2027-12-31"_s);
}

TEST_F(RateWindowTest, RateWithoutLoyaltyEndKeepsItEmptyUntilTheClerkSetsIt) {
    // A loyalty service outside the promotion group: its date is hidden but
    // still written.
    const QString service = insert(u"INSERT INTO products (csoport, nev, itj) VALUES (1, 'Hűség szolgáltatás', '64.20')");
    auto c = windows();
    for (const QString& product : {service, loyalty}) {
        const QString id = rate(product, u"2026-01-01"_s, u"2050-01-01"_s);
        const auto read = rates::readRate(db(), id);
        ASSERT_TRUE(read);
        rates::RateWindow w(c, opening(), *read);
        // Only the quantity changes, and the missing loyalty end must stay NULL whether the date
        // field is hidden (group 1) or shown (group 8).
        ui::control<QLineEdit>(&w, "T_DijDb")->setText(u"2"_s);
        click(&w, "B_Mentes");
        ASSERT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(scalar(u"SELECT CONCAT(db, '|', IFNULL(huseg_lej, 'NULL')) FROM rates WHERE id = ?", {id}),
                  u"2|NULL"_s);
    }
    const QString id = rate(loyalty, u"2026-01-01"_s, u"2050-01-01"_s);
    rates::RateWindow w(c, opening(), *rates::readRate(db(), id));
    // B_Plusz1 fills the loyalty end one year on at month end, 2027-12-31, which the save then
    // writes.
    click(&w, "B_Plusz1");
    click(&w, "B_Mentes");
    EXPECT_EQ(scalar(u"SELECT huseg_lej FROM rates WHERE id = ?", {id}), u"2027-12-31"_s);
}

TEST_F(RateWindowTest, ProductOfTheSameNameStillSetsItsLoyaltyFields) {
    // Has the same name as the cable product but group 8; the tooltip shows the window keeps the
    // picked id rather than looking the product up by name.
    const QString namesake = insert(u"INSERT INTO products (csoport, nev, itj) VALUES (8, 'Alapcsomag', '64.20')");
    auto c = windows();
    rates::RateWindow w(c, opening(), rates::newRateForm(clock_.today()));
    picked = {cable, u"1"_s, u"Alapcsomag"_s};
    click(&w, "B_Ktv");
    EXPECT_FALSE(shown(&w, "T_DijHuseg"));
    picked = {namesake, u"8"_s, u"Alapcsomag"_s};
    click(&w, "B_Akc");
    EXPECT_EQ(ui::control<QLineEdit>(&w, "T_Dij")->toolTip(), namesake);
    EXPECT_TRUE(shown(&w, "T_DijHuseg"));
    EXPECT_EQ(date(&w, "T_DijLejar"), QDate(2050, 1, 1));
    EXPECT_EQ(date(&w, "T_DijHuseg"), QDate(2027, 12, 31));
}

TEST_F(RateWindowTest, DeleteEntryTakesTheDesksSelectedTreeItem) {
    const QString id = rate(cable, u"2026-01-01"_s, u"2050-01-02"_s);
    auto c = windows();
    ui::EntryRegistry entries;
    rates::registerRateEntries(entries, c);
    QWidget desk;
    QTreeWidget tree;
    // The tree text is the kind letter, the id right-justified to ten places and the product name;
    // setTreeItemRef attaches kind 'C' and the numeric id.
    auto* item = new QTreeWidgetItem(&tree, {u"C "_s + id.rightJustified(10) + u" Alapcsomag"_s});
    ui::setTreeItemRef(item, u'C', id.toLongLong());
    prompter().answer({true});
    // The argument is built from the item's reference, as the desk passes its selected tree item.
    ASSERT_TRUE(entries.open(u"DIJTOROL"_s, &desk, ui::EntryArgument::of(*ui::treeItemRef(item))));
    EXPECT_EQ(prompter().questions(),
              QStringList{u"Biztosan törli a [C "_s + id.rightJustified(10) + u" Alapcsomag] díjtételt ?"_s});
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM rates"), u"0"_s);

    // Without a subscriber the editor does not open.
    session.AKTPARTID = {};
    prompter().clear();
    // open reports that the entry ran, not that the editor opened; the refusal arrives as a
    // message.
    ASSERT_TRUE(entries.open(u"DIJFEL"_s, &desk, u"UJ"_s));
    EXPECT_EQ(prompter().messages(), QStringList{u"Válaszd ki az ügyfelet!"_s});
}

}  // namespace
