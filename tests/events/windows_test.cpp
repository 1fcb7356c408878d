/*
 * Tests the event alert window and the event-log filter window against a seeded database. The
 * fixture inserts one city, one street, subscriber 12 and three system events: two open and one
 * already resolved. It also sets the session user to "kiss" and records subscriber jumps,
 * alert-image switches and reauthentication answers through the context it builds. Each test
 * builds a fresh EventWindowsContext and constructs a window. It then drives the window through
 * the controls that ui::control finds by object name and checks grid cells, prompter traffic,
 * database rows and the documents handed to the recording print service.
 */
#include "events/windows/event_windows.h"
#include "support/database_test.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace tarvo;
using namespace tarvo::events;
using namespace Qt::StringLiterals;

namespace {

// Print service stub: preview keeps each document and its printer in two parallel lists, in call
// order, and choosePrinter always answers with no choice.
class RecordingPrinting : public documents::PrintService {
public:
    // Offers two printers with "Másik" as the current one; the filter-window test expects the
    // printer combo to start on that name.
    documents::PrinterList printers() override { return {{u"Egyik"_s, u"Másik"_s}, u"Másik"_s, 2}; }
    std::optional<QString> choosePrinter(const QString&) override { return std::nullopt; }
    void preview(const documents::Document& document, const QString& printer) override {
        shown.push_back(document);
        printers_.append(printer);
    }
    std::vector<documents::Document> shown;
    QStringList printers_;
};

class EventWindows : public test::DatabaseTest {
protected:
    // Base setup may fail fatally, for example without a database, and the early return keeps the
    // inserts from running against it.
    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        exec(u"INSERT INTO cities (id, name) VALUES (1, 'Kecskemét')");
        exec(u"INSERT INTO streets (id, name) VALUES (1, 'Fő utca')");
        exec(
            u"INSERT INTO subs (id, name, city_id, street_id, hazszam) VALUES (12, 'Bús Béla', 1, "
            u"1, '7')");
        // Event 1 is an open warning of kiss for subscriber 12, event 2 an open error of nagy with
        // an empty sub_id, and event 3 a resolved warning; the tests rely on these ids and on the
        // date order 1 < 2 < 3.
        exec(
            u"INSERT INTO system_events (id, `date`, modul, msg, `user`, sub_id, `type`, resolved, "
            u"resolver)"
            u" VALUES (1, '2026-12-01 08:00:00', 'DijMent', 'Díj hiba', 'kiss', '12', 'warning', "
            u"NULL, NULL),"
            u" (2, '2026-12-02 09:00:00', 'Serkod()', 'Nincs válasz', 'nagy', '', 'error', NULL, "
            u"NULL),"
            u" (3, '2026-12-03 10:00:00', 'DijMent', 'Régi', 'kiss', '12', 'warning', '2026-12-04 "
            u"11:00:00', 'nagy')");
        // "kiss" becomes the resolver written by the alert window and the user preselected in the
        // log filter window.
        session.AUSER.userName = u"kiss"_s;
        // Only the subscriber id of each jump is kept, so the double-click test can compare the
        // whole list.
        navigation.setJumpToSubscriber(
            [this](core::SubscriberId id, bool) { jumps.append(id.value()); });
    }
    // Fails the current test with the database's own error text when a statement is rejected.
    void exec(QStringView statement) {
        const auto r = db().query(statement);
        ASSERT_TRUE(r.has_value()) << r.error().message.toStdString();
    }
    // The alert-image lambda logs every value the window sends. The reauthentication lambda reads
    // the flag when it is called, not when the context is built, so setting it after context()
    // still takes effect, as the log test does.
    EventWindowsContext context() {
        return EventWindowsContext{session,
                                   db(),
                                   prompter(),
                                   clock_,
                                   printing,
                                   navigation,
                                   [this](bool v) { alertImage.append(v); },
                                   [this] {
                                       return reauthenticated;
                                   }};
    }
    // Collects the texts of column c from top to bottom; every cell in that column must hold an
    // item.
    static QStringList column(QTableWidget* grid, int c) {
        QStringList cells;
        for (int r = 0; r < grid->rowCount(); ++r) {
            cells.append(grid->item(r, c)->text());
        }
        return cells;
    }

    session::Session session;
    RecordingPrinting printing;
    ui::Navigation navigation;
    QList<qint64> jumps;
    QList<bool> alertImage;
    bool reauthenticated = true;
};

// Open events are listed newest first, and resolved ones join only while the check box is ticked.
TEST_F(EventWindows, ListsOpenAlertsAndWithResolvedOnesOnRequest) {
    auto c = context();
    WinEventsAlert w(c);
    w.GRIDFILL_EVENTALERTS();
    auto* grid = ui::control<QTableWidget>(&w, "Grid_Events");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->horizontalHeaderItem(10)->text(), u"Megoldó"_s);
    EXPECT_EQ(grid->columnWidth(6), 270);
    // Ordered by date descending: event 2 (Dec 2) above event 1 (Dec 1).
    EXPECT_EQ(column(grid, 0), (QStringList{u"2"_s, u"1"_s}));
    // The address cell joins city, street and house number of subscriber 12; event 1 is row 1.
    EXPECT_EQ(grid->item(1, 3)->text(), u"Kecskemét, Fő utca 7"_s);
    EXPECT_EQ(grid->item(1, 1)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(grid->item(1, 6)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    // The first row is selected, its message shown, the button offered.
    auto* message = ui::control<QLabel>(&w, "Label_Message");
    auto* solved = ui::control<QPushButton>(&w, "Button_EventSolved");
    EXPECT_EQ(message->text(), u"Nincs válasz"_s);
    EXPECT_FALSE(solved->isHidden());

    // Ticking refills at once, and resolved event 3 (Dec 3) becomes the top row.
    ui::control<QCheckBox>(&w, "Check_ShowSolved")->setChecked(true);
    EXPECT_EQ(column(grid, 0), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    EXPECT_EQ(grid->item(0, 9)->text(), u"2026-12-04 11:00:00"_s);
    EXPECT_EQ(grid->item(0, 10)->text(), u"nagy"_s);
    EXPECT_EQ(message->text(), u"Régi"_s);
    // The selected row is already resolved, so the resolve button hides; selecting an open row
    // shows it again, and an empty selection hides it.
    EXPECT_TRUE(solved->isHidden());
    grid->selectRow(1);
    EXPECT_FALSE(solved->isHidden());
    grid->clearSelection();
    EXPECT_TRUE(solved->isHidden());
}

// Resolving needs a selection and a confirmation, refills the grid afterwards and reports a
// resolver who came first.
TEST_F(EventWindows, ResolvingAsksRefillsAndHidesTheImageWhenEmpty) {
    auto c = context();
    WinEventsAlert w(c);
    w.GRIDFILL_EVENTALERTS();
    auto* grid = ui::control<QTableWidget>(&w, "Grid_Events");
    grid->clearSelection();
    // Without a selection the click only shows a message and asks nothing.
    w.ONCLICK_EVENTRESOLVED();
    EXPECT_EQ(prompter().messages(),
              (QStringList{u"Kérem válassza ki a megfelelő esemény tételt!"_s}));
    prompter().clear();

    // "No" leaves the event open.
    grid->selectRow(1);
    // Queued answers are used in order: "no" for event 1 here, then "yes" twice below.
    prompter().answer({false, true, true});
    w.ONCLICK_EVENTRESOLVED();
    EXPECT_EQ(prompter().questions(),
              (QStringList{
                  u"Megoldottnak állítsam be a következő eseményt: \r\n\"Díj hiba\"\r\n (?)"_s}));
    // After "no" nothing changes and both rows stay.
    EXPECT_EQ(grid->rowCount(), 2);
    // Somebody else resolves event 2 meanwhile; our yes tells us who did.
    exec(
        u"UPDATE system_events SET resolved = '2026-12-05 10:00:00', resolver = 'nagy' WHERE id = "
        u"2");
    // Row 0 is event 2. It was resolved in the database after the grid was filled, so "yes"
    // reports the other resolver and the refill drops it.
    grid->selectRow(0);
    w.ONCLICK_EVENTRESOLVED();
    EXPECT_EQ(prompter().messages().last(),
              u"Ezt az eseményt közben már megoldotta: nagy (2026-12-05 10:00:00)."_s);
    EXPECT_EQ(column(grid, 0), (QStringList{u"1"_s}));
    // One open event is still left, so the image is not touched yet.
    EXPECT_TRUE(alertImage.isEmpty());
    // Resolving the last one empties the list and hides the main window's image.
    w.ONCLICK_EVENTRESOLVED();
    EXPECT_EQ(grid->rowCount(), 0);
    // Exactly one switch, to false, sent when the list became empty.
    EXPECT_EQ(alertImage, (QList<bool>{false}));
    EXPECT_EQ(db().SQL(u"SELECT resolver FROM system_events WHERE id = 1").value(1, 1).toString(),
              u"kiss"_s);
}

// Double click jumps only for an event that has a subscriber, and only then closes the dialog.
TEST_F(EventWindows, DoubleClickJumpsToTheSubscriberOnly) {
    auto c = context();
    WinEventsAlert w(c);
    w.GRIDFILL_EVENTALERTS();
    auto* grid = ui::control<QTableWidget>(&w, "Grid_Events");
    // Event 2 has an empty sub_id: no jump, and the dialog result stays 0.
    grid->selectRow(0);  // the error without a subscriber
    w.ONDBCLICK_EVENTGRID();
    EXPECT_TRUE(jumps.isEmpty());
    EXPECT_EQ(w.result(), 0);
    // Row 1 is event 1 of subscriber 12: one jump with id 12, and the dialog is accepted.
    grid->selectRow(1);
    w.ONDBCLICK_EVENTGRID();
    EXPECT_EQ(jumps, (QList<qint64>{12}));
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
}

// A refused reauthentication opens nothing. With it granted, the filter window prints the chosen
// user's events between two dates.
TEST_F(EventWindows, PrintedLogFromTheFilterWindow) {
    // These rows fill the user combo.
    exec(u"INSERT INTO users (usernev) VALUES ('nagy'), ('kiss')");
    auto c = context();
    // NAPLO asks for reauthentication first; false makes it return before any window or document.
    reauthenticated = false;
    NAPLO(c, nullptr);  // refused: nothing opens, nothing is printed
    EXPECT_TRUE(printing.shown.empty());

    DatumbeNaplo w(c);
    w.load();
    EXPECT_EQ(w.windowTitle(), u"Szűrőfeltétel megadása"_s);
    EXPECT_EQ(w.size(), QSize(400, 300));
    auto* users = ui::control<QComboBox>(&w, "Combo_UserSelect");
    // The combo starts on the session user.
    EXPECT_EQ(users->currentText(), u"kiss"_s);
    EXPECT_EQ(ui::control<QComboBox>(&w, "Nyomtval")->currentText(), u"Másik"_s);
    // Dec 1 to Dec 3 covers all three events, but only events 1 and 3 are kiss's.
    ui::control<QDateEdit>(&w, "VMtol")->setDate(QDate(2026, 12, 1));
    ui::control<QDateEdit>(&w, "VMig")->setDate(QDate(2026, 12, 3));
    EXPECT_TRUE(ui::control<QPushButton>(&w, "PDF")->isHidden());
    ui::control<QPushButton>(&w, "Start")->click();
    ASSERT_EQ(printing.shown.size(), 1u);
    EXPECT_EQ(printing.printers_, (QStringList{u"Másik"_s}));
    const documents::Document& doc = printing.shown.front();
    EXPECT_EQ(doc.jobName(), u"Eseménynapló"_s);
    const QStringList texts = doc.page(0).texts();
    EXPECT_TRUE(texts.contains(u"Díj hiba"_s));
    EXPECT_TRUE(texts.contains(u"Régi"_s));
    // Event 2 falls inside the period but belongs to nagy, so the user filter drops it.
    EXPECT_FALSE(texts.contains(u"Nincs válasz"_s));  // nagy's
    // A timestamp the page carries; it is not the date of any event row.
    EXPECT_TRUE(texts.contains(u"2026-12-13 09:30:00"_s));
    EXPECT_TRUE(texts.contains(u"Eseménynapló Időszak: 2026.12.01-2026.12.03"_s));
    // The row count, 2, right-aligned in a padded field.
    EXPECT_TRUE(texts.contains(u"              2"_s));  // the count under the rows
    // Start closes the filter window as accepted after handing the document to preview.
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
}

}  // namespace
