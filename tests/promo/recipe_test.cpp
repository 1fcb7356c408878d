/*
 * Tests the promotion recipe logic with no window: loading a promotion's stored components,
 * listing the products it may take, editing and saving through RecipeEditor, parsing discount text
 * and laying out the printed recipe. SetUp seeds three active products, a retired one and a second
 * group-8 product beside the promotion, so the offered list can be checked against what it must
 * leave out. Editor tests queue prompter() answers before each call that asks, and read the table
 * back through stored().
 */
#include "fixture.h"
#include "promo/recipe.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using promo::RecipeEditor;

namespace {

class Recipe : public test::RecipeFixture {
protected:
    // NET RÉGI (status 0) and DUO AKCIÓ (group 8, the promotion's own group) keep no id; they
    // exist only to be absent from the offered list.
    void SetUp() override {
        RecipeFixture::SetUp();
        promoId = product(QStringLiteral("TRIO AKCIÓ"), 8, QStringLiteral("0"));
        tv = product(QStringLiteral("KTV ALAP"), 1, QStringLiteral("3490"));
        net = product(QStringLiteral("NET MIDI"), 2, QStringLiteral("4990"));
        phone = product(QStringLiteral("TELEFON 100% PERC"), 4, QStringLiteral("1990"));
        product(QStringLiteral("NET RÉGI"), 2, QStringLiteral("2990"), 0);
        product(QStringLiteral("DUO AKCIÓ"), 8, QStringLiteral("0"));
    }
    // A component whose product row is gone has an empty name, so it shows as "9999 ".
    QStringList ids(const QList<promo::RecipeRow>& rows) {
        QStringList out;
        for (const auto& r : rows) out.append(r.id + u' ' + r.name);
        return out;
    }
    QString promoId, tv, net, phone;
};

TEST_F(Recipe, LoadsTheStoredRowsInSavedOrderWithNamesPricesAndDiscounts) {
    component(promoId, net, -500, -1000, -1500);
    component(promoId, tv, -300, -600, -900);
    // loadRecipe must still return this row, with an empty name and a zero price, while the row of
    // tv's own recipe must not appear.
    component(promoId, QStringLiteral("9999"), -1, -2, -3);  // product gone
    component(tv, net, -7, -7, -7);                          // another recipe
    const auto rows = promo::loadRecipe(db(), promoId);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3);
    // Order follows the stored insertion order (net before tv), not the product ids.
    EXPECT_EQ(ids(*rows), (QStringList{net + u" NET MIDI"_s, tv + u" KTV ALAP"_s, u"9999 "_s}));
    EXPECT_EQ((*rows)[0].price, core::Money::fromForint(4990));
    EXPECT_EQ((*rows)[0].discounts[2], core::Money::fromForint(-1500));
    EXPECT_EQ((*rows)[2].price, core::Money{});

    // A text that is not a plain product id is refused with an error message instead of being used
    // in a query.
    const auto refused = promo::loadRecipe(db(), QStringLiteral("1 OR 1=1"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, QStringLiteral("Hibás termékazonosító: 1 OR 1=1"));
}

// An empty filter lists every active product outside group 8, sorted by name; the retired one is
// absent. A filter matches anywhere in the name, and '%' and '_' count as literal characters, so
// '_' finds nothing.
TEST_F(Recipe, OffersActiveProductsOutsideThePromotionGroupByNameAndFiltersAnywhere) {
    struct Case {
        QString filter;
        QStringList names;
    } cases[] = {
        {QString(), {u"KTV ALAP"_s, u"NET MIDI"_s, u"TELEFON 100% PERC"_s}},
        {u"MIDI"_s, {u"NET MIDI"_s}},
        {u"et"_s, {u"NET MIDI"_s}},         // anywhere, any case
        {u"%"_s, {u"TELEFON 100% PERC"_s}},  // a literal percent sign
        {u"_"_s, {}},
        {u"AKCIÓ"_s, {}},
    };
    for (const Case& c : cases) {
        const auto rows = promo::offeredProducts(db(), c.filter);
        ASSERT_TRUE(rows);
        QStringList names;
        for (const auto& r : *rows) names.append(r.name);
        EXPECT_EQ(names, c.names) << c.filter.toStdString();
    }
}

TEST_F(Recipe, SaveReplacesTheRecipeInGridOrderAndAnEmptyOneRemovesEveryRow) {
    component(promoId, tv, -1, -1, -1);
    component(tv, net, -7, -7, -7);
    RecipeEditor editor(db(), prompter(), promoId, QStringLiteral("TRIO AKCIÓ"));
    ASSERT_TRUE(editor.load());
    const auto offered = promo::offeredProducts(db(), QString());
    ASSERT_TRUE(offered);
    // offered is sorted by name, so index 1 is NET MIDI and 2 is the phone; adding the net twice
    // gives two separate rows.
    editor.add((*offered)[2]);  // the phone
    editor.add((*offered)[1]);  // the net, twice
    editor.add((*offered)[1]);
    // Indexes count the working rows: 0 tv, 1 phone, 2 net, 3 net. A typed 1500 becomes -1500 on
    // the Duo tier, 999999 is the largest amount accepted, and the refused 1000000 leaves row 3's
    // Single tier at 0.
    EXPECT_TRUE(editor.setDiscount(1, promo::Tier::Duo, QStringLiteral("1500")));
    EXPECT_TRUE(editor.setDiscount(3, promo::Tier::Trio, QStringLiteral("999999")));
    EXPECT_FALSE(editor.setDiscount(3, promo::Tier::Single, QStringLiteral("1000000")));
    ASSERT_TRUE(editor.save());
    // save rewrites the recipe in grid order, and tv's own recipe row is left alone.
    EXPECT_EQ(stored(promoId), (QStringList{tv + u" -1 -1 -1"_s, phone + u" 0 -1500 0"_s,
                                            net + u" 0 0 0"_s, net + u" 0 0 -999999"_s}));
    EXPECT_EQ(stored(tv), QStringList{net + u" -7 -7 -7"_s});

    RecipeEditor again(db(), prompter(), promoId, QStringLiteral("TRIO AKCIÓ"));
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.rows().size(), 4);
    // Each removal asks, so one yes is queued before every remove call.
    while (!again.rows().isEmpty()) {
        prompter().answer({true});
        again.remove(0);
    }
    // Saving an empty working copy deletes only this promotion's rows, and no message is shown.
    ASSERT_TRUE(again.save());
    EXPECT_TRUE(stored(promoId).isEmpty());
    EXPECT_EQ(stored(tv), QStringList{net + u" -7 -7 -7"_s});
    EXPECT_TRUE(prompter().messages().isEmpty());
}

// The trigger refuses only cikk 4242, which is added after NET MIDI, so save has to leave the
// stored tv row as it was even though part of the new recipe would have been written.
TEST_F(Recipe, AFailedInsertKeepsTheStoredRecipeWhole) {
    component(promoId, tv, -1, -2, -3);
    ASSERT_TRUE(db().SQL(u"CREATE TRIGGER akcios_refuse BEFORE INSERT ON akcios FOR EACH ROW "
                         u"BEGIN IF NEW.cikk = 4242 THEN SIGNAL SQLSTATE '45000' "
                         u"SET MESSAGE_TEXT = 'refused'; END IF; END")
                    .ok());
    RecipeEditor editor(db(), prompter(), promoId, QStringLiteral("TRIO AKCIÓ"));
    ASSERT_TRUE(editor.load());
    editor.add(promo::OfferedProduct{net, u"NET MIDI"_s, {}, {}});
    editor.add(promo::OfferedProduct{u"4242"_s, u"HIBÁS"_s, {}, {}});
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(stored(promoId), QStringList{tv + u" -1 -2 -3"_s});
    EXPECT_EQ(prompter().messages().last(),
              QStringLiteral("A recept mentése nem sikerült, a tárolt recept változatlan."));
    // One loaded row plus two added ones.
    EXPECT_EQ(editor.rows().size(), 3);  // the working copy is kept for another try
}

TEST_F(Recipe, DeletingAsksByNameAndSelectsTheRowAbove) {
    component(promoId, tv, 0, 0, 0);
    component(promoId, net, 0, 0, 0);
    component(promoId, phone, 0, 0, 0);
    RecipeEditor editor(db(), prompter(), promoId, QStringLiteral("TRIO AKCIÓ"));
    ASSERT_TRUE(editor.load());

    // -1 means nothing is selected: save shows a message, asks nothing and returns nullopt.
    EXPECT_EQ(editor.remove(-1), std::nullopt);
    EXPECT_EQ(prompter().messages(), QStringList{u"Válassz tételt a recept táblában"_s});

    // A no answer removes nothing and also returns nullopt.
    prompter().answer({false});
    EXPECT_EQ(editor.remove(1), std::nullopt);
    ASSERT_EQ(prompter().seen().last().title, QStringLiteral("TÖRLÉS !"));
    EXPECT_EQ(prompter().seen().last().text, QStringLiteral("Biztosan törlöd?\nNév : NET MIDI"));
    EXPECT_EQ(editor.rows().size(), 3);

    prompter().answer({true, true, true});
    // Removing row 2 (the phone) selects row 1. Removing row 0 (tv) leaves net, which is then row
    // 0. Removing that empties the list, giving -1.
    EXPECT_EQ(editor.remove(2), 1);  // the row above
    EXPECT_EQ(editor.remove(0), 0);  // the first: row 1 stays selected
    EXPECT_EQ(ids(editor.rows()), QStringList{net + u" NET MIDI"_s});
    EXPECT_EQ(editor.remove(0), -1);  // nothing left to select
    // remove changes only the working copy; the table still holds all three rows.
    EXPECT_TRUE(stored(promoId).size() == 3);  // nothing written before saving
}

// After trimming, accepted input is empty or one to six digits, stored as a negative forint
// amount. Seven digits, a sign, letters or a comma are refused. discountText turns -1500 back into
// "1500".
TEST(RecipeDiscount, TakesUpToSixDigitsAsAReduction) {
    const struct {
        QString typed;
        std::optional<qint64> forint;
    } cases[] = {
        {u""_s, 0}, {u"0"_s, 0}, {u"1500"_s, -1500}, {u" 999999 "_s, -999999},
        {u"1000000"_s, std::nullopt}, {u"-5"_s, std::nullopt}, {u"12a"_s, std::nullopt},
        {u"1,5"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto money = promo::parseDiscount(c.typed);
        ASSERT_EQ(money.has_value(), c.forint.has_value()) << c.typed.toStdString();
        if (money) {
            EXPECT_EQ(*money, core::Money::fromForint(*c.forint)) << c.typed.toStdString();
        }
    }
    EXPECT_EQ(promo::discountText(core::Money::fromForint(-1500)), QStringLiteral("1500"));
    EXPECT_EQ(promo::discountText(core::Money{}), QStringLiteral("0"));
}

// Each recipe row prints three texts (id, name, price), so 45 rows fill page 1 with 44 and put the
// last on page 2. Rows start at 40 and step by 5, so row 44 sits at 40 + 43 × 5 = 255. Names are
// at column 80 and prices at 140.
TEST(RecipePrint, PrintsFortyFourRowsAPageUnderTheHeader) {
    QList<promo::RecipeRow> rows;
    for (int i = 1; i <= 45; ++i) {
        rows.append(promo::RecipeRow{QString::number(100 + i), u"CIKK "_s + QString::number(i),
                                     core::Money::fromForint(1000 + i),
                                     {core::Money::fromForint(-11), {}, {}}});
    }
    const documents::Document d = promo::recipeDocument(u"TRIO AKCIÓ"_s, rows, u"/nincs.bmp"_s);
    EXPECT_EQ(d.jobName(), QStringLiteral("Recept"));
    ASSERT_EQ(d.pageCount(), 2);
    const QStringList header{u"RECEPT"_s, u"TRIO AKCIÓ"_s, u"1. Oldal"_s, u"Alapcsomagok"_s};
    EXPECT_EQ(d.page(0).texts().mid(0, 4), header);
    EXPECT_EQ(d.page(0).texts().size(), 4 + 44 * 3);
    const documents::TextItem* last = d.page(0).findText(u"CIKK 44"_s);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->row, 255);
    EXPECT_EQ(last->column, 80);
    const documents::TextItem* price = d.page(0).findText(u"1001"_s);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->column, 140);
    EXPECT_EQ(d.page(0).findText(u"11"_s), nullptr);  // discounts stay off paper

    // Page 2 repeats the header with its own page number, which is right-aligned at column 200.
    EXPECT_EQ(d.page(1).texts(), (QStringList{u"RECEPT"_s, u"TRIO AKCIÓ"_s, u"2. Oldal"_s,
                                              u"Alapcsomagok"_s, u"145"_s, u"CIKK 45"_s,
                                              u"1045"_s}));
    EXPECT_EQ(d.page(1).findText(u"145"_s)->row, 40);
    const documents::TextItem* pageNo = d.page(1).findText(u"2. Oldal"_s);
    EXPECT_EQ(pageNo->align, documents::Align::Right);
    EXPECT_EQ(pageNo->column, 200);

    // 44 rows exactly fill one page, and an empty list still gives one page holding the header.
    rows.removeLast();
    EXPECT_EQ(promo::recipeDocument(u"X"_s, rows, {}).pageCount(), 1);
    EXPECT_EQ(promo::recipeDocument(u"X"_s, {}, {}).pageCount(), 1);
}

}  // namespace
