/*
 * Tests subscriber and location editing. Pure helpers are checked directly: house-number
 * composition, the secondary type mapping, account-number validation and the typical delivery
 * label. The save, open and delete operations run with a context from the fixture against its
 * database. Their results pass through shown, and what the user saw is read back from prompter()
 * as texts, titles and kinds. The fixture's flagged list and its deskRefreshes and treeRefreshes
 * counters record side effects. validForm supplies a form that passes every check, and each test
 * changes only the fields it is about.
 */
#include "fixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using editing::SubscriberForm;

namespace {

// Empty subclass so that TEST_F can use the fixture's database, prompter, session and counters.
class EditingTest : public test::EditingFixture {};

// composeHsz joins the parts in a fixed order. The house number comes first, then building and
// floor each after a space, staircase and door each after a slash, and the land-register number
// after a space. A door still gets its slash when no floor is given ("8/2"), and a building of
// only blanks is left out.
TEST(HouseNumber, ComposesOnlyTheGivenParts) {
    struct Case {
        QString hazszam, ep, lh, sz, ajto, hrsz, expected;
    };
    const Case cases[] = {
        {u"12"_s, {}, u"B"_s, u"3"_s, u"7"_s, {}, u"12/B 3/7"_s},
        {u"12"_s, {}, {}, {}, {}, {}, u"12"_s},
        {u"5"_s, u"A"_s, u"2"_s, u"1"_s, u"4"_s, u"123/4"_s, u"5 A/2 1/4 123/4"_s},
        {u"8"_s, {}, {}, {}, u"2"_s, {}, u"8/2"_s},
        {u"3"_s, u" "_s, {}, u"fsz"_s, {}, {}, u"3 fsz"_s},
    };
    for (const Case& c : cases) {
        SubscriberForm f;
        f.hazszam = c.hazszam;
        f.epulet = c.ep;
        f.lepcsohaz = c.lh;
        f.szint = c.sz;
        f.ajto = c.ajto;
        f.hrsz = c.hrsz;
        EXPECT_EQ(editing::composeHsz(f), c.expected) << c.expected.toStdString();
    }
}

// Only the three listed types map to a value. Any other type yields nullopt, so callers can tell
// "unknown" apart from an empty label.
TEST(SubscriberType, Tipus2OnlyForTheKnownTypes) {
    EXPECT_EQ(editing::tipus2For(u"MAGÁNSZEMÉLY"_s), u"lakossági"_s);
    EXPECT_EQ(editing::tipus2For(u"CÉG"_s), u"nem lakossági"_s);
    EXPECT_EQ(editing::tipus2For(u"INTÉZMÉNY"_s), u"nem lakossági"_s);
    EXPECT_EQ(editing::tipus2For(u"EGYÉB"_s), std::nullopt);
}

// Each save attempt stops at the first failing check. Every loop turn provokes exactly one message
// and then repairs just that field, so the eight messages appear in check order. Clearing korlevel
// and choosing BANK with a 3-digit account make the last three checks fire.
TEST_F(EditingTest, ChecksComeInOrderAndNothingIsSavedUntilAllPass) {
    auto ctx = context();
    SubscriberForm f = editing::newSubscriberForm(session);
    f.korlevel.clear();
    f.fizmod = u"BANK"_s;
    f.bankszla = u"123"_s;
    const std::function<void()> fixes[] = {
        [&] { f.name = u"Kovács"_s; },
        [&] { f.cityId = headTown; },
        [&] { f.streetId = street; },
        [&] { f.hazszam = u"1"_s; },
        [&] { f.kezbesites = u"Posta"_s; },
        [&] { f.korlevel = u"Papir"_s; },
        [&] { f.bankId = bank; },
        [&] { f.bankszla = u"1177300200000000"_s; },
    };
    for (const auto& fix : fixes) {
        // nullopt here means the save was refused, and the order of the prompter's messages proves
        // which check refused it.
        EXPECT_EQ(shown(editing::PARTMENT(ctx, f, true, {})), std::nullopt);
        fix();
    }
    EXPECT_EQ(prompter().messages(),
              (QStringList{u"Töltsd ki a nevet!"_s, u"Válassz települést!"_s, u"Válassz utcát!"_s,
                           u"Töltsd ki a házszámot!"_s, u"Töltsd ki a kézbesítés módját!"_s,
                           u"Válassz körlevél módot!"_s,
                           u"Nem adtál meg bankot vagy bankszámla számot!"_s,
                           u"A bankszámlaszám 16 vagy 24 számból állhat! Nem történt mentés!"_s}));
    for (const auto& seen : prompter().seen()) {
        EXPECT_EQ(seen.title, u"!"_s);
        EXPECT_EQ(seen.kind, core::MessageKind::Stop);
    }
    // No row exists after eight refusals, and the ninth call, with every field fixed, inserts
    // exactly one.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM subs"), u"0"_s);
    EXPECT_TRUE(shown(editing::PARTMENT(ctx, f, true, {})).has_value());
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM subs"), u"1"_s);
}

// With cash payment an account may be empty, or 16 or 24 digits after surrounding blanks are
// trimmed. 15 or 17 digits fail. BANK needs both a bank and an account, and a bank id of "0"
// counts as no bank.
TEST_F(EditingTest, AccountNumberLengthsAndTheBankMode) {
    struct Case {
        QString fizmod, bankId, account;
        bool ok;
    };
    const QString d16(16, u'1'), d24(24, u'2');
    const Case cases[] = {
        {u"KÉSZPÉNZ"_s, {}, {}, true},          {u"KÉSZPÉNZ"_s, {}, d16, true},
        {u"KÉSZPÉNZ"_s, {}, d24, true},         {u"KÉSZPÉNZ"_s, {}, QString(15, u'1'), false},
        {u"KÉSZPÉNZ"_s, {}, QString(17, u'1'), false},
        {u"KÉSZPÉNZ"_s, {}, u"  "_s + d16 + u" "_s, true},
        {u"BANK"_s, u"1"_s, {}, false},          {u"BANK"_s, {}, d16, false},
        {u"BANK"_s, u"0"_s, d16, false},         {u"BANK"_s, u"1"_s, d24, true},
    };
    for (const Case& c : cases) {
        SubscriberForm f = validForm();
        f.fizmod = c.fizmod;
        f.bankId = c.bankId;
        f.bankszla = c.account;
        // validateSubscriber returns an error only on failure, so an empty optional means the form
        // is valid.
        EXPECT_EQ(!editing::validateSubscriber(f).has_value(), c.ok)
            << c.fizmod.toStdString() << " " << c.account.toStdString();
    }
}

// On insert the stored row holds derived values: hsz composed from the parts, tipus2 from the
// type, and the e-mail in lower case. Quotes in the name and a negative opening balance are kept
// exactly as entered.
TEST_F(EditingTest, NewSubscriberIsStoredWithItsDerivedValues) {
    auto ctx = context();
    SubscriberForm f = validForm();
    f.name = u"O'Brien \"Kft\""_s;
    f.lepcsohaz = u"B"_s;
    f.szint = u"3"_s;
    f.ajto = u"7"_s;
    f.email = u"Kovacs@Example.HU"_s;
    f.nyito = core::Money::fromForint(-1500);
    const auto id = shown(editing::PARTMENT(ctx, f, true, {}));
    ASSERT_TRUE(id.has_value());
    // A successful insert makes the new subscriber the session's current one.
    EXPECT_EQ(session.AKTPARTID.toString(), *id);
    const db::ResultSet r = db().SQL(u"SELECT * FROM subs WHERE id = ?", {*id});
    ASSERT_EQ(r.lastRec(), 1);
    const db::Row row = r.first();
    EXPECT_EQ(row.text(u"name"), u"O'Brien \"Kft\""_s);
    EXPECT_EQ(row.text(u"aktiv"), u"U"_s);
    EXPECT_EQ(row.text(u"hsz"), u"12/B 3/7"_s);
    EXPECT_EQ(row.text(u"tipus2"), u"lakossági"_s);
    EXPECT_EQ(row.text(u"email"), u"kovacs@example.hu"_s);
    EXPECT_EQ(row.text(u"billing_cycle"), u"Havi"_s);
    EXPECT_EQ(row.text(u"circular_letter"), u"Papir"_s);
    EXPECT_EQ(row.field(u"nyitoft").toMoney(), core::Money::fromForint(-1500));
    // Empty dates are stored as NULL. isNull takes a 1-based row and a 1-based column, which is
    // why one is added to fieldIndex.
    EXPECT_TRUE(r.isNull(1, r.fieldIndex(u"szulido") + 1));
    EXPECT_TRUE(r.isNull(1, r.fieldIndex(u"szerzdat") + 1));
    // The subscriber's folder is named by its id zero-padded to six digits, so id 1 gives
    // "000001".
    EXPECT_TRUE(QDir(folders.path() + u"/subs/"_s + QStringLiteral("%1").arg(id->toInt(), 6, 10, QLatin1Char('0'))).exists());
    EXPECT_EQ(flagged, QStringList{*id});
    EXPECT_EQ(deskRefreshes, 1);
    EXPECT_TRUE(prompter().seen().isEmpty());
}

// The insert itself fails on the server. The session's current subscriber must stay 77, and
// nothing must be flagged or refreshed.
TEST_F(EditingTest, FailedInsertLeavesTheCurrentSubscriberAndOpensNothing) {
    auto ctx = context();
    session.AKTPARTID = core::SubscriberId::fromText(u"77"_s);
    SubscriberForm f = validForm();
    f.fizStatus = u"x"_s;  // refused by the server's strict mode
    EXPECT_EQ(shown(editing::PARTMENT(ctx, f, true, {})), std::nullopt);
    EXPECT_EQ(session.AKTPARTID.toString(), u"77"_s);
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_TRUE(prompter().seen()[0].text.startsWith(u"Nem sikerült a mentés!\n"_s));
    // The message is longer than its fixed prefix, so the server's reason is appended after the
    // line break.
    EXPECT_GT(prompter().seen()[0].text.size(), 24);  // the server's reason follows
    EXPECT_EQ(prompter().seen()[0].title, u"Hiba"_s);
    EXPECT_TRUE(flagged.isEmpty());
    EXPECT_EQ(deskRefreshes, 0);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM subs"), u"0"_s);
}

// An update to a type with no mapping keeps the stored tipus2, "nem lakossági" from the earlier
// CÉG save, instead of clearing it.
TEST_F(EditingTest, OtherTypesLeaveTipus2AsItWas) {
    auto ctx = context();
    SubscriberForm f = validForm();
    f.tipus = u"CÉG"_s;
    const QString id = *shown(editing::PARTMENT(ctx, f, true, {}));
    const SubscriberForm loaded = editing::readSubscriber(db(), id)->form;
    f = loaded;
    f.tipus = u"EGYÉB"_s;
    ASSERT_TRUE(shown(editing::PARTMENT(ctx, f, false, loaded)));
    EXPECT_EQ(scalar(u"SELECT CONCAT(tipus, '|', tipus2) FROM subs WHERE id = ?", {id}),
              u"EGYÉB|nem lakossági"_s);
    // The id is flagged once by the insert and once more by this update.
    EXPECT_EQ(flagged, (QStringList{id, id}));
}

// readSubscriber joins in the display texts for city, street and bank, and the town's typical
// delivery.
TEST_F(EditingTest, ReadsTheFormBackAsSaved) {
    auto ctx = context();
    SubscriberForm f = validForm();
    f.name2 = u"második sor"_s;
    f.fizmod = u"BANK"_s;
    f.bankId = bank;
    f.bankszla = QString(16, u'9');
    f.szulido = QDate(1970, 5, 6);
    f.tel = u"76123456"_s;
    f.fizStatus = u"3"_s;
    const QString id = *shown(editing::PARTMENT(ctx, f, true, {}));
    const auto loaded = editing::readSubscriber(db(), id);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->typicalDelivery, u"Kihordo"_s);
    const SubscriberForm& g = loaded->form;
    EXPECT_EQ(g.id, id);
    EXPECT_EQ(g.cityText, u"6000 Kecskemét"_s);
    EXPECT_EQ(g.streetText, u"Fő utca"_s);
    EXPECT_EQ(g.bankId, bank);
    EXPECT_EQ(g.bankText, u"OTP"_s);
    // Stored as the direct-debit files number the banks: id plus one.
    EXPECT_EQ(scalar(u"SELECT bank_id FROM subs WHERE id = ?", {id}), QString::number(bank.toInt() + 1));
    EXPECT_EQ(g.szulido, QDate(1970, 5, 6));
    EXPECT_EQ(g.tel, u"76123456"_s);
    EXPECT_EQ(g.fizStatus, u"3"_s);
    EXPECT_EQ(g.name2, u"második sor"_s);
    // An id that has no row gives an empty optional instead of an empty form.
    EXPECT_FALSE(editing::readSubscriber(db(), u"999"_s).has_value());
}

// Saving an unchanged form shows nothing and flags nothing. A changed name only adds the reminder
// to check the location names.
TEST_F(EditingTest, NameChangeRemindsOfTheLocationNamesAndNothingElseDoes) {
    auto ctx = context();
    SubscriberForm f = validForm();
    const QString id = *shown(editing::PARTMENT(ctx, f, true, {}));
    flagged.clear();
    const SubscriberForm loaded = editing::readSubscriber(db(), id)->form;

    SubscriberForm same = loaded;
    ASSERT_TRUE(shown(editing::PARTMENT(ctx, same, false, loaded)));
    EXPECT_TRUE(prompter().seen().isEmpty());
    EXPECT_TRUE(flagged.isEmpty());

    SubscriberForm renamed = loaded;
    renamed.name = u"Kovács Jánosné"_s;
    // The current subscriber is cleared beforehand to show that an update also sets it to the
    // saved id.
    session.AKTPARTID = {};
    ASSERT_EQ(shown(editing::PARTMENT(ctx, renamed, false, loaded)), id);
    EXPECT_EQ(session.AKTPARTID.toString(), id);
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen()[0].text,
              u"Név változás esetén, kérem ellenorizze a szolgáltatási helyhez tartozó elofizetoi neve(ke)t!"_s);
    EXPECT_EQ(prompter().seen()[0].title, u"Figyelmeztetés!"_s);
    EXPECT_EQ(scalar(u"SELECT name FROM subs WHERE id = ?", {id}), u"Kovács Jánosné"_s);
    // The rename updates the existing row in place and inserts no new one.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM subs"), u"1"_s);
    EXPECT_TRUE(flagged.isEmpty());
}

// A matching account on other subscribers does not block the save. The warning lists their ids
// joined by ", " and is also written to system_events.
TEST_F(EditingTest, SharedAccountNumberIsLoggedAndShownButSaved) {
    auto ctx = context();
    const QString account(24, u'5');
    const QString first = insert(u"INSERT INTO subs (name, bankszla) VALUES ('A', ?)", {account});
    const QString second = insert(u"INSERT INTO subs (name, bankszla) VALUES ('B', ?)", {account});
    SubscriberForm f = validForm();
    f.bankszla = account;
    const QString id = *shown(editing::PARTMENT(ctx, f, true, {}));
    const QString text =
        u"Ellenőrzés: Ügyfél mentéskor. Az előfizető bankszámlaszámával megegyező számlaszámok a "
        u"következő ügyfeleknél fordulnak elő: "_s + first + u", "_s + second +
        u". Kérem ellenőrizze, hogy így helyes-e."_s;
    EXPECT_EQ(prompter().messages(), QStringList{text});
    EXPECT_EQ(scalar(u"SELECT CONCAT(modul, '|', `type`, '|', sub_id, '|', msg) FROM system_events"),
              u"ElofizetoMent(fg)|warning|"_s + id + u"|"_s + text);
    EXPECT_EQ(scalar(u"SELECT bankszla FROM subs WHERE id = ?", {id}), account);
}

TEST_F(EditingTest, ShortAccountNumbersAreNotCompared) {
    // An empty account is shared by everyone without one: no warning.
    auto ctx = context();
    insert(u"INSERT INTO subs (name, bankszla) VALUES ('A', '')");
    SubscriberForm f = validForm();
    ASSERT_TRUE(shown(editing::PARTMENT(ctx, f, true, {})));
    EXPECT_TRUE(prompter().seen().isEmpty());
    // No event row is written either.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM system_events"), u"0"_s);
}

// In a head-station town the first location takes the name joined to name2 with a space, the
// subscriber's city and street, and the bare house number. Building, floor and land-register
// number go into oszlop, separated by spaces.
TEST_F(EditingTest, FirstLocationIsPrefilledOnlyInAHeadStationTown) {
    SubscriberForm f = validForm();
    f.name2 = u"ifj."_s;
    f.epulet = u"A"_s;
    f.szint = u"2"_s;
    f.hrsz = u"44/1"_s;
    const editing::LocationForm l = *editing::firstLocationFor(db(), f);
    EXPECT_EQ(l.name, u"Kovács János ifj."_s);
    EXPECT_EQ(l.cityId, headTown);
    EXPECT_EQ(l.cityText, u"6000 Kecskemét"_s);
    EXPECT_EQ(l.streetId, street);
    EXPECT_EQ(l.streetText, u"Fő utca"_s);
    EXPECT_EQ(l.hsz, u"12"_s);
    EXPECT_EQ(l.oszlop, u"A 2 44/1"_s);
    // In any other town a form still comes back, but its fields are empty.
    f.cityId = plainTown;
    const editing::LocationForm empty = *editing::firstLocationFor(db(), f);
    EXPECT_TRUE(empty.name.isEmpty() && empty.cityId.isEmpty() && empty.hsz.isEmpty());
}

// Only the head-station town has a typical delivery. Another town or id "0" gives an empty string,
// and the label only adds its prefix.
TEST_F(EditingTest, TypicalDeliveryOfATown) {
    EXPECT_EQ(editing::typicalDelivery(db(), headTown), u"Kihordo"_s);
    EXPECT_EQ(editing::typicalDelivery(db(), plainTown), QString());
    EXPECT_EQ(editing::typicalDelivery(db(), u"0"_s), QString());
    EXPECT_EQ(editing::typicalDeliveryLabel(u"Posta"_s), u"Jellemzo: Posta"_s);
}

// The flag is passed as true for a new subscriber. A new one needs no current subscriber and gives
// level 1, while an edit without one is refused with a prompt.
TEST_F(EditingTest, OpeningNeedsTheRightAndASubscriber) {
    auto ctx = context();
    EXPECT_EQ(shown(editing::subscriberEditLevel(ctx, false)), std::nullopt);
    EXPECT_EQ(prompter().messages(), QStringList{u"Válassz ügyfelet"_s});
    EXPECT_EQ(shown(editing::subscriberEditLevel(ctx, true)), 1);
    session.AKTPARTID = core::SubscriberId::fromText(u"5"_s);
    session.AUSER.rights = u"00110022"_s;
    EXPECT_EQ(shown(editing::subscriberEditLevel(ctx, false)), 2);
    prompter().clear();
    // With the second rights string, even the new-subscriber call is refused, with the no-rights
    // message.
    session.AUSER.rights = u"00110023"_s;
    EXPECT_EQ(shown(editing::subscriberEditLevel(ctx, true)), std::nullopt);
    EXPECT_EQ(prompter().messages(), QStringList{u"Önnek nincs jogosultsága, erre a funkcióra!"_s});
}

// HELYMENT stops at the first failing check. A missing city and a blank house number are shown
// with title "!", while a missing street, including id "0", is shown with title "Hiba". Nothing is
// saved and the tree is not refreshed.
TEST_F(EditingTest, LocationChecksWithTheirTitles) {
    auto ctx = context();
    session.AKTPARTID = core::SubscriberId::fromText(insert(u"INSERT INTO subs (name) VALUES ('A')"));
    editing::LocationForm l;
    EXPECT_FALSE(shown(editing::HELYMENT(ctx, l, true)));
    l.cityId = headTown;
    EXPECT_FALSE(shown(editing::HELYMENT(ctx, l, true)));
    l.streetId = u"0"_s;
    EXPECT_FALSE(shown(editing::HELYMENT(ctx, l, true)));
    l.streetId = street;
    l.hsz = u"  "_s;
    EXPECT_FALSE(shown(editing::HELYMENT(ctx, l, true)));
    QStringList seen;
    for (const auto& s : prompter().seen()) seen.append(s.title + u' ' + s.text);
    EXPECT_EQ(seen, (QStringList{u"! Válassz települést!"_s, u"Hiba Válassz utcát!"_s,
                                 u"Hiba Válassz utcát!"_s, u"! Töltsd ki a házszámot!"_s}));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM provlocations"), u"0"_s);
    EXPECT_EQ(treeRefreshes, 0);
}

TEST_F(EditingTest, LocationIsSavedOnTheCurrentSubscriberAndEdited) {
    auto ctx = context();
    const QString sub = insert(u"INSERT INTO subs (name) VALUES ('A')");
    session.AKTPARTID = core::SubscriberId::fromText(sub);
    // Aggregate order: id, name, city id and text, street id and text, house number, oszlop.
    editing::LocationForm l{{}, u"Nagy 'Pista'"_s, headTown, {}, street, {}, u" 4/a "_s, u"K-12"_s};
    // The insert writes the new id back into l and attaches the row to the current subscriber. The
    // house number is trimmed and the quote in the name is kept.
    ASSERT_TRUE(shown(editing::HELYMENT(ctx, l, true)));
    EXPECT_EQ(treeRefreshes, 1);
    const auto read = editing::readLocation(db(), l.id);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->name, u"Nagy 'Pista'"_s);
    EXPECT_EQ(read->hsz, u"4/a"_s);
    EXPECT_EQ(read->oszlop, u"K-12"_s);
    EXPECT_EQ(read->cityText, u"6000 Kecskemét"_s);
    EXPECT_EQ(read->streetText, u"Fő utca"_s);
    EXPECT_EQ(scalar(u"SELECT sub_id FROM provlocations WHERE id = ?", {l.id}), sub);

    editing::LocationForm edited = *read;
    edited.cityId = plainTown;
    edited.hsz = u"6"_s;
    // With false the same row is updated, so the count stays at one.
    ASSERT_TRUE(shown(editing::HELYMENT(ctx, edited, false)));
    EXPECT_EQ(scalar(u"SELECT CONCAT(city_id, '|', hsz) FROM provlocations WHERE id = ?", {l.id}),
              plainTown + u"|6"_s);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM provlocations"), u"1"_s);
}

// Opening needs a current subscriber or a prefilled city. Only the first call, which has neither,
// prompts. The prefill opens without one, and the subscriber case opens silently.
TEST_F(EditingTest, LocationFormNeedsASubscriberOrAPrefill) {
    auto ctx = context();
    EXPECT_FALSE(shown(editing::mayOpenLocation(ctx, {})));
    editing::LocationForm prefill;
    prefill.cityId = headTown;
    EXPECT_TRUE(shown(editing::mayOpenLocation(ctx, prefill)));
    session.AKTPARTID = core::SubscriberId::fromText(u"3"_s);
    EXPECT_TRUE(shown(editing::mayOpenLocation(ctx, {})));
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen()[0].text, u"Válaszd ki az ügyfelet!"_s);
    EXPECT_EQ(prompter().seen()[0].title, u"!"_s);
}

// Only entries whose kind is "H" are locations. A location with a rate or a phone is refused,
// while one with only a box asks for confirmation.
TEST_F(EditingTest, LocationDeleteGuards) {
    auto ctx = context();
    const QString sub = insert(u"INSERT INTO subs (name) VALUES ('A')");
    const auto location = [&] {
        return insert(u"INSERT INTO provlocations (provname, sub_id) VALUES ('x', ?)", {sub});
    };
    const QString withRate = location();
    insert(u"INSERT INTO rates (provlocation_id, sub_id) VALUES (?, ?)", {withRate, sub});
    const QString withPhone = location();
    insert(u"INSERT INTO phones (telszam, sub_id, provlocation_id) VALUES ('76111111', ?, ?)",
           {sub, withPhone});
    const QString withBox = location();
    insert(u"INSERT INTO digits (provlocation_id, sub_id, serial) VALUES (?, ?, 'S1')",
           {withBox, sub});

    EXPECT_FALSE(shown(editing::HELYTOROL(ctx, {u"S"_s, sub, u"A"_s})));
    EXPECT_FALSE(shown(editing::HELYTOROL(ctx, {u"H"_s, withRate, u"x"_s})));
    EXPECT_FALSE(shown(editing::HELYTOROL(ctx, {u"H"_s, withPhone, u"x"_s})));
    // The queued answers are used in order: the first confirmation is declined and leaves the row,
    // and the second accepts and deletes it.
    prompter().answer({false, true});
    EXPECT_FALSE(shown(editing::HELYTOROL(ctx, {u"H"_s, withBox, u"Fő utca 1"_s})));
    EXPECT_TRUE(shown(editing::HELYTOROL(ctx, {u"H"_s, withBox, u"Fő utca 1"_s})));
    EXPECT_EQ(prompter().texts(),
              (QStringList{u"Válassszon helyet!"_s,
                           u"Nem törölheti, mert van hozzárendelve szolgáltatás!"_s,
                           u"Nem törölheti, mert van hozzárendelve szolgáltatás!"_s,
                           u"Biztosan törli a [Fő utca 1] helyet ?"_s,
                           u"Biztosan törli a [Fő utca 1] helyet ?"_s}));
    EXPECT_EQ(prompter().seen()[1].title, u"Hiba"_s);
    // Only the confirmed location is gone, and the tree is refreshed once, for that delete.
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(id ORDER BY id) FROM provlocations"),
              withRate + u","_s + withPhone);
    EXPECT_EQ(treeRefreshes, 1);
}

// The delete operation takes no input and only yields a message for core::show to display.
TEST_F(EditingTest, SubscribersAreNeverDeleted) {
    auto ctx = context();
    core::show(prompter(), editing::ELOFIZETOTOROL());
    EXPECT_EQ(prompter().messages(), QStringList{u"A törlés funkció jelenleg TILTOTT!"_s});
}

}  // namespace
