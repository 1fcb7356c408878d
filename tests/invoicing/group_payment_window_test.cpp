/*
 * Drives the group payment window CsopBefiz through a PaymentWindowsContext built on the fixture's
 * database, prompter and clock. A fake print service records previews, and a dialog runner hands
 * each modal search dialog to the test's onDialog hook, then returns its result without blocking.
 * The tests cover the default layout, adding lines through the subscriber search in add and choose
 * modes, editing and deleting lines, printing and booking the list, and the close confirmation.
 * The order matters: onDialog must be set before clicking a button that opens the search, and
 * prompter answers must be queued before the action that asks.
 */
#include "invoicing/windows/group_payment_window.h"
#include "core/formats.h"
#include "fixture.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace tarvo;
using namespace Qt::StringLiterals;
using ui::control;

namespace {

// Offers two printers with "Pult" as the default, always answers "Pult" when asked to choose, and
// stores each previewed document with its printer in shown so tests can inspect the output.
class ListPrinting : public documents::PrintService {
public:
    documents::PrinterList printers() override { return {{u"Irodai"_s, u"Pult"_s}, u"Pult"_s, 2}; }
    std::optional<QString> choosePrinter(const QString&) override { return u"Pult"_s; }
    void preview(const documents::Document& d, const QString& p) override { shown.append({d, p}); }
    QList<std::pair<documents::Document, QString>> shown;
};

class GroupPaymentWindowTest : public test::InvoicingFixture {
protected:
    void SetUp() override {
        InvoicingFixture::SetUp();
        // Seeds the document counter at 0 so the booking test has a counter to advance.
        exec(
            u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (1, 'BizSzam', "
            u"'0', '')");
        // These payment types fill the FizTip combo, and the first one is selected when the window
        // opens.
        session.CSOPFIZ = {u"OTP BANK"_s, u"K&H BANK"_s};
    }
    invoicing::PaymentWindowsContext context() {
        // The runner never calls exec. It returns whatever result the hook left on the dialog, so
        // a dialog the hook does not accept reports 0.
        return invoicing::PaymentWindowsContext{
            session, db(), prompter(), clock_, printing, nullptr, u"PULT1"_s, [this](QDialog& d) {
                if (onDialog) {
                    onDialog(d);
                }
                return d.result();
            }};
    }
    static QString cell(QTableWidget* grid, int row, int column) {
        // Requires an item to exist at that cell; a row the window did not fill would give a null
        // item.
        return grid->item(row, column)->text();
    }
    // Types into the search and adds the first subscriber found with the amount.
    static void add(QDialog& search, const QString& name, const QString& amount) {
        control<QLineEdit>(&search, "Szuro_Nev")->setText(name);
        control<QLineEdit>(&search, "VFt")->setText(amount);
        control<QPushButton>(&search, "Button_Felvisz")->click();
    }

    app::Session session;
    ListPrinting printing;
    // Each test sets this hook, and resets it before opening the search a second time.
    std::function<void(QDialog&)> onDialog;
};

TEST_F(GroupPaymentWindowTest, OpensWithTheDefaults) {
    auto c = context();
    invoicing::CsopBefiz window(c);
    EXPECT_EQ(window.windowTitle(), u"Csoportos Befizetés"_s);
    EXPECT_EQ(window.size(), QSize(707, 612));
    EXPECT_EQ(control<QDateEdit>(&window, "BefDat")->date(), today);
    auto* type = control<QComboBox>(&window, "FizTip");
    EXPECT_EQ(type->count(), 2);
    EXPECT_EQ(type->currentText(), u"OTP BANK"_s);
    EXPECT_EQ(control<QComboBox>(&window, "Nyomtval")->currentText(), u"Pult"_s);
    // With no lines, the total shows a formatted zero.
    EXPECT_EQ(control<QLabel>(&window, "Label_Sum")->text(),
              u"Összesen: "_s + core::formatAmount(std::int64_t{0}));
    auto* grid = control<QTableWidget>(&window, "Grid_BeFiz");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), u"Ügyfél"_s);
    EXPECT_EQ(grid->columnWidth(2), 405);
}

TEST_F(GroupPaymentWindowTest, SearchAddsLinesAndStaysOpenThenChoosesAnotherSubscriber) {
    auto c = context();
    invoicing::CsopBefiz window(c);
    QStringList shownAdded;
    onDialog = [&](QDialog& search) {
        EXPECT_EQ(search.windowTitle(), u"Ügyfél keresés"_s);
        EXPECT_EQ(control<QPushButton>(&search, "Button_Felvisz")->text(), u"Felvisz"_s);
        auto* grid = control<QTableWidget>(&search, "Grid_Part");
        EXPECT_EQ(grid->rowCount(), 2);  // both subscribers when it opens
        // Nothing selected: refused.
        control<QLineEdit>(&search, "Szuro_Nev")->setText(u"nincs ilyen"_s);
        control<QPushButton>(&search, "Button_Felvisz")->click();
        EXPECT_EQ(prompter().messages(), QStringList{u"Válassz ügyfelet"_s});
        EXPECT_EQ(prompter().seen().last().title, u"Hiba"_s);
        add(search, u"Kovács"_s, u"1500"_s);
        add(search, u"Nagy"_s, u"2300"_s);
        // A result of 0 means the dialog was not accepted. In add mode the search stays open after
        // each addition.
        EXPECT_EQ(search.result(), 0);  // still open
        shownAdded = control<QPlainTextEdit>(&search, "Edit_Felvitt")->toPlainText().split(u'\n');
    };
    control<QPushButton>(&window, "Button_1")->click();
    // Edit_Felvitt lists the newest addition first, so the subscriber added second heads the list.
    EXPECT_EQ(shownAdded, (QStringList{u"Nagy Éva Kecskemét Kossuth tér 1"_s,
                                       u"Kovács János Kecskemét Fő utca 12 A/B 3/7"_s}));
    auto* grid = control<QTableWidget>(&window, "Grid_BeFiz");
    ASSERT_EQ(grid->rowCount(), 2);
    // Each new line takes the BefDat date, which defaults to today, and the subscriber's id.
    // Amounts are right-aligned to seven characters, as in "   2300", and the total is 1500 + 2300
    // = 3800.
    EXPECT_EQ(cell(grid, 0, 0), core::dateText(today));
    EXPECT_EQ(cell(grid, 0, 1), u"1"_s);
    EXPECT_EQ(cell(grid, 1, 3), u"   2300"_s);
    EXPECT_EQ(control<QLabel>(&window, "Label_Sum")->text(),
              u"Összesen: "_s + core::formatAmount(std::int64_t{3800}));

    // Choose mode on the first line: no amount box, an empty list, closes.
    grid->selectRow(0);
    // Double-clicking a selected line opens the search in choose mode. The button reads
    // "Kiválaszt", the amount box is hidden and the added list is empty. Filtering by code 2 and
    // clicking accepts the dialog.
    onDialog = [&](QDialog& search) {
        EXPECT_EQ(control<QPushButton>(&search, "Button_Felvisz")->text(), u"Kiválaszt"_s);
        EXPECT_TRUE(control<QLineEdit>(&search, "VFt")->isHidden());
        EXPECT_TRUE(control<QPlainTextEdit>(&search, "Edit_Felvitt")->toPlainText().isEmpty());
        control<QLineEdit>(&search, "Szuro_Kod")->setText(u"2"_s);
        control<QPushButton>(&search, "Button_Felvisz")->click();
        EXPECT_EQ(search.result(), int(QDialog::Accepted));
    };
    // The signal is emitted directly. The line takes subscriber 2's id and text but keeps its
    // amount of 1500.
    emit grid->cellDoubleClicked(0, 2);
    EXPECT_EQ(cell(grid, 0, 1), u"2"_s);
    EXPECT_EQ(cell(grid, 0, 2), u"Nagy Éva Kecskemét Kossuth tér 1"_s);
    EXPECT_EQ(cell(grid, 0, 3), u"   1500"_s);

    // Editing the amount in the grid updates the total.
    grid->item(1, 3)->setText(u"100"_s);
    EXPECT_EQ(control<QLabel>(&window, "Label_Sum")->text(),
              u"Összesen: "_s + core::formatAmount(std::int64_t{1600}));
}

TEST_F(GroupPaymentWindowTest, DeletingNeedsALineAndSelectsThePreviousOne) {
    auto c = context();
    invoicing::CsopBefiz window(c);
    // With no line selected, deletion refuses. Its error title is "HIBA", not the search dialog's
    // "Hiba".
    control<QPushButton>(&window, "Button_2")->click();
    EXPECT_EQ(prompter().messages(), QStringList{u"Válassz tételt"_s});
    EXPECT_EQ(prompter().seen().last().title, u"HIBA"_s);
    for (int i = 1; i <= 3; ++i) {
        // Adds three lines with amounts 100, 200 and 300; only the third belongs to subscriber 2.
        window.addLine({today, core::SubscriberId(i == 3 ? 2 : 1), u"sor "_s + QString::number(i),
                        core::Money::fromForint(i * 100)});
    }
    auto* grid = control<QTableWidget>(&window, "Grid_BeFiz");
    // Deleting the third line (300) leaves 100 + 200 = 300, and the current row moves to the
    // previous line.
    grid->selectRow(2);
    control<QPushButton>(&window, "Button_2")->click();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(control<QLabel>(&window, "Label_Sum")->text(),
              u"Összesen: "_s + core::formatAmount(std::int64_t{300}));
}

TEST_F(GroupPaymentWindowTest, BookingLeavesTheFaultyLinesAndTheListGoesToTheChosenPrinter) {
    auto c = context();
    invoicing::CsopBefiz window(c);
    window.addLine(
        {today, core::SubscriberId(1), u"Kovács János"_s, core::Money::fromForint(1500)});
    window.addLine({today, core::SubscriberId(2), u"Nagy Éva"_s, core::Money()});
    // The list is previewed on the printer selected in Nyomtval, and its heading names the
    // selected payment type.
    control<QPushButton>(&window, "Button_8")->click();
    ASSERT_EQ(printing.shown.size(), 1);
    EXPECT_EQ(printing.shown[0].second, u"Pult"_s);
    EXPECT_NE(printing.shown[0].first.page(0).findText(u"Csoportos befizetések: OTP BANK"_s),
              nullptr);

    // The booking asks once, so one yes answer is queued. The line of 1500 is booked and leaves
    // the grid. The zero-amount line counts as faulty and stays, so the total drops to 0.
    prompter().answer({true});
    control<QPushButton>(&window, "FELVISZ")->click();
    EXPECT_EQ(
        prompter().messages(),
        QStringList{u"Összes tétel: 2\r\nMár könyvelt: 0\r\nBekönyvelve : 1\r\nHibás       : 1"_s});
    auto* grid = control<QTableWidget>(&window, "Grid_BeFiz");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(cell(grid, 0, 2), u"Nagy Éva"_s);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(control<QLabel>(&window, "Label_Sum")->text(),
              u"Összesen: "_s + core::formatAmount(std::int64_t{0}));
    // The payment row stores the selected type cut to its first six characters.
    EXPECT_EQ(scalar(u"SELECT CONCAT(sub_id, '|', ft, '|', tipus) FROM invoices WHERE jel = 'B'"),
              u"1|1500.00|OTP BA"_s);
}

TEST_F(GroupPaymentWindowTest, ClosingAsksFirst) {
    auto c = context();
    invoicing::CsopBefiz window(c);
    window.show();
    // The first no keeps the window open and the second yes closes it. Each reject() asks the same
    // question.
    prompter().answer({false, true});
    window.reject();
    EXPECT_TRUE(window.isVisible());
    window.reject();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(prompter().questions(),
              (QStringList{u"Bezárja az ablakot?"_s, u"Bezárja az ablakot?"_s}));
}

}  // namespace
