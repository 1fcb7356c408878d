#include "support/database_test.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun cli(const QStringList& args, const QMap<QString, QString>& env = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& v : {QStringLiteral("TARVO_DB_HOST"), QStringLiteral("TARVO_DB_SOCKET"),
                             QStringLiteral("TARVO_DB_NAME")}) {
        e.remove(v);
    }
    for (auto it = env.cbegin(); it != env.cend(); ++it) {
        e.insert(it.key(), it.value());
    }
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(TARVO_CLI), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
}  // namespace

TEST(Cli, FailuresGiveAMessageAndANonZeroExit) {
    CliRun r = cli({QStringLiteral("--socket"), QStringLiteral("/nincs/ilyen.sock"), QStringLiteral("db"),
                 QStringLiteral("status")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("HIBA: Nem tudok kapcsolódni az SQL szerverhez: "))) << r.err.toStdString();

    r = cli({QStringLiteral("valami")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("HIBA: Ismeretlen parancs. Lásd: tarvo-cli --help\n"));

    r = cli({QStringLiteral("--port"), QStringLiteral("x"), QStringLiteral("db"), QStringLiteral("status")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("HIBA: Hibás port: x\n"));
}

TEST(Cli, InitCreatesTheDatabasesFromTheEnvironmentOrFlags) {
    const QString tag = QString::number(QCoreApplication::applicationPid());
    const QMap<QString, QString> env = {
        {QStringLiteral("TARVO_DB_SOCKET"), test::testServer().socket},
        {QStringLiteral("TARVO_DB_NETPHONE"), QStringLiteral("cli_np_") + tag},
        {QStringLiteral("TARVO_DB_TICKETING"), QStringLiteral("cli_tk_") + tag},
        {QStringLiteral("TARVO_DB_TICKETING_TEST"), QStringLiteral("cli_tkd_") + tag},
        {QStringLiteral("TARVO_DB_CHANNELS"), QStringLiteral("cli_ch_") + tag},
        {QStringLiteral("TARVO_DB_EXT"), QStringLiteral("cli_ext_") + tag}};
    const QString main = QStringLiteral("cli_main_") + tag;
    CliRun r = cli({QStringLiteral("--database"), main, QStringLiteral("db"), QStringLiteral("init")}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(main + QStringLiteral(": 0001_system_events.sql")));

    // CliRun again: nothing left to do, still success.
    r = cli({QStringLiteral("--database"), main, QStringLiteral("db"), QStringLiteral("migrate")}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.out.contains(QStringLiteral("0001_system_events.sql")));

    r = cli({QStringLiteral("--database"), main, QStringLiteral("db"), QStringLiteral("status")}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Adatbázis: ") + main));

    auto admin = db::createMariaDbConnection();
    ASSERT_TRUE(admin->open(test::testServer()).has_value());
    for (const QString& name : env.values()) {
        if (name.startsWith(QStringLiteral("cli_"))) {
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name).toUtf8());
        }
    }
    admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(main).toUtf8());
}
