/*
 * Tests the new-invoice window InvoiceWindow on the fixture's data. The session selects subscriber
 * 1 and sets payment modes, the user and company data. SetUp adds two rates and one call record at
 * location 10. The context returns productPick from the product picker. Its dialog runner logs
 * each dialog and accepts it only when the dialog has a Combo_Hely list and locationPick is set.
 * Every test calls load() first, then checks collected lines and totals, the limits of grid edits,
 * adding and deleting lines, saving, and the desk entries that cancel and credit an invoice.
 */
#include "fixture.h"
#include "core/formats.h"
#include "invoicing/windows/invoice_window.h"
#include "ui/named.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

class InvoiceWindowTest : public test::InvoicingFixture {
protected:
    void SetUp() override {
        InvoicingFixture::SetUp();
        // The window collects the lines of the subscriber in AKTPARTID.
        session.AKTPARTID = 1;
        session.FIZMODTOMB = {u"KÉSZPÉNZ"_s, u"ÁTUTALÁS"_s};
        session.AUSER.userName = u"anna"_s;
        session.CEGTOMB = {u"Kábel Kft."_s, u"Kecskemét"_s, u"11111111-2-03"_s, u"11732002-20000000"_s};
        // Two of product 1 (3000 each) at location 10, and one of product 2 (5000) at location 11.
        rate(10, 1, 2);
        rate(11, 2);
        // A call record with a zero price. It shows as the grid row "76111 Helyi", adds nothing to
        // the total, and has szlazva set to 'I' once the invoice is saved.
        exec(u"INSERT INTO nf_invoices (id, sub_id, provlocation_id, a_number, description, quantity, unit_price, "
             u"netto, vat_key, szj_num) VALUES (501, 1, 10, '76111', 'Helyi', 125, 0, 0, 'A27', 'SZJ 61.10.3')");
    }
    invoicing::InvoiceWindowsContext context() {
        invoicing::InvoiceWindowsContext c{session, db(), prompter(), clock_, {}, {}};
        // An empty list means no product was chosen.
        c.pickProduct = [this](QWidget*) { return productPick; };
        c.runDialog = [this](QDialog& d) {
            dialogs.append(d.objectName() + u' ' + d.windowTitle());
            // Selects locationPick in the location list and accepts. Any other dialog, or a
            // locationPick of -1, is rejected.
            if (auto* list = ui::control<QComboBox>(&d, "Combo_Hely"); list && locationPick >= 0) {
                list->setCurrentIndex(locationPick);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        return c;
    }
    static QString cell(QWidget* w, int row, int column) {
        return ui::control<QTableWidget>(w, "Adatok")->item(row, column)->text();
    }
    static void edit(QWidget* w, int row, int column, const QString& text) {
        ui::control<QTableWidget>(w, "Adatok")->item(row, column)->setText(text);
    }
    static QString label(QWidget* w, const char* name) { return ui::control<QLabel>(w, name)->text(); }

    app::Session session;
    QStringList productPick;
    int locationPick = -1;
    QStringList dialogs;
};

}  // namespace

TEST_F(InvoiceWindowTest, OpensWithTheCollectedLinesAndTotals) {
    auto c = context();
    invoicing::InvoiceWindow w(c);
    ASSERT_TRUE(w.load());
    EXPECT_EQ(w.objectName(), u"UjSzla"_s);
    EXPECT_EQ(w.windowTitle(), u"Új számla készítése"_s);
    EXPECT_EQ(w.size(), QSize(825, 690));
    EXPECT_EQ(label(&w, "Label_1"), u"S z á m l a"_s);
    EXPECT_EQ(ui::control<QComboBox>(&w, "Fizmod")->currentText(), u"KÉSZPÉNZ"_s);
    EXPECT_EQ(ui::control<QComboBox>(&w, "Fizmod")->toolTip(), u"Fizetési módok"_s);
    for (const char* date : {"TeljDatum", "SzlazDatum", "FizHat"}) {
        EXPECT_EQ(ui::control<QDateEdit>(&w, date)->date(), today) << date;
    }
    EXPECT_EQ(ui::control<QLineEdit>(&w, "SzlaDuma")->maxLength(), 40);
    auto* grid = ui::control<QTableWidget>(&w, "Adatok");
    ASSERT_EQ(grid->rowCount(), 3);
    QStringList headers;
    for (int col = 0; col < grid->columnCount(); ++col) {
        headers.append(grid->horizontalHeaderItem(col)->text());
    }
    EXPECT_EQ(headers.join(u','), u"Hely,Id,Termék neve,Menny.,B Egységár,ÁFA,Itj,Me,T,Kezd,Lejár,Megjegyzés"_s);
    EXPECT_EQ(cell(&w, 0, 2), u"KTV alap"_s);
    EXPECT_EQ(cell(&w, 1, 2), u"76111 Helyi"_s);
    EXPECT_EQ(cell(&w, 1, 3), u"2"_s);
    EXPECT_EQ(cell(&w, 2, 0), u"11"_s);
    // 2 × 3000 + 5000 = 11000 gross; VAT content 11000 × 27 / 127 = 2338.58.
    EXPECT_EQ(label(&w, "VegFt"), core::formatAmount(core::Money::fromForint(11000)));
    // The VAT content is shown without its fraction: 2338.58 becomes 2338.
    EXPECT_EQ(label(&w, "Label_Message"), u"ÁFA tartalom: 2338 Ft"_s);
    EXPECT_TRUE(ui::control<QLabel>(&w, "Label_Message")->styleSheet().contains(u"rgb(0, 64, 0)"_s));
    EXPECT_FALSE(ui::control<QPushButton>(&w, "SzamlaMentGomb")->isHidden());
}

TEST_F(InvoiceWindowTest, GridEditsStayWithinTheirLimitsAndTheVatLimitHidesSaving) {
    auto c = context();
    invoicing::InvoiceWindow w(c);
    ASSERT_TRUE(w.load());
    // Each of these quantities is refused, and the cell goes back to its previous value of 2.
    for (const char* wrong : {"abc", "100000", "-1", "1.5"}) {
        edit(&w, 0, 3, QString::fromLatin1(wrong));
        EXPECT_EQ(cell(&w, 0, 3), u"2"_s) << wrong;
    }
    // 3 × 3000 + 5000 = 14000.
    edit(&w, 0, 3, u"3"_s);
    EXPECT_EQ(w.lines().at(0).quantity, core::Quantity::whole(3));
    EXPECT_EQ(label(&w, "VegFt"), core::formatAmount(core::Money::fromForint(14000)));
    // A price above the limit is refused, and the cell shows the old price with two decimals.
    edit(&w, 0, 4, u"10000000"_s);  // above 9 999 999.99
    EXPECT_EQ(cell(&w, 0, 4), u"3000.00"_s);
    edit(&w, 0, 6, u"61.10.7"_s);
    EXPECT_EQ(w.lines().at(0).serviceCode, u"61.10.7"_s);

    // Three at 9999999.99 puts the VAT content above the limit. The save button hides and the
    // message turns red. A price of -500 brings it back under the limit and shows the button
    // again.
    edit(&w, 0, 4, u"9999999.99"_s);
    EXPECT_TRUE(ui::control<QPushButton>(&w, "SzamlaMentGomb")->isHidden());
    EXPECT_TRUE(label(&w, "Label_Message").startsWith(u"Az ÁFA tartalom nagyobb mint 100 eFt."_s));
    EXPECT_TRUE(ui::control<QLabel>(&w, "Label_Message")->styleSheet().contains(u"rgb(255, 0, 0)"_s));
    edit(&w, 0, 4, u"-500"_s);  // discounts are negative prices
    EXPECT_FALSE(ui::control<QPushButton>(&w, "SzamlaMentGomb")->isHidden());
}

TEST_F(InvoiceWindowTest, NewLineFromLocationAndProductAndDeletingSelectsTheOneBefore) {
    auto c = context();
    invoicing::InvoiceWindow w(c);
    ASSERT_TRUE(w.load());
    // No location chosen, then no product chosen: nothing happens.
    w.UJSOR();
    locationPick = 1;
    productPick = {};
    w.UJSOR();
    EXPECT_EQ(w.lines().size(), 3);
    EXPECT_EQ(dialogs, (QStringList{u"SzlaUjSor Új sor hozzáadása"_s, u"SzlaUjSor Új sor hozzáadása"_s}));

    // Combo index 1 is location 11. The new row takes product 3's price, VAT, code and unit,
    // becomes the current row, and raises the total to 11000 + 1000 = 12000.
    productPick = {u"3"_s, u"3"_s, u"Telefon"_s};
    w.UJSOR();
    ASSERT_EQ(w.lines().size(), 4);
    auto* grid = ui::control<QTableWidget>(&w, "Adatok");
    EXPECT_EQ(grid->currentRow(), 3);
    QStringList added;
    for (int col = 0; col < 12; ++col) {
        added.append(cell(&w, 3, col));
    }
    EXPECT_EQ(added.join(u'|'), u"11|3|Telefon|1|1000.00|27|61.10.3|hó|N|||"_s);
    EXPECT_EQ(label(&w, "VegFt"), core::formatAmount(core::Money::fromForint(12000)));

    // Deleting the location 11 rate (5000) leaves 7000, and the row before it becomes current.
    grid->selectRow(2);
    w.SORTOROL();
    EXPECT_EQ(w.lines().size(), 3);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(label(&w, "VegFt"), core::formatAmount(core::Money::fromForint(7000)));
}

TEST_F(InvoiceWindowTest, SavingWritesTheInvoiceWithTheRecordsBuyerAndCloses) {
    // A clerk whose right hides the data sheet: the window never reads the desk.
    session.AUSER.rights = u"33333333"_s;
    auto c = context();
    invoicing::InvoiceWindow w(c);
    ASSERT_TRUE(w.load());
    ui::control<QComboBox>(&w, "Fizmod")->setCurrentIndex(1);
    ui::control<QLineEdit>(&w, "SzlaDuma")->setText(u"december"_s);
    // A no answer writes no header and leaves the window unaccepted.
    prompter().answer({false});
    w.SZLAMENT();
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoiceheaders"), u"0"_s);
    EXPECT_NE(w.result(), int(QDialog::Accepted));

    prompter().answer({true});
    w.SZLAMENT();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    // 101 follows the fixture's counter of 100. The header copies the buyer from subscriber 1's
    // record, the payment mode at index 1, the remark, the company account from the fourth CEGTOMB
    // entry and the session's user.
    EXPECT_EQ(w.savedNumber(), u"101"_s);
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', nev, irsz, varos, kozterulet_neve, hazszam, adoszam, fizmod, megjegyzes, "
                     u"ceg_bankszla, create_user, brutto) FROM invoiceheaders"),
              u"Kovács János|6000|Kecskemét|Fő|12|12345678-1-03|ÁTUTALÁS|december|11732002-20000000|anna|11000.00"_s);
    EXPECT_EQ(scalar(u"SELECT szlazva FROM nf_invoices WHERE id = 501"), u"I"_s);

    // Over the limit: the save refuses with its message and hides the button.
    invoicing::InvoiceWindow again(c);
    ASSERT_TRUE(again.load());
    // Cleared so that the refusal is the only message left to count.
    prompter().clear();
    ASSERT_TRUE(again.lines().size() >= 1);
    // Setting row 0 to 9999999.99 pushes the VAT content over the limit, so the save refuses with
    // one message and hides its button.
    edit(&again, 0, 4, u"9999999.99"_s);
    again.SZLAMENT();
    EXPECT_TRUE(ui::control<QPushButton>(&again, "SzamlaMentGomb")->isHidden());
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_TRUE(prompter().messages().at(0).startsWith(u"Nem tudom a számlát menteni"_s));
}

TEST_F(InvoiceWindowTest, DeskEntriesCancelAndCreditTheSelectedInvoice) {
    auto c = context();
    ui::EntryRegistry entries;
    // Entries are opened by name through the registry. The invoice to act on is written directly
    // from subscriber 1's collected lines.
    invoicing::registerInvoiceEntries(entries, c);
    invoicing::InvoiceOptions o;
    o.fulfilment = o.issue = o.due = today;
    const auto written = invoicing::writeInvoice(db(), 1, invoicing::collectInvoiceLines(db(), {1}, today).value(), o);
    ASSERT_TRUE(written);

    // Without a selected invoice the entry only shows its message, and no answer is consumed.
    ASSERT_TRUE(entries.open(u"SZLASTORNO"_s, nullptr));
    EXPECT_EQ(prompter().messages(), QStringList{u"Válassz számlát!"_s});
    prompter().answer({true});
    // With a live invoice selected and a yes answer, the header's storno becomes 'F'.
    ASSERT_TRUE(entries.open(u"SZLASTORNO"_s, nullptr,
                             ui::EntryArgument::of(invoicing::SelectedInvoice{written->number, 1,
                                                                              core::Cancellation::Live})));
    EXPECT_EQ(scalar(u"SELECT storno FROM invoiceheaders WHERE bizszam = ?", {written->number}), u"F"_s);
    prompter().answer({true});
    // Crediting the same invoice writes one header with tipus JOVAIR.
    ASSERT_TRUE(entries.open(u"JOVAIR"_s, nullptr,
                             ui::EntryArgument::of(invoicing::SelectedInvoice{written->number, 1, {}})));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoiceheaders WHERE tipus = 'JOVAIR'"), u"1"_s);
}
