/*
 * Drives the batch invoicing window and its entry function against the fixture database, with a
 * prompter that records questions, waits and messages and replays queued yes/no answers in order.
 * The fixture's context routes navigation requests into `shown`, every dialog run into `dialogs`,
 * and the window's exit callback into `exits`. The tests cover the pre-checks before the window
 * opens, queueing and unqueueing towns as jobs, running the queue, correction and credit runs from
 * typed invoice numbers, and a preview that must change no table counts. Grid contents are
 * compared as rows of cells joined by '|'.
 */
#include "invoicing/windows/batch_window.h"
#include "batch_fixture.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Records the window's side effects in plain fields so each test can assert on them after clicks
// and signals.
class BatchWindowTest : public test::BatchFixture {
protected:
    void SetUp() override {
        BatchFixture::SetUp();
        // Session user and company data are set before any context is built, so every window in a
        // test sees them.
        session.AUSER.userName = u"kata"_s;
        session.CEGTOMB = {u"Kábel Kft."_s, u"Kecskemét"_s, u"11111111-2-03"_s,
                           u"11732002-20345678"_s};
        // A navigation request is stored as "page/filter", e.g. page 2 with filter 15 gives
        // "2/15".
        navigation.setShowFiltered([this](int page, int filter) {
            shown.append(QString::number(page) + u'/' + QString::number(filter));
        });
    }
    invoicing::BatchWindowsContext context() {
        // The last context argument is the exit callback; the tests expect it to run once when the
        // window is accepted.
        invoicing::BatchWindowsContext c{session, db(), prompter(), clock_, navigation, [this] {
                                             ++exits;
                                         }};
        // Dialogs are never shown: each run is logged as "objectName title", handed to `onDialog`
        // while still alive, then reported as Rejected.
        c.runDialog = [this](QDialog& d) {
            dialogs.append(d.objectName() + u' ' + d.windowTitle());
            if (onDialog) {
                onDialog(d);
            }
            return int(QDialog::Rejected);
        };
        return c;
    }
    // Missing items become empty cells, so summary rows such as "||=====|||" keep one cell per
    // column.
    static QStringList rows(QWidget* w, const char* name) {
        auto* g = ui::control<QTableWidget>(w, name);
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->columnCount(); ++c) {
                cells.append(g->item(r, c) ? g->item(r, c)->text() : QString());
            }
            out.append(cells.join(u'|'));
        }
        return out;
    }

    app::Session session;
    ui::Navigation navigation;
    QStringList shown;
    QStringList dialogs;
    // Set by a test to read a dialog's controls before `runDialog` returns.
    std::function<void(QDialog&)> onDialog;
    int exits = 0;
};

}  // namespace

// Each pre-check question gets one queued answer; a yes sends the clerk to the desk list, and only
// when every question is declined does the window dialog run.
TEST_F(BatchWindowTest, PreChecksSendTheClerkToTheDeskListOrOpenTheWindow) {
    auto c = context();
    prompter().answer({true});
    invoicing::CSOPSZLAKESZ(c, nullptr);
    EXPECT_EQ(shown, QStringList{u"2/15"_s});
    EXPECT_TRUE(dialogs.isEmpty());
    ASSERT_EQ(prompter().questions().size(), 1);
    EXPECT_EQ(prompter().questions().first(), invoicing::batch::kWithoutRatesQuestion);
    EXPECT_TRUE(invoicing::batch::kWithoutRatesQuestion.startsWith(
        u"Van olyan elofizeto, akinek még nincs vagy már lejártak a szolgáltatási díjtételei!\r\nKérem nézze át"_s));

    prompter().clear();
    // The first question is declined and the second, about one new subscriber, accepted, so
    // navigation goes to "2/16" instead.
    prompter().answer({false, true});
    invoicing::CSOPSZLAKESZ(c, nullptr);
    EXPECT_EQ(shown, (QStringList{u"2/15"_s, u"2/16"_s}));
    EXPECT_EQ(prompter().questions().last(), invoicing::batch::newSubscribersQuestion(1));
    EXPECT_TRUE(dialogs.isEmpty());

    prompter().clear();
    // Both declined: the window opens once and `shown` stays at two entries.
    prompter().answer({false, false});
    invoicing::CSOPSZLAKESZ(c, nullptr);
    EXPECT_EQ(dialogs, QStringList{u"CsopSzlaKesz Csoportos számlakészítés és nyomtatás"_s});
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(exits, 0);  // the test's runner does not close the window

    // Nothing to mend: no question at all.
    exec(u"UPDATE subs SET aktiv = 'M' WHERE id IN (17, 18)");
    prompter().clear();
    // No answer is queued here, yet the window still opens, so a second dialog entry is expected.
    invoicing::CSOPSZLAKESZ(c, nullptr);
    EXPECT_TRUE(prompter().questions().isEmpty());
    EXPECT_EQ(dialogs.size(), 2);
}

TEST_F(BatchWindowTest, QueueRunAndTheListsOfTheMakingPage) {
    auto c = context();
    invoicing::BatchWindow w(c);
    // Controls are read only after a successful load, which fills the grids.
    ASSERT_TRUE(w.load());
    auto* tabs = ui::control<QTabWidget>(&w, "Tab_1");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), u" Számla készítés "_s);
    EXPECT_EQ(tabs->tabText(1), u" Nyomtatás "_s);
    EXPECT_EQ(tabs->tabText(2), u"Csoportos javítás"_s);
    EXPECT_EQ(ui::control<QComboBox>(&w, "Combo_BillingCycle")->currentText(), u"Havi"_s);
    EXPECT_EQ(ui::control<QLineEdit>(&w, "Vidoszak")->text(),
              invoicing::batch::monthName(today.month()));
    EXPECT_EQ(ui::control<QSpinBox>(&w, "VHo")->value(), 1);
    // Sources are listed Ágasegyháza, Budapest, Kecskemét, not in id order.
    EXPECT_EQ(rows(&w, "Grid_CitiesSRC"), (QStringList{u"2|Ágasegyháza|6076|10|12|1|1|1|Havi"_s,
                                                       u"3|Budapest|1011|1|1|0|0|0|Havi"_s,
                                                       u"1|Kecskemét|6000|2|2|0|0|0|Havi"_s}));
    // Loading reports numbered steps to the prompter's wait texts.
    EXPECT_TRUE(prompter().waits().contains(u" / Adatok előkészítése... (1/3)"_s));
    EXPECT_TRUE(prompter().waits().contains(u" / Adatok beltöltése GRID-be... (3/3)"_s));

    // The month's name follows the month; the filter narrows the sources.
    auto* month = ui::control<QComboBox>(&w, "Combo_CurrentMonth");
    // The combo index is 0-based and months 1-based, so index month % 12 is the next month; in
    // December, index 0 gives monthName(1).
    month->setCurrentIndex(today.month() % 12);
    EXPECT_EQ(ui::control<QLineEdit>(&w, "Vidoszak")->text(),
              invoicing::batch::monthName(today.month() % 12 + 1));
    month->setCurrentIndex(today.month() - 1);
    // The name filter keeps only towns containing "Kecs"; clearing it brings all three back for
    // the steps below.
    ui::control<QLineEdit>(&w, "cSearchCityName")->setText(u"Kecs"_s);
    EXPECT_EQ(rows(&w, "Grid_CitiesSRC"), QStringList{u"1|Kecskemét|6000|2|2|0|0|0|Havi"_s});
    ui::control<QLineEdit>(&w, "cSearchCityName")->clear();

    auto* sources = ui::control<QTableWidget>(&w, "Grid_CitiesSRC");
    // Double-clicking a source row queues that town: a job row is written and its id, read back,
    // leads the queued grid row.
    emit sources->cellDoubleClicked(0, 1);
    const QString jobId = scalar(u"SELECT id FROM cities_for_invoices WHERE city_id = 2");
    EXPECT_EQ(rows(&w, "Grid_CitiesCurrent"), (QStringList{jobId + u"|2|Ágasegyháza|6076|10|Havi"_s,
                                                           u"||=====|||"_s, u"||Össz.:||10|"_s}));
    EXPECT_EQ(rows(&w, "Grid_CitiesSRC").size(), 2);
    // The summary rows are no jobs.
    emit ui::control<QTableWidget>(&w, "Grid_CitiesCurrent")->cellDoubleClicked(2, 0);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM cities_for_invoices"), u"1"_s);

    // A declined start question must create no invoice headers.
    prompter().answer({false});
    ui::control<QPushButton>(&w, "Button_3")->click();
    EXPECT_EQ(prompter().questions().last(), u"Indulhat a számlák készítése?"_s);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoiceheaders"), u"0"_s);

    // With VHo set to 2, every invoice line is expected to carry db 2.000.
    ui::control<QSpinBox>(&w, "VHo")->setValue(2);
    prompter().answer({true});
    ui::control<QPushButton>(&w, "Button_3")->click();
    EXPECT_EQ(prompter().seen().last().text, u"Kész, 10 db számla készült!"_s);
    EXPECT_EQ(prompter().seen().last().title, u"!"_s);
    EXPECT_TRUE(prompter().waits().contains(u" / Település: Ágasegyháza (10)"_s));
    // The bar ends at 11 after the ten subscribers of the one queued town.
    EXPECT_EQ(ui::control<QProgressBar>(&w, "ProgressBar")->value(), 11);
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(DISTINCT db) FROM invoices"), u"2.000"_s);
    // A finished job leaves the queue, whose total drops to 0, and appears in the finished grid
    // with its counts.
    EXPECT_EQ(rows(&w, "Grid_CitiesCurrent"), (QStringList{u"||=====|||"_s, u"||Össz.:||0|"_s}));
    EXPECT_EQ(rows(&w, "Grid_CitiesFinish"),
              (QStringList{jobId + u"|Ágasegyháza|6076|10|10|0|Havi"_s, u"|=====|||||"_s,
                           u"|Össz.:||10|10|0|"_s}));

    // Queue all: asked first.
    prompter().answer({true});
    ui::control<QPushButton>(&w, "Button_AllCitiesToCuttentCities")->click();
    EXPECT_EQ(prompter().questions().last(), u"Az összes településnek szeretnél számlázni?"_s);
    // Budapest and Kecskemét are queued, plus the separator and total rows, for four rows.
    EXPECT_EQ(rows(&w, "Grid_CitiesCurrent").size(), 4);
    EXPECT_TRUE(rows(&w, "Grid_CitiesSRC").isEmpty());
    // Unqueue the first queued town.
    emit ui::control<QTableWidget>(&w, "Grid_CitiesCurrent")->cellDoubleClicked(0, 0);
    EXPECT_EQ(rows(&w, "Grid_CitiesSRC"), QStringList{u"3|Budapest|1011|1|1|0|0|0|Havi"_s});

    // Accepting the window calls the exit callback.
    w.done(QDialog::Accepted);
    EXPECT_EQ(exits, 1);
}

TEST_F(BatchWindowTest, CorrectionCreditAndPreviewFromTheWindow) {
    auto c = context();
    invoicing::BatchWindow w(c);
    ASSERT_TRUE(w.load());
    auto* text = ui::control<QPlainTextEdit>(&w, "TextBox");
    // The list mixes commas, a line break and a trailing comma; the run reports two invoices made.
    text->setPlainText(u"1,2,\r\n14"_s);
    prompter().answer({true});
    ui::control<QPushButton>(&w, "Button_JavCsopSzla")->click();
    // The start question is the title of the second-to-last message, recorded before the result.
    EXPECT_EQ(prompter().seen().at(prompter().seen().size() - 2).title,
              u"Indulhat a számlák készítése?"_s);
    EXPECT_EQ(prompter().seen().last().text, u"Kész, 2 db számla készült!"_s);

    // Of these three numbers, the credit run reports one as not existing and makes two credit
    // invoices.
    text->setPlainText(u"101,102,7"_s);
    prompter().answer({true});
    ui::control<QPushButton>(&w, "Button_JavCsopJovair")->click();
    EXPECT_EQ(prompter().questions().last(), u"Indulhat a jóváíró számlák készítése?"_s);
    EXPECT_EQ(
        prompter().seen().last().text,
        u"2 darab jóváíró számla készült. Hibásan megadott (nem létezo) számlaszámok: 1 darab."_s);

    // The preview of the remaining towns writes nothing and shows its figures.
    const QString before = scalar(
        u"SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM invoiceheaders), "
        u"(SELECT COUNT(*) FROM cities_for_invoices), (SELECT COUNT(*) FROM system_events))");
    QStringList towns;
    // Captures the preview grid while the dialog still exists, since `runDialog` calls this hook
    // before returning.
    onDialog = [&](QDialog& d) {
        towns = rows(&d, "Grid_Towns");
    };
    ui::control<QPushButton>(&w, "Button_Preview")->click();
    EXPECT_EQ(dialogs, QStringList{u"CsopSzlaElonezet Csoportos számlázás előnézete"_s});
    // Each row's last two figures add up to the gross, e.g. 6299.21 + 1700.79 = 8000.00; the total
    // row sums the columns: 2 + 10 + 0 = 12 and 8000 + 30000 = 38000.
    EXPECT_EQ(towns, (QStringList{u"1|Kecskemét|2|8000.00|6299.21|1700.79"_s,
                                  u"2|Ágasegyháza|10|30000.00|23622.00|6378.00"_s,
                                  u"3|Budapest|0|0.00|0.00|0.00"_s,
                                  u"|Össz.:|12|38000.00|29921.21|8078.79"_s}));
    // Equal counts before and after show the preview wrote no headers, jobs or events.
    EXPECT_EQ(
        scalar(
            u"SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM invoiceheaders), "
            u"(SELECT COUNT(*) FROM cities_for_invoices), (SELECT COUNT(*) FROM system_events))"),
        before);
}
