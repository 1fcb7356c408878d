/*
 * Tests the group bank deposit window and the record detail window against a database holding the
 * bank accounts, with input files placed under a temporary data root. The fixture builds one
 * CsopBefizContext whose payment type list is read from the source tree, so the window's opening
 * check of that list against the known sources passes unless a test replaces it. Tests steer the
 * window through its controls, found by object name, and through the context's hooks. These hooks
 * run inside the window's work, which lets a test count reloads or try to close the window
 * mid-run. Grid contents are compared row by row as text.
 */
#include "banking/fixtures.h"
#include "banking/records.h"
#include "banking/windows/csop_befiz_new.h"
#include "banking/windows/stm_details.h"
#include "core/lookup_list.h"
#include "support/database_test.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace tarvo;
namespace bank = tarvo::test::bank;

namespace {

// Reads Bank.dat from the directory named by TARVO_SOURCE_DIR; a failed read yields an empty list
// instead of an error.
QStringList installedPaymentTypes() {
    return core::readLookupList(qEnvironmentVariable("TARVO_SOURCE_DIR") +
                                QStringLiteral("/data/Rendszer/Bank.dat"))
        .value_or(QStringList());
}

class CsopBefizWindow : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        bank::storeAccounts(db());
        // Both halves of the data root are the temporary directory, so placed files and written
        // files share one tree; the hooks start empty.
        context_ = std::make_unique<banking::CsopBefizContext>(
            banking::CsopBefizContext{db(),
                                      prompter(),
                                      clock_,
                                      core::DataRoot(root_.path(), root_.path()),
                                      installedPaymentTypes(),
                                      [] { return QStringLiteral("kata"); },
                                      {}});
    }

    // Returns one text per column, with an empty string for a missing cell, so that rows of partly
    // filled grids still line up with the expected list.
    QStringList row(const QTableWidget* grid, int r) {
        QStringList out;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            out.append(item ? item->text() : QString());
        }
        return out;
    }
    // Reads the brush colour of a cell that must exist; cells without a brush are checked through
    // style() instead.
    static QColor background(const QTableWidget* grid, int r, int c) {
        return grid->item(r, c)->background().color();
    }

    QTemporaryDir root_;
    std::unique_ptr<banking::CsopBefizContext> context_;
};

TEST_F(CsopBefizWindow, OpensWithTheFoundFilesAndKeepsComboAndBankCellInStep) {
    // Places every fixture file so that opening finds all eight rows.
    for (const bank::Fixture& f : bank::fixtures()) {
        bank::place(context_->folders, f.name);
    }
    banking::CsopBefizNew w(*context_);
    // Opening collects the files, fills the grid and identifies payers, each under its own wait
    // notice.
    w.open();
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("Banki befizetések automatikus beolvasása, feldolgozása"));
    auto* tabs = ui::control<QTabWidget>(&w, "Tab_1");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Importálás"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Feldolgozás"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Archívum"));
    EXPECT_EQ(tabs->currentIndex(), 0);  // files wait
    EXPECT_EQ(prompter().waits(),
              (QStringList{QStringLiteral(" / Adatok begyujtése folyamatban..."),
                           QStringLiteral(" / Adatok betöltése GRID-be..."),
                           QStringLiteral(" / Befizetok azonosítása...")}));
    EXPECT_TRUE(prompter().messages().isEmpty());  // the installed list is right
    EXPECT_FALSE(w.busy());

    auto* files = ui::control<QTableWidget>(&w, "Grid_FileList");
    auto* combo = ui::control<QComboBox>(&w, "Combo_FizTip");
    ASSERT_EQ(files->rowCount(), 8);
    EXPECT_EQ(row(files, 0), (QStringList{"dorvany_0302.stm", "DORVÁNYI TKSZ", "2015.03.02."}));
    // A file whose first line has the wrong length stays listed, with the error appended to its
    // name.
    EXPECT_EQ(row(files, 4), (QStringList{"ROSSZ.chq #HIBA (Elso sor nem 127 chr hosszú)",
                                          "SÁRGA CSEKK", "2015.03.07."}));
    EXPECT_EQ(row(files, 5), (QStringList{"V0302.142", "UGIRO DORVÁNY", "2015.03.05."}));
    // UGIRO rows get a light blue background on the name and source cells only; the date cell and
    // ordinary rows have no brush.
    EXPECT_EQ(background(files, 5, 0), QColor(200, 200, 255));
    EXPECT_EQ(background(files, 5, 1), QColor(200, 200, 255));
    EXPECT_EQ(files->item(5, 2)->background().style(), Qt::NoBrush);
    EXPECT_EQ(files->item(0, 0)->background().style(), Qt::NoBrush);
    EXPECT_EQ(combo->currentText(), QStringLiteral("DORVÁNYI TKSZ"));  // row 1 is current

    // Selecting a row moves the combo to that row's source, which is index 11 for the OTP
    // statement.
    files->setCurrentCell(6, 0);  // the OTP statement
    EXPECT_EQ(combo->currentIndex(), 11);
    // An unrecognised file leaves the combo with no selection, which is index -1.
    files->setCurrentCell(1, 0);  // not recognised
    EXPECT_EQ(combo->currentIndex(), -1);
    // Changing the combo writes the chosen source into the current row's bank cell at once, and a
    // UGIRO source also colours the row.
    combo->setCurrentIndex(2);
    EXPECT_EQ(files->item(1, 1)->text(), QStringLiteral("MOHÁCS TKSZ"));
    combo->setCurrentIndex(10);
    EXPECT_EQ(files->item(1, 1)->text(), QStringLiteral("UGIRO DORVÁNY"));
    EXPECT_EQ(background(files, 1, 0), QColor(200, 200, 255));
    combo->setCurrentIndex(0);  // "OTP BANK": no source
    EXPECT_EQ(files->item(1, 1)->text(), QString());
    // Clearing the source also removes the UGIRO colouring.
    EXPECT_EQ(files->item(1, 0)->background().style(), Qt::NoBrush);
    combo->setCurrentIndex(4);
    // The button also writes the combo's current source into the selected row.
    ui::control<QPushButton>(&w, "Button_SetGridBank")->click();
    EXPECT_EQ(files->item(1, 1)->text(), QStringLiteral("BOROTA TKSZ"));
}

TEST_F(CsopBefizWindow, ImportRunsTheListedRowsReportsFailuresAndListsWhatIsLeft) {
    for (const QString& name :
         {QStringLiteral("dorvany_0302.stm"), QStringLiteral("ismeretlen.stm"),
          QStringLiteral("ROSSZ.chq"), QStringLiteral("V0302.142")}) {
        bank::place(context_->folders, name);
    }
    // Counts how often the window asks for the work list to be reloaded.
    int reloads = 0;
    context_->hooks.reloadWorkList = [&] {
        ++reloads;
    };
    banking::CsopBefizNew w(*context_);
    w.open();
    // Drops the notices from opening so that only the import's own messages are compared.
    prompter().clear();
    auto* start = ui::control<QPushButton>(&w, "Button_StartImportCSV");

    // Declining the question leaves the database empty and START enabled.
    prompter().answer({false});
    start->click();
    EXPECT_EQ(prompter().questions(),
              QStringList{QStringLiteral("Indulhat a CSV fileok importálása?")});
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM bank_deposits").value(1, 1).toInt(), 0);
    EXPECT_TRUE(start->isEnabled());

    prompter().clear();
    // Accepting runs every listed row: one file fails to open, and the recognised files are
    // imported before a closing notice is shown.
    prompter().answer({true});
    start->click();
    EXPECT_EQ(prompter().messages(),
              (QStringList{
                  QStringLiteral("FILE NYITÁSI HIBA!"),
                  QStringLiteral("Importálás befejezodött! Most átváltok FELDOLGOZÁS fülre!!!")}));
    EXPECT_EQ(prompter().seen()[1].title, QStringLiteral("Hiba:"));
    EXPECT_EQ(prompter().seen().last().title, QStringLiteral("!"));
    // The wait notice names each file by its native path and its source label.
    EXPECT_TRUE(
        prompter().waits().contains(QStringLiteral(" / TÜRELEM! Adatok legyujtése: ") +
                                    QDir::toNativeSeparators(context_->folders.path(
                                        core::Folder::DirectDebit, QStringLiteral("V0302.142"))) +
                                    QStringLiteral(" (UGIRO DORVÁNY)")));
    // Four deposit rows come from the two files that imported.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM bank_deposits").value(1, 1).toInt(), 4);
    EXPECT_EQ(reloads, 1 + 2);  // at opening, after each imported file
    auto* files = ui::control<QTableWidget>(&w, "Grid_FileList");
    // Imported files leave the grid, while the unrecognised file and the one that failed stay
    // listed.
    ASSERT_EQ(files->rowCount(), 2);
    EXPECT_EQ(files->item(0, 0)->text(), QStringLiteral("ismeretlen.stm"));
    EXPECT_TRUE(files->item(1, 0)->text().startsWith(QStringLiteral("ROSSZ.chq")));
    // START stays disabled after the run while the tabs are usable again; the progress bar is
    // checked with isVisibleTo because the window itself is never shown in this test.
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(ui::control<QTabWidget>(&w, "Tab_1")->isEnabled());
    EXPECT_FALSE(ui::control<QProgressBar>(&w, "ProgressBar_ImportCsv")->isVisibleTo(&w));
}

TEST_F(CsopBefizWindow, MonthlySummaryHasDayRowsWeekendColoursAndTotals) {
    // Inserts one deposit with a bank id, a forint amount, an ISO date and a status.
    const auto deposit = [&](int bank, const char* date, qint64 forint, const char* status) {
        db().SQL(
            u"INSERT INTO bank_deposits (bank_id, amount, deposit_date, status) VALUES (?, ?, ?, "
            u"?)",
            {bank, core::Money::fromForint(forint), QString::fromLatin1(date),
             QString::fromLatin1(status)});
    };
    deposit(2, "2015-04-04", 1000, "identified");
    deposit(14, "2015-04-04", 2500, "manual");
    deposit(13, "2015-04-30", 1234567, "ugiro");
    // The deposit with status new is expected to appear in no column and in no total.
    deposit(12, "2015-04-30", 5000, "new");
    banking::CsopBefizNew w(*context_);
    w.open();
    auto* grid = ui::control<QTableWidget>(&w, "Grid_CheckBankDeposits");
    auto* label = ui::control<QLabel>(&w, "Label_SumMonth");
    EXPECT_EQ(ui::control<QLineEdit>(&w, "inputCheckDeposit_Year")->text(), QStringLiteral("2026"));
    EXPECT_EQ(ui::control<QComboBox>(&w, "comboCheckDeposit_Month")->currentText(),
              QStringLiteral("December"));
    // The default period has 31 days, so the grid holds 31 day rows plus the total row.
    EXPECT_EQ(grid->rowCount(), 32);

    ui::control<QLineEdit>(&w, "inputCheckDeposit_Year")->setText(QStringLiteral("2015"));
    // Month index 3 is April, whose 30 day rows plus a total row make 31.
    ui::control<QComboBox>(&w, "comboCheckDeposit_Month")->setCurrentIndex(3);
    ASSERT_EQ(grid->rowCount(), 31);
    QStringList headers;
    for (int c = 0; c < grid->columnCount(); ++c) {
        headers.append(grid->horizontalHeaderItem(c)->text());
    }
    EXPECT_EQ(headers, (QStringList{"Dátum", "Nap", "Dorvány", "Mohács", "Mecsek", "Borota",
                                    "D. TKSZ Ugiro", "OTP", "OTP Ugiro", "S.Csekk"}));
    // Row 3 holds the fourth day: both deposits of that date appear in their bank columns, and
    // every other column shows 0 Ft.
    EXPECT_EQ(row(grid, 3), (QStringList{"2015-04-04", "Szombat", "1 000 Ft", "0 Ft", "0 Ft",
                                         "0 Ft", "0 Ft", "0 Ft", "0 Ft", "2 500 Ft"}));
    EXPECT_EQ(row(grid, 5).mid(0, 2), (QStringList{"2015-04-06", "Hétfo"}));
    // Saturday cells are grey and Sunday cells pink across the row, checked here on the first and
    // last columns; weekdays have no brush.
    EXPECT_EQ(background(grid, 3, 0), QColor(220, 220, 220));
    EXPECT_EQ(background(grid, 4, 9), QColor(255, 220, 220));  // Sunday
    EXPECT_EQ(grid->item(5, 0)->background().style(), Qt::NoBrush);
    // The last row sums each column over the month, giving 1 000, 2 500 and 1 234 567 Ft, with the
    // new deposit left out.
    EXPECT_EQ(row(grid, 30), (QStringList{"", "Összesen", "1 000 Ft", "0 Ft", "0 Ft", "0 Ft",
                                          "0 Ft", "0 Ft", "1 234 567 Ft", "2 500 Ft"}));
    // The label holds the month total: 1 000 + 2 500 + 1 234 567 = 1 238 067 Ft.
    EXPECT_EQ(label->text(), QStringLiteral("1 238 067 Ft"));

    // May has 31 days, so row 30 is its last day and the grid has 32 rows; no deposits fall in
    // May, so the total is 0 Ft.
    ui::control<QComboBox>(&w, "comboCheckDeposit_Month")->setCurrentIndex(4);
    EXPECT_EQ(grid->rowCount(), 32);
    EXPECT_EQ(row(grid, 30).mid(0, 2), (QStringList{"2015-05-31", "Vasárnap"}));
    EXPECT_EQ(label->text(), QStringLiteral("0 Ft"));
}

TEST_F(CsopBefizWindow, AListThatDisagreesWithTheSourcesIsNamedOnOpening) {
    // With only two entries, the second differs from the expected source and the third is missing,
    // which the message shows as an empty name.
    context_->paymentTypes = {QStringLiteral("OTP BANK"), QStringLiteral("POSTA")};
    banking::CsopBefizNew w(*context_);
    w.open();
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_TRUE(prompter().messages()[0].startsWith(
        QStringLiteral("A fizetési módok listája (Rendszer\\Bank.dat) eltér a bankok sorrendjétől, "
                       "a bankok választója "
                       "ezért hibás lehet: 2. hely: „DORVÁNYI TKSZ” helyett „POSTA”; 3. hely: "
                       "„MOHÁCS TKSZ” helyett „”")));
}

TEST_F(CsopBefizWindow, RefusesToCloseWhileItWorks) {
    bank::place(context_->folders, QStringLiteral("V0302.142"));
    // Stays null until the window exists, so the hook does nothing if it is called before then.
    banking::CsopBefizNew* window = nullptr;
    QList<bool> busy;
    // Records whether the window reports busy at each reload, and tries to close the window right
    // then.
    context_->hooks.reloadWorkList = [&] {
        busy.append(window && window->busy());
        if (window) {
            window->reject();
        }
    };
    banking::CsopBefizNew w(*context_);
    window = &w;
    // Shown before opening so that the visibility checks below are meaningful.
    w.show();
    w.open();
    prompter().answer({true});
    ui::control<QPushButton>(&w, "Button_StartImportCSV")->click();
    EXPECT_EQ(busy, (QList<bool>{true, true}));  // opening, after the file
    // Each refused close shows the same message, and the window stays visible.
    EXPECT_EQ(
        prompter().messages().mid(0, 2),
        (QStringList{QStringLiteral("Háttér folyamat futása alatt nem léphet ki! Kérem várjon."),
                     QStringLiteral("Háttér folyamat futása alatt nem léphet ki! Kérem várjon.")}));
    EXPECT_TRUE(w.isVisible());
    // With the work done, reject closes the window normally.
    w.reject();
    EXPECT_FALSE(w.isVisible());
}

TEST(StmDetailsWindow, ShowsTheKindTheFieldsAndCopiesATrimmedValue) {
    // Holds one source code, a stored record line, and the title and field count the detail window
    // should show for them.
    struct Case {
        const char* source;
        QString line;
        const char* title;
        int rows;
    };
    // A leading space in place of the first digit gives the same record kind as 12, and an unknown
    // code gives the generic title with no field rows.
    const Case cases[] = {
        {"12", bank::storedLineOf(QStringLiteral("K0302.STM"), 2), "STM rekord", 9},
        {" 2", bank::storedLineOf(QStringLiteral("K0302.STM"), 2), "STM rekord", 9},
        {"11", bank::storedLineOf(QStringLiteral("V0302.142"), 2), "UGIRO rekord", 10},
        {"14", bank::storedLineOf(QStringLiteral("C0302.CHQ"), 2), "Postai sárgacsekk rekord", 15},
        {"7", bank::storedLineOf(QStringLiteral("C0302.CHQ"), 2), "Rekord típus", 0},
    };
    for (const Case& c : cases) {
        banking::StmDetails w(QString::fromLatin1(c.source), c.line);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Banki befizetések rekord részletezése"));
        EXPECT_EQ(ui::control<QLabel>(&w, "Label")->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(ui::control<QTableWidget>(&w, "Grid")->rowCount(), c.rows) << c.source;
    }
    banking::StmDetails w(QStringLiteral("12"), bank::storedLineOf(QStringLiteral("K0302.STM"), 2));
    auto* grid = ui::control<QTableWidget>(&w, "Grid");
    EXPECT_EQ(grid->item(5, 0)->text(), QStringLiteral("A megbízó neve 1"));
    EXPECT_EQ(grid->item(2, 2)->text(), QString());
    // Emitting the signal directly runs the same handler a double-click would, and the value cell
    // of row 5 is copied to the clipboard without its padding.
    emit grid->cellDoubleClicked(5, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Kovács Árpád"));
}

}  // namespace
