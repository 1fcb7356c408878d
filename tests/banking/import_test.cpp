/*
 * Tests the bank-file import from start to end. It checks the committed fixtures against the
 * builder, the record layouts and line splitter, and the field descriptions. It then imports each
 * fixture kind into bank_deposits and checks the archive move, the error log and the duplicate
 * rules, along with failure, dry-run, discovery by folder and header, and the import lock. It ends
 * with the monthly summary of booked deposits. BankImport gives each test a temporary data root
 * and a database with the operator's accounts stored; rows() flattens bank_deposits into
 * pipe-separated text so whole tables can be compared.
 */
#include "banking/import.h"
#include "banking/fixtures.h"
#include "banking/record_builder.h"
#include "banking/records.h"
#include "banking/summary.h"
#include "db/lease_lock.h"
#include "support/database_test.h"
#include "support/pdf_text.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tarvo;
namespace bank = tarvo::test::bank;

namespace {

// The log stamp and the archive prefix for the same moment; a test that moves the clock must build
// its own, as the twice-imported test does with 093100.
const QString kStamp = QStringLiteral("2026.12.13 09:30:00");
const QString kPrefix = QStringLiteral("20261213_093000_");

// The committed fixture files are what the builder makes; with
// TARVO_WRITE_FIXTURES set the test writes them instead.
TEST(BankFixtures, CommittedFilesAreTheBuildersOutput) {
    const QString dir = qEnvironmentVariable("TARVO_TEST_DATA") + QStringLiteral("/bank");
    for (const bank::Fixture& f : bank::fixtures()) {
        const QString path = dir + u'/' + f.name;
        // With TARVO_WRITE_FIXTURES set the files are written first, so the comparison that
        // follows only proves the write.
        if (qEnvironmentVariableIsSet("TARVO_WRITE_FIXTURES")) {
            QDir().mkpath(dir);
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.bytes);
        }
        EXPECT_EQ(test::fileBytes(path), f.bytes) << f.name.toStdString();
    }
}

TEST(BankRecords, EachLayoutIsContiguousAndOfItsLength) {
    struct Case {
        banking::RecordKind kind;
        int length;
    };
    // Each shown field of a kind must start where the previous one ended: a field at 1 of length 2
    // makes the next start at 3. The final end minus one gives the record length.
    for (const Case c :
         {Case{banking::RecordKind::Statement, 933}, Case{banking::RecordKind::DirectDebit, 126},
          Case{banking::RecordKind::Cheque, 127}}) {
        int next = 1;
        for (const banking::FieldSpec& f : banking::fieldTable()) {
            if (f.kind == c.kind && f.shown) {
                EXPECT_EQ(f.position, next) << QString::fromUtf16(f.label).toStdString();
                next = f.position + f.length;
            }
        }
        EXPECT_EQ(next - 1, c.length);
    }
}

TEST(BankRecords, LinesEndAtLfDropCrStopAtEofMarkAndKeepALastLineWithoutLf) {
    struct Case {
        QByteArray bytes;
        QList<QByteArray> lines;
        QByteArray afterEof;
    };
    // A lone CR inside a line is dropped ("A\rX" gives "AX"), an empty line is kept, and 0x1A ends
    // the lines; the text after it, without its line breaks, is afterEof.
    const Case cases[] = {
        {"H\r\nA\r\nB\r\n", {"H", "A", "B"}, {}},         {"H\nA\nB", {"H", "A", "B"}, {}},
        {"H\r\nA\rX\r\n\r\nB", {"H", "AX", "", "B"}, {}}, {"H\r\nA\r\nB\x1a", {"H", "A", "B"}, {}},
        {"H\r\nA\x1a\r\nrest\r\n", {"H", "A"}, "rest"},
    };
    for (const Case& c : cases) {
        const banking::SplitFile split = banking::splitLines(c.bytes);
        QList<QByteArray> got;
        for (const banking::RawLine& l : split.lines) {
            got.append(l.bytes);
        }
        EXPECT_EQ(got, c.lines) << c.bytes.toStdString();
        EXPECT_EQ(split.afterEof, c.afterEof);
    }
    // A leading minus with zeros reads as -500, a letter makes the amount unreadable, and 31
    // February is no valid date.
    EXPECT_EQ(banking::STMDATE2C(QStringLiteral("20150302")), QStringLiteral("2015-03-02"));
    EXPECT_FALSE(banking::parseCompactDate(QStringLiteral("20150231")).isValid());
    EXPECT_EQ(banking::parseForint(QStringLiteral("-0000000000500")), -500);
    EXPECT_FALSE(banking::parseForint(QStringLiteral("+00000000A1234")).has_value());
}

TEST(BankRecords, DetailsListNonBlankFieldsInTableOrderWithTheirDescriptions) {
    const QString stm = bank::storedLineOf(QStringLiteral("K0302.STM"), 3);  // the debit line
    const QList<banking::FieldRow> rows =
        banking::describeLine(banking::RecordKind::Statement, stm);
    QStringList labels;
    for (const auto& r : rows) {
        labels.append(r.label);
    }
    EXPECT_EQ(labels,
              (QStringList{"Rekordtípus", "Tranzakciótípus", "A tranzakció banki azonosítója",
                           "A megbízás összege", "A megbízás devizaneme", "A megbízó neve 1",
                           "Közlemény 1", "A kedvezményezett neve 1", "A terhelés értéknapja"}));
    EXPECT_EQ(rows[0].description, QStringLiteral("\"12\" (minden adatrekordban állandó)"));
    // The 16 characters include the sign and two implied decimals: 50000 / 100 gives -500.
    EXPECT_EQ(rows[3].value, QStringLiteral("-000000000050000"));
    EXPECT_EQ(rows[3].description, QStringLiteral("-500 Ft"));
    EXPECT_EQ(rows[5].value.trimmed(), QStringLiteral("TARVO KFT"));
    EXPECT_EQ(rows[8].description, QStringLiteral("ÉÉÉÉHHNN"));
    EXPECT_EQ(banking::kindTitle(banking::RecordKind::Statement), QStringLiteral("STM rekord"));

    // Two fields that the ordinary lines leave blank are filled in by position, so their
    // descriptions can be checked; 0000000001234500 reads as 12345.
    bank::Record full = bank::stmLine({QStringLiteral("X"), 1, QDate(2015, 3, 2), {}, {}, {}});
    full.put(852, QStringLiteral("0000000001234500")).put(817, QStringLiteral("20150310"));
    QHash<QString, QString> described;
    for (const auto& r : banking::describeLine(banking::RecordKind::Statement, full.text())) {
        described.insert(r.label, r.description);
    }
    EXPECT_EQ(described.value(QStringLiteral("A jóváírás végső összege")),
              QStringLiteral("12345 Ft - 2 tizedes, tizedesvessző nélkül"));
    EXPECT_EQ(described.value(QStringLiteral("Határidő")),
              QStringLiteral("Csak határidős inkasszó esetén"));

    const QString dd = bank::storedLineOf(QStringLiteral("V0302.142"), 2);
    QHash<QString, QString> ddRows;
    for (const auto& r : banking::describeLine(banking::RecordKind::DirectDebit, dd)) {
        ddRows.insert(r.label, r.description);
    }
    EXPECT_EQ(ddRows.value(QStringLiteral("Összeg")),
              QStringLiteral("2500 Ft - Megegyezik az eredeti tétel T213 mezőjének értékével"));
    EXPECT_EQ(ddRows.value(QStringLiteral("Ügyfélazonosító")),
              QStringLiteral("Az eredeti tétel T215 mezője"));

    const QString chq = bank::storedLineOf(QStringLiteral("C0302.CHQ"), 2);
    QHash<QString, QString> chqRows;
    QStringList chqValues;
    for (const auto& r : banking::describeLine(banking::RecordKind::Cheque, chq)) {
        chqRows.insert(r.label + u'@' + r.value.trimmed(), r.description);
        chqValues.append(r.value);
    }
    EXPECT_EQ(chqRows.value(QStringLiteral("Befizető azonosító@") + bank::payerId(12345)),
              QStringLiteral("Jobbra ütköztetve: ID012345"));
    EXPECT_EQ(chqRows.value(QStringLiteral("Befizetett összeg@000004321")),
              QStringLiteral("4321 Ft"));
    EXPECT_EQ(chqRows.value(QStringLiteral("Feldolgozás kelte@150306")), QStringLiteral("ÉÉHHNN"));
    EXPECT_EQ(chqRows.value(QStringLiteral("Befizetés kelte@20150306")),
              QStringLiteral("ÉÉÉÉHHNN"));
    // All 15 fields of this cheque line have a value.
    EXPECT_EQ(chqValues.size(), 15);
}

class BankImport : public test::DatabaseTest {
protected:
    // folders_ is replaced once the temporary root exists; the accounts are stored before any
    // import, so imports and discovery can find them.
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(root_.isValid());
        folders_ = core::DataRoot(root_.path(), root_.filePath(QStringLiteral("program")));
        bank::storeAccounts(db());
    }

    banking::ImportContext context() { return {db(), folders_, clock_}; }

    core::Result<banking::FileReport> import(const QString& name, const QString& label,
                                             banking::ImportOptions options = {}) {
        auto c = context();
        return banking::IMPORTCSVTOTABLE(c, bank::place(folders_, name), label, options);
    }

    // e.g. kesz/otp/20261213_093000_otp_K0302.STM: the tag names the folder and also prefixes the
    // original name after the stamp.
    QString archived(const QString& tag, const QString& name) const {
        return folders_.path(core::Folder::Bank,
                             QStringLiteral("kesz/") + tag + u'/' + kPrefix + tag + u'_' + name);
    }

    // One text per row: stm id | bank id | bank | amount | date | status | occurrence.
    QStringList rows() {
        QStringList out;
        const db::ResultSet r = db().SQL(
            u"SELECT IFNULL(stm_record_id, 'NULL'), bank_id, bank, amount, IFNULL(deposit_date, "
            u"'NULL'), status, "
            u"occurrence FROM bank_deposits ORDER BY id");
        // ResultSet rows and columns are both 1-based.
        for (qsizetype i = 1; i <= r.size(); ++i) {
            QStringList cells;
            for (int c = 1; c <= 7; ++c) {
                cells.append(r.value(i, c).toString());
            }
            out.append(cells.join(u'|'));
        }
        return out;
    }

    // Each log line ends in CR LF, so splitting leaves an empty last element, which is removed.
    QStringList errorLog() {
        const QString text =
            QString::fromUtf8(test::fileBytes(banking::errorLogPath(folders_, clock_.today())));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }

    // The lowest id, the first row stored; ids need not be consecutive.
    qint64 firstId() { return db().SQL(u"SELECT MIN(id) FROM bank_deposits").value(1, 1).toInt(); }

    QTemporaryDir root_;
    core::DataRoot folders_;
};

TEST_F(BankImport, OtpStatementColumnsSignDateRepeatsQuotesAndMalformedFields) {
    const auto report = import(QStringLiteral("K0302.STM"), QStringLiteral("OTP"));
    ASSERT_TRUE(report.has_value()) << report.error().message.toStdString();
    EXPECT_EQ(report->archiveName, kPrefix + QStringLiteral("otp_K0302.STM"));
    // Six data lines after the header: a, b, c, a, the malformed line and e. All six are stored,
    // the malformed one with 0.00 and no date.
    EXPECT_EQ(report->lines, 6);
    EXPECT_EQ(report->inserted, 6);
    EXPECT_EQ(report->malformed, 1);
    EXPECT_EQ(rows(), (QStringList{
                          "OTP000000000001|12|OTP|12345.00|2015-03-02|new|1",
                          "OTP000000000002|12|OTP|-500.00|2015-03-03|new|1",
                          "OTP000000000003|12|OTP|2000.00|2015-03-02|new|1",
                          "OTP000000000001|12|OTP|12345.00|2015-03-02|already_payed|2",
                          "OTP000000000004|12|OTP|0.00|NULL|new|1",
                          // OTP keeps a second line with a known transaction id.
                          "OTP000000000001|12|OTP|12345.00|2015-03-02|new|1",
                      }));
    // The stored line, its hash as the server computes it, the file name.
    const db::ResultSet r = db().SQL(
        u"SELECT csvrecord, hash = MD5(csvrecord), filename, created > '2000-01-01' FROM "
        u"bank_deposits "
        u"WHERE stm_record_id = 'OTP000000000003'");
    const QString line = r.value(1, 1).toString();
    EXPECT_EQ(line.size(), 933);
    // In the stored 933-character line both kinds of quote become #, while the backslash is kept.
    EXPECT_EQ(line.mid(182, 35).trimmed(), QStringLiteral("O#Brien #Bt# C:\\adat"));
    EXPECT_EQ(line, bank::storedLineOf(QStringLiteral("K0302.STM"), 4));
    // The hash the import stored equals the server's MD5 of csvrecord, and created holds a real
    // timestamp.
    EXPECT_TRUE(r.value(1, 2).toBool());
    EXPECT_EQ(r.value(1, 3).toString(), kPrefix + QStringLiteral("otp_K0302.STM"));
    EXPECT_TRUE(r.value(1, 4).toBool());
    // "Kovács Árpád " with its trailing space matches only the two copies of a; e's longer name
    // does not match.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM bank_deposits WHERE csvrecord LIKE '%Kovács Árpád %'")
                  .value(1, 1)
                  .toInt(),
              2);

    // Moved whole to its archive; the malformed line logged by field.
    EXPECT_FALSE(
        QFile::exists(folders_.path(core::Folder::OtpExport, QStringLiteral("K0302.STM"))));
    EXPECT_EQ(test::fileBytes(archived(QStringLiteral("otp"), QStringLiteral("K0302.STM"))),
              bank::fixture("K0302.STM").bytes);
    const QString bad = bank::storedLineOf(QStringLiteral("K0302.STM"), 6);
    EXPECT_EQ(
        errorLog(),
        (QStringList{
            kStamp + QStringLiteral(": hibás mező: ") + kPrefix +
                QStringLiteral(
                    "otp_K0302.STM - OTP - sor: 6 - A megbízás összege: +00000000A1234 CSV: ") +
                bad,
            kStamp + QStringLiteral(": hibás mező: ") + kPrefix +
                QStringLiteral(
                    "otp_K0302.STM - OTP - sor: 6 - A jóváírás értéknapja: 20150231 CSV: ") +
                bad,
        }));
    EXPECT_EQ(banking::errorLogPath(folders_, clock_.today()),
              folders_.path(core::Folder::Bank, QStringLiteral("log/2026_12_error.log")));
}

TEST_F(BankImport, CooperativeRejectsKnownTransactionIdsAndShortLinesWithExactLogLines) {
    const auto report = import(QStringLiteral("dorvany_0302.stm"), QStringLiteral("DORVÁNYI TKSZ"));
    ASSERT_TRUE(report.has_value()) << report.error().message.toStdString();
    // f, its repeat and g all carry DOR000000000001, so only the first f and h are stored.
    EXPECT_EQ(rows(), (QStringList{"DOR000000000001|2|DORVÁNYI TKSZ|3000.00|2015-03-02|new|1",
                                   "DOR000000000002|2|DORVÁNYI TKSZ|1500.00|2015-03-02|new|1"}));
    const auto line = [](int n) {
        return bank::storedLineOf(QStringLiteral("dorvany_0302.stm"), n);
    };
    const QString hashF = banking::lineHash(line(2));
    const QString archive = kPrefix + QStringLiteral("dorvany_dorvany_0302.stm");
    // g gets #ID 0 and an empty hash because its content was never stored; f's repeat finds f's
    // row through its hash.
    EXPECT_EQ(
        errorLog(),
        (QStringList{
            kStamp + QStringLiteral(": dupla stm_record_id: DOR000000000001 - Filename: ") +
                archive + QStringLiteral(" - DORVÁNYI TKSZ - #ID: 0 - HASH:  CSV: ") + line(3),
            // The repeated line: the hash look-up finds this file's first row.
            kStamp + QStringLiteral(": dupla stm_record_id: DOR000000000001 - Filename: ") +
                archive + QStringLiteral(" - DORVÁNYI TKSZ - #ID: ") + QString::number(firstId()) +
                QStringLiteral(" - HASH: ") + hashF + QStringLiteral(" CSV: ") + line(2),
            kStamp + QStringLiteral(": empty: ") + archive +
                QStringLiteral(" - DORVÁNYI TKSZ - #ID: 0 - HASH:  CSV:   12345  "),
        }));
    // Two duplicates, g and the repeat of f, and one short line.
    EXPECT_EQ(report->duplicates, 2);
    EXPECT_EQ(report->shortLines, 1);
}

TEST_F(BankImport, DirectDebitAnswersTakeItemsOnlyAndLogTextAfterTheEofMark) {
    ASSERT_TRUE(import(QStringLiteral("V0302.142"), QStringLiteral("UGIRO DORVÁNY")).has_value());
    ASSERT_TRUE(import(QStringLiteral("U0302.FIN"), QStringLiteral("UGIRO OTP")).has_value());
    EXPECT_EQ(rows(), (QStringList{"NULL|11|UGIRO DORVÁNY|2500.00|2015-03-05|new|1",
                                   // Rejected: no debit date, the day of the import.
                                   "NULL|11|UGIRO DORVÁNY|3100.00|2026-12-13|new|1",
                                   // The last line had no LF.
                                   "NULL|13|UGIRO OTP|990.00|2015-03-06|new|1"}));
    EXPECT_EQ(
        errorLog(),
        QStringList{
            kStamp + QStringLiteral(": 0x1A utáni szöveg: ") + kPrefix +
            QStringLiteral("ugiro_dorvany_V0302.142 - UGIRO DORVÁNY - sor: 5 - 6 bájt: SZEMET")});
    EXPECT_TRUE(QFile::exists(archived(QStringLiteral("ugiro_otp"), QStringLiteral("U0302.FIN"))));
}

TEST_F(BankImport, ChequesKeepThePostalIdAndPaymentDateAndNoAmount) {
    ASSERT_TRUE(import(QStringLiteral("C0302.CHQ"), QStringLiteral("SÁRGA CSEKK")).has_value());
    // The rows keep the postal id and the payment date, but the amount is 0.00 even though the
    // lines carry 4321 and 1000.
    EXPECT_EQ(rows(), (QStringList{"POSTA00000000001|14|SÁRGA CSEKK|0.00|2015-03-06|new|1",
                                   "POSTA00000000002|14|SÁRGA CSEKK|0.00|2015-03-06|new|1"}));
}

TEST_F(BankImport, AFileImportedTwiceBooksNothingTwice) {
    ASSERT_TRUE(import(QStringLiteral("K0302.STM"), QStringLiteral("OTP")).has_value());
    const QStringList before = rows();
    // Moving the clock one minute gives the second import its own archive name and log stamp,
    // 093100.
    clock_.set(QDateTime(QDate(2026, 12, 13), QTime(9, 31, 0)));
    const auto again = import(QStringLiteral("K0302.STM"), QStringLiteral("OTP"));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->inserted, 0);
    // Every line is a duplicate the second time, the repeat of a and the malformed line included.
    EXPECT_EQ(again->duplicates, 6);
    EXPECT_EQ(rows(), before);
    const QStringList log = errorLog();
    ASSERT_EQ(log.size(), 8);  // two malformed fields, then six duplicates
    const qint64 first = firstId();
    const QString line2 = bank::storedLineOf(QStringLiteral("K0302.STM"), 2);
    EXPECT_EQ(log[2],
              QStringLiteral(
                  "2026.12.13 09:31:00: duplikáció: 20261213_093100_otp_K0302.STM - OTP - #ID: ") +
                  QString::number(first) + QStringLiteral(" - HASH: ") + banking::lineHash(line2) +
                  QStringLiteral(" CSV: ") + line2);
    // The repeated line's second occurrence is its own stored row, the
    // fourth (ids need not be consecutive: a cluster interleaves them).
    const qint64 fourth =
        db().SQL(u"SELECT id FROM bank_deposits ORDER BY id LIMIT 1 OFFSET 3").value(1, 1).toInt();
    EXPECT_TRUE(log[5].contains(QStringLiteral("#ID: ") + QString::number(fourth) +
                                QStringLiteral(" - HASH: ")));
    // The unique key stands behind the look-up.
    const auto doubled = db().query(
        u"INSERT INTO bank_deposits (hash, occurrence, bank_id, bank) SELECT hash, occurrence, "
        u"bank_id, bank "
        u"FROM bank_deposits WHERE id = ?",
        {first});
    EXPECT_FALSE(doubled.has_value());
}

TEST_F(BankImport, ALineStoredBeforeIsADuplicateButItsSecondOccurrenceInTheNewFileIsImported) {
    const QByteArray a = bank::stmLine({QStringLiteral("OTP000000000009"),
                                        700,
                                        QDate(2015, 3, 9),
                                        {},
                                        QStringLiteral("Kiss Béla"),
                                        QStringLiteral("ID000009")})
                             .bytes();
    const QByteArray header =
        bank::stmHeader(QStringLiteral("11773016-01234567"), QDate(2015, 3, 9)).bytes();
    const QString dir = *folders_.ensure(core::Folder::OtpExport);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(dir).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    auto c = context();
    // A.STM stores a once. B.STM holds a twice: the first copy matches the stored row and is a
    // duplicate, while the second is occurrence 2 within its own file and is stored as
    // already_payed.
    ASSERT_TRUE(banking::IMPORTCSVTOTABLE(
        c, write(QStringLiteral("A.STM"), bank::file({header, a})), QStringLiteral("OTP")));
    const auto second = banking::IMPORTCSVTOTABLE(
        c, write(QStringLiteral("B.STM"), bank::file({header, a, a})), QStringLiteral("OTP"));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->duplicates, 1);
    EXPECT_EQ(rows(), (QStringList{"OTP000000000009|12|OTP|700.00|2015-03-09|new|1",
                                   "OTP000000000009|12|OTP|700.00|2015-03-09|already_payed|2"}));
}

TEST_F(BankImport, AFailureMidFileLeavesTheFileAndNoRowsAndTheRerunImportsItWhole) {
    // The server refuses the fifth line (the malformed one), in the third
    // insert statement of two rows each.
    db().SQL(
        u"CREATE TRIGGER bank_deposits_refuse BEFORE INSERT ON bank_deposits FOR EACH ROW "
        u"BEGIN IF NEW.stm_record_id = 'OTP000000000004' THEN "
        u"SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tilos'; END IF; END");
    // With two rows per statement, the malformed fifth line falls in the third statement after
    // four rows were sent, yet none of the four remains.
    banking::ImportOptions small;
    small.batchSize = 2;
    const auto failed = import(QStringLiteral("K0302.STM"), QStringLiteral("OTP"), small);
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().message.startsWith(QStringLiteral("A(z) ")));
    EXPECT_TRUE(failed.error().message.contains(
        QStringLiteral("K0302.STM állomány importálása nem sikerült, az "
                       "állomány a helyén maradt: ")));
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("tilos")));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(test::fileBytes(folders_.path(core::Folder::OtpExport, QStringLiteral("K0302.STM"))),
              bank::fixture("K0302.STM").bytes);
    // The failed run writes no error log, even though the file has a malformed line.
    EXPECT_TRUE(errorLog().isEmpty());

    // Once the trigger is gone, the same file, still in its place, imports all six lines.
    db().SQL(u"DROP TRIGGER bank_deposits_refuse");
    auto c = context();
    const auto rerun = banking::IMPORTCSVTOTABLE(
        c, folders_.path(core::Folder::OtpExport, QStringLiteral("K0302.STM")),
        QStringLiteral("OTP"), small);
    ASSERT_TRUE(rerun.has_value());
    EXPECT_EQ(rows().size(), 6);
}

TEST_F(BankImport, ALargeFileDecodedInPartsKeepsLineNumbersAndRepeats) {
    QList<QByteArray> lines{
        bank::stmHeader(QStringLiteral("11773016-01234567"), QDate(2015, 3, 2)).bytes()};
    for (int i = 1; i <= 5000; ++i) {
        const int n = (i - 1) % 2500 + 1;  // the second half repeats the first
        lines.append(bank::stmLine({QStringLiteral("BIG%1").arg(n, 12, 10, QLatin1Char('0')),
                                    n,
                                    QDate(2015, 3, 2),
                                    {},
                                    QStringLiteral("Ügyfél %1").arg(n),
                                    {}})
                         .bytes());
    }
    bank::Record bad = bank::stmLine({QStringLiteral("BIG999999999999"), 1, {}, {}, {}, {}});
    lines.append(bad.bytes());
    const QString path = *folders_.ensure(core::Folder::OtpExport) + QStringLiteral("/NAGY.STM");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bank::file(lines));
    f.close();
    auto c = context();
    const auto r = banking::IMPORTCSVTOTABLE(c, path, QStringLiteral("OTP"));
    ASSERT_TRUE(r.has_value());
    // 5001 rows: 2500 first occurrences, 2500 repeats stored as already_payed with occurrence 2,
    // and the dateless line as new.
    EXPECT_EQ(r->inserted, 5001);
    const db::ResultSet counts = db().SQL(
        u"SELECT status, occurrence, COUNT(*), MIN(amount), MAX(amount) FROM bank_deposits "
        u"GROUP BY status, occurrence ORDER BY status, occurrence");
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts.value(1, 1).toString() + u'|' + counts.value(1, 2).toString() + u'|' +
                  counts.value(1, 3).toString(),
              QStringLiteral("already_payed|2|2500"));
    EXPECT_EQ(counts.value(2, 1).toString() + u'|' + counts.value(2, 2).toString() + u'|' +
                  counts.value(2, 3).toString(),
              QStringLiteral("new|1|2501"));
    ASSERT_EQ(errorLog().size(), 1);
    // Only the missing date is logged, with its blank field shown as spaces.
    EXPECT_TRUE(errorLog()[0].contains(
        QStringLiteral(" - OTP - sor: 5002 - A jóváírás értéknapja:          CSV: ")));
}

TEST_F(BankImport, AFileThatCannotBeOpenedStaysAndSaysSo) {
    auto c = context();
    const auto r =
        banking::IMPORTCSVTOTABLE(c, folders_.path(core::Folder::Bank, QStringLiteral("nincs.stm")),
                                  QStringLiteral("BOROTA TKSZ"));
    ASSERT_FALSE(r.has_value());
    // A path that does not exist gives only the open-error message.
    EXPECT_EQ(r.error().message, QStringLiteral("FILE NYITÁSI HIBA!"));
}

TEST_F(BankImport, DiscoveryListsTheFiveScansWithSourcesDatesAndTheChequeMarker) {
    for (const bank::Fixture& f : bank::fixtures()) {
        bank::place(folders_, f.name);
    }
    const auto accounts = banking::loadBankAccounts(db());
    ASSERT_TRUE(accounts.has_value());
    QStringList got;
    for (const banking::ListedFile& f : banking::FILLFILELISTGRID(folders_, *accounts)) {
        got.append(f.name + u'|' + f.label + u'|' + f.date + u'|' +
                   QFileInfo(f.path).dir().dirName());
    }
    // ismeretlen.stm carries an account that no bank matches, so its label is empty; ROSSZ.chq is
    // marked because its first line is shorter than 127.
    EXPECT_EQ(got,
              (QStringList{
                  "dorvany_0302.stm|DORVÁNYI TKSZ|2015.03.02.|Bank",
                  "ismeretlen.stm||2015.03.10.|Bank",
                  "mohacs_ures.stm|MOHÁCS TKSZ|2015.03.09.|Bank",
                  "C0302.CHQ|SÁRGA CSEKK|2015.03.06.|EXPORT",
                  "ROSSZ.chq #HIBA (Elso sor nem 127 chr hosszú)|SÁRGA CSEKK|2015.03.07.|EXPORT",
                  "V0302.142|UGIRO DORVÁNY|2015.03.05.|Ugiro",
                  "K0302.STM|OTP|2015.03.02.|EXPORT",
                  "U0302.FIN|UGIRO OTP|2015.03.06.|EXPORT",
              }));

    // Recognition order: a later match wins.
    const banking::BankAccounts a = bank::accounts();
    // The text matches both a name and a later account; the later check decides. The same happens
    // in the next case, where two accounts are present.
    EXPECT_EQ(banking::recogniseStatement(QStringLiteral("Dorványi 5030000055555555"), a),
              QStringLiteral("BOROTA TKSZ"));
    EXPECT_EQ(banking::recogniseStatement(QStringLiteral("50100000-22222222 11773016-01234567"), a),
              QStringLiteral("OTP"));
    EXPECT_EQ(banking::recogniseStatement(QStringLiteral("5060000044444444"), a),
              QStringLiteral("MECSEKVIDÉKE TKSZ"));
    // With no accounts configured, nothing is recognised.
    EXPECT_EQ(banking::recogniseStatement(QStringLiteral("nothing here"), banking::BankAccounts{}),
              QString());
}

TEST_F(BankImport,
       TheRunSkipsUnlabelledAndBrokenFilesImportsAHeaderOnlyFileAndIsKeptApartByTheLock) {
    for (const QString& name : {QStringLiteral("ismeretlen.stm"), QStringLiteral("mohacs_ures.stm"),
                                QStringLiteral("ROSSZ.chq")}) {
        bank::place(folders_, name);
    }
    // One unlabelled file, one header-only file and one broken cheque file.
    const QList<banking::ListedFile> files = banking::FILLFILELISTGRID(folders_, bank::accounts());
    ASSERT_EQ(files.size(), 3);

    // Another workstation holds the import lock.
    auto held = db::LeaseLock::acquire(db().params(), QString::fromUtf16(banking::kImportLockName),
                                       QStringLiteral("A banki állományok importálása"),
                                       {QStringLiteral("kata"), QStringLiteral("PENZTAR2"), 42});
    ASSERT_TRUE(held.has_value());
    auto c = context();
    core::NoProgress progress;
    // The held lease refuses the whole run, and the message names its holder.
    const auto refused = banking::runImport(c, files, progress, {}, QStringLiteral("admin"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message.startsWith(
        QStringLiteral("A banki állományok importálása most nem indítható")));
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("kata")));
    (*held)->release();

    int mandates = 0;
    banking::ImportHooks hooks;
    // The hook only counts its calls; runImport reports that it ran, and the empty .fki file is
    // created first.
    hooks.mandateImport = [&]() -> core::Result<void> {
        ++mandates;
        return {};
    };
    QFile fki(folders_.ensure(core::Folder::OtpExport).value() + QStringLiteral("/M0302.fki"));
    fki.open(QIODevice::WriteOnly);
    fki.close();
    const auto run = banking::runImport(c, files, progress, hooks, QStringLiteral("admin"));
    ASSERT_TRUE(run.has_value());
    ASSERT_EQ(run->files.size(), 2);  // the unlabelled file is not imported
    EXPECT_EQ(run->files[0].file.name, QStringLiteral("mohacs_ures.stm"));
    EXPECT_EQ(run->files[0].result->inserted, 0);
    // The broken cheque file fails with the open error and stays where it was, as does the
    // unlabelled file.
    EXPECT_FALSE(run->files[1].result.has_value());
    EXPECT_EQ(run->files[1].result.error().message, QStringLiteral("FILE NYITÁSI HIBA!"));
    EXPECT_TRUE(run->mandateRan);
    EXPECT_EQ(mandates, 1);
    EXPECT_TRUE(
        QFile::exists(archived(QStringLiteral("mohacs"), QStringLiteral("mohacs_ures.stm"))));
    EXPECT_TRUE(QFile::exists(folders_.path(core::Folder::Bank, QStringLiteral("ismeretlen.stm"))));
    EXPECT_TRUE(QFile::exists(folders_.path(core::Folder::OtpExport, QStringLiteral("ROSSZ.chq"))));
}

TEST_F(BankImport, ADryRunCountsAndChangesNothing) {
    const QString path = bank::place(folders_, QStringLiteral("dorvany_0302.stm"));
    auto c = context();
    banking::ImportOptions dry;
    dry.dryRun = true;
    const auto r = banking::IMPORTCSVTOTABLE(c, path, QStringLiteral("DORVÁNYI TKSZ"), dry);
    ASSERT_TRUE(r.has_value());
    // The counts match a real import of this file, yet nothing is stored, moved, logged or
    // archived.
    EXPECT_EQ(r->lines, 5);
    EXPECT_EQ(r->inserted, 2);
    EXPECT_EQ(r->duplicates, 2);
    EXPECT_EQ(r->shortLines, 1);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(banking::errorLogPath(folders_, clock_.today())));
    EXPECT_FALSE(QDir(folders_.path(core::Folder::Bank, QStringLiteral("kesz"))).exists());
}

class BankSummary : public test::DatabaseTest {
protected:
    // Inserts straight into bank_deposits; the amount goes through Money::fromForint.
    void deposit(int bank, const char* date, qint64 forint, const char* status) {
        db().SQL(
            u"INSERT INTO bank_deposits (bank_id, amount, deposit_date, status) VALUES (?, ?, ?, "
            u"?)",
            {bank, core::Money::fromForint(forint), QString::fromLatin1(date),
             QString::fromLatin1(status)});
    }
};

TEST_F(BankSummary, BookedDepositsByDayAndSourceWithTotals) {
    deposit(2, "2015-04-01", 1000, "identified");
    deposit(2, "2015-04-01", 500, "manual");
    deposit(14, "2015-04-30", 1234567, "ugiro_payed_but_payin");
    deposit(11, "2015-04-15", 300, "ugiro");
    deposit(12, "2015-04-15", 200, "already_payed_but_payin");
    deposit(12, "2015-04-15", 9999, "new");            // not booked
    deposit(13, "2015-04-15", 9999, "already_payed");  // not booked
    deposit(3, "2015-05-01", 9999, "identified");      // next month
    // The year is passed as text and the month as a number.
    const auto april = banking::monthSummary(db(), QStringLiteral("2015"), 4);
    ASSERT_TRUE(april.has_value());
    // One entry for each day of April.
    ASSERT_EQ(april->days.size(), 30);
    // Day 1 adds both bank 2 deposits, 1000 + 500, whether identified or manual.
    EXPECT_EQ(april->days[0].amounts[0], core::Money::fromForint(1500));
    EXPECT_EQ(april->days[14].amounts[4], core::Money::fromForint(300));  // D. TKSZ Ugiro
    EXPECT_EQ(april->days[14].amounts[5], core::Money::fromForint(200));  // OTP
    EXPECT_EQ(april->days[14].amounts[6], core::Money());
    // Column 7 holds the bank 14 deposit; the grand total is 1000 + 500 + 300 + 200 + 1234567 =
    // 1236567.
    EXPECT_EQ(april->totals[7], core::Money::fromForint(1234567));
    EXPECT_EQ(banking::summaryAmount(april->grandTotal), QStringLiteral("1 236 567 Ft"));
    EXPECT_EQ(banking::summaryAmount(core::Money()), QStringLiteral("0 Ft"));
    // 6 April 2015 fell on a Monday and 5 April on a Sunday.
    EXPECT_EQ(banking::weekdayName(QDate(2015, 4, 6)), QStringLiteral("Hétfo"));
    EXPECT_EQ(banking::weekdayName(QDate(2015, 4, 5)), QStringLiteral("Vasárnap"));

    EXPECT_EQ(banking::monthSummary(db(), QStringLiteral("2015"), 5)->days.size(), 31);
    // A year of two digits, or all zeros, gives no days.
    EXPECT_TRUE(banking::monthSummary(db(), QStringLiteral("15"), 5)->days.isEmpty());
    EXPECT_TRUE(banking::monthSummary(db(), QStringLiteral("0000"), 5)->days.isEmpty());
}

}  // namespace
