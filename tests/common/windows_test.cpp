/*
 * Exercises the grid helpers (cell reading, clipboard, printing, export) and the picker dialog on
 * a three-row in-memory table. Printing and file opening go to recording fakes, time comes from a
 * fixed clock and questions from a scripted prompter. The tests assert on what the code asked
 * these collaborators to do, so no printer or external program is involved. Export tests write
 * into a temporary folder and also check how a folder that cannot be created is reported.
 */
#include "common/windows/grid_tools.h"
#include "common/windows/pickers.h"
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "support/database_test.h"
#include "ui/named.h"

using namespace tarvo;
using namespace tarvo::common;

namespace {

// Print service fake. choosePrinter records each job title. It returns a fixed printer name, or
// nullopt while cancel is set, which mimics a dismissed printer dialog. preview keeps every
// document and the printer it was sent to.
class RecordingPrinting : public documents::PrintService {
public:
    // Lists no printers; the code under test is only expected to go through choosePrinter.
    documents::PrinterList printers() override { return {}; }
    std::optional<QString> choosePrinter(const QString& job) override {
        jobs.append(job);
        return cancel ? std::nullopt : std::optional<QString>(QStringLiteral("Irodai"));
    }
    void preview(const documents::Document& d, const QString& printer) override {
        shown.push_back(d);
        printerUsed = printer;
    }
    bool cancel = false;
    QStringList jobs;
    std::vector<documents::Document> shown;
    QString printerUsed;
};

// Shell fake that records each path it is asked to open and always reports success, so exports can
// be checked by the file name they produce.
class RecordingShell : public ui::Shell {
public:
    bool openPath(const QString& path) override {
        opened.append(path);
        return true;
    }
    QStringList opened;
};

// Builds a 3×2 grid named Grid1 with Id/Név headers and rows numbered 1 to 3. findGrid looks it up
// by that name. The caller owns the returned grid.
std::unique_ptr<QTableWidget> sampleGrid() {
    auto grid = std::make_unique<QTableWidget>(3, 2);
    grid->setObjectName(QStringLiteral("Grid1"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Név")});
    const char* names[] = {"Alma", "Körte", "Szilva"};
    for (int r = 0; r < 3; ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        grid->setItem(r, 1, new QTableWidgetItem(QString::fromUtf8(names[r])));
    }
    return grid;
}

}  // namespace

TEST(GridTools, ReadsCellsColumnsAndTheSelectedRow) {
    auto grid = sampleGrid();
    EXPECT_EQ(GRIDOSZLOPSZAM(grid.get()), 2);
    // The column number is 1-based: 2 reads the Név column. With no row selected the result is a
    // null string.
    EXPECT_EQ(GETCOLVALUE(grid.get(), 2), QString());  // nothing selected
    grid->selectRow(1);
    EXPECT_EQ(GETCOLVALUE(grid.get(), 2), QStringLiteral("Körte"));
    const GridCells cells = gridCells(grid.get());
    EXPECT_EQ(cells.headers, (QStringList{QStringLiteral("Id"), QStringLiteral("Név")}));
    // gridCells rows are 0-based, so index 2 is the third, "Szilva" row.
    EXPECT_EQ(cells.rows.at(2), (QStringList{QStringLiteral("3"), QStringLiteral("Szilva")}));
    QWidget window;
    // Parenting is only temporary, so that findGrid can search the window.
    grid->setParent(&window);
    EXPECT_EQ(findGrid(&window, QStringLiteral("Grid1")), grid.get());
    // Detaching before the window goes out of scope keeps the unique_ptr as the grid's only owner.
    // Otherwise the window would delete its child and the unique_ptr would delete it again.
    grid->setParent(nullptr);
    // Reading the clipboard back needs a running GUI application object.
    COPYTOCLIPBOARD(QStringLiteral("Cégnév Kft."));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Cégnév Kft."));
}

TEST(GridTools, PrintGoesToThePreviewUnlessThePrinterIsCancelled) {
    auto grid = sampleGrid();
    RecordingPrinting printing;
    test::FixedClock clock;
    // The title doubles as the job name passed to choosePrinter. The fixed clock supplies the
    // timestamp printed on the page.
    GRID_NYOMTAT(QStringLiteral("Gyümölcsök"), grid.get(), printing,
                 QStringLiteral("Orsel Tarvo 3.8.6"), clock);
    ASSERT_EQ(printing.shown.size(), 1u);
    EXPECT_EQ(printing.jobs, QStringList{QStringLiteral("Gyümölcsök")});
    EXPECT_EQ(printing.printerUsed, QStringLiteral("Irodai"));
    EXPECT_TRUE(printing.shown[0].page(0).texts().contains(QStringLiteral("2026-12-13 09:30:00")));
    // The item count is right-aligned in a fixed-width field after the label; 3 is the grid's row
    // count.
    EXPECT_TRUE(
        printing.shown[0].page(0).texts().contains(QStringLiteral("Tételszám:           3")));
    // Cancelling the printer choice must skip the preview, so the count stays at 1.
    printing.cancel = true;
    GRID_NYOMTAT(QStringLiteral("Gyümölcsök"), grid.get(), printing, QStringLiteral("P"), clock);
    EXPECT_EQ(printing.shown.size(), 1u);
}

TEST(GridTools, ExportsAskOpenAndReportFailures) {
    auto grid = sampleGrid();
    QTemporaryDir dir;
    RecordingShell shell;
    test::FixedClock clock;
    test::ScriptedPrompter prompter;
    // The target bundles the output folder, the shell that opens results and the clock whose time
    // goes into file names.
    ExportTarget target{dir.path(), &shell, &clock};
    // The spreadsheet export asks nothing. It names the file <title>_<yyyyMMdd>_<HHmmss>.xlsx from
    // the clock and opens it through the shell.
    EXPECT_TRUE(GRID_TOEXCEL(grid.get(), QStringLiteral("Lista"), target));
    EXPECT_EQ(shell.opened,
              QStringList{dir.filePath(QStringLiteral("Lista_20261213_093000.xlsx"))});

    // Answering no to the confirmation makes this export return false without opening anything.
    prompter.answer({false});
    EXPECT_FALSE(GRID_TOOPENOFFICE(grid.get(), prompter, target));
    EXPECT_EQ(prompter.questions(), QStringList{QStringLiteral("Indulhat az exportálás?")});
    EXPECT_EQ(shell.opened.size(), 1);

    prompter.answer({true});
    EXPECT_TRUE(GRID_TOOPENOFFICE(grid.get(), prompter, target));
    EXPECT_EQ(shell.opened.size(), 2);

    // A folder that cannot be made (a file of that name is in the way).
    QFile blocker(dir.filePath(QStringLiteral("foglalt")));
    // A plain file now occupies the target folder's name, so creating that folder fails.
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    prompter.answer({true});
    ExportTarget blocked{dir.filePath(QStringLiteral("foglalt")), &shell, &clock};
    EXPECT_FALSE(GRID_TOOPENOFFICE(grid.get(), prompter, blocked));
    // This export reports the failure in a message box. The spreadsheet export only returns false,
    // so the message count stays at 1.
    EXPECT_EQ(prompter.messages().value(0), QStringLiteral("Hiba történt!"));
    EXPECT_FALSE(GRID_TOEXCEL(grid.get(), QStringLiteral("Lista"), blocked));
    EXPECT_EQ(prompter.messages().size(), 1);  // the spreadsheet export fails silently
}

TEST(Pickers, SingleChoiceStartsOnTheCurrentTextAndAsksForASelection) {
    test::ScriptedPrompter prompter;
    const QStringList items{QStringLiteral("Alma"), QStringLiteral("Körte"),
                            QStringLiteral("Szilva")};
    // Single mode preselects the row whose text equals the starting text.
    PickerWindow picker(PickerWindow::Mode::Single, items, QStringLiteral("Körte"),
                        QColor(217, 221, 162), prompter);
    EXPECT_EQ(picker.objectName(), QStringLiteral("Tv"));
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Válassz"));
    auto* grid = ui::control<QTableWidget>(&picker, "Grid1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Megnevezés"));
    EXPECT_EQ(grid->selectedItems().value(0)->text(), QStringLiteral("Körte"));
    grid->selectRow(2);
    // Choosing accepts the dialog, and chosen() returns the selected row's text.
    ui::control<QPushButton>(&picker, "Button_Valaszt")->click();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.chosen(), QStringLiteral("Szilva"));

    // A starting text not in the list falls back to selecting the first row.
    PickerWindow other(PickerWindow::Mode::Single, items, QStringLiteral("Banán"), QColor(),
                       prompter);
    auto* otherGrid = ui::control<QTableWidget>(&other, "Grid1");
    EXPECT_EQ(otherGrid->selectedItems().value(0)->text(), QStringLiteral("Alma"));
    otherGrid->clearSelection();
    // With no selection, choosing shows a warning and the dialog is not accepted. chosen() then
    // still returns the starting text.
    ui::control<QPushButton>(&other, "Button_Valaszt")->click();
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Válassz valamit!")});
    EXPECT_EQ(other.chosen(), QStringLiteral("Banán"));  // what a cancel returns
}

TEST(Pickers, TicksToggleAllNoneAndSearch) {
    test::ScriptedPrompter prompter;
    const QStringList items{QStringLiteral("KTV"), QStringLiteral("Internet"),
                            QStringLiteral("Telefon"), QStringLiteral("TELEVÍZIÓ")};
    // Multiple mode starts with every item ticked.
    PickerWindow picker(PickerWindow::Mode::Multiple, items, {}, QColor(), prompter);
    EXPECT_EQ(picker.ticked(), items);  // all ticked at start
    auto* grid = ui::control<QTableWidget>(&picker, "Grid1");
    // Double-clicking a row toggles its tick, so row 1 ("Internet") drops out.
    emit grid->cellDoubleClicked(1, 1);
    EXPECT_EQ(picker.ticked(), (QStringList{QStringLiteral("KTV"), QStringLiteral("Telefon"),
                                            QStringLiteral("TELEVÍZIÓ")}));
    // Semmi clears every tick and Mind ticks them all again.
    ui::control<QPushButton>(&picker, "Button_Semmi")->click();
    EXPECT_TRUE(picker.ticked().isEmpty());
    ui::control<QPushButton>(&picker, "Button_Mind")->click();
    EXPECT_EQ(picker.ticked(), items);
    auto* search = ui::control<QLineEdit>(&picker, "Keres");
    EXPECT_EQ(search->maxLength(), 6);
    search->setFocus();
    search->clear();
    // Characters go in one at a time with textEdited emitted, as typing would; the edit
    // upper-cases them.
    for (const QChar c : QStringLiteral("tele")) {
        search->insert(c);
        emit search->textEdited(search->text());
    }
    EXPECT_EQ(search->text(), QStringLiteral("TELE"));
    ui::control<QPushButton>(&picker, "Button_Keres")->click();
    // The match is found at row 3, not at "Telefon" on row 2. So the upper-cased search text is
    // compared case-sensitively.
    EXPECT_EQ(grid->selectedItems().value(0)->row(), 3);
}
