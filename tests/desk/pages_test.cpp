/*
 * Tests the desk pages. The first tests cover the pure formatters: package, phone and box lines,
 * tree targets, phone numbers and scanned-document names. On the DeskTest data, the rest cover the
 * subscriber tree and its warnings, the data sheet, the phone book and its saving, the account
 * lists, the event log, faults, tickets and location links. Main-database reads go through db()
 * and ticketing reads through ticket(). kToday decides which rates count as expired.
 */
#include "desk/desk_fixture.h"
#include "desk/pages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::desk;

namespace {

// Rates 102 and 105 of the fixture have ended by this day; the other rates run on past it.
const QDate kToday(2026, 12, 13);

// The package name is cut to fit its column, and the count gets an x suffix. The money is
// right-aligned before Ft, and the loyalty months are followed by hó.
TEST(DeskLines, PackagePhoneAndBoxLinesKeepTheirColumns) {
    PackageLine p{101, QStringLiteral("Internet 100 Mbit/s szélessávú csomag"), 1,
                  core::Money::fromForint(4500), QDate(2026, 1, 1), QDate(2050, 1, 1),
                  QDate(2027, 1, 1), 12, QStringLiteral("64.20.18"), QStringLiteral("OK")};
    EXPECT_EQ(packageLine(p),
              QStringLiteral("101        Internet 100 Mbit/s szélessávú   1x   4500Ft 2026.01.01 12hó  "
                             "2050.01.01 OK"));
    // Only the exact service code 64.20 (trailing blanks aside) shows the loyalty end.
    p.serviceCode = QStringLiteral("64.20  ");
    // Here the loyalty end is inserted before the state, and the line above, with code 64.20.18,
    // has none.
    EXPECT_EQ(packageLine(p),
              QStringLiteral("101        Internet 100 Mbit/s szélessávú   1x   4500Ft 2026.01.01 12hó  "
                             "2050.01.01  [Hűség: 2027.01.01]  OK"));

    // Both limits are stored before tax. phoneLine adds the percentage passed in and shows whole
    // forints. The phone-book flag prints Telk., and the active flag prints Akt.
    PhoneLine ph{20, QStringLiteral("76123456"), QDate(2024, 5, 1), true,
                 core::Money::fromFiller(100050), core::Money::fromForint(2000), true};
    // 1000.50 + 27% = 1270.635 -> 1271; 2000 + 27% = 2540.
    EXPECT_EQ(phoneLine(ph, 27),
              QStringLiteral("20         76123456      Kezdet: 2024.05.01   Telk. Eseti:  1271 Ft, "
                             "Fix:   2540 Ft Akt."));
    // With both flags off, the Telk. column is blank and the state reads Pasz.
    ph.phoneBook = false;
    ph.active = false;
    EXPECT_TRUE(phoneLine(ph, 27).endsWith(u"   Eseti:  1271 Ft, Fix:   2540 Ft Pasz."));

    // 31 blanks separate the serial from the date.
    const BoxLine b{7, QStringLiteral("Set-top box"), QStringLiteral("STB"), QStringLiteral("SN123"),
                    QDate(2025, 3, 2)};
    EXPECT_EQ(boxLine(b), QStringLiteral("7          Set-top box (STB) :SN123") + QString(31, u' ') +
                              QStringLiteral("2025.03.02"));
}

// R shares BOXFEL with B, and the id comes back as text.
TEST(DeskLines, TreeItemsOpenTheirEditors) {
    struct Case {
        char kind;
        qint64 id;
        const char* entry;
    };
    const Case cases[] = {{'H', 10, "HELYFEL"}, {'C', 101, "DIJFEL"}, {'P', 20, "TELFEL"},
                          {'B', 7, "BOXFEL"},   {'R', 8, "BOXFEL"}};
    for (const Case& c : cases) {
        const auto t = treeTarget(QChar::fromLatin1(c.kind), c.id);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->entry, QString::fromLatin1(c.entry));
        EXPECT_EQ(t->id, QString::number(c.id));
    }
    // An unknown kind letter and a null character both give no target.
    EXPECT_FALSE(treeTarget(u'T', 1));
    EXPECT_FALSE(treeTarget(QChar(), 0));
}

// Own numbers split into a two-digit area and the rest. Contacts must start with +36, and the rest
// splits as 2/3-3 for six digits or 2/3-2-2 for seven. Other country codes show unchanged, and the
// 06 form is marked HIBÁS. Every shown form starts with two blanks.
TEST(DeskLines, PhoneNumbersAreShownAndCheckedAsTheDeskDoes) {
    EXPECT_EQ(ownNumberText(QStringLiteral("76123456")), QStringLiteral("  76/123-456"));
    EXPECT_EQ(contactNumberText(QStringLiteral("+3620123456")), QStringLiteral("  20/123-456"));
    EXPECT_EQ(contactNumberText(QStringLiteral("+36201234567")), QStringLiteral("  20/123-45-67"));
    EXPECT_EQ(contactNumberText(QStringLiteral("+4312345678")), QStringLiteral("  +4312345678"));
    EXPECT_EQ(contactNumberText(QStringLiteral("06201234567")), QStringLiteral("  HIBÁS: 06201234567"));

    // splitPhone reads the two digits after + as the country and the next two as the area;
    // composePhone joins the parts again with a leading +.
    const PhoneParts parts = splitPhone(QStringLiteral("+36201234567"));
    EXPECT_EQ(parts.country, QStringLiteral("36"));
    EXPECT_EQ(parts.area, QStringLiteral("20"));
    EXPECT_EQ(parts.number, QStringLiteral("1234567"));
    EXPECT_EQ(composePhone(parts), QStringLiteral("+36201234567"));
    EXPECT_EQ(composePhone({"36", "76", "123456"}), QStringLiteral("+3676123456"));
    EXPECT_FALSE(composePhone({"36", "76", "12345"}));     // 10 characters
    EXPECT_FALSE(composePhone({"36", "20", "123 4567"}));  // a space
    EXPECT_FALSE(composePhone({"36", "2O", "1234567"}));   // a letter
}

// The rules run in order, and a later match replaces an earlier one. So SZKTV_LEMOND gets the
// cancellation text instead of the KTV contract, and meghat-szktv gets Meghatalmazás. A name no
// rule matches gets an empty description.
TEST(DeskLines, DocumentDescriptionsFollowTheLastMatchingRule) {
    struct Case {
        const char* name;
        const char* description;
    };
    const Case cases[] = {{"000001-h.pdf", "Hűség"},
                          {"000001-HKN.pdf", "Hűség KTV Nélkül"},
                          {"szint_2024.pdf", "Szerződés Internet"},
                          {"SZNET.pdf", "Szerződés Internet"},
                          {"szktv.pdf", "Szerződés KTV"},
                          {"SZTEL.pdf", "Szerződés telefon"},
                          {"hordoz.pdf", "Számhordozás nyilatkozat"},
                          {"extszla.pdf", "Külső számla"},
                          {"SZKTV_LEMOND.pdf", "Lemondó nyilatkozat"},
                          {"meghat-szktv.pdf", "Meghatalmazás"},
                          {"level.pdf", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(scannedDocumentDescription(QString::fromUtf8(c.name)), QString::fromUtf8(c.description))
            << c.name;
    }
}

// The first call creates the folder, with the id padded to six digits, and finds nothing. After
// that, only the .pdf files are listed, whatever their case. They come sorted by name and numbered
// from 1, each with a ten-character date.
TEST(DeskLines, TheSubscribersFolderIsCreatedAndItsPdfsListed) {
    QTemporaryDir root;
    const core::DataRoot folders(root.path(), root.path());
    EXPECT_TRUE(scannedDocuments(folders, 42).isEmpty());
    const QString folder = root.filePath(QStringLiteral("subs/000042"));
    ASSERT_TRUE(QDir(folder).exists());
    for (const char* name : {"b_SZKTV.pdf", "a-LEMOND.PDF", "jegyzet.txt"}) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto docs = scannedDocuments(folders, 42);
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(docs[0].number, 1);
    EXPECT_EQ(docs[0].fileName, QStringLiteral("a-LEMOND.PDF"));
    EXPECT_EQ(docs[0].description, QStringLiteral("Lemondó nyilatkozat"));
    EXPECT_EQ(docs[1].description, QStringLiteral("Szerződés KTV"));
    EXPECT_EQ(docs[1].date.size(), 10);
}

using DeskPages = test::DeskTest;

TEST_F(DeskPages, TheTreeGathersLocationsWithTheirItemsAndWarnings) {
    exec("INSERT INTO digit_types (id, name, `type`) VALUES (1, 'Set-top box', 'STB')");
    exec("INSERT INTO digits (id, provlocation_id, sub_id, digit_type_id, serial, ch_date)"
         " VALUES (7, 11, 1, 1, 'SN123', '2025-03-02 10:00:00')");
    // The third argument leaves expired packages out. 27 is the same percentage phoneLine takes.
    auto tree = TREETOLT(db(), 1, false, kToday, 27);
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->locations.size(), 2);
    // The kind letter and id fill a fixed-width column, followed by the location name, town,
    // street, house number and the oszlop value.
    EXPECT_EQ(tree->locations[0].header.text,
              QStringLiteral("H 10         Cím: Otthon; Kecskemét, Fő utca 1 O-12"));
    EXPECT_EQ(tree->locations[0].header.kind, u'H');
    EXPECT_EQ(tree->locations[0].header.id, 10);
    // Packages by service code descending: internet (64.20.18) before TV (61.10).
    ASSERT_EQ(tree->locations[0].packages.size(), 2);
    EXPECT_TRUE(tree->locations[0].packages[0].text.startsWith(u"C 101        Net 100"));
    EXPECT_EQ(tree->locations[0].packages[0].kind, u'C');
    EXPECT_EQ(tree->locations[0].packages[0].id, 101);
    EXPECT_TRUE(tree->locations[0].packages[0].text.contains(u"   4500Ft"));
    EXPECT_TRUE(tree->locations[0].packages[1].text.contains(u"   3000Ft"));
    ASSERT_EQ(tree->locations[0].phones.size(), 1);
    EXPECT_TRUE(tree->locations[0].phones[0].text.startsWith(u"P 20         76123456"));
    EXPECT_EQ(tree->locations[0].phones[0].kind, u'P');
    EXPECT_EQ(tree->locations[0].phones[0].id, 20);
    // Location 11 has only an expired package: it comes in with its box alone.
    EXPECT_TRUE(tree->locations[1].packages.isEmpty());
    ASSERT_EQ(tree->locations[1].boxes.size(), 1);
    EXPECT_EQ(tree->locations[1].boxes[0].text,
              QStringLiteral("B 7          Set-top box (STB) :SN123") + QString(31, u' ') +
                  QStringLiteral("2025.03.02"));
    EXPECT_EQ(tree->locations[1].boxes[0].id, 7);
    // Phone 20 is active, but subscriber 1 has no group-3 rate. Each warning ends in a blank, so
    // several can be joined.
    EXPECT_EQ(tree->warning, QStringLiteral("Aktív telefon számhoz nincs tel. díjtétel! "));

    // With expired packages included, rate 102 of location 11 comes back.
    tree = TREETOLT(db(), 1, true, kToday, 27);
    EXPECT_EQ(tree->locations[1].packages.size(), 1);
    EXPECT_TRUE(tree->locations[1].packages[0].text.contains(u"   2000Ft"));

    // Two telephone packages of different carrier tariffs and no phone.
    tree = TREETOLT(db(), 6, false, kToday, 27);
    // Both warnings appear in this order, each keeping its trailing blank.
    EXPECT_EQ(tree->warning, QStringLiteral("Aktív tel. díjtétel, hiányzó aktív telefonszám! "
                                            "Eltérő NETFONE díjcsomagok! "));
    // No locations: an empty tree and no warning.
    tree = TREETOLT(db(), 7, false, kToday, 27);
    EXPECT_TRUE(tree->locations.isEmpty());
    EXPECT_TRUE(tree->warning.isEmpty());
}

// Once every rate of subscriber 1 has ended and phone 20 is no longer active, both locations still
// show, but only as headers. Location 11 has no oszlop value, so its header ends in a blank.
TEST_F(DeskPages, ExpiredPackagesOnlyShowTheBareLocations) {
    exec("UPDATE rates SET lej = '2026-06-30' WHERE sub_id = 1");
    exec("UPDATE phones SET status = '' WHERE id = 20");
    const auto tree = TREETOLT(db(), 1, false, kToday, 27);
    ASSERT_EQ(tree->locations.size(), 2);
    EXPECT_EQ(tree->locations[1].header.text, QStringLiteral("H 11         Cím: Nyaraló; Lajosmizse, Rákóczi út 3 "));
    EXPECT_TRUE(tree->locations[0].packages.isEmpty());
    EXPECT_TRUE(tree->locations[0].phones.isEmpty());
}

// The outer result reports the query and the inner optional reports the row. The opening amount
// comes from nyitoft.
TEST_F(DeskPages, TheDataSheetReadsTheRowAndTheBankByItsStoredNumber) {
    auto sheet = readDataSheet(db(), 1);
    ASSERT_TRUE(sheet && *sheet);
    EXPECT_EQ((*sheet)->town, QStringLiteral("Kecskemét"));
    EXPECT_EQ((*sheet)->postalCode, QStringLiteral("6000"));
    // bank_id 2 is the bank with id 1.
    EXPECT_EQ((*sheet)->bankName, QStringLiteral("OTP Bank Nyrt."));
    EXPECT_EQ((*sheet)->opening, core::Money::fromForint(1000));
    // An unknown id is success with no row, not an error.
    sheet = readDataSheet(db(), 999);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(*sheet);
}

// The subscriber's own phone comes first. Its row holds the phone id, the desk form of the number,
// a marker name, the install date with a trailing dot and the full +36 number. Contact 3 belongs
// to customer 2 and is left out.
TEST_F(DeskPages, ThePhoneBookListsOwnNumbersThenContactsAndSavesThem) {
    execTicket("INSERT INTO phonebooks (id, customer_id, phone, Name, `date`, lastcall) VALUES"
               " (1, 1, '+36201234567', 'Anna mobil', '2026-01-10 10:00:00', NULL),"
               " (2, 1, '06301234567', 'Régi', '2025-01-10 10:00:00', '2026-12-01 08:00:00'),"
               " (3, 2, '+3630111222', 'Más', '2025-01-10 10:00:00', NULL)");
    auto book = phoneBook(db(), &ticket(), 1);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->size(), 3);
    const PhoneBookRow& own = book->at(0);
    EXPECT_EQ((QStringList{own.id, own.shown, own.name, own.date, own.full}),
              (QStringList{"20", "  76/123-456", "* V.mar tel.", "2024.05.01.", "+3676123456"}));
    // A contact that has a lastcall comes ahead of a newer one that has none.
    EXPECT_EQ(book->at(1).shown, QStringLiteral("  HIBÁS: 06301234567"));  // called last
    EXPECT_EQ(book->at(2).shown, QStringLiteral("  20/123-45-67"));
    EXPECT_EQ(book->at(2).date, QStringLiteral("2026.01.10."));

    // With no id, savePhone inserts; with an id, it updates. The name is trimmed, and the date
    // comes from the test clock.
    ASSERT_TRUE(savePhone(ticket(), std::nullopt, 1, QStringLiteral("+3676555444"), QStringLiteral(" Munkahely "),
                          clock_));
    ASSERT_TRUE(savePhone(ticket(), 1, 1, QStringLiteral("+36209999999"), QStringLiteral("Anna új"), clock_));
    ASSERT_TRUE(deletePhone(ticket(), 2));
    // ResultSet::value takes a 1-based row and column.
    const db::ResultSet rows =
        ticket().SQL(u"SELECT phone, Name, `date` FROM phonebooks WHERE customer_id = 1 ORDER BY id");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value(1, 1).toString(), QStringLiteral("+36209999999"));
    EXPECT_EQ(rows.value(1, 2).toString(), QStringLiteral("Anna új"));
    EXPECT_EQ(rows.value(2, 2).toString(), QStringLiteral("Munkahely"));
    EXPECT_EQ(rows.value(2, 3).toString(), QStringLiteral("2026-12-13 09:30:00"));
}

// The archive rows count only when the second argument is true; with them, payments grow from one
// row to three.
TEST_F(DeskPages, TheAccountListsDocumentsWithTheirStateAndAtMostFortyInvoices) {
    exec("INSERT INTO invoiceheaders (bizszam, sub_id, szla_kezbesites) VALUES ('SZ1', 1, 'SargaCsekk')");
    exec("INSERT INTO invoices_archive (sub_id, biz, datum, db, ft, jel) VALUES"
         " (1, 'ZARO', '2025-12-31', 1, 700, 'Z'), (1, 'B0', '2025-06-01', 1, 100, 'B'),"
         " (1, 'SZ0', '2025-05-01', 1, 250, 'S')");
    auto paid = paymentRows(db(), 1, false);
    ASSERT_TRUE(paid);
    ASSERT_EQ(paid->size(), 1);
    EXPECT_EQ(paid->at(0).date, QStringLiteral("2026.11.20"));
    // Amounts are right-aligned in eleven characters, with a blank between thousands.
    EXPECT_EQ(paid->at(0).amount, QStringLiteral("      1 500"));
    EXPECT_FALSE(paid->at(0).cancelled);
    paid = paymentRows(db(), 1, true);
    EXPECT_EQ(paid->size(), 3);

    // Invoices come newest first, and SZ2, whose storno is F, is flagged as cancelled. SargaCsekk
    // from invoiceheaders shows as Sárga csekk, and SZ2, which has no header row, shows Csekk.
    auto billed = invoiceRows(db(), 1, false);
    ASSERT_EQ(billed->size(), 2);
    EXPECT_EQ(billed->at(0).number, QStringLiteral("SZ2"));
    EXPECT_TRUE(billed->at(0).cancelled);
    EXPECT_EQ(billed->at(0).slip, QStringLiteral("Csekk"));
    EXPECT_EQ(billed->at(1).slip, QStringLiteral("Sárga csekk"));
    EXPECT_EQ(billed->at(1).amount, QStringLiteral("      3 000"));
    // The online reporting state beside each invoice; none when not reported.
    EXPECT_EQ(billed->at(0).report, QString());
    // An aborted nav_outbox row for SZ1 shows as Elutasítva beside that invoice.
    exec("INSERT INTO nav_outbox (bizszam, sub_id, state) VALUES ('SZ1', 1, 'aborted')");
    billed = invoiceRows(db(), 1, false);
    EXPECT_EQ(billed->at(1).report, QStringLiteral("Elutasítva"));

    // Forty-five more invoices push the list past its cap. Without the archive, the list stops at
    // kRecentInvoices. With it, the 47 live invoices and one archive row make 48.
    exec("INSERT INTO invoices (sub_id, biz, datum, db, ft, jel)"
         " WITH RECURSIVE q(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM q WHERE n < 45)"
         " SELECT 1, CONCAT('T', n), DATE_ADD('2026-01-01', INTERVAL n DAY), 1, 10, 'S' FROM q");
    EXPECT_EQ(invoiceRows(db(), 1, false)->size(), kRecentInvoices);
    EXPECT_EQ(invoiceRows(db(), 1, true)->size(), 48);
}

TEST_F(DeskPages, EventLogFaultsTicketsAndLocations) {
    exec("INSERT INTO system_events (`date`, modul, msg, `user`, sub_id, `type`) VALUES"
         " ('2018-01-01 10:00:00', 'a', 'régi rejtett', 'kiss', '1', 'hidden'),"
         " ('2020-01-01 10:00:00', 'b', 'rejtett', 'kiss', '1', 'hidden'),"
         " ('2026-12-01 10:00:00', 'c', 'figyelem', 'kiss', '1', 'warning'),"
         " ('2026-12-02 10:00:00', 'd', 'más ügyfél', 'kiss', '2', 'default')");
    // Without the flag, only the non-hidden event of subscriber 1 shows. With the flag, the newer
    // hidden event joins, listed after the newer warning, but the oldest hidden one still stays
    // out.
    auto events = systemEventRows(db(), 1, false);
    ASSERT_EQ(events->size(), 1);
    EXPECT_EQ(events->at(0).message, QStringLiteral("figyelem"));
    events = systemEventRows(db(), 1, true);
    ASSERT_EQ(events->size(), 2);
    EXPECT_EQ(events->at(1).message, QStringLiteral("rejtett"));

    // The fault text is hibaleir, a blank, then c1 to c3 joined by "; ", even when one is empty.
    // The first cell of the row is not checked.
    exec("UPDATE events SET ora = '10:15', hibaleir = 'Nincs jel', c1 = 'modem', c2 = '', c3 = 'kábel',"
         " elharleir = 'Csere' WHERE sub_id = 3");
    const auto faults = faultReportRows(db(), 3);
    ASSERT_EQ(faults->size(), 1);
    EXPECT_EQ(faults->at(0).mid(1), (QStringList{"2026.12.01", "10:15", "Nincs net", "Műszaki",
                                                  "Nincs jel modem; ; kábel", "Csere"}));

    // Only customer 1's tickets are listed, newest first. The owner's name comes from users, and
    // the services are joined by a comma. Times are cut to minutes, and the open ticket 51 has an
    // empty close time.
    execTicket("INSERT INTO users (id, name) VALUES (5, 'Kiss Éva')");
    execTicket("INSERT INTO tickets (id, name, customer_id, owner_id, opener_id, queue_id, ticket_state_id,"
               " create_time, close_time) VALUES"
               " (50, 'Nincs net', 1, 5, 22, 7, 3, '2026-11-02 08:15:30', '2026-11-03 10:00:00'),"
               " (51, 'Csomagváltás', 1, 22, 5, 11, 1, '2026-12-01 09:00:00', NULL),"
               " (52, 'Más', 2, 5, 5, 7, 1, '2026-12-01 09:00:00', NULL)");
    execTicket("INSERT INTO tickets_services (ticket_id, service_id) VALUES (50, 2), (50, 1)");
    const auto tickets = ticketRows(ticket(), 1);
    ASSERT_EQ(tickets->size(), 2);
    EXPECT_EQ(tickets->at(1), (QStringList{"50", "Nincs net", "Kiss Éva", "Diszpécser", "Lezárva", "Egyéb",
                                            "KTV,Internet", "2026-11-02 08:15", "2026-11-03 10:00"}));
    EXPECT_EQ(tickets->at(0).at(8), QString());

    // Location texts carry the id padded to six digits.
    const auto locations = netAdminLocations(db(), 1);
    ASSERT_EQ(locations->size(), 2);
    EXPECT_EQ(locations->at(0).text, QStringLiteral("000010 - Otthon Kecskemét, Fő utca 1"));
    app::Session session;
    // A default session gives the live ticketing host; with LDEV set, the test host is used
    // instead.
    EXPECT_EQ(netAdminUrl(session, 10),
              QStringLiteral("https://ticketing.localhost/netadmin/subs_data.php?by_prov_id=10"));
    EXPECT_EQ(ticketUrl(session, QStringLiteral("50")),
              QStringLiteral("https://ticketing.localhost/ticketing/admin/tickets/edit/50"));
    session.LDEV = true;
    EXPECT_EQ(subscriberTicketsUrl(session, core::SubscriberId(1)),
              QStringLiteral("https://ticketing-test.localhost/ticketing/admin/subs/set_sub/1"));
}

}  // namespace
