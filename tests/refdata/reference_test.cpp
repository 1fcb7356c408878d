/*
 * Tests the reference-data functions. The list queries bind their search text. `deleteBlocker`
 * refuses rows that other tables still use. The save functions for phones, towns, streets, box
 * types, street types and devices check, trim and convert fields before writing. `addPhoneRange`
 * fills in missing numbers and asks before large ranges. The helper `insert` returns the new row's
 * id as text and `column` collects the first column of every row.
 */
#include "refdata/reference.h"
#include "support/database_test.h"

#include <gtest/gtest.h>

using namespace tarvo;
using refdata::Table;

namespace {

class Reference : public test::DatabaseTest {
protected:
    // Record a failed statement as a non-fatal failure and still return the id text, so later
    // steps run with it.
    QString insert(QStringView statement, const db::Params& params = {}) {
        const db::ResultSet r = db().SQL(statement, params);
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return QString::number(r.insertId());
    }
    QStringList column(QStringView statement, const db::Params& params = {}) {
        QStringList out;
        const db::ResultSet r = db().SQL(statement, params);
        for (qsizetype i = 1; i <= r.lastRec(); ++i) {
            out.append(r.value(i, 1).toString());
        }
        return out;
    }
};

// Searches match from the start of the name. The '%' and '_' in the text are matched as
// characters, so "_TP" finds nothing, and an empty search lists all three.
TEST_F(Reference, SearchTextsAreBoundAndTheirWildcardsMatchThemselves) {
    insert(u"INSERT INTO banks (Name) VALUES ('O''Reilly 100%'), ('O''Reilly 1000'), ('OTP')");
    auto names = [&](const QString& search) {
        const db::ResultSet r = refdata::listBanks(db(), search);
        EXPECT_TRUE(r.ok());
        QStringList out;
        for (qsizetype i = 1; i <= r.lastRec(); ++i) out.append(r.value(i, 2).toString());
        return out;
    };
    EXPECT_EQ(names(QStringLiteral("O'Reilly 100%")), QStringList{QStringLiteral("O'Reilly 100%")});
    EXPECT_EQ(names(QStringLiteral("O'")).size(), 2);
    EXPECT_EQ(names(QStringLiteral("_TP")), QStringList{});
    EXPECT_EQ(names(QString()).size(), 3);
    // Search texts made of quotes, a backslash or SQL fragments still give a successful query.
    // Nothing is reported through the prompter.
    EXPECT_TRUE(refdata::listPhones(db(), QStringLiteral("'"), QStringLiteral("\\'")).ok());
    EXPECT_TRUE(refdata::listDevices(db(), QStringLiteral("x' OR 1=1 --"), false).ok());
    EXPECT_TRUE(prompter().texts().isEmpty());
}

TEST_F(Reference, RowsStillInUseAreNotDeleted) {
    const QString town = insert(u"INSERT INTO cities (name) VALUES ('Kecel')");
    const QString town2 = insert(u"INSERT INTO cities (name) VALUES ('Soltvadkert')");
    const QString street = insert(u"INSERT INTO streets (name) VALUES ('Fő utca')");
    // Subscribers hold a bank's id plus 1: bank_id 30 is bank 29, not 30.
    const QString bank = insert(u"INSERT INTO banks (id, Name) VALUES (10, 'OTP')");
    const QString bank2 = insert(u"INSERT INTO banks (id, Name) VALUES (20, 'K&H')");
    const QString freeBank = insert(u"INSERT INTO banks (id, Name) VALUES (30, 'MKB')");
    const QString box = insert(u"INSERT INTO digit_types (name) VALUES ('HD box')");
    const QString location =
        insert(u"INSERT INTO provlocations (city_id, street_id) VALUES (?, ?)", {town2, street});
    // Subscriber 1 references `bank`, and subscriber 3 references `bank2`.
    insert(u"INSERT INTO subs (name, city_id, bank_id) VALUES ('Kiss Éva', ?, ?)", {town, bank.toInt() + 1});
    // Stored bank_id 30 points at bank 29, so bank 30 has no subscriber and may be deleted.
    insert(u"INSERT INTO subs (name, bank_id) VALUES ('Tóth Ida', 30)");
    insert(u"INSERT INTO subs (name, bank_id) VALUES ('Nagy Ede', ?)", {bank2.toInt() + 1});
    const QString placed =
        insert(u"INSERT INTO digits (digit_type_id, provlocation_id, serial) VALUES (?, ?, 'S1')",
               {box, location});
    const QString stock = insert(u"INSERT INTO digits (serial) VALUES ('S2')");
    const QString held = insert(u"INSERT INTO digits (serial, sub_id) VALUES ('S3', 5)");
    const QString taken = insert(u"INSERT INTO phones (telszam, sub_id) VALUES ('76111111', 5)");
    const QString free = insert(u"INSERT INTO phones (telszam, sub_id) VALUES ('76111112', NULL)");
    const QString used = insert(u"INSERT INTO products (nev) VALUES ('KTV alap')");
    const QString unused = insert(u"INSERT INTO products (nev) VALUES ('Régi')");
    insert(u"INSERT INTO rates (product_id) VALUES (?), (?)", {used, used});

    struct Case {
        Table table;
        QString id;
        std::optional<QString> message;
    };
    // Towns count subscribers and service locations separately: the first town has one subscriber,
    // the second one location. Devices are blocked when placed at a location or held by a
    // subscriber; the one in stock is free. Products are blocked by the number of rates using
    // them.
    const Case cases[] = {
        {Table::Towns, town,
         QStringLiteral(
             "A település nem törölhető, mert 1 előfizető és 0 szolgáltatási hely hivatkozik rá!")},
        {Table::Towns, town2,
         QStringLiteral(
             "A település nem törölhető, mert 0 előfizető és 1 szolgáltatási hely hivatkozik rá!")},
        {Table::Streets, street,
         QStringLiteral(
             "Az utca nem törölhető, mert 0 előfizető és 1 szolgáltatási hely hivatkozik rá!")},
        {Table::Banks, bank,
         QStringLiteral("A bank nem törölhető, mert 1 előfizető hivatkozik rá!")},
        {Table::Banks, bank2,
         QStringLiteral("A bank nem törölhető, mert 1 előfizető hivatkozik rá!")},
        {Table::Banks, freeBank, std::nullopt},
        {Table::BoxTypes, box,
         QStringLiteral("A típus nem törölhető, mert 1 eszköz tartozik hozzá!")},
        {Table::Devices, placed,
         QStringLiteral("Az eszköz nem törölhető, mert ki van helyezve egy szolgáltatási helyre!")},
        {Table::Devices, stock, std::nullopt},
        {Table::Devices, held, QStringLiteral("Az eszköz nem törölhető, mert egy előfizetőnél van!")},
        {Table::Phones, taken, QStringLiteral("A szám nem törölhető, mert előfizetőhöz tartozik!")},
        {Table::Phones, free, std::nullopt},
        {Table::Products, used,
         QStringLiteral("A termék nem törölhető, mert 2 díjtétel használja!")},
        {Table::Products, unused, std::nullopt},
    };
    // A blocker message is returned for a row in use, and `std::nullopt` for a deletable one.
    for (const Case& c : cases) {
        EXPECT_EQ(refdata::deleteBlocker(db(), c.table, c.id), c.message)
            << refdata::tableName(c.table).toStdString() << " " << c.id.toStdString();
    }
}

TEST_F(Reference, TelephoneNumbersStayUniqueOnInsertAndEdit) {
    // Surrounding spaces are trimmed, so " 76123456 " counts as the same number as "76123456" in
    // the duplicate checks below.
    const auto first = refdata::savePhone(db(), {QString(), QStringLiteral(" 76123456 "), true});
    ASSERT_TRUE(first);
    const auto second = refdata::savePhone(db(), {QString(), QStringLiteral("76123457"), false});
    ASSERT_TRUE(second);
    EXPECT_EQ(
        refdata::savePhone(db(), {QString(), QStringLiteral("76123456"), false}).error().message,
        QStringLiteral("A szám már létezik!"));
    // Editing another row to an existing number is refused the same way as inserting one.
    EXPECT_EQ(
        refdata::savePhone(db(), {*second, QStringLiteral("76123456"), false}).error().message,
        QStringLiteral("A szám már létezik!"));
    EXPECT_EQ(refdata::savePhone(db(), {*first, QString(), false}).error().message,
              QStringLiteral("Adjál meg telefonszámot!"));
    // Re-saving a row with its own number is no duplicate. Saving with `false` leaves the flag
    // column at 'N', as the read-back shows.
    ASSERT_TRUE(refdata::savePhone(db(), {*first, QStringLiteral("76123456"), false}));
    EXPECT_EQ(column(u"SELECT CONCAT(telszam, szamhordoz) FROM phones ORDER BY id"),
              (QStringList{QStringLiteral("76123456N"), QStringLiteral("76123457N")}));
}

TEST_F(Reference, RangeAddsTheMissingWholeNumbers) {
    // The range is inclusive: 76100000 to 76100004 is five numbers. 76100002 already exists and
    // keeps its 'I' flag, so four are added.
    insert(u"INSERT INTO phones (telszam, szamhordoz) VALUES ('76100002', 'I')");
    auto added = refdata::addPhoneRange(db(), prompter(), QStringLiteral("76100000"),
                                        QStringLiteral("76100004"));
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, 4);
    EXPECT_EQ(column(u"SELECT CONCAT(telszam, szamhordoz) FROM phones ORDER BY telszam"),
              (QStringList{QStringLiteral("76100000N"), QStringLiteral("76100001N"),
                           QStringLiteral("76100002I"), QStringLiteral("76100003N"),
                           QStringLiteral("76100004N")}));

    // An end below the start adds nothing and is no error.
    added = refdata::addPhoneRange(db(), prompter(), QStringLiteral("76200010"),
                                   QStringLiteral("76200001"));
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, 0);
    // Whole numbers: the leading zero goes.
    ASSERT_TRUE(refdata::addPhoneRange(db(), prompter(), QStringLiteral("030000001"),
                                       QStringLiteral("030000001")));
    EXPECT_EQ(column(u"SELECT telszam FROM phones WHERE telszam LIKE '3%'"),
              QStringList{QStringLiteral("30000001")});
    EXPECT_TRUE(prompter().questions().isEmpty());

    EXPECT_EQ(
        refdata::addPhoneRange(db(), prompter(), QString(), QStringLiteral("1")).error().message,
        QStringLiteral("Töltse ki a kezdőértéket !"));
    // A blank end counts as missing. Its error carries the detail text "HIBA" besides the message.
    const auto noEnd =
        refdata::addPhoneRange(db(), prompter(), QStringLiteral("1"), QStringLiteral(" "));
    EXPECT_EQ(noEnd.error().message, QStringLiteral("Töltse ki a záróértéket !"));
    EXPECT_EQ(noEnd.error().detail, QStringLiteral("HIBA"));
}

TEST_F(Reference, RangesOverAThousandAreAddedOnlyWhenConfirmed) {
    // 76300000 to 76301000 inclusive is 1001 numbers, over the limit of a thousand, so each call
    // asks first. The first answer declines: the call fails and inserts nothing. The second
    // accepts and adds all 1001.
    prompter().answer({false, true});
    EXPECT_FALSE(refdata::addPhoneRange(db(), prompter(), QStringLiteral("76300000"),
                                        QStringLiteral("76301000")));
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM phones"), QStringList{QStringLiteral("0")});
    const auto added = refdata::addPhoneRange(db(), prompter(), QStringLiteral("76300000"),
                                              QStringLiteral("76301000"));
    ASSERT_TRUE(added) << added.error().detail.toStdString();
    EXPECT_EQ(*added, 1001);
    EXPECT_EQ(
        prompter().questions(),
        QStringList(2, QStringLiteral("A tartomány 1001 számot tartalmaz. Biztosan hozzáadod?")));
    EXPECT_EQ(column(u"SELECT MAX(telszam) FROM phones"), QStringList{QStringLiteral("76301000")});
    // Exactly a thousand asks nothing.
    prompter().clear();
    // 76400001 to 76401000 is exactly 1000 numbers and stays within the limit.
    EXPECT_TRUE(refdata::addPhoneRange(db(), prompter(), QStringLiteral("76400001"),
                                       QStringLiteral("76401000")));
    EXPECT_TRUE(prompter().questions().isEmpty());
}

TEST_F(Reference, FormsCheckTheirFieldsAndStoreWhatTheColumnsNeed) {
    // A town is refused without a delivery mode. The saved one has its name trimmed.
    EXPECT_EQ(refdata::saveTown(db(), {QString(), QStringLiteral("Kecel"), QStringLiteral("6237"),
                                       QStringLiteral("78"), QString()})
                  .error()
                  .message,
              QStringLiteral("Kérlek válassz jellemző kézbesítési módot!"));
    const auto town =
        refdata::saveTown(db(), {QString(), QStringLiteral(" Kecel "), QStringLiteral("6237"),
                                 QStringLiteral("78"), QStringLiteral("Posta")});
    ASSERT_TRUE(town);
    EXPECT_EQ(
        column(u"SELECT CONCAT_WS('|', name, irsz, phone_area, delivery) FROM cities WHERE id = ?",
               {*town}),
        QStringList{QStringLiteral("Kecel|6237|78|Posta")});

    // A blank street name is refused. Otherwise name and type are trimmed and stored both apart
    // and joined with a space in `name`.
    EXPECT_EQ(refdata::saveStreet(db(), {QString(), QStringLiteral("  "), QStringLiteral("utca")})
                  .error()
                  .message,
              QStringLiteral("A nevet ki kell tölteni!"));
    ASSERT_TRUE(refdata::saveStreet(
        db(), {QString(), QStringLiteral(" Petőfi Sándor "), QStringLiteral("utca ")}));
    EXPECT_EQ(
        column(u"SELECT CONCAT_WS('|', name, kozterulet_neve, kozterulet_tipusa) FROM streets"),
        QStringList{QStringLiteral("Petőfi Sándor utca|Petőfi Sándor|utca")});

    // An empty box type is refused. The seven flags are stored as 1/0 in column order from `rca`
    // to `lan`.
    EXPECT_EQ(refdata::saveBoxType(db(), {}).error().message,
              QStringLiteral("Adjál meg Boxefonszámot!"));
    refdata::BoxType box{QString(),
                         QStringLiteral("HD box"),
                         QStringLiteral("STB"),
                         {true, false, false, true, false, false, true}};
    const auto boxId = refdata::saveBoxType(db(), box);
    ASSERT_TRUE(boxId);
    EXPECT_EQ(column(u"SELECT CONCAT(name, `type`, rca, hdmi, scart, usb, disk, docsis, lan) FROM "
                     u"digit_types"),
              QStringList{QStringLiteral("HD boxSTB1001001")});

    EXPECT_EQ(refdata::saveStreetType(db(), {QString(), QStringLiteral(" ")}).error().message,
              QStringLiteral("A név nem lehet üres!"));
}

TEST_F(Reference, DevicesNeedTypeAndSerialAndKeepTheirTypeUnlessOneIsPicked) {
    refdata::Device d;
    d.serial = QStringLiteral("SN1");
    // The third argument tells whether a type was picked on the form. Without one and with no type
    // id, the save is refused.
    EXPECT_EQ(refdata::saveDevice(db(), d, false).error().message,
              QStringLiteral("Adjál meg típust!"));
    d.typeId = QStringLiteral("3");
    d.serial.clear();
    EXPECT_EQ(refdata::saveDevice(db(), d, true).error().message,
              QStringLiteral("Adjál meg szériaszámot!"));
    d.serial = QStringLiteral("SN1");
    // Dates typed as yyyy.MM.dd are stored as ISO dates. Clearing the placement date later stores
    // NULL.
    d.bought = QStringLiteral("2026.12.13");
    d.placed = QStringLiteral("2026.12.14 10:15");
    const auto id = refdata::saveDevice(db(), d, true);
    ASSERT_TRUE(id);
    d.id = *id;
    d.typeId = QStringLiteral("7");  // shown on the form, not picked there
    d.placed.clear();
    // No type is picked here, so the stored type stays 3 even though the form shows 7.
    ASSERT_TRUE(refdata::saveDevice(db(), d, false));
    EXPECT_EQ(column(u"SELECT CONCAT_WS('|', digit_type_id, serial, IFNULL(ch_date, 'NULL'), "
                     u"buy_date) FROM digits"),
              QStringList{QStringLiteral("3|SN1|NULL|2026-12-13")});
    // Month 13 is no valid date, so the save is refused with the expected format.
    d.bought = QStringLiteral("2026.13.40");
    EXPECT_EQ(refdata::saveDevice(db(), d, false).error().message,
              QStringLiteral("Hibás dátum! (éééé.hh.nn)"));
}

}  // namespace
