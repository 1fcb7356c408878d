/*
 * Checks the payment window and the desk entries that open, correct, print and cancel payments,
 * driven through a test fixture and fake collaborators. The fixture builds a view-only session and
 * a context that hands the window the database, prompter, clock, a recording print service and a
 * dialog runner. The runner records each dialog's object name and calls an optional per-test hook
 * while the dialog is open. The window tests fill controls and click OK directly, then read the
 * saved row back with SQL. The entry test goes through a registry, so each entry is reached only
 * by its registered name.
 */
#include "fixture.h"
#include "core/formats.h"
#include "invoicing/windows/payment_window.h"
#include "ui/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the print service by recording every printer request, preview and print instead of
// reaching a device, so the tests can check job names and target printers.
class SlipPrinting : public documents::PrintService {
public:
    documents::PrinterList printers() override { return {}; }
    // Each printer request appends its job name before answering, so the sequence of jobs can be
    // compared later. Clearing the optional printer makes the choice come back empty.
    std::optional<QString> choosePrinter(const QString& job) override {
        jobs.append(job);
        return printer;
    }
    void preview(const documents::Document& d, const QString& p) override { shown.append({d, p}); }
    core::Result<void> print(const documents::Document& d, const QString& p) override {
        // Setting the broken flag makes printing fail with a message that names the printer. The
        // desk entry is expected to pass that text on to the prompter.
        if (broken) {
            return core::fail(u"A nyomtatás nem indítható a(z) "_s + p + u" nyomtatón."_s);
        }
        printed.append({d, p});
        return {};
    }
    std::optional<QString> printer = u"PDF"_s;
    bool broken = false;
    QStringList jobs;
    QList<std::pair<documents::Document, QString>> shown, printed;
};

// Fixture for the window tests. Each test builds its context after changing any session field it
// needs, because the context takes the session when it is created.
class PaymentWindowTest : public test::InvoicingFixture {
protected:
    void SetUp() override {
        InvoicingFixture::SetUp();
        // Subscriber 1 is the active one. The three payment groups below become the bank list once
        // the bank checkbox is ticked.
        session.AKTPARTID = 1;
        session.AUSER.userName = u"anna"_s;
        session.AUSER.computerName = u"PULT1"_s;
        session.AUSER.rights = u"0002"_s;  // invoicing: view only
        session.CSOPFIZ = {u"OTP BANK"_s, u"K&H BANK"_s, u"POSTA"_s};
        session.CEGTOMB = {u"Kábel Kft."_s, u"Kecskemét"_s, u"1-2-3"_s, u"11732002-20000000"_s};
        // The receipt counter starts at 0, so the first saved payment gets number "1".
        exec(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (1, 'BizSzam', '0', '')");
    }
    invoicing::PaymentWindowsContext context() {
        // The dialog runner returns Rejected every time. A hook that clicks OK inside the dialog
        // is therefore the only way a dialog opened from an entry saves anything.
        return invoicing::PaymentWindowsContext{session, db(), prompter(), clock_, printing, nullptr, u"PULT1"_s,
                                                [this](QDialog& d) {
                                                    dialogs.append(d.objectName());
                                                    if (onDialog) {
                                                        onDialog(d);
                                                    }
                                                    return int(QDialog::Rejected);
                                                }};
    }
    static QLineEdit* box(QWidget* w, const char* name) { return ui::control<QLineEdit>(w, name); }

    app::Session session;
    SlipPrinting printing;
    QStringList dialogs;
    // Unset by default, so a dialog opened from an entry just records its name and closes.
    std::function<void(QDialog&)> onDialog;
};

}  // namespace

// A view-only right still lets a new payment be entered. Cash is the default type, and the form
// starts from today's date and the standard cash remark.
TEST_F(PaymentWindowTest, ANewPaymentShowsTheChangeAndSavesTheRoundedCash) {
    auto c = context();
    invoicing::PaymentWindow w(c, 1);
    EXPECT_EQ(w.objectName(), u"Befiz"_s);
    EXPECT_EQ(w.windowTitle(), u"Befizetés"_s);
    EXPECT_EQ(w.size(), QSize(437, 506));
    EXPECT_EQ(ui::control<QDateEdit>(&w, "BDatum")->date(), today);
    EXPECT_EQ(box(&w, "VMegj")->text(), u"PÉNZTÁRI BEFIZETÉS"_s);
    EXPECT_EQ(box(&w, "VMegj")->maxLength(), 40);
    EXPECT_EQ(box(&w, "BefizFt")->toolTip(), u"Befizetendő összeg"_s);
    EXPECT_EQ(ui::control<QComboBox>(&w, "CTipus")->currentText(), u"PTAR"_s);
    EXPECT_EQ(ui::control<QComboBox>(&w, "CTipus")->count(), 6);
    EXPECT_TRUE(ui::control<QCheckBox>(&w, "Check_Bank")->isHidden());  // not a full invoicing right
    EXPECT_EQ(ui::control<QLabel>(&w, "sub_id")->text(), u"1"_s);

    // The change is the cash given minus the amount due. Giving 1000 against 1002 shows -2 in red;
    // giving 2000 shows 998 in green.
    box(&w, "BefizFt")->setText(u"1002"_s);
    box(&w, "inputAdottKp")->setText(u"1000"_s);
    auto* change = ui::control<QLabel>(&w, "labelVisszaJaroOsszeg");
    EXPECT_EQ(change->text(), u"-2"_s);
    EXPECT_TRUE(change->styleSheet().contains(u"rgb(255, 0, 0)"_s));
    box(&w, "inputAdottKp")->setText(u"2000"_s);
    EXPECT_EQ(change->text(), u"998"_s);
    EXPECT_TRUE(change->styleSheet().contains(u"rgb(0, 128, 0)"_s));

    // The invoice table stores the amount as typed (1002.00), and the rounding column holds the
    // difference to the nearest 5 forints: 1000 - 1002 = -2.
    ui::control<QPushButton>(&w, "Button_Ok")->click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(w.savedNumber(), u"1"_s);
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', sub_id, biz, ft, tipus, kerekites, megj) FROM invoices"),
              u"1|1|1002.00|PTAR|-2|PÉNZTÁRI BEFIZETÉS"_s);
}

// The bank checkbox shows only with the full right. Ticking it swaps the type list to the
// session's payment groups, and unticking it restores the default list with cash selected.
TEST_F(PaymentWindowTest, TheBankListFollowsTheRightAndTheStoredType) {
    session.AUSER.rights = u"0001"_s;  // full invoicing right on this computer
    auto c = context();
    invoicing::PaymentWindow fresh(c, 1);
    auto* banks = ui::control<QCheckBox>(&fresh, "Check_Bank");
    EXPECT_FALSE(banks->isHidden());
    banks->setChecked(true);
    EXPECT_EQ(ui::control<QComboBox>(&fresh, "CTipus")->itemText(0), u"OTP BANK"_s);
    banks->setChecked(false);
    EXPECT_EQ(ui::control<QComboBox>(&fresh, "CTipus")->currentText(), u"PTAR"_s);

    // A stored bank type opens with the bank list, its entry found by its beginning.
    invoicing::OpenedPayment opened{9, u"B9"_s, 1,
                                    invoicing::PaymentForm{today, core::Money::fromForint(500), u"X"_s, u"K&H BA"_s},
                                    u"K&H BA"_s};
    // The stored type keeps only six characters. A payment opened with such a type ticks the bank
    // box and selects the first list entry that begins with it.
    invoicing::PaymentWindow bank(c, 1, opened);
    EXPECT_TRUE(ui::control<QCheckBox>(&bank, "Check_Bank")->isChecked());
    EXPECT_EQ(ui::control<QComboBox>(&bank, "CTipus")->currentText(), u"K&H BANK"_s);
    EXPECT_EQ(box(&bank, "BefizFt")->text(), u"500"_s);
}

// Runs the four desk entries against one live cash payment: correction, receipt print, balance
// notice and cancellation.
TEST_F(PaymentWindowTest, DeskEntriesOpenCorrectCancelAndPrint) {
    auto c = context();
    ui::EntryRegistry entries;
    invoicing::registerPaymentEntries(entries, c);
    // A live cash payment of 1005 for subscriber 1 with remark KP. Later steps check that the
    // correction keeps its number and remark.
    const qint64 id = db().SQL(u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, storno, tipus, megj) "
                               u"VALUES (1, 'B5', ?, 1, 1005, 'B', ' ', 'PTAR', 'KP')",
                               {today})
                          .insertId();
    // Viewing without a selection.
    ASSERT_TRUE(entries.open(u"BEFIZET"_s, nullptr));
    // Without a selection the correction entry still reports success to the registry, and it only
    // tells the clerk to pick a payment.
    EXPECT_EQ(prompter().messages(), QStringList{u"Válassz befizetést!"_s});
    // The selected one opens for correction and saves into its own row.
    onDialog = [](QDialog& d) {
        ui::control<QLineEdit>(&d, "BefizFt")->setText(u"1200"_s);
        ui::control<QPushButton>(&d, "Button_Ok")->click();
    };
    ASSERT_TRUE(entries.open(u"BEFIZET"_s, nullptr, ui::EntryArgument::of(ledger::PaymentRef{id, u"B5"_s, 1, {}})));
    EXPECT_EQ(dialogs, QStringList{u"Befiz"_s});
    // Only the amount changed: the number B5 and the remark KP survive the correction.
    EXPECT_EQ(scalar(u"SELECT CONCAT(biz, ' ', ft, ' ', megj) FROM invoices WHERE id = ?", {id}), u"B5 1200.00 KP"_s);

    // The receipt goes straight to the chosen printer; a printer that fails is told.
    prompter().clear();
    // The receipt is printed straight away after the printer is chosen, with no preview.
    ASSERT_TRUE(entries.open(u"BEFIZNYOM"_s, nullptr, ui::EntryArgument::of(ledger::PaymentRef{id, u"B5"_s, 1, {}})));
    ASSERT_EQ(printing.printed.size(), 1);
    EXPECT_EQ(printing.printed.at(0).second, u"PDF"_s);
    EXPECT_EQ(printing.printed.at(0).first.jobName(), u"Befizet"_s);
    EXPECT_NE(printing.printed.at(0).first.page(0).findText(u"Bizonylat száma: B5"_s), nullptr);
    // With the fake broken, the entry still returns true, and the failure shows up as a prompter
    // message naming the chosen printer.
    printing.broken = true;
    ASSERT_TRUE(entries.open(u"BEFIZNYOM"_s, nullptr, ui::EntryArgument::of(ledger::PaymentRef{id, u"B5"_s, 1, {}})));
    EXPECT_EQ(prompter().messages(), QStringList{u"A nyomtatás nem indítható a(z) PDF nyomtatón."_s});
    // Without a selection no printer is requested, which is why the jobs list below holds only two
    // receipt jobs.
    ASSERT_TRUE(entries.open(u"BEFIZNYOM"_s, nullptr));
    EXPECT_EQ(prompter().messages().last(), u"Válassz nyomtatandó befizetést!"_s);

    // The balance notice in preview, with the earlier years when asked.
    ASSERT_TRUE(entries.open(u"EKOZLO"_s, nullptr, u"1"_s));
    ASSERT_EQ(printing.shown.size(), 1);
    const documents::Document& notice = printing.shown.at(0).first;
    EXPECT_EQ(notice.jobName(), u"Egyenleg"_s);
    EXPECT_NE(notice.page(0).findText(u"Egyenleg közlo"_s), nullptr);
    EXPECT_NE(notice.page(0).findText(u"Elozo évek számlái:"_s), nullptr);
    EXPECT_EQ(printing.jobs, (QStringList{u"Befizet"_s, u"Befizet"_s, u"Egyenleg"_s}));

    // Cancelling asks, then flags the row.
    prompter().answer({true});
    // The reference carries the state the clerk saw (live). After a yes answer the row's storno
    // flag becomes F.
    ASSERT_TRUE(entries.open(u"BIZSTORNO"_s, nullptr,
                             ui::EntryArgument::of(ledger::PaymentRef{id, u"B5"_s, 1, core::Cancellation::Live})));
    EXPECT_EQ(scalar(u"SELECT storno FROM invoices WHERE id = ?", {id}), u"F"_s);
}
