/*
 * Tests the direct-debit collection file that UGIROKI writes: its bytes, its name, its report and
 * its sequence number. Expected bytes come from records that bank::Record builds position by
 * position, joined with CR LF. The Collection fixture loads the shared direct-debit data into a
 * fresh database and points both the settings file and the output folder into a temporary
 * directory, so no sequence is stored anywhere at the start. The tests cover rounding and cut
 * names, the two balance methods, an empty file, sequence wrapping and its INI mirror, refusals
 * that leave nothing behind, and concurrent processes that each get their own number.
 */
#include "banking/direct_debit.h"
#include "banking/direct_debit_data.h"
#include "banking/record_builder.h"
#include "support/database_test.h"
#include "support/pdf_text.h"
#include "support/test_programs.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

using namespace tarvo;
namespace bank = tarvo::test::bank;
namespace dd = tarvo::test::directdebit;

namespace {

// kToday goes straight to collectionBytes and collectionFileName and matches the 20261213 that
// header() writes; kDue matches the 20261220 in item().
const QDate kToday(2026, 12, 13);
const QDate kDue(2026, 12, 20);

// The records as the bank's layout describes them, position by position.
QByteArray header(const QString& sequence) {
    // Positions are 1-based; the company is right-aligned in a 35-wide field starting at 70: for
    // the 16-letter name it starts at 70 + 35 - 16 = 89 and ends at 104.
    bank::Record r(174);
    const QString company = dd::kCompany;
    r.put(1, QStringLiteral("01BESZED0"))
        .put(10, QStringLiteral("A12345678901"))
        .put(23, QStringLiteral("20261213"))
        .put(31, QStringLiteral("00") + sequence)
        .put(35, QStringLiteral("117730160123456700000000"))
        .put(59, QStringLiteral("20261214"))
        .put(67, QStringLiteral("KTV"))
        .put(70 + 35 - company.size(), company);
    return r.bytes();
}

QByteArray item(int number, qint64 forint, const QString& account, int subscriber,
                const QString& name, const QString& address) {
    // A 249-byte item: the running number sits in a 6-wide field from 3 and the amount in a
    // 10-wide field from 17; 101 becomes ID000101; the name is written at 75 and again at 145,
    // each capped at 35.
    bank::Record r(249);
    r.put(1, QStringLiteral("02"))
        .digits(3, number, 6)
        .put(9, QStringLiteral("20261220"))
        .digits(17, forint, 10)
        .put(27, account)
        .put(51, QStringLiteral("ID") + QString::number(subscriber).rightJustified(6, u'0'))
        .put(75, name, 35)
        .put(110, address, 35)
        .put(145, name, 35);
    return r.bytes();
}

QByteArray trailer(int count, qint64 total) {
    // A 24-byte trailer: the item count in a 6-wide field from 3 and the forint total in a 16-wide
    // field from 9, e.g. 3 and 2569.
    bank::Record r(24);
    r.put(1, QStringLiteral("03")).digits(3, count, 6).digits(9, total, 16);
    return r.bytes();
}

// Every record gets CR LF, the last one included, which is why splitting the file on LF leaves an
// empty final element.
QByteArray lines(const QList<QByteArray>& records) {
    QByteArray out;
    for (const QByteArray& r : records) {
        out += r + "\r\n";
    }
    return out;
}

class Collection : public test::DatabaseTest {
protected:
    // The temporary directory must be valid before paths are taken from it; the INI file itself is
    // not created, so the first run finds no sequence.
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        dd::storeCollectionData(db());
        ini_ = dir_.filePath(QStringLiteral("Tarvo.Ini"));
        folder_ = dir_.filePath(QStringLiteral("OTP/IMPORT"));
    }

    // position is 1-based; value() returns a default bank for an index out of range, and the same
    // default is used when BANKFILL fails.
    banking::DirectDebitBank bankAt(int position) {
        const auto banks = banking::BANKFILL(db());
        return banks ? banks->value(position - 1) : banking::DirectDebitBank{};
    }

    // An empty folder argument means the default OTP/IMPORT folder under the temporary directory.
    core::Result<banking::CollectionReport> generate(int position = banking::kOtpPosition,
                                                     QDate due = kDue, QString folder = {}) {
        banking::CollectionContext context{db(), clock_, ini_};
        core::NoProgress progress;
        return banking::UGIROKI(
            context,
            {bankAt(position), position, due, folder.isEmpty() ? folder_ : folder, dd::kCompany},
            progress);
    }

    // Returns "(nincs)" when no rendszer row exists, so an untouched counter can be told apart
    // from any real value; iniSequence does the same for the INI.
    QString storedSequence() {
        const db::ResultSet r =
            db().SQL(u"SELECT Ertek FROM rendszer WHERE Azonositonev = 'Napisorsz'");
        return r.size() > 0 ? r.value(1, 1).toString() : QStringLiteral("(nincs)");
    }
    QString iniSequence() {
        return QSettings(ini_, QSettings::IniFormat)
            .value(QStringLiteral("Info/Napisorsz"), QStringLiteral("(nincs)"))
            .toString();
    }

    QTemporaryDir dir_;
    QString ini_;
    QString folder_;
};

TEST_F(Collection, OtpFileIsByteExactWithRoundingCutNamesForeignLettersAndSkippedDebtors) {
    const auto report = generate();
    ASSERT_TRUE(report.has_value()) << report.error().message.toStdString();
    // report->path uses native separators, so the expected path is converted the same way before
    // comparing.
    const QString path = QDir::toNativeSeparators(folder_ + QStringLiteral("/KU202612.OTP"));
    EXPECT_EQ(report->path, path);

    const QString longName = QStringLiteral("Árvíztűrő Tükörfúrógép Kereskedelmi Kft.");
    // 101 owes 1 × 1234.40. 103 starts at -1000, is charged 2 × 200.25 = 400.50 and is credited
    // 166.00 under B, giving -1234.50; its two storno F lines leave it unchanged.
    const QByteArray expected = lines({
        header(QStringLiteral("00")),
        // -1234.40 is 1234; the name cut to 35 in both places.
        item(1, 1234, QStringLiteral("117730160123456700000000"), 101, longName,
             QStringLiteral("Fő utca 12/A")),
        // -1234.50 is 1235: half a forint goes away from zero.
        item(2, 1235, QStringLiteral("1177301612345678"), 103, QStringLiteral("Bíró Éva"),
             QStringLiteral("Fő utca 3")),
        // A letter Windows-1250 lacks is one '?', the field stays in place.
        item(3, 100, QStringLiteral("1177301600000001"), 104, QStringLiteral("Zöld ? Ĉ Ágnes"),
             QStringLiteral("Fő utca 7")),
        trailer(3, 2569),
    });
    const QByteArray written = test::fileBytes(path);
    EXPECT_EQ(written, expected);
    // 'Ĉ' is outside the code page as well.
    EXPECT_TRUE(written.contains("Z\xf6ld ? ? \xc1gnes"));
    // Splitting on LF leaves each CR on its record, so every length is one above the record size.
    const QList<QByteArray> records = written.split('\n');
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(records[0].size(), 175);  // 174 and the CR
    EXPECT_EQ(records[1].size(), 250);
    EXPECT_EQ(records[4].size(), 25);
    EXPECT_TRUE(records[5].isEmpty());  // the last record ends with CR LF too
    // Offset 250 is the 174 header bytes, CR LF, then 74 more for the item's position 75: the
    // first item's name field, cut to 35 bytes.
    EXPECT_EQ(QString::fromLatin1(written.mid(174 + 2 + 74, 35)),
              QStringLiteral("\xC1rv\xEDzt\xFBr\xF5 T\xFCk\xF6rf\xFAr\xF3g\xE9p Kereskedelmi"));

    // 1234 + 1235 + 100 = 2569. The other selected subscribers give no item: 102 at -0.40, 105 in
    // credit and 112 settled by 3 × 1000 charged and 3000 paid.
    EXPECT_EQ(report->items, 3);
    EXPECT_EQ(report->total, 2569);
    EXPECT_EQ(report->sequence, QStringLiteral("00"));
    // Item count and total with space-grouped thousands, then the path, then each skipped
    // subscriber with the reason it was refused.
    EXPECT_EQ(report->message,
              QStringLiteral("3 számla:      2 569 Ft\n") + path +
                  QStringLiteral("\nKimaradt előfizetők (2):\n"
                                 "#109 Hibás Számla: a bankszámlaszám nem 16 vagy 24 számjegy: "
                                 "1177-3016 12\n"
                                 "#110 Utca Nélküli: hiányzik az utca"));
    // Without a settings file the first number is 00 and the file then holds 01.
    EXPECT_EQ(iniSequence(), QStringLiteral("01"));
    // The database row holds the next number unpadded, 1, while the INI keeps the same value as
    // two digits, 01.
    EXPECT_EQ(storedSequence(), QStringLiteral("1"));
}

// Any fixed sequence serves here, since only the two outputs are compared with each other.
TEST_F(Collection, GroupedBalancesGiveTheSameBytesAsOneBalancePerSubscriber) {
    core::NoProgress progress;
    const banking::DirectDebitBank otp = bankAt(banking::kOtpPosition);
    // Without a method argument the grouped balance query is used; both methods select 102, 105
    // and 112 as well, but only three of the eight selected subscribers yield items.
    const auto grouped = banking::selectDebtors(db(), otp, progress);
    const auto single =
        banking::selectDebtors(db(), otp, progress, banking::BalanceMethod::PerSubscriber);
    ASSERT_TRUE(grouped && single);
    EXPECT_EQ(grouped->selected, 8);
    EXPECT_EQ(single->selected, 8);
    ASSERT_EQ(grouped->items.size(), 3);
    const auto bytes = [&](const banking::Debtors& d) {
        return banking::collectionBytes(otp, kToday, kDue, QStringLiteral("07"), dd::kCompany,
                                        d.items);
    };
    EXPECT_EQ(bytes(*grouped), bytes(*single));
    EXPECT_EQ(grouped->skipped.size(), single->skipped.size());
}

TEST_F(Collection, EmptyFileOtherBankNameAndTheWindowsOtherPlaces) {
    // No debtor at the co-operative: the header and a zero trailer.
    const auto report = generate(banking::kDorvanyPosition);
    ASSERT_TRUE(report.has_value()) << report.error().message.toStdString();
    const QString path = QDir::toNativeSeparators(folder_ + QStringLiteral("/KU111111.131"));
    EXPECT_EQ(report->path, path);
    const QByteArray written = test::fileBytes(path);
    // 174 + 2 + 24 + 2 = 202: a header and a trailer, each followed by CR LF, and no items.
    EXPECT_EQ(written.size(), 174 + 2 + 24 + 2);
    EXPECT_EQ(written.mid(176), trailer(0, 0) + "\r\n");
    // The co-operative's BankUgiro code D999 fills positions 10 to 22, padded with spaces, and the
    // creation date starts at 23.
    EXPECT_EQ(written.left(30), QByteArray("01BESZED0D999         20261213"));
    EXPECT_EQ(report->message, QStringLiteral("0 számla:          0 Ft\n") + path);

    // A bank whose account gives no six digits for the name is refused.
    banking::DirectDebitBank odd = bankAt(2);
    // The bank at position 2 is copied and only its account is changed, so the refusal comes from
    // the account alone.
    odd.account = QStringLiteral("12345678/../..");
    EXPECT_FALSE(banking::collectionFileName(odd, 2, kToday).has_value());
}

TEST_F(Collection, SequenceContinuesFromTheIniWrapsAfter98AndTheIniFollows) {
    {
        // The QSettings object is scoped so the value is written to disk before generate reads the
        // INI.
        QSettings ini(ini_, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Info/Napisorsz"), QStringLiteral("98"));
    }
    QStringList numbers;
    QStringList mirrored;
    for (int i = 0; i < 3; ++i) {
        const auto report = generate();
        ASSERT_TRUE(report.has_value()) << report.error().message.toStdString();
        numbers.append(QString::fromLatin1(test::fileBytes(report->path).mid(30, 4)));
        mirrored.append(iniSequence());
    }
    // Run one uses 98 and records 99; run two wraps to 00 instead of issuing 99 and records 01;
    // run three uses 01 and records 02.
    EXPECT_EQ(numbers, (QStringList{"0098", "0000", "0001"}));
    EXPECT_EQ(mirrored, (QStringList{"99", "01", "02"}));
    // Once the row exists the INI no longer counts.
    QSettings(ini_, QSettings::IniFormat).setValue(QStringLiteral("Info/Napisorsz"), "50");
    // With the rendszer row in place, NAPISORSZ returns its 02 and ignores the INI's 50.
    EXPECT_EQ(banking::NAPISORSZ(db(), ini_), QStringLiteral("02"));
}

TEST_F(Collection, RefusalsLeaveNoFileAndUseNoNumber) {
    // A due date not after today.
    for (const QDate& due : {kToday, kToday.addDays(-1)}) {
        const auto report = generate(banking::kOtpPosition, due);
        ASSERT_FALSE(report.has_value());
        EXPECT_EQ(report.error().message,
                  QStringLiteral("A fizetési határidő nagyobb kell legyen a napi dátumnál!"));
    }
    // The refused runs created no output folder and stored no number.
    EXPECT_FALSE(QDir(folder_).exists());
    EXPECT_EQ(storedSequence(), QStringLiteral("(nincs)"));

    // A folder that cannot be written: its place is taken by a file.
    const QString blocked = dir_.filePath(QStringLiteral("blocked"));
    {
        // A plain file at blocked makes blocked/inside impossible to create as a directory.
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto refused = generate(banking::kOtpPosition, kDue, blocked + QStringLiteral("/inside"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(
        refused.error().message.startsWith(QStringLiteral("Az UGIRO állomány nem készült el")))
        << refused.error().message.toStdString();
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("KU202612.OTP")));
    // Only the blocking file is in the temporary root: no output was left behind, and no INI
    // (Tarvo.Ini would live here) was written.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"blocked"});
    EXPECT_EQ(storedSequence(), QStringLiteral("(nincs)"));
    EXPECT_EQ(iniSequence(), QStringLiteral("(nincs)"));

    // The next file still gets the first number; an older file is replaced.
    QDir().mkpath(folder_);
    {
        // The old file is longer than the new output, so the size check below shows it was
        // replaced as a whole and no old tail remains.
        QFile old(folder_ + QStringLiteral("/KU202612.OTP"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(
            "régi állomány, hosszabb mint az új fejléce és zárórekordja "
            "együtt................................................................................"
            "......................................................................................"
            "......................................................................................"
            "......................................................................................"
            "......................................................................................"
            "......................................................................................"
            "......................................................................................"
            "......................................................................................"
            "......................................................................................"
            "......................................................................................"
            ".................................................");
    }
    const auto report = generate();
    ASSERT_TRUE(report.has_value()) << report.error().message.toStdString();
    // 0000 shows that the earlier failed run used up no number.
    EXPECT_EQ(test::fileBytes(report->path).mid(30, 4), QByteArray("0000"));
    // 176 header bytes with CR LF, three items of 251 and a trailer of 26: 176 + 753 + 26 = 955.
    EXPECT_EQ(test::fileBytes(report->path).size(), 176 + 3 * 251 + 26);
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList{"KU202612.OTP"});
}

TEST_F(Collection, TwoWorkstationsAtOnceNeverShareANumber) {
    // Eight tarvo-cli processes, four at a time from each of two program
    // folders, each writing into its own folder.
    QTemporaryDir homes;
    QList<QProcess*> running;
    for (int i = 0; i < 8; ++i) {
        auto* p = new QProcess;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // i % 2 picks one of two TARVO_HOME folders; each process writes to its own out<i> folder,
        // so every folder ends up with exactly one file.
        e.insert(QStringLiteral("TARVO_HOME"), homes.filePath(QString::number(i % 2)));
        QDir().mkpath(homes.filePath(QString::number(i % 2)));
        p->setProcessEnvironment(e);
        // The distant due date keeps the due-date check from refusing; every process reaches this
        // test's database through the shared server socket.
        p->start(tarvo::test::testProgram("TARVO_CLI"),
                 {QStringLiteral("--socket"), test::testServer().socket, QStringLiteral("--user"),
                  QStringLiteral("root"), QStringLiteral("--database"), databaseName(),
                  QStringLiteral("bank"), QStringLiteral("ugiro"), QStringLiteral("--due"),
                  QStringLiteral("2999-01-01"), QStringLiteral("--folder"),
                  homes.filePath(QStringLiteral("out") + QString::number(i))});
        running.append(p);
    }
    QSet<QString> numbers;
    for (int i = 0; i < running.size(); ++i) {
        QProcess* p = running[i];
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        const QDir out(homes.filePath(QStringLiteral("out") + QString::number(i)));
        const QStringList files = out.entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        // The four-digit sequence at offset 30 of each file; eight distinct values in the set mean
        // no two processes took the same number.
        numbers.insert(QString::fromLatin1(test::fileBytes(out.filePath(files[0])).mid(30, 4)));
        delete p;
    }
    EXPECT_EQ(numbers,
              (QSet<QString>{"0000", "0001", "0002", "0003", "0004", "0005", "0006", "0007"}));
    // The numbers 0 to 7 were issued, which leaves 8 as the stored next number.
    EXPECT_EQ(storedSequence(), QStringLiteral("8"));
}

}  // namespace
