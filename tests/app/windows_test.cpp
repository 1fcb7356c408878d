/*
 * Drives the main window, the grid delete helpers and the SQL browse window through real Qt
 * widgets without running an event loop. MainWindowFixture builds the window from a recording
 * shell, a scripted prompter and an entry registry whose callbacks append to a list. Tests then
 * assert on which entries opened, what the prompter was shown and what the shell was asked to
 * open. Gate tests swap the session user between runItem calls. GridTest pairs a three-row
 * database table with a matching QTableWidget and checks grid state against row counts read back
 * from the database.
 */
#include "app/windows/main_window.h"
#include "support/database_test.h"
#include "ui/grid.h"
#include "ui/named.h"
#include "ui/sql_browse.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMenuBar>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Reports success for every open and keeps the requested path or URL, so HELP can be checked
// without launching anything.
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
    // Shared by openPath and openUrl, so both kinds of request land in one list in call order.
    QStringList opened;
};

// The window is declared last, so it is built after, and destroyed before, the members passed to
// its constructor.
struct MainWindowFixture {
    app::Session session;
    test::ScriptedPrompter prompter;
    ui::EntryRegistry entries;
    RecordingShell shell;
    // Each registered entry appends its name followed by the argument it was called with. For
    // example, "RENDSZERADATOKSUDO" called with "2" gives "RENDSZERADATOKSUDO2".
    QStringList opened;
    std::unique_ptr<app::MainWindow> window;

    MainWindowFixture() {
        // HELP looks for Sugo.html under this folder, and HelpOpensTheShippedManual expects that
        // file to exist there.
        session.programFolder = qEnvironmentVariable("TARVO_SOURCE_DIR") + QStringLiteral("/data");
        // Only these four entries are registered, so menu items that lead anywhere else open
        // nothing here.
        for (const char* entry : {"CSOPSZLAKESZ", "USERS", "RENDSZERADATOKSUDO", "UTCA"}) {
            // The callback captures this, so the fixture must stay where it is for as long as the
            // registry can call it. The entry pointer refers to a string literal, so it stays
            // valid.
            entries.add(QString::fromLatin1(entry), [this, entry](QWidget*, const QString& arg) {
                opened.append(QString::fromLatin1(entry) + arg);
            });
        }
        window = std::make_unique<app::MainWindow>(
            session, prompter, entries, shell,
            app::HostInfo{QStringLiteral("GEP1"), QStringLiteral("eva"), QStringLiteral("IRODA")},
            app::MainWindow::Hooks{});
    }

    // Scans every popup of mainMenu() for a match on both the popup caption and the item caption.
    // Both are decoded as UTF-8 because the captions contain accented letters.
    const app::MenuItem& item(const char* popup, const char* caption) {
        for (const auto& p : app::mainMenu()) {
            for (const auto& i : p.items) {
                if (p.caption == QString::fromUtf8(popup) && i.caption == QString::fromUtf8(caption)) {
                    return i;
                }
            }
        }
        // On a miss it records a non-fatal failure and returns a function-local default item. The
        // caller still gets a valid reference and the test keeps running.
        static app::MenuItem none;
        ADD_FAILURE() << "no menu item " << caption;
        return none;
    }
};

// Flattens a menu into one string per action: "-" for a separator, "> " plus the text for a
// submenu entry, and the plain text otherwise. A single list comparison then checks order,
// separators and submenu positions together.
QStringList captions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) {
        out.append(a->isSeparator() ? QStringLiteral("-")
                   : a->menu()      ? QStringLiteral("> ") + a->text()
                                    : a->text());
    }
    return out;
}

}  // namespace

TEST(MainWindow, MenuBarCarriesEveryPopupAndItem) {
    MainWindowFixture f;
    EXPECT_EQ(f.window->objectName(), QStringLiteral("FoAblak"));
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Orsel Tarvo 3.8.6"));
    QStringList popups;
    QList<QMenu*> menus;
    // Each top-level action of the menu bar carries one popup menu, collected here by position for
    // the checks below.
    for (QAction* a : f.window->menuBar()->actions()) {
        popups.append(a->text());
        menus.append(a->menu());
    }
    EXPECT_EQ(popups, (QStringList{QStringLiteral("&NAPI MUNKA"), QStringLiteral("&TÖRZSEK"),
                                   QStringLiteral("&RIPORTOK"), QStringLiteral("&BANKI KAPCSOLATOK"),
                                   QStringLiteral("&INFO"),
                                   QStringLiteral("Adóhatósági ellenorzési adatszolgáltatás"),
                                   QStringLiteral("&ADMIN"), QStringLiteral("VÉGE")}));
    EXPECT_EQ(captions(menus[0]),
              (QStringList{QStringLiteral("Csoportos befizetések"), QStringLiteral("Csoportos befizetések ÚJ!"),
                           QStringLiteral("Befiz.Nyomt. ÚJ!"), QStringLiteral("Lista könyvelésre"),
                           QStringLiteral("-"), QStringLiteral("Csoportos számla készítés"),
                           QStringLiteral("-"), QStringLiteral("Havi PDF számlák generálása")}));
    EXPECT_EQ(captions(menus[1]),
              (QStringList{QStringLiteral("Települések"), QStringLiteral("Közterület típusok"),
                           QStringLiteral("Utcák"), QStringLiteral("Pénzintézetek"),
                           QStringLiteral("Termékek"), QStringLiteral("Telefonszámok"),
                           QStringLiteral("Boxok, kártyák típusa"), QStringLiteral("Digitális eszközök"),
                           QStringLiteral("-"), QStringLiteral("Adóság kezelés")}));
    EXPECT_EQ(captions(menus[2]),
              (QStringList{QStringLiteral("Számlák listája"),
                           QStringLiteral("Ki nem nyomtatott számlák listája"),
                           QStringLiteral("Kinek nem készült számla"),
                           QStringLiteral("Elofizetok, díjcsomagok"),
                           QStringLiteral("Számlák száma, csomagok szerint"),
                           QStringLiteral("Lejáró díjcsomagok"), QStringLiteral("> Befizetések"),
                           QStringLiteral("-"), QStringLiteral("> Egyenleg adatok"), QStringLiteral("-"),
                           QStringLiteral("Felszólítás"), QStringLiteral("-"),
                           QStringLiteral("> Fogyasztási statisztikák"), QStringLiteral("-"),
                           QStringLiteral("Postai feladójegyzék..."), QStringLiteral("-"),
                           QStringLiteral("Díjtétel összesíto (db,ár)")}));
    // Separators are actions too, so they count toward these indices. In the report popup, the
    // entries before index 6 are six plain items, and index 6 is "> Befizetések". Index 7 is a
    // separator, index 8 is "> Egyenleg adatok", and index 12 is "> Fogyasztási statisztikák".
    const QList<QAction*> reports = menus[2]->actions();
    EXPECT_EQ(captions(reports[6]->menu()), QStringList{QStringLiteral("Befizetések (új)")});
    EXPECT_EQ(captions(reports[8]->menu()),
              (QStringList{QStringLiteral("Egyenleg közlo"), QStringLiteral("Részletes egyenleg közlo")}));
    EXPECT_EQ(captions(reports[12]->menu()),
              (QStringList{QStringLiteral("Díjcsomagok"), QStringLiteral("Program csomagok"),
                           QStringLiteral("Díjcsomagok településenként"),
                           QStringLiteral("MKSZ adatszolgáltatás"),
                           QStringLiteral("Fogyasztási statisztika"),
                           QStringLiteral("Telefon limit túllépés"),
                           QStringLiteral("Részletes telefon számla"),
                           QStringLiteral("Adott szolgáltatást kik vesznek igénybe")}));
    EXPECT_EQ(captions(menus[3]), QStringList{QStringLiteral("Ugiro állomány generálás -> OTP Electra")});
    EXPECT_EQ(captions(menus[4]),
              (QStringList{QStringLiteral("Névjegy"), QStringLiteral("-"), QStringLiteral("Cégadatok (info)"),
                           QStringLiteral("-"), QStringLiteral("Kézikönyv [F1]"), QStringLiteral("-"),
                           QStringLiteral("Levél a szerzonek..."), QStringLiteral("-"),
                           QStringLiteral("Ip cím"), QStringLiteral("Szabad hely"), QStringLiteral("-"),
                           QStringLiteral("Greenwich-i ido"),
                           QStringLiteral("WorkGroup és a számítógép neve"), QStringLiteral("-"),
                           QStringLiteral("Esemény (alert)")}));
    EXPECT_EQ(captions(menus[5]), (QStringList{QStringLiteral("Adóhatósági ellenorzési adatszolgáltatás"),
                                               QStringLiteral("Online számla adatszolgáltatás")}));
    EXPECT_EQ(captions(menus[6]),
              (QStringList{QStringLiteral("Felhasználók"), QStringLiteral("-"),
                           QStringLiteral("Cégadatok, paraméterek..."), QStringLiteral("Információs adatok..."),
                           QStringLiteral("-"), QStringLiteral("Eseménynapló"), QStringLiteral("-"),
                           QStringLiteral("Jelszó módosítás")}));
    EXPECT_EQ(captions(menus[7]), QStringList{QStringLiteral("Kilépés a programból :) Bye Bye")});

    // The fixed controls of the window.
    EXPECT_NE(ui::control<QWidget>(f.window.get(), "GombKeret"), nullptr);
    // Controls are found by object name; a missing one would come back null and fail on the
    // dereference.
    EXPECT_EQ(ui::control<QWidget>(f.window.get(), "GombSugo")->toolTip(), QStringLiteral("Súgó"));
    // isVisibleTo judges visibility relative to the window, so it works even though the window is
    // never shown.
    EXPECT_FALSE(ui::control<QLabel>(f.window.get(), "image_alert")->isVisibleTo(f.window.get()));
    EXPECT_NE(ui::control<QLabel>(f.window.get(), "DevLabel1"), nullptr);
    EXPECT_NE(ui::control<QLabel>(f.window.get(), "Hatterkep"), nullptr);
}

TEST(MainWindow, AdministratorGate) {
    MainWindowFixture f;
    // A user whose name is not "admin" and whose final field is 0. The rights string and the other
    // fields play no part in this refusal.
    f.session.AUSER = {3, QStringLiteral("kiss"), {}, QStringLiteral("GEP1"), QStringLiteral("0011"), 0};
    f.window->runItem(f.item("&ADMIN", "Felhasználók"));
    EXPECT_EQ(f.prompter.messages(),
              QStringList{QStringLiteral("Ezt a funkciót csak a rendszergazda használhatja!")});
    EXPECT_TRUE(f.opened.isEmpty());

    // Clears the recorded messages so the next check sees only what follows.
    f.prompter.clear();
    f.session.AUSER.userName = QStringLiteral("admin");
    // With the name changed to "admin", this item opens its entry with the argument "2".
    f.window->runItem(f.item("&ADMIN", "Információs adatok..."));
    // A different user whose final field is 1; with it, "Felhasználók" opens even though the name
    // is not "admin".
    f.session.AUSER = {4, QStringLiteral("nagy"), {}, QStringLiteral("GEP1"), {}, 1};
    f.window->runItem(f.item("&ADMIN", "Felhasználók"));
    EXPECT_TRUE(f.prompter.seen().isEmpty());
    // The order follows the runItem calls, and only the info item passes an argument.
    EXPECT_EQ(f.opened, (QStringList{QStringLiteral("RENDSZERADATOKSUDO2"), QStringLiteral("USERS")}));
}

TEST(MainWindow, InvoicingGateOpensOnlyAtLevelOne) {
    MainWindowFixture f;
    // The empty rights string means no level can be read, so the item is refused without any
    // prompt.
    f.session.AUSER = {3, QStringLiteral("kiss"), {}, QStringLiteral("GEP1"), QString(), 0};
    f.window->runItem(f.item("&NAPI MUNKA", "Csoportos számla készítés"));
    EXPECT_TRUE(f.prompter.seen().isEmpty());  // no level stored: silent refusal
    EXPECT_TRUE(f.opened.isEmpty());

    // Of the three rights strings tried, only "0011" opens the entry; "0013" is refused with a
    // message.
    f.session.AUSER.rights = QStringLiteral("0013");
    f.window->runItem(f.item("&NAPI MUNKA", "Csoportos számla készítés"));
    EXPECT_EQ(f.prompter.messages(), QStringList{QStringLiteral("Önnek nincs jogosultsága, erre a funkcióra!")});
    EXPECT_TRUE(f.opened.isEmpty());

    f.session.AUSER.rights = QStringLiteral("0011");
    f.window->runItem(f.item("&NAPI MUNKA", "Csoportos számla készítés"));
    // Items whose module is not there yet do nothing.
    f.window->runItem(f.item("&TÖRZSEK", "Települések"));
    // "Települések" has no registered entry and adds nothing, while "Utcák" opens UTCA.
    f.window->runItem(f.item("&TÖRZSEK", "Utcák"));
    EXPECT_EQ(f.opened, (QStringList{QStringLiteral("CSOPSZLAKESZ"), QStringLiteral("UTCA")}));
}

TEST(MainWindow, HelpOpensTheShippedManual) {
    MainWindowFixture f;
    // HELP builds the manual's path from session.programFolder and passes it to the shell.
    f.window->HELP();
    ASSERT_EQ(f.shell.opened.size(), 1);
    EXPECT_EQ(f.shell.opened[0], f.session.programFolder + QStringLiteral("/Sugo.html"));
    EXPECT_TRUE(QFileInfo::exists(f.shell.opened[0]));

    // A folder that does not exist makes HELP report the missing file, with its full path, through
    // the prompter.
    f.session.programFolder = QStringLiteral("/nincs");
    f.window->HELP();
    EXPECT_EQ(f.prompter.messages(),
              QStringList{QStringLiteral("Rendszerhiba! Hiányzó állomány: /nincs/Sugo.html")});
}

namespace {
// Creates tetel with three rows. The grid shows Id, kod and nev in that order, so column 0 of each
// grid row holds the database Id.
class GridTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        db().SQL(u"CREATE TABLE tetel (Id INT AUTO_INCREMENT PRIMARY KEY, kod VARCHAR(10), "
                 u"nev VARCHAR(30) NULL, ar DECIMAL(10,2))");
        db().SQL(u"INSERT INTO tetel (kod, nev, ar) VALUES ('A', 'Első', 100), ('B', 'Második', 200.5), "
                 u"('C', 'Harmadik', 0)");
        grid.setColumnCount(3);
        grid.setRowCount(3);
        const char* rows[][3] = {{"1", "A", "Első"}, {"2", "B", "Második"}, {"3", "C", "Harmadik"}};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                grid.setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
            }
        }
        // Whole-row selection lets selectRow mark a row as the chosen record for the delete
        // helpers.
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    // Reads the single cell of the COUNT(*) result, so database state can be compared with the
    // grid row count.
    int rowsInTable() { return static_cast<int>(db().SQL(u"SELECT COUNT(*) FROM tetel").value(1, 1).toInt()); }
    QTableWidget grid;
};
}  // namespace

TEST_F(GridTest, DeletingTheLastRowSelectsTheNewLastRow) {
    // Clearing the selection alone leaves a current item in place, so both are cleared to leave
    // nothing chosen.
    grid.clearSelection();
    grid.setCurrentItem(nullptr);
    ui::DELETE_RECORD(db(), QStringLiteral("tetel"), &grid, 3);
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Válassz tételt!")});

    prompter().clear();
    grid.selectRow(2);
    // Queues a yes for the next question the prompter is asked.
    prompter().answer({true});
    ui::DELETE_RECORD(db(), QStringLiteral("tetel"), &grid, 3);
    // With 3 as the last argument, the question pairs column 0 of the row with column 2.
    EXPECT_EQ(prompter().questions(), QStringList{QStringLiteral("Törlöd: 3  Harmadik???")});
    EXPECT_EQ(grid.rowCount(), 2);
    // Removing row 2, the last row, moves the current row to 1, which is the new last row.
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(rowsInTable(), 2);

    // "No" keeps everything.
    prompter().answer({false});
    // The queued no declines the question, so neither the grid nor the table changes.
    ui::DELETE_RECORD(db(), QStringLiteral("tetel"), &grid, 3);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(rowsInTable(), 2);
}

TEST_F(GridTest, FailedDeleteKeepsTheGridRow) {
    grid.selectRow(0);
    prompter().answer({true});
    // The key column does not exist, so the statement fails, LSQLERROR is set and the grid row
    // stays. With 2 as the argument, the question pairs column 0 with column 1.
    ui::SQLDELETE_RECORD(db(), QStringLiteral("tetel"), &grid, 2, QStringLiteral("nincs_oszlop"));
    EXPECT_EQ(prompter().questions(), QStringList{QStringLiteral("Törlöd: 1  A?")});
    EXPECT_TRUE(db().LSQLERROR());
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(rowsInTable(), 3);

    prompter().answer({true});
    // Choosing the row by its current cell, without selecting it, is enough for the helper.
    grid.setCurrentCell(1, 1);
    ui::SQLDELETE_RECORD(db(), QStringLiteral("tetel"), &grid, 2, QStringLiteral("kod"));
    EXPECT_EQ(rowsInTable(), 3);  // key column kod holds "B", the id "2" matches nothing
    // The DELETE succeeded without matching anything, and the grid row is removed anyway.
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST_F(GridTest, SqlBrowseShowsAndWritesBackTheTable) {
    ui::SqlBrowseWindow window(db(), QStringLiteral("tetel"));
    // Fills Grid_Data from the query shown in StatusPart1, and StatusPart2 shows the row count.
    window.load();
    EXPECT_EQ(window.objectName(), QStringLiteral("Win_1"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Szerkeszt"));
    QTableWidget* g = ui::control<QTableWidget>(&window, "Grid_Data");
    ASSERT_NE(g, nullptr);
    // One grid column per table column: Id, kod, nev and ar.
    ASSERT_EQ(g->columnCount(), 4);
    EXPECT_EQ(g->horizontalHeaderItem(2)->text(), QStringLiteral("nev"));
    EXPECT_EQ(g->columnWidth(2), 180);  // 6 × 30 characters
    EXPECT_EQ(g->rowCount(), 3);
    // The DECIMAL(10,2) value 200.5 is shown with its two decimals and aligned right, while text
    // columns are aligned left.
    EXPECT_EQ(g->item(1, 3)->text(), QStringLiteral("200.50"));
    EXPECT_TRUE(g->item(1, 3)->textAlignment() & Qt::AlignRight);
    EXPECT_TRUE(g->item(1, 2)->textAlignment() & Qt::AlignLeft);
    EXPECT_EQ(ui::control<QLabel>(&window, "StatusPart2")->text(), QStringLiteral("Rekord: 3"));
    EXPECT_EQ(ui::control<QLabel>(&window, "StatusPart1")->text(),
              QStringLiteral("SELECT * FROM tetel LIMIT 5000 OFFSET 0"));

    // Changing a cell writes it back to the database at once; no separate save call is made.
    g->item(1, 2)->setText(QStringLiteral("Új név 'idézettel'"));
    EXPECT_EQ(db().SQL(u"SELECT nev FROM tetel WHERE Id = 2").value(1, 1).toString(),
              QStringLiteral("Új név 'idézettel'"));
    // The value is single-quoted with its inner quotes escaped by backslashes, the column name is
    // backquoted, and the row's Id is quoted in the WHERE clause.
    EXPECT_EQ(ui::control<QLabel>(&window, "StatusPart1")->text(),
              QStringLiteral("UPDATE tetel SET `nev` = 'Új név \\'idézettel\\'' WHERE Id = '2'"));
}

TEST_F(GridTest, SqlBrowseRefusedEditShowsTheReasonAndPutsTheCellBack) {
    // The unique key makes "A" a duplicate for the second row, because the first row already holds
    // it.
    db().SQL(u"ALTER TABLE tetel ADD UNIQUE KEY (kod)");
    ui::SqlBrowseWindow window(db(), QStringLiteral("tetel"));
    window.load();
    QTableWidget* g = ui::control<QTableWidget>(&window, "Grid_Data");
    ASSERT_NE(g, nullptr);
    // For each case, the column edited in row 1, the text typed, the text the cell must return to,
    // and a fragment of the database error expected in the message.
    const struct {
        int column;
        const char* typed;
        const char* kept;
        const char* reason;
    } cases[] = {{1, "A", "B", "Duplicate entry 'A'"}, {3, "sok", "200.50", "Incorrect decimal value"}};
    for (const auto& c : cases) {
        prompter().clear();
        g->item(1, c.column)->setText(QString::fromUtf8(c.typed));
        // The refused value is already replaced by the old one when setText returns.
        EXPECT_EQ(g->item(1, c.column)->text(), QString::fromUtf8(c.kept));
        ASSERT_EQ(prompter().messages().size(), 1) << c.typed;
        EXPECT_TRUE(prompter().messages()[0].startsWith(
            QStringLiteral("A módosítás nem sikerült, a mező régi értéke maradt.\n")));
        EXPECT_TRUE(prompter().messages()[0].contains(QString::fromUtf8(c.reason)))
            << prompter().messages()[0].toStdString();
    }
    // Neither refused edit reached the database.
    EXPECT_EQ(db().SQL(u"SELECT CONCAT(kod, ' ', ar) FROM tetel WHERE Id = 2").value(1, 1).toString(),
              QStringLiteral("B 200.50"));
    // An accepted edit becomes the value a later refusal puts back.
    g->item(1, 1)->setText(QStringLiteral("D"));
    // "C" belongs to the third row under the unique key, so this edit is refused.
    g->item(1, 1)->setText(QStringLiteral("C"));
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("D"));
}

TEST(MainWindow, AlertImageOpensTheAlertWindow) {
    MainWindowFixture f;
    // Registered after the window is built, and the click below still reaches it.
    f.entries.add(QStringLiteral("WINEVENTSALERT"),
                  [&f](QWidget*, const QString&) { f.opened.append(QStringLiteral("WINEVENTSALERT")); });
    auto* image = ui::control<QLabel>(f.window.get(), "image_alert");
    // The label starts hidden, as the menu test checks, and becomes visible only through
    // setAlertVisible.
    f.window->setAlertVisible(true);
    EXPECT_TRUE(image->isVisibleTo(f.window.get()));
    // A left-button press at a point inside the label, sent directly with sendEvent so it is
    // handled before the call returns.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), image->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &press);
    EXPECT_EQ(f.opened, QStringList{QStringLiteral("WINEVENTSALERT")});
}
