/*
 * Checks the fixed-point arithmetic of quantities, money and VAT. This covers Quantity parsing to
 * thousandths, quantity times price rounded to fillér, per-line net and VAT amounts, exact totals
 * that round once, and cash rounding to five forints. Table-driven cases stream their input into
 * each failure message. The ft and qty helpers call value() on the parse result, so they are only
 * for inputs that parse.
 */
#include "core/quantity.h"
#include "core/vat.h"

#include <gtest/gtest.h>

using namespace tarvo::core;

namespace {
Money ft(const char* text) { return Money::parse(QString::fromLatin1(text)).value(); }
Quantity qty(const char* text) { return Quantity::parse(QString::fromLatin1(text)).value(); }
}  // namespace

// Values are held as whole thousandths and rounded half away from zero, so 0.0005 becomes 1 and
// -0.0005 becomes -1. Comma and dot both work as the decimal separator, a space groups thousands,
// and toString drops trailing zeros. fromDecimal takes digits and a scale, 12345 at scale 4 being
// 1.2345. toHundredths rounds 2.005 to 2.01 the same way.
TEST(Quantity, ParsesAndRoundsToThreeDecimals) {
    const struct {
        const char* text;
        std::int64_t milli;
        const char* shown;
    } cases[] = {
        {"2", 2000, "2"},          {"1,5", 1500, "1.5"},        {"0.3333", 333, "0.333"},
        {"0.0005", 1, "0.001"},    {"-0.0005", -1, "-0.001"},   {"1 234.5", 1234500, "1234.5"},
        {"-12", -12000, "-12"},
    };
    for (const auto& c : cases) {
        const auto q = Quantity::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(q.has_value()) << c.text;
        EXPECT_EQ(q->milli(), c.milli) << c.text;
        EXPECT_EQ(q->toString(), QString::fromLatin1(c.shown)) << c.text;
    }
    EXPECT_FALSE(Quantity::parse(u"1.2.3").has_value());
    EXPECT_FALSE(Quantity::parse(u"").has_value());
    EXPECT_EQ(Quantity::fromDecimal(Decimal{12345, 4}).milli(), 1235);  // 1.2345
    EXPECT_EQ(qty("2.005").toHundredths().toString(), QStringLiteral("2.01"));
    EXPECT_EQ(qty("-2.005").toHundredths().toString(), QStringLiteral("-2.01"));
}

TEST(Quantity, TimesPriceToTheFiller) {
    const struct {
        const char* quantity;
        const char* price;
        const char* amount;
    } cases[] = {
        {"2", "1270", "2540.00"},    {"1.5", "100.01", "150.02"},  // 150.015 half away
        {"0.333", "3", "1.00"},      {"-2", "1270", "-2540.00"},   {"-1.5", "100.01", "-150.02"},
        {"0.001", "0.01", "0.00"},   {"12.5", "0.37", "4.63"},     // 4.625
    };
    for (const auto& c : cases) {
        EXPECT_EQ((qty(c.quantity) * ft(c.price)).toSqlText(), QString::fromLatin1(c.amount))
            << c.quantity << " x " << c.price;
    }
}

// The net unit is gross / (1 + rate/100) rounded to fillér, e.g. 19.69 / 1.27 = 15.504 → 15.50.
// The line net is quantity × that rounded unit, so 1.5 × 15.50 = 23.25. Gross is quantity × gross
// price, 29.535 → 29.54, and VAT is their difference, 6.29.
TEST(Vat, LineAmountsAsPrintedAndExported) {
    const struct {
        const char* quantity;
        const char* gross;
        int vat;
        const char *netUnit, *net, *grossAmount, *vatAmount;
    } cases[] = {
        {"2", "1270", 27, "1000.00", "2000.00", "2540.00", "540.00"},
        {"1.5", "19.69", 27, "15.50", "23.25", "29.54", "6.29"},
        {"3", "0.01", 27, "0.01", "0.03", "0.03", "0.00"},
        {"1", "0.02", 27, "0.02", "0.02", "0.02", "0.00"},
        {"-1", "1050", 5, "1000.00", "-1000.00", "-1050.00", "-50.00"},
        {"1", "1000", 0, "1000.00", "1000.00", "1000.00", "0.00"},
        {"7", "99.99", 18, "84.74", "593.18", "699.93", "106.75"},
        {"1", "100", -100, "0.00", "0.00", "100.00", "100.00"},  // zero divisor gives 0
    };
    for (const auto& c : cases) {
        const auto a = vat::lineAmounts(qty(c.quantity), ft(c.gross), c.vat);
        const QString what = QStringLiteral("%1 x %2 @ %3%").arg(c.quantity, c.gross).arg(c.vat);
        EXPECT_EQ(a.netUnit.toSqlText(), QString::fromLatin1(c.netUnit)) << what.toStdString();
        EXPECT_EQ(a.net.toSqlText(), QString::fromLatin1(c.net)) << what.toStdString();
        EXPECT_EQ(a.gross.toSqlText(), QString::fromLatin1(c.grossAmount)) << what.toStdString();
        EXPECT_EQ(a.vat.toSqlText(), QString::fromLatin1(c.vatAmount)) << what.toStdString();
    }
    // grossUnitPrice goes the other way: net × (1 + rate/100), rounded half away from zero for
    // both signs.
    EXPECT_EQ(vat::grossUnitPrice(ft("12.5"), 27).toSqlText(), QStringLiteral("15.88"));  // 15.875
    EXPECT_EQ(vat::grossUnitPrice(ft("-12.5"), 27).toSqlText(), QStringLiteral("-15.88"));
}

TEST(Vat, ExactTotalsRoundOnceWherePrintedLinesRoundEach) {
    // Three lines of one fillér at 27 %: each printed net rounds to a fillér
    // (0.787 -> 0.01), the stored header's net rounds the exact sum once.
    vat::ExactTotals three;
    for (int i = 0; i < 3; ++i) {
        three.add(Quantity::whole(1), ft("0.01"), 27);
    }
    EXPECT_EQ(three.gross().toSqlText(), QStringLiteral("0.03"));
    EXPECT_EQ(three.net().toSqlText(), QStringLiteral("0.02"));  // 2.362 fillér
    EXPECT_EQ(three.vatContent().toSqlText(), QStringLiteral("0.01"));

    // Two rates: 1 × 127 at 27 % and 1 × 105 at 5 %, exactly 100 + 100 net.
    vat::ExactTotals mixed;
    mixed.add(Quantity::whole(1), ft("127"), 27);
    mixed.add(Quantity::whole(1), ft("105"), 5);
    // Each rate's net is exact here, 127 / 1.27 and 105 / 1.05, so the VAT content is 27 + 5.
    EXPECT_EQ(mixed.net().toSqlText(), QStringLiteral("200.00"));
    EXPECT_EQ(mixed.vatContent().toSqlText(), QStringLiteral("32.00"));

    // The entry window's limit: VAT content truncated to whole forints.
    vat::ExactTotals limit;
    limit.add(Quantity::whole(1), ft("470370"), 27);  // VAT 99999.92
    // The fraction is dropped rather than rounded, so the total stays at 99999 until the second
    // line takes the exact VAT past 100000.
    EXPECT_EQ(limit.vatContentForintsTruncated(), 99999);
    limit.add(Quantity::whole(1), ft("0.38"), 27);  // 100000.002
    EXPECT_EQ(limit.vatContentForintsTruncated(), 100000);

    // A credit note's negative quantities give negative totals.
    vat::ExactTotals credit;
    credit.add(qty("-2"), ft("1270"), 27);
    EXPECT_EQ(credit.net().toSqlText(), QStringLiteral("-2000.00"));
    EXPECT_EQ(credit.gross().toSqlText(), QStringLiteral("-2540.00"));
}

TEST(Vat, ReportNetAndCashRounding) {
    EXPECT_EQ(vat::reportNet(ft("1270"), 27).toSqlText(), QStringLiteral("1000.00"));
    EXPECT_EQ(vat::reportNet(ft("635.50"), 27).toSqlText(), QStringLiteral("500.00"));  // 500.39
    EXPECT_EQ(vat::reportNet(ft("100.50"), 0).toSqlText(), QStringLiteral("101.00"));
    EXPECT_EQ(vat::reportNet(ft("-100.50"), 0).toSqlText(), QStringLiteral("-101.00"));

    const struct {
        const char* amount;
        const char* collected;
        std::int64_t rounding;
    } cash[] = {
        {"1002", "1000.00", -2}, {"1003", "1005.00", 2},   {"1005", "1005.00", 0},
        {"1002.50", "1005.00", 2}, {"1007.49", "1005.00", -2}, {"-1002", "-1000.00", 2},
    };
    for (const auto& c : cash) {
        EXPECT_EQ(vat::cashAmount(ft(c.amount)).toSqlText(), QString::fromLatin1(c.collected)) << c.amount;
        EXPECT_EQ(vat::cashRoundingForints(ft(c.amount)), c.rounding) << c.amount;
    }
}
