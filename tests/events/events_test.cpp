/*
 * Checks the alert list, alert resolution, event-log selection and the event-log printout against
 * a database seeded with one subscriber and five system events. `alertRows` and `hasOpenAlerts`
 * must agree on what counts as open. `resolveAlert` must keep the first resolver, also when
 * another connection resolves the same row concurrently. `logUsers` and `logRows` select a user's
 * events over whole days, in date and id order. `printLog` lays the rows out on pages, checked
 * both as recorded text positions and as PDF text.
 */
#include "events/alerts.h"
#include "events/event_log.h"
#include "support/database_test.h"
#include "support/pdf_text.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <thread>

using namespace tarvo;
using namespace tarvo::events;
using namespace Qt::StringLiterals;

namespace {

class Events : public test::DatabaseTest {
protected:
    // Stops when the base setup failed fatally, so the inserts below never run without a database.
    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        exec(u"INSERT INTO cities (id, name, irsz) VALUES (1, 'Kecskemét', '6000')");
        exec(u"INSERT INTO streets (id, name) VALUES (1, 'Fő utca')");
        // The second name and the plain house number are seeded because the alert row builds its
        // name and address from them.
        exec(
            u"INSERT INTO subs (id, name, name2, city_id, street_id, hazszam, hsz)"
            u" VALUES (12, 'Bús Béla', 'ifj.', 1, 1, '7', '7/B')");
        // 1 open warning of subscriber 12, 2 an error without subscriber,
        // 3 resolved, 4 and 5 ordinary and hidden records.
        exec(
            u"INSERT INTO system_events (id, `date`, modul, msg, `user`, sub_id, `type`, resolved, "
            u"resolver)"
            u" VALUES (1, '2026-12-01 08:00:00', 'DijMent', 'Díj hiba', 'kiss', '12', 'warning', "
            u"NULL, NULL),"
            u" (2, '2026-12-02 09:00:00', 'Serkod()', 'Nincs válasz', 'nagy', '', 'error', NULL, "
            u"NULL),"
            u" (3, '2026-12-03 10:00:00', 'DijMent', 'Régi', 'kiss', '12', 'warning', '2026-12-04 "
            u"11:00:00', 'nagy'),"
            u" (4, '2026-12-03 10:00:00', 'x', 'sima', 'kiss', '12', 'default', NULL, NULL),"
            u" (5, '2026-12-03 10:00:00', 'x', 'rejtett', 'kiss', '12', 'hidden', NULL, NULL)");
    }
    // The fatal assertion returns only from this helper, so the calling test continues after a
    // failed statement.
    void exec(QStringView statement) {
        const auto r = db().query(statement);
        ASSERT_TRUE(r.has_value()) << r.error().message.toStdString();
    }
    // Does no error check and reads row 1, column 1 of the one-based result.
    QString scalar(QStringView statement) { return db().SQL(statement).value(1, 1).toString(); }
};

TEST_F(Events, AlertListOpenOnlyOrWithResolvedNewestFirst) {
    // Only unresolved warning and error rows count. The ordinary and hidden rows are excluded, and
    // the newer event 2 comes before event 1.
    auto open = alertRows(db(), false);
    ASSERT_TRUE(open);
    ASSERT_EQ(open->size(), 2);
    EXPECT_EQ(open->at(0).id, 2);
    EXPECT_EQ(open->at(0).subscriberId, u""_s);
    EXPECT_EQ(open->at(1).id, 1);
    const AlertRow& a = open->at(1);
    EXPECT_EQ(a.subscriberId, u"12"_s);
    // Name and second name are joined by a space. The address uses town, street and the plain
    // house number "7", not the combined "7/B".
    EXPECT_EQ(a.name, u"Bús Béla ifj."_s);
    EXPECT_EQ(a.address, u"Kecskemét, Fő utca 7"_s);
    EXPECT_EQ(a.date, u"2026-12-01 08:00:00"_s);
    EXPECT_EQ(a.area + '|' + a.message + '|' + a.user + '|' + a.type,
              u"DijMent|Díj hiba|kiss|warning"_s);
    EXPECT_TRUE(a.open());

    // With resolved rows included, event 3 is listed first because it is the newest of the three.
    auto all = alertRows(db(), true);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 3);
    EXPECT_EQ(all->at(0).id, 3);
    EXPECT_EQ(all->at(0).resolved, u"2026-12-04 11:00:00"_s);
    EXPECT_EQ(all->at(0).resolver, u"nagy"_s);
    EXPECT_FALSE(all->at(0).open());

    // A resolver without a time is not open either: the desk's check agrees.
    EXPECT_EQ(hasOpenAlerts(db()), true);
    // Setting only a resolver, without a resolution time, closes both open alerts for both checks.
    exec(u"UPDATE system_events SET resolver = 'kiss' WHERE id IN (1, 2)");
    EXPECT_EQ(hasOpenAlerts(db()), false);
    EXPECT_EQ(alertRows(db(), false)->size(), 0);
}

TEST_F(Events, ResolvingKeepsTheFirstResolver) {
    // The message is quoted between CRLF line breaks.
    EXPECT_EQ(resolveQuestion(u"Díj hiba"_s),
              u"Megoldottnak állítsam be a következő eseményt: \r\n\"Díj hiba\"\r\n (?)"_s);
    // The first call stamps resolver and time on the row and reports that it was ours.
    const auto mine = resolveAlert(db(), 1, u"kiss"_s);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->ours);
    EXPECT_EQ(
        scalar(
            u"SELECT CONCAT(resolver, '|', resolved IS NOT NULL) FROM system_events WHERE id = 1"),
        u"kiss|1"_s);
    const QString when = scalar(u"SELECT resolved FROM system_events WHERE id = 1");

    // A later resolver changes nothing. The result names the stored resolver and time, which the
    // notice text quotes.
    const auto late = resolveAlert(db(), 1, u"nagy"_s);
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->ours);
    EXPECT_EQ(resolvedByOtherText(*late),
              u"Ezt az eseményt közben már megoldotta: kiss ("_s + when + u")."_s);
    EXPECT_EQ(scalar(u"SELECT resolver FROM system_events WHERE id = 1"), u"kiss"_s);
}

TEST_F(Events, TwoWorkstationsResolvingAtOnce) {
    // The other workstation's resolution holds the row while ours waits for it.
    auto other = rawConnection();
    ASSERT_TRUE(other->execute("START TRANSACTION").ok());
    ASSERT_TRUE(other
                    ->execute("UPDATE system_events SET resolved = NOW(), resolver = 'nagy'"
                              " WHERE id = 2 AND resolved IS NULL AND resolver IS NULL")
                    .ok());
    test::ScriptedPrompter prompter;
    core::TextLog log(logFolder(), clock_);
    db::Database second(db::createMariaDbConnection(), prompter, log);
    db::ConnectParams p = test::testServer();
    p.database = databaseName();
    second.setParams(p);
    ASSERT_TRUE(second.SQL_CONNECT());
    ASSERT_TRUE(second.SQL_DATABASE_CONNECT());
    // Starts as a failure so that a thread that never assigned a result cannot pass the checks.
    core::Result<Resolution> ours = core::fail(u"nem futott"_s);
    std::thread t([&] { ours = resolveAlert(second, 2, u"kiss"_s); });
    // Gives the thread time to reach the locked row before the other side commits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(other->execute("COMMIT").ok());
    t.join();
    ASSERT_TRUE(ours) << ours.error().message.toStdString();
    EXPECT_FALSE(ours->ours);
    EXPECT_EQ(ours->resolver, u"nagy"_s);
    EXPECT_EQ(scalar(u"SELECT resolver FROM system_events WHERE id = 2"), u"nagy"_s);
}

TEST_F(Events, LogSelectsTheUsersDaysInclusiveByDateAndId) {
    exec(u"INSERT INTO users (usernev) VALUES ('nagy'), ('kiss'), ('admin')");
    // Users come back sorted by name.
    EXPECT_EQ(logUsers(db()).value(), (QStringList{u"admin"_s, u"kiss"_s, u"nagy"_s}));
    // 7 is stored before 6 but happened earlier; 8 is the next day's first second.
    exec(
        u"INSERT INTO system_events (id, `date`, modul, msg, `user`, sub_id) VALUES"
        u" (6, '2026-12-03 23:59:59', 'B', 'késő', 'kiss', ''),"
        u" (7, '2026-12-03 00:00:00', 'A', 'korai', 'kiss', ''),"
        u" (8, '2026-12-04 00:00:00', 'C', 'másnap', 'kiss', ''),"
        u" (9, '2026-12-02 23:59:59', 'D', 'előző nap', 'kiss', ''),"
        u" (10, '2026-12-03 12:00:00', 'E', 'más', '', '')");
    // Both bounds are whole days. Event 7 at 00:00:00 and event 6 at 23:59:59 are included; event
    // 8 at the next midnight and event 9 a second before the day are not. Ties at 10:00 follow id
    // order (3, 4, 5), and hidden records are listed too. Event 10 has another user and is left
    // out.
    const auto rows = logRows(db(), u"kiss"_s, QDate(2026, 12, 3), QDate(2026, 12, 3));
    ASSERT_TRUE(rows);
    QStringList messages;
    for (const LogRow& r : *rows) {
        messages.append(r.message);
    }
    EXPECT_EQ(messages, (QStringList{u"korai"_s, u"Régi"_s, u"sima"_s, u"rejtett"_s, u"késő"_s}));
    // An empty user name matches nothing, even though event 10 was stored with an empty user.
    EXPECT_EQ(logRows(db(), u""_s, QDate(2026, 12, 3), QDate(2026, 12, 3))->size(), 0);
}

TEST_F(Events, LogPrintoutPagesAndCount) {
    QList<LogRow> rows;
    // Seconds are `i % 60`, zero-padded to two digits. Row 1 has an empty subscriber and an empty
    // area.
    for (int i = 1; i <= 50; ++i) {
        rows.append({u"2026-12-03 10:00:%1"_s.arg(i % 60, 2, 10, QChar(u'0')),
                     i == 1 ? u""_s : u"123"_s, i == 1 ? u""_s : u"DijMent"_s,
                     u"üzenet %1"_s.arg(i), u"kiss"_s});
    }
    const LogHeading heading{u"Orsel Tarvo 3.8.6"_s, u"2026-12-13 09:30:00"_s, QDate(2026, 12, 1),
                             QDate(2026, 12, 31)};
    reports::RecordOutput recorded;
    int percent = 0;
    // The progress callback's last value is expected to be 100.
    ASSERT_TRUE(printLog(recorded, rows, heading, [&](int p) { percent = p; }));
    EXPECT_EQ(percent, 100);
    const documents::Document& doc = recorded.document();
    EXPECT_EQ(doc.jobName(), u"Eseménynapló"_s);
    ASSERT_EQ(doc.pageCount(), 2);
    const documents::Page& first = doc.page(0);
    const auto at = [](const documents::Page& page, const QString& text) {
        const documents::TextItem* t = page.findText(text);
        EXPECT_NE(t, nullptr) << text.toStdString();
        return t ? std::pair{t->row, t->column} : std::pair{-1.0, -1.0};
    };
    // Positions are (row, column). Page headers sit at rows 20 and 25, column captions at 35, and
    // data rows start at 40, each 5 below the last.
    EXPECT_EQ(at(first, u"Orsel Tarvo 3.8.6"_s), (std::pair{20.0, 10.0}));
    EXPECT_EQ(at(first, u"Lap: 1"_s), (std::pair{20.0, 200.0}));
    EXPECT_EQ(at(first, u"2026-12-13 09:30:00"_s), (std::pair{25.0, 10.0}));
    const documents::TextItem* title =
        first.findText(u"Eseménynapló Időszak: 2026.12.01-2026.12.31"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->font.bold);
    EXPECT_EQ(title->align, documents::Align::Center);
    EXPECT_EQ(at(first, u"Ügyfél Id"_s), (std::pair{35.0, 37.0}));
    EXPECT_EQ(at(first, u"Üzenet"_s), (std::pair{35.0, 65.0}));
    // The first row: no area and no subscriber.
    EXPECT_EQ(at(first, u"ISMERETLEN"_s), (std::pair{40.0, 42.0}));
    EXPECT_EQ(at(first, u"üzenet 2"_s), (std::pair{45.0, 65.0}));
    // The subscriber id is right-aligned and padded to six characters.
    EXPECT_EQ(first.findText(u"   123"_s)->align, documents::Align::Right);
    // Rows at 40 ... 275 fill page 1 (48 rows); page 2 repeats the header.
    EXPECT_EQ(at(first, u"üzenet 48"_s), (std::pair{275.0, 65.0}));
    const documents::Page& second = doc.page(1);
    EXPECT_NE(second.findText(u"Lap: 2"_s), nullptr);
    EXPECT_NE(second.findText(u"Dátum"_s), nullptr);
    EXPECT_EQ(at(second, u"üzenet 49"_s), (std::pair{40.0, 65.0}));
    // The total goes 2 below the next free row: after row 50 at 45, the next free row is 50, so
    // the total lands at 52. The count is padded to 15 characters at column 200.
    EXPECT_EQ(at(second, u"Összesen: "_s), (std::pair{52.0, 170.0}));
    EXPECT_EQ(at(second, u"             50"_s), (std::pair{52.0, 200.0}));

    // The same rows are printed to a PDF and read back with pdftotext, checking the output and not
    // only the recorded layout.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"naplo.pdf"_s);
    reports::PdfOutput file(pdf);
    ASSERT_TRUE(printLog(file, rows, heading));
    EXPECT_EQ(file.pageCount(), 2);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = test::popplerOutput(f.readAll(), u"pdftotext"_s);
    EXPECT_TRUE(text.contains(u"Eseménynapló Időszak: 2026.12.01-2026.12.31"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"Lap: 2"_s));
    EXPECT_TRUE(text.contains(u"Összesen:"_s));
    EXPECT_TRUE(text.contains(u"üzenet 50"_s));
}

// No rows still gives one page with header and title. The total of 0 sits at 42, two below the
// first free row at 40, matching the placement seen in the printout test.
TEST_F(Events, EmptyPeriodPrintsHeaderAndZero) {
    const auto rows = logRows(db(), u"kiss"_s, QDate(2025, 1, 1), QDate(2025, 1, 31));
    ASSERT_TRUE(rows);
    reports::RecordOutput recorded;
    ASSERT_TRUE(
        printLog(recorded, *rows,
                 {u"P"_s, u"2026-12-13 09:30:00"_s, QDate(2025, 1, 1), QDate(2025, 1, 31)}));
    const documents::Document& doc = recorded.document();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_NE(doc.page(0).findText(u"Eseménynapló Időszak: 2025.01.01-2025.01.31"_s), nullptr);
    const documents::TextItem* count = doc.page(0).findText(u"              0"_s);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->row, 42.0);
}

}  // namespace
