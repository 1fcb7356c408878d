/*
 * Tests the rate logic without windows. DIJMENT saves a RateForm after its checks, DIJTOROL
 * deletes a rate chosen from the tree, openRates gates the editor, and the date helpers and
 * loyaltyFollowUp compute dates. Each test builds a RatesContext from the fixture with
 * NotConfigured or FakeServices behind the carrier and access slots, so a push either fails with a
 * fixed text or is recorded. Results go through shown, after which the scripted prompter holds
 * what the clerk would have seen. Database rows, system_events and the recorded requests are the
 * evidence of what each call did.
 */
#include "core/formats.h"
#include "fixture.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

class RatesTest : public test::RatesFixture {
protected:
    // unset records requests and fails each one with its own fixed texts; fake records them and
    // succeeds.
    provisioning::NotConfigured unset;
    test::FakeServices fake;
};

// Several different refusals share this text, and only the message title (#1, #1b, #2) tells them
// apart.
const QString kConflict = rates::kPackageConflict;

TEST_F(RatesTest, ChecksComeInOrderAndStoreNothing) {
    auto ctx = ratesContext(unset, unset);
    struct Case {
        QString location, product;
        qint64 quantity;
        QString text;
    };
    // Each case breaks one rule while every earlier rule holds, so the message shown proves the
    // order: location first, then product (empty or "0"), then quantity.
    const QList<Case> cases{
        {{}, cable, 0, u"Válassz szolgáltatási helyet!"_s},
        {location, {}, 0, u"Válassz szolgáltatást!"_s},
        {location, u"0"_s, 1, u"Válassz szolgáltatást!"_s},
        {location, cable, 0, u"A mennyiség nem lehet 0!"_s},
    };
    for (const Case& c : cases) {
        prompter().clear();
        rates::RateForm f = newRate(c.product);
        f.locationId = c.location;
        f.quantity = c.quantity;
        EXPECT_FALSE(shown(rates::DIJMENT(ctx, f)));
        // Exactly one message appears, because the checks stop at the first failure.
        ASSERT_EQ(prompter().seen().size(), 1);
        EXPECT_EQ(prompter().seen().front().text, c.text);
        EXPECT_EQ(prompter().seen().front().title, u"!"_s);
    }
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM rates"), u"0"_s);
}

TEST_F(RatesTest, NewRateIsStoredWithItsOwnIdAndAsksToActivateTheSubscriber) {
    auto ctx = ratesContext(unset, unset);
    rates::RateForm f = newRate(cable);
    f.quantity = 2;
    // The surrounding spaces are trimmed before storing, and the apostrophe must survive the
    // insert.
    f.comment = u"  O'Brien kérése  "_s;
    // No to the activation question, so the subscriber stays U.
    prompter().answer({false});
    ASSERT_TRUE(shown(rates::DIJMENT(ctx, f)));
    // DIJMENT writes the new row's id back into the form, so a later save of the same form updates
    // that row.
    EXPECT_EQ(f.id, scalar(u"SELECT MAX(id) FROM rates"));
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', provlocation_id, product_id, sub_id, db, eft, kezdete, lej, "
                     u"IFNULL(huseg_lej, 'NULL'), comment, mod_reason) FROM rates WHERE id = ?",
                     {f.id}),
              location + u"|"_s + cable + u"|"_s + sub +
                  u"|2|0.00|2026-12-13|2050-01-02|NULL|O'Brien kérése|Kézi felvitel: anna"_s);
    ASSERT_EQ(prompter().questions().size(), 1);
    EXPECT_EQ(prompter().questions().front(),
              u"Az előfizető most UJ státuszban van!\r\nSzeretné most átállítani a státuszát Újról -> AKTÍV-ra?"_s);
    EXPECT_EQ(prompter().seen().front().title, u"Kérdés"_s);
    EXPECT_EQ(scalar(u"SELECT aktiv FROM subs WHERE id = ?", {sub}), u"U"_s);
    // ratesChanged ran once, for the stored rate.
    EXPECT_EQ(treeRefreshes, 1);

    // Yes activates; an empty comment is stored as NULL; a promotion keeps
    // its loyalty end.
    rates::RateForm promo = newRate(loyalty);
    promo.loyaltyEnd = QDate(2027, 12, 31);
    // kLoyaltyOpenEnd is stored as 2050-01-01, one day before a plain product's open end.
    promo.end = rates::kLoyaltyOpenEnd;
    // A comment of only spaces is stored as NULL.
    promo.comment = u"   "_s;
    prompter().answer({true});
    ASSERT_TRUE(shown(rates::DIJMENT(ctx, promo)));
    EXPECT_EQ(scalar(u"SELECT CONCAT_WS('|', lej, huseg_lej, IFNULL(comment, 'NULL')) FROM rates WHERE id = ?",
                     {promo.id}),
              u"2050-01-01|2027-12-31|NULL"_s);
    EXPECT_EQ(scalar(u"SELECT aktiv FROM subs WHERE id = ?", {sub}), u"A"_s);
}

TEST_F(RatesTest, FailedInsertStaysInTheFormWithoutAnId) {
    auto ctx = ratesContext(unset, unset);
    rates::RateForm f = newRate(cable);
    f.comment = QString(300, u'x');  // longer than the column
    EXPECT_FALSE(shown(rates::DIJMENT(ctx, f)));
    // The form gets no id, so a retry inserts again instead of updating a row that does not exist.
    EXPECT_TRUE(f.id.isEmpty());
    ASSERT_FALSE(prompter().messages().isEmpty());
    EXPECT_TRUE(prompter().messages().front().startsWith(u"Nem sikerült a mentés!"_s));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM rates"), u"0"_s);
    EXPECT_EQ(treeRefreshes, 0);
}

TEST_F(RatesTest, SecondTelephonePackageIsRefusedUntilTheFirstEnds) {
    auto ctx = ratesContext(fake, fake);
    const QString first = rate(solo, u"2026-01-01"_s, u"2050-01-02"_s);
    rates::RateForm other = newRate(duo);
    EXPECT_FALSE(shown(rates::DIJMENT(ctx, other)));
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen().front().text, kConflict);
    // Title #1b marks a single current package whose ext_package differs from the new one's.
    EXPECT_EQ(prompter().seen().front().title, u"Hibakód: #1b"_s);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM rates"), u"1"_s);

    // "Tegnap" on the first one, then the new package goes in and the
    // location's number follows it at the carrier.
    auto stored = rates::readRate(db(), first);
    ASSERT_TRUE(stored);
    // LEJDATUMBEALLIT(-1, 2026-12-13) gives the day before, 2026-12-12, which ends the first
    // package yesterday.
    stored->end = *rates::LEJDATUMBEALLIT(-1, clock_.today());
    prompter().clear();
    ASSERT_TRUE(shown(rates::DIJMENT(ctx, *stored)));
    EXPECT_EQ(prompter().seen().size(), 1);  // the active phone has no current package now
    EXPECT_EQ(prompter().seen().front().title, u"Figyelem!"_s);
    EXPECT_EQ(prompter().seen().front().text,
              u"Aktív telefonok száma: 1\r\nÖn egy telefonos díjcsomagot járatott le! Kérem ügyeljen arra, "
              u"hogy az aktív telefonszámokhoz tartozzon aktív, érvényes telefon díjcsomag!"_s);
    prompter().clear();
    prompter().answer({false});
    other = newRate(duo);
    ASSERT_TRUE(shown(rates::DIJMENT(ctx, other)));
    // Once the first package has ended, the new one goes in and the carrier gets an UPD for the
    // location's active phone with its 5000 limit.
    EXPECT_EQ(fake.requests, QStringList{u"SERKOD UPD "_s + phone + u" 5000"_s});
    EXPECT_EQ(prompter().waits(), QStringList{u"NETFONE Frissítés / UPD: 76123456"_s});
    EXPECT_EQ(events().last(), u"DijCsomag|default|NETFONE díjcsomag frissítve! Tel: 76123456 -> ExtPackage: NF_DUO"_s);
}

TEST_F(RatesTest, TwoCurrentTelephonePackagesRefuseAnyNewOne) {
    auto ctx = ratesContext(fake, fake);
    rate(solo, u"2026-01-01"_s, u"2050-01-02"_s);
    rate(duo, u"2026-01-01"_s, u"2050-01-02"_s);
    rates::RateForm f = newRate(solo);
    EXPECT_FALSE(shown(rates::DIJMENT(ctx, f)));
    // With two current packages already present, any new one is refused under title #1, even one
    // matching a current package.
    EXPECT_EQ(prompter().seen().front().title, u"Hibakód: #1"_s);
    EXPECT_EQ(prompter().seen().front().text, kConflict);
    // A package that ended yesterday or starts tomorrow is not current.
    db().SQL(u"UPDATE rates SET lej = '2026-12-12' WHERE product_id = ?", {duo});
    prompter().clear();
    prompter().answer({false});
    EXPECT_TRUE(shown(rates::DIJMENT(ctx, f)));
}

// Another workstation stores a different package while this one asks about
// the subscriber's status: the row stays, the carrier is not told, the form
// goes on editing the stored row.
class RacingPrompter : public test::ScriptedPrompter {
public:
    std::function<void()> onQuestion;
    bool question(const QString& text, const QString& title) override {
        // Runs the hook before answering, so the competing insert lands after DIJMENT's own
        // conflict check but before its carrier push.
        if (onQuestion) onQuestion();
        return ScriptedPrompter::question(text, title);
    }
};

TEST_F(RatesTest, PackageStoredMeanwhileElsewhereIsReportedAsDuplicate) {
    RacingPrompter racing;
    rates::RatesContext ctx{session, db(), racing, clock_, fake, fake, nullptr, {}, {}};
    racing.onQuestion = [this] { rate(duo, u"2026-12-01"_s, u"2050-01-02"_s); };
    rates::RateForm f = newRate(solo);
    const auto saved = rates::DIJMENT(ctx, f);
    core::show(racing, saved);
    ASSERT_TRUE(saved);
    // The result succeeds but carries false: the row is kept and f.id set, yet the push is skipped
    // and a #2 conflict is reported.
    EXPECT_FALSE(saved->value);
    EXPECT_FALSE(f.id.isEmpty());
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM rates WHERE product_id = ?", {solo}), u"1"_s);
    ASSERT_EQ(racing.messages().size(), 1);
    EXPECT_EQ(racing.messages().front(), kConflict);
    EXPECT_EQ(racing.seen().last().title, u"Hibakód: #2"_s);
    EXPECT_TRUE(fake.requests.isEmpty());
    EXPECT_EQ(events(), QStringList{
        u"DijMent|error|(duplicated netfone package) Nem történt frissítés a netfone felé! Oka: Netfone-os "
        u"díjcsomag duplikáció! Kérem nézze át a telefon díjtételeket a(z) ID00"_s + sub +
        u" ügyfélnél! Díjcsomag váltáskor kérem futtassa a Deaktiválás/Aktiválás funkciót a szolgáltatási "
        u"hely összes telefonjához egyesével!"_s});
}

TEST_F(RatesTest, CarrierPushThatCannotBeSentIsNeverLoggedAsDone) {
    auto ctx = ratesContext(unset, unset);
    prompter().answer({false});
    rates::RateForm f = newRate(solo);
    ASSERT_TRUE(shown(rates::DIJMENT(ctx, f)));
    // NotConfigured records the attempt and fails it, and the failure appears both in the log and
    // as a message with the phone number.
    EXPECT_EQ(unset.requests(), QStringList{u"SERKOD UPD phone="_s + phone + u" limit=5000"_s});
    EXPECT_EQ(events(), QStringList{u"DijCsomag|error|NETFONE díjcsomag frissítése nem sikerült! Tel: 76123456 Oka: "_s +
                                    provisioning::NotConfigured::kCarrierText});
    EXPECT_EQ(prompter().messages().last(),
              u"A NETFONE díjcsomag frissítése nem sikerült:\n76123456: "_s + provisioning::NotConfigured::kCarrierText);

    // In the test environment the push is only shown.
    session.LDEV = true;
    db().SQL(u"DELETE FROM rates");
    db().SQL(u"DELETE FROM system_events");
    prompter().clear();
    rates::RateForm again = newRate(solo);
    ASSERT_TRUE(shown(rates::DIJMENT(ctx, again)));
    EXPECT_EQ(prompter().messages(), QStringList{u"UPD: 76123456"_s});
    EXPECT_EQ(unset.requests().size(), 1);
}

TEST_F(RatesTest, ExtendingATelephonePackageChecksTheLocationsPackages) {
    auto ctx = ratesContext(fake, fake);
    // This duo package ended in the past; moving its end to 2050 brings it back into force
    // alongside whatever is current.
    const QString ended = rate(duo, u"2025-01-01"_s, u"2026-06-30"_s);
    auto f = rates::readRate(db(), ended);
    ASSERT_TRUE(f);
    f->end = QDate(2050, 1, 2);

    rate(solo, u"2026-07-01"_s, u"2050-01-02"_s);
    EXPECT_FALSE(shown(rates::DIJMENT(ctx, *f)));
    // A current solo package differs in ext_package from the one being extended, so the save is
    // refused with #4.
    EXPECT_EQ(prompter().seen().front().title, u"#4"_s);
    EXPECT_EQ(prompter().seen().front().text,
              u"NEM MENTHETŐ! Oka: a visszadátumozni kívánt telefonos díjtétel NETFONE-s id-je nem egyezik "
              u"meg a már meglévő díjtétel(ek) NETFONE-s id-jével! (ext_package)"_s);

    // A current duo now sits beside the current solo, and two different current packages give #3.
    rate(duo, u"2026-07-01"_s, u"2050-01-02"_s);
    prompter().clear();
    EXPECT_FALSE(shown(rates::DIJMENT(ctx, *f)));
    EXPECT_EQ(prompter().seen().front().title, u"#3"_s);
    EXPECT_EQ(prompter().seen().front().text,
              u"NEM MENTHETŐ! Oka: a meglévő telefonos díjcsomagok között több, eltérő NETFONE-s díjcsomag "
              u"is szerepel. Mentés előtt kérem, hogy javítsa őket. Javítás után DEAKTIVÁLJA majd AKTIVÁLJA "
              u"a telefonszámokat!!!"_s);
    // Both refusals left the stored end untouched.
    EXPECT_EQ(scalar(u"SELECT lej FROM rates WHERE id = ?", {ended}), u"2026-06-30"_s);

    // With no current package the extension is stored, then the numbers
    // are sent with it.
    db().SQL(u"DELETE FROM rates WHERE id <> ?", {ended});
    prompter().clear();
    ASSERT_TRUE(shown(rates::DIJMENT(ctx, *f)));
    // An edit records mod_reason as a manual modification rather than a manual entry.
    EXPECT_EQ(scalar(u"SELECT CONCAT(lej, '|', mod_reason) FROM rates WHERE id = ?", {ended}),
              u"2050-01-02|Kézi módosítás: anna"_s);
    EXPECT_EQ(fake.requests, QStringList{u"SERKOD UPD "_s + phone + u" 5000"_s});
}

TEST_F(RatesTest, EditKeepsTheLoyaltyEndUnlessTheProductIsALoyaltyService) {
    auto ctx = ratesContext(fake, fake);
    const QString plain = rate(cable, u"2026-01-01"_s, u"2050-01-02"_s);
    // Only the plain rate exists at this point, so it alone gets a loyalty end.
    db().SQL(u"UPDATE rates SET huseg_lej = '2027-01-31'");
    const QString promo = rate(loyalty, u"2026-01-01"_s, u"2050-01-01"_s);
    for (const QString& id : {plain, promo}) {
        auto f = rates::readRate(db(), id);
        ASSERT_TRUE(f);
        f->loyaltyEnd = QDate(2028, 2, 29);
        f->quantity = 3;
        ASSERT_TRUE(shown(rates::DIJMENT(ctx, *f)));
    }
    // The cable rate keeps its stored loyalty end although the form asked for 2028-02-29; only the
    // loyalty product takes the new date.
    EXPECT_EQ(scalar(u"SELECT CONCAT(db, '|', huseg_lej) FROM rates WHERE id = ?", {plain}), u"3|2027-01-31"_s);
    EXPECT_EQ(scalar(u"SELECT CONCAT(db, '|', huseg_lej) FROM rates WHERE id = ?", {promo}), u"3|2028-02-29"_s);
}

class DigitalRatesTest : public RatesTest {
protected:
    void SetUp() override {
        RatesTest::SetUp();
        // A box's type is its type id: 5 is the smart card.
        const QString card = insert(u"INSERT INTO digit_types (id, name, `type`) VALUES (5, 'Smart kártya', 'Kártya')");
        // The modem's type column holds '5' but its id is 2, so it must not be treated as a card.
        const QString modem = insert(u"INSERT INTO digit_types (id, name, `type`) VALUES (2, 'Modem', '5')");
        insert(u"INSERT INTO digits (provlocation_id, sub_id, digit_type_id, serial) VALUES (?, ?, ?, 'SC-1')",
               {location, sub, card});
        insert(u"INSERT INTO digits (provlocation_id, sub_id, digit_type_id, serial) VALUES (?, ?, ?, 'MD-9')",
               {location, sub, modem});
        insert(u"INSERT INTO digit_nodes (sub_id, provlocation_id, nodehash) VALUES (?, ?, 'NODE-7')", {sub, location});
        digitalRate = rate(digital, u"2026-01-01"_s, u"2050-01-02"_s);
        insert(u"INSERT INTO digit_states (provlocation_id, digit_id, product_id, state) VALUES (?, 1, ?, '1')",
               {location, digital});
    }
    rates::RateForm endedYesterday() {
        auto f = rates::readRate(db(), digitalRate);
        EXPECT_TRUE(f);
        // Ends yesterday relative to the fixture's 2026-12-13, so the package is no longer
        // current.
        f->end = QDate(2026, 12, 12);
        return *f;
    }
    QString digitalRate;
};

TEST_F(DigitalRatesTest, NewPackageAuthorisesTheLocationOrTellsWhyNot) {
    auto ctx = ratesContext(fake, fake);
    prompter().answer({false});
    rates::RateForm f = newRate(digital);
    ASSERT_TRUE(shown(rates::DIJMENT(ctx, f)));
    // A new digital rate authorises the whole location, with an empty serial, "force" and
    // "Activate".
    EXPECT_EQ(fake.requests, QStringList{u"ACJOGOSIT "_s + location + u" [] force Activate"_s});

    auto failing = ratesContext(unset, unset);
    prompter().clear();
    prompter().answer({false});
    rates::RateForm g = newRate(digital);
    // A failed authorisation does not stop the save: the rate is stored, and the failure is shown
    // and logged as an alert.
    ASSERT_TRUE(shown(rates::DIJMENT(failing, g)));
    EXPECT_EQ(prompter().messages().last(),
              u"A digitális csomag kezelése a HFC szerveren nem sikerült:\n"_s +
                  provisioning::NotConfigured::kAccessText);
    EXPECT_EQ(events().last(), u"AcJogosit(Activate)|alert|Sikertelen engedélyezés, helykód: "_s + location +
                                   u" Oka: "_s + provisioning::NotConfigured::kAccessText);
}

TEST_F(DigitalRatesTest, EndedPackageIsMarkedEndedOnlyWhenTheServiceConfirms) {
    auto failing = ratesContext(unset, unset);
    rates::RateForm f = endedYesterday();
    ASSERT_TRUE(shown(rates::DIJMENT(failing, f)));
    // Only the smart card is asked about.
    EXPECT_EQ(unset.requests(), QStringList{u"SOAPFUNC deauthorizeNode node=NODE-7 device=SC-1 ac=101"_s});
    // The state stays 1 with no end date, because the service did not confirm.
    EXPECT_EQ(scalar(u"SELECT CONCAT(state, '|', IFNULL(end_date, 'NULL')) FROM digit_states"), u"1|NULL"_s);
    const QString answer = u"HFC-ERROR: "_s + provisioning::NotConfigured::kAccessText;
    EXPECT_EQ(events(), QStringList{u"DijMent("_s + digitalRate + u")|alert|deauthorizeNode - ERROR - Par:"_s +
                                    digitalRate + u" SoapFunc Ret.:"_s + answer +
                                    u" | kezdete:2026.01.01, lej:2026.12.12"_s});
    EXPECT_EQ(prompter().messages().last(),
              u"A digitális csomag kezelése a HFC szerveren nem sikerült:\nSerial: SC-1 - "_s + answer);
    EXPECT_EQ(prompter().waits(), (QStringList{u"Kommunikáció a HFC szerverével... / Kommunikáció a HFC szerverével..."_s,
                                               u"Kommunikáció a HFC szerverével... / deauthorizeNode. Serial: #SC-1"_s}));
    // The card lookup filters on type ids 5 and 15, as the SQL log shows.
    EXPECT_TRUE(readLog(u"sql.log"_s).contains(u"d.digit_type_id IN ('5', '15')"_s));

    auto ctx = ratesContext(fake, fake);
    db().SQL(u"DELETE FROM system_events");
    // The same form saved with a confirming service marks the package ended on 2026-12-12 and logs
    // it as hidden.
    ASSERT_TRUE(shown(rates::DIJMENT(ctx, f)));
    EXPECT_EQ(scalar(u"SELECT CONCAT(state, '|', end_date) FROM digit_states"), u"0|2026-12-12"_s);
    EXPECT_EQ(events(), QStringList{u"SoapFunc|hidden|deauthorizeNode - OK - Par:"_s + digitalRate +
                                    u" nodehash: NODE-7; acid: 101 SoapFuncRet: <ok/> | kezdete:2026.01.01, lej:2026.12.12"_s});
}

TEST_F(DigitalRatesTest, RunningPackageIsAuthorisedOnceAfterAnEdit) {
    auto ctx = ratesContext(fake, fake);
    // A rate ending today is still current: never deauthorised on its last day.
    for (const QDate end : {QDate(2027, 6, 30), QDate(2026, 12, 13)}) {
        fake.requests.clear();
        db().SQL(u"DELETE FROM system_events");
        auto f = rates::readRate(db(), digitalRate);
        ASSERT_TRUE(f);
        f->end = end;
        ASSERT_TRUE(shown(rates::DIJMENT(ctx, *f)));
        // Each save authorises exactly once, whether the end lies months ahead or is today.
        EXPECT_EQ(fake.requests, QStringList{u"ACJOGOSIT "_s + location + u" [] force Activate"_s});
        EXPECT_EQ(events(), QStringList{u"AcJogosit(Activate)|hidden|Par:"_s + digitalRate +
                                        u", Serial: SC-1, kezdete:2026.01.01, lej:"_s + core::dateText(end)});
        EXPECT_EQ(scalar(u"SELECT state FROM digit_states"), u"1"_s);
    }
}

TEST_F(DigitalRatesTest, DeletingAPackageDeauthorisesTheNodeAndStillDeletesOnFailure) {
    const editing::TreeItem item{u"C"_s, digitalRate, u"C "_s + digitalRate + u" HD csomag"_s};
    auto failing = ratesContext(unset, unset);
    prompter().answer({true});
    ASSERT_TRUE(shown(rates::DIJTOROL(failing, item)));
    EXPECT_EQ(prompter().questions(), QStringList{u"Biztosan törli a [C "_s + digitalRate + u" HD csomag] díjtételt ?"_s});
    // Deletion sends an empty device; the row is deleted although the service fails, and the state
    // stays 1.
    EXPECT_EQ(unset.requests(), QStringList{u"SOAPFUNC deauthorizeNode node=NODE-7 device= ac=101"_s});
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM rates WHERE id = ?", {digitalRate}), u"0"_s);
    EXPECT_EQ(scalar(u"SELECT state FROM digit_states"), u"1"_s);
    const QString answer = u"HFC-ERROR: "_s + provisioning::NotConfigured::kAccessText;
    EXPECT_EQ(events(), (QStringList{u"DijTorol(fg)|hidden|"_s + digitalRate + u" díjkód törlése"_s,
                                     u"SoapFunc|alert|deauthorizeNode - ERROR - nodehash: NODE-7; acid: 101 SoapFuncRet: "_s + answer}));

    const QString second = rate(digital, u"2026-01-01"_s, u"2050-01-02"_s);
    auto ctx = ratesContext(fake, fake);
    db().SQL(u"DELETE FROM system_events");
    prompter().answer({true});
    ASSERT_TRUE(shown(rates::DIJTOROL(ctx, {u"C"_s, second, u"C x"_s})));
    // With a confirming service the state drops to 0 after the delete.
    EXPECT_EQ(scalar(u"SELECT state FROM digit_states"), u"0"_s);
    EXPECT_EQ(events().last(), u"SoapFunc|hidden|deauthorizeNode - nodehash: NODE-7; acid: 101 SoapFuncRet: <ok/>"_s);
}

TEST_F(RatesTest, DeletingChecksTheSelectionAndWarnsAboutActivePhones) {
    auto ctx = ratesContext(fake, fake);
    // A kind-H item is a location, not a rate, so nothing is asked and nothing deleted.
    EXPECT_FALSE(shown(rates::DIJTOROL(ctx, {u"H"_s, location, u"H x"_s})));
    EXPECT_EQ(prompter().messages(), QStringList{u"Válassszon díjcsomagot!"_s});

    const QString tel = rate(solo, u"2026-01-01"_s, u"2050-01-02"_s);
    prompter().clear();
    // Answering no leaves the rate in place.
    prompter().answer({false});
    EXPECT_FALSE(shown(rates::DIJTOROL(ctx, {u"C"_s, tel, u"C x"_s})));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM rates"), u"1"_s);

    prompter().answer({true});
    ASSERT_TRUE(shown(rates::DIJTOROL(ctx, {u"C"_s, tel, u"C x"_s})));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM rates"), u"0"_s);
    EXPECT_EQ(prompter().seen().last().title, u"Figyelem!"_s);
    EXPECT_EQ(prompter().seen().last().text,
              u"Aktív telefonok száma: 1\r\nÖn egy telefonos díjcsomagot törölt! Kérem ügyeljen arra, hogy az "
              u"aktív telefonszámokhoz tartozzon aktív, érvényes telefon díjcsomag!\r\n-----------\r\nHa a "
              u"törlés a cél, akkor kérem, hogy DEAKTIVÁLJA a telefonszámo(ka)t!"_s);
    // For a non-digital rate, the deauthorisation step is logged as not run and no service is
    // called.
    EXPECT_EQ(events(), (QStringList{u"DijTorol(fg)|hidden|"_s + tel + u" díjkód törlése"_s,
                                     u"SoapFunc|hidden|deauthorizeNode - nodehash - NEM FUTOTT LE!!"_s}));
    EXPECT_TRUE(fake.requests.isEmpty());

    // A rate another workstation already deleted.
    db().SQL(u"DELETE FROM system_events");
    prompter().answer({true});
    // The same id a second time deletes 0 rows, which fails and is logged.
    EXPECT_FALSE(shown(rates::DIJTOROL(ctx, {u"C"_s, tel, u"C x"_s})));
    EXPECT_EQ(events().last(),
              u"DijTorol(fg)|hidden|Sikertelen díjkód törlése. Az SQL 0 sor eredményt hozott... Szólj a programozónak!"_s);
}

// A read that fails is never "no rows": the delete stops before anything is
// changed and the clerk sees the server's reason.
TEST_F(RatesTest, FailedReadStopsADeleteWithTheServersReason) {
    auto ctx = ratesContext(fake, fake);
    const QString tel = rate(solo, u"2026-01-01"_s, u"2050-01-02"_s);
    // Renaming the table makes the phone read fail while the rate itself stays readable.
    ASSERT_TRUE(db().SQL(u"RENAME TABLE phones TO phones_away").ok());
    prompter().answer({true});
    EXPECT_FALSE(shown(rates::DIJTOROL(ctx, {u"C"_s, tel, u"C x"_s})));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM rates"), u"1"_s);
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_TRUE(prompter().messages().front().contains(u"phones' doesn't exist"_s))
        << prompter().messages().front().toStdString();
    EXPECT_EQ(prompter().seen().last().title, u"Hiba"_s);
    // The server's reason is shown as a stop message titled Hiba, and the tree is not refreshed.
    EXPECT_EQ(prompter().seen().last().kind, core::MessageKind::Stop);
    EXPECT_EQ(treeRefreshes, 0);

    // An ended telephone package is not stored either when its phones
    // cannot be read; the loyalty follow-up reports the failure too.
    auto stored = rates::readRate(db(), tel);
    ASSERT_TRUE(stored);
    stored->end = QDate(2026, 12, 12);
    prompter().clear();
    // Ending a phone package needs its phones read first, so the failed read leaves the end
    // unchanged.
    EXPECT_FALSE(shown(rates::DIJMENT(ctx, *stored)));
    EXPECT_TRUE(prompter().messages().value(0).contains(u"phones' doesn't exist"_s));
    EXPECT_EQ(scalar(u"SELECT lej FROM rates WHERE id = ?", {tel}), u"2050-01-02"_s);
    // Moving rates aside makes loyaltyFollowUp's own read fail, and its error carries the server
    // text.
    ASSERT_TRUE(db().SQL(u"RENAME TABLE phones_away TO phones, rates TO rates_away").ok());
    const auto followUp = rates::loyaltyFollowUp(db(), core::SubscriberId::fromText(sub), clock_.today());
    ASSERT_FALSE(followUp);
    EXPECT_TRUE(followUp.error().message.contains(u"rates' doesn't exist"_s));
    ASSERT_TRUE(db().SQL(u"RENAME TABLE rates_away TO rates").ok());
}

TEST_F(RatesTest, OpeningNeedsASubscriberAndWarnsAboutPendingCampaigns) {
    auto ctx = ratesContext(unset, unset);
    session.AKTPARTID = {};
    // Without a current subscriber the editor is refused.
    EXPECT_FALSE(opened(ctx, true));
    EXPECT_EQ(prompter().messages(), QStringList{u"Válaszd ki az ügyfelet!"_s});

    session.AKTPARTID = core::SubscriberId::fromText(sub);
    // An unprocessed campaign for the subscriber triggers the warning when a new rate is opened.
    insert(u"INSERT INTO campaigns (sub_id, korlevel_tipus, processed) VALUES (?, 'KtvNelkul', 0)", {sub});
    prompter().clear();
    const auto opening = opened(ctx, true);
    ASSERT_TRUE(opening);
    EXPECT_EQ(opening->locationIds, QStringList{location});
    EXPECT_EQ(opening->locationLabels, QStringList{u"Kecskemét, Fő utca 12"_s});
    EXPECT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen().front().title, u"Figyelem!!!"_s);
    EXPECT_EQ(prompter().seen().front().text, rates::kCampaignWarning);
    prompter().clear();
    EXPECT_TRUE(opened(ctx, false));  // editing is not warned
    EXPECT_TRUE(prompter().seen().isEmpty());
    // Once processed, the campaign no longer warns.
    db().SQL(u"UPDATE campaigns SET processed = 1");
    EXPECT_TRUE(opened(ctx, true));
    EXPECT_TRUE(prompter().seen().isEmpty());
}

TEST(RateDates, ProductDefaultsAndEndDateButtons) {
    const QDate today(2026, 12, 13);
    const rates::RateProduct loyal{u"1"_s, u"Hűség"_s, 8, u"64.20"_s, {}};
    const rates::RateProduct plain{u"2"_s, u"Alap"_s, 1, u"64.20.99"_s, {}};
    // A new loyalty product shows its loyalty date and hides the end buttons, with end 2050-01-01
    // and loyalty end 2027-12-31 (one year on, end of month).
    const auto newLoyal = rates::HUSEGIDOMUTATREJT(loyal, true, today);
    EXPECT_TRUE(newLoyal.loyaltyVisible);
    EXPECT_FALSE(newLoyal.endButtonsVisible);
    EXPECT_EQ(newLoyal.end, QDate(2050, 1, 1));
    EXPECT_EQ(newLoyal.loyaltyEnd, QDate(2027, 12, 31));
    const auto editLoyal = rates::HUSEGIDOMUTATREJT(loyal, false, today);
    EXPECT_TRUE(editLoyal.loyaltyVisible && editLoyal.endButtonsVisible);
    // Editing sets no dates, so the stored ones are kept.
    EXPECT_FALSE(editLoyal.end || editLoyal.loyaltyEnd);
    const auto newPlain = rates::HUSEGIDOMUTATREJT(plain, true, today);
    EXPECT_FALSE(newPlain.loyaltyVisible);
    EXPECT_EQ(newPlain.end, QDate(2050, 1, 2));
    EXPECT_FALSE(rates::HUSEGIDOMUTATREJT(plain, false, today).end);

    // LEJDATUMHOVEGE(n, d) gives the last day of the month n months after d. From 2027-01-31, one
    // month on clamps to 2027-02-28.
    EXPECT_EQ(rates::LEJDATUMHOVEGE(0, today), QDate(2026, 12, 31));
    EXPECT_EQ(rates::LEJDATUMHOVEGE(1, today), QDate(2027, 1, 31));
    EXPECT_EQ(rates::LEJDATUMHOVEGE(1, QDate(2027, 1, 31)), QDate(2027, 2, 28));
    // LEJDATUMBEALLIT(-1, d) is the day before d; a positive n moves d n years on, to the end of
    // that month, so 2027-02-10 gives 2028-02-29.
    EXPECT_EQ(rates::LEJDATUMBEALLIT(-1, QDate(2027, 3, 1)), QDate(2027, 2, 28));
    EXPECT_EQ(rates::LEJDATUMBEALLIT(1, QDate(2027, 2, 10)), QDate(2028, 2, 29));
    EXPECT_EQ(rates::LEJDATUMBEALLIT(2, today), QDate(2028, 12, 31));
    // 2050 gives the loyalty open end 2050-01-01, and an unhandled value such as 7 gives no date.
    EXPECT_EQ(rates::LEJDATUMBEALLIT(2050, today), QDate(2050, 1, 1));
    EXPECT_FALSE(rates::LEJDATUMBEALLIT(7, today));
}

TEST_F(RatesTest, LoyaltyFollowUpStartsAfterTheCurrentLoyaltyMonth) {
    const auto none = rates::loyaltyFollowUp(db(), core::SubscriberId::fromText(sub), clock_.today());
    ASSERT_TRUE(none);
    // With no loyalty rate the call succeeds but proposes nothing.
    EXPECT_FALSE(*none);
    const QString id = rate(loyalty, u"2025-03-01"_s, u"2050-01-01"_s);
    db().SQL(u"UPDATE rates SET huseg_lej = '2027-02-14' WHERE id = ?", {id});
    const auto next = rates::loyaltyFollowUp(db(), core::SubscriberId::fromText(sub), clock_.today());
    ASSERT_TRUE(next && *next);
    // Loyalty ends 2027-02-14, so the follow-up starts 2027-03-01, the first day after that month,
    // and runs to 2028-02-29, the day before the start's anniversary.
    EXPECT_EQ((*next)->start, QDate(2027, 3, 1));
    EXPECT_EQ((*next)->date, QDate(2028, 2, 29));
}

}  // namespace
