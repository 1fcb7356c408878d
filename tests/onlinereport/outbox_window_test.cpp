/*
 * Tests the outbox window over four seeded outbox rows: its default list of the last 30 days with
 * the newest first, the state labels and counts, filtering by state, showing a row's messages, and
 * resending. Controls are looked up by object name through ui::control. Filter changes take effect
 * only when refresh() is called.
 */
#include "onlinereport/windows/outbox_window.h"
#include "support/database_test.h"
#include "ui/named.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace tarvo::test {

namespace {

class OutboxWindowTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        const QString today = clock_.now().date().toString(u"yyyy-MM-dd"_s);
        const QString old = clock_.now().date().addDays(-60).toString(u"yyyy-MM-dd"_s);
        // Three rows are dated today and one 60 days back; the old row appears only once From is
        // moved 90 days back. 102 is aborted with a message, and 103 is a queued modification of
        // 101.
        const auto r = db().query(
            u"INSERT INTO nav_outbox (bizszam, sub_id, operation, base_bizszam, state, "
            u"transaction_id, op_index, "
            u"attempts, messages, created) VALUES "
            u"('101', 1, 'CREATE', '', 'done', 'T1', 1, 1, NULL, ?), "
            u"('102', 2, 'CREATE', '', 'aborted', 'T1', 2, 1, 'ERROR INVALID_CUSTOMER: Hibás "
            u"vevő', ?), "
            u"('103', 1, 'MODIFY', '101', 'queued', '', 0, 0, NULL, ?), "
            u"('90', 1, 'CREATE', '', 'done', 'T0', 1, 1, NULL, ?)",
            {today, today, today, old});
        ASSERT_TRUE(r) << r.error().message.toStdString();
    }
    // Reads a column's texts from top to bottom; every cell is expected to hold an item.
    QStringList column(QTableWidget* grid, int col) {
        QStringList out;
        for (int i = 0; i < grid->rowCount(); ++i) {
            out.append(grid->item(i, col)->text());
        }
        return out;
    }
};

TEST_F(OutboxWindowTest, ListsByStateAndDateShowsMessagesAndResendsARefusedRow) {
    onlinereport::OutboxContext context{db(), prompter(), clock_};
    onlinereport::NavOutbox w(context);
    w.refresh();
    auto* grid = ui::control<QTableWidget>(&w, "Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(w.windowTitle(), u"Online számla adatszolgáltatás"_s);
    // The last 30 days, newest first; the old row stays out.
    EXPECT_EQ(column(grid, 0), (QStringList{u"103"_s, u"102"_s, u"101"_s}));
    EXPECT_EQ(column(grid, 1), (QStringList{u"MODIFY (101)"_s, u"CREATE"_s, u"CREATE"_s}));
    EXPECT_EQ(column(grid, 2), (QStringList{u"Várakozik"_s, u"Elutasítva"_s, u"Befogadva"_s}));
    // The counts include the old row, which is outside the shown dates: 101 and 90 make
    // "Befogadva: 2".
    EXPECT_EQ(ui::control<QLabel>(&w, "Counts")->text(),
              u"Várakozik: 1, Elküldve: 0, Befogadva: 2, Elutasítva: 1, Hibás: 0"_s);

    ui::control<QComboBox>(&w, "State")->setCurrentText(u"Elutasítva"_s);
    w.refresh();
    ASSERT_EQ(column(grid, 0), QStringList{u"102"_s});
    grid->selectRow(0);
    EXPECT_EQ(ui::control<QPlainTextEdit>(&w, "Messages")->toPlainText(),
              u"ERROR INVALID_CUSTOMER: Hibás vevő"_s);

    // Once confirmed, the row returns to queued with its transaction id and index cleared, so the
    // Elutasítva filter then shows nothing.
    prompter().answer({true});
    ui::control<QPushButton>(&w, "Resend")->click();
    EXPECT_EQ(
        prompter().questions(),
        QStringList{
            u"Javította a(z) 102 számú számla adatait? A számla újra a küldési sorba kerül."_s});
    EXPECT_EQ(grid->rowCount(), 0);  // no longer refused
    EXPECT_EQ(db().SQL(u"SELECT CONCAT(state, '/', transaction_id, '/', op_index) FROM nav_outbox "
                       u"WHERE bizszam = "
                       u"'102'")
                  .value(1, 1)
                  .toString(),
              u"queued//0"_s);

    // A row the authority took cannot be resent.
    ui::control<QComboBox>(&w, "State")->setCurrentText(u"Mind"_s);
    ui::control<QDateEdit>(&w, "From")->setDate(clock_.now().date().addDays(-90));
    w.refresh();
    ASSERT_EQ(column(grid, 0), (QStringList{u"103"_s, u"102"_s, u"101"_s, u"90"_s}));
    // Row 2 is 101, which is done. Resend only shows a notice and asks no question, so the
    // question count stays at 1.
    grid->selectRow(2);
    ui::control<QPushButton>(&w, "Resend")->click();
    EXPECT_EQ(prompter().seen().last().text, u"Csak hibás vagy elutasított sor küldhető újra."_s);
    EXPECT_EQ(prompter().questions().size(), 1);
}

}  // namespace

}  // namespace tarvo::test
