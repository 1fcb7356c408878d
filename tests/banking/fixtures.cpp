/*
 * Builds the bank fixture files in memory with the record builder and hands them to tests by name,
 * as stored lines, as files placed under a data root, and as the operator's account parameters.
 * fixtures() builds each file from header and data records, including exact and near repeats, a
 * malformed line, a short line, a cut header and bytes after an end mark. fixture() builds that
 * list only once. place() copies the committed file from TARVO_TEST_DATA rather than writing the
 * built bytes; import_test checks that the two are identical.
 */
#include "banking/fixtures.h"

#include "banking/record_builder.h"
#include "banking/records.h"

#include <QDir>
#include <QFile>

namespace tarvo::test::bank {

namespace {

// Every fixture date falls in 2015.
QDate day(int m, int d) {
    return QDate(2015, m, d);
}

// Overwrites two fields of an ordinary line, so its amount holds a letter and its value date,
// 20150231, does not exist; the import logs each bad field against this line.
QByteArray malformedOtpLine() {
    Record r = stmLine(
        {QStringLiteral("OTP000000000004"), 100, day(3, 2), {}, QStringLiteral("Hibás Sor"), {}});
    r.put(25, QStringLiteral("00000000A1234")).put(868, QStringLiteral("20150231"));
    return r.bytes();
}

}  // namespace

QList<Fixture> fixtures() {
    using core::Folder;
    // a appears twice in the statement file, and e shares a's transaction id and amount but not
    // its name, so the file holds both an exact repeat and a near repeat; c's name carries quotes
    // and a backslash.
    const QByteArray a = stmLine({QStringLiteral("OTP000000000001"),
                                  12345,
                                  day(3, 2),
                                  {},
                                  QStringLiteral("Kovács Árpád"),
                                  QStringLiteral("IDS1012345")})
                             .bytes();
    const QByteArray b = stmLine({QStringLiteral("OTP000000000002"),
                                  -500,
                                  {},
                                  day(3, 3),
                                  QStringLiteral("TARVO KFT"),
                                  QStringLiteral("Kifizetés")})
                             .bytes();
    const QByteArray c = stmLine({QStringLiteral("OTP000000000003"),
                                  2000,
                                  day(3, 2),
                                  {},
                                  QStringLiteral("O'Brien \"Bt\" C:\\adat"),
                                  QStringLiteral("ID000777")})
                             .bytes();
    const QByteArray e = stmLine({QStringLiteral("OTP000000000001"),
                                  12345,
                                  day(3, 2),
                                  {},
                                  QStringLiteral("Kovács Árpádné"),
                                  QStringLiteral("IDS1012345")})
                             .bytes();
    // f appears twice in the co-operative file, and g reuses f's transaction id with different
    // content; the import refuses both.
    const QByteArray f = stmLine({QStringLiteral("DOR000000000001"),
                                  3000,
                                  day(3, 2),
                                  {},
                                  QStringLiteral("Szabó Éva"),
                                  QStringLiteral("IDS3000001")})
                             .bytes();
    const QByteArray g = stmLine({QStringLiteral("DOR000000000001"),
                                  4000,
                                  day(3, 2),
                                  {},
                                  QStringLiteral("Tóth Ödön"),
                                  QStringLiteral("ID000002")})
                             .bytes();
    const QByteArray h = stmLine({QStringLiteral("DOR000000000002"),
                                  1500,
                                  day(3, 2),
                                  {},
                                  QStringLiteral("Nagy Ildikó"),
                                  QStringLiteral("ID000003")})
                             .bytes();
    // Each entry is a name, a drop folder and the bytes. file() takes the line separator as its
    // second argument and, for U0302.FIN, false, which leaves that file's last line without LF.
    // V0302.142 gets an end mark followed by text, and ROSSZ.chq's header is cut to 100 bytes.
    return {
        {QStringLiteral("K0302.STM"), Folder::OtpExport,
         file({stmHeader(QStringLiteral("11773016-01234567"), day(3, 2)).bytes(), a, b, c, a,
               malformedOtpLine(), e})},
        {QStringLiteral("dorvany_0302.stm"), Folder::Bank,
         file({stmHeader(QStringLiteral("Dorványi Takarékszövetkezet"), day(3, 2)).bytes(), f, g, f,
               QByteArray("  12345  "), h},
              "\n")},
        {QStringLiteral("V0302.142"), Folder::DirectDebit,
         file({ddHeader(day(3, 5)).bytes(),
               ddLine({1, 2500, QStringLiteral("00"), day(3, 4), day(3, 5), 123}).bytes(),
               ddLine({2, 3100, QStringLiteral("51"), day(3, 4), {}, 456}).bytes(),
               ddTrailer(2).bytes()}) +
             "\x1aSZEMET\r\n"},
        {QStringLiteral("U0302.FIN"), Folder::OtpExport,
         file({ddHeader(day(3, 6)).bytes(),
               ddLine({1, 990, QStringLiteral("00"), day(3, 5), day(3, 6), 789}).bytes()},
              "\r\n", false)},
        {QStringLiteral("C0302.CHQ"), Folder::OtpExport,
         file({chequeHeader(day(3, 6)).bytes(),
               chequeLine({12345, 4321, day(3, 6), QStringLiteral("POSTA00000000001")}).bytes(),
               chequeLine({777, 1000, day(3, 6), QStringLiteral("POSTA00000000002")}).bytes()})},
        {QStringLiteral("ROSSZ.chq"), Folder::OtpExport,
         file({chequeHeader(day(3, 7)).bytes().left(100),
               chequeLine({1, 10, day(3, 7), QStringLiteral("POSTA00000000009")}).bytes()})},
        {QStringLiteral("mohacs_ures.stm"), Folder::Bank,
         file({stmHeader(QStringLiteral("50100000-33333333"), day(3, 9)).bytes()})},
        {QStringLiteral("ismeretlen.stm"), Folder::Bank,
         file({stmHeader(QStringLiteral("99999999-99999999"), day(3, 10)).bytes(), h})},
    };
}

// The list is built on the first call only; an unknown name returns the first fixture rather than
// failing.
const Fixture& fixture(const QString& name) {
    static const QList<Fixture> all = fixtures();
    for (const Fixture& f : all) {
        if (f.name == name) {
            return f;
        }
    }
    return all.first();
}

QString storedLineOf(const QString& name, int line) {
    for (const banking::RawLine& l : banking::splitLines(fixture(name).bytes).lines) {
        if (l.number == line) {
            return banking::storedLine(l.bytes);
        }
    }
    return {};
}

// QFile::copy leaves an existing target untouched, so placing the same fixture twice keeps the
// first copy.
QString place(const core::DataRoot& folders, const QString& name) {
    const Fixture& f = fixture(name);
    const QString folder = folders.ensure(f.folder).value_or(QString());
    const QString target = QDir(folder).filePath(name);
    QFile::copy(qEnvironmentVariable("TARVO_TEST_DATA") + QStringLiteral("/bank/") + name, target);
    return target;
}

// These accounts match the fixture headers, so discovery can label those files; the
// 99999999-99999999 header matches none of them.
banking::BankAccounts accounts() {
    banking::BankAccounts a;
    a.dorvany = QStringLiteral("50400113-11111111");
    a.mohacs = {QStringLiteral("50100000-22222222"), QStringLiteral("50100000-33333333")};
    a.mecsek = QStringLiteral("50600000-44444444");
    a.borota = QStringLiteral("50300000-55555555");
    a.otp = QStringLiteral("11773016-01234567");
    a.otpPrefix = QStringLiteral("11773016");
    return a;
}

// values follows the order of BankAccounts::keys() and pairs by index, so the two accounts in
// a.mohacs use two consecutive keys.
void storeAccounts(db::Database& db) {
    const banking::BankAccounts a = accounts();
    const QStringList values{a.dorvany, a.mohacs[0], a.mohacs[1], a.mecsek,
                             a.borota,  a.otp,       a.otpPrefix};
    for (qsizetype i = 0; i < values.size(); ++i) {
        db.SQL(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, ?, ?)",
               {banking::BankAccounts::keys()[i], values[i]});
    }
}

}  // namespace tarvo::test::bank
