/*
 * Drives the subscriber and location editing dialogs end to end against the test database and
 * checks both the widgets and the rows they write. `windows()` replaces every picker and the
 * first-location step with lambdas that read or record fixture fields. Each test therefore sets
 * `townPick`, `streetPick` or `listAnswer` before clicking the matching button, because the
 * lambdas read them at click time. Controls are found by object name, filled, clicked or sent
 * Return. Results are checked through `savedId()`, SQL scalars, the prompter's recorded texts and
 * the refresh counters. The last tests go through the entry registry instead of building windows
 * directly.
 */
#include "editing/windows/editing_windows.h"
#include "fixture.h"
#include "ui/named.h"
#include "ui/tree_item.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Adds scripted picker answers and records of what the windows offered on top of the
// database-backed editing fixture.
class EditingWindowsTest : public test::EditingFixture {
protected:
    // The lambdas capture `this`, not the field values, so an answer assigned after `windows()`
    // returns still applies when the button is clicked. The bank picker answers with the fixture's
    // bank id followed by its caption, matching the id-then-text shape of the other pickers. The
    // list picker logs the offered items joined by commas. It returns `listAnswer`, or the current
    // value when `listAnswer` is empty, so leaving it empty keeps the field unchanged.
    editing::EditingWindowsContext windows() {
        editing::EditingWindowsContext c{context(), {}, {}};
        c.pickers.town = [this](QWidget*) { return townPick; };
        c.pickers.street = [this](QWidget*) { return streetPick; };
        c.pickers.bank = [this](QWidget*) { return QStringList{bank, u"OTP"_s}; };
        c.pickers.list = [this](const QStringList& items, const QString& current, QWidget*) {
            listsOffered.append(items.join(u','));
            return listAnswer.isEmpty() ? current : listAnswer;
        };
        // Records the prefill instead of opening a location window. This is how a new subscriber's
        // save hands over its name, town and flat details, and the test can then check exactly
        // what would have been prefilled.
        c.firstLocation = [this](QWidget*, const editing::LocationForm& prefill) {
            firstLocations.append(prefill);
        };
        return c;
    }
    // Uses `EXPECT_NE` because gtest's fatal assertions can only be used in functions returning
    // void. A missing control is reported with its name, and the caller receives nullptr.
    static QLineEdit* box(QWidget* w, const char* name) {
        QLineEdit* b = ui::control<QLineEdit>(w, name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Returns void, so `ASSERT_NE` is allowed here; on failure it leaves only this helper, and the
    // test goes on.
    static void click(QWidget* w, const char* name) {
        QPushButton* b = ui::control<QPushButton>(w, name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // A town answer is {id, name, postal code} and a street answer is {id, name}. The window shows
    // the town as "code name", for example {id, "X", "6000"} gives "6000 X", and it keeps the id
    // in the box's tooltip.
    QStringList townPick, streetPick;
    QString listAnswer;
    QStringList listsOffered;
    QList<editing::LocationForm> firstLocations;
};

// A new form starts from the session's first list entries. Picking a town that has a typical
// delivery mode also fills the delivery box and its hint label. The save then writes the row,
// makes it the current subscriber and offers the first location.
TEST_F(EditingWindowsTest, NewFormStartsFromTheListsAndSavesIntoTheFirstLocation) {
    auto c = windows();
    // With the first flag true the status reads new entry. The later edit test shows that the last
    // flag decides whether Save is shown.
    editing::SubscriberWindow w(c, true, {}, true);
    EXPECT_EQ(w.objectName(), u"WElofiz"_s);
    EXPECT_EQ(w.windowTitle(), u"Elofizetok"_s);
    EXPECT_EQ(ui::control<QLabel>(&w, "StatusBar")->text(), u"     Új felvitel"_s);
    EXPECT_EQ(ui::control<QComboBox>(&w, "Combo_BillingCycle")->currentText(), u"Havi"_s);
    EXPECT_EQ(box(&w, "T_Tipus")->text(), u"MAGÁNSZEMÉLY"_s);
    EXPECT_EQ(box(&w, "T_Fizmod")->text(), u"KÉSZPÉNZ"_s);
    EXPECT_EQ(box(&w, "T_Korlevel")->text(), u"Papir"_s);
    EXPECT_EQ(box(&w, "T_kezbesites")->text(), QString());

    box(&w, "T_Nev")->setText(u"Szabó Éva"_s);
    // This town has a typical delivery mode in the fixture, which is why the delivery box is
    // expected to change right after the pick.
    townPick = {headTown, u"Kecskemét"_s, u"6000"_s};
    click(&w, "B_Telepulesek");
    EXPECT_EQ(box(&w, "T_Varos")->text(), u"6000 Kecskemét"_s);
    EXPECT_EQ(box(&w, "T_Varos")->toolTip(), headTown);
    EXPECT_EQ(box(&w, "T_kezbesites")->text(), u"Kihordo"_s);
    EXPECT_EQ(ui::control<QLabel>(&w, "Label_jellemzo_kezbesites")->text(), u"Jellemzo: Kihordo"_s);
    streetPick = {street, u"Fő"_s};
    click(&w, "B_Utcak");
    box(&w, "T_Hazszam")->setText(u"12"_s);
    box(&w, "T_Lh")->setText(u"B"_s);
    box(&w, "T_Sz")->setText(u"3"_s);
    box(&w, "T_Ajto")->setText(u"7"_s);
    // Typed with dots, the birth date is expected back in SQL date form in the saved row.
    box(&w, "T_Szido")->setText(u"1980.02.29"_s);
    // The answer must be set before the click. Only one list is expected to be offered, the
    // session's type list.
    listAnswer = u"CÉG"_s;
    click(&w, "B_Tipus");
    EXPECT_EQ(listsOffered, QStringList{session.TIPUSTOMB.join(u',')});
    click(&w, "B_Mentes");

    // On failure, the prompter's texts are printed, which shows why the save refused.
    ASSERT_FALSE(w.savedId().isEmpty()) << prompter().texts().join(u'|').toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(session.AKTPARTID.toString(), w.savedId());
    // The house number column combines the number, staircase, floor and door: "12", "B", "3" and
    // "7" become "12/B 3/7". Choosing the company type fills the second type column.
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', name, hsz, tipus, tipus2, szla_kezbesites, szulido, aktiv) "
                     u"FROM subs WHERE id = ?", {w.savedId()}),
              u"Szabó Éva|12/B 3/7|CÉG|nem lakossági|Kihordo|1980-02-29|U"_s);
    // Exactly one prefill is expected. Its column field joins staircase, floor and door with
    // spaces, "B 3 7", unlike the slashed form stored on the subscriber.
    ASSERT_EQ(firstLocations.size(), 1);
    EXPECT_EQ(firstLocations[0].name, u"Szabó Éva"_s);
    EXPECT_EQ(firstLocations[0].cityText, u"6000 Kecskemét"_s);
    EXPECT_EQ(firstLocations[0].oszlop, u"B 3 7"_s);
    // Counted by the context's `subscriberSaved` callback, so the save is expected to refresh the
    // desk once.
    EXPECT_EQ(deskRefreshes, 1);
}

// Every label of a window, in creation order.
QStringList labels(const QWidget* w) {
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>()) out.append(l->text());
    return out;
}

// Checks fixed window sizes, per-box enabled state, length limits and tooltips, every label and
// button caption, and the same for the location window.
TEST_F(EditingWindowsTest, FormsCarryTheirCaptionsLimitsAndPickedOnlyFields) {
    auto c = windows();
    editing::SubscriberWindow w(c, true, {}, true);
    EXPECT_EQ(w.size(), QSize(800, 790));
    struct Box {
        const char* name;
        bool enabled;
        int maxLength;
        QString tip;
    };
    // A fresh `QLineEdit` has Qt's default length limit, so boxes compared against it carry no
    // explicit limit.
    const int free = QLineEdit().maxLength();
    // The disabled boxes here are filled only through pickers or defaults. The type box stays
    // enabled because it can be either typed or picked.
    const Box boxes[] = {
        {"T_Kod", false, free, {}},
        {"T_Nev", true, 40, u"Ügyfél neve 40 hosszan"_s},
        {"T_Nev1", true, 40, u"Ügyfél neve 40 hosszan"_s},
        {"T_Varos", false, free, {}},
        {"T_Kerulet", true, 2, u"2 hosszan"_s},
        {"T_Utca", false, free, {}},
        {"T_Hazszam", true, 5, {}},
        {"T_Ep", true, 5, {}},
        {"T_Lh", true, 4, {}},
        {"T_Sz", true, 3, {}},
        {"T_Ajto", true, 3, {}},
        {"T_Hrsz", true, 20, {}},
        {"T_Tipus", true, free, {}},  // typed or picked
        {"T_Fizmod", false, free, {}},
        {"T_kezbesites", false, free, {}},
        {"T_Korlevel", false, free, {}},
        {"T_Aneve", true, 30, {}},
        {"T_Szulhely", true, 30, {}},
        {"T_Szig", true, 15, {}},
        {"T_Adosz", true, 15, {}},
        {"T_Cegj", true, 15, {}},
        {"T_Email", true, 30, {}},
        {"T_Bankszla", true, 24, u"Bankszámla száma 24 karakter hosszan"_s},
        {"T_Bank", false, free, {}},
        {"T_Nyito", true, 11, u"Túlfizetés(+) Hátralék(-)"_s},
    };
    // `box` only expects the control, so `ASSERT_NE` is needed here to stop before `e` is
    // dereferenced.
    for (const Box& b : boxes) {
        const QLineEdit* e = box(&w, b.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->isEnabled(), b.enabled) << b.name;
        EXPECT_EQ(e->maxLength(), b.maxLength) << b.name;
        EXPECT_EQ(e->toolTip(), b.tip) << b.name;
    }
    EXPECT_EQ(box(&w, "T_Nyito")->text(), u"0"_s);
    const QStringList shown = labels(&w);
    // Checked by containment, so only presence is asserted, not order or duplicates.
    for (const QString& text :
         {u"Kód"_s, u"Számlázási ciklus:"_s, u"Név"_s, u"Település"_s, u"Kerület"_s, u"Utca"_s,
          u"Házszám"_s, u"Épület"_s, u"Lépcsoház"_s, u"Szint"_s, u"Ajtó"_s, u"Hrsz"_s, u"Típus"_s,
          u"Fiz.mód"_s, u"Kézbesítés"_s, u"Körlevél"_s, u"Anyja neve"_s, u"Születési helye"_s,
          u"Születési ido"_s, u"Szem.ig. száma"_s, u"Adószám"_s, u"Cégjegyzék sz."_s,
          u"Formátum: 12345678-9-01"_s, u"Email cím"_s, u"Számlaszám"_s, u"Ugiro besz. bank"_s,
          u"Nyitó összeg"_s, u"Szerzodéskötés"_s, u"Fiz.Státusz (1..5):"_s,
          u"A telefonszámok kezelése a pulton található."_s,
          u"Ha KTV nélküli Internetet kér, kérem ne felejtse el a körlevélmódoknál beállítani a 'KtvNelkuli'-re!"_s,
          u"Ha több szolgáltatási helye van, akkor Egyeb-re állítsa be!!! Ez a huségnyomtatásnál fontos!!!"_s}) {
        EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    }
    const std::pair<const char*, QString> buttons[] = {
        {"B_Mentes", u"Mentés"_s},           {"B_Megsem", u"Mégsem"_s},
        {"B_Telepulesek", u"Települések"_s}, {"B_Utcak", u"Utcák"_s},
        {"B_Tipus", u"Típus"_s},             {"B_Fizmod", u"Fizetési mód"_s},
        {"B_Kezbesites", u"Kézbesítési mód"_s}, {"B_Korlevel", u"Körlevél módok"_s},
        {"B_Bankok", u"Bankok"_s},
    };
    for (const auto& [name, caption] : buttons) {
        ASSERT_NE(ui::control<QPushButton>(&w, name), nullptr) << name;
        EXPECT_EQ(ui::control<QPushButton>(&w, name)->text(), caption) << name;
    }

    // Built from the same context, so both window kinds share the fixture's pickers and prompter.
    editing::LocationWindow l(c, true, {});
    EXPECT_EQ(l.size(), QSize(560, 240));
    EXPECT_EQ(box(&l, "T_Name")->maxLength(), 100);
    EXPECT_EQ(box(&l, "T_Hsz")->maxLength(), 10);
    EXPECT_EQ(box(&l, "T_Oszlop")->maxLength(), 14);
    EXPECT_FALSE(box(&l, "T_Varos")->isEnabled());
    EXPECT_FALSE(box(&l, "T_Utca")->isEnabled());
    // Compared exactly, so here order matters. The status label is created last.
    EXPECT_EQ(labels(&l), (QStringList{u"Név:"_s, u"Település"_s, u"Utca"_s, u"Házszám"_s,
                                       u"Helyr/Oszl szám"_s, u"     Új felvitel"_s}));
    EXPECT_EQ(ui::control<QPushButton>(&l, "B_Mentem")->text(), u"Mentem"_s);
    EXPECT_EQ(ui::control<QPushButton>(&l, "B_Megsem")->text(), u"Mégsem"_s);
}

// Sends a single Return key press, without a release, synchronously to the target, bypassing focus
// handling and the event queue.
void pressEnter(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QApplication::sendEvent(target, &press);
}

// Return in the name field must not trigger a default button: a town pick is scripted, yet the
// town box stays empty. Return in the contract date moves focus to Save without saving. Return on
// the focused Save button does save.
TEST_F(EditingWindowsTest, EnterInAFieldPressesNoButtonAndTheContractDateMovesToSave) {
    auto c = windows();
    townPick = {headTown, u"Kecskemét"_s, u"6000"_s};
    streetPick = {street, u"Fő"_s};
    editing::SubscriberWindow w(c, true, {}, true);
    // The window must be shown for `focusWidget()` and `setFocus` to take effect.
    w.show();
    box(&w, "T_Nev")->setText(u"Szabó Éva"_s);
    box(&w, "T_Nev")->setFocus();
    pressEnter(box(&w, "T_Nev"));
    EXPECT_EQ(box(&w, "T_Varos")->text(), QString());  // no picker opened
    click(&w, "B_Telepulesek");
    click(&w, "B_Utcak");
    box(&w, "T_Hazszam")->setText(u"1"_s);
    box(&w, "T_Szd")->setFocus();
    pressEnter(box(&w, "T_Szd"));
    EXPECT_EQ(w.focusWidget(), ui::control<QPushButton>(&w, "B_Mentes"));
    EXPECT_TRUE(w.savedId().isEmpty());
    // No row exists yet, which confirms that the focus move did not save.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM subs"), u"0"_s);
    pressEnter(ui::control<QPushButton>(&w, "B_Mentes"));
    EXPECT_FALSE(w.savedId().isEmpty()) << prompter().texts().join(u'|').toStdString();

    // The location window works on the session's current subscriber, so the new id is put there
    // first.
    session.AKTPARTID = core::SubscriberId::fromText(w.savedId());
    editing::LocationWindow l(c, true, {});
    l.show();
    box(&l, "T_Oszlop")->setFocus();
    pressEnter(box(&l, "T_Oszlop"));
    EXPECT_EQ(l.focusWidget(), ui::control<QPushButton>(&l, "B_Mentem"));
    // An empty prompter shows that Return in the column box raised no message.
    EXPECT_TRUE(prompter().texts().isEmpty());
}

// A town whose delivery mode is empty clears a delivery mode typed earlier. Saving then stops with
// a single message asking for the delivery mode, and no row is written.
TEST_F(EditingWindowsTest, TownWithoutTypicalModeEmptiesDeliveryAndTheSaveStopsThere) {
    auto c = windows();
    editing::SubscriberWindow w(c, true, {}, true);
    box(&w, "T_Nev")->setText(u"Szabó Éva"_s);
    box(&w, "T_kezbesites")->setText(u"Posta"_s);
    townPick = {plainTown, u"Ballószög"_s, u"6035"_s};
    click(&w, "B_Telepulesek");
    EXPECT_EQ(box(&w, "T_kezbesites")->text(), QString());
    streetPick = {street, u"Fő"_s};
    click(&w, "B_Utcak");
    box(&w, "T_Hazszam")->setText(u"1"_s);
    click(&w, "B_Mentes");
    EXPECT_EQ(prompter().messages(), QStringList{u"Töltsd ki a kézbesítés módját!"_s});
    EXPECT_TRUE(w.savedId().isEmpty());
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM subs"), u"0"_s);
    // Closing a picker without a choice (street id 0) keeps what was there.
    streetPick = {u"0"_s, QString()};
    click(&w, "B_Utcak");
    // The tooltip still holds the previously picked street id, so the window treats a zero id as
    // no choice.
    EXPECT_EQ(box(&w, "T_Utca")->toolTip(), street);
    EXPECT_EQ(box(&w, "T_Utca")->text(), u"Fő"_s);
}

// Saves a stored subscriber through the logic layer, reloads it, and opens it first view-only and
// then editable. It checks the shown values and that a name change saves with a reminder about the
// locations.
TEST_F(EditingWindowsTest, EditShowsTheStoredSubscriberAndViewOnlyHidesSave) {
    auto ctx = context();
    editing::SubscriberForm f = validForm();
    f.fizmod = u"BANK"_s;
    f.bankId = bank;
    f.bankszla = QString(16, u'4');
    // Money is kept in fillér, 100 to the forint, so -25050 is expected to show as "-250.50".
    f.nyito = core::Money::fromFiller(-25050);  // fillér of an imported balance
    f.tel = u"76555666"_s;
    // The billing cycle is not in the session's list, yet it is still expected back unchanged
    // after the window saves.
    f.billingCycle = u"Negyedéves"_s;  // not in the session's list
    const QString id = editing::PARTMENT(ctx, f, true, {})->value;
    const auto loaded = *editing::readSubscriber(db(), id);
    auto c = windows();
    {
        editing::SubscriberWindow w(c, false, loaded, false);
        EXPECT_TRUE(ui::control<QPushButton>(&w, "B_Mentes")->isHidden());
    }
    editing::SubscriberWindow w(c, false, loaded, true);
    EXPECT_FALSE(ui::control<QPushButton>(&w, "B_Mentes")->isHidden());
    EXPECT_EQ(ui::control<QLabel>(&w, "StatusBar")->text(), u"     Módosítás"_s);
    EXPECT_EQ(ui::control<QLabel>(&w, "Label_jellemzo_kezbesites")->text(), u"Jellemzo: Kihordo"_s);
    EXPECT_EQ(box(&w, "T_Kod")->text(), id);
    EXPECT_EQ(box(&w, "T_Varos")->text(), u"6000 Kecskemét"_s);
    EXPECT_EQ(box(&w, "T_Utca")->toolTip(), street);
    EXPECT_EQ(box(&w, "T_Bank")->text(), u"OTP"_s);
    EXPECT_EQ(box(&w, "T_Bank")->toolTip(), bank);
    EXPECT_EQ(box(&w, "T_Nyito")->text(), u"-250.50"_s);
    box(&w, "T_Nev")->setText(u"Kovács Jánosné"_s);
    // Changing the name triggers exactly one informational message, and the save still goes
    // through.
    click(&w, "B_Mentes");
    EXPECT_EQ(prompter().messages(),
              QStringList{u"Név változás esetén, kérem ellenorizze a szolgáltatási helyhez tartozó elofizetoi neve(ke)t!"_s});
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', name, tel, nyitoft, bank_id, billing_cycle) FROM subs WHERE id = ?", {id}),
              u"Kovács Jánosné|76555666|-250.50|"_s + QString::number(bank.toInt() + 1) + u"|Negyedéves"_s);
    // Editing an existing subscriber does not offer a first location.
    EXPECT_TRUE(firstLocations.isEmpty());
}

// The location window shows the prefill's tooltip ids and texts. Picking another town replaces
// both. The save writes the row under the session's current subscriber and refreshes the tree
// once.
TEST_F(EditingWindowsTest, LocationFormShowsThePrefillAndSaves) {
    session.AKTPARTID = core::SubscriberId::fromText(insert(u"INSERT INTO subs (name) VALUES ('A')"));
    auto c = windows();
    // Fields in order: empty id, provider name, town id, town text, street id, street text, house
    // number and column.
    editing::LocationForm prefill{{}, u"Szabó Éva"_s, headTown, u"6000 Kecskemét"_s, street, u"Fő utca"_s, u"12"_s, u"B 3 7"_s};
    editing::LocationWindow w(c, true, prefill);
    EXPECT_EQ(w.objectName(), u"WHely"_s);
    EXPECT_EQ(w.windowTitle(), u"Szolgáltatási helyek"_s);
    EXPECT_EQ(box(&w, "T_Varos")->toolTip(), headTown);
    EXPECT_EQ(box(&w, "T_Oszlop")->text(), u"B 3 7"_s);
    townPick = {plainTown, u"Ballószög"_s, u"6035"_s};
    click(&w, "B_Telepulesek");
    EXPECT_EQ(box(&w, "T_Varos")->text(), u"6035 Ballószög"_s);
    click(&w, "B_Mentem");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // `sub_id` comes from `session.AKTPARTID`, not from the prefill.
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', provname, city_id, street_id, hsz, oszlop, sub_id) FROM provlocations"),
              u"Szabó Éva|"_s + plainTown + u"|"_s + street + u"|12|B 3 7|"_s + session.AKTPARTID.toString());
    EXPECT_EQ(treeRefreshes, 1);
}

// Checks that the four editing entries are registered. Opening two of them with no current
// subscriber reports the refusal and returns true.
TEST_F(EditingWindowsTest, EntriesAreRegisteredUnderTheirNames) {
    auto c = windows();
    ui::EntryRegistry entries;
    editing::registerEditingEntries(entries, c);
    for (const char* name : {"ELOFIZETO", "HELYFEL", "HELYTOROL", "ELOFIZETOTOROL"}) {
        EXPECT_TRUE(entries.has(QString::fromLatin1(name))) << name;
    }
    // Editing with no subscriber selected refuses before any window opens.
    EXPECT_TRUE(entries.open(u"ELOFIZETO"_s, nullptr));
    EXPECT_TRUE(entries.open(u"HELYFEL"_s, nullptr, u"UJ"_s));
    EXPECT_EQ(prompter().messages(),
              (QStringList{u"Válassz ügyfelet"_s, u"Válaszd ki az ügyfelet!"_s}));
}

// A location is deleted only through a tree item reference passed as the entry argument. Without
// one, the entry asks for a selection. With one, it asks for confirmation quoting the item's
// caption, then deletes the row.
TEST_F(EditingWindowsTest, LocationDeleteTakesTheDesksSelectedTreeItem) {
    const QString sub = insert(u"INSERT INTO subs (name) VALUES ('A')");
    const QString loc = insert(u"INSERT INTO provlocations (provname, sub_id) VALUES ('x', ?)", {sub});
    auto c = windows();
    ui::EntryRegistry entries;
    editing::registerEditingEntries(entries, c);
    // The item comes with its kind and id in its data; the caption is only shown.
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, {u"Szolgáltatási helyek"_s});
    // The caption mimics a desk tree line: "H ", the id right-justified to 10 columns, then the
    // address. It matters only because the confirmation question quotes it.
    const QString text = u"H "_s + loc.rightJustified(10, u' ') + u" Kecskemét Fő utca 1"_s;
    auto* item = new QTreeWidgetItem(root, {u"Kecskemét Fő utca 1"_s});
    // Stores the kind letter and numeric id in the item's data, which `treeItemRef` reads back.
    ui::setTreeItemRef(item, u'H', loc.toLongLong());
    item->setText(0, text);
    // Queues one "yes" answer for the single confirmation question.
    prompter().answer({true});
    entries.open(u"HELYTOROL"_s, nullptr);  // no selection
    // The root carries no reference, so the desk would have nothing to pass for it.
    EXPECT_FALSE(ui::treeItemRef(root));
    entries.open(u"HELYTOROL"_s, nullptr, ui::EntryArgument::of(*ui::treeItemRef(item)));
    EXPECT_EQ(prompter().texts(),
              (QStringList{u"Válassszon helyet!"_s, u"Biztosan törli a ["_s + text + u"] helyet ?"_s}));
    // The only row is gone, so the confirmed entry deleted it.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM provlocations"), u"0"_s);
}

}  // namespace
