/*
 * Runs the tarvo-cli program as a child process against the test's database and compares its audit
 * XML export with the one the in-process export writes. AuditCli gives each child the database
 * socket, a private home folder, the database name and a private data root. It returns the exit
 * code and both output streams. The success test checks the default NAV folder, the file name, the
 * contents apart from the export date, and schema validity. The failure test checks that each bad
 * argument set exits with 1, prints its reason on stderr and writes no file.
 */
#include "audit_fixture.h"
#include "support/test_programs.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QRegularExpression>

using namespace tarvo;
using test::AuditTest;
using test::Invoice;

namespace {

// exitCode stays -1 only if no result was assigned; the output streams are decoded as UTF-8.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// tarvo-cli on the test's database, with a program folder and data root of
// its own.
class AuditCli : public AuditTest {
protected:
    CliRun cli(const QStringList& args) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Points the child at the same database server the test uses.
        e.insert(QStringLiteral("TARVO_DB_SOCKET"), test::testServer().socket);
        e.insert(QStringLiteral("TARVO_HOME"), home_.path());
        p.setProcessEnvironment(e);
        // The database and data-root options always come first, followed by the test's own
        // arguments.
        p.start(tarvo::test::testProgram("TARVO_CLI"),
                QStringList{QStringLiteral("--database"), databaseName(),
                            QStringLiteral("--data-root"), root_.path()} +
                    args);
        // Waits up to two minutes for the child to finish.
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Removes the whole export-date element, so two exports made at different moments compare
    // equal byte for byte.
    static QByteArray withoutExportDate(QByteArray bytes) {
        return QString::fromUtf8(bytes)
            .replace(QRegularExpression(QStringLiteral("<export_datuma>[^<]*</export_datuma>")),
                     QString())
            .toUtf8();
    }
    // Separate temporary folders, removed on destruction, so no run sees another run's files.
    QTemporaryDir home_;
    QTemporaryDir root_;
};

}  // namespace

// The command writes the document the window writes, apart from the
// export date, by default into NAV under the data root.
TEST_F(AuditCli, WritesTheSameDocumentIntoTheNavFolder) {
    Invoice a;
    a.biz = QStringLiteral("10");
    // A buyer name containing an ampersand, which the XML has to escape.
    a.nev = QStringLiteral("Kovács & Fia");
    add(a);
    Invoice b;
    b.biz = QStringLiteral("9");
    // Stored only in the archive table, so add writes line rows for it but no header row.
    b.table = QStringLiteral("invoices_archive");
    add(b);
    // The in-process export writes into out_ and returns the file's bytes for comparison with the
    // command's file.
    const auto window = run(november());
    ASSERT_TRUE(window);

    const CliRun r =
        cli({QStringLiteral("audit"), QStringLiteral("export"), QStringLiteral("--from"),
             QStringLiteral("2026-11-01"), QStringLiteral("--to"), QStringLiteral("2026-11-30")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // With no --folder option, the command writes into NAV under the data root.
    const QStringList files = QDir(root_.filePath(QStringLiteral("NAV"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The file name is "Szamla_", eight digits, an underscore, six digits and ".xml".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Szamla_\\d{8}_\\d{6}\\.xml$"))
                    .match(files[0])
                    .hasMatch());
    QFile f(root_.filePath(QStringLiteral("NAV/")) + files[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(withoutExportDate(f.readAll()), withoutExportDate(*window));
    EXPECT_TRUE(r.out.startsWith(QStringLiteral(
        "Az adóhatósági ellenőrzési adatszolgáltatás XML file-ja exportálva lett! \n")));
    EXPECT_TRUE(r.out.contains(files[0]));
    EXPECT_EQ(schemaErrors(f.fileName()), QString());

    // Filters by invoice number instead of date and writes into out_, next to the file of the
    // in-process export.
    const CliRun numbers =
        cli({QStringLiteral("audit"), QStringLiteral("export"), QStringLiteral("--first"),
             QStringLiteral("9"), QStringLiteral("--last"), QStringLiteral("9"),
             QStringLiteral("--folder"), out_.path()});
    ASSERT_EQ(numbers.exitCode, 0) << numbers.err.toStdString();
    const QStringList mine = filesInOut();
    ASSERT_EQ(mine.size(), 2);  // the window's and the command's
}

// A filter error or a folder that takes no file fails with the reason, a
// non-zero exit and no file.
TEST_F(AuditCli, FailuresExitNonZeroWithTheirMessage) {
    Invoice a;
    a.biz = QStringLiteral("10");
    add(a);
    struct Case {
        QStringList args;
        QString message;
    };
    // An ordinary file given where a folder is expected, so creating the XML there fails.
    const QString plainFile = out_.filePath(QStringLiteral("nem-mappa"));
    QFile plain(plainFile);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QList<Case> cases{
        {{"--first", "10", "--last", "9"},
         QStringLiteral("HIBA: A kezdősorszám nem lehet nagyobb a záró sorszámnál!")},
        {{"--first", "10"},
         QStringLiteral("HIBA: A kezdő és záró sorszám mezőket kötelező kitölteni!")},
        {{"--first", "1;DROP", "--last", "9"},
         QStringLiteral("HIBA: A számla sorszáma csak számjegyekből állhat (legfeljebb 15)!")},
        {{"--from", "2026-11-30", "--to", "2026-11-01"},
         QStringLiteral("HIBA: A kezdőtátum nem lehet nagyobb a záró dátumnál!")},
        {{"--from", "2026.11.01", "--to", "2026-11-30"},
         QStringLiteral("HIBA: Hibás dátum (--from): \"2026.11.01\"; a formája éééé-hh-nn.")},
        {{"--from", "2026-11-01", "--to", "2026-11-30", "--first", "1", "--last", "2"},
         QStringLiteral("HIBA: Adja meg a számlák kelte (--from, --to) vagy sorszáma (--first, "
                        "--last) szerinti "
                        "szűrést, a kettő közül az egyiket.")},
        {{"--from", "2026-11-01", "--to", "2026-11-30", "--folder", plainFile},
         QStringLiteral("HIBA: Nem hozható létre az XML file: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r =
            cli(QStringList{QStringLiteral("audit"), QStringLiteral("export")} + c.args);
        // Every case must exit with 1, print its message on stderr and leave stdout empty.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // Nothing was added to out_ and NAV was never created, so no case wrote a file.
    EXPECT_EQ(filesInOut(), QStringList{QStringLiteral("nem-mappa")});
    EXPECT_FALSE(QDir(root_.filePath(QStringLiteral("NAV"))).exists());
}
