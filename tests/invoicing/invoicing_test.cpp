/*
 * Tests the invoicing module against a database prepared by test::InvoicingFixture, which supplies
 * db(), a scripted prompter(), today, rate(), exec(), scalar() and counter(). The collector tests
 * set up rated services and telephone charge rows, then compare the resulting lines through
 * shown(), which flattens each line to a pipe-joined string. The save tests drive SZLAMENT through
 * its checks in order. Before each call they queue yes/no replies with answer(), then read back
 * questions() and seen() and inspect invoiceheaders, invoices and the nf_invoices billed flag. The
 * document tests write invoices with writeInvoice, then cancel, credit, list and print them.
 */
#include "core/formats.h"
#include "fixture.h"
#include "invoicing/collect.h"
#include "invoicing/invoice.h"
#include "ledger/balance.h"
#include "support/test_programs.h"

#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using invoicing::Line;

namespace {

// The twelve shown fields of a line, as the grid shows them.
QString shown(const Line& l) {
    // Fields are joined in a fixed order with '|', so an empty start, end or comment leaves
    // adjacent bars, as in the trailing "N|||" of discount lines. Money goes through toSqlText,
    // which gives two decimals such as 3000.00.
    return QStringList{QString::number(l.locationId), QString::number(l.productId), l.text, l.quantity.toString(),
                       l.grossUnit.toSqlText(), QString::number(l.vatPercent), l.serviceCode, l.unit, l.source,
                       l.start, l.end, l.comment}
        .join(u'|');
}
// Maps every line through the single-line overload and keeps the collector's order, so the
// comparisons also check sorting.
QStringList shown(const QList<Line>& lines) {
    QStringList out;
    for (const Line& l : lines) {
        out.append(shown(l));
    }
    return out;
}

// Builds a bare line for the VAT and document tests: location 10, product 1, source N. Service
// code, unit, dates and comment are left at their defaults. The parse results are dereferenced
// directly, so each literal must be a valid quantity or amount.
Line line(const char* text, const char* quantity, const char* price, int vat) {
    Line l;
    l.locationId = 10;
    l.productId = 1;
    l.text = QString::fromUtf8(text);
    l.quantity = *core::Quantity::parse(QString::fromLatin1(quantity));
    l.grossUnit = *core::Money::parse(QString::fromLatin1(price));
    l.vatPercent = vat;
    l.source = u"N"_s;
    return l;
}

// Adds nothing to the fixture; it only groups the collector tests under one name.
class Collectors : public test::InvoicingFixture {};

}  // namespace

TEST_F(Collectors, PackageLinesBillTodaysRatesAtTheirPrice) {
    // The expected dates show that rates given without day offsets run from 30 days back to 9000
    // days ahead; d and far are those two dates as text.
    const QString d = core::dateText(today.addDays(-30)), far = core::dateText(today.addDays(9000));
    rate(10, 1, 2);                                             // list price, product comment
    rate(10, 2, 1, "4500", 0, 9000, {u"egyedi ár"_s});          // starts today, own price and comment
    rate(10, 3, 1, "0", -60, 0);                                // ends today: not billed
    rate(10, 3, 1, "0", 1, 9000);                               // starts tomorrow
    rate(10, 8);                                                // promotion product
    rate(10, 5);                                                // no price
    rate(11, 1);
    rate(20, 2);                                                // another subscriber

    // With no mode given, every current rate comes back, free and promotion lines included. They
    // are ordered by location, service code and text: at location 10 the two 61.10.1 lines come
    // first, Ingyenes before KTV, then 61.10.2 and 61.10.9. Product 3 appears nowhere, since one
    // of its rates ends today and the other starts tomorrow.
    const auto all = invoicing::DIJFELGYUJT(db(), {1}, today);
    ASSERT_TRUE(all) << all.error().message.toStdString();
    EXPECT_EQ(shown(*all),
              (QStringList{u"10|5|Ingyenes csatorna|1|0.00|27|61.10.1|hó|N|"_s + d + u"|"_s + far + u"|"_s,
                           u"10|1|KTV alap|2|3000.00|27|61.10.1|hó|N|"_s + d + u"|"_s + far + u"|Alap TV"_s,
                           u"10|2|Internet 10M|1|4500.00|27|61.10.2|hó|N|"_s + core::dateText(today) + u"|"_s +
                               far + u"|egyedi ár"_s,
                           u"10|8|Trió akció|1|0.00|27|61.10.9|hó|N|"_s + d + u"|"_s + far + u"|"_s,
                           u"11|1|KTV alap|1|3000.00|27|61.10.1|hó|N|"_s + d + u"|"_s + far + u"|Alap TV"_s}));

    // Invoicing mode drops product 5, which has no price and shows 0.00, and the promotion product
    // 8. That leaves KTV alap and Internet 10M at location 10 and KTV alap at 11, each tagged with
    // the requesting subscriber.
    const auto billed = invoicing::DIJFELGYUJT(db(), {1}, today, invoicing::PackageMode::Invoicing);
    ASSERT_TRUE(billed);
    EXPECT_EQ(billed->size(), 3);  // no promotion product, no free line
    EXPECT_EQ(billed->at(0).text, u"KTV alap"_s);
    EXPECT_EQ(billed->at(0).subscriberId, core::SubscriberId(1));

    // Adding subscriber 2 appends its single rate at location 20, giving 3 + 1 = 4 lines with
    // subscriber 2's last.
    const auto both = invoicing::DIJFELGYUJT(db(), {1, 2}, today, invoicing::PackageMode::Invoicing);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->size(), 4);
    EXPECT_EQ(both->last().subscriberId, core::SubscriberId(2));
}

TEST_F(Collectors, TelephoneLinesBillMinutesFractionsAndGroupedConnectionFees) {
    // Inserts one telephone charge row. Subscriber 1 sits at location 10 and any other subscriber
    // at 20, every row covers the same fixed month, and the billed flag szlazva stays NULL unless
    // a value is passed.
    const auto charge = [&](int sub, const char* number, const char* description, const char* quantity,
                            const char* unit, const char* net, const char* vatKey, const char* code,
                            const char* group = "", const char* tariff = "", const char* billed = nullptr) {
        exec(u"INSERT INTO nf_invoices (sub_id, provlocation_id, a_number, telszam, description, quantity, "
             u"unit_price, netto, vat_key, szj_num, DATE_FROM, DATE_TO, INVOICE_GROUP_1, TARIFF_PACKAGE, szlazva) "
             u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '2026-11-01', '2026-11-30', ?, ?, ?)",
             {sub, sub == 1 ? 10 : 20, QString::fromUtf8(number), u"76123456"_s, QString::fromUtf8(description),
              QString::fromLatin1(quantity), QString::fromLatin1(unit), QString::fromLatin1(net),
              QString::fromLatin1(vatKey), QString::fromUtf8(code), QString::fromLatin1(group),
              QString::fromLatin1(tariff), billed ? core::Value(QString::fromLatin1(billed)) : core::Value()});
    };
    // With zero prices the quantity comes from the seconds; otherwise it is net over unit price,
    // as in 4.6912 / 2.3456 = 2. The gross unit price adds the VAT of the key, so 3 × 1.27 = 3.81.
    charge(1, "76111", "Helyi hívás", "125", "0", "0", "A27", "SZJ 61.10.3");         // seconds: 2 minutes
    charge(1, "76111", "Mobil hívás", "600", "3", "10", "A27", "SZJ 61.10.3");        // 10 / 3
    charge(1, "76111", "Távolsági", "0", "2.3456", "4.6912", "B5", "SZJ 61.10.3");    // gross 2.46288
    charge(1, "76111", "Hívás", "60", "1", "1", "A27", "61.10.3", "", "", "I");       // invoiced already
    // The three KD/T1 connection-fee rows merge by unit price across both numbers. The two 100 Ft
    // rows give one line of quantity 1 + 2 = 3 at 127.00, and the 50 Ft row gives a line of 1 at
    // 63.50. Both lines carry the text of 76111 and keep the SZJ prefix that call lines lose.
    charge(1, "76111", "", "1", "100", "100", "A27", "SZJ 61.10.4", "KD", "T1");
    charge(1, "76112", "", "2", "100", "200", "A27", "SZJ 61.10.4", "KD", "T1");
    charge(1, "76111", "", "1", "50", "50", "A27", "SZJ 61.10.4", "KD", "T1");
    // Subscriber 2's row must stay out, since only subscriber 1 is collected.
    charge(2, "76999", "Helyi hívás", "60", "0", "0", "A27", "SZJ 61.10.3");

    const auto lines = invoicing::TELFELGYUJT(db(), {1});
    ASSERT_TRUE(lines) << lines.error().message.toStdString();
    // Call and fee lines leave start and end empty and put the charge period, in dotted form, into
    // the comment field.
    const QString period = u"|||(2026.11.01-2026.11.30)"_s;
    // A fee line's product id holds a charge row id, the lowest id among the rows it merged, so
    // the ids are read back rather than assumed.
    const QString firstFee = scalar(u"SELECT MIN(id) FROM nf_invoices WHERE INVOICE_GROUP_1 = 'KD' AND unit_price = 100");
    const QString cheapFee = scalar(u"SELECT id FROM nf_invoices WHERE INVOICE_GROUP_1 = 'KD' AND unit_price = 50");
    EXPECT_EQ(shown(*lines),
              (QStringList{u"10|11|76111 Helyi hívás|2|0.00|27|61.10.3|Perc|T"_s + period,
                           u"10|11|76111 Mobil hívás|3.333|3.81|27|61.10.3|Perc|T"_s + period,
                           u"10|11|76111 Távolsági|2|2.46|5|61.10.3|Perc|T"_s + period,
                           u"10|"_s + cheapFee + u"|76111 Kapcsolási díj|1|63.50|27|SZJ 61.10.4|Db|T"_s + period,
                           u"10|"_s + firstFee + u"|76111 Kapcsolási díj|3|127.00|27|SZJ 61.10.4|Db|T"_s + period}));
    // Every unbilled row of the subscriber is behind a line; the fee group carries both of its rows.
    EXPECT_EQ(lines->at(4).chargeIds.size(), 2);
    EXPECT_EQ(invoicing::chargeIdsOf(*lines).size(), 6);
}

TEST_F(Collectors, DiscountLinesTakeTheTierOfTheLocation) {
    rate(10, 1);
    rate(10, 2, 1, "0", 0);
    rate(10, 8);
    rate(11, 1);  // component without the promotion: no discount
    // The database's own tier: two services of the recipe at location 10.
    auto lines = invoicing::KEDVEZMENYGYUJT(db(), {10, 11}, today);
    ASSERT_TRUE(lines) << lines.error().message.toStdString();
    EXPECT_EQ(shown(*lines), (QStringList{u"10|1|Trió akció {KTV alap}|1|-700.00|27|61.10.1|hó|N|||"_s,
                                          u"10|2|Trió akció {Internet 10M}|1|-800.00|27|61.10.2|hó|N|||"_s}));

    // Every tier the function may answer, the amount taken unchanged.
    exec(u"CREATE TABLE tier_answer (id INT PRIMARY KEY, tier INT)");
    // Swaps the function for one that returns whatever tier_answer holds, so the loop can force
    // each tier in turn.
    exec(u"DROP FUNCTION F_akcios_csomagok");
    exec(u"CREATE FUNCTION F_akcios_csomagok(p_provlocation_id INT, p_promotion_id INT) RETURNS INT READS SQL DATA "
         u"RETURN (SELECT tier FROM tier_answer WHERE id = 1)");
    // Tier 0 still yields both lines, at 0.00. Tiers 1 to 3 give -500, -700 and -900 for the first
    // component, and tier 5 gives the same -900 as tier 3.
    for (const auto& [tier, first] : {std::pair{0, "0.00"}, {1, "-500.00"}, {2, "-700.00"}, {3, "-900.00"},
                                      {5, "-900.00"}}) {
        exec(u"REPLACE INTO tier_answer VALUES (1, ?)", {tier});
        lines = invoicing::KEDVEZMENYGYUJT(db(), {10}, today);
        ASSERT_TRUE(lines);
        ASSERT_EQ(lines->size(), 2) << tier;
        EXPECT_EQ(lines->at(0).grossUnit.toSqlText(), QString::fromLatin1(first)) << tier;
    }
}

TEST_F(Collectors, AnInvoiceCollectsPackagesPhonesAndDiscountsInTextOrder) {
    rate(10, 1);
    rate(10, 2);
    rate(10, 8);
    exec(u"INSERT INTO nf_invoices (sub_id, provlocation_id, a_number, description, quantity, unit_price, netto, "
         u"vat_key, szj_num) VALUES (1, 10, '76111', 'Helyi', 120, 0, 0, 'A27', 'SZJ 61.10.15')");
    // collectInvoiceLines merges the three collectors. The promotion product's own package line
    // does not appear, only its discount lines. Each discount line sorts just after the component
    // it names, because 'T' follows 'K' and 'I'. The call line's code loses its SZJ prefix.
    const auto lines = invoicing::collectInvoiceLines(db(), {1}, today);
    ASSERT_TRUE(lines);
    QStringList texts;
    for (const Line& l : *lines) {
        texts.append(l.serviceCode + u' ' + l.text);
    }
    // Location, code and text make one text: "1061.10.15..." sorts before "1061.10.1KTV...".
    EXPECT_EQ(texts, (QStringList{u"61.10.15 76111 Helyi"_s, u"61.10.1 KTV alap"_s,
                                  u"61.10.1 Trió akció {KTV alap}"_s, u"61.10.2 Internet 10M"_s,
                                  u"61.10.2 Trió akció {Internet 10M}"_s}));
}

TEST(VatContent, ExactAtAndAroundTheLimit) {
    // 25 %: the VAT content is a fifth of the gross.
    const struct {
        // Each case holds a gross unit price and quantity at 25 %, whether the VAT content must
        // exceed the limit, and the whole forints shown.
        const char* price;
        const char* quantity;
        bool over;
        std::int64_t shown;
    } cases[] = {
        {"499995", "1", false, 99999},      // exactly 99 999 Ft
        {"499995.01", "1", true, 99999},    // above by a fraction: refused, shown truncated
        {"166665", "3", false, 99999},
        {"49999.50", "10", false, 99999},
        {"49999.51", "10", true, 99999},        // 99 999.02
    };
    // Worked cases: 499995.01 / 5 = 99999.002 is over the limit yet shows 99999. Both 3 × 166665
    // and 10 × 49999.50 total exactly 499995, which is allowed. 10 × 49999.51 = 499995.10 is over.
    for (const auto& c : cases) {
        const auto check = invoicing::SZLAVEGFT({line("x", c.quantity, c.price, 25)});
        EXPECT_EQ(check.overLimit, c.over) << c.price << " " << c.quantity;
        EXPECT_EQ(check.vatForintsShown, c.shown) << c.price;
    }
    // Gross is 1270 + 2 × 105 − 127 = 1353. The VAT content per line is 1270 × 27 / 127 = 270, 210
    // × 5 / 105 = 10 and −127 × 27 / 127 = −27, so the negative line lowers both totals.
    const auto mixed = invoicing::SZLAVEGFT({line("a", "1", "1270", 27), line("b", "2", "105", 5), line("c", "1", "-127", 27)});
    EXPECT_EQ(mixed.gross, core::Money::fromForint(1353));
    EXPECT_EQ(mixed.vatContent.toSqlText(), u"253.00"_s);  // 243 + 10
    // Under the limit the message is only the content line; over it, a warning and CRLF come
    // before the same line.
    EXPECT_EQ(invoicing::vatContentMessage(mixed), u"ÁFA tartalom: 253 Ft"_s);
    const auto over = invoicing::SZLAVEGFT({line("x", "1", "499995.01", 25)});
    EXPECT_EQ(invoicing::vatContentMessage(over),
              u"Az ÁFA tartalom nagyobb mint 100 eFt. Változtass a számlán, hogy 100 eFt alá kerüljön!\r\n"
              u"ÁFA tartalom: 99999 Ft"_s);
    // The refusal is the text SZLAMENT returns when the limit is exceeded, as the first save check
    // below expects.
    EXPECT_EQ(invoicing::vatContentRefusal(over),
              u"Nem tudom a számlát menteni, mert az ÁFA tartalma több mint 100 eFt.\r\nÁFA tartalom: 99999 Ft\r\n"
              u" Kérem módosítsa a számla tartalmát."_s);
}

namespace {

class Saving : public test::InvoicingFixture {
protected:
    // Builds a valid invoice for subscriber 1 from the collected lines. collectedChargeIds is
    // taken at collection time, and that snapshot, not the lines left at save time, decides which
    // charges get marked billed.
    invoicing::SingleInvoice single() {
        invoicing::SingleInvoice s;
        s.subscriberId = 1;
        s.lines = invoicing::collectInvoiceLines(db(), {1}, today).value();
        s.collectedChargeIds = invoicing::chargeIdsOf(s.lines);
        s.paymentMode = u"ÁTUTALÁS"_s;
        s.fulfilment = today.addDays(-3);
        s.issue = today;
        s.due = today.addDays(8);
        s.remark = u"2026. december"_s;
        s.user = u"anna"_s;
        s.companyBankAccount = u"11732002-20000000"_s;
        return s;
    }
    // SZLAMENT gets the scripted prompter and the fixture clock's time, which later appears as the
    // header's created stamp.
    auto save(const invoicing::SingleInvoice& s) {
        return invoicing::SZLAMENT(db(), prompter(), s, clock_.now());
    }
    QString count(QStringView table) { return scalar(u"SELECT COUNT(*) FROM "_s + table.toString()); }
    // Checks the traces a failed save must not leave: no header or line rows, the number counter
    // still at 100 (the first saved number is 101), and no charge row flagged.
    void expectNothingWritten() {
        EXPECT_EQ(count(u"invoiceheaders"), u"0"_s);
        EXPECT_EQ(count(u"invoices"), u"0"_s);
        EXPECT_EQ(counter(), u"100"_s);
        EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM nf_invoices WHERE szlazva IS NOT NULL"), u"0"_s);
    }
    // Rows 501 and 502 belong to subscriber 1 at location 10, with 120 and 60 seconds. Row 503
    // belongs to subscriber 2 and must never be touched by subscriber 1's invoice.
    void charges() {
        exec(u"INSERT INTO nf_invoices (id, sub_id, provlocation_id, a_number, description, quantity, unit_price, "
             u"netto, vat_key, szj_num) VALUES (501, 1, 10, '76111', 'Helyi', 120, 0, 0, 'A27', 'SZJ 61.10.3'), "
             u"(502, 1, 10, '76111', 'Mobil', 60, 10, 10, 'A27', 'SZJ 61.10.3'), "
             u"(503, 2, 20, '76999', 'Helyi', 60, 0, 0, 'A27', 'SZJ 61.10.3')");
    }
};

}  // namespace

TEST_F(Saving, StepsRunInOrderAndEachRefusalWritesNothing) {
    rate(10, 1);
    charges();
    // Each case copies this baseline and changes one field, so each refusal belongs to that field
    // alone.
    auto s = single();

    // Over the VAT limit: refused before any question.
    auto big = s;
    // This line alone exceeds the 99999 Ft content, so the refusal does not depend on the base
    // lines.
    big.lines.append(line("Nagy tétel", "1", "499995.01", 25));
    auto r = save(big);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().text.startsWith(u"Nem tudom a számlát menteni, mert az ÁFA tartalma több mint 100 eFt."_s));
    EXPECT_TRUE(prompter().questions().isEmpty());

    // 16 days: asked (title "Hiba"); no stops.
    auto late = s;
    // A fulfilment 16 days before issue exceeds the 15-day gap. Answering no makes the save
    // succeed with an empty value, which the caller reads as cancelled rather than failed.
    late.fulfilment = today.addDays(-16);
    prompter().answer({false});
    r = save(late);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->value);
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen().at(0).text,
              u"A teljesítés és a számla kelte dátumok közötti különbség\rmeghaladja a megengedett maximális 15 "
              u"napot\r\n\r\nBiztos, hogy folytatja a számla kiállítását?"_s);
    EXPECT_EQ(prompter().seen().at(0).title, u"Hiba"_s);

    // Back-dated issue: refused after the date question, before the last one.
    prompter().clear();
    auto backDated = s;
    backDated.fulfilment = today.addDays(-15);  // 15 days: no question
    // An issue date before today is refused outright, titled Hiba, without any question.
    backDated.issue = today.addDays(-1);
    r = save(backDated);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, u"Visszadátumozva nem készíthet számlát, csak a mai napra!"_s);
    EXPECT_EQ(r.error().title, u"Hiba"_s);
    EXPECT_TRUE(prompter().questions().isEmpty());

    // The last question answered no.
    prompter().answer({false});
    // With all checks passed, only the final confirmation is asked; answering no leaves the
    // invoice unsaved with an empty value.
    r = save(s);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->value);
    EXPECT_EQ(prompter().questions(), QStringList{u"Mehet a számla mentése ?"_s});

    // No lines: refused, no number taken.
    auto empty = s;
    empty.lines.clear();
    // An empty line list is refused as an error, and expectNothingWritten confirms that no invoice
    // number was taken.
    r = save(empty);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, u"A számlának nincs tétele, nem menthető."_s);
    expectNothingWritten();
}

TEST_F(Saving, ASavedInvoiceHoldsEveryColumnAndMarksExactlyTheCollectedCharges) {
    // The collected lines are KTV alap × 2 at location 10, the calls of 501 and 502, and Internet
    // 10M at 4990.50 at location 11, four in all before the clerk's deletion.
    rate(10, 1, 2);
    rate(11, 2, 1, "4990.50");
    charges();
    auto s = single();
    ASSERT_EQ(s.lines.size(), 4);
    // The clerk deletes the call line of 502: its charge is waived all the same.
    s.lines.removeIf([](const Line& l) { return l.text == u"76111 Mobil"_s; });
    // A charge arriving after the window opened waits for the next invoice.
    exec(u"INSERT INTO nf_invoices (id, sub_id, provlocation_id, a_number, description, quantity, unit_price, netto, "
         u"vat_key, szj_num) VALUES (504, 1, 10, '76111', 'Késői', 60, 0, 0, 'A27', 'SZJ 61.10.3')");
    // The desk may show nothing of the subscriber (a clerk without the data sheet): the buyer comes from the record.
    prompter().answer({true});
    // The single queued yes answers the final confirmation; the save returns the new number 101
    // and moves the counter to match.
    const auto r = save(s);
    ASSERT_TRUE(r) << r.error().text.toStdString();
    ASSERT_TRUE(r->value);
    EXPECT_EQ(r->value->number, u"101"_s);
    EXPECT_EQ(counter(), u"101"_s);

    // Header columns are compared in select order. The buyer's name, address and tax number come
    // from the subscriber record, while payment mode, dates, remark, user and bank account come
    // from the SingleInvoice.
    const db::ResultSet h = db().SQL(
        u"SELECT id, sub_id, bizszam, megjegyzes, telj, kelt, fizhat, nev, nev1, irsz, varos, kozterulet_neve, "
        u"kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, hrsz, adoszam, fizmod, storno, jel, tipus, "
        u"nyomtatva, db, netto, brutto, finished, create_user, DATE_FORMAT(created, '%Y-%m-%d %H:%i'), madetype, "
        u"cities_for_invoices_id, szla_kezbesites, keszites_mod, ceg_bankszla FROM invoiceheaders");
    ASSERT_EQ(h.size(), 1);
    QStringList header;
    // ResultSet indexes are 1-based: row 1, with columns from 2 onward to skip the generated id.
    // db 5.000 is the sum of the line quantities, 2 + 2 + 1.
    for (int c = 2; c <= h.fieldCount(); ++c) {
        header.append(h.value(1, c).toString());
    }
    // Lines: 2 × 3000 + 1 × 4990.50 + 2 minutes at 0 = 10990.50 gross; net at 27 %: 8653.937.
    EXPECT_EQ(header, (QStringList{u"1"_s, u"101"_s, u"2026. december"_s, core::sqlDateText(today.addDays(-3)),
                                   core::sqlDateText(today), core::sqlDateText(today.addDays(8)), u"Kovács János"_s,
                                   u"Kovácsné"_s, u"6000"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"12"_s, u"A"_s,
                                   u"B"_s, u"3"_s, u"7"_s, u"123/4"_s, u"12345678-1-03"_s, u"ÁTUTALÁS"_s, QString(),
                                   u"S"_s, u"SZAMLA"_s, u"0"_s, u"5.000"_s, u"8653.94"_s, u"10990.50"_s, u"1"_s,
                                   u"anna"_s, clock_.now().toString(u"yyyy-MM-dd hh:mm"_s), u"normal"_s, u"0"_s,
                                   u"Posta"_s, u"egyedi"_s, u"11732002-20000000"_s}));

    // Line rows come back in insert order and show that the deleted Mobil line was not written.
    // Each row repeats header data and the buyer fields. The call line's comment is (-) because
    // its charge rows carry no period dates. create_user is NULL on lines although the header
    // holds the user.
    const db::ResultSet l = db().SQL(
        u"SELECT sub_id, provlocation_id, product_id, cikk, biz, datum, db, ft, afa, megj, sztelj, szhido, fizmod, jel, "
        u"tipus, storno, itj, me, forras, nev, nev1, irsz, varos, kerulet, utca, hsz, kozterulet_neve, "
        u"kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, hrsz, adoszam, IFNULL(comment, '<NULL>'), "
        u"ceg_bankszla, nyomtatva, IFNULL(create_user, '<NULL>') FROM invoices ORDER BY id");
    ASSERT_EQ(l.size(), 3);
    QStringList rows;
    // Named r2 because r already holds the save result.
    for (int r2 = 1; r2 <= l.size(); ++r2) {
        QStringList cells;
        for (int c = 1; c <= l.fieldCount(); ++c) {
            cells.append(l.value(r2, c).toString());
        }
        rows.append(cells.join(u'|'));
    }
    const QString dates = core::sqlDateText(today) + u"|"_s;
    const QString common = u"|2026. december|"_s + core::sqlDateText(today.addDays(-3)) + u"|"_s +
                           core::sqlDateText(today.addDays(8)) + u"|ÁTUTALÁS|S|SZAMLA||"_s;
    const QString buyer = u"|Kovács János|Kovácsné|6000|Kecskemét|II|Fő utca|12 A/B 3/7|Fő|utca|12|A|B|3|7|123/4|"
                          u"12345678-1-03|"_s;
    EXPECT_EQ(rows, (QStringList{
                        u"1|10|1|KTV alap|101|"_s + dates + u"2.000|3000.00|27.00"_s + common +
                            u"61.10.1|hó|N"_s + buyer + u"Alap TV|11732002-20000000|0|<NULL>"_s,
                        u"1|10|11|76111 Helyi|101|"_s + dates + u"2.000|0.00|27.00"_s + common +
                            u"61.10.3|Perc|T"_s + buyer + u"(-)|11732002-20000000|0|<NULL>"_s,
                        u"1|11|2|Internet 10M|101|"_s + dates + u"1.000|4990.50|27.00"_s + common +
                            u"61.10.2|hó|N"_s + buyer + u"<NULL>|11732002-20000000|0|<NULL>"_s}));

    // 501 and the deleted 502 are billed; 504 and the other subscriber's row wait.
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(id ORDER BY id) FROM nf_invoices WHERE szlazva = 'I'"), u"501,502"_s);
    // invoice_biz is not written for the marked charges; only szlazva changes.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM nf_invoices WHERE invoice_biz IS NOT NULL"), u"0"_s);
}

TEST_F(Saving, AChargeBilledMeanwhileRollsTheInvoiceBack) {
    rate(10, 1);
    charges();
    auto s = single();
    // Flagging 502 after the single() snapshot makes one collected charge already billed by save
    // time.
    exec(u"UPDATE nf_invoices SET szlazva = 'I' WHERE id = 502");  // another workstation's invoice
    prompter().answer({true});
    // Even with the confirmation queued, the conflict fails the whole save: header, lines and the
    // taken number are all undone, and 502 keeps only the other workstation's flag.
    const auto r = save(s);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, u"A telefonos forgalom egy részét közben egy másik számla már kiszámlázta, ezért a "
                              u"számla nem készült el. Kérem, nyissa meg újra a számlát."_s);
    EXPECT_EQ(count(u"invoiceheaders"), u"0"_s);
    EXPECT_EQ(count(u"invoices"), u"0"_s);
    EXPECT_EQ(counter(), u"100"_s);
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(id) FROM nf_invoices WHERE szlazva = 'I'"), u"502"_s);
}

TEST_F(Saving, AFailureMidInvoiceLeavesNoTrace) {
    rate(10, 1);
    rate(10, 2);
    charges();
    // The trigger makes the database refuse the Internet 10M line during the save, so whatever was
    // written before it must be undone along with the counter.
    exec(u"CREATE TRIGGER refuse_line BEFORE INSERT ON invoices FOR EACH ROW "
         u"IF NEW.cikk = 'Internet 10M' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tétel elutasítva'; END IF");
    prompter().answer({true});
    const auto r = save(single());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().text.startsWith(u"A számla tételei nem menthetők."_s)) << r.error().text.toStdString();
    expectNothingWritten();
}

TEST_F(Saving, ConcurrentWorkstationsNeverShareOrSkipANumber) {
    // Any line named HIBA is refused by this trigger.
    exec(u"CREATE TRIGGER refuse_line BEFORE INSERT ON invoices FOR EACH ROW "
         u"IF NEW.cikk = 'HIBA' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tétel elutasítva'; END IF");
    QProcess a, b;
    // Each writes 25 invoices; every fifth has a line the database refuses.
    a.start(tarvo::test::testProgram("TARVO_INVOICE_MAKER"),
            {test::testNode(1).socket, databaseName(), u"1"_s, u"25"_s});
    b.start(tarvo::test::testProgram("TARVO_INVOICE_MAKER"),
            {test::testNode(2).socket, databaseName(), u"2"_s, u"25"_s});
    // Both helpers run at once; each is given up to 120 s to finish.
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    const QStringList numbers = QString::fromLatin1(a.readAllStandardOutput() + b.readAllStandardOutput())
                                    .split(u'\n', Qt::SkipEmptyParts);
    // 2 × 25 attempts less 2 × 5 refused leave 40 saved numbers.
    ASSERT_EQ(numbers.size(), 40);
    QSet<int> seen;
    for (const QString& n : numbers) {
        seen.insert(n.toInt());
    }
    // Forty distinct values spanning exactly 101 to 140 leave no room for a duplicate or a gap.
    EXPECT_EQ(seen.size(), 40);
    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 101);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 140);  // the failed ones gave theirs back
    EXPECT_EQ(counter(), u"140"_s);
    // No header is left unfinished, so refused saves removed their header too.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoiceheaders WHERE finished = 1"), u"40"_s);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoiceheaders WHERE finished = 0"), u"0"_s);
    // Lines carry exactly the 40 saved numbers; refused invoices left no line rows.
    EXPECT_EQ(scalar(u"SELECT COUNT(DISTINCT biz) FROM invoices"), u"40"_s);
}

namespace {

class Documents : public test::InvoicingFixture {
protected:
    // An invoice of the subscriber with lines of quantities 1 and 3.
    QString invoice(core::SubscriberId subscriber, QDate issue = {}) {
        // Fulfilment, issue and due all take one date, today unless given. The two lines total 1 ×
        // 3000 + 3 × 5000 = 18000 gross, the figure the balance checks use.
        invoicing::InvoiceOptions o;
        o.fulfilment = o.issue = o.due = issue.isValid() ? issue : today;
        o.user = u"anna"_s;
        const auto w = invoicing::writeInvoice(
            db(), subscriber, {line("KTV alap", "1", "3000", 27), line("Internet 10M", "3", "5000", 27)}, o);
        EXPECT_TRUE(w) << w.error().message.toStdString();
        // On failure an empty number comes back, after the test has already been marked failed.
        return w ? w->number : QString();
    }
    // Reads the distinct line storno values and the header's storno as lines/header. The join on
    // both number and subscriber keeps another subscriber's duplicate number out.
    QString states(const QString& number) {
        return scalar(u"SELECT CONCAT(GROUP_CONCAT(DISTINCT i.storno), '/', h.storno) FROM invoices i "
                      u"JOIN invoiceheaders h ON h.bizszam = i.biz AND h.sub_id = i.sub_id WHERE i.biz = ? "
                      u"GROUP BY h.storno",
                      {number});
    }
};

}  // namespace

TEST_F(Documents, CancellingTwiceRevivesAndActsOnTheStateTheClerkSaw) {
    const QString number = invoice(1);
    using invoicing::SelectedInvoice;
    // With no selection, the refusal comes before any question.
    EXPECT_EQ(invoicing::SZLASTORNO(db(), prompter(), std::nullopt, today).error().text, u"Válassz számlát!"_s);

    // Two yes answers are queued, but the first cancel asks only one question; the second answer
    // serves the revival call.
    prompter().answer({true, true});
    // SelectedInvoice carries the number, the subscriber and the state the grid showed. Cancelling
    // a live invoice marks the header and every line F.
    auto r = invoicing::SZLASTORNO(db(), prompter(), SelectedInvoice{number, 1, core::Cancellation::Live}, today);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, core::Cancellation::Cancelled);
    EXPECT_EQ(states(number), u"F/F"_s);  // a blank CHAR reads as empty
    EXPECT_EQ(prompter().questions(), QStringList{u"Biztosan javít?"_s});
    EXPECT_EQ(prompter().seen().at(0).title, u"?"_s);
    // Cancelling an already cancelled invoice revives it and blanks storno again.
    r = invoicing::SZLASTORNO(db(), prompter(), SelectedInvoice{number, 1, core::Cancellation::Cancelled}, today);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, core::Cancellation::Live);
    EXPECT_EQ(states(number), u"/"_s);

    // The grid still showed it cancelled: nothing changes.
    prompter().answer({true});
    // The stored state is live while the selection says cancelled, so the call is refused and the
    // invoice stays live.
    r = invoicing::SZLASTORNO(db(), prompter(), SelectedInvoice{number, 1, core::Cancellation::Cancelled}, today);
    ASSERT_FALSE(r);
    EXPECT_EQ(states(number), u"/"_s);

    // A number of another year, and one of another subscriber.
    const QString old = invoice(1, QDate(today.year() - 1, 12, 31));
    // An invoice issued last year is refused as archived, with the selection's state left at its
    // default.
    r = invoicing::SZLASTORNO(db(), prompter(), SelectedInvoice{old, 1, {}}, today);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, u"Az ARCHIVBAN nem javíthat!"_s);
    // The same number under subscriber 2 matches no invoice of that subscriber, so the call is
    // refused.
    r = invoicing::SZLASTORNO(db(), prompter(), SelectedInvoice{number, 2, {}}, today);
    ASSERT_FALSE(r);
    EXPECT_EQ(states(number), u"/"_s);
}

TEST_F(Documents, ACreditNoteNegatesTheInvoiceAndRestoresTheBalance) {
    const QString number = invoice(1);
    // An old duplicate of the number at another subscriber must stay untouched.
    exec(u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, storno, tipus) VALUES (2, ?, ?, 1, 777, 'S', ' ', 'SZAMLA')",
         {number, today});
    const auto before = ledger::EGYENLEG(db(), 1).value();
    // 3000 + 3 × 5000 = 18000 is invoiced for subscriber 1 before crediting.
    EXPECT_EQ(before.invoiced, core::Money::fromForint(18000));

    prompter().answer({true});
    // With the confirmation answered yes, the credit note takes the next number, 102, after the
    // invoice's 101.
    auto r = invoicing::JOVAIR(db(), prompter(),
                               invoicing::CreditRequest{number, 1, true, u"béla"_s, clock_.now()});
    ASSERT_TRUE(r) << r.error().text.toStdString();
    ASSERT_TRUE(r->value);
    const QString credit = *r->value;
    EXPECT_EQ(credit, u"102"_s);
    EXPECT_EQ(prompter().questions(), QStringList{u"A jelenlegi alapján jóváíró számla készítése"_s});
    // Each credit line repeats the original product and unit price with a negated quantity, type
    // JOVAIR, a remark naming the credited number, a zero print count and today's date.
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(CONCAT(cikk, ' ', db, ' ', ft, ' ', tipus, ' ', megj, ' ', nyomtatva, ' ', "
                     u"datum) ORDER BY id SEPARATOR '; ') FROM invoices WHERE biz = ?",
                     {credit}),
              u"KTV alap -1.000 3000.00 JOVAIR "_s + number + u" sz. számla jóváírása 0 "_s + core::sqlDateText(today) +
                  u"; Internet 10M -3.000 5000.00 JOVAIR "_s + number + u" sz. számla jóváírása 0 "_s +
                  core::sqlDateText(today));
    // Header totals: quantity −1 − 3 = −4 and gross −18000. Net is −18000 / 1.27 = −14173.228,
    // rounded to −14173.23, and the header is finished.
    EXPECT_EQ(scalar(u"SELECT CONCAT(sub_id, ' ', db, ' ', netto, ' ', brutto, ' ', tipus, ' ', megjegyzes, ' ', "
                     u"finished) FROM invoiceheaders WHERE bizszam = ?",
                     {credit}),
              u"1 -4.000 -14173.23 -18000.00 JOVAIR "_s + number + u" sz. számla jóváírása 1"_s);
    // The credit offsets the invoice exactly, while subscriber 2's 777 remains.
    EXPECT_EQ(ledger::EGYENLEG(db(), 1).value().invoiced, core::Money());
    EXPECT_EQ(ledger::EGYENLEG(db(), 2).value().invoiced, core::Money::fromForint(777));

    // Crediting again warns first; the batch pass counts it as wrong.
    prompter().clear();
    // The first yes passes the confirmation. The second question, the duplicate warning, is
    // answered no, so nothing is created and the value is empty.
    prompter().answer({true, false});
    r = invoicing::JOVAIR(db(), prompter(), invoicing::CreditRequest{number, 1, true, {}, clock_.now()});
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->value);
    ASSERT_EQ(prompter().questions().size(), 2);
    EXPECT_EQ(prompter().questions().at(1), u"Figyelem! A(z) "_s + number +
                                                u" számú számlához már készült jóváíró számla (102). Biztosan készít "
                                                u"még egyet?"_s);
    // In the batch pass, with no subscriber and the third field false, no repeat credit is
    // created. The answer is the string 0, and the counter stays at 102.
    r = invoicing::JOVAIR(db(), prompter(), invoicing::CreditRequest{number, {}, false, {}, clock_.now()});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, u"0"_s);
    EXPECT_EQ(counter(), u"102"_s);

    // The batch pass: a number without lines or unknown gives "0" and takes no number.
    r = invoicing::JOVAIR(db(), prompter(), invoicing::CreditRequest{u"99999"_s, {}, false, {}, clock_.now()});
    EXPECT_EQ(r->value, u"0"_s);
    EXPECT_EQ(counter(), u"102"_s);
    // No selection is refused with the same text as for cancelling.
    EXPECT_EQ(invoicing::JOVAIR(db(), prompter(), std::nullopt).error().text, u"Válassz számlát!"_s);
}

TEST_F(Documents, PrintListAndPrintCountReadTheArchiveWhenNeeded) {
    const QString number = invoice(1);
    // SZLAFORG lists the invoice's lines with the location's address joined in.
    auto lines = invoicing::SZLAFORG(db(), number);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2);
    EXPECT_EQ(lines->at(0).locationAddress, u"Kecskemét, Fő utca 12"_s);
    // NYOMTATVA raises the print count of every line of the number, here from 0 to 1.
    ASSERT_TRUE(invoicing::NYOMTATVA(db(), number));
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(nyomtatva) FROM invoices WHERE biz = ?", {number}), u"1,1"_s);

    // Moving every line to invoices_archive makes both calls fall back to the archive: the listing
    // still finds two lines, and printing raises their count to 2 there.
    exec(u"INSERT INTO invoices_archive SELECT * FROM invoices");
    exec(u"DELETE FROM invoices");
    lines = invoicing::SZLAFORG(db(), number);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 2);
    ASSERT_TRUE(invoicing::NYOMTATVA(db(), number));
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(nyomtatva) FROM invoices_archive WHERE biz = ?", {number}), u"2,2"_s);
    // The credit is refused for an archived invoice even with the confirmation queued.
    prompter().answer({true});
    EXPECT_EQ(invoicing::JOVAIR(db(), prompter(), invoicing::CreditRequest{number, 1, true, {}, clock_.now()})
                  .error()
                  .text,
              u"Az ARCHIVBAN nem javíthat!"_s);
}
