/*
 * Tests for the Pult desk window. Each test builds a desk through the fixture's makeDesk, calls
 * open(), then drives its child controls by object name through control<T>(). It checks grid
 * cells, labels, session.AKTPARTID, the prompter's recorded messages and what entries or the shell
 * were asked to open. The fixture's hook lambdas and registered entries write into member lists,
 * so assertions compare call order and arguments rather than real windows. Dialogs go through a
 * replaceable dialog runner that a test can swap to click buttons inside them. The last test hands
 * a desk to app::MainWindow and follows a lost database connection through to logout and
 * reconnect.
 */
#include "desk/desk_fixture.h"
#include "desk/pages.h"
#include "app/accounts.h"
#include "app/windows/main_window.h"
#include "desk/windows/pult_window.h"
#include "ui/named.h"
#include "ui/tree_item.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include "ledger/invoice_ref.h"
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using namespace tarvo::desk;
using ui::control;

namespace {

// Shell that opens nothing: every path or URL is appended to one list and reported as opened, so
// tests can compare the exact order of requests of both kinds.
class RecordingShell : public ui::Shell {
public:
    bool openPath(const QString& path) override {
        opened.append(path);
        return true;
    }
    bool openUrl(const QString& url) override {
        opened.append(url);
        return true;
    }
    // Paths and URLs share this list in call order; tests clear it when they want to check only
    // later requests.
    QStringList opened;
};

// Fixture shared by every test here: a session with a logged-in user, an entry registry whose
// launches are recorded, and the hook state that makeDesk wires into each desk.
class DeskWindow : public test::DeskTest {
protected:
    // Fills the session fields the desk reads for its title, rights and company list, and
    // registers the two entries that most tests trigger.
    void SetUp() override {
        test::DeskTest::SetUp();
        // Stops if the base fixture already failed fatally, so no session field is set on a
        // fixture whose database setup did not finish.
        if (HasFatalFailure()) {
            return;
        }
        session.AUSER.id = 3;
        session.AUSER.userName = QStringLiteral("kiss");
        session.AUSER.computerName = QStringLiteral("PULT1");
        // Default rights string; RightsDecideTheButtons overwrites it per case before calling
        // makeDesk.
        session.AUSER.rights = QStringLiteral("00110021");
        session.CDATABASE = QStringLiteral("tarvo");
        session.CEGTOMB = {QStringLiteral("Kábel Kft.")};
        // Records "ELOFIZETO:" + argument + ":" + the current subscriber id as it is at the moment
        // of the call. For example, Button_1 with no current subscriber gives "ELOFIZETO:UJ:",
        // with nothing after the last colon.
        entries.add(QStringLiteral("ELOFIZETO"), [this](QWidget*, const QString& a) {
            opened.append(QStringLiteral("ELOFIZETO:") + a + u':' + session.AKTPARTID.toString());
        });
        // Same recording for the payment window; the id shows which subscriber was current when
        // the payment was started.
        entries.add(QStringLiteral("BEFIZET"), [this](QWidget*, const QString& a) {
            opened.append(QStringLiteral("BEFIZET:") + a + u':' + session.AKTPARTID.toString());
        });
    }

    // Builds a new desk on each call from the fixture's database, ticket database, prompter,
    // clock, log, entries and shell. The temporary root serves as both data roots and the last
    // path. The hooks only record into fixture members; the caller owns the desk through the
    // returned unique_ptr.
    std::unique_ptr<Pult> makeDesk() {
        DeskContext context{session, db(), &ticket(), prompter(), clock_, &log(), entries, shell,
                            QStringLiteral("PULT1"), core::DataRoot(root.path(), root.path()),
                            root.path()};
        // Each hook writes into a fixture member: the alert flags append in order, title and
        // banner keep the last text, and logout only counts.
        DeskHooks hooks;
        hooks.setAlertVisible = [this](bool v) { alerts.append(v); };
        hooks.setTitle = [this](const QString& t) { title = t; };
        hooks.showBanner = [this](const QString& t) { banner = t; };
        hooks.logout = [this] { ++logouts; };
        auto desk = std::make_unique<Pult>(context, hooks);
        // A fixed size gives every test the same layout; TheAccountPageMovesLeftOnNarrowScreens
        // resizes again to cross the width that moves the account page.
        desk->resize(1600, 900);
        desk->setDialogRunner([](QDialog&) { return 0; });  // never a modal loop in a test
        return desk;
    }

    // Returns column c top to bottom, with an empty string for a row that has no item, so the list
    // length always equals rowCount. With rows 1, 3 and 2 in column 1 it returns {"1", "3", "2"}.
    QStringList column(QTableWidget* grid, int c) {
        QStringList cells;
        for (int r = 0; r < grid->rowCount(); ++r) {
            cells.append(grid->item(r, c) ? grid->item(r, c)->text() : QString());
        }
        return cells;
    }

    // Session read by the desk; tests change its fields before makeDesk or between steps, and read
    // AKTPARTID to learn the current subscriber.
    app::Session session;
    ui::EntryRegistry entries;
    RecordingShell shell;
    QTemporaryDir root;
    // Entry launches recorded by the lambdas registered in SetUp and in single tests, in call
    // order.
    QStringList opened;
    // One element per setAlertVisible call, in order, so both the initial hide and a later show
    // can be checked.
    QList<bool> alerts;
    QString title, banner;
    // Counts calls of the desk's logout hook.
    int logouts = 0;
};

TEST_F(DeskWindow, OpeningFillsTheGridAndMakesRowOneCurrent) {
    // An error row in system_events together with LDEV is the setup under which the test expects
    // the alert hook to get false and then true, and the test banner.
    exec("INSERT INTO system_events (modul, msg, `type`) VALUES ('x', 'baj', 'error')");
    session.LDEV = true;
    auto desk = makeDesk();
    // Before open() the count label still reads "0 sor", so constructing the desk fills no grid.
    EXPECT_EQ(control<QLabel>(desk.get(), "label_GridpartRecords")->text(), QStringLiteral("0 sor"));
    desk->open();
    auto* grid = control<QTableWidget>(desk.get(), "GridPart");
    // Column 1 holds the subscriber id; the seven rows are not in id order, with id 2 last.
    EXPECT_EQ(column(grid, 1), (QStringList{"1", "3", "4", "5", "6", "7", "2"}));
    EXPECT_EQ(session.AKTPARTID.toString(), QStringLiteral("1"));
    // The label reads the one-based position of the current row over the row count: row 0 of 7
    // gives "1 / 7 sor".
    EXPECT_EQ(control<QLabel>(desk.get(), "label_GridpartRecords")->text(), QStringLiteral("1 / 7 sor"));
    EXPECT_EQ(control<QLabel>(desk.get(), "Label_Ids")->text(), QStringLiteral("10000016"));
    EXPECT_EQ(control<QLineEdit>(desk.get(), "Text_Name")->text(), QStringLiteral("Alma Anna"));
    EXPECT_EQ(control<QLineEdit>(desk.get(), "Text_Bank")->text(), QStringLiteral("OTP Bank Nyrt."));
    // Only the start of the title is fixed; whatever follows the last "[" is not compared.
    EXPECT_TRUE(title.startsWith(QStringLiteral("Orsel Tarvo 3.8.6          [ Kábel Kft. ] Adatbázis: tarvo "
                                                "Felhasználó: kiss  - [")));
    EXPECT_EQ(banner, QStringLiteral("* * * Teszt környezet! * * *"));
    EXPECT_EQ(alerts, (QList<bool>{false, true}));
    // Rows of the two special billing cycles are tinted.
    EXPECT_EQ(grid->item(1, 0)->background().color(), QColor(220, 255, 220));
    // Tinting is per cell: row 6 is tinted in column 6, and row 0 keeps a white background in
    // column 3.
    EXPECT_EQ(grid->item(6, 6)->background().color(), QColor(255, 220, 255));
    EXPECT_EQ(grid->item(0, 3)->background().color(), QColor(255, 255, 255));
    // Opening the desk must not raise any prompt.
    EXPECT_TRUE(prompter().seen().isEmpty());
}

TEST_F(DeskWindow, OneResultIsSelectedUnlessTheCodeWasTyped) {
    auto desk = makeDesk();
    desk->open();
    auto* grid = control<QTableWidget>(desk.get(), "GridPart");
    // A name filter that leaves exactly one row makes it current, so AKTPARTID becomes that row's
    // id, 7.
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("Gál"));
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(session.AKTPARTID.toString(), QStringLiteral("7"));

    control<QLineEdit>(desk.get(), "sName")->clear();
    grid->setCurrentCell(1, 0);
    ASSERT_EQ(session.AKTPARTID.toString(), QStringLiteral("3"));
    // A code typed into sId filters to that subscriber, but the current subscriber stays the one
    // the clerk picked before (3).
    control<QLineEdit>(desk.get(), "sId")->setText(QStringLiteral("6"));
    EXPECT_EQ(column(grid, 1), QStringList{"6"});
    EXPECT_EQ(session.AKTPARTID.toString(), QStringLiteral("3"));  // nothing chosen for the clerk

    // Limit 0 and "-" leave the rows alone.
    control<QLineEdit>(desk.get(), "sId")->clear();
    // With Tb_Limit at 0 the name "Alma" still leaves all seven rows in the grid.
    control<QLineEdit>(desk.get(), "Tb_Limit")->setText(QStringLiteral("0"));
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("Alma"));
    EXPECT_EQ(grid->rowCount(), 7);
    // The same name with a limit of 300 narrows the grid to one row.
    control<QLineEdit>(desk.get(), "Tb_Limit")->setText(QStringLiteral("300"));
    ASSERT_EQ(grid->rowCount(), 1);
    // With "-" in sKieg, a new name text still leaves the grid at its single row.
    control<QLineEdit>(desk.get(), "sKieg")->setText(QStringLiteral("-"));
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("e"));
    EXPECT_EQ(grid->rowCount(), 1);

    // Clearing the search fields restores all seven rows and puts the filter combo back to its
    // first entry.
    desk->ONACTION_CLEARTHESEARCHFIELDS();
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(control<QComboBox>(desk.get(), "combo_szur")->currentIndex(), 0);
    EXPECT_TRUE(prompter().seen().isEmpty());
}

TEST_F(DeskWindow, AQuoteInTheNameNeverBreaksTheGrid) {
    auto desk = makeDesk();
    desk->open();
    // The apostrophe is matched as part of the name, so the one O'Brien row is found.
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("O'Brien"));
    EXPECT_EQ(column(control<QTableWidget>(desk.get(), "GridPart"), 2),
              QStringList{"O'Brien Béla (Kézi számlázás)"});
    // Text with quotes and OR must be treated as plain search text: it finds no row, and the
    // search does not end in a logout or a prompt.
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("x' OR '1'='1"));
    EXPECT_EQ(control<QTableWidget>(desk.get(), "GridPart")->rowCount(), 0);
    EXPECT_EQ(logouts, 0);
    EXPECT_TRUE(prompter().seen().isEmpty());
}

TEST_F(DeskWindow, TheBatchRunTurnsTheDeskToAFilteredPage) {
    auto desk = makeDesk();
    desk->open();
    // registerNavigation connects this Navigation object to the desk, so its calls act on this
    // desk's controls.
    ui::Navigation navigation;
    desk->registerNavigation(navigation);
    // showFiltered is expected to switch Tab_2 to page 1, select the matching combo_szur entry and
    // leave only subscriber 5, who then becomes current.
    ASSERT_TRUE(navigation.showFiltered(2, 16));
    EXPECT_EQ(control<QTabWidget>(desk.get(), "Tab_2")->currentIndex(), 1);
    EXPECT_EQ(control<QComboBox>(desk.get(), "combo_szur")->currentText(), QStringLiteral("Új (még nem aktív)"));
    EXPECT_EQ(column(control<QTableWidget>(desk.get(), "GridPart"), 1), QStringList{QStringLiteral("5")});
    EXPECT_EQ(session.AKTPARTID.toString(), QStringLiteral("5"));
    // A second call on the same desk changes the filter entry again.
    ASSERT_TRUE(navigation.showFiltered(2, 15));
    EXPECT_EQ(control<QComboBox>(desk.get(), "combo_szur")->currentText(), QStringLiteral("Díjtétel nélküliek"));
}

TEST_F(DeskWindow, JumpingAndTheInvoiceSearchWriteTheCodeField) {
    auto desk = makeDesk();
    desk->open();
    ui::Navigation navigation;
    desk->registerNavigation(navigation);
    // A jump writes the code into sId and makes that subscriber current.
    ASSERT_TRUE(navigation.jumpToSubscriber(core::SubscriberId(6)));
    EXPECT_EQ(control<QLineEdit>(desk.get(), "sId")->text(), QStringLiteral("6"));
    EXPECT_EQ(session.AKTPARTID.toString(), QStringLiteral("6"));
    // Jumping again (after an edit) shows the saved row though sId already holds the code.
    exec("UPDATE subs SET name = 'Fekete Frigyes' WHERE id = 6");
    // The second jump must refill the grid, or the old name would still show in row 0 and on the
    // sheet.
    ASSERT_TRUE(navigation.jumpToSubscriber(core::SubscriberId(6)));
    EXPECT_EQ(control<QTableWidget>(desk.get(), "GridPart")->item(0, 2)->text(), QStringLiteral("Fekete Frigyes"));
    EXPECT_EQ(control<QLineEdit>(desk.get(), "Text_Name")->text(), QStringLiteral("Fekete Frigyes"));
    // After a save the jump clears the search first: a name that matches
    // one other subscriber never becomes the current one on the way.
    control<QLineEdit>(desk.get(), "sId")->clear();
    // O'Brien matches one subscriber, 2, which becomes current; the jump below must replace it
    // with 6.
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("O'Brien"));
    ASSERT_EQ(session.AKTPARTID.toString(), QStringLiteral("2"));
    // Sets the current id directly, as a save would leave it, before jumping with the flag that
    // clears the search first.
    session.AKTPARTID = core::SubscriberId::fromText(QStringLiteral("6"));
    // Afterwards sName is empty and the grid holds only subscriber 6.
    ASSERT_TRUE(navigation.jumpToSubscriber(session.AKTPARTID, true));
    EXPECT_TRUE(control<QLineEdit>(desk.get(), "sName")->text().isEmpty());
    EXPECT_EQ(session.AKTPARTID.toString(), QStringLiteral("6"));
    EXPECT_EQ(control<QTableWidget>(desk.get(), "GridPart")->rowCount(), 1);

    // Queues three typed answers for the three invoice number prompts: an unknown number, SZ1, and
    // an empty answer.
    prompter().type({QStringLiteral("NINCS"), QStringLiteral("SZ1"), QString()});
    desk->SZLASZAMKER();
    EXPECT_EQ(prompter().seen().back().text, QStringLiteral("Nincs ilyen bizonylatszám!"));
    desk->SZLASZAMKER();
    // SZ1 belongs to subscriber 1, so the search writes "1" into sId.
    EXPECT_EQ(control<QLineEdit>(desk.get(), "sId")->text(), QStringLiteral("1"));
    desk->SZLASZAMKER();  // empty answer: nothing
    EXPECT_EQ(control<QLineEdit>(desk.get(), "sId")->text(), QStringLiteral("1"));
    // Over all three searches only the unknown number produced a message.
    EXPECT_EQ(prompter().messages(), QStringList{"Nincs ilyen bizonylatszám!"});
}

TEST_F(DeskWindow, HistoryEntersTheCurrentSubscriberAndJumpsBack) {
    auto desk = makeDesk();
    desk->open();
    // Adds the current subscriber (row 0, id 1) to the history, then the subscriber of row 6 (id
    // 2).
    desk->PARTHISTORYNEW();
    control<QTableWidget>(desk.get(), "GridPart")->setCurrentCell(6, 0);
    desk->PARTHISTORYNEW();
    auto* history = control<QComboBox>(desk.get(), "Combo_history");
    ASSERT_EQ(history->count(), 2);
    // The newest entry comes first: index 0 is subscriber 2, so index 1 below is subscriber 1.
    EXPECT_EQ(history->itemText(0), QStringLiteral("    2 - O'Brien Béla; Kecskemét, Kossuth tér 12"));
    history->setCurrentIndex(1);
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("Fekete"));
    // Called directly, after sName was filled, to check that the jump clears the name search and
    // writes the id into sId.
    desk->ONCHANGE_COMBO_HISTORY();
    EXPECT_EQ(control<QLineEdit>(desk.get(), "sId")->text(), QStringLiteral("1"));
    EXPECT_TRUE(control<QLineEdit>(desk.get(), "sName")->text().isEmpty());
    EXPECT_EQ(session.AKTPARTID.toString(), QStringLiteral("1"));
}

TEST_F(DeskWindow, TheStatusDialogChangesTheRowAtOnce) {
    // An open recovery case for subscriber 2, used later when activating that subscriber is
    // expected to be refused.
    exec("INSERT INTO recuperations (sub_id, status) VALUES (2, 'felhivni')");
    auto desk = makeDesk();
    desk->open();
    auto* grid = control<QTableWidget>(desk.get(), "GridPart");
    QString frame;
    QChar pick = u'M';
    // Runs inside the status dialog: checks its title, records the group box title, expects
    // Radio_A to start checked, checks the radio named after pick, and clicks the change button.
    // The dialog's own result is returned.
    desk->setDialogRunner([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ügyfél státusz csere"));
        frame = control<QGroupBox>(&dialog, "Frame_Status")->title();
        EXPECT_TRUE(control<QRadioButton>(&dialog, "Radio_A")->isChecked());
        // The radio's object name is "Radio_" followed by the status letter, for example Radio_M.
        control<QRadioButton>(&dialog, (QStringLiteral("Radio_") + pick).toLatin1().constData())->setChecked(true);
        control<QPushButton>(&dialog, "Button_Valtoztat")->click();
        return int(dialog.result());
    });
    desk->STATUSZCSERE();
    EXPECT_EQ(frame, QStringLiteral("Alma Anna"));
    // The grid cell changes without a refill, and the new letter is stored in subs.aktiv.
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("M"));
    EXPECT_EQ(db().SQL(u"SELECT aktiv FROM subs WHERE id = 1").value(1, 1).toString(), QStringLiteral("M"));

    // Activation is refused while the recovery case is open.
    grid->setCurrentCell(6, 0);
    // Row 6 is subscriber 2, who has the open recovery case inserted above.
    pick = u'A';
    desk->setDialogRunner([&](QDialog& dialog) {
        control<QRadioButton>(&dialog, "Radio_A")->setChecked(true);
        control<QPushButton>(&dialog, "Button_Valtoztat")->click();
        // Returns 1 whatever the dialog did, so the refusal below comes from the desk, not from
        // the runner.
        return 1;
    });
    desk->STATUSZCSERE();
    EXPECT_EQ(prompter().seen().back().title, QStringLiteral("* * * Nem történt módosítás! * * *"));
    // The row keeps its previous status letter.
    EXPECT_EQ(grid->item(6, 0)->text(), QStringLiteral("S"));
}

TEST_F(DeskWindow, ALostSubscriberIsNeverReplaced) {
    auto desk = makeDesk();
    desk->open();
    // A search that finds nobody leaves no current subscriber.
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("Nincs ilyen"));
    EXPECT_TRUE(session.AKTPARTID.toString().isEmpty());
    // Filling the sheet without a current id reports the lost id and leaves both the id and the
    // sheet empty.
    desk->ADATLAP_FILL();
    EXPECT_EQ(prompter().messages(),
              QStringList{"Valahol el lett vesztve az Aktuális partner ID, kérlek jelezd a gazdának, "
                          "hogy mit csináltál..."});
    EXPECT_TRUE(session.AKTPARTID.toString().isEmpty());
    EXPECT_TRUE(control<QLineEdit>(desk.get(), "Text_Name")->text().isEmpty());
    prompter().clear();
    // Button_2, Button_16 and the status change each need a subscriber, so each asks for one under
    // the title "!" and opens no entry.
    control<QPushButton>(desk.get(), "Button_2")->click();
    control<QPushButton>(desk.get(), "Button_16")->click();
    desk->STATUSZCSERE();
    EXPECT_EQ(prompter().messages(), (QStringList{"Válaszd ki az ügyfelet!", "Válaszd ki az ügyfelet!",
                                                  "Válaszd ki az ügyfelet!"}));
    EXPECT_EQ(prompter().seen().at(0).title, QStringLiteral("!"));
    EXPECT_TRUE(opened.isEmpty());
    // A new subscriber needs no current one.
    control<QPushButton>(desk.get(), "Button_1")->click();
    EXPECT_EQ(opened, QStringList{"ELOFIZETO:UJ:"});
}

TEST_F(DeskWindow, RightsDecideTheButtons) {
    // One case per rights string: buttons that must be visible, buttons that must be hidden, and
    // the expected caption of Button_2.
    struct Case {
        const char* rights;
        QStringList shown, hidden;
        const char* editCaption;
    };
    const Case cases[] = {
        {"00110011", {"Button_1", "Button_2", "Button_20", "Button_19", "Button_34"}, {}, "Szerkesztés"},
        {"00120012", {"Button_2", "Button_34", "Button_CreatePdfInvoice", "Button_4"},
         {"Button_1", "Button_20", "Button_19", "Button_21", "Button_22"}, "Megnéz"},
        {"00130013", {"Button_16"},
         {"Button_1", "Button_2", "Button_Help", "Button_4", "Button_5", "Button_6", "Button_34",
          "Button_CreatePdfInvoice", "Button_20"}, "Szerkesztés"},
    };
    for (const Case& c : cases) {
        // Tags any failure inside the loop with the rights string being tested.
        SCOPED_TRACE(c.rights);
        session.AUSER.rights = QString::fromLatin1(c.rights);
        // A fresh desk per case, so no button state carries over from the previous rights.
        auto desk = makeDesk();
        desk->open();
        for (const QString& name : c.shown) {
            // isHidden rather than isVisible: the desk is never shown, so isVisible would be false
            // for every button.
            EXPECT_FALSE(control<QPushButton>(desk.get(), name.toLatin1().constData())->isHidden())
                << name.toStdString();
        }
        for (const QString& name : c.hidden) {
            EXPECT_TRUE(control<QPushButton>(desk.get(), name.toLatin1().constData())->isHidden())
                << name.toStdString();
        }
        EXPECT_EQ(control<QPushButton>(desk.get(), "Button_2")->text(), QString::fromUtf8(c.editCaption));
        // Forbidden subscriber data leaves the sheet empty.
        EXPECT_EQ(control<QLineEdit>(desk.get(), "Text_Name")->text(),
                  c.rights[7] == '3' ? QString() : QStringLiteral("Alma Anna"));
        EXPECT_EQ(session.AKTPARTID.toString(), QStringLiteral("1"));
    }
}

TEST_F(DeskWindow, TheAccountPageShowsTheBalanceOrTheRecoveryState) {
    auto desk = makeDesk();
    desk->open();
    // Page 2 of Tab_2 is the account page with the invoice and payment grids.
    control<QTabWidget>(desk.get(), "Tab_2")->setCurrentIndex(2);
    EXPECT_EQ(column(control<QTableWidget>(desk.get(), "Grid_Szamla"), 1), (QStringList{"SZ2", "SZ1"}));
    // The first invoice row, SZ2, has a red background.
    EXPECT_EQ(control<QTableWidget>(desk.get(), "Grid_Szamla")->item(0, 0)->background().color(),
              QColor(255, 0, 0));
    // The amounts are right-aligned in eleven characters with a space as thousands separator: 1000
    // becomes six spaces and "1 000", 500 becomes eight spaces and "500".
    EXPECT_EQ(control<QLabel>(desk.get(), "L_Nyito")->text(), QStringLiteral("      1 000"));
    EXPECT_EQ(control<QLabel>(desk.get(), "L_Szamla")->text(), QStringLiteral("      3 000"));
    EXPECT_EQ(control<QLabel>(desk.get(), "L_Befiz")->text(), QStringLiteral("      1 500"));
    EXPECT_EQ(control<QLabel>(desk.get(), "L_Ir")->text(), QStringLiteral("Hátralék:"));
    EXPECT_EQ(control<QLabel>(desk.get(), "L_Egyenleg")->text(), QStringLiteral("        500"));
    // The arrears button stays hidden while the subscriber has no recovery case.
    EXPECT_TRUE(control<QPushButton>(desk.get(), "Button_Hatralekosok")->isHidden());

    exec("INSERT INTO recuperations (sub_id, status) VALUES (1, 'uj')");
    // FOLYOSZLA refills the account page; with a recovery case the balance frame and payment
    // button are hidden and the arrears button and message appear.
    desk->FOLYOSZLA();
    EXPECT_TRUE(control<QGroupBox>(desk.get(), "F_Egyenleg")->isHidden());
    EXPECT_TRUE(control<QPushButton>(desk.get(), "Button_16")->isHidden());
    EXPECT_FALSE(control<QPushButton>(desk.get(), "Button_Hatralekosok")->isHidden());
    EXPECT_FALSE(control<QLabel>(desk.get(), "Label_HatralekosUzenet")->isHidden());

    // A payment opens the payment window for the current subscriber.
    exec("DELETE FROM recuperations");
    // After the case is removed, the refill brings the payment button back.
    desk->FOLYOSZLA();
    control<QPushButton>(desk.get(), "Button_16")->click();
    // The payment entry gets "UJ" as its argument and sees subscriber 1 as current.
    EXPECT_EQ(opened, QStringList{"BEFIZET:UJ:1"});
}

TEST_F(DeskWindow, CancelAndCreditHandOverTheSelectedInvoiceAsShown) {
    QStringList handed;
    for (const char* entry : {"SZLASTORNO", "JOVAIR"}) {
        // Each entry records the invoice reference it is given: number, subscriber id and
        // cancellation code, with a missing flag shown as Live, or "-" when no reference is
        // passed.
        entries.add(QString::fromLatin1(entry), [&handed, entry](QWidget*, const ui::EntryArgument& a) {
            const auto ref = a.value<ledger::InvoiceRef>();
            handed.append(QString::fromLatin1(entry) + u':' +
                          (ref ? ref->number + u':' + ref->subscriberId.toString() + u':' +
                                     core::codeText(ref->seen.value_or(core::Cancellation::Live))
                               : QStringLiteral("-")));
        });
    }
    auto desk = makeDesk();
    desk->open();
    control<QTabWidget>(desk.get(), "Tab_2")->setCurrentIndex(2);
    auto* invoices = control<QTableWidget>(desk.get(), "Grid_Szamla");
    invoices->clearSelection();
    // Clearing the current cell leaves no invoice row chosen for the first click.
    invoices->setCurrentCell(-1, -1);
    control<QPushButton>(desk.get(), "Button_22")->click();  // nothing selected
    invoices->setCurrentCell(0, 1);                           // SZ2, cancelled
    // Button_22 hands over the SZ2 row to SZLASTORNO; Button_21 below hands the SZ1 row to JOVAIR.
    control<QPushButton>(desk.get(), "Button_22")->click();
    invoices->setCurrentCell(1, 1);
    control<QPushButton>(desk.get(), "Button_21")->click();
    // SZ2 arrives with the code "F" and SZ1 with the code " ", both for subscriber 1; the first
    // click passed no reference.
    EXPECT_EQ(handed, (QStringList{"SZLASTORNO:-", "SZLASTORNO:SZ2:1:F", "JOVAIR:SZ1:1: "}));
}

TEST_F(DeskWindow, PaymentButtonsHandOverTheSelectedPaymentAndTheArchiveBox) {
    QStringList handed;
    for (const char* entry : {"BEFIZNYOM", "BIZSTORNO", "EKOZLO"}) {
        // Records the payment reference's id, number and cancellation code; without a reference,
        // the entry's text argument in brackets.
        entries.add(QString::fromLatin1(entry), [&handed, entry](QWidget*, const ui::EntryArgument& a) {
            const auto ref = a.value<ledger::PaymentRef>();
            handed.append(QString::fromLatin1(entry) + u':' +
                          (ref ? QString::number(ref->id) + u':' + ref->number + u':' +
                                     core::codeText(ref->seen.value_or(core::Cancellation::Live))
                               : u'[' + a.text() + u']'));
        });
    }
    auto desk = makeDesk();
    desk->open();
    control<QTabWidget>(desk.get(), "Tab_2")->setCurrentIndex(2);
    auto* payments = control<QTableWidget>(desk.get(), "Grid_Befiz");
    ASSERT_EQ(payments->rowCount(), 1);
    // Column 6 of the payment grid holds the payment id that the reference must carry.
    const QString id = payments->item(0, 6)->text();
    payments->clearSelection();
    payments->setCurrentCell(-1, -1);
    // Button_17 with no current row hands over no reference; the next click hands over the
    // selected payment.
    control<QPushButton>(desk.get(), "Button_17")->click();
    payments->setCurrentCell(0, 1);
    control<QPushButton>(desk.get(), "Button_17")->click();
    payments->setCurrentCell(0, 1);  // each entry refills the page
    control<QPushButton>(desk.get(), "Button_18")->click();
    // Button_25 passes no payment, only text: empty with Check_archiv off, "1" once it is checked.
    control<QPushButton>(desk.get(), "Button_25")->click();
    control<QCheckBox>(desk.get(), "Check_archiv")->setChecked(true);
    control<QPushButton>(desk.get(), "Button_25")->click();
    EXPECT_EQ(handed, (QStringList{u"BEFIZNYOM:[]"_s, u"BEFIZNYOM:"_s + id + u":B1: "_s, u"BIZSTORNO:"_s + id + u":B1: "_s,
                                   u"EKOZLO:[]"_s, u"EKOZLO:[1]"_s}));
}

TEST_F(DeskWindow, TheBalanceLineNeverShowsAnotherSubscribersFigures) {
    auto desk = makeDesk();
    desk->open();
    control<QTabWidget>(desk.get(), "Tab_2")->setCurrentIndex(2);
    ASSERT_EQ(control<QLabel>(desk.get(), "L_Egyenleg")->text(), QStringLiteral("        500"));
    // A search that finds nobody: no current subscriber, an empty line.
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("Nincs ilyen"));
    ASSERT_TRUE(session.AKTPARTID.toString().isEmpty());
    for (const char* name : {"L_Nyito", "L_Szamla", "L_Befiz", "L_Ir", "L_Egyenleg"}) {
        EXPECT_TRUE(control<QLabel>(desk.get(), name)->text().isEmpty()) << name;
    }
    // Back to the subscriber, then a balance that cannot be read.
    control<QLineEdit>(desk.get(), "sName")->clear();
    control<QTableWidget>(desk.get(), "GridPart")->setCurrentCell(0, 0);
    ASSERT_EQ(session.AKTPARTID.toString(), QStringLiteral("1"));
    ASSERT_EQ(control<QLabel>(desk.get(), "L_Egyenleg")->text(), QStringLiteral("        500"));
    // Renaming the invoices table makes the balance query fail, and the labels must then be blank
    // too.
    exec("RENAME TABLE invoices TO invoices_el");
    desk->FOLYOSZLA();
    for (const char* name : {"L_Nyito", "L_Szamla", "L_Befiz", "L_Ir", "L_Egyenleg"}) {
        EXPECT_TRUE(control<QLabel>(desk.get(), name)->text().isEmpty()) << name;
    }
    // Puts the table name back; the checks between are EXPECTs, so this line is reached even when
    // they fail.
    exec("RENAME TABLE invoices_el TO invoices");
}

TEST_F(DeskWindow, ServiceTreePhoneBookAndDocumentsPages) {
    auto desk = makeDesk();
    desk->open();
    auto* tabs = control<QTabWidget>(desk.get(), "Tab_2");
    // Page 1 holds the service tree with one root, "Szolgáltatási helyek", over the subscriber's
    // locations.
    tabs->setCurrentIndex(1);
    auto* tree = control<QTreeWidget>(desk.get(), "Tree1");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Szolgáltatási helyek"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->child(0)->text(0), kPackagesHeader);
    EXPECT_EQ(control<QLabel>(desk.get(), "Label_Warning")->text(),
              QStringLiteral("Aktív telefon számhoz nincs tel. díjtétel! "));
    // With cb_showOlds checked the tree shows a second location under the root.
    control<QCheckBox>(desk.get(), "cb_showOlds")->setChecked(true);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);

    // Phone book: a short number, or one with a blank, is refused and nothing is written.
    for (const char* number : {"12345", "1234567 "}) {
        control<QPushButton>(desk.get(), "Button_NewPhone")->click();
        EXPECT_EQ(control<QLineEdit>(desk.get(), "phoneCountry")->text(), QStringLiteral("36"));
        control<QLineEdit>(desk.get(), "phoneArea")->setText(QStringLiteral("20"));
        control<QLineEdit>(desk.get(), "phoneNumber")->setText(QString::fromLatin1(number));
        prompter().clear();
        control<QPushButton>(desk.get(), "Button_SavePhone")->click();
        ASSERT_EQ(prompter().seen().size(), 1) << number;
        EXPECT_EQ(prompter().seen().back().title, QStringLiteral("NINCS MENTVE!!"));
        // The expected text holds a backslash followed by r between its sentences, not a carriage
        // return.
        EXPECT_EQ(prompter().seen().back().text,
                  QStringLiteral("NINCS MENTVE!\\rHibás a megadott telefonszám túl rövid vagy érvénytelen "
                                 "karaktereket tartalmaz!\\rA telefonszám csak számokat tartalmazhat!"));
    }
    // Neither refused number reached the phonebooks table in the ticket database.
    EXPECT_EQ(ticket().SQL(u"SELECT COUNT(*) FROM phonebooks").value(1, 1).toInt(), 0);
    control<QPushButton>(desk.get(), "Button_NewPhone")->click();
    control<QLineEdit>(desk.get(), "phoneArea")->setText(QStringLiteral("20"));
    control<QLineEdit>(desk.get(), "phoneNumber")->setText(QStringLiteral("1234567"));
    control<QLineEdit>(desk.get(), "phoneName")->setText(QStringLiteral("Mobil"));
    control<QPushButton>(desk.get(), "Button_SavePhone")->click();
    auto* book = control<QTableWidget>(desk.get(), "Grid_PhoneBook");
    // Row 0 is a number already in the book; the new one is shown with two leading spaces as
    // 20/123-45-67.
    EXPECT_EQ(column(book, 1), (QStringList{"  76/123-456", "  20/123-45-67"}));
    EXPECT_EQ(book->item(0, 0)->background().color(), QColor(220, 255, 220));
    // Editing the saved row keeps one row; the operator's number has no editor.
    book->setCurrentCell(1, 1);
    // Row 0 hides the save button, so that number cannot be edited here; row 1 shows it and loads
    // its digits into phoneNumber.
    book->setCurrentCell(0, 1);
    EXPECT_TRUE(control<QPushButton>(desk.get(), "Button_SavePhone")->isHidden());
    book->setCurrentCell(1, 1);
    EXPECT_FALSE(control<QPushButton>(desk.get(), "Button_SavePhone")->isHidden());
    EXPECT_EQ(control<QLineEdit>(desk.get(), "phoneNumber")->text(), QStringLiteral("1234567"));
    control<QLineEdit>(desk.get(), "phoneName")->setText(QStringLiteral("Mobil 2"));
    control<QPushButton>(desk.get(), "Button_SavePhone")->click();
    // Saving the edited row renames it instead of adding a third row.
    EXPECT_EQ(column(book, 2), (QStringList{"* V.mar tel.", "Mobil 2"}));
    book->setCurrentCell(1, 1);
    // Answers yes to the delete question, so one row remains.
    prompter().answer({true});
    control<QPushButton>(desk.get(), "Button_DeletePhone")->click();
    EXPECT_EQ(prompter().questions(), QStringList{"Valóban törölni szeretnéd a telefonszámot?"});
    EXPECT_EQ(book->rowCount(), 1);

    // The document page lists files found in the subscriber's folder, here subs/000001 for
    // subscriber 1; an empty file is enough.
    QDir().mkpath(root.filePath(QStringLiteral("subs/000001")));
    QFile pdf(root.filePath(QStringLiteral("subs/000001/2024-SZKTV-LEMOND.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    tabs->setCurrentIndex(6);
    auto* docs = control<QTableWidget>(desk.get(), "Grid_ScannedPages");
    // The description column is expected to read "Lemondó nyilatkozat" for this file name.
    EXPECT_EQ(column(docs, 2), QStringList{"Lemondó nyilatkozat"});
    docs->setCurrentCell(0, 1);
    control<QPushButton>(desk.get(), "Button_PdfView")->click();
    emit docs->cellDoubleClicked(0, 1);
    const QString file = root.filePath(QStringLiteral("subs/000001/2024-SZKTV-LEMOND.pdf"));
    // Both the view button and a double click open the same file through the shell.
    EXPECT_EQ(shell.opened, (QStringList{file, file}));
}

TEST_F(DeskWindow, TypingInTheExtraFieldRefillsOnlyOnceItRests) {
    auto desk = makeDesk();
    desk->open();
    // The combo index is PhoneSubscribers minus one; that filter leaves subscribers 1 and 2.
    control<QComboBox>(desk.get(), "combo_szur")->setCurrentIndex(PhoneSubscribers - 1);
    auto* grid = control<QTableWidget>(desk.get(), "GridPart");
    ASSERT_EQ(column(grid, 1), (QStringList{"1", "2"}));
    // Typing in sKieg starts the sleepFill timer instead of refilling at once, so two quick texts
    // leave the grid unchanged.
    control<QLineEdit>(desk.get(), "sKieg")->setText(QStringLiteral("65"));
    control<QLineEdit>(desk.get(), "sKieg")->setText(QStringLiteral("6543"));
    EXPECT_EQ(grid->rowCount(), 2);  // still resting
    auto* sleep = control<QTimer>(desk.get(), "sleepFill");
    ASSERT_TRUE(sleep->isActive());
    QElapsedTimer waited;
    waited.start();
    // Processes events for up to five seconds until the timer stops; the refill then uses the last
    // text, 6543, leaving only subscriber 2.
    while (sleep->isActive() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(column(grid, 1), QStringList{"2"});
    // Any other refill takes the typed value at once.
    control<QLineEdit>(desk.get(), "sKieg")->setText(QStringLiteral("7612"));
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("a"));
    EXPECT_EQ(column(grid, 1), QStringList{"1"});
    EXPECT_FALSE(sleep->isActive());
}

TEST_F(DeskWindow, TheAccountPageMovesLeftOnNarrowScreens) {
    auto desk = makeDesk();
    desk->open();
    // The desk is shown so that resizing lays out the children and their geometry can be compared.
    desk->show();
    auto* payments = control<QTableWidget>(desk.get(), "Grid_Befiz");
    auto* invoices = control<QTableWidget>(desk.get(), "Grid_Szamla");
    auto* pdf = control<QPushButton>(desk.get(), "Button_CreatePdfInvoice");
    // At a width of 1901 the page keeps its wide layout.
    desk->resize(1901, 900);
    // The tab control is 1691 wide and 590 high; the grids share the page.
    EXPECT_EQ(payments->geometry(), QRect(10, 16, 825, 480));
    EXPECT_EQ(invoices->geometry(), QRect(845, 16, 825, 480));
    const int wideButton = pdf->x();
    // At 1900 each x position p moves left by 40 × p / 1680, with the fraction dropped: 10 stays,
    // 835 moves 19, 845 moves 20 and 1670 moves 39.
    desk->resize(1900, 900);
    // Each edge moves by 40 x its position / the page width (1680).
    EXPECT_EQ(payments->geometry(), QRect(10, 16, 835 - 19 - 10, 480));
    EXPECT_EQ(invoices->geometry(), QRect(845 - 20, 16, (1670 - 39) - (845 - 20), 480));
    // The PDF button moves left by between 20 and 40 pixels, depending on its position.
    EXPECT_LT(pdf->x(), wideButton - 20);
    EXPECT_GE(pdf->x(), wideButton - 40);
}

TEST_F(DeskWindow, TreeNodesCarryTheirPicturesOrDrawnOnes) {
    // Program folder holding only Kepek/haz.png, a plain red 16 × 16 picture, for the location
    // icon.
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("Kepek"));
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QDir(program.path()).filePath(QStringLiteral("Kepek/haz.png"))));
    session.programFolder = program.path();
    auto desk = makeDesk();
    desk->open();
    control<QTabWidget>(desk.get(), "Tab_2")->setCurrentIndex(1);
    control<QCheckBox>(desk.get(), "cb_showOlds")->setChecked(true);
    QTreeWidgetItem* location = control<QTreeWidget>(desk.get(), "Tree1")->topLevelItem(0)->child(0);
    ASSERT_TRUE(location);
    // The location's icon is the picture from the folder, so its centre pixel is red.
    EXPECT_EQ(location->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(255, 0, 0));
    // No "Termek" and "Telefon" pictures in the folder: drawn ones instead.
    for (int i = 0; i < location->childCount(); ++i) {
        const QImage drawn = location->child(i)->icon(0).pixmap(16, 16).toImage();
        EXPECT_FALSE(drawn.isNull()) << location->child(i)->text(0).toStdString();
        EXPECT_NE(drawn.pixelColor(8, 8), QColor(255, 0, 0));
    }
    EXPECT_EQ(location->child(1)->text(0), QStringLiteral("Telefon(ok)"));
}

TEST_F(DeskWindow, ContractButtonHandsOverTheTreeSelection) {
    QStringList contracts;
    entries.add(
        QStringLiteral("SZERZODESTNYOMTAT"), [&contracts](QWidget*, const ui::EntryArgument& a) {
            const auto ref = a.value<ui::TreeItemRef>();
            const QString kind = !ref                 ? QStringLiteral("-")
                                 : ref->kind.isNull() ? QStringLiteral("?")
                                                      : QString(ref->kind);
            contracts.append(a.text() + u':' + kind + (ref ? QString::number(ref->id) : QString()));
        });
    auto desk = makeDesk();
    desk->open();
    control<QTabWidget>(desk.get(), "Tab_2")->setCurrentIndex(1);
    auto* tree = control<QTreeWidget>(desk.get(), "Tree1");
    auto* button = control<QPushButton>(desk.get(), "Button_5");
    // Each opened entry refills the tree: items are looked up afresh.
    const auto location = [tree] {
        return tree->topLevelItem(0)->child(0);
    };
    ASSERT_TRUE(location());
    // The reference is taken before any click, because each opened entry rebuilds the tree and its
    // items.
    const auto ref = ui::treeItemRef(location());
    ASSERT_TRUE(ref);
    tree->setCurrentItem(nullptr);
    button->click();
    tree->setCurrentItem(location());
    button->click();
    tree->setCurrentItem(tree->topLevelItem(0));  // the root stands for no location
    button->click();
    // No current item gives "-", a location gives its kind "H" and id, and the root gives a null
    // kind with id 0.
    EXPECT_EQ(contracts, (QStringList{QStringLiteral("SzolgHely:-"),
                                      QStringLiteral("SzolgHely:H") + QString::number(ref->id),
                                      QStringLiteral("SzolgHely:?0")}));
}

TEST_F(DeskWindow, EventLogRowsAreColouredByType) {
    // Three events with types hidden, warning and error, dated so that the newest comes first.
    exec("INSERT INTO system_events (`date`, modul, msg, `user`, sub_id, `type`) VALUES"
         " ('2020-01-01 10:00:00', 'b', 'rejtett', 'kiss', '1', 'hidden'),"
         " ('2026-12-01 10:00:00', 'c', 'figyelem', 'kiss', '1', 'warning'),"
         " ('2026-12-02 10:00:00', 'd', 'hiba', 'kiss', '1', 'error')");
    auto desk = makeDesk();
    desk->open();
    control<QTabWidget>(desk.get(), "Tab_2")->setCurrentIndex(3);
    // All events are shown, so the three inserted rows appear as checked below.
    control<QCheckBox>(desk.get(), "Check_ShowAllEvents")->setChecked(true);
    auto* events = control<QTableWidget>(desk.get(), "Grid_SystemEvents");
    ASSERT_EQ(column(events, 3), (QStringList{"hiba", "figyelem", "rejtett"}));
    // Expected backgrounds per row in grid order, checked over the first five columns: error,
    // warning, then hidden.
    const QColor expected[] = {QColor(255, 255, 255), QColor(240, 240, 180), QColor(255, 220, 220)};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(events->item(r, c)->background().color(), expected[r]) << r << "," << c;
        }
    }
    // A double click shows the message.
    events->setCurrentCell(1, 0);
    // A double click shows the event's message through the prompter.
    emit events->cellDoubleClicked(1, 0);
    EXPECT_EQ(prompter().messages(), QStringList{"figyelem"});
}

TEST_F(DeskWindow, TicketAndNetAdminLinksOpenTheirAddresses) {
    // Two tickets for subscriber 1 in the ticket database; the grid lists the newer one, 51,
    // first.
    execTicket("INSERT INTO tickets (id, name, customer_id, create_time) VALUES"
               " (50, 'Nincs net', 1, '2026-11-02 08:15:30'), (51, 'Csomagváltás', 1, '2026-12-01 09:00:00')");
    session.CTICKETINGWEBSERVER = QStringLiteral("https://tk.example/");
    session.CTICKETINGWEBTESTSERVER = QStringLiteral("https://tk-test.example/");
    session.CTICKETINGEDITDIR = QStringLiteral("edit/");
    session.CTICKETINGINDEXDIR = QStringLiteral("subs/");
    session.CNETADMINURL = QStringLiteral("https://na.example/subs.php");
    auto desk = makeDesk();
    desk->open();
    control<QTabWidget>(desk.get(), "Tab_2")->setCurrentIndex(5);
    auto* tickets = control<QTableWidget>(desk.get(), "GridTickets");
    ASSERT_EQ(column(tickets, 0), (QStringList{"51", "50"}));

    // With no ticket selected the button only asks for one.
    control<QPushButton>(desk.get(), "Button_OpenTicket")->click();
    EXPECT_EQ(prompter().messages(), QStringList{"Előbb válassz hibajegyet!"});
    tickets->setCurrentCell(1, 1);
    control<QPushButton>(desk.get(), "Button_OpenTicket")->click();
    tickets->setCurrentCell(0, 1);
    emit tickets->cellDoubleClicked(0, 1);
    control<QPushButton>(desk.get(), "Button_OpenTicketSite")->click();
    auto* netAdmin = control<QComboBox>(desk.get(), "Combo_SzolgHelyNetAdminhoz");
    // The net admin combo starts with a prompt row, followed by the subscriber's locations.
    ASSERT_EQ(netAdmin->count(), 3);
    EXPECT_EQ(netAdmin->itemText(0), QStringLiteral("- Kérem válasszon! -"));
    netAdmin->setCurrentIndex(2);
    // Choosing entry 2 opens the net admin address with "?by_prov_id=" and that location's id, 11.
    emit netAdmin->activated(2);
    netAdmin->setCurrentIndex(0);
    emit netAdmin->activated(0);  // the prompt row opens nothing
    EXPECT_EQ(shell.opened, (QStringList{"https://tk.example/edit/50", "https://tk.example/edit/51",
                                         "https://tk.example/subs/1",
                                         "https://na.example/subs.php?by_prov_id=11"}));
    // The test environment has its own ticketing server.
    session.LDEV = true;
    shell.opened.clear();
    control<QPushButton>(desk.get(), "Button_OpenTicketSite")->click();
    EXPECT_EQ(shell.opened, QStringList{"https://tk-test.example/subs/1"});
}

TEST_F(DeskWindow, DoubleClicksOpenTheRowsWindow) {
    for (const char* entry : {"EGYSZLANYOM", "HIBAFELVET", "HELYFEL", "DIJFEL", "TELFEL", "BOXFEL"}) {
        // Each entry records its name, its argument and the current subscriber at the moment of
        // the call.
        entries.add(QString::fromLatin1(entry), [this, entry](QWidget*, const QString& a) {
            opened.append(QString::fromLatin1(entry) + u':' + a + u':' + session.AKTPARTID.toString());
        });
    }
    exec("INSERT INTO digit_types (id, name) VALUES (1, 'HD box')");
    // A box of type 1 at location 10 of subscriber 1, so the tree gets a box node to double-click.
    exec("INSERT INTO digits (id, sub_id, provlocation_id, digit_type_id, serial) VALUES (30, 1, 10, 1, 'SN1')");
    auto desk = makeDesk();
    desk->open();
    auto* tabs = control<QTabWidget>(desk.get(), "Tab_2");
    auto* grid = control<QTableWidget>(desk.get(), "GridPart");
    // Row 4 is subscriber 6; the double click opens the subscriber window with an empty argument.
    grid->setCurrentCell(4, 2);  // Fekete Ferenc
    emit grid->cellDoubleClicked(4, 2);

    grid->setCurrentCell(0, 0);
    tabs->setCurrentIndex(2);
    auto* payments = control<QTableWidget>(desk.get(), "Grid_Befiz");
    ASSERT_EQ(payments->rowCount(), 1);
    // Double clicks on the payment and invoice rows of subscriber 1 open the payment and invoice
    // windows.
    emit payments->cellDoubleClicked(0, 1);
    auto* invoices = control<QTableWidget>(desk.get(), "Grid_Szamla");
    emit invoices->cellDoubleClicked(0, 1);

    tabs->setCurrentIndex(4);
    // Row 1 is subscriber 3, whose one fault row opens HIBAFELVET.
    grid->setCurrentCell(1, 0);  // Cseh 100% Kft has a fault report
    auto* faults = control<QTableWidget>(desk.get(), "Grid_UserEvents");
    ASSERT_EQ(faults->rowCount(), 1);
    emit faults->cellDoubleClicked(0, 0);

    grid->setCurrentCell(0, 0);
    tabs->setCurrentIndex(1);
    auto* tree = control<QTreeWidget>(desk.get(), "Tree1");
    // Each opened editor refills the tree: items are looked up afresh.
    const auto location = [tree] { return tree->topLevelItem(0)->child(0); };
    ASSERT_TRUE(location());
    // The location has three group headers; the first child of each is a fee, phone and box node
    // in that order.
    ASSERT_EQ(location()->childCount(), 3);
    // The location itself opens HELYFEL with its id, 10; each child node opens its own editor with
    // its own id.
    emit tree->itemDoubleClicked(location(), 0);
    for (int i = 0; i < 3; ++i) {
        emit tree->itemDoubleClicked(location()->child(i)->child(0), 0);
    }
    emit tree->itemDoubleClicked(location()->child(0), 0);  // a group header opens nothing
    EXPECT_EQ(opened, (QStringList{"ELOFIZETO::6", "BEFIZET::1", "EGYSZLANYOM:2:1", "HIBAFELVET:J:3",
                                   "HELYFEL:10:1", "DIJFEL:101:1", "TELFEL:20:1", "BOXFEL:30:1"}));
}

// After a refill the highlight stays on the current subscriber if that subscriber is still in the
// grid, and on nobody otherwise.
TEST_F(DeskWindow, TheHighlightedRowFollowsTheCurrentSubscriberThroughARefill) {
    auto desk = makeDesk();
    desk->open();
    auto* grid = control<QTableWidget>(desk.get(), "GridPart");
    grid->setCurrentCell(1, 0);
    ASSERT_EQ(session.AKTPARTID.toString(), QStringLiteral("3"));
    // Subscriber 3 is still among the rows and comes first, so row 0 is current and the label
    // reads "1 / 6 sor".
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("e"));
    ASSERT_EQ(column(grid, 1), (QStringList{"3", "4", "5", "6", "7", "2"}));
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(control<QLabel>(desk.get(), "label_GridpartRecords")->text(), QStringLiteral("1 / 6 sor"));
    QString frame;
    desk->setDialogRunner([&](QDialog& dialog) {
        frame = control<QGroupBox>(&dialog, "Frame_Status")->title();
        return 0;
    });
    desk->STATUSZCSERE();
    // The status dialog opens for the highlighted subscriber 3.
    EXPECT_EQ(frame, QStringLiteral("Cseh 100% Kft (Időszakos számlázás)"));

    // A refill without the current subscriber highlights nobody, and the
    // status change then asks for a row instead of changing another one.
    control<QLineEdit>(desk.get(), "sName")->clear();
    // The status filter "A" leaves subscribers 1, 6 and 7, none of them current, so no row is
    // highlighted and the label shows 0.
    control<QLineEdit>(desk.get(), "sState")->setText(QStringLiteral("A"));
    ASSERT_EQ(column(grid, 1), (QStringList{"1", "6", "7"}));
    EXPECT_EQ(grid->currentRow(), -1);
    EXPECT_EQ(control<QLabel>(desk.get(), "label_GridpartRecords")->text(), QStringLiteral("0 / 3 sor"));
    frame.clear();
    // With no highlighted row the status change asks for a subscriber; no dialog opens, and
    // subscriber 3 keeps status M.
    desk->STATUSZCSERE();
    EXPECT_TRUE(frame.isEmpty());
    EXPECT_EQ(prompter().messages(), QStringList{"Válaszd ki az ügyfelet!"});
    EXPECT_EQ(db().SQL(u"SELECT aktiv FROM subs WHERE id = 3").value(1, 1).toString(), QStringLiteral("M"));
}

TEST_F(DeskWindow, LostServerAnsweredNoEndsInTheLoginWindowWithNothingLeftAsking) {
    int logins = 0;
    app::MainWindow::Hooks hooks;
    hooks.login = [&] { ++logins; };
    hooks.logout = [&] { app::LOGOUT(db(), session); };
    // The main window's login hook only counts; its logout hook runs the application logout on the
    // fixture database and session.
    app::MainWindow window(session, prompter(), entries, shell, app::HostInfo{}, hooks);
    window.resize(1366, 768);
    window.show();
    // Processing events lets the window's open action run, which triggers the first login.
    QCoreApplication::processEvents();  // its open action: the first login
    ASSERT_EQ(logins, 1);
    logins = 0;
    // Ends the session only while a user is logged in, so a second call after logout does nothing.
    db().setLogoutHandler([&] {
        if (!session.AUSER.isEmpty()) {
            window.endSession();
        }
    });
    DeskContext context{session, db(), &ticket(), prompter(), clock_, &log(), entries, shell,
                        QStringLiteral("PULT1"), core::DataRoot(root.path(), root.path()), root.path()};
    DeskHooks deskHooks;
    deskHooks.logout = [&] { window.endSession(); };
    // Created with new and held by QPointer so the test can see when the window deletes it.
    QPointer<Pult> desk = new Pult(context, deskHooks);
    desk->setDialogRunner([](QDialog&) { return 0; });
    window.setDesk(desk);
    desk->open();
    ASSERT_TRUE(control<QTimer>(desk, "events")->isActive());
    // A second open dialog, which the logout is expected to close.
    QPointer<QDialog> other = new QDialog(&window);
    other->show();

    // The server stops.
    const db::ConnectParams reachable = db().params();
    db::ConnectParams gone = reachable;
    gone.socket = root.filePath(QStringLiteral("nincs.sock"));
    db().setParams(gone);
    rawConnection()->execute(QStringLiteral("KILL %1").arg(db().connection().threadId()).toUtf8());
    prompter().clear();
    // Answers no to the retry question raised by the failed search below.
    prompter().answer({false});
    control<QLineEdit>(desk, "sName")->setText(QStringLiteral("a"));

    EXPECT_EQ(prompter().questions(),
              QStringList{QStringLiteral("Próbáljam újra? (Újrapróbálkozás előtt, kérem várjon egy percet.)")});
    EXPECT_TRUE(session.AUSER.isEmpty());
    // After the refused retry the user is logged out, the desk is taken from the window and the
    // other dialog is hidden.
    EXPECT_EQ(window.desk(), nullptr);
    EXPECT_FALSE(other->isVisible());
    // Deletions queued with deleteLater run only when deferred-delete events are sent, so the
    // QPointer can go null only after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(desk.isNull());
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(window.isVisible());  // the main window stays, under the login
    // Nothing left running: every timer under the main window must have stopped.
    for (const QTimer* timer : window.findChildren<QTimer*>()) {
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    }
    // Logged out: a stray statement fails at once instead of asking again.
    const int seen = prompter().seen().size();
    // Once logged out, a statement returns a network error without another prompt.
    EXPECT_TRUE(db().SQL(u"SELECT 1").netErr());
    EXPECT_EQ(prompter().seen().size(), seen);

    // The server is back: the login window's server choice connects again.
    db().setParams(reachable);
    ASSERT_TRUE(db().SQL_CONNECT());
    ASSERT_TRUE(db().SQL_DATABASE_CONNECT());
    EXPECT_EQ(db().SQL(u"SELECT 1").value(1, 1).toInt(), 1);
    EXPECT_EQ(prompter().seen().size(), seen);
}

}  // namespace
