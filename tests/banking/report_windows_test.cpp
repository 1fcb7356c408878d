/*
 * Drives the two banking report windows through child controls found by object name, against a
 * test database, a fixed clock and a print service that records instead of showing. Each test
 * builds a ReportWindowsContext, reads or sets controls with ui::control and clicks buttons. It
 * then checks prompter messages, files written under the temporary data root, or the documents the
 * print service captured.
 */
#include "banking/windows/report_windows.h"
#include "core/formats.h"
#include "support/database_test.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tarvo;
using namespace Qt::StringLiterals;
using ui::control;

namespace {

// Print service that keeps each previewed document with its printer name in shown, so tests count
// and inspect output without a dialog. choosePrinter returns the first printer whatever it is
// asked.
class Previews : public documents::PrintService {
public:
    documents::PrinterList printers() override {
        return {{u"Irodai"_s, u"Pult"_s}, u"Irodai"_s, 1};
    }
    std::optional<QString> choosePrinter(const QString&) override { return u"Irodai"_s; }
    void preview(const documents::Document& d, const QString& p) override { shown.append({d, p}); }
    QList<std::pair<documents::Document, QString>> shown;
};

class ReportWindowsTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Fixed at 2026-12-13 09:30:05: the windows derive their default period and the timestamp
        // in file names from this clock, as the expected dates and "_093005" show.
        clock_.set(QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5)));
    }
    // A new context per call. Both data-root folders point at the temporary directory, so exported
    // PDFs land there and go when the fixture does. The last member is a callable returning a
    // fixed string.
    banking::ReportWindowsContext context() {
        return {db(),
                prompter(),
                clock_,
                printing,
                core::DataRoot(root.path(), root.path()),
                u"Orsel Tarvo 3.8.6"_s,
                [] {
                    return u"anna"_s;
                }};
    }
    QTemporaryDir root;
    Previews printing;
};

// Opening on 13 December gives the whole previous month, 1–30 November. Only C1 and C2 start
// ticked.
TEST_F(ReportWindowsTest, DepositListOpensOnThePreviousMonthAndRenewsTheFileName) {
    auto c = context();
    banking::WinRepBankDeposit window(c);
    EXPECT_EQ(window.windowTitle(), u"Banki befizetések és bank nélküli befizetések listája"_s);
    EXPECT_EQ(window.size(), QSize(775, 534));
    // Constructing the window alone creates the PDF export folder.
    EXPECT_TRUE(QFileInfo(c.folders.path(core::Folder::PdfExport)).isDir());
    EXPECT_EQ(control<QDateEdit>(&window, "DateFrom")->date(), QDate(2026, 11, 1));
    EXPECT_EQ(control<QDateEdit>(&window, "DateTo")->date(), QDate(2026, 11, 30));
    const char* names[] = {"C1", "C2", "C3", "C4", "C5"};
    const bool ticked[] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(control<QCheckBox>(&window, names[i]), nullptr) << names[i];
        EXPECT_EQ(control<QCheckBox>(&window, names[i])->isChecked(), ticked[i]) << names[i];
    }
    EXPECT_EQ(control<QCheckBox>(&window, "C5")->text(),
              u"Már befizetett tételek, amik nincsenek ellenőrizve (already_payed)"_s);
    EXPECT_EQ(control<QComboBox>(&window, "Nyomtval")->currentText(), u"Irodai"_s);
    auto* name = control<QLabel>(&window, "Label_NewFileName");
    EXPECT_TRUE(name->text().endsWith(
        u"2026.11.01_-_2026.11.30_banki_parositatlan_tetelek_lista_2026-12-13_093005.pdf"_s))
        << name->text().toStdString();
    // The clock moves before the date does, so the new "_100000" suffix shows the name is rebuilt
    // with the current time when a date changes.
    clock_.set(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)));
    control<QDateEdit>(&window, "DateFrom")->setDate(QDate(2026, 11, 15));
    EXPECT_TRUE(name->text().endsWith(
        u"2026.11.15_-_2026.11.30_banki_parositatlan_tetelek_lista_2026-12-13_100000.pdf"_s));
    EXPECT_EQ(window.pdfPath(), name->text());
}

// With C1 and C2 unticked no status is left. The click gives the refusal message and the window
// stays open.
TEST_F(ReportWindowsTest, DepositListRefusesNoStatusThenWritesThePdfItNamed) {
    auto c = context();
    banking::WinRepBankDeposit window(c);
    window.show();
    control<QCheckBox>(&window, "C1")->setChecked(false);
    control<QCheckBox>(&window, "C2")->setChecked(false);
    control<QPushButton>(&window, "Button_1")->click();
    EXPECT_EQ(prompter().messages(), QStringList{u"Jelöljön ki legalább egy státuszt!"_s});
    EXPECT_TRUE(window.isVisible());

    control<QCheckBox>(&window, "C3")->setChecked(true);
    // The path is read before the click, so the check proves the file written is the one whose
    // name was shown. On success the window closes.
    const QString path = window.pdfPath();
    control<QPushButton>(&window, "Button_1")->click();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(prompter().messages().last(), u"A PDF file létrejött az adott helyen!\r\n"_s + path);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ReportWindowsTest, DepositListPrintsToThePreviewOfTheChosenPrinter) {
    auto c = context();
    banking::WinRepBankDeposit window(c);
    // Index 1 is the second printer. Even with no data the list comes out as one page.
    control<QComboBox>(&window, "Nyomtval")->setCurrentIndex(1);
    control<QPushButton>(&window, "Button_Start")->click();
    ASSERT_EQ(printing.shown.size(), 1);
    EXPECT_EQ(printing.shown[0].second, u"Pult"_s);
    EXPECT_EQ(printing.shown[0].first.pageCount(), 1);
}

// All 18 type boxes start ticked. Unticking Check_ChangeAll clears them and the daily summary.
// Ticking it again also ticks the monthly summary, which started unticked.
TEST_F(ReportWindowsTest, PaymentFilterTicksEverythingAndChangeAllSwitchesTheSummariesToo) {
    auto c = context();
    banking::BefSzurNew window(c);
    EXPECT_EQ(window.windowTitle(), u"Befizetés szűrőfeltételeinek megadása - ver:2.0"_s);
    EXPECT_EQ(window.size(), QSize(532, 562));
    ASSERT_EQ(window.typeBoxes().size(), 18);
    for (const QCheckBox* box : window.typeBoxes()) {
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    }
    EXPECT_EQ(window.typeBoxes()[3]->text(), u"Dorvány és Vidéke Tksz"_s);
    EXPECT_EQ(window.typeBoxes()[17]->text(), u"Sárga csekk"_s);
    auto* daily = control<QCheckBox>(&window, "cResz");
    auto* monthly = control<QCheckBox>(&window, "cbGroupByMonthly");
    auto* all = control<QCheckBox>(&window, "Check_ChangeAll");
    EXPECT_EQ(daily->text(), u"Napi összesítés"_s);
    EXPECT_TRUE(daily->isChecked());
    EXPECT_FALSE(monthly->isChecked());
    EXPECT_TRUE(all->isChecked());

    all->setChecked(false);
    EXPECT_FALSE(daily->isChecked());
    for (const QCheckBox* box : window.typeBoxes()) {
        EXPECT_FALSE(box->isChecked());
    }
    // With no type ticked OK is refused and nothing reaches the preview.
    control<QPushButton>(&window, "Button_OK")->click();
    EXPECT_EQ(prompter().messages(), QStringList{u"Jelöljön ki legalább egy befizetés típust!"_s});
    EXPECT_TRUE(printing.shown.isEmpty());

    all->setChecked(true);
    EXPECT_TRUE(monthly->isChecked());
    EXPECT_TRUE(daily->isChecked());
}

TEST_F(ReportWindowsTest, PaymentReportRunsTheTickedTypesIntoThePreview) {
    // One 1000 and one 5000 payment on 2026-12-02, of two different types.
    db().SQL(
        u"INSERT INTO invoices (biz, sub_id, datum, db, ft, jel, tipus, storno) VALUES "
        u"('1', 1, '2026-12-02', 1, 1000, 'B', 'PTAR', ' '), ('2', 1, '2026-12-02', 1, 5000, 'B', "
        u"'OTP', ' ')");
    auto c = context();
    banking::BefSzurNew window(c);
    window.show();
    control<QCheckBox>(&window, "cResz")->setChecked(false);
    for (QCheckBox* box : window.typeBoxes()) {
        // Only the box with this label stays ticked, so the 5000 payment of the other type must
        // not appear. The expected title shows the period running from the month's start to the
        // clock's day.
        box->setChecked(box->text() == u"Pénztári befizetés");
    }
    control<QPushButton>(&window, "Button_OK")->click();
    ASSERT_EQ(printing.shown.size(), 1);
    const auto& page = printing.shown[0].first.page(0);
    EXPECT_NE(page.findText(u"Befizetések - ver:2.0 - 2026.12.01-2026.12.13"_s), nullptr);
    EXPECT_NE(page.findText(u"ÖSSZESEN: "_s + core::formatAmount(std::int64_t{1000})), nullptr)
        << page.texts().join(u'|').toStdString();
    EXPECT_EQ(page.findText(u"OTP"_s), nullptr);
    // The bar at 100 and the hidden window show the run finished and closed the filter.
    EXPECT_EQ(control<QProgressBar>(&window, "ProgressBar")->value(), 100);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
