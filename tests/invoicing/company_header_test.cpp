/*
 * Checks where CEGFEJLEC places the company block, the title, the optional subtitle, the customer
 * block and an optional logo on a document page, and the row of the closing rule it returns. The
 * `at` helper looks up a text item and, when it is missing, records a failure and returns an empty
 * item so the remaining checks still run. One case starts the customer block at row 45 with a
 * subtitle, a tax number and no logo; the other starts at row 70 with no subtitle, no tax number,
 * the phone shown and a logo file.
 */
#include "invoicing/company_header.h"

#include "documents/metrics.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tarvo::invoicing {
namespace {

// The static empty item gives later field checks something to compare, so they fail instead of
// crashing.
const documents::TextItem& at(const documents::Page& page, const QString& text) {
    const documents::TextItem* t = page.findText(text);
    if (!t) {
        ADD_FAILURE() << "missing text: " << text.toStdString();
        static const documents::TextItem none;
        return none;
    }
    return *t;
}

// Six fields in order: name, address, tax number, bank account, e-mail, service phone, as the
// expected labels show.
Company company() {
    return Company::fromList({QStringLiteral("Velmar Kft."), QStringLiteral("6000 Kecskemét, Fő utca 1."),
                              QStringLiteral("11223344-2-03"), QStringLiteral("11111111-22222222"),
                              QStringLiteral("info@velmar.hu"), QStringLiteral("76/123-456")});
}

// Id 42 is rendered as "ID000042"; the last field is the phone, checked separately in both tests.
HeaderSubscriber kovacs() {
    return HeaderSubscriber{core::SubscriberId(42), QStringLiteral("Kovács János"), QStringLiteral("Kovácsné"),
                            QStringLiteral("6000"), QStringLiteral("Kecskemét"), QStringLiteral("Fő utca"),
                            QStringLiteral("12"), QStringLiteral("12345678-1-03"), QStringLiteral("06301234567")};
}

TEST(CompanyHeader, PlacesEveryBlock) {
    documents::Document doc(QStringLiteral("Nyugta"));
    const double rule = CEGFEJLEC(doc, company(), kovacs(),
                                  {QStringLiteral("Nyugta"), QStringLiteral("Befizetés"), 45, false, {}});
    ASSERT_EQ(doc.pageCount(), 1);
    const documents::Page& p = doc.page(0);

    const documents::TextItem& title = at(p, QStringLiteral("Nyugta"));
    EXPECT_EQ(title.row, 8);
    EXPECT_EQ(title.align, documents::Align::Right);
    // The right-aligned title ends at column 200, the same right end as the rule.
    EXPECT_NEAR(title.left + title.width, 200, 1e-9);
    EXPECT_EQ(title.font.size, 12);
    EXPECT_TRUE(title.font.bold && title.font.italic);
    const documents::TextItem& subtitle = at(p, QStringLiteral("Befizetés"));
    EXPECT_EQ(subtitle.row, 15);
    EXPECT_EQ(subtitle.font.size, 9);

    struct Expect {
        const char16_t* text;
        double row, column, size;
        bool bold;
    };
    // Customer lines step four rows from the start row: 45, 49, 53, 57, 61, with the rule four
    // rows lower at 65.
    const Expect expected[] = {
        {u"Velmar Kft.", 5, 30, 8, true},
        {u"6000 Kecskemét, Fő utca 1.", 10, 30, 8, true},
        {u"Adószám: 11223344-2-03", 15, 30, 8, false},
        {u"Bankszámla: 11111111-22222222", 19, 30, 8, false},
        {u"E-mail: info@velmar.hu", 23, 30, 8, false},
        {u"Ügyfélszolgálat: 76/123-456", 35, 5, 8, false},
        {u"ID000042", 45, 125, 9, true},
        {u"Ügyfél: " u"                           " u"( Adószáma: 12345678-1-03 )", 45, 110, 9, true},
        {u"Kovács János", 49, 110, 9, true},
        {u"Kovácsné", 53, 110, 9, true},
        {u"6000 Kecskemét", 57, 110, 8, false},
        {u"Fő utca 12", 61, 110, 8, false},
    };
    for (const Expect& e : expected) {
        const QString text = QString::fromUtf16(e.text);
        const documents::TextItem& t = at(p, text);
        EXPECT_EQ(t.row, e.row) << text.toStdString();
        EXPECT_EQ(t.left, e.column) << text.toStdString();
        EXPECT_EQ(t.font.size, e.size) << text.toStdString();
        EXPECT_EQ(t.font.bold, e.bold) << text.toStdString();
    }
    // With the fourth option false, the subscriber's phone is not printed.
    EXPECT_EQ(p.findText(QStringLiteral("06301234567")), nullptr);
    EXPECT_EQ(rule, 65);
    // The rule is the last item drawn on the page.
    const auto* line = std::get_if<documents::LineItem>(&p.items.back());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->row1, 65);
    EXPECT_EQ(line->column1, 5);
    EXPECT_EQ(line->column2, 200);
    EXPECT_EQ(line->width, 0.1);
    for (const auto& item : p.items) {
        EXPECT_FALSE(std::holds_alternative<documents::ImageItem>(item)) << "no logo file given";
    }
}

TEST(CompanyHeader, PhoneStartRowNoTaxNumberAndLogo) {
    QTemporaryDir dir;
    // A one-byte file is written so the logo path exists.
    const QString logo = dir.filePath(QStringLiteral("ceges.jpg"));
    QFile f(logo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    HeaderSubscriber s = kovacs();
    s.taxNumber.clear();
    documents::Document doc;
    const double rule = CEGFEJLEC(doc, company(), s, {QStringLiteral("Csekk"), {}, 70, true, logo});
    const documents::Page& p = doc.page(0);
    // Without a tax number the customer label is just "Ügyfél: ", with no padding or brackets.
    EXPECT_EQ(at(p, QStringLiteral("Ügyfél: ")).row, 70);
    // The phone sits 20 rows below the start (70 + 20 = 90), and the rule four rows below it at
    // 94.
    EXPECT_EQ(at(p, QStringLiteral("06301234567")).row, 90);
    EXPECT_EQ(at(p, QStringLiteral("06301234567")).font.size, 7);
    EXPECT_EQ(rule, 94);
    EXPECT_EQ(p.texts().size(), 14);  // no subtitle
    // The logo is the first item drawn, placed at 5,5 and sized 30 high by 27 wide.
    const auto* image = std::get_if<documents::ImageItem>(&p.items.front());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->top, 5);
    EXPECT_EQ(image->left, 5);
    EXPECT_EQ(image->height, 30);
    EXPECT_EQ(image->width, 27);
}

}  // namespace
}  // namespace tarvo::invoicing
