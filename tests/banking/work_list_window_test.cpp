/*
 * Tests drive the bank-deposit window through its named child widgets on a seeded test database.
 * The fixture adds two subscribers and builds a context whose callbacks count account refreshes.
 * open() builds and opens the window and records each details request. Each test adds deposit
 * rows, then clicks buttons, sets fields or emits signals, and checks the work-list or archive
 * model, the database and what the prompter recorded. The prompter is scripted with answer()
 * before any action that asks, and cleared between steps so that questions() holds only what the
 * next action asked.
 */
#include "banking/deposits.h"
#include "banking/record_builder.h"
#include "banking/windows/archive_page.h"
#include "banking/windows/csop_befiz_new.h"
#include "banking/windows/work_list_page.h"
#include "support/database_test.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace tarvo;
namespace bank = tarvo::test::bank;

namespace {

// The statement day; the first test expects the work list's date picker to show it after opening.
const QDate kDay(2015, 3, 2);

// Builds one bank statement line as text, and the sign of the amount picks the date slot:
// stm(4500, ...) fills the first date with kDay and leaves the second empty, while stm(-500, ...)
// does the reverse. Tests pass another id when they add a further row for the same remittance.
QString stm(qint64 forint, const QString& remittance, const QString& id = QStringLiteral("OTP000000000001")) {
    return bank::stmLine({id, forint, forint < 0 ? QDate() : kDay, forint < 0 ? kDay : QDate(),
                          QStringLiteral("Befizető"), remittance})
        .text();
}

// Each test gets a database with subscribers 12345 and 123 (the latter with a Pécs address, which
// later searches and captions rely on).
class WorkListWindow : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        bank::addSubscriber(db(), {12345, QStringLiteral("Kovács Árpád")});
        bank::addSubscriber(db(), {123, QStringLiteral("Szabó Éva"), QStringLiteral("Pécs"), QStringLiteral("Fő tér"),
                                   QStringLiteral("3")});
        // The name callback returns "kata", which the save test later finds as the creator of the
        // stored row; the last callback counts account refreshes, expected once after a save. Both
        // DataRoot paths point into the fixture's temporary directory.
        context_ = std::make_unique<banking::CsopBefizContext>(banking::CsopBefizContext{
            db(), prompter(), clock_, core::DataRoot(root_.path(), root_.path()), {},
            [] { return QStringLiteral("kata"); }, {}, [this] { ++accountRefreshes_; }});
    }

    std::unique_ptr<banking::CsopBefizNew> open() {
        auto w = std::make_unique<banking::CsopBefizNew>(*context_);
        // Records source and the first two characters of the line, so a double click can be
        // checked as a short string such as "11|02".
        w->setDetailsWindow([this](const QString& source, const QString& line) { details_.append(source + u'|' + line.left(2)); });
        w->open();
        // Clearing after open keeps any question or message raised while loading out of the tests'
        // expectations.
        prompter().clear();
        return w;
    }

    template <typename T>
    T* get(const QWidget* w, const char* name) {
        // A missing control records a failure that names it, and the null pointer is still
        // returned to the caller.
        T* c = ui::control<T>(w, name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    QString one(QStringView sql, const db::Params& params = {}) {
        const auto r = db().query(sql, params);
        // The value at (1, 1) is taken as the single result; "<nincs>" stands for a failed query
        // or an empty result, so a missing row is told apart from an empty column.
        return r && r->size() > 0 ? r->value(1, 1).toString() : QStringLiteral("<nincs>");
    }

    static QColor colour(const QAbstractItemModel& m, int r, int c, int role) {
        // Reads the brush that the model gives for the role and compares only its colour.
        return m.data(m.index(r, c), role).value<QBrush>().color();
    }

    QTemporaryDir root_;
    std::unique_ptr<banking::CsopBefizContext> context_;
    int accountRefreshes_ = 0;
    QStringList details_;
};

// Six rows, one per status the grid colours: identified, unknown, storno, already paid, bank error
// and a debit, and the want table relies on the model keeping this insertion order.
TEST_F(WorkListWindow, RowChangeShowsStatusButtonsAndColours) {
    bank::addDeposit(db(), {12, stm(4500, "IDS1012345")});
    bank::addDeposit(db(), {12, stm(300, "senki")});
    bank::addDeposit(db(), {12, stm(4500, "IDS1012345", "OTP2"), QStringLiteral("storno")});
    bank::addDeposit(db(), {12, stm(4500, "IDS1012345", "OTP3"), QStringLiteral("already_payed")});
    // A source 11 direct-debit line for subscriber 123; the want table expects it with the
    // ugerror-51 colours and the combo left as it was.
    bank::addDeposit(db(), {11, bank::ddLine({1, 2500, "51", QDate(2015, 3, 4), {}, 123}).text()});
    bank::addDeposit(db(), {12, stm(-500, "Kifizetés")});
    const auto w = open();
    auto* page = w->workList();
    auto& model = page->model();
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(get<QTabWidget>(w.get(), "Tab_1")->currentIndex(), 1);  // no files: the Work list
    auto* combo = get<QComboBox>(w.get(), "Combo_Status");
    // Sixteen status entries; index 9 is the manual identification text that the next test expects
    // after an overwrite.
    ASSERT_EQ(combo->count(), 16);
    EXPECT_EQ(combo->itemText(9), QStringLiteral("- Kézi azonosítás"));
    auto* ok = get<QPushButton>(w.get(), "Button_AlreadyPayedBut_OK");
    auto* no = get<QPushButton>(w.get(), "Button_AlreadyPayedBut_NO");
    auto* customer = get<QLabel>(w.get(), "labelCustomer");
    auto* line = get<QLabel>(w.get(), "labelCsvRecord");
    auto* picker = get<QDateEdit>(w.get(), "DatePicker");
    struct Want {
        int comboIndex;
        bool paidButtons;
        QColor background, foreground;
    };
    // Per row: the combo index the selection should set, whether the two duplicate buttons show,
    // and the colours of columns 1 to 4.
    const Want want[] = {
        {1, false, QColor(240, 240, 240), QColor(0, 128, 0)},      // identified
        {2, false, QColor(128, 0, 0), QColor(255, 255, 100)},      // unknown
        {11, false, QColor(30, 30, 128), QColor(255, 255, 60)},    // storno
        {11, true, QColor(255, 255, 255), QColor(40, 40, 160)},    // already_payed: the combo stays
        {11, false, QColor(255, 200, 200), QColor(40, 40, 160)},   // ugerror-51: the combo stays
        {5, false, QColor(255, 255, 255), QColor(200, 200, 0)},    // payment
    };
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        page->selectRow(r);
        EXPECT_EQ(combo->currentIndex(), want[r].comboIndex);
        EXPECT_EQ(ok->isVisibleTo(w.get()), want[r].paidButtons);
        EXPECT_EQ(no->isVisibleTo(w.get()), want[r].paidButtons);
        EXPECT_EQ(customer->text(), model.row(r).caption);
        EXPECT_EQ(line->text(), model.row(r).line);
        for (int c = 1; c <= 4; ++c) {
            EXPECT_EQ(colour(model, r, c, Qt::BackgroundRole), want[r].background);
            EXPECT_EQ(colour(model, r, c, Qt::ForegroundRole), want[r].foreground);
        }
    }
    // Column 5 of the already-paid row has its own background, which turns green once OK is
    // clicked.
    EXPECT_EQ(colour(model, 3, 5, Qt::BackgroundRole), QColor(128, 0, 0));
    EXPECT_EQ(picker->date(), QDate(2015, 3, 2));
    // The tooltip belongs to the last row selected in the loop, the debit.
    EXPECT_EQ(customer->toolTip(),
              QStringLiteral("BANKPREPROCESS_BOROTATKSZ: nincs azonosító a sorban; terhelés (- előjel)"));

    // The duplicate decisions: stored at once.
    page->selectRow(3);
    // Each button stores its status at once, without a save: OK gives already_payed_but_payin and
    // combo index 12, and NO then overwrites it in the database too.
    ok->click();
    EXPECT_EQ(model.row(3).status, QStringLiteral("already_payed_but_payin"));
    EXPECT_EQ(combo->currentIndex(), 12);
    EXPECT_EQ(colour(model, 3, 5, Qt::BackgroundRole), QColor(30, 128, 30));
    no->click();
    EXPECT_EQ(model.row(3).status, QStringLiteral("already_payed_but_no"));
    EXPECT_EQ(one(u"SELECT status FROM bank_deposits WHERE id = ?", {model.row(3).id}),
              QStringLiteral("already_payed_but_no"));

    // The combo's choices, the two buttons and the date.
    page->selectRow(1);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to act as
    // the clerk's choice; index 3 makes the row foreign.
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    EXPECT_EQ(model.row(1).subId, QStringLiteral("----"));
    EXPECT_EQ(model.row(1).caption, QStringLiteral("-- IDEGEN (Nem elofizeto) --"));
    EXPECT_EQ(model.row(1).status, QStringLiteral("foreign"));
    combo->setCurrentIndex(1);
    emit combo->activated(1);  // "- Azonosított" changes nothing
    EXPECT_EQ(model.row(1).status, QStringLiteral("foreign"));
    // Index 14 is taken straight from the signal, without moving the combo first.
    emit combo->activated(14);
    EXPECT_EQ(model.row(1).status, QStringLiteral("ugiro_payed_but_payin"));
    get<QPushButton>(w.get(), "Button_Set_Pause")->click();
    EXPECT_EQ(model.row(1).caption, QStringLiteral("-- PARKOLTATVA KÉSOBBI FELDOLGOZÁSRA --"));
    EXPECT_EQ(model.row(1).status, QStringLiteral("pause"));
    get<QPushButton>(w.get(), "Button_Set_Etc")->click();
    EXPECT_EQ(model.row(1).caption, QStringLiteral("-- EGYÉB --"));
    EXPECT_EQ(model.row(1).status, QStringLiteral("etc"));
    picker->setDate(QDate(2015, 4, 1));
    get<QPushButton>(w.get(), "Button_SetDateFromDatePicker")->click();
    // The picker's date is written into the row in yyyy.MM.dd form.
    EXPECT_EQ(model.row(1).date, QStringLiteral("2015.04.01"));

    // A double click opens the record details.
    emit get<QTableView>(w.get(), "Grid_BankDepositsTable")->doubleClicked(model.index(4, 2));
    // The double click on row 4, the source 11 row, reaches the details callback once.
    EXPECT_EQ(details_, QStringList{QStringLiteral("11|02")});
}

// Covers the customer search by name and bill number, the history and bill grids, and the
// overwrite questions on a storno and an unidentified row.
TEST_F(WorkListWindow, SearchesHistoriesAndTheQuestionsOfOverwriting) {
    // 25 matching names, of which the search shows 20.
    for (int i = 0; i < 25; ++i) {
        bank::addSubscriber(db(), {1000 + i, QStringLiteral("Nagy %1").arg(i, 2, 10, QLatin1Char('0'))});
    }
    // A name holding % and _, to check that these characters in the search text match only
    // themselves.
    bank::addSubscriber(db(), {2000, QStringLiteral("100%_os Kft")});
    // Two 'S' rows share bill number SZ123456, so the bills grid shows 2 × 800 + 1 × 100 = 1 700
    // for it; the 'B' row is the only one the history grid lists.
    db().SQL(u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, tipus, megj) VALUES "
             u"(123, 'B-7', '2015-02-01', 1, 1500, 'B', 'OTP', 'OTP'), (123, 'SZ123456', '2015-01-05', 2, 800, 'S', "
             u"'SZAMLA', ''), (123, 'SZ123456', '2015-01-05', 1, 100, 'S', 'SZAMLA', '')");
    db().SQL(u"UPDATE invoices SET nev = 'Szabó Éva', varos = 'Pécs', utca = 'Fő tér', hsz = '3' WHERE jel = 'S'");
    // This invoice is only in the archive table, found once cb_Archiv is checked.
    db().SQL(u"INSERT INTO invoices_archive (sub_id, biz, datum, db, ft, jel, tipus, nev, varos, utca, hsz) VALUES "
             u"(12345, 'SZ999999', '2014-01-05', 1, 900, 'S', 'SZAMLA', 'Kovács Árpád', 'Mohács', 'Kossuth utca', '12')");
    const qint64 old = bank::addPayment(db(), 12345, kDay, 4500, QStringLiteral("F"));
    // A storno deposit for 12345 that points at the earlier payment old, which the overwrite can
    // freeze.
    const qint64 stornoId =
        bank::addDeposit(db(), {12, stm(4500, "IDS1012345"), QStringLiteral("storno"), 12345, 4500, kDay, old});
    bank::addDeposit(db(), {12, stm(300, "senki", "OTP2")});
    const auto w = open();
    auto* page = w->workList();
    auto* customers = get<QTableWidget>(w.get(), "Grid_Customers");
    auto* overwrite = get<QPushButton>(w.get(), "Button_OverWriteDepositGridRecord");
    auto* name = get<QLineEdit>(w.get(), "inputName");

    name->setText(QStringLiteral("Nagy"));
    EXPECT_EQ(customers->rowCount(), 20);
    EXPECT_EQ(customers->item(0, 1)->text(), QStringLiteral("[U] Nagy 00, ; Mohács, Kossuth utca 12"));
    name->setText(QStringLiteral("%_"));
    ASSERT_EQ(customers->rowCount(), 1);  // wildcards match themselves
    EXPECT_EQ(customers->item(0, 0)->text(), QStringLiteral("2000"));
    name->clear();
    EXPECT_EQ(customers->rowCount(), 0);

    auto* bill = get<QLineEdit>(w.get(), "inputBillId");
    // A prefix of the bill number finds nothing, and so does SZ99 in the archive below: the number
    // must match whole.
    bill->setText(QStringLiteral("SZ1234"));
    EXPECT_EQ(customers->rowCount(), 0);  // no such invoice number
    bill->setText(QStringLiteral("SZ123456"));
    ASSERT_EQ(customers->rowCount(), 1);
    EXPECT_EQ(customers->item(0, 1)->text(), QStringLiteral("Szabó Éva, Pécs, Fő tér 3"));
    customers->setCurrentCell(0, 0);
    auto* history = get<QTableWidget>(w.get(), "Grid_DepositHistory");
    auto* bills = get<QTableWidget>(w.get(), "Grid_Bills");
    ASSERT_EQ(history->rowCount(), 1);
    EXPECT_EQ(history->item(0, 0)->text() + u'|' + history->item(0, 1)->text() + u'|' + history->item(0, 2)->text(),
              QStringLiteral("2015.02.01|1 500|OTP"));
    ASSERT_EQ(bills->rowCount(), 1);
    EXPECT_EQ(bills->item(0, 1)->text() + u'|' + bills->item(0, 2)->text(), QStringLiteral("SZ123456|1 700"));
    get<QCheckBox>(w.get(), "cb_Archiv")->setChecked(true);
    bill->setText(QStringLiteral("SZ999999"));
    ASSERT_EQ(customers->rowCount(), 1);
    EXPECT_EQ(customers->item(0, 0)->text(), QStringLiteral("12345"));
    bill->setText(QStringLiteral("SZ99"));
    EXPECT_EQ(customers->rowCount(), 0);

    // The storno row: the cancelled payment is frozen once the clerk agrees.
    get<QCheckBox>(w.get(), "cb_Archiv")->setChecked(false);
    // Searching by subscriber id puts Szabó Éva in row 0 of the customer grid.
    get<QLineEdit>(w.get(), "inputSubId")->setText(QStringLiteral("123"));
    page->selectRow(0);
    customers->setCurrentCell(0, 0);
    ASSERT_TRUE(overwrite->isVisibleTo(w.get()));
    // First round: a No to the storno question leaves the payment's remark empty and the row as
    // storno.
    prompter().answer({false});
    overwrite->click();
    EXPECT_EQ(prompter().questions(),
              QStringList{QStringLiteral("Már befizetett, de sztornózott tétel. Szeretnéd felülírni? Ha felülírod, "
                                         "akkor a befizetés többet nem lesz módosítható!")});
    EXPECT_EQ(one(u"SELECT megj FROM invoices WHERE id = ?", {old}), QString());
    EXPECT_EQ(page->model().row(0).status, QStringLiteral("storno"));
    prompter().clear();
    // Second round: Yes freezes the old payment with the storno row's id, then No to the
    // identified-row question keeps subscriber 12345.
    prompter().answer({true, false});
    overwrite->click();
    EXPECT_EQ(one(u"SELECT megj FROM invoices WHERE id = ?", {old}), QStringLiteral("Frozen: #%1").arg(stornoId));
    EXPECT_EQ(prompter().questions().value(1), QStringLiteral("A befizetés rekord már azonosított. Szeretnéd felülírni?"));
    EXPECT_EQ(page->model().row(0).subId, QStringLiteral("12345"));  // the second answer was no
    prompter().clear();
    // Third round: both Yes, so the row takes subscriber 123, the customer's caption and manual
    // status.
    prompter().answer({true, true});
    overwrite->click();
    EXPECT_EQ(page->model().row(0).subId, QStringLiteral("123"));
    EXPECT_EQ(page->model().row(0).caption, customers->item(0, 1)->text());
    EXPECT_EQ(page->model().row(0).status, QStringLiteral("manual"));
    EXPECT_EQ(get<QComboBox>(w.get(), "Combo_Status")->currentText(), QStringLiteral("- Kézi azonosítás"));
    EXPECT_FALSE(get<QPushButton>(w.get(), "Button_RefreshDepositsGrid")->isVisibleTo(w.get()));

    // An unidentified row is assigned without the second question.
    page->selectRow(1);
    customers->setCurrentCell(0, 0);
    prompter().clear();
    // No answers are scripted here, and none are needed, because a row with unknown status asks
    // nothing.
    overwrite->click();
    EXPECT_TRUE(prompter().questions().isEmpty());
    EXPECT_EQ(page->model().row(1).status, QStringLiteral("manual"));
}

// Covers the save question, the close question with manual rows pending, and a full save started
// from closing.
TEST_F(WorkListWindow, SaveAsksReportsAndReloadsAndClosingOffersTheSave) {
    bank::addDeposit(db(), {12, stm(4500, "IDS1012345")});
    const qint64 manual = bank::addDeposit(db(), {12, stm(300, "senki", "OTP2")});
    auto w = open();
    auto* page = w->workList();
    auto* save = get<QPushButton>(w.get(), "Button_SaveNewBankDeposits");
    // A No to the start question leaves invoices empty.
    prompter().answer({false});
    save->click();
    EXPECT_EQ(prompter().questions(), QStringList{QStringLiteral("Indulhat a befizetések feldolgozása?")});
    EXPECT_EQ(prompter().seen().first().title, QStringLiteral("FIGYELEM!"));
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM invoices"), QStringLiteral("0"));

    // Closing with a manual row: No loses the choice.
    get<QLineEdit>(w.get(), "inputSubId")->setText(QStringLiteral("123"));
    page->selectRow(1);
    get<QTableWidget>(w.get(), "Grid_Customers")->setCurrentCell(0, 0);
    get<QPushButton>(w.get(), "Button_OverWriteDepositGridRecord")->click();
    ASSERT_EQ(page->model().row(1).status, QStringLiteral("manual"));
    prompter().clear();
    prompter().answer({false});
    // Closing with one manual row asks whether to save; No discards it, so the deposit stays new
    // with sub_id 0, read back as "new0".
    w->reject();
    EXPECT_EQ(prompter().questions(),
              QStringList{QStringLiteral("Kézzel beazonosított sorok száma=1 és mégis befizetendo=0! Ha IGEN-re "
                                         "kattintasz, akkor most megtörténik a csoportos BEFIZETÉS rögzítése. Ha "
                                         "NEM-re, akkor elvesznek a kézi beállítások.")});
    EXPECT_EQ(prompter().seen().first().title, QStringLiteral("Bezárod az ablakot?"));
    EXPECT_EQ(one(u"SELECT CONCAT(status, sub_id) FROM bank_deposits WHERE id = ?", {manual}), QStringLiteral("new0"));

    // Again, and this time the save runs from the close question.
    w = open();
    page = w->workList();
    get<QLineEdit>(w.get(), "inputSubId")->setText(QStringLiteral("123"));
    page->selectRow(1);
    get<QTableWidget>(w.get(), "Grid_Customers")->setCurrentCell(0, 0);
    get<QPushButton>(w.get(), "Button_OverWriteDepositGridRecord")->click();
    prompter().clear();
    // Yes to closing, then Yes to the start question, which runs the save from the close.
    prompter().answer({true, true});
    w->reject();
    EXPECT_EQ(prompter().questions().value(1), QStringLiteral("Indulhat a befizetések feldolgozása?"));
    EXPECT_EQ(prompter().messages(),
              QStringList{QStringLiteral("Mentés és befizetés KÉSZ!\n\nBefizetésként könyvelve: 2\nMár befizetettként "
                                         "talált (nem könyvelve): 0\nKönyvelés nélkül tárolva: 0\nElutasítva: 0")});
    EXPECT_TRUE(prompter().waits().contains(QStringLiteral(" / Elofeldolgozás... (2 / 2)")));
    EXPECT_TRUE(prompter().waits().contains(QStringLiteral(" / Befizetések mentése... (1 / 2)")));
    EXPECT_EQ(one(u"SELECT CONCAT_WS('|', status, sub_id, creator) FROM bank_deposits WHERE id = ?", {manual}),
              QStringLiteral("manual|123|kata"));
    // After the save the work list reloads empty, the progress bar hides and the account callback
    // has run once.
    EXPECT_EQ(page->model().rowCount(), 0);
    EXPECT_FALSE(get<QProgressBar>(w.get(), "ProgressBar_Save")->isVisibleTo(w.get()));
    EXPECT_EQ(accountRefreshes_, 1);
    EXPECT_EQ(get<QLabel>(w.get(), "Label_SumMonth")->text(), QStringLiteral("0 Ft"));  // March 2015 is not shown
}

// Fourteen archive rows: twelve identified ones on consecutive days, a paused one from source 2
// and a bank-error row for subscriber 123.
TEST_F(WorkListWindow, ArchiveFiltersLimitsRowDetailsAndRenewal) {
    for (int i = 0; i < 12; ++i) {
        bank::addDeposit(db(), {12, stm(1000 + i, "x", QStringLiteral("OTP%1").arg(i, 12, 10, QLatin1Char('0'))),
                                QStringLiteral("identified"), 12345, 1000 + i, kDay.addDays(i)});
    }
    const qint64 parked = bank::addDeposit(db(), {2, stm(777, "y", "DOR000000000077"), QStringLiteral("pause"), 0, 777,
                                                  QDate(2015, 3, 20)});
    bank::addDeposit(db(), {11, bank::ddLine({1, 2500, "NO", QDate(2015, 3, 4), {}, 123}).text(),
                            QStringLiteral("ugerror-NO"), 123, 0, QDate(2015, 3, 21)});
    // The clock is set to the end of March so that all fourteen rows are listed on opening.
    clock_.set(QDateTime(QDate(2015, 3, 31), QTime(9, 0)));
    const auto w = open();
    get<QTabWidget>(w.get(), "Tab_1")->setCurrentIndex(2);
    auto* page = w->archive();
    auto& model = page->model();
    auto* rows = get<QLabel>(w.get(), "label_GridRecords");
    EXPECT_EQ(rows->text(), QStringLiteral("14 sor"));
    // Rows come newest first: the error row of 21 March, then the parked row of 20 March, then the
    // last identified one.
    EXPECT_EQ(model.row(0).status, QStringLiteral("ugerror-NO"));
    EXPECT_EQ(get<QLabel>(w.get(), "Label_ArchivCustomerDetail")->text(),
              QStringLiteral("HIBA: NO Banktól nem érkezett válasz"));
    EXPECT_EQ(model.data(model.index(2, 2), Qt::DisplayRole).toString(),
              QStringLiteral("Kovács Árpád ; Mohács, Kossuth utca 12"));

    get<QLineEdit>(w.get(), "inputArchiveAmount")->setText(QStringLiteral("1005"));
    // Only 1005 matches, the row on kDay plus five days.
    EXPECT_EQ(rows->text(), QStringLiteral("1 sor"));
    EXPECT_EQ(model.row(0).date, kDay.addDays(5));
    get<QLineEdit>(w.get(), "inputArchiveAmount")->clear();
    get<QDateEdit>(w.get(), "DatePicker_From")->setDate(QDate(2015, 3, 5));
    get<QDateEdit>(w.get(), "DatePicker_To")->setDate(QDate(2015, 3, 8));
    // 5 to 8 March holds the rows with offsets 3 to 6, so four.
    EXPECT_EQ(rows->text(), QStringLiteral("4 sor"));
    get<QLineEdit>(w.get(), "inputArchiveName")->setText(QStringLiteral("Szabó"));
    // Szabó's only row is on 21 March, outside the range, so none match.
    EXPECT_EQ(rows->text(), QStringLiteral("0 sor"));
    get<QLineEdit>(w.get(), "inputArchiveName")->clear();
    get<QDateEdit>(w.get(), "DatePicker_From")->setDate(QDate(2015, 1, 1));
    get<QDateEdit>(w.get(), "DatePicker_To")->setDate(QDate(2015, 3, 31));
    get<QComboBox>(w.get(), "Combo_ArhivStatus")->setCurrentIndex(11);  // "Ugiro-HIBA"
    EXPECT_EQ(rows->text(), QStringLiteral("1 sor"));
    get<QComboBox>(w.get(), "Combo_ArhivStatus")->setCurrentIndex(0);
    get<QComboBox>(w.get(), "ArchiveCombo_BankList")->setCurrentIndex(1);  // "DORVÁNYI TKSZ"
    EXPECT_EQ(rows->text(), QStringLiteral("1 sor"));
    get<QComboBox>(w.get(), "ArchiveCombo_BankList")->setCurrentIndex(0);
    get<QLineEdit>(w.get(), "inputTranzakcioID")->setText(QStringLiteral("OTP00000000001"));
    // Without the checkbox the id is matched as a substring; with it the whole id must match.
    EXPECT_EQ(rows->text(), QStringLiteral("2 sor"));  // ...010 and ...011 contain it
    get<QCheckBox>(w.get(), "cb_OnlySearchInTrId")->setChecked(true);
    EXPECT_EQ(rows->text(), QStringLiteral("0 sor"));
    get<QLineEdit>(w.get(), "inputTranzakcioID")->setText(QStringLiteral("OTP000000000011"));
    EXPECT_EQ(rows->text(), QStringLiteral("1 sor"));
    get<QLineEdit>(w.get(), "inputTranzakcioID")->clear();

    auto* max = get<QLineEdit>(w.get(), "inputShowArchivRecords");
    EXPECT_EQ(max->text(), QStringLiteral("300"));
    // The row limit cuts the grid to five rows.
    max->setText(QStringLiteral("5"));
    EXPECT_EQ(rows->text(), QStringLiteral("5 sor"));
    prompter().clear();
    // A limit over 1000 is cut back to 1000 with a message, which shows all fourteen rows again.
    max->setText(QStringLiteral("5000"));
    EXPECT_EQ(max->text(), QStringLiteral("1000"));
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Maximum 1000 rekord!")});
    EXPECT_EQ(rows->text(), QStringLiteral("14 sor"));

    auto* renew = get<QPushButton>(w.get(), "Button_RenewCurrentDepositRecord");
    page->selectRow(0);
    // The renew button shows only for the parked row, not for the error row.
    EXPECT_FALSE(renew->isVisibleTo(w.get()));
    page->selectRow(1);
    ASSERT_EQ(model.row(1).id, parked);
    EXPECT_TRUE(renew->isVisibleTo(w.get()));
    prompter().clear();
    // Renewing puts the parked deposit back to new and warns that the accountants must be told.
    renew->click();
    EXPECT_EQ(one(u"SELECT status FROM bank_deposits WHERE id = ?", {parked}), QStringLiteral("new"));
    EXPECT_EQ(prompter().messages(),
              QStringList{QStringLiteral("Ha egy későbbi beazonosításra halasztott tételt ujít meg, akkor erről a "
                                         "könyvelő céget tájékoztatni kell!!!")});
}

}  // namespace
