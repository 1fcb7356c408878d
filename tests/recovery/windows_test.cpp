/*
 * Drives the debt-recovery windows against a seeded database: the case list `Recup`, the account
 * window `RecupDeposits` and the discount list `RecupDiscounts`. Each test builds a
 * `RecoveryWindowsContext` from the fixture's database, scripted prompter and entry registry, then
 * constructs a window. It works the window through controls found by object name, then checks
 * labels, grid cells, the prompter's recorded messages and questions, and table contents read back
 * with SQL. Most tests call `init` with an empty string to list every case. `"sub_id"` instead
 * starts from the subscriber returned by the context.
 */
#include "invoicing/windows/payment_window.h"
#include "recovery/windows/recup_window.h"
#include "session/session.h"
#include "support/database_test.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Print service that reports no printers and declines every printer choice. Its preview and print
// are no-ops, and print reports success, so the payment window can book without any print device.
class NoPrinting : public documents::PrintService {
public:
    documents::PrinterList printers() override { return {}; }
    std::optional<QString> choosePrinter(const QString&) override { return std::nullopt; }
    void preview(const documents::Document&, const QString&) override {}
    core::Result<void> print(const documents::Document&, const QString&) override { return {}; }
};

class RecupWindowTest : public test::DatabaseTest {
protected:
    // Seeds three subscribers with opening balances -2500, 0 and -100 and two cases. Case 2
    // belongs to subscriber 3 but stores another name and the status 'regi', which has no combo
    // entry. Subscriber 4 owes money but has no case, so only it can be picked up by an import.
    // The early return stops the inserts when the base fixture already failed fatally.
    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        exec(u"INSERT INTO cities (id, name, irsz) VALUES (1, 'Kecskemét', '6000')");
        exec(u"INSERT INTO streets (id, name) VALUES (1, 'Fő utca')");
        exec(
            u"INSERT INTO subs (id, name, aktiv, city_id, street_id, hsz, nyitoft) VALUES"
            u" (2, 'Bús Béla', 'S', 1, 1, '12', -2500), (3, 'Új Név', 'S', 1, 1, '3', 0),"
            u" (4, 'Cinege Cecil', 'S', 1, 1, '4', -100)");
        exec(
            u"INSERT INTO recuperations (id, sub_id, datum, name, city, address, egyenleg, status, "
            u"ext_details) VALUES"
            u" (1, 2, '2026-01-10', 'Bús Béla', 'Kecskemét', 'Fő utca12', -2500, 'atadni', 'Bús "
            u"Béla - 1970'),"
            u" (2, 3, '2026-02-10', 'Régi Név', 'Kecskemét', 'Fő utca3', 0, 'regi', 'Más Valaki - "
            u"1980')");
        exec(
            u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES"
            u" (2, 'BehajtoSzamlaszamUzenet', 'Behajtó számlája: 12345678'), (1, 'BizSzam', '0')");
    }
    // `ASSERT_TRUE` inside a void helper only leaves the helper, so `SetUp` goes on with the next
    // insert after a failed statement.
    void exec(QStringView statement) {
        const auto r = db().query(statement);
        ASSERT_TRUE(r.has_value()) << r.error().message.toStdString();
    }
    // `ResultSet` cells are 1-based, so (1, 1) is the first column of the first row.
    QString scalar(QStringView statement) { return db().SQL(statement).value(1, 1).toString(); }
    // The first lambda is the desk's current subscriber. `init(u"sub_id")` copies it into the
    // search field, which is why the desk test sees 3 there.
    recovery::RecoveryWindowsContext context() {
        return recovery::RecoveryWindowsContext{db(), prompter(), entries,
                                                [] { return core::SubscriberId(3); },
                                                [] {
                                                    return u"kiss"_s;
                                                }};
    }
    template <typename T>
    static T* c(QWidget* w, const char* name) {
        T* found = ui::control<T>(w, name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void selectRow(QWidget* w, int row) {
        c<QTableWidget>(w, "Grid1")->setCurrentCell(row, 0);
    }

    // Passed by reference into every context. The pay test registers the payment entries here
    // before building the window, so the window can reach the counter dialog.
    ui::EntryRegistry entries;
};

// Balances are shown as positive debt with a space as thousands separator: -2500 becomes "2 500".
// Row 1 gets light red name and address cells (3 and 4) because its stored name differs from the
// subscriber's current one. Row 0 matches and stays uncoloured.
TEST_F(RecupWindowTest, GridDetailsLightRedCellsAndTheCurrentName) {
    auto ctx = context();
    recovery::Recup w(ctx);
    w.init(QString());
    EXPECT_EQ(w.windowTitle(), u"Adóság kezelés"_s);
    EXPECT_EQ(w.size(), QSize(1587, 735));
    auto* grid = c<QTableWidget>(&w, "Grid1");
    ASSERT_EQ(grid->columnCount(), 24);
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), u"Behajtónál lévő adatok"_s);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 8)->text(), u"2 500"_s);  // principal: the debt positive
    EXPECT_EQ(grid->item(0, 19)->text(), u"Átadni"_s);
    EXPECT_NE(grid->item(0, 3)->background().color(), QColor(255, 160, 160));
    EXPECT_EQ(grid->item(1, 3)->background().color(), QColor(255, 160, 160));
    EXPECT_EQ(grid->item(1, 4)->background().color(), QColor(255, 160, 160));
    EXPECT_NE(grid->item(1, 5)->background().color(), QColor(255, 160, 160));

    // With no interest or fee entered yet, principal, balance and amount to recover are all the
    // same 2 500.
    selectRow(&w, 0);
    EXPECT_EQ(c<QLabel>(&w, "labelCustomerDetails")->text(),
              u"#2 - Bús Béla - Bús Béla - 1970 Kecskemét, Fő utca12    - Tel.:"_s);
    EXPECT_EQ(c<QLabel>(&w, "labelToke")->text(), u"2 500 Ft"_s);
    EXPECT_EQ(c<QLabel>(&w, "labelEgyenleg")->text(), u"2 500 Ft"_s);
    EXPECT_EQ(c<QLabel>(&w, "labelBehajtandoFt")->text(), u"2 500 Ft"_s);
    EXPECT_EQ(c<QLabel>(&w, "Label_BehajtoSzamlaszam")->text(), u"Behajtó számlája: 12345678"_s);
    EXPECT_TRUE(c<QLabel>(&w, "Label_Error")->isHidden());
    EXPECT_FALSE(c<QPushButton>(&w, "Button_SaveRecord")->isHidden());
    EXPECT_EQ(c<QComboBox>(&w, "Combo_SetStatus")->currentText(), u"Átadni"_s);

    // Row 1's status 'regi' matches no combo item, so the index is -1 and saving is refused. The
    // error label shows the subscriber's current name and address instead of the stored ones.
    selectRow(&w, 1);
    EXPECT_FALSE(c<QLabel>(&w, "Label_Error")->isHidden());
    EXPECT_EQ(c<QLabel>(&w, "Label_Error")->text(), u"Most: Új Név • Kecskemét, Fő utca 3"_s);
    EXPECT_EQ(c<QComboBox>(&w, "Combo_SetStatus")->currentIndex(), -1);
    // An unknown status is never saved empty.
    c<QPushButton>(&w, "Button_SaveRecord")->click();
    EXPECT_EQ(prompter().messages().last(), u"Válassza ki az eset státuszát a mentés előtt!"_s);
    EXPECT_EQ(scalar(u"SELECT status FROM recuperations WHERE id = 2"), u"regi"_s);

    // The desk's subscriber.
    recovery::Recup fromDesk(ctx);
    // Only case 2 belongs to subscriber 3, so the filtered grid has one row.
    fromDesk.init(u"sub_id"_s);
    EXPECT_EQ(c<QLineEdit>(&fromDesk, "cSearchId")->text(), u"3"_s);
    EXPECT_EQ(c<QTableWidget>(&fromDesk, "Grid1")->rowCount(), 1);
    // "X" shows every case again.
    c<QPushButton>(&fromDesk, "Button_ClearAllFilter")->click();
    EXPECT_EQ(c<QTableWidget>(&fromDesk, "Grid1")->rowCount(), 2);
    EXPECT_EQ(c<QPushButton>(&fromDesk, "Button_ClearAllFilter")->toolTip(),
              u"Minden szuro törlése, az összes rekord megmutatása"_s);
}

// Covers three save paths in order: a bad amount is refused, a valid save marks the case for
// deletion, and the delete button removes marked cases after confirmation.
TEST_F(RecupWindowTest, SaveKeepsQuotesRefusesBadAmountsAndDeletesMarked) {
    auto ctx = context();
    recovery::Recup w(ctx);
    w.init(QString());
    selectRow(&w, 0);
    // A non-numeric amount is rejected with a message naming the field's caption and the typed
    // text.
    c<QLineEdit>(&w, "inputKamat")->setText(u"sok"_s);
    c<QPushButton>(&w, "Button_SaveRecord")->click();
    EXPECT_EQ(prompter().messages().last(), u"Hibás összeg a(z) \"Felszólító\" mezőben: sok"_s);

    // The note mixes an apostrophe, a backslash and double quotes, so the comparison below shows
    // it is stored and shown back unchanged.
    const QString note = u"O'Hara \\n \"x\""_s;
    c<QLineEdit>(&w, "inputKamat")->setText(u"800"_s);
    c<QLineEdit>(&w, "inputMegjegyzes")->setText(note);
    // Saving with this status also sets `deleted` to 1, as the read-back shows.
    c<QComboBox>(&w, "Combo_SetStatus")->setCurrentIndex(4);  // Törölni
    c<QPushButton>(&w, "Button_SaveRecord")->click();
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', status, deleted, kamat, megjegyzes) FROM "
                     u"recuperations WHERE id = 1"),
              u"torolni|1|800.00|"_s + note);
    EXPECT_EQ(c<QLineEdit>(&w, "inputMegjegyzes")->text(), note);
    // The amount to recover adds the new 800 to the 2 500 debt: 3 300.
    EXPECT_EQ(c<QLabel>(&w, "labelBehajtandoFt")->text(), u"3 300 Ft"_s);

    // The first delete click is declined and nothing goes. The second is accepted and removes the
    // one marked case.
    prompter().answer({false, true});
    c<QPushButton>(&w, "Button_DeleteRecord")->click();
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM recuperations"), u"2"_s);
    c<QPushButton>(&w, "Button_DeleteRecord")->click();
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM recuperations"), u"1"_s);
    const auto& seen = prompter().seen();
    EXPECT_EQ(seen.at(seen.size() - 2).text,
              u"Valóban törölni szeretné a kijelölt rekordokat (sorokat)?"_s);
    EXPECT_EQ(seen.at(seen.size() - 2).title, u"Kérdés"_s);
    EXPECT_EQ(prompter().messages().last(),
              u"Törölére jelölt rekordok törölve lettek! Jól dolgoztál ;-)"_s);
    // After deleting, the status filter switches to the delete-marked status. No such case
    // remains, so the grid is empty.
    EXPECT_EQ(c<QComboBox>(&w, "Combo_StatusFilter")->currentText(), u"Törölni"_s);
    EXPECT_EQ(c<QTableWidget>(&w, "Grid1")->rowCount(), 0);
}

TEST_F(RecupWindowTest, ImportAsksWaitsAndListsTheNewCases) {
    auto ctx = context();
    recovery::Recup w(ctx);
    w.init(QString());
    const QString question =
        u"Figyelem: a FT_STATUS beállítás le lesz futtatva IMPORT előtt. Ez akár több 10 percet is "
        u"igénybe vehet.\n"
        u"Indulhat az importálás?"_s;
    // Declining the warning question leaves the case table as it was.
    prompter().answer({false});
    c<QPushButton>(&w, "Button_ImportNews")->click();
    EXPECT_EQ(prompter().questions().last(), question);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM recuperations"), u"2"_s);

    // Accepting runs the stored procedure under a wait notice, then adds cases. Only subscriber 4
    // had debt without a case, so one row with status 'uj' appears. Its address joins street and
    // house number with no space, like the seeded ones.
    prompter().answer({true});
    c<QPushButton>(&w, "Button_ImportNews")->click();
    EXPECT_EQ(
        prompter().waits().last(),
        u"Adóság kezelés / FT_STATUS tárolt eljárás futtatása... (több 10 percet is igénybe vehet)"_s);
    EXPECT_EQ(prompter().messages().last(), u"Importálás befejezodött! Kössz a türelmet! ;-)"_s);
    // Cecil had no case; Béla's and the unknown-status case stand.
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(sub_id, ':', status, ':', address) FROM recuperations "
                     u"WHERE id > 2"),
              u"4:uj:Fő utca4"_s);
    EXPECT_EQ(c<QComboBox>(&w, "Combo_StatusFilter")->currentText(), u"Átadni"_s);
}

// `Button_5` works without `init`. Each click consumes one scripted path: no choice shows an info
// message, a missing file shows an open error, and an existing file is read. The scripted answers
// decline the rename on the third click and accept it on the fourth.
TEST_F(RecupWindowTest, ExportReadsTheFileAndRenamesItOnRequest) {
    auto ctx = context();
    recovery::Recup w(ctx);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"lista.csv"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1;a\n2;b\n");
    f.close();
    prompter().choosePaths({std::nullopt, dir.filePath(u"nincs.csv"_s), path, path});
    prompter().answer({false, true});
    auto* button = c<QPushButton>(&w, "Button_5");
    button->click();
    EXPECT_EQ(prompter().messages().last(), u"Nem történt választás"_s);
    EXPECT_EQ(prompter().seen().last().title, u"Info"_s);
    EXPECT_EQ(prompter().choices().first().title, u"Nyitás"_s);
    button->click();
    EXPECT_EQ(prompter().messages().last(), u"NYITÁSI HIBA"_s);
    EXPECT_EQ(prompter().seen().last().title, u"Hiba"_s);
    button->click();
    EXPECT_EQ(prompter().questions().last(), u"Nevezzem át készre az állományt?"_s);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(prompter().waits().last(), u"Adóság kezelés / Adatok legyujtése..."_s);
    button->click();
    EXPECT_FALSE(QFile::exists(path));
    // The accepted rename moves the file to the same base name with the `Kesz` extension.
    EXPECT_TRUE(QFile::exists(dir.filePath(u"lista.Kesz"_s)));
}

TEST_F(RecupWindowTest, PayBooksOnePaymentThroughTheCounterWindow) {
    session::Session session;
    session.AUSER.userName = u"kiss"_s;
    NoPrinting printing;
    // The dialog callback enters 1000 as both the paid amount and the cash handed over, then
    // clicks OK and returns the dialog's result, standing in for the operator.
    invoicing::PaymentWindowsContext payments{
        session, db(), prompter(), clock_, printing, nullptr, u"PULT1"_s, [](QDialog& d) {
            ui::control<QLineEdit>(&d, "BefizFt")->setText(u"1000"_s);
            ui::control<QLineEdit>(&d, "inputAdottKp")->setText(u"1000"_s);
            ui::control<QPushButton>(&d, "Button_Ok")->click();
            return d.result();
        }};
    invoicing::registerPaymentEntries(entries, payments);
    auto ctx = context();
    recovery::Recup w(ctx);
    w.init(QString());
    selectRow(&w, 0);
    // Paying on row 0 books one invoice row for subscriber 2 of 1000.00, marked 'B'. The selection
    // stays on that row afterwards.
    c<QPushButton>(&w, "Button_Pay")->click();
    EXPECT_EQ(
        scalar(u"SELECT CONCAT_WS('|', COUNT(*), MAX(sub_id), MAX(ft), MAX(jel)) FROM invoices"),
        u"1|2|1000.00|B"_s);
    EXPECT_EQ(c<QTableWidget>(&w, "Grid1")->currentRow(), 0);
}

TEST_F(RecupWindowTest, AccountWindowAndDiscountList) {
    // Seeds one finished invoice header, current invoices and archived invoices for subscriber 2.
    // Rows whose item name contains the discount wording are what the discount window lists.
    exec(
        u"INSERT INTO invoiceheaders (sub_id, bizszam, szla_kezbesites, finished) VALUES (2, "
        u"'SZ10', 'SargaCsekk', 1)");
    exec(u"INSERT INTO products (id, csoport, nev) VALUES (50, 8, 'Duó')");
    exec(
        u"INSERT INTO rates (id, provlocation_id, product_id, sub_id, db, eft, kezdete, lej) VALUES"
        u" (1, 0, 50, 2, 1, 0, '2024-01-01', '2050-01-01')");
    exec(
        u"INSERT INTO invoices (sub_id, biz, datum, cikk, db, ft, jel, storno) VALUES"
        u" (2, 'SZ10', '2026-01-05', 'Duó kedvezmény', 1, -700, 'S', ' '),"
        u" (2, 'SZ10', '2026-01-05', 'Alap', 1, 3000, 'S', ' '),"
        u" (2, 'B1', '2026-02-01', '', 1, 1000, 'B', ' ')");
    exec(
        u"INSERT INTO invoices_archive (sub_id, biz, datum, cikk, db, ft, jel, storno) VALUES"
        u" (2, 'SZ01', '2025-12-05', 'Duó kedvezmény', 2, -650, 'S', ' '),"
        u" (2, 'Z2025', '2025-12-31', '', 1, -2500, 'Z', ' ')");
    auto ctx = context();
    recovery::RecupDeposits w(ctx, 2);
    EXPECT_EQ(w.windowTitle(), u"Ügyfél számlái és befizetései"_s);
    auto* deposits = c<QTableWidget>(&w, "Grid_Deposits");
    auto* invoices = c<QTableWidget>(&w, "Grid_Invoices");
    // The deposits grid holds the current 'B' payment and the archived 'Z' row. The invoices grid
    // holds the current invoice and the archived one.
    ASSERT_EQ(deposits->rowCount(), 2);
    EXPECT_EQ(deposits->item(1, 1)->text(), u"Z2025"_s);
    ASSERT_EQ(invoices->rowCount(), 2);
    EXPECT_EQ(invoices->item(0, 5)->text(), u"Sárga csekk"_s);
    // The archived invoice has no header row and is shown as "Csekk". The current one takes its
    // delivery mode from its header.
    EXPECT_EQ(invoices->item(1, 5)->text(), u"Csekk"_s);
    // -2500 + 1000 - 2300.
    EXPECT_EQ(c<QLabel>(&w, "Label_Egyenleg")->text(), u"3 800 Ft."_s);
    EXPECT_EQ(c<QLabel>(&w, "Label_EgyenlegTipus")->text(), u"Hátralék"_s);
    EXPECT_TRUE(c<QLabel>(&w, "Label_Egyenleg")->styleSheet().contains(u"rgb(255, 0, 0)"_s));
    // Unchecking the archive box drops the archived rows from both grids, leaving one each.
    c<QCheckBox>(&w, "Check_Archiv")->setChecked(false);
    EXPECT_EQ(deposits->rowCount(), 1);
    EXPECT_EQ(invoices->rowCount(), 1);

    recovery::RecupDeposits none(ctx, core::SubscriberId());
    // A default subscriber id shows the missing-number message instead of a balance.
    EXPECT_EQ(c<QLabel>(&none, "Label_Egyenleg")->text(), u"Hiányzó ügyfélszám!"_s);

    recovery::RecupDiscounts d(ctx, 2);
    EXPECT_EQ(d.windowTitle(), u"Akciós kedvezmények [2]"_s);
    auto* kedv = c<QTableWidget>(&d, "kedvGrid");
    // The archived discount comes first, 2 × -650, then the current 1 × -700. The total is -1300 -
    // 700 = -2000.
    ASSERT_EQ(kedv->rowCount(), 2);
    EXPECT_EQ(kedv->item(0, 3)->text(), u"2 db"_s);
    EXPECT_EQ(kedv->item(0, 4)->text(), u"-650 Ft"_s);
    EXPECT_EQ(c<QLabel>(&d, "Label_nSumTotal")->text(), u"Totál: -2 000 Ft"_s);
    kedv->setCurrentCell(1, 0);
    // The current-to-end sums start at the selected row. Row 1 is the last, so they equal its own
    // -700 and 1 piece.
    EXPECT_EQ(c<QLabel>(&d, "Label_SumCurrent2End")->text(), u"-700 Ft"_s);
    EXPECT_EQ(c<QLabel>(&d, "Label_SumCurrent2EndDb")->text(), u"1 db"_s);
}

}  // namespace
