/*
 * Tests the product catalogue. `saveProduct` checks its fields and turns empty or zero text into
 * what the numeric columns accept. `listProducts` filters by group, status and search text, sorts,
 * and counts rates per product. The pure helpers map group presets, sort keys and group indexes,
 * and keep the window's settings. `product()` gives a product that passes validation and each test
 * changes fields on it. `row()` reads a saved product back as one '|'-joined string, so a single
 * comparison covers every column.
 */
#include "refdata/catalogue.h"
#include "support/database_test.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace tarvo;

namespace {

class Catalogue : public test::DatabaseTest {
protected:
    // These defaults pass every check. The price "4 500" with a space is stored as 4500.00.
    refdata::Product product(const char* name) {
        refdata::Product p;
        p.name = QString::fromUtf8(name);
        p.itj = QStringLiteral("61.10.1");
        p.vat = QStringLiteral("27");
        p.unit = QStringLiteral("hó");
        p.price = QStringLiteral("4 500");
        p.status = QStringLiteral("1");
        return p;
    }
    QStringList row(const QString& id) {
        const db::ResultSet r = db().SQL(
            u"SELECT CONCAT_WS('|', csoport, nev, itj, afa, me, ft, status, akcios_utod_id, "
            u"IFNULL(channels_package_id, 'NULL'), jellemzo_akcio_honap) FROM products WHERE id = "
            u"?",
            {id});
        // An empty list when no row matches, so a missing row fails the comparison instead of
        // yielding an empty string.
        return r.lastRec() ? QStringList{r.value(1, 1).toString()} : QStringList{};
    }
};

TEST_F(Catalogue, EmptyAndZeroNumbersAreStoredAsTheColumnsNeed) {
    // The connection runs in strict mode, where '' in a number column fails.
    refdata::Product p = product("KTV alap");
    // Empty successor and promo months are stored as 0, and the package id "0" is stored as NULL,
    // as the expected row shows.
    p.group = 1;
    p.channelsPackageId = QStringLiteral("0");
    p.successorId = QString();
    p.promoMonths = QString();
    const auto id = refdata::saveProduct(db(), p);
    ASSERT_TRUE(id) << id.error().detail.toStdString();
    EXPECT_EQ(row(*id),
              QStringList{QStringLiteral("1|KTV alap|61.10.1|27.00|hó|4500.00|1|0|NULL|0")});

    // With the returned id set, the next save updates the same row.
    p.id = *id;
    p.channelsPackageId = QStringLiteral("12");
    // A decimal comma is accepted: "4500,5" is stored as 4500.50.
    p.price = QStringLiteral("4500,5");
    p.successorId = QStringLiteral("7");
    p.promoMonths = QStringLiteral("12");
    ASSERT_TRUE(refdata::saveProduct(db(), p));
    EXPECT_EQ(row(*id),
              QStringList{QStringLiteral("1|KTV alap|61.10.1|27.00|hó|4500.50|1|7|12|12")});
    p.channelsPackageId.clear();
    // Clearing the package id stores NULL again, the same as "0".
    ASSERT_TRUE(refdata::saveProduct(db(), p));
    EXPECT_TRUE(row(*id).first().contains(QStringLiteral("|NULL|")));
}

TEST_F(Catalogue, FieldsThatAreNotNumbersAreRefused) {
    struct Case {
        // A pointer to member lets one loop put each bad value on a fresh valid product.
        QString refdata::Product::*field;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {&refdata::Product::itj, "", "Adjon meg ITJ/Szj számot!"},
        {&refdata::Product::vat, "27%", "Az áfa kulcs csak szám lehet!"},
        {&refdata::Product::price, "sok", "A B összeg csak szám lehet!"},
        {&refdata::Product::status, "1.5", "A státusz csak szám lehet!"},
        {&refdata::Product::channelsPackageId, "abc", "A Ch.csom.id csak szám lehet!"},
    };
    for (const Case& c : cases) {
        refdata::Product p = product("Hibás");
        p.*c.field = QString::fromUtf8(c.typed);
        const auto saved = refdata::saveProduct(db(), p);
        ASSERT_FALSE(saved) << c.typed;
        EXPECT_EQ(saved.error().message, QString::fromUtf8(c.message));
    }
    // None of the refused products was written.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM products").value(1, 1).toInt(), 0);
}

TEST_F(Catalogue, ListCountsRatesAndFiltersByGroupStatusAndBoundSearch) {
    db().SQL(
        u"INSERT INTO products (id, csoport, nev, status) VALUES "
        u"(1, 1, 'KTV alap', 1), (2, 8, 'Akció ''24', 1), (3, 8, 'Régi akció', 0), (4, 2, 'Net "
        u"100%', 1)");
    db().SQL(u"INSERT INTO rates (product_id) VALUES (2), (2), (2), (3)");
    // Collects id and column 9, the number of rates pointing at the product, as "id:count".
    auto list = [&](refdata::CatalogueFilter f) {
        const db::ResultSet r = refdata::listProducts(db(), f);
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        QStringList out;
        for (qsizetype i = 1; i <= r.lastRec(); ++i) {
            out.append(r.value(i, 1).toString() + u':' + r.value(i, 9).toString());
        }
        return out;
    };
    // The filter is given by position. Group position 1 takes all groups and 9 takes only group 8.
    // `true` leaves out status 0. Sort key 1 orders by id and 9 by rate count, so the zero-count
    // products come first.
    EXPECT_EQ(list({1, true, {}, 1}), (QStringList{"1:0", "2:3", "4:0"}));
    EXPECT_EQ(list({1, false, {}, 9}), (QStringList{"1:0", "4:0", "3:1", "2:3"}));
    EXPECT_EQ(list({9, false, {}, 2}), (QStringList{"2:3", "3:1"}));
    // The apostrophe, '%' and '_' in search text match themselves. "0%" finds only "Net 100%", and
    // "_" finds nothing because no name contains one.
    EXPECT_EQ(list({1, true, QStringLiteral("ció '2"), 2}), QStringList{"2:3"});
    EXPECT_EQ(list({1, true, QStringLiteral("100%"), 2}), QStringList{"4:0"});
    EXPECT_EQ(list({1, true, QStringLiteral("0%"), 2}), QStringList{"4:0"});
    EXPECT_EQ(list({1, true, QStringLiteral("_"), 2}), QStringList{});
}

TEST(CatalogueRules, PresetsSortKeysAndGroupNames) {
    EXPECT_EQ(refdata::presetGroupPosition(QStringLiteral("KTV")), 2);
    EXPECT_EQ(refdata::presetGroupPosition(QStringLiteral("INT")), 3);
    EXPECT_EQ(refdata::presetGroupPosition(QStringLiteral("TEL")), 5);
    EXPECT_EQ(refdata::presetGroupPosition(QStringLiteral("AKC")), 9);
    EXPECT_EQ(refdata::presetGroupPosition(QStringLiteral("DIGI")), 10);
    // "ALL" is position 1, the same position that lists every group above. Unknown text gives no
    // position.
    EXPECT_EQ(refdata::presetGroupPosition(QStringLiteral("ALL")), 1);
    EXPECT_EQ(refdata::presetGroupPosition(QStringLiteral("XYZ")), std::nullopt);

    const std::pair<int, const char*> titles[] = {
        {1, "Id szerint"},           {2, "Csoport+Név szerint"}, {5, "ÁFA szerint"},
        {9, "db szerint"},           {10, "Utód szerint"},       {13, "Channels csomag id szerint"},
        {14, "Csoport+Név szerint"}, {0, "Csoport+Név szerint"}};
    for (const auto& [key, text] : titles) {
        EXPECT_EQ(refdata::catalogueTitle(key),
                  QStringLiteral("Termékek - Növekvő rendezés: ") + QString::fromUtf8(text));
    }
    const QStringList groups{QStringLiteral("KTV"), QStringLiteral("INTERNET")};
    EXPECT_EQ(refdata::groupName(groups, 0), QStringLiteral("KTV"));
    EXPECT_EQ(refdata::groupName(groups, 2), QStringLiteral("INTERNET"));
}

// Loading from an empty file writes the defaults into it, with group position 1 and sort key 0.
// Saved values, including an apostrophe, survive reopening the file.
TEST(CatalogueRules, SettingsAreCreatedAndReadBack) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("tarvo.ini")), QSettings::IniFormat);
    const refdata::CatalogueSettings fresh = refdata::loadCatalogueSettings(settings);
    EXPECT_TRUE(settings.contains(QStringLiteral("Cikk_cSearch")));
    EXPECT_EQ(fresh.groupPosition, 1);
    EXPECT_EQ(fresh.sortKey, 0);
    refdata::saveCatalogueSettings(settings, {QStringLiteral("it's"), 9, 7});
    QSettings again(dir.filePath(QStringLiteral("tarvo.ini")), QSettings::IniFormat);
    const auto back = refdata::loadCatalogueSettings(again);
    EXPECT_EQ(back.search, QStringLiteral("it's"));
    EXPECT_EQ(back.groupPosition, 9);
    EXPECT_EQ(back.sortKey, 7);
}

}  // namespace
