/*
 * Tests the invoice audit export from several sides. Pure helpers are fed fixed inputs: item
 * arithmetic, filter validation, file naming and text cleaning. AuditTest-based cases seed
 * invoices into the current and archive ledger tables, run an export and inspect the produced XML
 * bytes, the outcome notes, the written file and the schema check. The local helpers slice that
 * XML by plain string search, so the assertions can read single elements without an XML parser.
 * Each later run in a test first moves the fixture clock, so its file name, taken from the start
 * time, differs from the earlier one's.
 */
#include "audit/audit_export.h"
#include "support/database_test.h"

#include "audit_fixture.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

using namespace tarvo;
using test::AuditTest;
using test::Invoice;
using test::Line;

namespace {

// Every line gets a CR LF after it, the last one too, matching the export's line endings. An empty
// list yields a lone "\r\n".
QString crlf(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The text between <szamla> and </szamla> of the n-th invoice (0-based).
QString invoiceElement(const QString& file, int n) {
    // Starting at -1 makes the first search begin at offset 0. Each later pass searches just past
    // the previous opening tag. It returns an empty string when the file holds fewer than n+1
    // invoices.
    qsizetype from = -1;
    for (int i = 0; i <= n; ++i) {
        from = file.indexOf(QStringLiteral("<szamla>"), from + 1);
        if (from < 0) {
            return {};
        }
    }
    const qsizetype to = file.indexOf(QStringLiteral("</szamla>"), from);
    // 9 is the length of "</szamla>", so the slice ends with the closing tag included.
    return file.mid(from, to - from + 9);
}

// Collects the text of every leaf element with that name, in document order, across the whole
// string passed in.
QStringList all(const QString& file, const QString& element) {
    QStringList out;
    // "[^<]*" only matches elements with no child tags, so container elements such as <cim> never
    // match. The element name goes into the pattern unescaped.
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(element));
    for (auto it = re.globalMatch(file); it.hasNext();) {
        out.append(it.next().captured(1));
    }
    return out;
}

}  // namespace

// The item rules: the net unit price rounded first, the net value from it,
// the VAT as gross − net; quantities to two decimals.
TEST(AuditItems, NetUnitPriceIsRoundedBeforeTheQuantityMultipliesIt) {
    struct Case {
        const char* db;
        const char* ft;
        int afa;
        const char *menny, *netUnit, *net, *gross, *vat;
    };
    // The quantity is shown rounded, but the net value uses the full quantity. For 0.333 x 1000
    // @18, 1000/1.18 = 847.457 gives a 847.46 unit price. The net is then 0.333 x 847.46 = 282.20,
    // not 0.33 x 847.46, and the VAT is 333.00 − 282.20 = 50.80. Gross is rounded on its own: 1.5
    // x 333.33 = 499.995 becomes 500.00.
    const Case cases[] = {
        {"2", "1270", 27, "2.00", "1000.00", "2000.00", "2540.00", "540.00"},
        // 10 / 1.27 = 7.874: rounded first the net is 787.00, not 787.40.
        {"100", "10", 27, "100.00", "7.87", "787.00", "1000.00", "213.00"},
        {"1.5", "333.33", 5, "1.50", "317.46", "476.19", "500.00", "23.81"},
        {"0.333", "1000", 18, "0.33", "847.46", "282.20", "333.00", "50.80"},
        {"-2", "1270", 27, "-2.00", "1000.00", "-2000.00", "-2540.00", "-540.00"},
        {"3", "499", 0, "3.00", "499.00", "1497.00", "1497.00", "0.00"},
        {"7", "0.99", 27, "7.00", "0.78", "5.46", "6.93", "1.47"},
    };
    for (const Case& c : cases) {
        const audit::Item item{QStringLiteral("x"),
                               *core::Quantity::parse(QString::fromLatin1(c.db)),
                               QStringLiteral("db"), core::Decimal{c.afa, 0},
                               *core::Money::parse(QString::fromLatin1(c.ft))};
        // All five values come from the one item, so each row pins quantity, unit price, net,
        // gross and VAT together.
        const audit::ItemValues v = audit::itemValues(item);
        SCOPED_TRACE(std::string(c.db) + " x " + c.ft + " @" + std::to_string(c.afa));
        EXPECT_EQ(v.quantity.toString(), QString::fromLatin1(c.menny));
        EXPECT_EQ(v.netUnit.toSqlText(), QString::fromLatin1(c.netUnit));
        EXPECT_EQ(v.net.toSqlText(), QString::fromLatin1(c.net));
        EXPECT_EQ(v.gross.toSqlText(), QString::fromLatin1(c.gross));
        EXPECT_EQ(v.vat.toSqlText(), QString::fromLatin1(c.vat));
    }
}

// Only the checks for the chosen filter run. A date filter accepts any number text, and a number
// filter ignores reversed dates. A blank or whitespace-only number is missing and focuses
// LastNumber, even when only the first is empty. A non-digit or 16-digit value focuses the field
// that holds it.
TEST(AuditFilter, ChecksInOrderWithTheirTextsAndFields) {
    using audit::FilterBy;
    using audit::FilterField;
    struct Case {
        FilterBy by;
        QDate from, to;
        const char* first;
        const char* last;
        const char* message;  // nullptr: accepted
        FilterField focus;
    };
    const QDate d1(2026, 11, 1), d2(2026, 11, 30);
    const Case cases[] = {
        {FilterBy::IssueDate, d2, d1, "", "", "A kezdőtátum nem lehet nagyobb a záró dátumnál!",
         FilterField::DateTo},
        {FilterBy::IssueDate, d1, d1, "x", "", nullptr, FilterField::DateTo},
        {FilterBy::Number, d2, d1, "9", "10", nullptr, FilterField::DateTo},
        {FilterBy::Number, d1, d2, "10", "9", "A kezdősorszám nem lehet nagyobb a záró sorszámnál!",
         FilterField::FirstNumber},
        {FilterBy::Number, d1, d2, "", "10", "A kezdő és záró sorszám mezőket kötelező kitölteni!",
         FilterField::LastNumber},
        {FilterBy::Number, d1, d2, "5", "  ", "A kezdő és záró sorszám mezőket kötelező kitölteni!",
         FilterField::LastNumber},
        {FilterBy::Number, d1, d2, "1 OR 1=1", "10",
         "A számla sorszáma csak számjegyekből állhat (legfeljebb 15)!", FilterField::FirstNumber},
        {FilterBy::Number, d1, d2, "1", "-5",
         "A számla sorszáma csak számjegyekből állhat (legfeljebb 15)!", FilterField::LastNumber},
        {FilterBy::Number, d1, d2, "1", "1234567890123456",
         "A számla sorszáma csak számjegyekből állhat (legfeljebb 15)!", FilterField::LastNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + ".." + c.last);
        const auto r = audit::checkSelection(
            {c.by, c.from, c.to, QString::fromUtf8(c.first), QString::fromUtf8(c.last)});
        if (c.message == nullptr) {
            ASSERT_TRUE(r.has_value());
            continue;
        }
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.error().focus, c.focus);
    }
    // Surrounding blanks are trimmed before the digit check, and the accepted range comes back as
    // integers.
    const auto nine = audit::checkSelection(
        {FilterBy::Number, d1, d2, QStringLiteral(" 9"), QStringLiteral("10 ")});
    ASSERT_TRUE(nine.has_value());
    EXPECT_EQ(nine->first, 9);
    EXPECT_EQ(nine->last, 10);
}

// The name is the start time as yyyyMMdd_HHmmss.
TEST(AuditFile, NameFromTheStartTimeAndFolderWithOneSeparator) {
    const QDateTime at(QDate(2016, 4, 15), QTime(9, 30, 12));
    EXPECT_EQ(audit::fileName(at), QStringLiteral("Szamla_20160415_093012.xml"));
    // A separator is added only when the folder does not already end in "/" or "\". An empty
    // folder leaves the bare file name.
    const QString sep = QDir::separator();
    EXPECT_EQ(audit::targetPath(QStringLiteral("/tmp/NAV"), QStringLiteral("a.xml")),
              QStringLiteral("/tmp/NAV") + sep + QStringLiteral("a.xml"));
    EXPECT_EQ(audit::targetPath(QStringLiteral("/tmp/NAV/"), QStringLiteral("a.xml")),
              QStringLiteral("/tmp/NAV/a.xml"));
    EXPECT_EQ(audit::targetPath(QStringLiteral("C:\\NAV\\"), QStringLiteral("a.xml")),
              QStringLiteral("C:\\NAV\\a.xml"));
    EXPECT_EQ(audit::targetPath(QString(), QStringLiteral("a.xml")), QStringLiteral("a.xml"));
}

TEST(AuditText, ForbiddenCharactersDroppedLineBreaksAsBlanks) {
    // Leading and trailing blanks are trimmed. Control characters and U+FFFE are dropped. Tab, CR
    // and LF each become one blank, so "\tC\r\nD" turns into " C  D", and inner blanks are not
    // merged.
    EXPECT_EQ(audit::xmlText(QStringLiteral("  A\x01"
                                            "B\x1f\tC\r\nD ") +
                             QChar(0xFFFE) + QStringLiteral("É ")),
              QStringLiteral("AB C  D É"));
    // The credited number is the leading run of digits in the remark. A remark that starts with no
    // digit gives an empty string.
    EXPECT_EQ(audit::creditedNumber(QStringLiteral("12345 sz. számla jóváírása")),
              QStringLiteral("12345"));
    EXPECT_EQ(audit::creditedNumber(QStringLiteral("kézi jóváírás")), QString());
}

// One invoice byte for byte: the issuer's seat from the installation keys,
// the buyer's street from the subscriber's street, "&" and "<" escaped, a
// control character dropped, optional elements left out, the defaults, VAT
// groups in order of first appearance, CR LF and no indentation.
TEST_F(AuditTest, OneInvoiceIsWrittenByteForByte) {
    // The subscriber with id 5 gets a registered street, which must win over the street stored on
    // the invoice ("Régi tér").
    subscriberInStreet(5, 3, QStringLiteral("Széchenyi"), QStringLiteral("utca"));
    Invoice inv;
    inv.biz = QStringLiteral("100");
    inv.subId = 5;
    inv.nev = QStringLiteral("Kovács & Fia Bt.");
    inv.adoszam = QStringLiteral("87654321-1-17");
    inv.kozteruletNeve = QStringLiteral("Régi");
    inv.kozteruletTipusa = QStringLiteral("tér");
    inv.lepcsohaz = QStringLiteral("B");
    inv.ajto = QStringLiteral("3");
    // An empty payment method must be written as the default CSEKK.
    inv.fizmod = QString();
    inv.lines = {Line{QStringLiteral("Kábel TV <alap>"), QStringLiteral("2"),
                      QStringLiteral("1270"), QStringLiteral("27"), QStringLiteral("hó")},
                 Line{QStringLiteral("Internet\x01 100M"), QStringLiteral("1"),
                      QStringLiteral("5250"), QStringLiteral("5"), QStringLiteral("hó")},
                 Line{QStringLiteral("Telefon"), QStringLiteral("100"), QStringLiteral("10"),
                      QStringLiteral("27"), QStringLiteral("perc")}};
    add(inv);

    // run uses the fixture clock, whose start time 2026-12-13 09:30:00 gives both the export date
    // and the file name checked below.
    const auto bytes = run(november());
    ASSERT_TRUE(bytes) << bytes.error().message.toStdString();
    // The summary sums the item values per VAT rate, in the order the rates first appear. At 27%
    // the net is 2000 + 787 = 2787 and the VAT is 540 + 213 = 753, so the gross is 3540. With 5000
    // at 5%, the grand total is 7787 net, 1003 VAT and 8790 gross.
    const QString expected = crlf({
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
        QStringLiteral("<szamlak xmlns=\"http://schemas.nav.gov.hu/2013/szamla\">"),
        QStringLiteral("<export_datuma>2026-12-13</export_datuma>"),
        QStringLiteral("<export_szla_db>1</export_szla_db>"),
        QStringLiteral("<kezdo_ido>2026-11-05</kezdo_ido>"),
        QStringLiteral("<zaro_ido>2026-11-05</zaro_ido>"),
        QStringLiteral("<kezdo_szla_szam>100</kezdo_szla_szam>"),
        QStringLiteral("<zaro_szla_szam>100</zaro_szla_szam>"),
        QStringLiteral("<szamla>"),
        QStringLiteral("<fejlec>"),
        QStringLiteral("<szlasorszam>100</szlasorszam>"),
        QStringLiteral("<szlatipus>1</szlatipus>"),
        QStringLiteral("<szladatum>2026-11-05</szladatum>"),
        QStringLiteral("<teljdatum>2026-11-05</teljdatum>"),
        QStringLiteral("</fejlec>"),
        QStringLiteral("<szamlakibocsato>"),
        QStringLiteral("<adoszam>12345678-2-03</adoszam>"),
        QStringLiteral("<nev>Tarvo Kábel Kft.</nev>"),
        QStringLiteral("<cim>"),
        QStringLiteral("<iranyitoszam>7100</iranyitoszam>"),
        QStringLiteral("<telepules>Szekszárd</telepules>"),
        QStringLiteral("<kozterulet_neve>Béla király</kozterulet_neve>"),
        QStringLiteral("<kozterulet_jellege>utca</kozterulet_jellege>"),
        QStringLiteral("<hazszam>5</hazszam>"),
        QStringLiteral("</cim>"),
        QStringLiteral("</szamlakibocsato>"),
        QStringLiteral("<vevo>"),
        QStringLiteral("<adoszam>87654321-1-17</adoszam>"),
        QStringLiteral("<nev>Kovács &amp; Fia Bt.</nev>"),
        QStringLiteral("<cim>"),
        QStringLiteral("<iranyitoszam>7100</iranyitoszam>"),
        QStringLiteral("<telepules>Szekszárd</telepules>"),
        QStringLiteral("<kozterulet_neve>Széchenyi</kozterulet_neve>"),
        QStringLiteral("<kozterulet_jellege>utca</kozterulet_jellege>"),
        QStringLiteral("<hazszam>12</hazszam>"),
        QStringLiteral("<lepcsohaz>B</lepcsohaz>"),
        QStringLiteral("<ajto>3</ajto>"),
        QStringLiteral("</cim>"),
        QStringLiteral("</vevo>"),
        QStringLiteral("<termek_szolgaltatas_tetelek>"),
        QStringLiteral("<termeknev>Kábel TV &lt;alap&gt;</termeknev>"),
        QStringLiteral("<menny>2.00</menny>"),
        QStringLiteral("<mertekegys>hó</mertekegys>"),
        QStringLiteral("<nettoar>2000.00</nettoar>"),
        QStringLiteral("<nettoegysar>1000.00</nettoegysar>"),
        QStringLiteral("<adokulcs>27</adokulcs>"),
        QStringLiteral("<adoertek>540.00</adoertek>"),
        QStringLiteral("<bruttoar>2540.00</bruttoar>"),
        QStringLiteral("</termek_szolgaltatas_tetelek>"),
        QStringLiteral("<termek_szolgaltatas_tetelek>"),
        QStringLiteral("<termeknev>Internet 100M</termeknev>"),
        QStringLiteral("<menny>1.00</menny>"),
        QStringLiteral("<mertekegys>hó</mertekegys>"),
        QStringLiteral("<nettoar>5000.00</nettoar>"),
        QStringLiteral("<nettoegysar>5000.00</nettoegysar>"),
        QStringLiteral("<adokulcs>5</adokulcs>"),
        QStringLiteral("<adoertek>250.00</adoertek>"),
        QStringLiteral("<bruttoar>5250.00</bruttoar>"),
        QStringLiteral("</termek_szolgaltatas_tetelek>"),
        QStringLiteral("<termek_szolgaltatas_tetelek>"),
        QStringLiteral("<termeknev>Telefon</termeknev>"),
        QStringLiteral("<menny>100.00</menny>"),
        QStringLiteral("<mertekegys>perc</mertekegys>"),
        QStringLiteral("<nettoar>787.00</nettoar>"),
        QStringLiteral("<nettoegysar>7.87</nettoegysar>"),
        QStringLiteral("<adokulcs>27</adokulcs>"),
        QStringLiteral("<adoertek>213.00</adoertek>"),
        QStringLiteral("<bruttoar>1000.00</bruttoar>"),
        QStringLiteral("</termek_szolgaltatas_tetelek>"),
        QStringLiteral("<zaradekok/>"),
        QStringLiteral("<nem_kotelezo>"),
        QStringLiteral("<fiz_hatarido>2026-11-20</fiz_hatarido>"),
        QStringLiteral("<fiz_mod>CSEKK</fiz_mod>"),
        QStringLiteral("<penznem>Forint</penznem>"),
        QStringLiteral("<kibocsato_bankszla>11732002-20000000</kibocsato_bankszla>"),
        QStringLiteral("</nem_kotelezo>"),
        QStringLiteral("<osszesites>"),
        QStringLiteral("<afarovat>"),
        QStringLiteral("<nettoar>2787.00</nettoar>"),
        QStringLiteral("<adokulcs>27</adokulcs>"),
        QStringLiteral("<adoertek>753.00</adoertek>"),
        QStringLiteral("<bruttoar>3540.00</bruttoar>"),
        QStringLiteral("</afarovat>"),
        QStringLiteral("<afarovat>"),
        QStringLiteral("<nettoar>5000.00</nettoar>"),
        QStringLiteral("<adokulcs>5</adokulcs>"),
        QStringLiteral("<adoertek>250.00</adoertek>"),
        QStringLiteral("<bruttoar>5250.00</bruttoar>"),
        QStringLiteral("</afarovat>"),
        QStringLiteral("<vegosszeg>"),
        QStringLiteral("<nettoarossz>7787.00</nettoarossz>"),
        QStringLiteral("<afaertekossz>1003.00</afaertekossz>"),
        QStringLiteral("<bruttoarossz>8790.00</bruttoarossz>"),
        QStringLiteral("</vegosszeg>"),
        QStringLiteral("</osszesites>"),
        QStringLiteral("</szamla>"),
        QStringLiteral("</szamlak>"),
    });
    EXPECT_EQ(QString::fromUtf8(*bytes), expected);
    EXPECT_EQ(*bytes, expected.toUtf8());  // UTF-8, no byte-order mark
    // No blank lines, and every LF is part of a CR LF.
    EXPECT_FALSE(bytes->contains("\n\n"));
    EXPECT_EQ(bytes->count("\n"), bytes->count("\r\n"));
    EXPECT_TRUE(outcome_.notes.isEmpty()) << outcome_.notes.join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo(outcome_.path).fileName(), QStringLiteral("Szamla_20261213_093000.xml"));
    EXPECT_EQ(filesInOut(), QStringList{QStringLiteral("Szamla_20261213_093000.xml")});
    // An empty result means the schema check reported nothing for the written file.
    EXPECT_EQ(schemaErrors(), QString());
}

// Credit notes are modifying invoices naming the credited one; a cancelled
// invoice keeps type 1. Both ledger tables are read, archived invoices with
// their own items, and the order is numeric across them.
TEST_F(AuditTest, CreditNotesCancelledAndArchivedInvoicesInNumberOrder) {
    // Only the archived invoice names a table, so the others go to the current table. The order
    // checked below crosses the two tables.
    Invoice archived;
    archived.table = QStringLiteral("invoices_archive");
    archived.biz = QStringLiteral("9");
    archived.lines = {Line{QStringLiteral("Régi csomag"), QStringLiteral("1"),
                           QStringLiteral("2540"), QStringLiteral("27"), QStringLiteral("hó")}};
    add(archived);
    Invoice original;
    original.biz = QStringLiteral("10");
    // Marked cancelled, yet it still exports as type 1 with no modosito_szla element.
    original.storno = QStringLiteral("F");
    add(original);
    Invoice credit;
    credit.biz = QStringLiteral("11");
    credit.tipus = QStringLiteral("JOVAIR");
    credit.megj = QStringLiteral("10 sz. számla jóváírása");
    credit.lines = {Line{QStringLiteral("Kábel TV alapcsomag"), QStringLiteral("-1"),
                         QStringLiteral("1270"), QStringLiteral("27"), QStringLiteral("hó")}};
    add(credit);

    const auto bytes = run(november());
    ASSERT_TRUE(bytes) << bytes.error().message.toStdString();
    const QString file = QString::fromUtf8(*bytes);
    // The header's first and last numbers span both tables: 9 from the archive and 11 from the
    // current table.
    EXPECT_EQ(all(file, QStringLiteral("szlasorszam")), (QStringList{"9", "10", "11"}));
    EXPECT_EQ(all(file, QStringLiteral("szlatipus")), (QStringList{"1", "1", "3"}));
    EXPECT_EQ(all(file, QStringLiteral("kezdo_szla_szam")), QStringList{"9"});
    EXPECT_EQ(all(file, QStringLiteral("zaro_szla_szam")), QStringList{"11"});
    // The invoices without lines of their own carry the fixture's default line worth 1270 gross.
    // The credit note's quantity of −1 makes its total −1270.00.
    EXPECT_EQ(all(file, QStringLiteral("bruttoarossz")),
              (QStringList{"2540.00", "1270.00", "-1270.00"}));
    // The credit note names the invoice it credits, 10, taken from the remark's leading digits.
    // The modosito_szla element sits between the last item and zaradekok.
    EXPECT_TRUE(invoiceElement(file, 2).contains(
        QStringLiteral("</termek_szolgaltatas_tetelek>\r\n<modosito_szla>\r\n<eredeti_sorszam>10</"
                       "eredeti_sorszam>\r\n"
                       "</modosito_szla>\r\n<zaradekok/>\r\n")));
    EXPECT_FALSE(invoiceElement(file, 1).contains(QStringLiteral("modosito_szla")));
    EXPECT_EQ(all(invoiceElement(file, 0), QStringLiteral("termeknev")),
              QStringList{"Régi csomag"});
    EXPECT_EQ(schemaErrors(), QString());
}

// Items come from the table their invoice came from, even while the current
// table holds no invoice at all; an archived number that is also current is
// read once, from the current table.
TEST_F(AuditTest, ArchivedInvoicesKeepTheirItemsWhileTheCurrentTableIsEmpty) {
    // A is 2 x 1270 @27, a net of 2000; B is 1 x 105 @5, a net of 100. The totals are therefore
    // 2100 net and 2540 + 105 = 2645 gross.
    Invoice a;
    a.table = QStringLiteral("invoices_archive");
    a.biz = QStringLiteral("500");
    a.datum = QDate(2017, 3, 1);
    a.lines = {Line{QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("1270"),
                    QStringLiteral("27"), QStringLiteral("hó")},
               Line{QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("105"),
                    QStringLiteral("5"), QStringLiteral("db")}};
    add(a);
    const auto bytes = run(byDate(QDate(2017, 1, 1), QDate(2017, 12, 31)));
    ASSERT_TRUE(bytes) << bytes.error().message.toStdString();
    const QString file = QString::fromUtf8(*bytes);
    EXPECT_EQ(all(file, QStringLiteral("termeknev")), (QStringList{"A", "B"}));
    EXPECT_EQ(all(file, QStringLiteral("nettoarossz")), QStringList{"2100.00"});
    EXPECT_EQ(all(file, QStringLiteral("bruttoarossz")), QStringList{"2645.00"});
    EXPECT_EQ(schemaErrors(), QString());

    // The same number and date now also exist in the current table. The export must list it once,
    // with the current table's item C only.
    Invoice twice;
    twice.biz = QStringLiteral("500");
    twice.datum = QDate(2017, 3, 1);
    twice.lines = {Line{QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("100"),
                        QStringLiteral("0"), QStringLiteral("db")}};
    add(twice);
    clock_.set(QDateTime(QDate(2026, 12, 13), QTime(9, 31, 0)));
    const auto again = run(byDate(QDate(2017, 1, 1), QDate(2017, 12, 31)));
    ASSERT_TRUE(again);
    EXPECT_EQ(all(QString::fromUtf8(*again), QStringLiteral("termeknev")), QStringList{"C"});
    EXPECT_EQ(all(QString::fromUtf8(*again), QStringLiteral("export_szla_db")), QStringList{"1"});
}

// An invoice whose subscriber or street is gone is still exported, with the
// street it was issued to.
TEST_F(AuditTest, MissingSubscriberOrStreetTakesTheStreetFromTheInvoice) {
    // Subscriber 7 points to street id 99, which no rows seeded here create. Invoice 1 points to
    // subscriber 42, which none create either.
    ASSERT_TRUE(
        db().query(u"INSERT INTO subs (id, name, street_id) VALUES (7, 'Utca nélkül', 99)"));
    subscriberInStreet(8, 4, QStringLiteral("Petőfi"), QStringLiteral("tér"));
    Invoice noSub;
    noSub.biz = QStringLiteral("1");
    noSub.subId = 42;
    Invoice noStreet;
    noStreet.biz = QStringLiteral("2");
    noStreet.subId = 7;
    noStreet.kozteruletNeve = QStringLiteral("Kossuth");
    noStreet.kozteruletTipusa = QString();
    Invoice both;
    both.biz = QStringLiteral("3");
    both.subId = 8;
    add(noSub);
    add(noStreet);
    add(both);
    const auto bytes = run(november());
    ASSERT_TRUE(bytes) << bytes.error().message.toStdString();
    const QString file = QString::fromUtf8(*bytes);
    EXPECT_EQ(all(file, QStringLiteral("szlasorszam")), (QStringList{"1", "2", "3"}));
    // The issuer's street comes first in every invoice.
    EXPECT_EQ(
        all(file, QStringLiteral("kozterulet_neve")),
        (QStringList{"Béla király", "Rákóczi", "Béla király", "Kossuth", "Béla király", "Petőfi"}));
    EXPECT_EQ(all(file, QStringLiteral("kozterulet_jellege")),
              (QStringList{"utca", "út", "utca", ".", "utca", "tér"}));
    EXPECT_EQ(schemaErrors(), QString());
}

// With no matching invoice the file holds the header as the original wrote
// it: count 0, the chosen dates, numbers "0". The schema wants at least one
// invoice, so this file is only well-formed.
TEST_F(AuditTest, EmptyResultWritesTheHeaderOnly) {
    // Dated 31 October, outside the November filter, so nothing matches.
    Invoice other;
    other.biz = QStringLiteral("1");
    other.datum = QDate(2026, 10, 31);
    add(other);
    const auto bytes = run(november());
    ASSERT_TRUE(bytes) << bytes.error().message.toStdString();
    // With no invoices, the header still holds the filter's own dates, a count of 0 and first and
    // last numbers of "0".
    EXPECT_EQ(
        QString::fromUtf8(*bytes),
        crlf({QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
              QStringLiteral("<szamlak xmlns=\"http://schemas.nav.gov.hu/2013/szamla\">"),
              QStringLiteral("<export_datuma>2026-12-13</export_datuma>"),
              QStringLiteral("<export_szla_db>0</export_szla_db>"),
              QStringLiteral("<kezdo_ido>2026-11-01</kezdo_ido>"),
              QStringLiteral("<zaro_ido>2026-11-30</zaro_ido>"),
              QStringLiteral("<kezdo_szla_szam>0</kezdo_szla_szam>"),
              QStringLiteral("<zaro_szla_szam>0</zaro_szla_szam>"), QStringLiteral("</szamlak>")}));
    // xmllint with --noout returns 0 when the file is well-formed. No schema is given here,
    // because the schema needs at least one invoice.
    EXPECT_EQ(
        QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), outcome_.path}),
        0);
}

// Numbers are compared as numbers, and nothing dated before 2016 is ever
// exported, whatever the filter.
TEST_F(AuditTest, NumberRangeIsNumericAndTheFloorDateHolds) {
    // With the range 7..12, a numeric comparison keeps 9, 10 and 11 and leaves out 100.
    for (const char* biz : {"9", "10", "100", "11"}) {
        Invoice i;
        i.biz = QString::fromLatin1(biz);
        add(i);
    }
    Invoice old;
    old.biz = QStringLiteral("8");
    // 8 and 7 are inside the number range but dated before 2016, so the floor date keeps them out
    // of both runs.
    old.datum = QDate(2015, 12, 31);
    add(old);
    Invoice oldArchived = old;
    oldArchived.table = QStringLiteral("invoices_archive");
    oldArchived.biz = QStringLiteral("7");
    add(oldArchived);
    // A carried balance's number is not a number: it matches no range and
    // fails nothing.
    ASSERT_TRUE(
        db().query(u"INSERT INTO invoices_archive (biz, datum, db, ft, jel, tipus) "
                   "VALUES ('Z2025-7', '2026-11-05', 1, 100, 'Z', 'ZARAS')"));
    ASSERT_TRUE(
        db().query(u"INSERT INTO invoices (biz, datum, db, ft, afa, jel, tipus) "
                   "VALUES ('12a', '2026-11-05', 1, 100, 27, 'S', 'SZAMLA')"));

    auto bytes = run(byNumber(7, 12));
    ASSERT_TRUE(bytes) << bytes.error().message.toStdString();
    EXPECT_EQ(all(QString::fromUtf8(*bytes), QStringLiteral("szlasorszam")),
              (QStringList{"9", "10", "11"}));
    EXPECT_EQ(schemaErrors(), QString());

    clock_.set(QDateTime(QDate(2026, 12, 13), QTime(9, 31, 0)));
    // The date filter starts in 2015, yet the 2015 invoices still stay out. "12a" is included and
    // sorts ahead of the numeric numbers.
    bytes = run(byDate(QDate(2015, 1, 1), QDate(2026, 12, 31)));
    ASSERT_TRUE(bytes);
    // By date the malformed number is exported too, ahead of the numbers.
    EXPECT_EQ(all(QString::fromUtf8(*bytes), QStringLiteral("szlasorszam")),
              (QStringList{"12a", "9", "10", "11", "100"}));
}

// Reading in chunks changes nothing in the file: the chunk boundary falls
// between the tables and between equal-length numbers.
TEST_F(AuditTest, ChunkedReadingWritesTheSameDocument) {
    int n = 0;
    for (const char* biz : {"3", "20", "1", "4", "100", "2", "21"}) {
        Invoice i;
        i.biz = QString::fromLatin1(biz);
        // Even positions go to the archive and odd ones to the current table: 3, 1, 100 and 21 in
        // the archive, 20, 4 and 2 in the current table.
        i.table = (n++ % 2 == 0) ? QStringLiteral("invoices_archive") : QStringLiteral("invoices");
        i.lines = {Line{QStringLiteral("T") + i.biz, QStringLiteral("1"), QStringLiteral("127"),
                        QStringLiteral("27"), QStringLiteral("db")},
                   Line{QStringLiteral("U") + i.biz, QStringLiteral("2"), QStringLiteral("105"),
                        QStringLiteral("5"), QStringLiteral("db")}};
        add(i);
    }
    const auto whole = run(november());
    ASSERT_TRUE(whole);
    clock_.set(QDateTime(QDate(2026, 12, 13), QTime(9, 31, 0)));
    // The second argument is the chunk size. Both runs share the export date, so only their file
    // names differ and the bytes must match exactly.
    const auto chunked = run(november(), 2);
    ASSERT_TRUE(chunked);
    EXPECT_EQ(*chunked, *whole);
    const QString file = QString::fromUtf8(*chunked);
    EXPECT_EQ(all(file, QStringLiteral("szlasorszam")),
              (QStringList{"1", "2", "3", "4", "20", "21", "100"}));
    // The fifth invoice in numeric order is 20, whose two items must stay with it.
    EXPECT_EQ(all(invoiceElement(file, 4), QStringLiteral("termeknev")),
              (QStringList{"T20", "U20"}));
    EXPECT_EQ(schemaErrors(), QString());
}

// What the schema cannot take as stored: long texts (a product name may
// hold 200) cut, a bad buyer tax
// number and an empty house number left out, an empty unit or street given
// the default; each listed with its invoice. A wrong postcode or an empty
// name is only reported.
TEST_F(AuditTest, DataTheSchemaCannotTakeIsMendedOrReported) {
    Invoice mended;
    mended.biz = QStringLiteral("1");
    // A name of exactly 100 characters is kept whole, with no note.
    mended.nev = QString(100, QChar(u'Á'));  // the column's width: whole
    // "1234" has 4 characters, outside 8–20, so the buyer's tax number is left out and reported.
    mended.adoszam = QStringLiteral("1234");
    mended.hazszam = QString();
    mended.kozteruletNeve = QString();
    // A 101-character product name is cut to 100. The empty unit becomes ".".
    mended.lines = {Line{QString(101, QChar(u'x')), QStringLiteral("1"), QStringLiteral("100"),
                         QStringLiteral("27"), QString()}};
    add(mended);
    const auto bytes = run(november());
    ASSERT_TRUE(bytes);
    const QString file = QString::fromUtf8(*bytes);
    EXPECT_EQ(schemaErrors(), QString());
    EXPECT_TRUE(file.contains(QStringLiteral("<nev>") + QString(100, QChar(u'Á')) +
                              QStringLiteral("</nev>")));
    EXPECT_TRUE(file.contains(QStringLiteral("<termeknev>") + QString(100, QChar(u'x')) +
                              QStringLiteral("</termeknev>")));
    EXPECT_TRUE(file.contains(QStringLiteral("<mertekegys>.</mertekegys>")));
    EXPECT_EQ(all(invoiceElement(file, 0), QStringLiteral("hazszam")),
              QStringList{"5"});  // the issuer's only
    EXPECT_EQ(all(invoiceElement(file, 0), QStringLiteral("adoszam")),
              QStringList{"12345678-2-03"});
    // The notes follow a fixed order: tax number, street, product name, unit. Each is prefixed
    // with the invoice number.
    EXPECT_EQ(
        outcome_.notes,
        (QStringList{QStringLiteral("1: a vevő adószáma (1234) nem 8–20 karakteres, kimaradt"),
                     QStringLiteral("1: üres a közterület neve, \".\" került a helyére"),
                     QStringLiteral("1: a termék neve 100 karakternél hosszabb, levágva"),
                     QStringLiteral("1: üres egy tétel mértékegysége, \".\" került a helyére")}));

    Invoice reported;
    reported.biz = QStringLiteral("2");
    // A 2-character postcode and an empty name are only reported, so the file fails the schema
    // check below.
    reported.irsz = QStringLiteral("71");
    reported.nev = QString();
    add(reported);
    clock_.set(QDateTime(QDate(2026, 12, 13), QTime(9, 31, 0)));
    ASSERT_TRUE(run(byNumber(2, 2)));
    EXPECT_EQ(outcome_.notes,
              (QStringList{QStringLiteral("2: üres a vevő neve"),
                           QStringLiteral("2: az irányítószám (71) nem 4–10 karakteres")}));
    EXPECT_NE(schemaErrors(), QString());
    // The success message is a heading, the native path, a blank line, then the notes joined by
    // newlines.
    const QString message = audit::successMessage(outcome_);
    EXPECT_TRUE(message.startsWith(
        QStringLiteral(
            "Az adóhatósági ellenőrzési adatszolgáltatás XML file-ja exportálva lett! \n") +
        QDir::toNativeSeparators(outcome_.path) + QStringLiteral("\n\n")));
    EXPECT_TRUE(message.endsWith(
        QStringLiteral("2: üres a vevő neve\n2: az irányítószám (71) nem 4–10 karakteres")));
}

// The seat missing from the installation keys falls back to the default
// address; the company's name and tax number are the company data.
TEST_F(AuditTest, SeatDefaultsWhenTheInstallationKeysAreMissing) {
    // Removes every installation key whose name starts with "Szekhely", so the seat falls back to
    // the fixed default address.
    ASSERT_TRUE(db().query(u"DELETE FROM rendszer WHERE Azonositonev LIKE 'Szekhely%'"));
    const audit::Issuer issuer = audit::loadIssuer(db(), session::CompanyData{});
    EXPECT_EQ(issuer.name, QStringLiteral("Tarvo Kábel Kft."));
    EXPECT_EQ(issuer.taxNumber, QStringLiteral("12345678-2-03"));
    EXPECT_EQ(QStringList({issuer.postcode, issuer.town, issuer.street, issuer.houseNumber}),
              (QStringList{"6000", "Kecskemét", "Fő", "1."}));
}

// A folder that cannot take the file leaves nothing behind and reports why.
TEST_F(AuditTest, UnwritableFolderLeavesNoFile) {
    Invoice i;
    i.biz = QStringLiteral("1");
    add(i);
    // A plain file sits where the target folder is expected, so no file can be created inside it.
    QFile plain(out_.filePath(QStringLiteral("nem-mappa")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const audit::Issuer issuer = audit::loadIssuer(db(), session::CompanyData{});
    core::NoProgress progress;
    bool started = false;
    // The callback must never fire when the file cannot be created.
    const auto r = audit::exportInvoices(db(), issuer, november(), plain.fileName(), clock_,
                                         progress, [&](const QString&) { started = true; });
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message.startsWith(QStringLiteral("Nem hozható létre az XML file: ")))
        << r.error().message.toStdString();
    EXPECT_FALSE(started);
    // Only the blocking plain file remains in the output folder.
    EXPECT_EQ(filesInOut(), QStringList{QStringLiteral("nem-mappa")});
}

// A failed read on the way leaves no file either.
TEST_F(AuditTest, AFailedReadRemovesTheFile) {
    Invoice i;
    i.biz = QStringLiteral("1");
    add(i);
    // Dropping a column that the item read needs makes the export fail part-way. Any file already
    // started must then be removed.
    ASSERT_TRUE(db().query(u"ALTER TABLE invoices DROP COLUMN me"));
    const auto r = run(november());
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message.startsWith(QStringLiteral("Adóhatósági export, ")))
        << r.error().message.toStdString();
    EXPECT_TRUE(filesInOut().isEmpty()) << filesInOut().join(u',').toStdString();
}
