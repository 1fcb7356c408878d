/*
 * Checks the subscriber lookup helpers against a database seeded with two cities, two streets, one
 * subscriber and two of its service locations. Each test calls the helpers and compares the lists,
 * strings, numbers and flags they return with the seeded rows. Malformed ids, unknown ids and
 * injected table names are expected to give empty or zero results rather than errors or extra
 * rows.
 */
#include "common/lookups.h"
#include "support/database_test.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::common;

namespace {

// Every test in this fixture relies on the seeded rows. Subscriber 42 lives in city 1 on street 1,
// while its location 7 is in city 2, so address lookups show which address they use.
class Lookups : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        db().SQL(
            u"INSERT INTO cities (id, name, irsz) VALUES (1, 'Kecskemét', '6000'), (2, 'Győr', "
            u"'9000')");
        db().SQL(
            u"INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES "
            u"(1, 'Fő utca', 'Fő', 'utca'), (2, 'Petőfi tér', 'Petőfi', 'tér')");
        db().SQL(
            u"INSERT INTO subs (id, name, name2, city_id, street_id, hsz, hazszam, epulet, tipus, "
            u"fizmod, tel, bankszla, adoszam, kerulet, hrsz) VALUES (42, 'Kovács Ödön', 'Kft.', 1, "
            u"1, "
            u"'12/A', '12', 'B', 'Lakossági', 'Csekk', '+3676123', '11773', '1234-5', 'III', "
            u"'77/1')");
        // The two locations use different cities and streets. The expected labels therefore show
        // that HELYFELGYUJT joins each location's own address, not the subscriber's.
        db().SQL(
            u"INSERT INTO provlocations (id, sub_id, city_id, street_id, hsz) VALUES "
            u"(7, 42, 2, 2, '3'), (9, 42, 1, 1, '5.')");
    }
};

}  // namespace

TEST_F(Lookups, SubscriberDataByIdText) {
    // The first two entries are composed: postcode plus city, and street name plus hsz. The
    // remaining twelve are single columns.
    EXPECT_EQ(UGYFELADAT(db(), core::SubscriberId::fromText(QStringLiteral("42"))),
              (QStringList{
                  QStringLiteral("6000 Kecskemét"), QStringLiteral("Fő utca 12/A"),
                  QStringLiteral("42"), QStringLiteral("Kovács Ödön"), QStringLiteral("Kft."),
                  QStringLiteral("6000"), QStringLiteral("Kecskemét"), QStringLiteral("Fő utca"),
                  QStringLiteral("12/A"), QStringLiteral("Lakossági"), QStringLiteral("Csekk"),
                  QStringLiteral("+3676123"), QStringLiteral("11773"), QStringLiteral("1234-5")}));
    // Empty, not all digits (also an injection attempt), and unknown ids.
    for (const char* id : {"", "42 OR 1=1", "4x2", "43"}) {
        // A failed lookup still returns 14 null strings from UGYFELADAT, so callers can index it
        // without a size check. ELOFIZETOCIM and HELYKOD return empty lists instead.
        EXPECT_EQ(UGYFELADAT(db(), core::SubscriberId::fromText(QString::fromLatin1(id))), QStringList(14)) << id;
        EXPECT_TRUE(ELOFIZETOCIM(db(), core::SubscriberId::fromText(QString::fromLatin1(id))).isEmpty()) << id;
        EXPECT_TRUE(HELYKOD(db(), core::SubscriberId::fromText(QString::fromLatin1(id))).isEmpty()) << id;
    }
    // The three null entries are fields with no value for this subscriber; kerulet and hrsz come
    // back from their own columns.
    EXPECT_EQ(
        ELOFIZETOCIM(db(), core::SubscriberId::fromText(QStringLiteral("42"))),
        (QStringList{QStringLiteral("42"), QStringLiteral("Kovács Ödön"), QStringLiteral("Kft."),
                     QStringLiteral("6000"), QStringLiteral("III"), QStringLiteral("Kecskemét"),
                     QStringLiteral("Fő"), QStringLiteral("utca"), QStringLiteral("12/A"),
                     QStringLiteral("12"), QStringLiteral("B"), QString(), QString(), QString(),
                     QStringLiteral("77/1")}));
    // The name, city and street line are joined with a bullet and a comma.
    EXPECT_EQ(GETSUBRECORD(db(), core::SubscriberId::fromText(QStringLiteral("42"))),
              QStringLiteral("Kovács Ödön • Kecskemét, Fő utca 12/A"));
    EXPECT_EQ(GETSUBRECORD(db(), core::SubscriberId::fromText(QString())), QString());
}

TEST_F(Lookups, LocationsProductsDevicesAndLastInsert) {
    const Locations places = HELYFELGYUJT(db(), core::SubscriberId::fromText(QStringLiteral("42")));
    EXPECT_TRUE(places.ok);
    // The ids and labels are parallel lists: label i describes location ids[i].
    EXPECT_EQ(places.ids, (QStringList{QStringLiteral("7"), QStringLiteral("9")}));
    EXPECT_EQ(places.labels, (QStringList{QStringLiteral("Győr, Petőfi tér 3"),
                                          QStringLiteral("Kecskemét, Fő utca 5.")}));

    db().SQL(
        u"INSERT INTO digits (serial, digit_type_id) VALUES ('SN1', 3), ('SN1', 5), ('SN2', 4)");
    // SN1 has two rows, with types 3 and 5, and the expected group is 5. A quoted-string injection
    // matches no row and gives 0.
    EXPECT_EQ(DIGIT_CSOPORT(db(), QStringLiteral("SN1")), 5);
    EXPECT_EQ(DIGIT_CSOPORT(db(), QStringLiteral("x' OR '1'='1")), 0);
    EXPECT_EQ(UTOLSO_ID(db()), QStringLiteral("1"));  // the first row of the multi-row insert

    db().SQL(
        u"INSERT INTO products (id, csoport, nev, ext_package) VALUES (1, 9, 'HD', 'PKG1'), "
        u"(2, 9, 'Üres', ' '), (3, 1, 'KTV', 'PKG2')");
    // Only product 1 counts: it is in group 9 and has a non-blank ext_package. Product 2's package
    // is a single space, and product 3 is in another group.
    EXPECT_TRUE(HADIGICSOMAG(db(), QStringLiteral("1")));
    EXPECT_FALSE(HADIGICSOMAG(db(), QStringLiteral("2")));
    EXPECT_FALSE(HADIGICSOMAG(db(), QStringLiteral("3")));
    EXPECT_FALSE(HADIGICSOMAG(db(), QStringLiteral("1 OR 1")));

    QStringList towns = TABLETOARRAY(db(), QStringLiteral("cities"), QStringLiteral("name"));
    towns.sort();  // the database's own order
    EXPECT_EQ(towns, (QStringList{QStringLiteral("Győr"), QStringLiteral("Kecskemét")}));
    // A table name that carries a second statement yields an empty list and leaves subs in place
    // for later tests.
    EXPECT_TRUE(
        TABLETOARRAY(db(), QStringLiteral("cities; DROP TABLE subs"), QStringLiteral("name"))
            .isEmpty());
}
