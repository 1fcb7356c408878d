/*
 * Tests contract generation from .odt and .docx templates. It covers placeholder merging inside
 * single XML parts, template format detection by extension, expiry date presets and the
 * placeholder values computed from contract data. It also reads that data from a seeded database
 * and runs the whole makeContract flow, which copies a template from the Dokumentumok folder into
 * Szerzodesek with placeholders filled. visibleText flattens merged XML into readable text, so
 * expectations do not depend on how runs and spans were split. The Contracts fixture seeds the
 * database, fixes the clock and always merges for subscriber 12 through its make helper.
 */
#include "contracts/contract_data.h"
#include "contracts/template_files.h"
#include "contracts/template_merge.h"
#include "support/database_test.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <pugixml.hpp>

using namespace tarvo;
using namespace tarvo::contracts;
using namespace Qt::StringLiterals;

namespace {

// The text a reader sees in an XML part: paragraphs on lines of their own,
// breaks as "|", tabs and spaces as "_".
QString visibleText(const QByteArray& xml) {
    pugi::xml_document doc;
    // parse_ws_pcdata keeps whitespace-only text nodes, so spaces standing alone between runs
    // still show in the result.
    if (!doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()),
                         pugi::parse_default | pugi::parse_ws_pcdata)) {
        // An unparsable part becomes a marker string, so the failing comparison shows a readable
        // value.
        return u"<hibás XML>"_s;
    }
    QString out;
    // The word flag limits text to w:t children in .docx parts, so other text nodes there are
    // ignored. In OpenDocument parts every text node counts.
    std::function<void(pugi::xml_node, bool)> walk = [&](pugi::xml_node n, bool word) {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            const std::string_view name = c.name();
            if (c.type() == pugi::node_pcdata && (!word || std::string_view(n.name()) == "w:t")) {
                out += QString::fromUtf8(c.value());
            } else if (name == "w:br" || name == "text:line-break") {
                out += u'|';
            } else if (name == "w:tab" || name == "text:s" || name == "text:tab") {
                out += u'_';
            } else {
                walk(c, word);
                // The newline is appended after the children have been walked, so it ends the
                // paragraph's own text.
                if (name == "w:p" || name == "text:p" || name == "text:h") {
                    out += u'\n';
                }
            }
        }
    };
    // The .docx mode is chosen by the raw bytes containing a document or header root name.
    walk(doc, xml.contains("w:document") || xml.contains("w:hdr"));
    return out;
}

// The [FNEV] value holds XML special characters to test escaping, and [SZCIM] ends in a newline to
// test conversion into a line break.
const Replacements kValues{{u"[FID]"_s, u"000012"_s},
                           {u"[FNEV]"_s, u"Kovács & Társa <Kft>"_s},
                           {u"[SZCIM]"_s, u"Kecskemét, Fő utca 7\n"_s}};

TEST(TemplateMerge, PlaceholdersAcrossRunsAllOccurrencesEscapedAndBroken) {
    struct Case {
        TemplateKind kind;
        QString body;
        QString text;
    };
    // Each case is a template body, its format and the visible text expected after the merge.
    const QList<Case> cases{
        // Split over a span and over runs with their own formatting.
        {TemplateKind::OpenDocument, u"<text:p>Az [F<text:span>I</text:span>D] ügyfél</text:p>"_s,
         u"Az 000012 ügyfél\n"_s},
        {TemplateKind::WordXml,
         u"<w:p><w:r><w:t>Az [F</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>ID</w:t></w:r><w:r><w:t>] ügyfél</w:t></w:r></w:p>"_s,
         u"Az 000012 ügyfél\n"_s},
        // Every occurrence, in one paragraph and in the next.
        {TemplateKind::OpenDocument, u"<text:p>[FID]/[FID]</text:p><text:h>[FID]</text:h>"_s,
         u"000012/000012\n000012\n"_s},
        {TemplateKind::WordXml, u"<w:p><w:r><w:t>[FID][FID]</w:t></w:r></w:p>"_s,
         u"000012000012\n"_s},
        // A name that is not XML stays text.
        {TemplateKind::OpenDocument, u"<text:p>[FNEV]</text:p>"_s, u"Kovács & Társa <Kft>\n"_s},
        {TemplateKind::WordXml, u"<w:p><w:r><w:t>[FNEV]</w:t></w:r></w:p>"_s,
         u"Kovács & Társa <Kft>\n"_s},
        // The line break at the end of the service address.
        {TemplateKind::OpenDocument, u"<text:p>[SZCIM]vége</text:p>"_s,
         u"Kecskemét, Fő utca 7|vége\n"_s},
        {TemplateKind::WordXml, u"<w:p><w:r><w:t>[SZCIM]</w:t><w:t>vége</w:t></w:r></w:p>"_s,
         u"Kecskemét, Fő utca 7|vége\n"_s},
        // A space element or a tab between the parts is no placeholder.
        {TemplateKind::OpenDocument, u"<text:p>[F<text:s/>ID]</text:p>"_s, u"[F_ID]\n"_s},
        {TemplateKind::WordXml, u"<w:p><w:r><w:t>[F</w:t><w:tab/><w:t>ID]</w:t></w:r></w:p>"_s,
         u"[F_ID]\n"_s},
        // Nothing to replace: the text as it was.
        {TemplateKind::OpenDocument, u"<text:p>[ISMERETLEN] marad</text:p>"_s,
         u"[ISMERETLEN] marad\n"_s},
    };
    for (const Case& c : cases) {
        // OpenDocument bodies are wrapped as content.xml, and .docx bodies as a document part
        // inside w:body.
        const QByteArray xml =
            c.kind == TemplateKind::OpenDocument
                ? test::odtContent(c.body)
                : test::wordPart("document", u"<w:body>"_s + c.body + u"</w:body>"_s);
        const auto merged = mergePart(xml, c.kind, kValues);
        // mergePart returns an empty or failed result when it cannot produce XML.
        ASSERT_TRUE(merged) << c.body.toStdString();
        EXPECT_EQ(visibleText(*merged), c.text) << c.body.toStdString();
    }
    const auto escaped = mergePart(test::odtContent(u"<text:p>[FNEV]</text:p>"_s),
                                   TemplateKind::OpenDocument, kValues);
    // On the raw bytes the value must appear entity-escaped, even though visibleText shows it
    // plain.
    EXPECT_TRUE(escaped->contains("Kovács &amp; Társa &lt;Kft&gt;"));
    // Word drops leading and trailing blanks of a text unless told to keep them.
    const auto word = mergePart(
        test::wordPart("document", u"<w:body><w:p><w:r><w:t>[FID]</w:t></w:r></w:p></w:body>"_s),
        TemplateKind::WordXml, {{u"[FID]"_s, u" 12 "_s}});
    // A value with leading or trailing spaces gets xml:space="preserve" on its w:t.
    EXPECT_TRUE(word->contains("<w:t xml:space=\"preserve\"> 12 </w:t>"));
    // Unclosed XML makes the merge fail instead of producing output.
    EXPECT_FALSE(mergePart("<nem zárt", TemplateKind::OpenDocument, kValues));
}

TEST(TemplateMerge, KindsByName) {
    // Extensions match regardless of case, so an upper-case .OTT template is still OpenDocument.
    EXPECT_EQ(templateKind(u"/d/szerzodes.odt"_s), TemplateKind::OpenDocument);
    EXPECT_EQ(templateKind(u"/d/SABLON.OTT"_s), TemplateKind::OpenDocument);
    EXPECT_EQ(templateKind(u"/d/hűség.docx"_s), TemplateKind::WordXml);
    for (const QString& name : {u"/d/régi.doc"_s, u"/d/lap.pdf"_s, u"/d/nincs"_s}) {
        const auto kind = templateKind(name);
        ASSERT_FALSE(kind) << name.toStdString();
        // The refusal names only the file name, never the folder.
        EXPECT_EQ(kind.error().message,
                  u"A(z) "_s + QFileInfo(name).fileName() +
                      u" sablon formátuma nem használható. Kérem .odt vagy .docx formátumú "
                      u"sablont válasszon!"_s);
    }
}

TEST(ContractDates, ExpiryPresets) {
    // An end on the last day of its month moves one year on, clamped. So a 28 February end stays
    // on the 28th in a leap year, and a 29 February end becomes the 28th. Any other end moves to
    // the last day of that month a year later: mid-January becomes 31 January.
    const QList<QPair<QDate, QDate>> afterLoyalty{
        {QDate(2025, 4, 30), QDate(2026, 4, 30)}, {QDate(2023, 2, 28), QDate(2024, 2, 28)},
        {QDate(2024, 2, 10), QDate(2025, 2, 28)}, {QDate(2024, 2, 29), QDate(2025, 2, 28)},
        {QDate(2025, 1, 15), QDate(2026, 1, 31)}, {QDate(2024, 12, 31), QDate(2025, 12, 31)}};
    for (const auto& [end, expiry] : afterLoyalty) {
        EXPECT_EQ(expiryAfterLoyalty(end), expiry) << end.toString(Qt::ISODate).toStdString();
    }
    // defaultExpiry is the last day of the same month two years later, so a 1 February start ends
    // on 29 February in a leap year.
    EXPECT_EQ(defaultExpiry(QDate(2026, 12, 13)), QDate(2028, 12, 31));
    EXPECT_EQ(defaultExpiry(QDate(2024, 2, 29)), QDate(2026, 2, 28));
    EXPECT_EQ(defaultExpiry(QDate(2026, 2, 1)), QDate(2028, 2, 29));
}

TEST(ContractValues, PhoneBookAndDatesAroundMonthEnds) {
    // Built by hand, without the database. There is no birth date, and the two phone book entries
    // are a domestic and a foreign number.
    ContractData d;
    d.subscriberId = 7;
    d.phoneBook = {{u"76/123-456"_s, u"+3676123456"_s}, {u"+49 30 1234"_s, u"+49301234"_s}};
    d.birthPlace = u"Szeged"_s;
    const auto value = [](const Replacements& r, const QString& key) {
        for (const auto& [k, v] : r) {
            if (k == key) {
                return v;
            }
        }
        return u"<nincs>"_s;
    };
    Replacements r = placeholderValues(d, {}, QDate(2026, 1, 25));
    // Each number is followed by "; ", including the last. For the domestic entry the first form
    // appears, for the foreign one the second.
    EXPECT_EQ(value(r, u"[FTEL]"_s), u"76/123-456; +49301234; "_s);
    // Without a birth date [SZULI] is empty, and the combined field has only the place, with no
    // comma.
    EXPECT_EQ(value(r, u"[SZULI]"_s), u""_s);
    EXPECT_EQ(value(r, u"[SZULHELY_SZULIDO]"_s), u"Szeged"_s);
    EXPECT_EQ(value(r, u"[FID]"_s), u"000007"_s);
    // [HATARIDO] is today plus 31 days: 25 January gives 25 February.
    EXPECT_EQ(value(r, u"[HATARIDO]"_s), u"2026.02.25."_s);
    EXPECT_EQ(value(r, u"[HOVEGE]"_s), u"2026.02.28."_s);  // 25 Jan + 8 days is in February
    // With no current package the two promotion keys are left out of the list entirely, not set to
    // empty strings.
    EXPECT_EQ(value(r, u"[MEGLEVO_CSOMAG]"_s), u"<nincs>"_s);
    EXPECT_EQ(value(r, u"[SZERZ_LEJAR]"_s), u"<nincs>"_s);
    r = placeholderValues(d, {u"Csomag"_s, QDate(2028, 2, 29)}, QDate(2024, 2, 22));
    // 22 February plus 8 days is 1 March, so the month end is 31 March. The same start plus 31
    // days in a leap year gives 24 March.
    EXPECT_EQ(value(r, u"[HOVEGE]"_s), u"2024.03.31."_s);
    EXPECT_EQ(value(r, u"[HATARIDO]"_s), u"2024.03.24."_s);
    EXPECT_EQ(value(r, u"[SZERZ_LEJAR]"_s), u"2028.02.29."_s);
    EXPECT_EQ(value(r, u"[MEGLEVO_CSOMAG]"_s), u"Csomag"_s);
}

// Subscriber 12 has location 5 in another town and location 6 at its own address, plus three
// phones. Subscriber 13 has mostly empty fields and only a product of group 3.
class Contracts : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        exec(
            u"INSERT INTO cities (id, name, irsz) VALUES (1, 'Kecskemét', '6000'), (2, "
            u"'Lajosmizse', '6050')");
        exec(u"INSERT INTO streets (id, name) VALUES (1, 'Fő utca'), (2, 'Kossuth utca')");
        exec(
            u"INSERT INTO subs (id, name, city_id, street_id, hazszam, hsz, anyanev, szulhely, "
            u"szulido, szigszam,"
            u" adoszam, cegszam, bankszla) VALUES (12, ' Bús Béla ', 1, 1, '7', '7/B', 'Anya "
            u"Anna', 'Kecskemét',"
            u" '1970-05-06', '123456AB', '12345678-1-03', '03-09-111111', '11773016-12345678'),"
            u" (13, 'Üres Ödön', 1, 1, '1', '1', '', '', NULL, '', '', '', '')");
        exec(
            u"INSERT INTO provlocations (id, provname, city_id, street_id, hsz, sub_id) VALUES"
            u" (5, 'Bús Béla', 2, 2, '3', 12), (6, 'Bús Béla', 1, 1, '7/B', 12), (7, 'Üres', 1, 1, "
            u"'1', 13)");
        exec(
            u"INSERT INTO products (id, csoport, nev, itj, ft, nice_name) VALUES"
            u" (1, 1, 'KTV alap', '64.20.30', 3990.40, 'Alap TV'), (2, 2, 'NET 100', '64.20.18', "
            u"5990, 'Net 100'),"
            u" (3, 4, 'TEL', '64.20.16', 1990, 'Telefon'), (4, 1, 'KTV régi', '64.20.30', 2000, "
            u"'Régi TV'),"
            u" (5, 3, 'Más csoport', '64.20.18', 100, 'Más'),"
            u" (8, 8, 'AKCIO2026', '64.20', 0, 'Akciós csomag'), (9, 8, 'AKCIO2025', '64.20', 0, "
            u"'Tavalyi akció')");
        // Rate 1 ended yesterday; rate 6 is of a group outside the contract's.
        exec(
            u"INSERT INTO rates (id, provlocation_id, product_id, sub_id, kezdete, lej, huseg_lej) "
            u"VALUES"
            u" (1, 5, 4, 12, '2020-01-01', '2026-12-12', NULL), (2, 5, 1, 12, '2020-01-01', "
            u"'2050-01-01', NULL),"
            u" (3, 5, 2, 12, '2020-01-01', '2026-12-13', NULL), (4, 6, 3, 12, '2020-01-01', "
            u"'2050-01-01', NULL),"
            u" (6, 7, 5, 13, '2020-01-01', '2050-01-01', NULL)");
        exec(
            u"INSERT INTO phones (id, telszam, sub_id, status) VALUES (1, '76999999', 12, ''),"
            u" (2, '76123456', 12, '1'), (3, '76222222', 12, '1')");
        // The fixed time decides which rates count as current: rate 1 ended the day before, and
        // rate 3 ends on this day.
        clock_.set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    }
    void exec(QStringView statement) {
        const auto r = db().query(statement);
        // Stops the helper with the database's error text when a statement fails.
        ASSERT_TRUE(r.has_value()) << r.error().message.toStdString();
    }
    static QString value(const Replacements& r, const QString& key) {
        for (const auto& [k, v] : r) {
            if (k == key) {
                return v;
            }
        }
        return u"<nincs>"_s;
    }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        // An unreadable file gives empty bytes, so comparisons fail instead of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString documents() {
        // Created on demand; make refuses templates outside this folder.
        QDir(root.path()).mkpath(u"Dokumentumok"_s);
        return root.filePath(u"Dokumentumok"_s);
    }
    QStringList contractFiles() {
        // Hidden files are listed too, so a leftover temporary file would show up.
        return QDir(root.filePath(u"Szerzodesek"_s)).entryList(QDir::Files | QDir::Hidden);
    }
    core::Result<std::optional<QString>> make(const QString& templatePath, qint64 location = 5,
                                              ContractOptions options = {}) {
        // Always for subscriber 12. Location 5 is the default, and 0 means no location.
        return makeContract(db(), nullptr, folders, templatePath,
                            MergeRequest{12, location, options}, prompter(), clock_);
    }

    QTemporaryDir root;
    // Both data roots point at the temporary folder, so Dokumentumok and Szerzodesek are made
    // inside it.
    core::DataRoot folders{root.path(), root.path()};
};

TEST_F(Contracts, EveryPlaceholderFromTheDatabaseInTableOrder) {
    const auto data = readContractData(db(), nullptr, 12, 5, clock_.today());
    ASSERT_TRUE(data) << data.error().message.toStdString();
    const Replacements r = placeholderValues(
        *data, {u"Akciós csomag (Alap TV;)"_s, QDate(2027, 12, 31)}, clock_.today());
    QStringList keys;
    for (const auto& [k, v] : r) {
        keys.append(k + u'=' + v);
    }
    // [FNEV] is trimmed of the stored name's surrounding spaces. [KTV_AR] cuts 3990.40 to 3990.
    // The KTV product is product 1 because rate 1 has expired. Rate 3 ends today and still
    // supplies NET. TEL comes from location 6, so product lookup is not limited to location 5.
    // [SZDAT] is the only date without a trailing dot.
    EXPECT_EQ(keys, (QStringList{u"[FID]=000012"_s,
                                 u"[FNEV]=Bús Béla"_s,
                                 u"[FIZCIM]=6000 Kecskemét, Fő utca 7/B"_s,
                                 u"[FCIM]=6050 Lajosmizse, Kossuth utca 3"_s,
                                 u"[ANEV]=Anya Anna"_s,
                                 u"[SZULH]=Kecskemét"_s,
                                 u"[SZULI]=1970.05.06."_s,
                                 u"[SZULHELY_SZULIDO]=Kecskemét, 1970.05.06."_s,
                                 u"[SZIG]=123456AB"_s,
                                 u"[ADOSZ]=12345678-1-03"_s,
                                 u"[CEGSZ]=03-09-111111"_s,
                                 u"[FTEL]=76/222-222; 76/123-456; 76/999-999; "_s,
                                 u"[FBANK]=11773016-12345678"_s,
                                 u"[SZCIM]=Lajosmizse, Kossuth utca 3\n"_s,
                                 u"[SZDAT]=2026.12.13"_s,
                                 u"[FVAROS]=Kecskemét"_s,
                                 u"[FUTCA]=Fő utca 7/B"_s,
                                 u"[FIRSZAM]=6000"_s,
                                 u"[HATARIDO]=2027.01.13."_s,
                                 u"[HOVEGE]=2026.12.31."_s,
                                 u"[MEGLEVO_CSOMAG]=Akciós csomag (Alap TV;)"_s,
                                 u"[SZERZ_LEJAR]=2027.12.31."_s,
                                 u"[KTV_CSOMAG_NEVE]=Alap TV"_s,
                                 u"[KTV_AR]=3990"_s,
                                 u"[NET_CSOMAG_NEVE]=Net 100"_s,
                                 u"[NET_AR]=5990"_s,
                                 u"[TEL_CSOMAG_NEVE]=Telefon"_s,
                                 u"[TEL_AR]=1990"_s,
                                 u"[TELSZAM]=76123456"_s}));
}

TEST_F(Contracts, MissingProductsAreFilledWithX) {
    // Location 0 reads the payer's contract with no service location.
    const auto data = readContractData(db(), nullptr, 13, 0, clock_.today());
    ASSERT_TRUE(data);
    const Replacements r = placeholderValues(*data, {}, clock_.today());
    // A missing product fills its name with 24 X characters, its price with 5 and the phone number
    // with 8, leaving room in printed forms.
    EXPECT_EQ(value(r, u"[KTV_CSOMAG_NEVE]"_s), QString(24, u'X'));
    EXPECT_EQ(value(r, u"[KTV_AR]"_s), u"XXXXX"_s);
    EXPECT_EQ(value(r, u"[NET_CSOMAG_NEVE]"_s),
              QString(24, u'X'));  // group 3 is not a contract product
    EXPECT_EQ(value(r, u"[TEL_AR]"_s), u"XXXXX"_s);
    EXPECT_EQ(value(r, u"[TELSZAM]"_s), u"XXXXXXXX"_s);
    EXPECT_EQ(value(r, u"[SZULHELY_SZULIDO]"_s), u""_s);
    // The payer's contract without a location: no address rather than its commas.
    EXPECT_EQ(value(r, u"[FCIM]"_s), u""_s);
    EXPECT_EQ(value(r, u"[SZCIM]"_s), u""_s);
    // A location of another subscriber is refused.
    EXPECT_EQ(readContractData(db(), nullptr, 12, 7, clock_.today()).error().message,
              u"Kérem válasszon szolgáltatási helyet!"_s);
}

TEST_F(Contracts, PromotionsByStartDateAndIdAndThePackageDescription) {
    // Rates 20 to 23 are promotions (group 8). Rate 22 starts tomorrow, rate 21 ends today, and
    // rate 23 is at location 6.
    exec(
        u"INSERT INTO rates (id, provlocation_id, product_id, sub_id, kezdete, lej, huseg_lej) "
        u"VALUES"
        u" (20, 5, 8, 12, '2026-06-01', '2050-01-01', '2027-06-30'),"
        u" (21, 5, 9, 12, '2026-01-01', '2026-12-13', '2027-02-28'),"
        u" (22, 5, 8, 12, '2026-12-14', '2050-01-01', NULL),"
        u" (23, 6, 8, 12, '2026-01-01', '2050-01-01', NULL)");
    const auto location = currentPromotions(db(), Scope::Location, 12, 5, clock_.today());
    ASSERT_TRUE(location);
    // Location scope keeps 21 and 20, ordered by start date and then id. Rate 22 is not yet
    // current.
    ASSERT_EQ(location->size(), 2);
    EXPECT_EQ(location->at(0).rateId, 21);
    EXPECT_EQ(location->at(0).name, u"AKCIO2025"_s);
    EXPECT_EQ(location->at(0).loyaltyEnd, QDate(2027, 2, 28));
    EXPECT_EQ(location->at(1).rateId, 20);
    // Payer scope also counts rate 23 at location 6.
    EXPECT_EQ(currentPromotions(db(), Scope::Payer, 12, 0, clock_.today())->size(), 3);
    // The description is the promotion's nice_name, then the current non-promotion products of the
    // scope, each followed by ";". Payer scope adds Telefon from location 6.
    EXPECT_EQ(
        packageDescription(db(), Scope::Location, 12, 5, location->at(0), clock_.today()).value(),
        u"Tavalyi akció (Alap TV;Net 100;)"_s);
    EXPECT_EQ(
        packageDescription(db(), Scope::Payer, 12, 0, location->at(0), clock_.today()).value(),
        u"Tavalyi akció (Alap TV;Net 100;Telefon;)"_s);
}

TEST_F(Contracts, OpenDocumentContractInTheContractsFolder) {
    const QString source = documents() + u"/szerződés.odt"_s;
    ASSERT_TRUE(test::writeOdt(source,
                               u"<text:p>Szám: [F<text:span>ID</text:span>], név: [FNEV]</text:p>"
                               u"<text:p>[SZCIM]Lejár: [SZERZ_LEJAR] [MEGLEVO_CSOMAG]</text:p>"_s,
                               u"<text:p>Lábléc [FID]</text:p>"_s));
    const QByteArray original = bytes(source);
    // Szerzodesek does not exist yet; making a contract creates it.
    EXPECT_FALSE(QDir(root.filePath(u"Szerzodesek"_s)).exists());

    // No current package is given, but the expiry is.
    const auto made = make(source, 5, {std::nullopt, QDate(2028, 12, 31)});
    ASSERT_TRUE(made) << made.error().message.toStdString();
    ASSERT_TRUE(made->has_value());
    // The copy is named by the six-digit subscriber id followed by the template's file name.
    EXPECT_EQ(**made, root.filePath(u"Szerzodesek/000012szerződés.odt"_s));
    EXPECT_EQ(contractFiles(), (QStringList{u"000012szerződés.odt"_s}));
    // The template itself is left byte for byte unchanged.
    EXPECT_EQ(bytes(source), original);
    EXPECT_EQ(
        visibleText(test::readZipPart(**made, u"content.xml"_s)),
        u"Szám: 000012, név: Bús Béla\nLajosmizse, Kossuth utca 3|Lejár: 2028.12.31. [MEGLEVO_CSOMAG]\n"_s);
    // styles.xml, which holds the footer, is merged as well as content.xml.
    EXPECT_EQ(visibleText(test::readZipPart(**made, u"styles.xml"_s)), u"Lábléc 000012\n"_s);
    EXPECT_EQ(test::readZipPart(**made, u"mimetype"_s),
              QByteArray("application/vnd.oasis.opendocument.text"));
    EXPECT_EQ(prompter().waits(),
              (QStringList{u" / >>>>>>> TÜRELEM! Adatok legyűjtése... <<<<<<<"_s}));
    // Two numbers in service and a telephone product: the clerk is told.
    EXPECT_EQ(prompter().messages(), (QStringList{kManyPhoneNumbers}));

    // Again: the existing contract is replaced only after a yes.
    prompter().clear();
    prompter().answer({false});
    const QByteArray first = bytes(**made);
    const auto kept = make(source, 6);
    ASSERT_TRUE(kept);
    // Declining still counts as success, but with no path, and the earlier file is not touched.
    EXPECT_FALSE(kept->has_value());
    EXPECT_EQ(prompter().questions().size(), 1);
    // The question ends with the target file name, CRLF and the overwrite prompt.
    EXPECT_TRUE(prompter().questions().value(0).endsWith(u"000012szerződés.odt\r\nFelülírjam?"_s));
    EXPECT_EQ(bytes(**made), first);
    prompter().answer({true});
    const auto replaced = make(source, 6);
    ASSERT_TRUE(replaced && replaced->has_value());
    // Location 6 is at the subscriber's home address, which shows the file really was rewritten.
    EXPECT_TRUE(visibleText(test::readZipPart(**replaced, u"content.xml"_s))
                    .contains(u"Kecskemét, Fő utca 7/B|"_s));
    // Replacing leaves exactly one file and no temporary copy.
    EXPECT_EQ(contractFiles(), (QStringList{u"000012szerződés.odt"_s}));
}

TEST_F(Contracts, WordContractWithItsHeader) {
    const QString source = documents() + u"/hűség.docx"_s;
    // The [KTV_CSOMAG_NEVE] placeholder is split across two runs, the second in italics. [FNEV]
    // sits in the header part.
    ASSERT_TRUE(test::writeDocx(
        source,
        u"<w:p><w:r><w:t>[KTV_CSOMAG</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>_NEVE] [KTV_AR] Ft</w:t></w:r></w:p>"_s,
        u"<w:p><w:r><w:t>[FNEV] &amp; társa</w:t></w:r></w:p>"_s));
    const auto made = make(source);
    ASSERT_TRUE(made && made->has_value()) << (made ? "" : made.error().message.toStdString());
    EXPECT_EQ(visibleText(test::readZipPart(**made, u"word/document.xml"_s)),
              u"Alap TV 3990 Ft\n"_s);
    EXPECT_EQ(visibleText(test::readZipPart(**made, u"word/header1.xml"_s)),
              u"Bús Béla & társa\n"_s);
    // Parts that hold no text are expected to come through byte for byte.
    EXPECT_EQ(test::readZipPart(**made, u"[Content_Types].xml"_s), QByteArray("<Types/>"));
}

TEST_F(Contracts, RefusalsLeaveNothingBehind) {
    // Outside the documents folder: refused, the template untouched.
    QDir(root.path()).mkpath(u"mas"_s);
    const QString outside = root.filePath(u"mas/szerzodes.odt"_s);
    ASSERT_TRUE(test::writeOdt(outside, u"<text:p>[FID]</text:p>"_s));
    const QByteArray outsideBytes = bytes(outside);
    auto made = make(outside);
    ASSERT_FALSE(made);
    // The refusal shows the required folder with native separators.
    EXPECT_EQ(made.error().message,
              u"A szerződés sablonját a Dokumentumok mappából kell választani: "_s +
                  QDir::toNativeSeparators(root.filePath(u"Dokumentumok"_s)));
    EXPECT_EQ(bytes(outside), outsideBytes);

    // A binary Word document.
    const QString doc = documents() + u"/régi.doc"_s;
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xD0\xCF\x11\xE0 régi formátum");
    f.close();
    // The .doc extension is refused by name before the content is read.
    made = make(doc);
    ASSERT_FALSE(made);
    EXPECT_EQ(
        made.error().message,
        u"A(z) régi.doc sablon formátuma nem használható. Kérem .odt vagy .docx formátumú sablont válasszon!"_s);

    // A damaged template: no contract, no temporary file, the name in the message.
    const QString broken = documents() + u"/hibás.odt"_s;
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("nem zip");
    b.close();
    made = make(broken);
    ASSERT_FALSE(made);
    // A template that is not a zip fails. The message names the target path, nothing is left in
    // Szerzodesek and the template is not modified.
    EXPECT_EQ(made.error().message,
              u"Nem sikerült a szerződést elkészíteni: "_s +
                  QDir::toNativeSeparators(root.filePath(u"Szerzodesek/000012hibás.odt"_s)));
    EXPECT_EQ(contractFiles(), QStringList{});
    EXPECT_EQ(bytes(broken), QByteArray("nem zip"));
}

}  // namespace

namespace {

TEST_F(Contracts, TheShippedDemoTemplateLeavesNoPlaceholder) {
    const QString shipped =
        qEnvironmentVariable("TARVO_SOURCE_DIR") + u"/data/Dokumentumok/Szerzodes_minta.odt"_s;
    const QString source = documents() + u"/Szerzodes_minta.odt"_s;
    ASSERT_TRUE(QFile::copy(shipped, source)) << shipped.toStdString();
    const auto made = make(source, 5, {u"Alap csomag"_s, QDate(2028, 12, 31)});
    ASSERT_TRUE(made && made->has_value());
    const QString text = visibleText(test::readZipPart(**made, u"content.xml"_s)) +
                         visibleText(test::readZipPart(**made, u"styles.xml"_s));
    // No '[' left means every placeholder in the demo template got a value, including those in
    // styles.xml.
    EXPECT_FALSE(text.contains(u'[')) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Előfizető azonosító: 000012\n"_s));
    EXPECT_TRUE(text.contains(u"Szerződés – előfizető: 000012\n"_s));
    EXPECT_TRUE(text.contains(u"Telefon: Telefon, 1990 Ft/hó, telefonszám: 76123456\n"_s));
}

}  // namespace
