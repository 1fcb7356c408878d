/*
 * Drives the UGIRO collection window and the bank statement window against a database fixture and
 * a scripted prompter, checking labels, combo contents, folder choice and file output. SetUp
 * stores the collection data and builds one UgiroContext, which each test passes to the window by
 * reference. Each test calls load() or open() before touching controls, finds them by object name
 * through ui::control, and checks the messages, waits and titles the prompter recorded.
 */
#include "banking/windows/w_ugiro.h"
#include "banking/direct_debit_data.h"
#include "banking/mandate_fixtures.h"
#include "banking/mandates.h"
#include "banking/windows/csop_befiz_new.h"
#include "support/database_test.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tarvo;
namespace dd = tarvo::test::directdebit;

namespace {

class UgiroWindow : public test::DatabaseTest {
protected:
    // Runs the base setup first, then stops the test at once if the temporary root could not be
    // made, because every folder and the ini path below are built from it.
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(root_.isValid());
        dd::storeCollectionData(db());
        // The context lists three payment modes and a printer choice with PDF selected, and the
        // FizModVal and Nyomtval combos are expected to open on BANK and PDF from these values.
        context_ = std::make_unique<banking::UgiroContext>(banking::UgiroContext{
            db(),
            prompter(),
            clock_,
            core::DataRoot(root_.path(), root_.filePath(QStringLiteral("program"))),
            root_.filePath(QStringLiteral("Tarvo.Ini")),
            dd::kCompany,
            {QStringLiteral("CSEKK"), QStringLiteral("BANK"), QStringLiteral("KÉSZPÉNZ")},
            {{QStringLiteral("Laser"), QStringLiteral("PDF")}, QStringLiteral("PDF"), 2}});
    }

    // Removed with the fixture, so files the window writes do not outlive the test.
    QTemporaryDir root_;
    // Built in SetUp after the base setup and held by pointer; the windows take it by reference,
    // so it must stay alive as long as each window does.
    std::unique_ptr<banking::UgiroContext> context_;
};

TEST_F(UgiroWindow, ControlsBankChoiceAndItsTexts) {
    banking::WUgiro w(*context_);
    // load() fills the controls, and the checks below read them before the window is ever shown.
    w.load();
    EXPECT_EQ(w.windowTitle(), QString());
    EXPECT_EQ(w.size(), QSize(528, 421));
    EXPECT_EQ(ui::control<QLabel>(&w, "Label_1")->text(),
              QStringLiteral("SZOLGÁLTATÓI TERHELÉSEK UGIRO CSOPORTOS BESZEDÉSÉHEZ"));
    EXPECT_EQ(ui::control<QLabel>(&w, "Lab1")->text(), QStringLiteral("Válassz Bankot:"));
    EXPECT_EQ(ui::control<QLabel>(&w, "Lab2")->text(), QStringLiteral("Fizetési határidő:"));
    EXPECT_EQ(
        ui::control<QLabel>(&w, "Label_3")->text(),
        QStringLiteral("A dátum MINIMUM a mai naptól +5 banki munkanappal későbbi lehet csak!"));
    EXPECT_EQ(ui::control<QLabel>(&w, "Label_2")->text(), QStringLiteral("Fizetési mód:"));
    EXPECT_EQ(ui::control<QLabel>(&w, "Lab3")->text(), QStringLiteral("Mentés helye"));
    EXPECT_EQ(ui::control<QLabel>(&w, "Label_4")->text(), QStringLiteral("Nyomtató"));
    EXPECT_EQ(ui::control<QPushButton>(&w, "UtGomb")->text(), QStringLiteral("Választ"));
    EXPECT_EQ(ui::control<QPushButton>(&w, "Button_1")->text(), QStringLiteral("Kilép"));
    auto* start = ui::control<QPushButton>(&w, "GombStart");
    EXPECT_EQ(start->text(), QStringLiteral("START"));
    ASSERT_NE(ui::control<QProgressBar>(&w, "ProgressBar1"), nullptr);
    EXPECT_EQ(ui::control<QComboBox>(&w, "FizModVal")->currentText(), QStringLiteral("BANK"));
    EXPECT_EQ(ui::control<QComboBox>(&w, "Nyomtval")->currentText(), QStringLiteral("PDF"));
    auto* due = ui::control<QDateEdit>(&w, "FHat");
    EXPECT_EQ(due->date(), QDate(2026, 12, 14));
    EXPECT_EQ(due->toolTip(),
              QStringLiteral("A fizetési határidő nem egyezhet meg a napi dátummal !"));

    // The banks by name, OTP in the sixth place, and no other choice.
    auto* bank = ui::control<QComboBox>(&w, "BankVal");
    // Collects every entry text so that the whole list and its order are compared at once.
    QStringList names;
    for (int i = 0; i < bank->count(); ++i) {
        names.append(bank->itemText(i));
    }
    EXPECT_EQ(names, (QStringList{"A Dorványi TKSZ", "B Takarék", "C Takarék", "D Takarék",
                                  "E Takarék", "OTP Bank Nyrt."}));
    // Index 5 is the OTP entry, the last of the six, and the combo starts disabled on it.
    EXPECT_EQ(bank->currentIndex(), 5);
    EXPECT_FALSE(bank->isEnabled());
    auto* folder = ui::control<QLineEdit>(&w, "VMentUt");
    // With OTP chosen, the save folder is the OTP import folder of the data root.
    const QString otpImport = context_->folders.path(core::Folder::OtpImport);
    EXPECT_EQ(folder->text(), otpImport);
    bank->setCurrentIndex(2);  // a disabled choice changes nothing
    EXPECT_EQ(folder->text(), otpImport);
    EXPECT_TRUE(prompter().messages().isEmpty());

    // Shown so that isVisible on the START button reflects the button's own state, since a child
    // of a hidden window never reports visible; enabling the combo lets later changes reach the
    // window.
    w.show();
    bank->setEnabled(true);
    bank->setCurrentIndex(0);
    EXPECT_EQ(folder->text(), context_->folders.path(core::Folder::DirectDebit));
    EXPECT_TRUE(start->isVisible());
    // Index 3 is neither the first entry nor OTP, so START is hidden and exactly one warning is
    // shown.
    bank->setCurrentIndex(3);
    EXPECT_FALSE(start->isVisible());
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen()[0].text,
              QStringLiteral("Pillanatnyilag csak DORVÁNY TKSZ vagy OTP lehet a kiválasztott "
                             "bank! Az indítás gomb csak akkor jelenik meg, ha ezen bankok közül "
                             "választ egyet."));
    EXPECT_EQ(prompter().seen()[0].title, QStringLiteral("Figyelem!"));
    // Returning to OTP brings back both the OTP import folder and the START button.
    bank->setCurrentIndex(5);
    EXPECT_EQ(folder->text(), otpImport);
    EXPECT_TRUE(start->isVisible());

    // Queues the folder the prompter returns on the next path request; the UtGomb handler shows it
    // with native separators.
    prompter().choosePaths({root_.filePath(QStringLiteral("mashova"))});
    ui::control<QPushButton>(&w, "UtGomb")->click();
    EXPECT_EQ(folder->text(), QDir::toNativeSeparators(root_.filePath(QStringLiteral("mashova"))));
}

TEST_F(UgiroWindow, RefusesADueDateOfTodayThenWritesTheFileAndCloses) {
    banking::WUgiro w(*context_);
    w.load();
    w.show();
    auto* due = ui::control<QDateEdit>(&w, "FHat");
    auto* folder = ui::control<QLineEdit>(&w, "VMentUt");
    // Points the output at a subfolder of the temporary root, so the expected file path is known
    // in advance.
    folder->setText(root_.filePath(QStringLiteral("ki")));
    const QString path =
        QDir::toNativeSeparators(root_.filePath(QStringLiteral("ki/KU202612.OTP")));
    // A due date equal to the day the test treats as today is rejected with one message: no file
    // is written and the window stays open.
    due->setDate(QDate(2026, 12, 13));
    ui::control<QPushButton>(&w, "GombStart")->click();
    EXPECT_EQ(
        prompter().messages(),
        QStringList{QStringLiteral("A fizetési határidő nagyobb kell legyen a napi dátumnál!")});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(w.isVisible());

    // Clears the recorded messages so that the second run is checked on its own.
    prompter().clear();
    due->setDate(QDate(2026, 12, 20));
    ui::control<QPushButton>(&w, "GombStart")->click();
    ASSERT_EQ(prompter().messages().size(), 1);
    // The summary starts with the count and total of the written items, then gives the file path,
    // then the list of skipped items.
    EXPECT_TRUE(prompter().messages()[0].startsWith(QStringLiteral("3 számla:      2 569 Ft\n") +
                                                    path + QStringLiteral("\nKimaradt")))
        << prompter().messages()[0].toStdString();
    EXPECT_TRUE(QFile::exists(path));
    // A full progress bar, a hidden window and an Accepted result show that a successful run
    // closes the dialog with accept.
    EXPECT_EQ(ui::control<QProgressBar>(&w, "ProgressBar1")->value(), 100);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// The bank statement window runs the mandate import as it opens.
TEST_F(UgiroWindow, StatementWindowOpeningProcessesWaitingMandates) {
    // Places one mandate file where the import looks for it; the test later checks that processing
    // consumed it.
    const QString waiting = test::mandates::place(context_->folders, QStringLiteral("masik.fki"));
    // No payment types and no hooks other than the mandate import, so opening the window exercises
    // only that hook; the user name comes from the lambda.
    banking::CsopBefizContext befiz{
        db(), prompter(), clock_, context_->folders, {}, [] { return QStringLiteral("kata"); }, {}};
    // Without this hook, the window has no mandate import to run when it opens.
    befiz.hooks.mandateImport =
        banking::mandateImportHook({db(), context_->folders, clock_, log()}, prompter());
    banking::CsopBefizNew w(befiz);
    w.open();
    EXPECT_FALSE(QFile::exists(waiting));
    // The imported mandate writes the account number for subscriber 105, which is read back from
    // the subs table.
    EXPECT_EQ(db().SQL(u"SELECT fizmod, bankszla FROM subs WHERE id = 105").value(1, 2).toString(),
              QStringLiteral("1177301600000105"));
    // A wait notice during processing, then a final message reporting one record from one file,
    // confirm that the single mandate went through.
    EXPECT_TRUE(prompter().waits().contains(
        QStringLiteral("Vannak banki felhatalmazások! / Banki felhatalmazások feldolgozása...")));
    EXPECT_TRUE(prompter().messages().contains(
        QStringLiteral("UGIRO felhatalmazások feldolgozása KÉSZ! Feldolgozott tételek száma: 1 "
                       "rekord. Fileok száma: 1")));
}

}  // namespace
