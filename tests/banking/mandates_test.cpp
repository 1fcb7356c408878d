/*
 * Exercises the mandate import from parsing to the command line. UGYFATOMB turns file bytes into
 * records or a line-numbered error, mandateLimit and mandateArchiveName derive stored values and
 * names, and UGIROUGYFELNEW applies files to subscriber rows, writes events and logs, and archives
 * or leaves the files. The Mandates fixture gives each test a temporary data root, stored
 * collection data and the user "kata", and reads rows back as pipe-joined text so a whole row
 * compares in one string. Further tests drive the same import through the lock-guarded hook and
 * through the command-line program in its own process.
 */
#include "banking/mandates.h"
#include "banking/direct_debit_data.h"
#include "banking/import.h"
#include "banking/mandate_fixtures.h"
#include "db/lease_lock.h"
#include "support/database_test.h"
#include "support/pdf_text.h"
#include "support/test_programs.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace tarvo;
namespace mf = tarvo::test::mandates;
namespace dd = tarvo::test::directdebit;

namespace {

// With TARVO_WRITE_FIXTURES set, the committed files are first rewritten from the builder, so the
// check then passes by construction. Without it, any drift between the builder and
// tests/data/ugiro fails here, which matters because place copies the committed files, not the
// built bytes.
TEST(MandateFixtures, CommittedFilesAreTheBuildersOutput) {
    const QString dir =
        qEnvironmentVariable("TARVO_SOURCE_DIR") + QStringLiteral("/tests/data/ugiro");
    for (const mf::Fixture& f : mf::fixtures()) {
        const QString path = dir + u'/' + f.name;
        if (qEnvironmentVariableIsSet("TARVO_WRITE_FIXTURES")) {
            QDir().mkpath(dir);
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.bytes);
        }
        EXPECT_EQ(test::fileBytes(path), f.bytes) << f.name.toStdString();
    }
}

TEST(MandateRecords, FieldsByPositionAndEveryMalformedLineNamed) {
    const auto records = banking::UGYFATOMB(mf::fixture(QStringLiteral("FELH0302.FKI")).bytes);
    ASSERT_TRUE(records.has_value()) << records.error().message.toStdString();
    ASSERT_EQ(records->size(), 5);  // the header is not a "03" line; the last has no LF
    const banking::MandateRecord& r = records->at(0);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.operation, QStringLiteral("U"));
    EXPECT_EQ(r.subscriber, QStringLiteral("000101"));
    EXPECT_EQ(r.account, QStringLiteral("117730160000010100000000"));
    EXPECT_EQ(r.firstDay, QDate(2015, 3, 1));
    // Eight zeros parse to an invalid QDate, not to an error.
    EXPECT_FALSE(r.lastDay.isValid());
    EXPECT_EQ(r.mandateDate, QDate(2015, 2, 25));
    EXPECT_EQ(records->at(4).limitDigits, QStringLiteral("0000015000"));
    EXPECT_EQ(records->at(4).line, 6);

    // Only subscriber, first day and limit vary; the other fields are valid, so each case below
    // fails on exactly the field its message names.
    const auto line = [](const QString& subscriber, const QString& first, const QString& limit) {
        return mf::mandateLine(
            {"U", subscriber, "1177301600000001", first, "00000000", "20150301", limit});
    };
    struct Case {
        QByteArray bytes;
        QString message;
    };
    const Case cases[] = {
        {"03 rövid sor\r\n", "1. sor: a sor túl rövid (13 bájt, legalább 141 kell)"},
        {"01 fej\r\n" + line("00010A", "00000000", "0000000000"),
         "2. sor: az ügyfélszám nem hat számjegy: „00010A”"},
        {line("000101", "20150229", "0000000000"), "1. sor: hibás kezdő nap: „20150229”"},
        {line("000101", "2015031 ", "0000000000"), "1. sor: hibás kezdő nap: „2015031 ”"},
        {line("000101", "00000000", "00000015OO"),
         "1. sor: a limit nem csak számjegy: „00000015OO”"},
        {line("000101", "00000000", "     15000"),
         "1. sor: a limit nem csak számjegy: „     15000”"},
    };
    for (const Case& c : cases) {
        const auto parsed = banking::UGYFATOMB(c.bytes);
        ASSERT_FALSE(parsed.has_value()) << c.message.toStdString();
        EXPECT_EQ(parsed.error().message, c.message);
    }

    struct Limit {
        QString digits;
        qint64 stored;
        QString text, note;
    };
    // Ten digits map to a stored value, a display text and a note. All zeros give 0, "0" and a
    // note. Values below 999999 keep their digits as text. 999999 and anything above, such as
    // 0001500000, are stored as 999999 with text "999999" and a note.
    for (const Limit& l :
         {Limit{"0000000000", 0, "0", "NINCS LIMIT!"}, Limit{"0000015000", 15000, "0000015000", ""},
          Limit{"0000999998", 999998, "0000999998", ""},
          Limit{"0000999999", 999999, "999999", "TITKOS LIMIT!"},
          Limit{"0001500000", 999999, "999999", "TITKOS LIMIT!"}}) {
        const banking::MandateLimit got = banking::mandateLimit(l.digits);
        EXPECT_EQ(got.stored, l.stored) << l.digits.toStdString();
        EXPECT_EQ(got.text, l.text);
        EXPECT_EQ(got.note, l.note);
    }
    // The name is the timestamp as yyyyMMddhhmmss, an underscore, and the file name without its
    // folder; only the last suffix is upper-cased, so felh.0302.fki becomes felh.0302.FKI.
    EXPECT_EQ(banking::mandateArchiveName(QDateTime(QDate(2015, 3, 2), QTime(7, 5, 9)),
                                          QStringLiteral("/x/otp/export/felh.0302.fki")),
              QStringLiteral("20150302070509_felh.0302.FKI"));
}

class Mandates : public test::DatabaseTest {
protected:
    // The base SetUp must run first, because db() and the temporary root come from it; the user
    // name set here shows up in the user column of every event.
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(root_.isValid());
        folders_ = core::DataRoot(root_.path(), root_.filePath(QStringLiteral("program")));
        dd::storeCollectionData(db());
        db().setUserName(QStringLiteral("kata"));
    }

    // Builds a fresh context on each call, sharing the fixture's database, folders, clock and log.
    banking::MandateContext context() { return {db(), folders_, clock_, log()}; }

    // Archived copies land in the Bank folder under kesz/ugiro_otp_felh, prefixed with the fixture
    // clock's time as mandateArchiveName formats it.
    QString archived(const QString& name) const {
        return folders_.path(core::Folder::Bank,
                             QStringLiteral("kesz/ugiro_otp_felh/20261213093000_") + name);
    }

    // id | fizmod | bankszla | bank_id | limit | start | end
    QString sub(int id) {
        // IFNULL turns NULL into the text NULL, so an unset column differs from an empty one in
        // the joined row; only the first result row is read, with rows and columns counted from 1.
        const db::ResultSet r = db().SQL(
            u"SELECT fizmod, bankszla, bank_id, IFNULL(ugiro_limit, 'NULL'), "
            u"IFNULL(ugiro_start_date, 'NULL'), IFNULL(ugiro_end_date, 'NULL') FROM subs WHERE "
            u"id = ?",
            {id});
        QStringList cells;
        for (int c = 1; c <= 6; ++c) {
            cells.append(r.value(1, c).toString());
        }
        return cells.join(u'|');
    }

    // sub_id | modul | user | type | msg
    QStringList events() {
        // Ordering by id returns the events in the order the import wrote them.
        const db::ResultSet r =
            db().SQL(u"SELECT sub_id, modul, `user`, `type`, msg FROM system_events ORDER BY id");
        QStringList out;
        for (qsizetype i = 1; i <= r.size(); ++i) {
            QStringList cells;
            for (int c = 1; c <= 5; ++c) {
                cells.append(r.value(i, c).toString());
            }
            out.append(cells.join(u'|'));
        }
        return out;
    }

    QTemporaryDir root_;
    core::DataRoot folders_;
};

TEST_F(Mandates, UpdatesEventsMissingSubscriberLogAndArchive) {
    // Two files go into one run, so the report counts records across both and both are archived.
    const QString otpFile = mf::place(folders_, QStringLiteral("FELH0302.FKI"));
    const QString other = mf::place(folders_, QStringLiteral("masik.fki"));
    auto c = context();
    const auto report = banking::UGIROUGYFELNEW(c);
    ASSERT_TRUE(report.has_value()) << report.error().message.toStdString();

    // A U record with a start date rewrites the account, sets the start date and stores the
    // all-zero limit as 0.00.
    EXPECT_EQ(sub(101), QStringLiteral("BANK|117730160000010100000000|11|0.00|2015-03-01|NULL"));
    // This T record moves the row to CSEKK, stores the over-range limit as 999999 and sets only
    // the end date; subscriber 999998 has no row and is logged instead of failing the run.
    EXPECT_EQ(sub(102), QStringLiteral("CSEKK|1177301600000002|11|999999.00|NULL|2015-12-31"));
    // A cancellation for another account changes nothing.
    EXPECT_EQ(sub(103), QStringLiteral("BANK|1177301612345678|11|NULL|NULL|NULL"));
    // The account is stored as written, inner space included.
    EXPECT_EQ(sub(104), QStringLiteral("BANK|11773016 00000104|11|15000.00|NULL|2016-12-31"));
    EXPECT_EQ(sub(105), QStringLiteral("BANK|1177301600000105|11|999999.00|2015-03-10|NULL"));
    // Each changed row gets one event, in file order; row 103 and the missing 999998 get none.
    // Each text carries the limit text and note from mandateLimit, shows absent dates as empty
    // fields, and shows a zero mandate date as a dash.
    EXPECT_EQ(
        events(),
        (QStringList{
            "101|ugirougyfel|kata|default|UGIRO-FKI: Bankszámla átírva erre: "
            "117730160000010100000000; Muvelet: U; Limit= 0 Ft.; NINCS LIMIT!; Kezd.: 2015-03-01; "
            "Vég: ; Felhat.dátum: 2015-02-25;",
            "102|ugirougyfel|kata|default|UGIRO-FKI: Muvelet: T; Limit= 999999 Ft.; TITKOS "
            "LIMIT!; Kezd.: ; Vég: 2015-12-31; Felhat.dátum:-;",
            "104|ugirougyfel|kata|default|UGIRO-FKI: Bankszámla átírva erre: 11773016 00000104; "
            "Muvelet: U; Limit= 0000015000 Ft.; ; Kezd.: ; Vég: 2016-12-31; Felhat.dátum: "
            "2015-02-27;",
            "105|ugirougyfel|kata|default|UGIRO-FKI: Bankszámla átírva erre: 1177301600000105; "
            "Muvelet: U; Limit= 999999 Ft.; TITKOS LIMIT!; Kezd.: 2015-03-10; Vég: ; "
            "Felhat.dátum: 2015-03-01;",
        }));

    // Log lines use native separators, so the expected path is converted the same way.
    const QString archive = QDir::toNativeSeparators(archived(QStringLiteral("FELH0302.FKI")));
    EXPECT_EQ(readLog(QStringLiteral("UGIRO_ERROR.log")),
              QStringLiteral("2026.12.13 09:30:00: Missing sub_id: #999998 - (Renewed) File: ") +
                  archive + QStringLiteral("\r\n"));
    // The count of 5 records includes the one for the missing subscriber, and the two files are
    // the two placed above.
    const QString message = QStringLiteral(
        "HIBA! HIBA! HIBA!\nA feldolgozás során hiba lépett fel a hiányzó ügyfél számok miatt! "
        "Kérlek ellenorizd az UGIRO_ERROR.log fileban!\n5 rekord. Fileok száma: 2");
    EXPECT_EQ(report->message, message);
    EXPECT_EQ(report->title, QStringLiteral("---- HIBA! ----"));
    EXPECT_EQ(readLog(QStringLiteral("UGIRO.log")),
              QStringLiteral("2026.12.13 09:30:00: ") + message + QStringLiteral("\r\n"));

    // Both sources are gone and their archives hold the original bytes; masik.fki is archived as
    // masik.FKI.
    EXPECT_FALSE(QFile::exists(otpFile));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(test::fileBytes(archived(QStringLiteral("FELH0302.FKI"))),
              mf::fixture(QStringLiteral("FELH0302.FKI")).bytes);
    EXPECT_EQ(test::fileBytes(archived(QStringLiteral("masik.FKI"))),
              mf::fixture(QStringLiteral("masik.fki")).bytes);

    // Nothing left: the run says so and changes nothing.
    const auto again = banking::UGIROUGYFELNEW(c);
    // A second run with the folder empty reports noFiles and adds no event.
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->noFiles);
    EXPECT_EQ(again->message, QStringLiteral("Nincs feltöltendo adat"));
    EXPECT_EQ(events().size(), 4);
}

// The third line's 20150231 is no real date, so the file's valid first record is rolled back and
// the file stays in place unchanged. Its path and the reason go to the report and the error log,
// while masik.fki is still imported and archived.
TEST_F(Mandates, AMalformedFileStaysWithNothingWrittenAndIsNamedWhileTheOthersGoOn) {
    const QString bad = mf::place(folders_, QStringLiteral("ROSSZ.FKI"));
    mf::place(folders_, QStringLiteral("masik.fki"));
    const QString before = sub(106);
    auto c = context();
    const auto report = banking::UGIROUGYFELNEW(c);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(sub(106), before);  // its good first record was rolled back
    EXPECT_EQ(events().size(), 1);
    EXPECT_EQ(test::fileBytes(bad), mf::fixture(QStringLiteral("ROSSZ.FKI")).bytes);
    EXPECT_TRUE(QFile::exists(archived(QStringLiteral("masik.FKI"))));
    const QString reason = QStringLiteral("3. sor: hibás kezdő nap: „20150231”");
    EXPECT_EQ(report->title, QStringLiteral("---- HIBA! ----"));
    EXPECT_EQ(report->message,
              QStringLiteral("HIBA! HIBA! HIBA!\nA feldolgozás során hiba lépett fel! Kérlek "
                             "ellenorizd az UGIRO_ERROR.log fileban!\n1 rekord. Fileok száma: 1\n"
                             "Nem feldolgozott, a helyén maradt állomány: ") +
                  QDir::toNativeSeparators(bad) + QStringLiteral(" - ") + reason);
    EXPECT_EQ(readLog(QStringLiteral("UGIRO_ERROR.log")),
              QStringLiteral("2026.12.13 09:30:00: ") + QDir::toNativeSeparators(bad) +
                  QStringLiteral(": ") + reason +
                  QStringLiteral(" - az állomány a helyén maradt.\r\n"));
}

TEST_F(Mandates, TheHookShowsWaitAndFinalMessageAndRunsOnlyUnderTheImportLock) {
    // The import context carries no log; the mandate hook is built from the fixture's context and
    // prompter and is what runMandateImport calls.
    banking::ImportContext importContext{db(), folders_, clock_};
    banking::ImportHooks hooks;
    hooks.mandateImport = banking::mandateImportHook(context(), prompter());

    // Another workstation's import holds the lock: nothing is touched.
    mf::place(folders_, QStringLiteral("masik.fki"));
    {
        // Another owner holds the bank_import lease only inside this block, so runMandateImport
        // must fail with an error naming that owner and write no event; after the block the same
        // call succeeds.
        auto other = db::LeaseLock::acquire(db().params(), QStringLiteral("bank_import"),
                                            QStringLiteral("A banki állományok importálása"),
                                            db::currentOwner(QStringLiteral("jozsi")));
        ASSERT_TRUE(other.has_value());
        const auto refused =
            banking::runMandateImport(importContext, hooks, QStringLiteral("kata"));
        ASSERT_FALSE(refused.has_value());
        EXPECT_TRUE(refused.error().message.contains(QStringLiteral("jozsi")))
            << refused.error().message.toStdString();
        EXPECT_EQ(events().size(), 0);
    }

    const auto ran = banking::runMandateImport(importContext, hooks, QStringLiteral("kata"));
    ASSERT_TRUE(ran.has_value()) << ran.error().message.toStdString();
    // A true value goes with the single record of masik.fki being processed; the prompter then
    // shows one wait text and one final message with an empty title.
    EXPECT_TRUE(*ran);
    EXPECT_EQ(prompter().waits(),
              QStringList{QStringLiteral(
                  "Vannak banki felhatalmazások! / Banki felhatalmazások feldolgozása...")});
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_EQ(prompter().messages()[0],
              QStringLiteral("UGIRO felhatalmazások feldolgozása KÉSZ! Feldolgozott tételek "
                             "száma: 1 rekord. Fileok száma: 1"));
    EXPECT_EQ(prompter().seen()[0].title, QString());

    // Calling the hook directly with no files left only reports that there is nothing to load.
    prompter().clear();
    ASSERT_TRUE(hooks.mandateImport().has_value());
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Nincs feltöltendo adat")});
}

}  // namespace

namespace {

// Runs the command-line program as its own process against the test server's socket and database,
// with TARVO_HOME set to the fixture's program folder so its logs land there.
class BankCommands : public Mandates {
protected:
    int run(const QStringList& words, QString* out, QString* err) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("TARVO_HOME"), folders_.programFolder());
        p.setProcessEnvironment(e);
        p.start(tarvo::test::testProgram("TARVO_CLI"),
                QStringList{QStringLiteral("--socket"), test::testServer().socket,
                            QStringLiteral("--user"), QStringLiteral("root"),
                            QStringLiteral("--database"), databaseName(),
                            QStringLiteral("--data-root"), root_.path()} +
                    words);
        // Waits up to two minutes; stdout and stderr are read only after the process ends.
        p.waitForFinished(120000);
        *out = QString::fromUtf8(p.readAllStandardOutput());
        *err = QString::fromUtf8(p.readAllStandardError());
        // The tests check the exit code: 1 in the failing cases below and 0 in the others.
        return p.exitCode();
    }
};

// With FELH0302.FKI the run exits 1, as the in-process run reports an error for this file, yet it
// still applies the other records. The archived path is printed first and the record count last,
// and events carry tarvo-cli as the user instead of the fixture's name.
TEST_F(BankCommands, MandatesAloneAndTheCollectionFileFromTheCommandLine) {
    QDir().mkpath(folders_.programFolder());
    mf::place(folders_, QStringLiteral("FELH0302.FKI"));
    QString out, err;
    EXPECT_EQ(run({QStringLiteral("bank"), QStringLiteral("mandates")}, &out, &err), 1)
        << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("archiválva: ")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("\n4 rekord. Fileok száma: 1\n"))) << out.toStdString();
    EXPECT_EQ(sub(102), QStringLiteral("CSEKK|1177301600000002|11|999999.00|NULL|2015-12-31"));
    EXPECT_EQ(events()[0].section(u'|', 2, 2), QStringLiteral("tarvo-cli"));
    EXPECT_TRUE(QFile(folders_.programFolder() + QStringLiteral("/UGIRO.log")).exists());

    // The second run finds nothing left and exits 0.
    EXPECT_EQ(run({QStringLiteral("bank"), QStringLiteral("mandates")}, &out, &err), 0);
    EXPECT_EQ(out, QStringLiteral("Nincs feltöltendo adat\n"));

    // The import run takes the mandates too.
    mf::place(folders_, QStringLiteral("masik.fki"));
    // bank import also picks up mandates, and its completion message goes to stderr.
    EXPECT_EQ(run({QStringLiteral("bank"), QStringLiteral("import")}, &out, &err), 0)
        << err.toStdString();
    EXPECT_EQ(sub(105), QStringLiteral("BANK|1177301600000105|11|999999.00|2015-03-10|NULL"));
    EXPECT_TRUE(err.contains(QStringLiteral(
        "UGIRO felhatalmazások feldolgozása KÉSZ! Feldolgozott tételek száma: 1 rekord.")))
        << err.toStdString();

    // A due date that is not after today is refused, an unknown place too.
    EXPECT_EQ(run({QStringLiteral("bank"), QStringLiteral("ugiro"), QStringLiteral("--due"),
                   QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
                  &out, &err),
              1);
    EXPECT_TRUE(
        err.contains(QStringLiteral("A fizetési határidő nagyobb kell legyen a napi dátumnál!")))
        << err.toStdString();
    EXPECT_EQ(run({QStringLiteral("bank"), QStringLiteral("ugiro"), QStringLiteral("--due"),
                   QStringLiteral("2999-01-01"), QStringLiteral("--bank"), QStringLiteral("3")},
                  &out, &err),
              1);
    // --bank 3 names a bank the command does not handle, so the run is refused.
    EXPECT_TRUE(err.contains(QStringLiteral("Pillanatnyilag csak DORVÁNY TKSZ vagy OTP")));

    EXPECT_EQ(run({QStringLiteral("bank"), QStringLiteral("ugiro"), QStringLiteral("--due"),
                   QStringLiteral("2999-01-01")},
                  &out, &err),
              0)
        << err.toStdString();
    // A valid future due date writes the collection file into the OTP import folder, named KU plus
    // the current year and month; stdout starts with the account count and total, then the file
    // path.
    const QString file = folders_.path(core::Folder::OtpImport,
                                       QStringLiteral("KU") +
                                           QDate::currentDate().toString(QStringLiteral("yyyyMM")) +
                                           QStringLiteral(".OTP"));
    EXPECT_TRUE(out.startsWith(QStringLiteral("3 számla:      2 569 Ft\n") + file + u'\n'))
        << out.toStdString();
    EXPECT_EQ(test::fileBytes(file).size(), 176 + 3 * 251 + 26);
}

}  // namespace
