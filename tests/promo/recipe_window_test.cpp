/*
 * Tests RecipeWindow, the dialog over a RecipeEditor: its two grids, filtering the product search,
 * adding and editing rows, saving, closing, deleting, printing and the AKCIORECEPT entry. SetUp
 * seeds a promotion whose only component is KTV ALAP (300/600/900 off), with NET MIDI as the other
 * product it may take, and loads an editor that the windows of a test share. Keystrokes arrive as
 * synthetic QKeyEvents. Printing goes to RecordingPrint, which records job names and previewed
 * documents.
 */
#include "fixture.h"
#include "promo/windows/recipe_window.h"
#include "ui/named.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// sendEvent delivers the press at once and synchronously, and no release is sent.
void key(QWidget* target, int code, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}
void typeText(QWidget* target, const QString& text) {
    // The key code is the upper-case character and the event text is the character as typed, as
    // from a keyboard.
    for (const QChar c : text) key(target, c.toUpper().unicode(), QString(c));
}

class RecordingPrint : public documents::PrintService {
public:
    documents::PrinterList printers() override { return {{u"P1"_s}, u"P1"_s, 1}; }
    // Every call logs the job name, and cancel makes it return nullopt, as if the dialog were
    // dismissed.
    std::optional<QString> choosePrinter(const QString& job) override {
        jobs.append(job);
        return cancel ? std::nullopt : std::optional<QString>(u"P1"_s);
    }
    void preview(const documents::Document& d, const QString&) override { previews.append(d); }
    bool cancel = false;
    QStringList jobs;
    QList<documents::Document> previews;
};

class RecipeWindowTest : public test::RecipeFixture {
protected:
    void SetUp() override {
        RecipeFixture::SetUp();
        promoId = product(u"TRIO AKCIÓ"_s, 8, u"0"_s);
        tv = product(u"KTV ALAP"_s, 1, u"3490"_s);
        net = product(u"NET MIDI"_s, 2, u"4990"_s);
        component(promoId, tv, -300, -600, -900);
        editor = std::make_unique<promo::RecipeEditor>(db(), prompter(), promoId, u"TRIO AKCIÓ"_s);
        ASSERT_TRUE(editor->load());
    }
    // logo stays empty unless a test sets it before building the window.
    promo::RecipeContext context() { return {db(), prompter(), printing, logo}; }
    static QStringList row(const QTableWidget* grid, int r) {
        QStringList out;
        // Assumes every cell holds an item; item() gives null for an empty cell.
        for (int c = 0; c < grid->columnCount(); ++c) out.append(grid->item(r, c)->text());
        return out;
    }
    RecordingPrint printing;
    QString logo;
    std::unique_ptr<promo::RecipeEditor> editor;
    QString promoId, tv, net;
};

TEST_F(RecipeWindowTest, ShowsTheRecipeAndTheProductsItMayTake) {
    promo::RecipeWindow w(context(), *editor);
    w.show();
    EXPECT_EQ(w.objectName(), u"Form_Recept"_s);
    EXPECT_EQ(w.windowTitle(), u"TRIO AKCIÓ Receptje"_s);
    EXPECT_EQ(w.size(), QSize(990, 650));
    QTableWidget* recipe = ui::control<QTableWidget>(&w, "Grid_Recept");
    ASSERT_EQ(recipe, w.recipeGrid());
    ASSERT_EQ(recipe->rowCount(), 1);
    // Stored discounts of -300, -600 and -900 are shown as the typed amounts 300, 600 and 900.
    EXPECT_EQ(row(recipe, 0), (QStringList{tv, u"KTV ALAP"_s, u"3490"_s, u"300"_s, u"600"_s,
                                           u"900"_s}));
    // Only the discounts can be edited in place.
    EXPECT_FALSE(recipe->item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(recipe->item(0, 5)->flags() & Qt::ItemIsEditable);

    QTableWidget* products = ui::control<QTableWidget>(&w, "Grid_Cikk");
    // The promotion itself (group 8) is not offered, so only the two components are listed.
    ASSERT_EQ(products->rowCount(), 2);
    EXPECT_EQ(row(products, 0), (QStringList{tv, u"KTV ALAP"_s, u"3490"_s}));

    QLineEdit* search = ui::control<QLineEdit>(&w, "cSearch");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->maxLength(), 30);
    typeText(search, u"midi"_s);
    // The field shows the text in upper case although it was typed in lower case.
    EXPECT_EQ(search->text(), u"MIDI"_s);
    EXPECT_EQ(products->rowCount(), 2);  // applied on Enter only
    key(search, Qt::Key_Return, u"\r"_s);
    ASSERT_EQ(products->rowCount(), 1);
    EXPECT_EQ(products->item(0, 1)->text(), u"NET MIDI"_s);
    // Enter filters and presses no button ("Töröl" would ask about row 1).
    EXPECT_TRUE(prompter().texts().isEmpty());
    EXPECT_EQ(recipe->rowCount(), 1);
}

TEST_F(RecipeWindowTest, AddEditAndSaveWriteTheGridAndClose) {
    promo::RecipeWindow w(context(), *editor);
    w.show();
    QTableWidget* products = w.productGrid();
    QTableWidget* recipe = w.recipeGrid();
    products->setCurrentCell(1, 1);  // NET MIDI
    // RECEPTBE adds the product grid's current row to the recipe and selects the new row.
    w.RECEPTBE();
    ASSERT_EQ(recipe->rowCount(), 2);
    EXPECT_EQ(row(recipe, 1), (QStringList{net, u"NET MIDI"_s, u"4990"_s, u"0"_s, u"0"_s,
                                           u"0"_s}));
    EXPECT_EQ(recipe->currentRow(), 1);
    EXPECT_EQ(stored(promoId).size(), 1);  // nothing written yet

    recipe->item(1, 4)->setText(u"1200"_s);
    // Invalid text is rejected as soon as it is set, and the cell shows its previous amount again.
    recipe->item(1, 3)->setText(u"12x"_s);  // refused: the old amount comes back
    EXPECT_EQ(recipe->item(1, 3)->text(), u"0"_s);

    // A cell still being edited when saving counts as typed.
    recipe->editItem(recipe->item(0, 3));
    // The open editor's text has not been committed yet; RECEPTMENT has to take it in, so 700 is
    // saved as -700.
    auto* open = ui::control<QLineEdit>(recipe, "Edit_Kedvezmeny");
    ASSERT_NE(open, nullptr);
    open->setText(u"700"_s);
    w.RECEPTMENT();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored(promoId), (QStringList{tv + u" -700 -600 -900"_s, net + u" 0 -1200 0"_s}));
    EXPECT_TRUE(prompter().texts().isEmpty());
}

TEST_F(RecipeWindowTest, AFailedSaveKeepsTheWindowOpen) {
    // This trigger refuses every insert, so any save fails.
    ASSERT_TRUE(db().SQL(u"CREATE TRIGGER akcios_refuse BEFORE INSERT ON akcios FOR EACH ROW "
                         u"SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'")
                    .ok());
    promo::RecipeWindow w(context(), *editor);
    w.show();
    w.RECEPTMENT();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompter().messages().last(),
              u"A recept mentése nem sikerült, a tárolt recept változatlan."_s);
    EXPECT_EQ(stored(promoId), QStringList{tv + u" -300 -600 -900"_s});
}

TEST_F(RecipeWindowTest, TheCloseBoxAsksAndKilepDiscardsWithoutAsking) {
    promo::RecipeWindow w(context(), *editor);
    w.show();
    w.productGrid()->setCurrentCell(0, 0);
    w.RECEPTBE();
    // The close box asks first, and a no answer keeps the window open with the added row still
    // unsaved.
    prompter().answer({false});
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompter().questions(), QStringList{u"Biztosan bezárod?"_s});
    key(&w, Qt::Key_Escape);  // same question, refused by default
    EXPECT_TRUE(w.isVisible());
    // A yes answer closes the window, and the added row is never written.
    prompter().answer({true});
    EXPECT_TRUE(w.close());

    promo::RecipeWindow second(context(), *editor);
    second.show();
    prompter().clear();
    // Button_Kilep closes without asking and writes nothing.
    ui::control<QPushButton>(&second, "Button_Kilep")->click();
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(prompter().texts().isEmpty());
    EXPECT_EQ(stored(promoId), QStringList{tv + u" -300 -600 -900"_s});
}

TEST_F(RecipeWindowTest, DeletingFromTheGridSelectsTheRowAbove) {
    promo::RecipeWindow w(context(), *editor);
    // Adding NET MIDI twice gives rows 0 tv, 1 net, 2 net. With no selection, Button_Torol only
    // shows a message. After deleting row 2, row 1 is current.
    w.productGrid()->setCurrentCell(1, 0);
    w.RECEPTBE();
    w.RECEPTBE();
    w.recipeGrid()->clearSelection();
    ui::control<QPushButton>(&w, "Button_Torol")->click();
    EXPECT_EQ(prompter().messages(), QStringList{u"Válassz tételt a recept táblában"_s});
    w.recipeGrid()->selectRow(2);
    prompter().answer({true});
    ui::control<QPushButton>(&w, "Button_Torol")->click();
    EXPECT_EQ(w.recipeGrid()->rowCount(), 2);
    EXPECT_EQ(w.recipeGrid()->currentRow(), 1);
}

TEST_F(RecipeWindowTest, PrintsThroughThePrinterDialogWithTheLogo) {
    QTemporaryDir dir;
    logo = dir.filePath(u"ceglogo.bmp"_s);
    QFile file(logo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file only has to exist; the test checks that the image item carries its path.
    file.write("BM");
    file.close();
    promo::RecipeWindow w(context(), *editor);
    // A cancelled printer dialog still logs the job but previews nothing, which is why two
    // "Recept" jobs are recorded.
    printing.cancel = true;
    ui::control<QPushButton>(&w, "Button_Nyomtat")->click();
    EXPECT_TRUE(printing.previews.isEmpty());
    printing.cancel = false;
    ui::control<QPushButton>(&w, "Button_Nyomtat")->click();
    EXPECT_EQ(printing.jobs, (QStringList{u"Recept"_s, u"Recept"_s}));
    ASSERT_EQ(printing.previews.size(), 1);
    const documents::Page& page = printing.previews[0].page(0);
    EXPECT_EQ(page.texts(), (QStringList{u"RECEPT"_s, u"TRIO AKCIÓ"_s, u"1. Oldal"_s,
                                         u"Alapcsomagok"_s, tv, u"KTV ALAP"_s, u"3490"_s}));
    // The logo is the page's first item, placed at 10, 7 with size 50 × 20.
    const auto* image = std::get_if<documents::ImageItem>(&page.items.front());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->path, logo);
    EXPECT_EQ(QRectF(image->left, image->top, image->width, image->height),
              QRectF(10, 7, 50, 20));
}

TEST_F(RecipeWindowTest, TheEntryOpensNothingWhenTheRecipeCannotBeRead) {
    ui::EntryRegistry entries;
    promo::registerPromoEntries(entries, context());
    ASSERT_TRUE(entries.has(u"AKCIORECEPT"_s));
    // An id that names no product is refused before a window opens.
    entries.open(u"AKCIORECEPT"_s, nullptr, ui::EntryArgument::of(promo::RecipeProduct{u"x"_s, u"SEMMI"_s}));
    EXPECT_EQ(prompter().messages(), QStringList{u"Hibás termékazonosító: x"_s});
}

}  // namespace
