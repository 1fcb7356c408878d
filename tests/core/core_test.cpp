/*
 * Covers the core's text helpers. These are Windows-1250 and ISO 8859-2 conversion, the
 * fixed-width amount picture and date texts, Money parsing and rounding, the conversions at the
 * database boundary, CRLF-separated lookup lists, and the text log. The TextLog test uses a
 * FixedClock so each timestamp is known. The file-based tests work in QTemporaryDir folders that
 * are removed when each test ends.
 */
#include "core/codecs.h"
#include "core/convert.h"
#include "core/formats.h"
#include "core/lookup_list.h"
#include "core/money.h"
#include "core/text_log.h"
#include "support/database_test.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
using core::Value;

TEST(Codecs, HungarianLettersMapToTheirWindows1250Bytes) {
    const QString text = QStringLiteral("ÁÉÍÓÖŐÚÜŰáéíóöőúüű€");
    const QByteArray cp = core::toCp1250(text);
    EXPECT_EQ(cp, QByteArray("\xC1\xC9\xCD\xD3\xD6\xD5\xDA\xDC\xDB\xE1\xE9\xED\xF3\xF6\xF5\xFA\xFC\xFB\x80"));
    EXPECT_EQ(core::fromCp1250(cp), text);
    // ISO 8859-2 puts ő and ű where Windows-1250 does, but differs elsewhere.
    EXPECT_EQ(core::toIso88592(u"őűŠ"), QByteArray("\xF5\xFB\xA9"));

    // The optional flag reports whether every character had a byte; a character without one
    // becomes '?' and clears the flag.
    bool lossless = true;
    EXPECT_EQ(core::toCp1250(u"a☺b", &lossless), QByteArray("a?b"));
    EXPECT_FALSE(lossless);
}

// Each byte value is decoded and, unless it decodes to the replacement character, must encode back
// to the same single byte.
TEST(Codecs, EveryDefinedByteSurvivesTheRoundTrip) {
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        const QString decoded = core::fromCp1250(one);
        if (decoded == QChar(0xFFFD)) {
            continue;  // 0x81, 0x83, 0x88, 0x90, 0x98 are unused
        }
        EXPECT_EQ(core::toCp1250(decoded), one) << b;
    }
}

// The picture is eleven characters, right-aligned, with thousands separated by spaces. A value
// needing more, such as 1000000000 or -999999999 with its sign, prints as asterisks in the same
// shape. Money is first rounded to forints, so -50 fillér becomes -1.
TEST(Formats, AmountPicture) {
    const struct {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {1234, "      1 234"},  {0, "          0"},          {-1234, "     -1 234"},
        {1234567, "  1 234 567"}, {999999999, "999 999 999"}, {1000000000, "*** *** ***"},
        {-99999999, "-99 999 999"}, {-999999999, "*** *** ***"}, {12, "         12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::formatAmount(c.value), QString::fromLatin1(c.text)) << c.value;
    }
    // Fillér round half away from zero before the picture.
    EXPECT_EQ(core::formatAmount(core::Money::fromFiller(123450)), QStringLiteral("      1 235"));
    EXPECT_EQ(core::formatAmount(core::Money::fromFiller(-50)), QStringLiteral("         -1"));
}

// Dates print dotted as year.month.day; parseDate also accepts eight digits and gives an invalid
// date for a day that does not exist, and an invalid QDate prints as empty text.
TEST(Formats, Dates) {
    EXPECT_EQ(core::dateText(QDate(2024, 2, 9)), QStringLiteral("2024.02.09"));
    EXPECT_EQ(core::sqlDateText(QDate(2024, 2, 9)), QStringLiteral("2024-02-09"));
    EXPECT_EQ(core::compactDateText(QDate(2024, 2, 9)), QStringLiteral("20240209"));
    EXPECT_EQ(core::dateText(QDate()), QString());
    EXPECT_EQ(core::parseDate(u"2024.02.09"), QDate(2024, 2, 9));
    EXPECT_EQ(core::parseDate(u"20240209"), QDate(2024, 2, 9));
    EXPECT_FALSE(core::parseDate(u"2024.02.30").isValid());
    EXPECT_EQ(core::dateTimeText(QDateTime(QDate(2024, 2, 9), QTime(7, 5, 3))),
              QStringLiteral("2024-02-09 07:05:03"));
}

// Parsing rounds to fillér half away from zero, so -0.125 becomes -13, and gives nullopt for empty
// or non-numeric text. roundToFive goes to the nearest multiple of five: 1232 → 1230, 1233 and
// 1237 → 1235, 1238 → 1240, and -1233 → -1235.
TEST(Money, ParseAndRounding) {
    EXPECT_EQ(core::Money::parse(u"1 234,5"), core::Money::fromFiller(123450));
    EXPECT_EQ(core::Money::parse(u"-0.125"), core::Money::fromFiller(-13));
    EXPECT_EQ(core::Money::parse(u"12a"), std::nullopt);
    EXPECT_EQ(core::Money::parse(u""), std::nullopt);
    const struct {
        std::int64_t forint;
        std::int64_t five;
    } cash[] = {{1232, 1230}, {1233, 1235}, {1237, 1235}, {1238, 1240}, {-1233, -1235}};
    for (const auto& c : cash) {
        EXPECT_EQ(core::Money::fromForint(c.forint).roundToFive(), core::Money::fromForint(c.five))
            << c.forint;
    }
    EXPECT_EQ(core::Money::fromFiller(-123456).toSqlText(), QStringLiteral("-1234.56"));
}

// UTF8 trims the statement and returns its UTF-8 bytes. HU_WIN prints numbers and decimals in the
// amount picture, so 1234.50 becomes 1235, and it trims strings. AUTOCONVERT leaves strings
// untouched, dots dates and writes booleans as .T. and .F. ANY2STR gives Nil for a null value and
// trims strings.
TEST(Convert, DatabaseBoundaryTexts) {
    EXPECT_EQ(core::UTF8(u"  SELECT 'á'  "), QByteArray("SELECT '\xC3\xA1'"));

    EXPECT_EQ(core::HU_WIN(Value()), QString());
    EXPECT_EQ(core::HU_WIN(Value(1234)), QStringLiteral("      1 234"));
    EXPECT_EQ(core::HU_WIN(Value(core::Decimal{123450, 2})), QStringLiteral("      1 235"));
    EXPECT_EQ(core::HU_WIN(Value(QStringLiteral("  Kovács Éva "))), QStringLiteral("Kovács Éva"));

    EXPECT_EQ(core::AUTOCONVERT(Value(QDate(2024, 1, 2))), QStringLiteral("2024.01.02"));
    EXPECT_EQ(core::AUTOCONVERT(Value(core::Decimal{-125, 1})), QStringLiteral("-12.5"));
    EXPECT_EQ(core::AUTOCONVERT(Value(1234567)), QStringLiteral("1234567"));
    EXPECT_EQ(core::AUTOCONVERT(Value(true)), QStringLiteral(".T."));
    EXPECT_EQ(core::AUTOCONVERT(Value(false)), QStringLiteral(".F."));
    EXPECT_EQ(core::AUTOCONVERT(Value(QStringLiteral(" a "))), QStringLiteral(" a "));
    EXPECT_EQ(core::AUTOCONVERT(Value()), QString());

    EXPECT_EQ(core::ANY2STR(Value()), QStringLiteral("Nil"));
    EXPECT_EQ(core::ANY2STR(Value(true)), QStringLiteral("True"));
    EXPECT_EQ(core::ANY2STR(Value(42)), QStringLiteral("42"));
    EXPECT_EQ(core::ANY2STR(Value(QStringLiteral(" x "))), QStringLiteral("x"));
}

namespace {
// Writes the bytes exactly as given, with no text encoding, so the lookup tests control what is on
// disk.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
}  // namespace

// Elements are split at CRLF and keep their spaces. The trailing CRLF leaves a final empty
// element, so three lines give four elements.
TEST(LookupList, SplitsAtCrLfOnlyAndKeepsTheTrailingEmptyElement) {
    QTemporaryDir dir;
    const auto list = core::readLookupList(
        writeFile(dir, "Tipus.dat", "MAG\xC1NSZEM\xC9LY\r\nC\xC9G\r\n INT\xC9ZM\xC9NY \r\n"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, (QStringList{QStringLiteral("MAGÁNSZEMÉLY"), QStringLiteral("CÉG"),
                                  QStringLiteral(" INTÉZMÉNY "), QString()}));

    // A bare LF is part of the element, not a separator.
    const auto lf = core::readLookupList(writeFile(dir, "Lf.dat", "a\nb\r\nc"));
    EXPECT_EQ(*lf, (QStringList{QStringLiteral("a\nb"), QStringLiteral("c")}));
}

// A missing file is an error whose message carries the path exactly as it was passed.
TEST(LookupList, MissingFileIsReportedWithItsPath) {
    const auto list = core::readLookupList(QStringLiteral("/nincs/ilyen/Rendszer/Fizmod.dat"));
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error().message,
              QStringLiteral("Rendszerhiba! Hiányzó állomány: /nincs/ilyen/Rendszer/Fizmod.dat"));
}

// Each line is the clock's time, a colon and the text, ended by CRLF; NoTime drops the stamp.
// After setDebugMode(false) an sqlLog line is written only with Force, so the fourth call adds
// nothing to sql.log. errorLog writes to tarvo_error.log.
TEST(TextLog, LinesCarryDateAndTimeUnlessNoTime) {
    QTemporaryDir dir;
    test::FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    core::TextLog log(dir.path(), clock);
    log.sqlLog(QStringLiteral("első sor"));
    log.sqlLog(QStringLiteral("második"), QStringLiteral("sql.log"), QStringLiteral("NoTime"));
    log.errorLog(QStringLiteral("baj van"));
    log.setDebugMode(false);
    log.sqlLog(QStringLiteral("nem kerül be"));
    log.sqlLog(QStringLiteral("kényszerítve"), QStringLiteral("egyeb.log"), QStringLiteral("Force"));

    auto read = [&dir](const char* name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    };
    EXPECT_EQ(read("sql.log"), QStringLiteral("2026.03.04 05:06:07: első sor\r\nmásodik\r\n"));
    EXPECT_EQ(read("tarvo_error.log"), QStringLiteral("2026.03.04 05:06:07: baj van\r\n"));
    EXPECT_EQ(read("egyeb.log"), QStringLiteral("2026.03.04 05:06:07: kényszerítve\r\n"));
}
