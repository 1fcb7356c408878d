/*
 * Runs the command-line bank import as a separate process against the test database and data root.
 * The fixture points both data folders at one temporary directory and stores the bank accounts.
 * run() starts the program with the server socket, database and data root, followed by the "bank
 * import" subcommand and any extra arguments. tree() snapshots every file with size and
 * modification time, and rowCount() counts deposits. Together they let the test check that a dry
 * run changes nothing and that the real run that follows does import.
 */
#include "banking/fixtures.h"
#include "banking/import.h"
#include "support/database_test.h"
#include "support/test_programs.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace tarvo;
namespace bank = tarvo::test::bank;

namespace {

class BankCli : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The same temporary directory serves as both roots of the data tree, so every folder the
        // import uses lies under root_.
        folders_ = core::DataRoot(root_.path(), root_.path());
        bank::storeAccounts(db());
    }

    int run(const QStringList& extra, QString* out = nullptr, QString* err = nullptr) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // TARVO_HOME also points at the temporary directory, so the child process reads no
        // settings from the real home.
        e.insert(QStringLiteral("TARVO_HOME"), root_.path());
        p.setProcessEnvironment(e);
        p.start(
            tarvo::test::testProgram("TARVO_CLI"),
            QStringList{QStringLiteral("--socket"), test::testServer().socket,
                        QStringLiteral("--user"), QStringLiteral("root"),
                        QStringLiteral("--database"), databaseName(), QStringLiteral("--data-root"),
                        root_.path(), QStringLiteral("bank"), QStringLiteral("import")} +
                extra);
        // Waits at most 120 seconds before reading the output and exit code.
        p.waitForFinished(120000);
        if (out) {
            *out = QString::fromUtf8(p.readAllStandardOutput());
        }
        if (err) {
            *err = QString::fromUtf8(p.readAllStandardError());
        }
        return p.exitCode();
    }

    // Every file under the data root with its size and time.
    QStringList tree() {
        QStringList out;
        // Hidden files and subdirectories are included, so any log, lock or moved file shows up in
        // the snapshot.
        QDirIterator it(root_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            out.append(f.filePath() + u'|' + QString::number(f.size()) + u'|' +
                       f.lastModified().toString(Qt::ISODateWithMs));
        }
        // Sorted so that two snapshots compare equal regardless of directory iteration order.
        out.sort();
        return out;
    }

    int rowCount() {
        return static_cast<int>(
            db().SQL(u"SELECT COUNT(*) FROM bank_deposits").value(1, 1).toInt());
    }

    QTemporaryDir root_;
    core::DataRoot folders_;
};

TEST_F(BankCli, DryRunReportsPerFileAndChangesNoFileLogOrTable) {
    for (const QString& name : {QStringLiteral("dorvany_0302.stm"), QStringLiteral("K0302.STM"),
                                QStringLiteral("ismeretlen.stm")}) {
        bank::place(folders_, name);
    }
    // An earlier import, so that the dry run meets duplicates too.
    banking::ImportContext c{db(), folders_, clock_};
    ASSERT_TRUE(banking::IMPORTCSVTOTABLE(c, bank::place(folders_, QStringLiteral("C0302.CHQ")),
                                          QStringLiteral("SÁRGA CSEKK")));
    bank::place(folders_, QStringLiteral("C0302.CHQ"));
    const QStringList before = tree();
    const int rows = rowCount();

    QString out, err;
    EXPECT_EQ(run({QStringLiteral("--dry-run")}, &out, &err), 0) << err.toStdString();
    // The listing gives one line per file with its detected source and date; the unknown bank is
    // reported as skipped. The per-file counts follow, with none for the skipped file.
    EXPECT_EQ(out, QStringLiteral(
                       "dorvany_0302.stm\tDORVÁNYI TKSZ\t2015.03.02.\n"
                       "ismeretlen.stm\t(ismeretlen bank, kihagyva)\t2015.03.10.\n"
                       "C0302.CHQ\tSÁRGA CSEKK\t2015.03.06.\n"
                       "K0302.STM\tOTP\t2015.03.02.\n"
                       "dorvany_0302.stm: sorok: 5, új: 2, duplikált: 2, rövid: 1, hibás mezős: 0\n"
                       "C0302.CHQ: sorok: 2, új: 0, duplikált: 2, rövid: 0, hibás mezős: 0\n"
                       "K0302.STM: sorok: 6, új: 6, duplikált: 0, rövid: 0, hibás mezős: 1\n"));
    // A dry run leaves files, deposit rows and named locks untouched.
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(rowCount(), rows);
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM named_locks").value(1, 1).toInt(), 0);

    EXPECT_EQ(run({}, &out, &err), 0) << err.toStdString();
    // The real run adds the new lines only: 2 from one file, 0 from the cheque file and 6 from the
    // other.
    EXPECT_EQ(rowCount(), rows + 8);
    // The file of the unknown bank is left in the Bank folder, while an imported file is removed
    // from it.
    EXPECT_TRUE(QFile::exists(folders_.path(core::Folder::Bank, QStringLiteral("ismeretlen.stm"))));
    EXPECT_FALSE(
        QFile::exists(folders_.path(core::Folder::Bank, QStringLiteral("dorvany_0302.stm"))));
}

}  // namespace
