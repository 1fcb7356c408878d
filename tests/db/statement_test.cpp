/*
 * Checks the statement helpers on literal input: binding values into bare `?` placeholders with a
 * caller-supplied escaper, masking values in the logged form, telling read-only statements apart
 * and splitting a script into statements. Each test compares the exact text or verdict that comes
 * back.
 */
#include "db/migrations.h"
#include "db/statement.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {
// Escapes backslashes before quotes, so O'Brien becomes O\'Brien; in the other order the backslash
// just added before the quote would be doubled too.
QByteArray naiveEscape(QByteArrayView b) {
    QByteArray out = b.toByteArray();
    out.replace("\\", "\\\\").replace("'", "\\'");
    return out;
}
}  // namespace

// The `?` marks inside single, double and backtick quotes and inside both comment forms stay as
// they are. Only the three bare ones take the three values, in order. The leading and trailing
// blanks are trimmed.
TEST(BindStatement, FillsOnlyPlaceholdersOutsideQuotesAndComments) {
    const auto bound = db::bindStatement(
        u"  SELECT '?', \"?\", `a?` FROM t -- ?\n WHERE a = ? AND b = ? /* ? */ AND c = ?  ",
        {QStringLiteral("O'Brien"), 12, QDate(2024, 3, 1)}, naiveEscape);
    ASSERT_TRUE(bound.has_value());
    EXPECT_EQ(*bound, QByteArray("SELECT '?', \"?\", `a?` FROM t -- ?\n WHERE a = 'O\\'Brien' AND "
                                 "b = 12 /* ? */ AND c = '2024-03-01'"));
}

// fromFiller(-1250) prints as -12.50, so it counts in hundredths. An empty value and a null date
// both become NULL, and true becomes 1.
TEST(BindStatement, ValueKindsBecomeLiterals) {
    const auto bound = db::bindStatement(
        u"VALUES (?, ?, ?, ?, ?, ?)",
        {core::Value(), QDate(), true, core::Money::fromFiller(-1250), 2.5, QStringLiteral("ő")},
        naiveEscape);
    ASSERT_TRUE(bound.has_value());
    EXPECT_EQ(*bound, QByteArray("VALUES (NULL, NULL, 1, -12.50, 2.5, '\xC5\x91')"));
}

// Both too few and too many values give no text at all rather than a partly bound one.
TEST(BindStatement, CountMismatchIsAnError) {
    EXPECT_FALSE(db::bindStatement(u"SELECT ?", {}, naiveEscape).has_value());
    EXPECT_FALSE(db::bindStatement(u"SELECT 1", {1}, naiveEscape).has_value());
}

// With jelszo in the statement, every value is masked, the numeric id included; without it the
// value is quoted as it is.
TEST(BindStatement, SecretsAreMaskedInLoggedText) {
    EXPECT_EQ(db::loggableStatement(u"UPDATE users SET jelszo = ? WHERE id = ?",
                                    {QStringLiteral("titkos"), 3}),
              QStringLiteral("UPDATE users SET jelszo = '***' WHERE id = '***'"));
    EXPECT_EQ(db::loggableStatement(u"SELECT * FROM subs WHERE name = ?", {QStringLiteral("Kiss")}),
              QStringLiteral("SELECT * FROM subs WHERE name = 'Kiss'"));
}

TEST(BindStatement, ReadOnlyStatements) {
    EXPECT_TRUE(db::isReadOnlyStatement(u"  select * from subs"));
    EXPECT_TRUE(db::isReadOnlyStatement(u"(SELECT 1) UNION (SELECT 2)"));
    EXPECT_TRUE(db::isReadOnlyStatement(u"SET @username = 'x'"));
    EXPECT_FALSE(db::isReadOnlyStatement(u"INSERT INTO t VALUES (1)"));
    EXPECT_FALSE(db::isReadOnlyStatement(u"SELECT * INTO OUTFILE '/tmp/x' FROM t"));
    EXPECT_FALSE(db::isReadOnlyStatement(u"CALL P_ft_status()"));
}

// The DELIMITER lines and the comments are dropped, and so is each closing delimiter.
TEST(SplitScript, HonoursDelimiterQuotesAndComments) {
    const QStringList parts = db::splitScript(
        u"-- header; with a semicolon\n"
        "CREATE TABLE a (x VARCHAR(5) DEFAULT ';');\n"
        "/* block ; comment */ INSERT INTO a VALUES ('it''s; fine');\n"
        "DELIMITER $$\n"
        "CREATE FUNCTION f() RETURNS INT BEGIN DECLARE y INT; RETURN 1; END$$\n"
        "DELIMITER ;\n"
        "SELECT 1;");
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("CREATE TABLE a (x VARCHAR(5) DEFAULT ';')"));
    EXPECT_EQ(parts[1], QStringLiteral("INSERT INTO a VALUES ('it''s; fine')"));
    EXPECT_EQ(parts[2],
              QStringLiteral("CREATE FUNCTION f() RETURNS INT BEGIN DECLARE y INT; RETURN 1; END"));
    EXPECT_EQ(parts[3], QStringLiteral("SELECT 1"));
}
