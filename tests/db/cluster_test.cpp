// What a Galera cluster asks of the database layer: conflicts replayed whole
// within a budget, servers given as a primary and standby nodes, reads that
// wait for other nodes' commits. Run on the private server by ./test and on
// a three-node cluster by ./test --galera.

#include "db/nodes.h"
#include "db/transaction.h"
#include "support/database_test.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

class ClusterTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        db().SQL(u"CREATE TABLE runs (id INT AUTO_INCREMENT PRIMARY KEY, i INT NULL)");
        ASSERT_FALSE(db().LSQLERROR());
    }

    int count(db::Database& on, int i) {
        return on.SQL(u"SELECT COUNT(*) FROM runs WHERE i = ?", {i}).value(1, 1).toInt();
    }

    // A Database of the test's database reached through the given server
    // text (a node list).
    std::unique_ptr<db::Database> connectTo(const db::ConnectParams& p,
                                            test::ScriptedPrompter& asks) {
        auto other = std::make_unique<db::Database>(db::createMariaDbConnection(), asks, log());
        db::ConnectParams params = p;
        params.database = databaseName();
        other->setParams(params);
        return other;
    }

    void kill(db::Database& victim) {
        rawConnection()->execute(
            QStringLiteral("KILL %1").arg(victim.connection().threadId()).toUtf8());
    }
};

}  // namespace

TEST(ServerNodes, AListNamesThePrimaryThenTheStandbys) {
    db::ConnectParams one;
    one.host = QStringLiteral("db1");
    one.port = 3307;
    one.socket = QStringLiteral("/run/local.sock");
    const QList<db::ConnectParams> single = db::serverNodes(one);
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single[0].socket, one.socket);  // one server stays as it was given

    db::ConnectParams list = one;
    list.host = QStringLiteral(" db1 , db2:3308,, /run/n3.sock, db4:x ");
    const struct {
        QString host;
        unsigned port;
        QString socket;
        QString name;
    } expected[] = {
        {QStringLiteral("db1"), 3307, {}, QStringLiteral("db1:3307")},
        {QStringLiteral("db2"), 3308, {}, QStringLiteral("db2:3308")},
        {{}, 3307, QStringLiteral("/run/n3.sock"), QStringLiteral("/run/n3.sock")},
        // Not a port: the whole text is the host name.
        {QStringLiteral("db4:x"), 3307, {}, QStringLiteral("db4:x:3307")},
    };
    const QList<db::ConnectParams> nodes = db::serverNodes(list);
    ASSERT_EQ(nodes.size(), std::size(expected));
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].host, expected[i].host) << i;
        EXPECT_EQ(nodes[i].port, expected[i].port) << i;
        EXPECT_EQ(nodes[i].socket, expected[i].socket) << i;
        EXPECT_EQ(db::nodeName(nodes[i]), expected[i].name) << i;
        EXPECT_EQ(nodes[i].user, one.user);
    }
}

TEST_F(ClusterTest, TheFirstNodeThatAnswersIsUsedAndTheClerkIsToldOfEachSwitch) {
    QTemporaryDir dir;
    const QString primary = dir.filePath(QStringLiteral("primary.sock"));
    const QString standby = test::testServer().socket;
    db::ConnectParams p = test::testServer();
    p.socket.clear();

    // No node answers: each one's reason is given.
    p.host = primary + u',' + dir.filePath(QStringLiteral("standby.sock"));
    test::ScriptedPrompter asks;
    auto none = connectTo(p, asks);
    EXPECT_FALSE(none->SQL_CONNECT());
    ASSERT_EQ(asks.messages().size(), 1);
    EXPECT_TRUE(asks.messages()[0].startsWith(u"Nem tudok kapcsolódni az SQL szerverhez: "_s +
                                              primary + u": "_s))
        << asks.messages()[0].toStdString();
    EXPECT_TRUE(asks.messages()[0].contains(u"; "_s + dir.filePath(QStringLiteral("standby.sock")) +
                                            u": "_s));

    // The primary is down: the standby takes over.
    asks.clear();
    p.host = primary + QStringLiteral(", ") + standby;
    auto clerk = connectTo(p, asks);
    ASSERT_TRUE(clerk->SQL_CONNECT());
    ASSERT_TRUE(clerk->SQL_DATABASE_CONNECT());
    EXPECT_EQ(clerk->currentNode(), 1);
    ASSERT_EQ(asks.seen().size(), 1);
    EXPECT_EQ(asks.seen()[0].text, u"Az elsődleges adatbázis szerver ("_s + primary +
                                       u") nem érhető el; a program a tartalék szerverrel ("_s +
                                       standby + u") dolgozik tovább."_s);
    EXPECT_EQ(asks.seen()[0].title, QStringLiteral("Átkapcsolás"));
    EXPECT_EQ(asks.seen()[0].kind, core::MessageKind::Warning);
    clerk->SQL(u"INSERT INTO runs (i) VALUES (1)");
    EXPECT_FALSE(clerk->LSQLERROR());

    // The primary is back (its socket reappears): the next link goes there.
    ASSERT_TRUE(QFile::link(standby, primary));
    kill(*clerk);
    asks.clear();
    EXPECT_EQ(count(*clerk, 1), 1);
    EXPECT_EQ(clerk->currentNode(), 0);
    ASSERT_EQ(asks.messages().size(), 1);
    EXPECT_EQ(asks.messages()[0], u"Az elsődleges adatbázis szerver ("_s + primary +
                                      u") újra elérhető; a program ismét azzal dolgozik."_s);
    // Staying on the same node is not news.
    kill(*clerk);
    asks.clear();
    EXPECT_EQ(count(*clerk, 1), 1);
    EXPECT_TRUE(asks.seen().isEmpty());
}

TEST_F(ClusterTest, ConflictsReplayTheWholeWorkWithinABudget) {
    // The server's refusal at the last statement of the work, the way a
    // certification failure or a deadlock arrives.
    const struct {
        int error;
        int failingRuns;  // then it succeeds
        int expectedRuns;
        bool saved;
    } cases[] = {
        {1213, 2, 3, true},
        {1213, 100, db::kConflictAttempts, false},
        {1205, 100, 3, false},  // a lock wait timeout has waited long already
        {1644, 100, 1, false},  // a refusal of the data is final
    };
    for (const auto& c : cases) {
        db().SQL(u"DELETE FROM runs");
        const int retriesBefore = db().conflictRetries();
        int runs = 0;
        const auto done = db::withTransaction(db(), [&]() -> core::Result<void> {
            ++runs;
            if (auto r = db().query(u"INSERT INTO runs (i) VALUES (?)", {runs}); !r) {
                return std::unexpected(r.error());
            }
            if (runs <= c.failingRuns) {
                auto refused = db().query(
                    u"SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = ?, MESSAGE_TEXT = 'ütközés'",
                    {c.error});
                if (!refused) {
                    return std::unexpected(refused.error());
                }
            }
            return {};
        });
        EXPECT_EQ(runs, c.expectedRuns) << c.error;
        EXPECT_EQ(done.has_value(), c.saved) << c.error;
        // Only the last run's row, and only when it was committed.
        EXPECT_EQ(db().SQL(u"SELECT GROUP_CONCAT(i) FROM runs").value(1, 1).toString(),
                  c.saved ? QString::number(runs) : QString())
            << c.error;
        EXPECT_EQ(db().conflictRetries() - retriesBefore, c.error == 1644 ? 0 : runs - 1)
            << c.error;
        if (!c.saved && c.error == 1213) {
            EXPECT_EQ(done.error().message,
                      QStringLiteral("A művelet 12 próbálkozás után sem sikerült, mert más "
                                     "munkaállomások ugyanazokat az adatokat módosították; semmi "
                                     "sem került mentésre. Kérem, próbálja újra később."));
            EXPECT_EQ(done.error().code, 1213);
        }
    }
}

TEST_F(ClusterTest, CausalReadsSeeWhatAnotherNodeHasJustCommitted) {
    test::ScriptedPrompter asks;
    auto reader = connectTo(test::testServer(), asks);
    ASSERT_TRUE(reader->SQL_CONNECT());
    ASSERT_TRUE(reader->SQL_DATABASE_CONNECT());
    EXPECT_EQ(reader->isCluster(), test::testOnCluster());
    const auto waiting = [&] {
        return reader->SQL(u"SELECT @@SESSION.wsrep_sync_wait").value(1, 1).toInt();
    };
    const int causal = test::testOnCluster() ? 1 : 0;  // a single server has nothing to wait for
    auto writer = db::createMariaDbConnection();
    ASSERT_TRUE(writer->open(test::testNode(1)).has_value());
    ASSERT_TRUE(writer->selectDatabase(databaseName()).has_value());
    {
        db::CausalReads outer(*reader);
        EXPECT_EQ(waiting(), causal);
        { db::CausalReads inner(*reader); }
        EXPECT_EQ(waiting(), causal);  // the outer one still holds
        for (int i = 1; i <= 50; ++i) {
            ASSERT_TRUE(
                writer->execute(QStringLiteral("INSERT INTO runs (i) VALUES (%1)").arg(i).toUtf8())
                    .ok());
            ASSERT_EQ(count(*reader, i), 1) << i;
        }
        // A new link keeps waiting.
        kill(*reader);
        EXPECT_EQ(waiting(), causal);
    }
    EXPECT_EQ(waiting(), 0);
}
