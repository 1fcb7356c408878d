/*
 * Exercises the Database SQL layer against a live server: how values come back typed, with NULLs,
 * how parameters are bound, the SQLBE and SQLKERES helpers, event log rows, error reporting,
 * reconnecting after a lost link, nested transactions, lock-conflict retries and secondary
 * connections. SetUp gives every test a fresh kinds table with one nullable column per value kind.
 * killLink drops the fixture's own server thread from a second raw connection, so the next
 * statement takes the reconnect path. The prompter fixture records every question and message
 * shown, and tests either inspect that record or set the answers in advance.
 */
#include "core/convert.h"
#include "db/helpers.h"
#include "db/secondary.h"
#include "db/transaction.h"
#include "support/database_test.h"

using namespace tarvo;
using core::Value;

namespace {
// Expected text of the retry question, compared with the second prompt the unreachable-server test
// records.
const char kRetryQuestion[] = "Próbáljam újra? (Újrapróbálkozás előtt, kérem várjon egy percet.)";

class SqlTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        // The base SetUp has to run first, since db() and the test database come from it.
        DatabaseTest::SetUp();
        db().SQL(u"CREATE TABLE kinds (id INT AUTO_INCREMENT PRIMARY KEY, i INT NULL, "
                 u"d DECIMAL(12,2) NULL, f DOUBLE NULL, dt DATE NULL, ts DATETIME NULL, "
                 u"t VARCHAR(100) NULL, flag CHAR(1) NULL)");
        // A fatal failure here makes gtest skip the test body, so no test runs without the kinds
        // table.
        ASSERT_FALSE(db().LSQLERROR());
    }

    // Kills the Database's own link from a second connection.
    void killLink() {
        // The KILL has to come from a separate connection; the thread id it names is the
        // server-side id of db()'s own link, so db() itself only notices on its next statement.
        auto admin = rawConnection();
        admin->execute(QStringLiteral("KILL %1").arg(db().connection().threadId()).toUtf8());
    }
};
}  // namespace

TEST_F(SqlTest, ValuesArriveTypedWithTheirNullRules) {
    // Placeholders are bound in order; ts is given as a string and Money is built from its
    // internal amount.
    db().SQL(u"INSERT INTO kinds (i, d, f, dt, ts, t) VALUES (?, ?, ?, ?, ?, ?)",
             {-7, core::Money::fromFiller(123456), 0.5, QDate(2024, 2, 29),
              QStringLiteral("2024-02-29 13:14:15"), QStringLiteral("Árvíztűrő")});
    db().SQL(u"INSERT INTO kinds (i) VALUES (NULL)");
    // ORDER BY id makes row 1 the fully filled insert and row 2 the one with NULLs.
    const db::ResultSet r = db().SQL(u"SELECT i, d, f, dt, ts, t FROM kinds ORDER BY id");
    ASSERT_FALSE(db().LSQLERROR());
    // Rows are numbered from 1, so lastRec equals the row count here.
    ASSERT_EQ(r.lastRec(), 2);
    ASSERT_EQ(r.fieldCount(), 6);

    const db::Row full = r.row(1);
    EXPECT_EQ(full.field(u"i").kind(), Value::Kind::Integer);
    EXPECT_EQ(full.field(u"i").toInt(), -7);
    EXPECT_EQ(full.field(u"D").toMoney(), core::Money::fromFiller(123456));  // any case
    // Field indexes are 1-based like rows: index 3 is f in the select list i, d, f.
    EXPECT_DOUBLE_EQ(full.field(3).toDouble(), 0.5);
    EXPECT_EQ(full.field(u"dt").toDate(), QDate(2024, 2, 29));
    // A DATETIME column arrives as Text, not Date, so it is compared as a string.
    EXPECT_EQ(full.field(u"ts").kind(), Value::Kind::Text);
    EXPECT_EQ(full.field(u"ts").toString(), QStringLiteral("2024-02-29 13:14:15"));
    EXPECT_EQ(full.field(u"t").toString(), QStringLiteral("Árvíztűrő"));

    const db::Row empty = r.row(2);
    // NULL rules differ by column kind: NULL numbers read back as zero and NULL dates as an
    // invalid Date, while NULL DATETIME and text values stay null.
    EXPECT_EQ(empty.field(u"i"), Value(0));
    EXPECT_EQ(empty.field(u"d").kind(), Value::Kind::Decimal);
    EXPECT_EQ(empty.field(u"d").toMoney(), core::Money());
    EXPECT_EQ(empty.field(u"f"), Value(0.0));
    EXPECT_EQ(empty.field(u"dt").kind(), Value::Kind::Date);
    EXPECT_FALSE(empty.field(u"dt").toDate().isValid());
    EXPECT_TRUE(empty.field(u"ts").isNull());
    EXPECT_TRUE(empty.field(u"t").isNull());
    // HU_WIN turns a null value into an empty string and pads -7 on the left to eleven characters.
    EXPECT_EQ(core::HU_WIN(empty.field(u"t")), QString());
    EXPECT_EQ(core::HU_WIN(full.field(u"i")), QStringLiteral("         -7"));

    // Outside the result: no row, no value, no crash.
    EXPECT_FALSE(r.row(3).isValid());
    // A row past lastRec and an unknown column name both give a null value instead of failing.
    EXPECT_TRUE(r.row(3).field(u"i").isNull());
    EXPECT_TRUE(full.field(u"nincs_ilyen").isNull());
}

TEST_F(SqlTest, QuotesAndBackslashesAreStoredIntactAndRunNothing) {
    const QString tricky = QStringLiteral("O'Brien \"Jr\" C:\\x\\n'); DROP TABLE kinds; -- ");
    const db::ResultSet ins = db().SQL(u"INSERT INTO kinds (t) VALUES (?)", {tricky});
    ASSERT_FALSE(db().LSQLERROR()) << ins.error().toStdString();
    // A positive insert id shows the whole string went in as one bound value of a single insert.
    EXPECT_GT(ins.insertId(), 0u);
    const db::ResultSet r = db().SQL(u"SELECT t FROM kinds WHERE id = ?", {ins.insertId()});
    EXPECT_EQ(r.row(1).field(u"t").toString(), tricky);
    // A count of 1 shows the table still exists and the embedded DROP TABLE text never ran.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM kinds").value(1, 1).toInt(), 1);
}

TEST_F(SqlTest, SqlbeWritesTrimmedTextsIorNFlagsAndDates) {
    // INS builds an insert from column/value pairs: text is trimmed on both sides, a bool goes
    // into the flag column as a letter and Money is written in forints.
    const db::ResultSet ins = db::SQLBE(db(), QStringLiteral("INS"), QStringLiteral("kinds"),
                                        {{QStringLiteral("t"), QStringLiteral("  Kiss Ödön  ")},
                                         {QStringLiteral("flag"), true},
                                         {QStringLiteral("dt"), QDate(2025, 1, 31)},
                                         {QStringLiteral("d"), core::Money::fromForint(1500)}});
    ASSERT_FALSE(db().LSQLERROR()) << ins.error().toStdString();
    const auto id = ins.insertId();
    // MOD builds an update restricted by the given condition, whose placeholder takes its own
    // parameter list; false becomes "N" and an invalid QDate becomes NULL.
    db::SQLBE(db(), QStringLiteral("MOD"), QStringLiteral("kinds"),
              {{QStringLiteral("flag"), false}, {QStringLiteral("dt"), QDate()}},
              QStringLiteral("id = ?"), {id});
    ASSERT_FALSE(db().LSQLERROR());
    const db::ResultSet r = db().SQL(u"SELECT t, flag, dt, d FROM kinds WHERE id = ?", {id});
    EXPECT_EQ(r.row(1).text(u"t"), QStringLiteral("Kiss Ödön"));
    EXPECT_EQ(r.row(1).text(u"flag"), QStringLiteral("N"));
    EXPECT_TRUE(r.isNull(1, 3));  // an empty date travels as NULL under strict mode
    EXPECT_EQ(r.row(1).field(u"d").toMoney(), core::Money::fromForint(1500));

    // Empty form fields go into number and date columns as NULL, or as 0
    // where the column takes no NULL, so strict mode accepts them.
    db().SQL(u"CREATE TABLE strict_t (id INT AUTO_INCREMENT PRIMARY KEY, n INT NOT NULL, "
             u"m DECIMAL(10,2) NULL, d DATE NULL, t VARCHAR(5) NOT NULL)");
    // A blank string goes into the NOT NULL INT column as 0, empty strings go into the nullable
    // DECIMAL and DATE columns as NULL, and the NOT NULL VARCHAR gets an empty string.
    db::SQLBE(db(), QStringLiteral("INS"), QStringLiteral("strict_t"),
              {{QStringLiteral("n"), QStringLiteral(" ")}, {QStringLiteral("m"), QString()},
               {QStringLiteral("d"), QString()}, {QStringLiteral("t"), QString()}});
    ASSERT_FALSE(db().LSQLERROR());
    // The IS NULL columns read 1 when NULL was stored, which is what values 2 and 3 check.
    const db::ResultSet s = db().SQL(u"SELECT n, m IS NULL, d IS NULL, t FROM strict_t");
    EXPECT_EQ(s.value(1, 1).toInt(), 0);
    EXPECT_EQ(s.value(1, 2).toInt(), 1);
    EXPECT_EQ(s.value(1, 3).toInt(), 1);
    EXPECT_EQ(s.value(1, 4).toString(), QString());

    // SQLKERES gives a dereferenceable result telling whether any row matches; after the MOD the
    // only row has flag "N", so a search for "I" finds nothing.
    EXPECT_TRUE(*db::SQLKERES(db(), QStringLiteral("kinds"), QStringLiteral("flag = ?"),
                             {QStringLiteral("N")}));
    EXPECT_FALSE(*db::SQLKERES(db(), QStringLiteral("kinds"), QStringLiteral("flag = ?"),
                              {QStringLiteral("I")}));
}

// ESEMENYNAPLO writes one system_events row per call, taking the user from setUserName; a sub id
// and a type are optional, and the type defaults to "default".
TEST_F(SqlTest, EventLogRows) {
    db().setUserName(QStringLiteral("kovacs"));
    db::ESEMENYNAPLO(db(), QStringLiteral("Login"), QStringLiteral("Bejelentkezés"));
    db::ESEMENYNAPLO(db(), QStringLiteral("DijCsomag"), QStringLiteral("Új díjtétel: 'A' csomag"), 42,
                     QStringLiteral("warning"));
    // The blank string in the sub id position is stored so that it reads back empty, like a call
    // with no sub id.
    db::ESEMENYNAPLO(db(), QStringLiteral("Users"), QStringLiteral("x"), QStringLiteral("  "));
    // fresh is 1 only when the row's date lies within the last minute, proving the date is set at
    // write time.
    const db::ResultSet r = db().SQL(
        u"SELECT modul, msg, `user`, sub_id, `type`, resolved, `date` > now() - INTERVAL 1 MINUTE "
        u"AS fresh FROM system_events ORDER BY id");
    ASSERT_EQ(r.lastRec(), 3);
    const QStringList expected[] = {
        {QStringLiteral("Login"), QStringLiteral("Bejelentkezés"), QStringLiteral("kovacs"),
         QString(), QStringLiteral("default")},
        {QStringLiteral("DijCsomag"), QStringLiteral("Új díjtétel: 'A' csomag"),
         QStringLiteral("kovacs"), QStringLiteral("42"), QStringLiteral("warning")},
        {QStringLiteral("Users"), QStringLiteral("x"), QStringLiteral("kovacs"), QString(),
         QStringLiteral("default")},
    };
    // Both loops are 1-based; columns 1 to 5 are compared as text, column 6 (resolved) must be
    // NULL and column 7 (fresh) must be 1.
    for (int row = 1; row <= 3; ++row) {
        QStringList got;
        for (int c = 1; c <= 5; ++c) {
            got.append(r.value(row, c).toString());
        }
        EXPECT_EQ(got, expected[row - 1]) << row;
        EXPECT_TRUE(r.isNull(row, 6));
        EXPECT_EQ(r.value(row, 7).toInt(), 1);
    }
}

TEST_F(SqlTest, SyntaxErrorIsReportedOnceAndNotResent) {
    // The thread id taken before the bad statement proves later that no reconnect happened.
    const auto thread = db().connection().threadId();
    const db::ResultSet r = db().SQL(u"INSERT INTO kinds (t) VALUES (?) ,,", {QStringLiteral("x")});
    EXPECT_TRUE(r.netErr());
    EXPECT_TRUE(db().LSQLERROR());
    EXPECT_EQ(r.errorCode(), 1064);
    // No reconnection, no question, nothing written.
    EXPECT_EQ(db().connection().threadId(), thread);
    EXPECT_TRUE(prompter().seen().isEmpty());
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM kinds").value(1, 1).toInt(), 0);
    // Exactly one CRLF-terminated line must be logged, and it holds the SQL with the bound value
    // written in as 'x'.
    const QString errors = readLog(QStringLiteral("tarvo_error.log"));
    EXPECT_EQ(errors.count(QStringLiteral("\r\n")), 1);
    EXPECT_TRUE(errors.startsWith(QStringLiteral("2026.12.13 09:30:00: SQL hiba [1064] ")));
    EXPECT_TRUE(errors.contains(QStringLiteral("INSERT INTO kinds (t) VALUES ('x') ,,")));

    // A duplicate key is final too.
    db().SQL(u"INSERT INTO kinds (id) VALUES (1)");
    // The second insert of id 1 fails with 1062 on the same link; a duplicate key is not handled
    // as a lost connection.
    db().SQL(u"INSERT INTO kinds (id) VALUES (1)");
    EXPECT_TRUE(db().LSQLERROR());
    EXPECT_EQ(db().lastErrorCode(), 1062);
    EXPECT_EQ(db().connection().threadId(), thread);
}

TEST_F(SqlTest, KilledLinkIsRecoveredWithTheSessionVariables) {
    db().setUserName(QStringLiteral("nagy.eva"));
    db().setVariable(QStringLiteral("csoportos"), QStringLiteral("igen"));
    const auto before = db().connection().threadId();
    // After the kill, the next statement reconnects without a prompt and sets the user name, the
    // named variable and a strict sql_mode again on the new session.
    killLink();
    const db::ResultSet r = db().SQL(u"SELECT @username, @csoportos, @@sql_mode");
    ASSERT_FALSE(db().LSQLERROR()) << r.error().toStdString();
    // A different thread id proves the answer came from a new server session.
    EXPECT_NE(db().connection().threadId(), before);
    EXPECT_EQ(r.value(1, 1).toString(), QStringLiteral("nagy.eva"));
    EXPECT_EQ(r.value(1, 2).toString(), QStringLiteral("igen"));
    EXPECT_TRUE(r.value(1, 3).toString().contains(QStringLiteral("STRICT_TRANS_TABLES")));
    EXPECT_TRUE(prompter().seen().isEmpty());
}

TEST_F(SqlTest, WriteAfterADeadIdleLinkGoesOutExactlyOnce) {
    // With the idle check set to zero, the insert is the first statement to meet the dead link.
    db().setIdleCheckMs(0);
    killLink();
    const db::ResultSet r = db().SQL(u"INSERT INTO kinds (t) VALUES (?)", {QStringLiteral("egyszer")});
    ASSERT_FALSE(db().LSQLERROR()) << r.error().toStdString();
    // A count of 1 shows the insert was not applied twice across the reconnect.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM kinds WHERE t = 'egyszer'").value(1, 1).toInt(), 1);
    // The insert id comes from the insert itself, not a later query.
    EXPECT_EQ(r.insertId(), 1u);
}

TEST_F(SqlTest, UnreachableServerAsksAndFinallyLogsOut) {
    int logouts = 0;
    db().setLogoutHandler([&logouts] { ++logouts; });
    db::ConnectParams p = db().params();
    // The socket points to a file that does not exist in the log folder, so every reconnect
    // attempt fails.
    p.socket = logFolder() + QStringLiteral("/nincs.sock");
    db().setParams(p);
    // The kill forces the next statement to reconnect through the broken socket.
    killLink();

    // Two refusals to retry: the failed result comes back, no log-out.
    prompter().answer({false});
    db::ResultSet r = db().SQL(u"SELECT 1");
    EXPECT_TRUE(r.netErr());
    EXPECT_TRUE(db().LSQLERROR());
    EXPECT_EQ(logouts, 0);
    ASSERT_EQ(prompter().seen().size(), 2);
    EXPECT_EQ(prompter().seen()[0].title, QStringLiteral("1."));
    EXPECT_TRUE(prompter().seen()[0].text.startsWith(
        QStringLiteral("Nem tudok kapcsolódni az SQL szerverhez: ")));
    EXPECT_EQ(prompter().seen()[1].text, QString::fromUtf8(kRetryQuestion));
    EXPECT_EQ(prompter().seen()[1].title, QStringLiteral("Nem sikerült csatlakozni az adatbázishoz!"));

    // Always yes: four attempts, then the stop message and the log-out.
    prompter().clear();
    // Answering yes to every question lets the retries run out: four questions are asked, the last
    // of five messages shows the error with the SQL text, and the log-out handler runs once.
    prompter().setDefaultAnswer(true);
    r = db().SQL(u"SELECT 2");
    EXPECT_TRUE(db().LSQLERROR());
    EXPECT_EQ(prompter().questions().size(), 4);
    const QStringList messages = prompter().messages();
    ASSERT_EQ(messages.size(), 5);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Hiba:\n")));
    EXPECT_TRUE(messages.last().endsWith(QStringLiteral("\nSELECT 2")));
    EXPECT_EQ(logouts, 1);
}

TEST_F(SqlTest, TransactionRollsBackUnlessCommitted) {
    {
        // A Transaction destroyed without commit rolls back, so the count afterwards is 0.
        db::Transaction tx(db());
        db().SQL(u"INSERT INTO kinds (t) VALUES ('el')");
    }
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM kinds").value(1, 1).toInt(), 0);
    // runInTransaction commits when the callable returns true; here true means the insert raised
    // no SQL error.
    const bool ok = db::runInTransaction(db(), [this] {
        db().SQL(u"INSERT INTO kinds (t) VALUES ('marad')");
        return !db().LSQLERROR();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM kinds").value(1, 1).toInt(), 1);
}

TEST_F(SqlTest, ATransactionInsideAnotherIsASavepointRolledBackAlone) {
    {
        db::Transaction outer(db());
        ASSERT_TRUE(outer.started());
        db().SQL(u"INSERT INTO kinds (t) VALUES ('kint1')");
        {
            // Inside another Transaction, the inner one becomes a savepoint; leaving its scope
            // uncommitted undoes only 'bent'.
            db::Transaction inner(db());
            ASSERT_TRUE(inner.started());
            EXPECT_TRUE(inner.isSavepoint());
            db().SQL(u"INSERT INTO kinds (t) VALUES ('bent')");
        }  // not committed: back to the savepoint only
        // withTransaction returning an empty success commits its savepoint, so 'bent2' stays part
        // of the outer transaction.
        const auto inner = db::withTransaction(db(), [this]() -> core::Result<void> {
            db().SQL(u"INSERT INTO kinds (t) VALUES ('bent2')");
            return {};
        });
        EXPECT_TRUE(inner.has_value());
        // Still inside the outer one: a second link sees nothing yet.
        auto other = rawConnection();
        // The raw link selects the test database itself before querying.
        other->execute("USE `" + databaseName().toUtf8() + "`");
        // Zero rows show that nothing the outer transaction wrote is visible outside it before
        // commit.
        EXPECT_EQ(other->execute("SELECT COUNT(*) FROM kinds").value(1, 1).toInt(), 0);
        db().SQL(u"INSERT INTO kinds (t) VALUES ('kint2')");
        ASSERT_TRUE(outer.commit().has_value());
    }
    const db::ResultSet r = db().SQL(u"SELECT t FROM kinds ORDER BY id");
    // Three rows remain in insert order; 'bent' was undone with its savepoint.
    ASSERT_EQ(r.lastRec(), 3);
    EXPECT_EQ(r.value(1, 1).toString(), QStringLiteral("kint1"));
    EXPECT_EQ(r.value(2, 1).toString(), QStringLiteral("bent2"));
    EXPECT_EQ(r.value(3, 1).toString(), QStringLiteral("kint2"));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(SqlTest, ALinkLostInsideATransactionRefusesEverythingUntilItEnds) {
    {
        db::Transaction tx(db());
        db().SQL(u"INSERT INTO kinds (t) VALUES ('elveszik')");
        db::Transaction inner(db());
        db().SQL(u"INSERT INTO kinds (t) VALUES ('ez is')");
        // The link dies while both levels are open, so the server discards everything written in
        // them.
        killLink();
        const db::ResultSet lost = db().SQL(u"INSERT INTO kinds (t) VALUES ('ez sem')");
        EXPECT_TRUE(lost.netErr());
        // The link is back, yet nothing runs on it until the transaction ends:
        // today's statements would otherwise be committed one by one.
        const db::ResultSet refused = db().SQL(u"INSERT INTO kinds (t) VALUES ('ez sem 2')");
        EXPECT_TRUE(refused.netErr());
        EXPECT_TRUE(db().LSQLERROR());
        EXPECT_TRUE(refused.error().startsWith(
            QStringLiteral("Megszakadt a kapcsolat az adatbázissal a művelet közben; semmi sem "
                           "került mentésre.")));
        // query reports the same refusal as an error result, with the database-error prefix in
        // front.
        const auto read = db().query(u"SELECT COUNT(*) FROM kinds");
        ASSERT_FALSE(read.has_value());
        EXPECT_TRUE(read.error().message.startsWith(QStringLiteral("Adatbázis hiba: Megszakadt")));
        // Both commits fail, inner first; the outer failure carries a non-zero code.
        EXPECT_FALSE(inner.commit().has_value());
        const auto committed = tx.commit();
        ASSERT_FALSE(committed.has_value());
        EXPECT_NE(committed.error().code, 0);
    }
    // Once both Transaction objects are gone the Database leaves transaction mode, and statements
    // run normally again.
    EXPECT_FALSE(db().inTransaction());
    const db::ResultSet r = db().SQL(u"SELECT COUNT(*) FROM kinds");
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    // Zero rows: the two inserts made before the kill were never committed.
    EXPECT_EQ(r.value(1, 1).toInt(), 0);
}

TEST_F(SqlTest, OnlyTheOutermostLevelRetriesALockConflict) {
    db().SQL(u"INSERT INTO kinds (id, i) VALUES (1, 0)");
    // A one-second lock wait makes the UPDATE fail quickly while the other link holds the row.
    db().SQL(u"SET SESSION innodb_lock_wait_timeout = 1");
    // Another workstation holds the row; it lets go after the first clash.
    auto other = rawConnection();
    other->execute("USE `" + databaseName().toUtf8() + "`");
    other->execute("START TRANSACTION");
    // FOR UPDATE inside an open transaction keeps the row locked until that link commits.
    other->execute("SELECT * FROM kinds WHERE id = 1 FOR UPDATE");

    int outerRuns = 0, innerRuns = 0;
    const auto done = db::withTransaction(db(), [&]() -> core::Result<void> {
        ++outerRuns;
        db().SQL(u"INSERT INTO kinds (t) VALUES ('fej')");
        auto inner = db::withTransaction(db(), [&]() -> core::Result<void> {
            ++innerRuns;
            // On the first run this UPDATE times out; the handler then commits the other link,
            // freeing the row, and passes the error up.
            const auto r = db().query(u"UPDATE kinds SET i = i + 1 WHERE id = 1");
            if (!r) {
                other->execute("COMMIT");
                return std::unexpected(r.error());
            }
            return {};
        });
        // Passing the inner failure out lets the outermost withTransaction roll back and run the
        // whole callable again.
        if (!inner) {
            return inner;
        }
        // Anything after the clash must not run on its own.
        if (auto foot = db().query(u"INSERT INTO kinds (t) VALUES ('láb')"); !foot) {
            return std::unexpected(foot.error());
        }
        return {};
    });
    ASSERT_TRUE(done.has_value()) << done.error().message.toStdString();
    // Each run of the outer body ran the inner body exactly once, so only the outer level
    // repeated.
    EXPECT_EQ(outerRuns, 2);
    EXPECT_EQ(innerRuns, 2);
    const db::ResultSet r = db().SQL(u"SELECT i FROM kinds WHERE id = 1");
    // i is 1 because only the second run's UPDATE was committed.
    EXPECT_EQ(r.value(1, 1).toInt(), 1);
    // Two rows show the first run's 'fej' was rolled back and only the second run's pair stayed.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM kinds WHERE t IN ('fej', 'láb')").value(1, 1).toInt(), 2);
}

TEST_F(SqlTest, UnattendedConnectionsRetryWithoutAskingAndFail) {
    int logouts = 0;
    db().setLogoutHandler([&logouts] { ++logouts; });
    // Non-interactive mode is set with the arguments 2 and 10; the failure must then come back
    // without prompts or a log-out.
    db().setInteractive(false, 2, 10);
    db::ConnectParams p = db().params();
    p.socket = logFolder() + QStringLiteral("/nincs.sock");
    db().setParams(p);
    killLink();
    const auto r = db().query(u"SELECT 1");
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message.startsWith(
        QStringLiteral("Adatbázis hiba: Nem sikerült újra kapcsolódni az adatbázishoz: ")));
    EXPECT_TRUE(prompter().seen().isEmpty());
    EXPECT_EQ(logouts, 0);
}

TEST_F(SqlTest, SecondaryConnectionsConnectPerCall) {
    // Connection parameters are passed as a callable, so SecondaryDatabase builds them itself
    // rather than taking a ready value.
    const auto params = [this] {
        db::ConnectParams p = test::testServer();
        p.database = databaseName();
        return p;
    };
    // The last argument gives the machine name and user written into the lost-user log line.
    db::SecondaryDatabase ticket(db::SecondaryDatabase::Kind::Ticket, db::createMariaDbConnection,
                                 params, prompter(), log(), {QStringLiteral("GEP1"), QStringLiteral("ugyintezo")});
    // The placeholder is bound just as on the main Database.
    const db::ResultSet r = ticket.SQL(u"SELECT ? AS nev", {QStringLiteral("Ügyfél")});
    EXPECT_FALSE(ticket.lastError());
    EXPECT_EQ(r.row(1).text(u"nev"), QStringLiteral("Ügyfél"));
    // Nobody logged in: the call is noted in the lost-user log.
    EXPECT_EQ(readLog(QStringLiteral("lost_username2sql.log")),
              QStringLiteral("2026-12-13 09:30:00 [6.] - Gépnév: GEP1 Felhasználó: ugyintezo\r\n"));

    // An External connection with a socket that does not exist fails and raises exactly one
    // prompt, titled "3.".
    db::SecondaryDatabase ext(
        db::SecondaryDatabase::Kind::External, db::createMariaDbConnection,
        [] {
            db::ConnectParams p = test::testServer();
            p.socket = QStringLiteral("/nincs/ilyen.sock");
            return p;
        },
        prompter(), log(), {});
    ext.setUserName(QStringLiteral("admin"));
    ext.SQL(u"SELECT 1");
    EXPECT_TRUE(ext.lastError());
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen()[0].title, QStringLiteral("3."));
}
