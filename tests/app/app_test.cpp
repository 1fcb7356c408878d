/*
 * Tests the start-up sequence, the rights check and the info message texts. runStartup is driven
 * in temporary program folders filled from the shipped data/Rendszer lists and a Tarvo.Ini written
 * per test, with a ScriptedPrompter recording every message. StartupArchive also launches the
 * built program as a child process with its CreateMonthlyPdf argument against the test database.
 * It then checks the exit code, the standard-error text and the PDF the run leaves.
 */
#include "app/info.h"
#include "app/rights.h"
#include "app/startup.h"
#include "support/database_test.h"
#include "support/scripted_prompter.h"
#include "support/test_programs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {
// The shipped data lives under data in the source tree named by TARVO_SOURCE_DIR.
QString dataFolder() { return qEnvironmentVariable("TARVO_SOURCE_DIR") + QStringLiteral("/data"); }

// A program folder holding the shipped lookup lists.
void copyLookupLists(const QString& to) {
    // The folder is made first because QFile::copy does not create missing folders; only plain
    // files are copied, not subfolders.
    QDir().mkpath(to + QStringLiteral("/Rendszer"));
    const QDir from(dataFolder() + QStringLiteral("/Rendszer"));
    for (const QString& f : from.entryList(QDir::Files)) {
        QFile::copy(from.filePath(f), to + QStringLiteral("/Rendszer/") + f);
    }
}

const QString kAppSalt = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// QSettings writes the value when it is destroyed at the end of this function, so the file is
// complete before runStartup reads it.
void writeSalt(const QString& folder, const QString& salt) {
    QSettings ini(folder + QStringLiteral("/Tarvo.Ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Telepites/CSALT"), salt);
}
}  // namespace

TEST(Startup, ReadsTheShippedListsAndReportsAMissingOne) {
    QTemporaryDir dir;
    copyLookupLists(dir.path());
    // Removing one list shows that a missing file is reported but does not stop start-up.
    QFile::remove(dir.path() + QStringLiteral("/Rendszer/DigitType.dat"));
    writeSalt(dir.path(), kAppSalt);
    app::Session session;
    test::ScriptedPrompter prompter;
    EXPECT_EQ(app::runStartup(session, prompter, dir.path(), QString()), app::StartupEnd::OpenWindows);

    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("Rendszerhiba! Hiányzó állomány: ") + dir.path() +
                          QStringLiteral("/Rendszer/DigitType.dat")});
    EXPECT_TRUE(session.DIGITTYPE.isEmpty());
    EXPECT_EQ(session.TIPUSTOMB, (QStringList{QStringLiteral("MAGÁNSZEMÉLY"), QStringLiteral("CÉG"),
                                              QStringLiteral("INTÉZMÉNY")}));
    EXPECT_TRUE(session.FIZMODTOMB.contains(QStringLiteral("BANK")));
    EXPECT_GE(session.CIKKCSOP.size(), 4);
    EXPECT_FALSE(session.TPANASZ.isEmpty());
    EXPECT_TRUE(session.DEBUGMODE);
    EXPECT_EQ(session.BILLINGCYCLE,
              (QStringList{QStringLiteral("Havi"), QStringLiteral("Kézi"), QStringLiteral("Időszakos")}));
    // Every working folder is created under the program folder, the nested Xml/KSA included.
    for (const char* folder : {"Ugiro", "Import", "Dokumentumok", "Szerzodesek", "Rendszer", "Xml",
                               "Xml/KSA"}) {
        EXPECT_TRUE(QFileInfo(dir.filePath(QString::fromUtf8(folder))).isDir()) << folder;
    }
}

TEST(Startup, InstallationSecretsComeFromTheIniFile) {
    QTemporaryDir dir;
    copyLookupLists(dir.path());
    {
        QSettings ini(dir.filePath(QStringLiteral("Tarvo.Ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Telepites/CSALT"), kAppSalt);
        ini.setValue(QStringLiteral("Telepites/CTICKETINGPOSTPASSWORD"), QStringLiteral("jelszo16"));
    }
    app::Session session;
    // The session starts without these values, so anything present after start-up came from the
    // ini; a key absent from the file stays empty.
    EXPECT_TRUE(session.CSALT.isEmpty());
    EXPECT_TRUE(session.CHFCSMARTCONNPASSWORD.isEmpty());
    test::ScriptedPrompter prompter;
    EXPECT_EQ(app::runStartup(session, prompter, dir.path(), QString()), app::StartupEnd::OpenWindows);
    EXPECT_EQ(session.CSALT, kAppSalt);
    EXPECT_EQ(session.CTICKETINGPOSTPASSWORD, QStringLiteral("jelszo16"));
    EXPECT_TRUE(session.CHFCSMARTCONNPASSWORD.isEmpty());
}

TEST(Startup, ExistingNamesAreLeftAloneAndCreateMonthlyPdfEndsEarly) {
    QTemporaryDir dir;
    copyLookupLists(dir.path());
    // A plain file named Import stands where a working folder belongs.
    QFile blocker(dir.filePath(QStringLiteral("Import")));
    blocker.open(QIODevice::WriteOnly);
    blocker.write("x");
    blocker.close();
    app::Session session;
    test::ScriptedPrompter prompter;
    // The file is left alone, the other folders are made, and the run fails
    // naming the folder it could not make.
    EXPECT_EQ(app::runStartup(session, prompter, dir.path(), QStringLiteral("CreateMonthlyPdf")),
              app::StartupEnd::Failed);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Import"))).isFile());
    // The other folders, nested ones included, were still made.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Xml/KSA"))).isDir());
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("A munkamappa nem hozható létre: ") +
                                               QDir::toNativeSeparators(dir.filePath(QStringLiteral("Import"))) +
                                               QStringLiteral(" (ilyen nevű fájl áll az útjában)")});
    prompter.clear();
    // With the file gone, the same argument ends as Done with no message even though no salt was
    // written, so the salt check does not stop this run.
    QFile::remove(dir.filePath(QStringLiteral("Import")));
    EXPECT_EQ(app::runStartup(session, prompter, dir.path(), QStringLiteral("CreateMonthlyPdf")),
              app::StartupEnd::Done);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// Only a salt of 64 lowercase hex characters passes. Empty, short, uppercase, 65 characters and a
// non-hex last character each fail with the same message.
TEST(Startup, ASaltNoLoginCouldMatchIsRefusedAtStart) {
    QTemporaryDir dir;
    copyLookupLists(dir.path());
    const struct {
        QString salt;
        app::StartupEnd end;
    } cases[] = {{kAppSalt, app::StartupEnd::OpenWindows},
                 {QString(), app::StartupEnd::Failed},
                 {QStringLiteral("ab12"), app::StartupEnd::Failed},
                 {kAppSalt.toUpper(), app::StartupEnd::Failed},
                 {kAppSalt + QStringLiteral("0"), app::StartupEnd::Failed},
                 {kAppSalt.left(63) + QStringLiteral("g"), app::StartupEnd::Failed}};
    for (const auto& c : cases) {
        // The same folder is reused: each case overwrites the salt and starts with a fresh session
        // and prompter.
        writeSalt(dir.path(), c.salt);
        app::Session session;
        test::ScriptedPrompter prompter;
        EXPECT_EQ(app::runStartup(session, prompter, dir.path(), QString()), c.end) << c.salt.toStdString();
        if (c.end == app::StartupEnd::Failed) {
            EXPECT_EQ(prompter.messages(),
                      QStringList{QStringLiteral("Hibás a Tarvo.Ini [Telepites] CSALT beállítása: 64 kisbetűs "
                                                 "hexadecimális karakter kell, így egy belépés sem sikerülhetne. "
                                                 "A program leáll.")});
        } else {
            EXPECT_TRUE(prompter.messages().isEmpty());
        }
    }
}

// The start-up argument runs last month's PDF archive against the server of
// the TARVO_DB_* settings, with no display at all.
class StartupArchive : public test::DatabaseTest {};

TEST_F(StartupArchive, TheProgramRunsCreateMonthlyPdfWithoutAnyDisplay) {
    QTemporaryDir dir;
    copyLookupLists(dir.path());
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    // A company name and one invoice dated inside last month give the archive exactly one invoice
    // to print.
    db().SQL(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'CegNev', 'Velmar Kft.')");
    db().SQL(u"INSERT INTO invoices (sub_id, biz, datum, db, ft, afa, jel, tipus, storno, varos, nev, itj) VALUES "
             u"(7, '501', ?, 1, 3000, 27, 'S', 'SZAMLA', ' ', 'Buda/Pest', 'Kovács János', '61.10.1')",
             {QDate(lastMonth.year(), lastMonth.month(), 3)});
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Display and platform variables are removed so the program runs with no display.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The host is removed and the socket, user and database name are taken from the test
    // connection, so the program reaches the same database.
    env.remove(QStringLiteral("TARVO_DB_HOST"));
    env.insert(QStringLiteral("TARVO_DB_SOCKET"), db().params().socket);
    env.insert(QStringLiteral("TARVO_DB_USER"), db().params().user);
    env.insert(QStringLiteral("TARVO_DB_NAME"), db().params().database);
    // TARVO_DATA_ROOT sends the PDF output into the temporary folder.
    env.insert(QStringLiteral("TARVO_DATA_ROOT"), dir.filePath(QStringLiteral("root")));
    program.setProcessEnvironment(env);
    // The working directory is the folder that holds the copied lookup lists.
    program.setWorkingDirectory(dir.path());
    program.start(tarvo::test::testProgram("TARVO_BINARY"), {QStringLiteral("CreateMonthlyPdf")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    const QString said = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("         1 db számla került PDF állományba."))) << said.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Szerzodesek"))).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Xml/KSA"))).isDir());
    // The file path is built from the year and the month padded to two digits. The file name adds
    // the invoice's city, with its slash turned into an underscore.
    const QString month = QStringLiteral("%1_%2").arg(lastMonth.year()).arg(lastMonth.month(), 2, 10, QLatin1Char('0'));
    const QString file = dir.filePath(QStringLiteral("root/PDF_SZAMLAK/%1/%2/%3_Buda_Pest.pdf")
                                          .arg(lastMonth.year())
                                          .arg(lastMonth.month(), 2, 10, QLatin1Char('0'))
                                          .arg(month));
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();

    // An unknown registry entry: said, and the run fails.
    {
        QSettings ini(dir.filePath(QStringLiteral("Tarvo.Ini")), QSettings::IniFormat);
        // With this key set, naming a server that is missing from the registry ends the run with
        // exit code 1.
        ini.setValue(QStringLiteral("Telepites/SZERVERKULCS"), QStringLiteral("kulcsszo"));
    }
    program.start(
        tarvo::test::testProgram("TARVO_BINARY"),
        {QStringLiteral("CreateMonthlyPdf"), QStringLiteral("--server"), QStringLiteral("Nincs")});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString unknown = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(unknown.contains(QStringLiteral("Nincs ilyen szerver a nyilvántartásban: Nincs"))) << unknown.toStdString();

    // A file where a folder belongs: the run says which and fails.
    QDir(dir.filePath(QStringLiteral("Xml/KSA"))).removeRecursively();
    QDir(dir.filePath(QStringLiteral("Xml"))).removeRecursively();
    // An empty file named Xml blocks both Xml and its subfolder, and each failure is reported.
    QFile blocker(dir.filePath(QStringLiteral("Xml")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    program.start(tarvo::test::testProgram("TARVO_BINARY"), {QStringLiteral("CreateMonthlyPdf")});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString failed = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(failed.contains(QStringLiteral("A munkamappa nem hozható létre: ") +
                                QDir::toNativeSeparators(dir.filePath(QStringLiteral("Xml"))) +
                                QStringLiteral(" (ilyen nevű fájl áll az útjában)")))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("A munkamappa nem hozható létre: ") +
                                QDir::toNativeSeparators(dir.filePath(QStringLiteral("Xml/KSA")))));
}

// With rights "00110023", function 1 has level 1 and function 2 has level 3. Function 3 has no
// block, so it gets 0 and a message. The computer name is trimmed before it is compared.
TEST(Rights, JogosultReadsTheLevelDigitAndTheComputerRule) {
    app::Session s;
    s.AUSER = {7, QStringLiteral("kiss"), {}, QStringLiteral("GEP1"), QStringLiteral("00110023"), 0};
    test::ScriptedPrompter p;
    EXPECT_EQ(app::JOGOSULT(s, 1, QStringLiteral(" GEP1 "), &p), 1);
    EXPECT_EQ(app::JOGOSULT(s, 2, QStringLiteral("GEP1"), &p), 3);
    EXPECT_EQ(app::JOGOSULT(s, 3, QStringLiteral("GEP1"), &p), 0);
    EXPECT_EQ(p.messages(), QStringList{QStringLiteral("Önnek nincs jogosultsága, erre a funkcióra!")});
    p.clear();
    // On another computer the call returns 3 and names that computer in its message.
    EXPECT_EQ(app::JOGOSULT(s, 1, QStringLiteral("GEP2"), &p), 3);
    EXPECT_EQ(p.messages(), QStringList{QStringLiteral(
                                "Ezen a gépen [ GEP2 ] ! Önnek nincs jogosultsága, erre a funkcióra!")});
    p.clear();
    // With no rights string the result is 0 and no message is shown.
    s.AUSER.rights.clear();
    EXPECT_EQ(app::JOGOSULT(s, 1, QStringLiteral("GEP1"), &p), 0);
    EXPECT_TRUE(p.seen().isEmpty());
}

TEST(Info, MessageTexts) {
    // An empty address is shown as 0.0.0.0.
    EXPECT_EQ(app::ipAddressMessage(QString()), QStringLiteral("IP cim: 0.0.0.0"));
    EXPECT_EQ(app::ipAddressMessage(QStringLiteral("10.0.0.5")), QStringLiteral("IP cim: 10.0.0.5"));
    EXPECT_EQ(app::workgroupMessage({QStringLiteral("PULT2"), QStringLiteral("eva"), QStringLiteral("IRODA")}),
              QStringLiteral("Workgroup: IRODA Gépnév: PULT2 Felhasználó: eva"));
    // A time with a UTC offset of 7200 s is shown two hours earlier, at 10:00.
    EXPECT_EQ(app::utcTimeMessage(QDateTime(QDate(2026, 7, 1), QTime(12, 0), QTimeZone(7200))),
              QStringLiteral("2026.07.01 10:00:00 UTC"));
    // Sizes are whole units of 1024000000 bytes, truncated. Total is 5 units plus 1 byte and free
    // is 2 units less 1 byte. That gives used 3 (3 units plus 2 bytes) and free 1.
    const app::DiskSpace d = app::diskSpaceOf(5LL * 1024000000 + 1, 2LL * 1024000000 - 1, QStringLiteral("/"));
    EXPECT_EQ(d.used, 3);
    EXPECT_EQ(d.free, 1);
    // Subject and body are percent-encoded: blanks become %20 and the Ü becomes its UTF-8 bytes.
    EXPECT_EQ(app::makerMailLink(QStringLiteral("Orsel Tarvo 3.8.6"), QStringLiteral("a@b.hu")),
              QStringLiteral("mailto:a@b.hu?subject=Orsel%20Tarvo%203.8.6&body=%C3%9Czenet:"));
}
