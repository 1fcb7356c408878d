/*
 * Runs the list reports on the fixture's data and checks where each text lands. A report draws
 * into the RecordOutput out, doc() reads the recorded document back, and spot turns a found text
 * into its row, column and alignment. Expected totals are worked from the fixture's invoices, and
 * the page-break and reminder cases add rows of their own. Other cases write PDF and xlsx files
 * and read them back, or drop a table to check that a failed query reports the server's reason and
 * shows no preview.
 */
#include "lists_fixture.h"
#include "reports/lists/balance_reports.h"
#include "support/pdf_text.h"
#include "support/zip_member.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tarvo;
using documents::Align;
using documents::Page;
using documents::TextItem;

namespace {

// Where a text stands on a page: row, column as given and alignment.
struct Spot {
    // -1 is what spot gives for a text not on the page, so a missing text never equals an expected
    // position.
    double row = -1, column = -1;
    Align align = Align::Left;
    bool operator==(const Spot&) const = default;
};
// Lets gtest print a Spot when a comparison fails, with the alignment shown as its enum number.
std::ostream& operator<<(std::ostream& os, const Spot& s) {
    return os << "(" << s.row << ", " << s.column << ", " << static_cast<int>(s.align) << ")";
}
// findText gives null when the text is absent, and that becomes the default Spot.
Spot spot(const Page& page, const QString& text) {
    const TextItem* t = page.findText(text);
    return t ? Spot{t->row, t->column, t->align} : Spot{};
}

class Lists : public test::ListsFixture {
protected:
    const documents::Document& doc() const { return out.document(); }
    // Each report in a test draws here; a test that needs a second run uses a RecordOutput of its
    // own.
    reports::RecordOutput out;
};

// A print service that lists no printers and only counts previews, so the failed-query test can
// check that nothing was shown.
class Printing : public documents::PrintService {
public:
    int previews = 0;
    documents::PrinterList printers() override { return {}; }
    std::optional<QString> choosePrinter(const QString&) override { return QString(); }
    void preview(const documents::Document&, const QString&) override { ++previews; }
};

}  // namespace

TEST_F(Lists, InvoiceListRowsPerRateCancelledRowsOutOfTheTotalsAndTheVatSummary) {
    const auto t =
        reports::RSZLALISTA(db(), reports::InvoiceDate::Issue, november(), out, context());
    ASSERT_TRUE(t) << t.error().message.toStdString();
    ASSERT_EQ(doc().pageCount(), 1);
    const Page& p = doc().page(0);
    EXPECT_EQ(spot(p, QStringLiteral("Tarvo")), (Spot{20, 20}));
    EXPECT_EQ(spot(p, QStringLiteral("Lap: 1")), (Spot{20, 200, Align::Right}));
    EXPECT_EQ(spot(p, QStringLiteral("2026-12-13 09:30:00")), (Spot{25, 20}));
    EXPECT_EQ(
        spot(p, QStringLiteral("Számlák számla kelte szerint. Időszak: 2026.11.01-2026.11.30")),
        (Spot{25, 105, Align::Center}));
    EXPECT_EQ(spot(p, QStringLiteral("ÁFa")), (Spot{35, 180, Align::Right}));

    // The archive's invoice, then S-001 at 5 % and at 27 %, S-002 and the
    // cancelled S-003.
    QStringList numbers;
    // Rows step by 5 from 40, so the number column (20) between rows 40 and 60 holds the five
    // invoice rows in drawing order.
    for (const auto& item : p.items) {
        if (const auto* x = std::get_if<TextItem>(&item);
            x && x->column == 20 && x->row >= 40 && x->row < 65) {
            numbers << x->text;
        }
    }
    EXPECT_EQ(numbers, (QStringList{"A-001", "S-001", "S-001", "S-002", "S-003"}));
    EXPECT_EQ(spot(p, QStringLiteral("STORNO")), (Spot{60, 135}));
    EXPECT_EQ(spot(p, QStringLiteral("Kovács János")), (Spot{45, 65}));

    // The totals sit 12 rows under the last invoice row (60). Gross 10320 is 1270 + 3000 + 1050 +
    // 5000, net 8299 is 7299 + 1000 and VAT 2021 is 1971 + 50. The cancelled S-003 keeps its row,
    // but its 1000 is left out.
    EXPECT_EQ(spot(p, QStringLiteral("5 db számla")), (Spot{72, 120, Align::Right}));
    EXPECT_EQ(spot(p, QStringLiteral("ÖSSZESEN:       8 299")), (Spot{72, 160, Align::Right}));
    EXPECT_EQ(spot(p, QStringLiteral("      2 021")), (Spot{72, 180, Align::Right}));
    EXPECT_EQ(spot(p, QStringLiteral("     10 320")), (Spot{72, 200, Align::Right}));
    EXPECT_EQ(t->gross, core::Money::fromForint(10320));

    // The difference line comes 5 rows under the totals, the per-rate summaries at 85 and 90 and
    // the rounding note at 95.
    EXPECT_EQ(spot(p, QStringLiteral("ÁFA ker. különbözet")), (Spot{77, 125, Align::Right}));
    EXPECT_EQ(spot(p, QStringLiteral("27%-os ÁFA:")), (Spot{85, 20}));
    EXPECT_EQ(spot(p, QStringLiteral("5%-os ÁFA:")), (Spot{90, 20}));
    // 27 %: gross 9270, net 7299, VAT 1971; recomputed 1970.79, difference -0.21.
    const QStringList texts = p.texts();
    // The five values are taken as the texts that follow the 27 % label in page order.
    const qsizetype at27 = texts.indexOf(QStringLiteral("27%-os ÁFA:"));
    EXPECT_EQ(texts.mid(at27 + 1, 5), (QStringList{"      9 270", "      7 299", "      1 971",
                                                   "      1 971", "          0"}));
    EXPECT_EQ(
        spot(p, QStringLiteral(
                    "A program a számla végösszegét kerekíti egészre, ezért az Áfa alap és az Áfa "
                    "összege kerekített értéket tartalmaz!")),
        (Spot{95, 20}));
}

TEST_F(Lists, InvoiceListAsPdfAndAsWorkbook) {
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath(QStringLiteral("szamlak.pdf"));
    reports::PdfOutput pdf(pdfPath, {});
    // Fulfilment is used here because each fixture line has the same issue and fulfilment date:
    // the same rows come out and only the title changes.
    ASSERT_TRUE(
        reports::RSZLALISTA(db(), reports::InvoiceDate::Fulfilment, november(), pdf, context()));
    QFile f(pdfPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // pdftotext with -layout keeps each row's texts on one line; pdfinfo's Title must be the job
    // name Számlák.
    const QString text = test::popplerOutput(bytes, QStringLiteral("pdftotext"), {"-layout"});
    EXPECT_TRUE(text.contains(
        QStringLiteral("Számlák teljesítés kelte szerint. Időszak: 2026.11.01-2026.11.30")));
    EXPECT_TRUE(text.contains(QStringLiteral("Kovács János")));
    EXPECT_TRUE(text.contains(QStringLiteral("ÁFA ker. különbözet")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Title:\\s+Számlák\\n"))
                    .match(test::popplerOutput(bytes, QStringLiteral("pdfinfo")))
                    .hasMatch());

    const QString xlsxPath = dir.filePath(QStringLiteral("szamlak.xlsx"));
    reports::XlsxOutput xlsx(xlsxPath);
    ASSERT_TRUE(
        reports::RSZLALISTA(db(), reports::InvoiceDate::Issue, november(), xlsx, context()));
    // The sheet is read straight from the xlsx zip; the totals must be numeric v cells with a
    // style, not text.
    const QString sheet = test::zipMember(xlsxPath, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>Nagy Éva</t>")));
    // Row 7 is the total: net, VAT and gross as numbers.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(
                        "<c r=\"G7\" s=\"\\d+\"><v>8299</v></c><c r=\"H7\" s=\"\\d+\"><v>2021</v>"
                        "</c><c r=\"I7\" s=\"\\d+\"><v>10320</v></c>"))
                    .match(sheet)
                    .hasMatch())
        << qPrintable(sheet);
}

TEST_F(Lists, UnprintedInvoicesOneRowEachWithTheNetSummedPerRate) {
    const auto t = reports::RSZLANONYOMTATVA(db(), november(), out, context());
    ASSERT_TRUE(t) << t.error().message.toStdString();
    const Page& p = doc().page(0);
    EXPECT_EQ(spot(p, QStringLiteral("Nem nyomtatott számlák Időszak: 2026.11.01-2026.11.30")),
              (Spot{25, 105, Align::Center}));
    // A-001, S-001 (3000 at 27 % and 1050 at 5 %: 2362 + 1000), the
    // cancelled S-003 printed but not added; S-002 was printed.
    EXPECT_EQ(spot(p, QStringLiteral("S-001")), (Spot{45, 20}));
    EXPECT_EQ(spot(p, QStringLiteral("      3 362")), (Spot{45, 160, Align::Right}));
    EXPECT_EQ(p.findText(QStringLiteral("S-002")), nullptr);
    EXPECT_EQ(spot(p, QStringLiteral("3 db számla")), (Spot{62, 120, Align::Right}));
    // The total net 4362 is A-001's 1270 / 1.27 = 1000 plus S-001's 3362, and the gross 5320 is
    // 1270 + 3000 + 1050. The cancelled S-003 adds to neither.
    EXPECT_EQ(spot(p, QStringLiteral("ÖSSZESEN:       4 362")), (Spot{62, 160, Align::Right}));
    EXPECT_EQ(t->gross, core::Money::fromForint(5320));
    EXPECT_EQ(prompter().waits(), QStringList{QStringLiteral(" / Feldolgozás, sorszám:1")} +
                                      QStringList{QStringLiteral(" / Feldolgozás, sorszám:3")});
}

TEST_F(Lists, SubscribersWithoutInvoiceCountOnlyLiveInvoiceLines) {
    // Subscriber 6 has only a cancelled line and a payment in November, and 7 has nothing. Both
    // are listed, so neither a cancelled line nor a payment counts as an invoice.
    exec(
        u"INSERT INTO subs (id, name, city_id, street_id, hazszam, tipus, aktiv) VALUES"
        u" (6, 'Csak Storno', 3, 1, '20', 'Lakossági', 'A'), (7, 'Semmi Sincs', 3, 2, '9', "
        u"'Céges', 'A')");
    line(u"invoices", 6, u"S-006", {2026, 11, 7}, 1, u"1000", 27, 1, u"61.10.1", 0, u"F");
    payment(6, {2026, 11, 8}, u"1000");
    reports::NoInvoiceFilter f{{}, {}, november()};
    ASSERT_TRUE(reports::RNINCSSZLA(db(), f, out, context()));
    const Page& p = doc().page(0);
    EXPECT_EQ(spot(p, QStringLiteral("Lapszám: 1")), (Spot{20, 200, Align::Right}));
    EXPECT_EQ(spot(p, QStringLiteral("Nem készült számla")), (Spot{25, 105, Align::Center}));
    // Rows step by 5 in address order, Fő utca before Kossuth tér, and the total sits 7 under the
    // last row.
    EXPECT_EQ(spot(p, QStringLiteral("Csak Storno")), (Spot{40, 20}));
    EXPECT_EQ(spot(p, QStringLiteral("Kecskemét Fő utca 20")), (Spot{40, 100}));
    EXPECT_EQ(spot(p, QStringLiteral("Semmi Sincs")), (Spot{45, 20}));
    EXPECT_EQ(spot(p, QStringLiteral("ÖSSZESEN: 2 Ügyfél")), (Spot{52, 20}));

    reports::RecordOutput typed;
    // Only subscriber 7 is of type Céges, so the count drops to 1.
    f.type = QStringLiteral("Céges");
    ASSERT_TRUE(reports::RNINCSSZLA(db(), f, typed, context()));
    EXPECT_NE(typed.document().page(0).findText(QStringLiteral("ÖSSZESEN: 1 Ügyfél")), nullptr);
}

TEST_F(Lists, InvoiceCountsByPackageAddTheArchiveToTheSameLine) {
    // Szabó's S-005 gets 2 × 100 under product 3's code and a 999 line with an empty code. The
    // ISMERETLEN row shows only the 200, so the line without a code is not counted.
    line(u"invoices", 3, u"S-005", {2026, 11, 15}, 2, u"100", 27, 3, u"61.10.3");
    line(u"invoices", 3, u"S-005", {2026, 11, 15}, 1, u"999", 27, 3, u"");
    const auto t = reports::RSZLAKSZAMA(db(), november(), out, context());
    ASSERT_TRUE(t) << t.error().message.toStdString();
    const Page& p = doc().page(0);
    EXPECT_EQ(
        spot(p, QStringLiteral("Számlák száma, csomagok szerint Időszak: 2026.11.01-2026.11.30")),
        (Spot{25, 105, Align::Center}));
    const QStringList texts = p.texts();
    // Takes the label and the five texts after it: code, gross, net, VAT and invoice count.
    const auto rowAt = [&](const QString& name) {
        return texts.mid(texts.indexOf(name), 6);
    };
    // The 200 at 27 % gives net 157 (200 / 1.27 = 157.48) and VAT 43.
    EXPECT_EQ(
        rowAt(QStringLiteral("ISMERETLEN")),
        (QStringList{"ISMERETLEN", "61.10.3", "        200", "        157", "         43", "1"}));
    // 3000 + 5000 of this year and the archive's 1270.
    EXPECT_EQ(rowAt(QStringLiteral("KTV")),
              (QStringList{"KTV", "61.10.1", "      9 270", "      7 299", "      1 971", "3"}));
    // 1050 at 5 % splits into net 1000 and VAT 50.
    EXPECT_EQ(rowAt(QStringLiteral("Internet")), (QStringList{"Internet", "61.10.2", "      1 050",
                                                              "      1 000", "         50", "1"}));
    // 10520 is 200 + 9270 + 1050. The count of 5 adds up each row's count, so S-001 counts under
    // both KTV and Internet, while the cancelled S-003 counts nowhere.
    EXPECT_EQ(spot(p, QStringLiteral("Összesen:      10 520")), (Spot{57, 100, Align::Right}));
    EXPECT_EQ(t->count, 5);
}

TEST_F(Lists, ExpiringItemsLoyaltyEndsOfPromotionsOrOtherEnds) {
    // Products 8 and 9 share code 64.20, and both rates have a loyalty end in the period. Only
    // product 8 is listed, so the code alone does not make an item a promotion.
    exec(
        u"INSERT INTO products (id, csoport, nev, itj, afa, ft) VALUES"
        u" (8, 8, 'Hűség akció', '64.20', 27, 0), (9, 1, 'Nem akciós 64.20', '64.20', 27, 0)");
    exec(
        u"INSERT INTO rates (provlocation_id, product_id, sub_id, db, kezdete, lej, huseg_lej) "
        u"VALUES"
        u" (10, 8, 1, 1, '2025-01-01', '2050-01-01', '2026-12-20'),"
        u" (10, 9, 1, 1, '2025-01-01', '2050-01-01', '2026-12-21'),"
        u" (20, 2, 2, 1, '2025-01-01', '2027-01-15', NULL)");
    // Runs from December 1 to January 31; the fixture's own rates end in 2025 or 2050, outside it.
    const reports::Period period{QDate(2026, 12, 1), QDate(2027, 1, 31)};
    ASSERT_TRUE(reports::RDIJLEJAR(db(), reports::ExpiryChoice::Loyalty, period, out, context()));
    const Page& p = doc().page(0);
    EXPECT_EQ(spot(p, QStringLiteral("Lejáró AKCIÓS díjtételek")), (Spot{25, 105, Align::Center}));
    EXPECT_EQ(spot(p, QStringLiteral("Csak az akciók!")), (Spot{29, 105, Align::Center}));
    EXPECT_EQ(spot(p, QStringLiteral("Hűség lejár")), (Spot{35, 180}));
    EXPECT_EQ(spot(p, QStringLiteral("Hűség akció")), (Spot{40, 130}));
    EXPECT_EQ(p.findText(QStringLiteral("Nem akciós 64.20")), nullptr);
    EXPECT_EQ(spot(p, QStringLiteral("2026.12.20")), (Spot{40, 180}));
    EXPECT_EQ(spot(p, QStringLiteral("Kecskemét, Fő utca 10")), (Spot{40, 80}));
    EXPECT_EQ(spot(p, QStringLiteral("1 db csomag")), (Spot{47, 120, Align::Right}));

    reports::RecordOutput other;
    // The Other choice goes by the rate's own end date: Nagy's Internet line ends on 2027-01-15,
    // inside the period, while the loyalty item is left out.
    ASSERT_TRUE(reports::RDIJLEJAR(db(), reports::ExpiryChoice::Other, period, other, context()));
    const Page& q = other.document().page(0);
    EXPECT_NE(q.findText(QStringLiteral("Lejáró díjtételek")), nullptr);
    EXPECT_EQ(spot(q, QStringLiteral("Internet 10M")), (Spot{40, 130}));
    EXPECT_EQ(spot(q, QStringLiteral("2027.01.15")), (Spot{40, 180}));
    EXPECT_EQ(q.findText(QStringLiteral("Hűség akció")), nullptr);
}

TEST_F(Lists, SubscribersWithTheirPackageLines) {
    reports::SubscriberFilter f;
    f.statuses = {core::SubscriberStatus::Active};
    // Status A takes in Kovács and Nagy only; Nagy's KTV rate ended in 2025, which is why only one
    // line of hers is current.
    ASSERT_TRUE(reports::RUGYFDIJCSOM(db(), f, out, context()));
    const Page& p = doc().page(0);
    // Nagy (Fő utca 2) first: her one current line, then Kovács.
    EXPECT_EQ(spot(p, QStringLiteral("Nagy Éva")), (Spot{40, 20}));
    EXPECT_EQ(spot(p, QStringLiteral("Internet 10M")), (Spot{40, 150}));
    EXPECT_EQ(spot(p, QStringLiteral("Kovács János")), (Spot{46, 20}));
    EXPECT_EQ(spot(p, QStringLiteral("KTV alap")), (Spot{46, 150}));
    EXPECT_EQ(spot(p, QStringLiteral("ÖSSZESEN: 2 Ügyfél")), (Spot{54, 20}));
}

TEST_F(Lists, BalanceNoticeListLeavesOutZeroBalancesUnlessAsked) {
    reports::SubscriberFilter f;
    f.statuses = {core::SubscriberStatus::Active, core::SubscriberStatus::Suspended,
                  core::SubscriberStatus::Terminated, core::SubscriberStatus::Barred};
    // The until date takes in Szabó's December invoice, so his balance is -3540.
    f.until = QDate(2026, 12, 31);
    f.skipZero = true;
    const auto t = reports::REGYENLEG(db(), f, {}, out, context());
    ASSERT_TRUE(t) << t.error().message.toStdString();
    EXPECT_EQ(t->subscribers, 4);
    const Page& p = doc().page(0);
    EXPECT_EQ(spot(p, QStringLiteral("Egyenleg közlő")), (Spot{25, 105, Align::Center}));
    // Address order puts Szabó (Baja) first because Tóth (Ba_a) is dropped; rows step by 5, so
    // Varga's overpayment is the fourth row, at 55.
    EXPECT_EQ(spot(p, QStringLiteral("3")), (Spot{40, 10}));
    EXPECT_EQ(spot(p, QStringLiteral("Szabó Kft.")), (Spot{40, 17}));
    EXPECT_EQ(spot(p, QStringLiteral("Baja Kossuth tér 1")), (Spot{40, 70}));
    EXPECT_EQ(spot(p, QStringLiteral("HÁTRALÉK")), (Spot{40, 130}));
    EXPECT_EQ(spot(p, QStringLiteral("TÚLFIZETÉS")), (Spot{55, 130}));
    EXPECT_EQ(p.findText(QStringLiteral("Tóth Béla")), nullptr);
    EXPECT_EQ(spot(p, QStringLiteral("ÖSSZESEN: 4 Ügyfél")), (Spot{62, 20}));
    // -9790 is -3540 - 4500 - 2050 + 300, the total of the four listed balances.
    EXPECT_EQ(spot(p, QStringLiteral("     -9 790")), (Spot{62, 200, Align::Right}));

    f.skipZero = false;
    reports::RecordOutput all;
    ASSERT_EQ(reports::REGYENLEG(db(), f, {}, all, context())->subscribers, 5);
    EXPECT_NE(all.document().page(0).findText(QStringLiteral("Tóth Béla")), nullptr);
}

TEST_F(Lists, DetailedBalanceNoticeHasEachStatementAndANewPagePerSubscriber) {
    reports::SubscriberFilter f;
    f.statuses = {core::SubscriberStatus::Active};
    f.skipZero = true;
    const auto t =
        reports::REGYENLEG(db(), f, {.detailed = true, .withEarlier = false}, out, context());
    ASSERT_TRUE(t);
    ASSERT_EQ(doc().pageCount(), 3);  // Nagy, Kovács, the totals
    EXPECT_EQ(spot(doc().page(0), QStringLiteral("Számlák:")), (Spot{50, 10}));
    // Each subscriber starts a page and the page numbers run on, so Kovács' page reads Lap: 2.
    EXPECT_NE(doc().page(1).findText(QStringLiteral("Kovács János")), nullptr);
    EXPECT_NE(doc().page(1).findText(QStringLiteral("Lap: 2")), nullptr);
    EXPECT_NE(doc().page(2).findText(QStringLiteral("ÖSSZESEN: 2 Ügyfél")), nullptr);
}

TEST_F(Lists, RemindersOnlyForArrearsWithTheDateInTheLetterAndTheStatementAboveTheSlip) {
    // Kovács gets 40 more invoices: his statement runs past the slip's top.
    for (int i = 0; i < 40; ++i) {
        // At ten forints each, Kovács owes 2050 + 40 × 10 = 2450, the amount printed on his
        // letter.
        line(u"invoices", 1, QStringLiteral("X-%1").arg(i, 3, 10, QLatin1Char('0')), {2026, 10, 1},
             1, u"10", 27, 1, u"61.10.1");
    }
    reports::SubscriberFilter f;
    f.statuses = {core::SubscriberStatus::Active, core::SubscriberStatus::Barred};
    f.until = QDate(2026, 12, 31);
    reports::ReminderLetter letter;
    // [DATUM] is replaced by today as 2026.12.13, and the \r\n break puts the two lines at rows 67
    // and 71.
    letter.templateText = QStringLiteral("Tisztelt Ügyfelünk!\r\nKelt: [DATUM]");
    const auto n = reports::RFELSZ(db(), f, letter, false, out, context());
    ASSERT_TRUE(n) << n.error().message.toStdString();
    EXPECT_EQ(*n, 2);  // Nagy and Kovács; Varga's overpayment gets none
    const Page& first = doc().page(0);
    EXPECT_NE(first.findText(QStringLiteral("Fizetési felszólítás")), nullptr);
    EXPECT_EQ(spot(first, QStringLiteral("Tisztelt Ügyfelünk!")), (Spot{67, 10}));
    EXPECT_EQ(spot(first, QStringLiteral("Kelt: 2026.12.13")), (Spot{71, 10}));
    ASSERT_EQ(doc().pageCount(), 3);
    const Page& kovacs = doc().page(1);
    EXPECT_NE(kovacs.findText(QStringLiteral("***2 450 Ft***")), nullptr);
    // Every X- line on Kovács' page must end above row 190; the rest continue on page 3.
    for (const auto& item : kovacs.items) {
        if (const auto* x = std::get_if<TextItem>(&item); x && x->text.startsWith(u"X-")) {
            EXPECT_LT(x->row, 190) << x->text.toStdString();
        }
    }
    EXPECT_NE(doc().page(2).findText(QStringLiteral(" folytatás...")), nullptr);

    // The desk's subscriber without arrears: only when the clerk said so.
    reports::SubscriberFilter one = f;
    one.only = core::SubscriberId(5);
    reports::RecordOutput none, forced;
    // The fourth argument forces a letter: false gives none for Varga's +300 balance, and true
    // gives one.
    EXPECT_EQ(*reports::RFELSZ(db(), one, letter, false, none, context()), 0);
    EXPECT_EQ(*reports::RFELSZ(db(), one, letter, true, forced, context()), 1);
}

TEST_F(Lists, AFailedQueryShowsTheServersReasonAndPrintsNothing) {
    // Dropping the archive table makes the invoice list's query fail.
    exec(u"DROP TABLE invoices_archive");
    Printing printing;
    reports::PreviewOutput preview(printing, {});
    const auto t =
        reports::RSZLALISTA(db(), reports::InvoiceDate::Issue, november(), preview, context());
    ASSERT_FALSE(t);
    EXPECT_TRUE(
        t.error().message.startsWith(QStringLiteral("A lista nem készült el!\nAdatbázis hiba: ")));
    EXPECT_TRUE(t.error().message.contains(QStringLiteral("invoices_archive")));
    // previews stays 0 because the error came before any preview.
    EXPECT_EQ(printing.previews, 0);
}

TEST_F(Lists, InvoiceListBreaksThePageAfterTheRowAt275WithTheHeaderAgain) {
    // 44 more invoices: 48 rows fill page 1 (40 to 275), the 49th starts page 2.
    for (int i = 0; i < 44; ++i) {
        line(u"invoices", 1, QStringLiteral("T-%1").arg(i, 3, 10, QLatin1Char('0')), {2026, 11, 20},
             1, u"127", 27, 1, u"61.10.1");
    }
    ASSERT_TRUE(reports::RSZLALISTA(db(), reports::InvoiceDate::Issue, november(), out, context()));
    ASSERT_EQ(doc().pageCount(), 2);
    const Page& second = doc().page(1);
    // The fixture's five rows are dated earlier, so T-042 is the 48th row, at 275, and T-043 opens
    // page 2 right after the header's last column label, Bruttó.
    EXPECT_EQ(spot(doc().page(0), QStringLiteral("T-042")), (Spot{275, 20}));
    EXPECT_EQ(spot(second, QStringLiteral("Lap: 2")), (Spot{20, 200, Align::Right}));
    EXPECT_EQ(spot(second,
                   QStringLiteral("Számlák számla kelte szerint. Időszak: 2026.11.01-2026.11.30")),
              (Spot{25, 105, Align::Center}));
    EXPECT_EQ(spot(second, QStringLiteral("ÁFa")), (Spot{35, 180, Align::Right}));
    EXPECT_EQ(second.texts().at(second.texts().indexOf(QStringLiteral("Bruttó")) + 1),
              QStringLiteral("T-043"));
    EXPECT_EQ(spot(second, QStringLiteral("T-043")), (Spot{40, 20}));
    // The totals come 12 under page 2's single row and count all 49 invoices.
    EXPECT_EQ(spot(second, QStringLiteral("49 db számla")), (Spot{52, 120, Align::Right}));
}
