/*
 * Tests for the invoice layout functions. Each test builds an InvoiceRecord from PrintLine values
 * made by line(), lays it out into a documents::Document with SZLANYOM, renderInvoice or one of
 * the slip functions, and then checks where text, line, barcode and image items land on the page.
 * Placement is compared by row, left edge, right edge (left plus width), font size and boldness
 * through expectPlaced; starting and count find texts by prefix. stationery() and printing()
 * supply the shared company header, bank accounts and print options. kIssue serves as both the
 * issue date and "today", so every printed date follows from these fixed values.
 */
#include "invoicing/invoice_layout.h"

#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using invoicing::PrintLine;
using invoicing::PrintMode;
using invoicing::SlipKind;

namespace {

// Issue date of every generated line and the default "today" of printing(); the balance test moves
// today one day past it, and the balance line is then not printed.
const QDate kIssue(2026, 12, 1);

// Builds one print line of invoice 365001 for subscriber 42, with fulfilment on 11.30 and due date
// 12.15. Quantity and gross unit price are parsed from text and dereferenced, so the literals
// passed in must parse. Location 10 gets one address and the pole P-12; any other location gets a
// second address and an empty pole. This lets the tests tell the location headings apart and check
// the trailing space left by an empty pole.
PrintLine line(qint64 location, const char* code, const char* text, const char* quantity, const char* gross,
               int vat, const char* unit = "hó", const char* comment = "") {
    PrintLine l;
    l.subscriberId = core::SubscriberId(42);
    l.locationId = location;
    l.number = u"365001"_s;
    l.date = kIssue;
    l.fulfilment = QDate(2026, 11, 30);
    l.due = QDate(2026, 12, 15);
    l.serviceCode = QString::fromUtf8(code);
    l.text = QString::fromUtf8(text);
    l.quantity = *core::Quantity::parse(QString::fromLatin1(quantity));
    l.grossUnit = *core::Money::parse(QString::fromLatin1(gross));
    l.vatPercent = vat;
    l.unit = QString::fromUtf8(unit);
    l.comment = QString::fromUtf8(comment);
    l.remark = u"Decemberi díjak"_s;
    l.paymentMode = u"CSEKK"_s;
    l.locationAddress = location == 10 ? u"Kecskemét, Fő utca 12"_s : u"Kecskemét, Kossuth tér 5"_s;
    l.pole = location == 10 ? u"P-12"_s : QString();
    l.name = u"Kovács János"_s;
    l.name2 = u"Kovácsné"_s;
    l.postcode = u"6000"_s;
    l.town = u"Kecskemét"_s;
    l.street = u"Fő utca"_s;
    l.houseNumber = u"12"_s;
    l.taxNumber = u"12345678-1-03"_s;
    return l;
}

// Company header lines and two bank accounts; 364690 is the invoice number at which the printed
// account changes. BankAccountSwitchesAtTheInvoiceNumber expects the first account from 364690 up
// and the second below it.
invoicing::InvoiceStationery stationery() {
    invoicing::InvoiceStationery s;
    s.company = invoicing::Company::fromList({u"Velmar Kft."_s, u"6000 Kecskemét, Fő utca 1."_s, u"11223344-2-03"_s,
                                              u"99999999-99999999"_s, u"info@velmar.hu"_s, u"76/123-456"_s});
    s.accounts = {u"11111111-22222222"_s, u"33333333-44444444"_s, 364690};
    return s;
}

// Print-mode options for the given copy number, with today set to kIssue; copy 1 is expected to
// print as the original, any other number as a copy.
invoicing::LayoutOptions printing(int copy = 1) {
    invoicing::LayoutOptions o;
    o.mode = PrintMode::Print;
    o.copy = copy;
    o.today = kIssue;
    return o;
}

// One expected placement. A negative left or right skips that edge check, and a size of 0 skips
// both the font size and the bold check.
struct Placed {
    QString text;
    double row, left, right, size;
    bool bold;
};

// The first text starting with the prefix on the page.
const documents::TextItem* starting(const documents::Page& page, const QString& prefix) {
    // Items are searched in page order and non-text items are skipped by get_if; the result is
    // nullptr when nothing matches, so callers assert before dereferencing it.
    for (const auto& item : page.items) {
        if (const auto* t = std::get_if<documents::TextItem>(&item); t && t->text.startsWith(prefix)) {
            return t;
        }
    }
    return nullptr;
}

// For each expectation, takes the first text item that equals the expected text and sits on
// exactly the expected row, because the same text (an amount, say) can appear on several rows. The
// rows of all equal texts are gathered only for the failure message. ASSERT_NE returns from this
// helper, so the expectations after a missing text are not checked.
void expectPlaced(const documents::Page& page, std::initializer_list<Placed> expected) {
    for (const Placed& e : expected) {
        const documents::TextItem* t = nullptr;
        QStringList rows;
        for (const auto& item : page.items) {
            if (const auto* i = std::get_if<documents::TextItem>(&item); i && i->text == e.text) {
                rows.append(QString::number(i->row));
                if (i->row == e.row && !t) {
                    t = i;
                }
            }
        }
        ASSERT_NE(t, nullptr) << "missing at row " << e.row << ": " << e.text.toStdString() << " (rows "
                              << rows.join(u',').toStdString() << ")";
        if (e.left >= 0) {
            EXPECT_DOUBLE_EQ(t->left, e.left) << e.text.toStdString();
        }
        if (e.right >= 0) {
            // The right edge is a sum of two doubles, so it is compared with a tolerance rather
            // than exactly.
            EXPECT_NEAR(t->left + t->width, e.right, 1e-9) << e.text.toStdString();
        }
        if (e.size > 0) {
            EXPECT_EQ(t->font.size, e.size) << e.text.toStdString();
            EXPECT_EQ(t->font.bold, e.bold) << e.text.toStdString();
        }
    }
}

// Counts texts beginning with the prefix, so a full text also counts any longer text that starts
// with it.
int count(const documents::Page& page, const QString& prefix) {
    int n = 0;
    for (const QString& t : page.texts()) {
        n += t.startsWith(prefix) ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST(InvoiceLayout, HeaderBlocksAndLinesSitInTheirColumns) {
    invoicing::InvoiceRecord record;
    // The expected money columns follow from the gross figures. The first line is 3000 gross at
    // 27%: VAT 3000 × 27/127 = 637.80 and net 2362.20. The second is 3 × 1234.56 = 3703.68 gross,
    // printed whole as 3 704, with VAT 787.41, net 3703.68 − 787.41 = 2916.27 and net unit price
    // 972.09. The leading "SZJ " of the first service code is expected to be dropped.
    record.lines = {line(10, "SZJ 61.10.1", "KTV alap", "1", "3000", 27, "hó", "Alap TV"),
                    line(10, "61.10.2", "Internet 10M szélessávú hozzáférés", "3", "1234.56", 27, "hó",
                         "2026.12.01-2026.12.31 időszakra")};
    documents::Document doc;
    invoicing::SZLANYOM(doc, record, stationery(), printing());
    ASSERT_EQ(doc.pageCount(), 1);
    const documents::Page& p = doc.page(0);
    // Header blocks: the title and copy line are right-aligned at 200, the company block starts at
    // 32, and the customer block starts at 110. The date and payment labels sit at 8 with their
    // values at 34, four rows apart from 39 to 59.
    expectPlaced(p, {
        {u"S z á m l a"_s, 8, -1, 200, 15, true},
        {u"Példányszám: 01. eredeti példány"_s, 15, -1, 200, 9, false},
        {u"Számlaszám: 365001"_s, 20, -1, 200, 0, false},
        {u"Velmar Kft."_s, 5, 32, -1, 8, true},
        {u"6000 Kecskemét, Fő utca 1."_s, 10, 32, -1, 8, true},
        {u"Adószám: 11223344-2-03"_s, 15, 32, -1, 8, false},
        {u"Bankszámla: 11111111-22222222"_s, 19, 32, -1, 8, false},
        {u"E-mail: info@velmar.hu"_s, 23, 32, -1, 8, false},
        {u"Ügyfélszolgálat: 76/123-456"_s, 35, 8, -1, 8, false},
        {u"Ügyfél: ( Adószáma: 12345678-1-03 )"_s, 40, 110, -1, 9, true},
        {u"Kovács János"_s, 45, 110, -1, 9, true},
        {u"Kovácsné"_s, 50, 110, -1, 9, true},
        {u"6000, Kecskemét"_s, 55, 110, -1, 9, true},
        {u"Fő utca 12"_s, 60, 110, -1, 9, true},
        {u"Ügyfélszám:"_s, 39, 8, -1, 8, false},
        {u"ID000042"_s, 39, 34, -1, 8, true},
        {u"Fizetés módja:"_s, 43, 8, -1, 8, false},
        {u"CSEKK"_s, 43, 34, -1, 8, false},
        {u"Teljesítés ideje:"_s, 47, 8, -1, 8, false},
        {u"2026.11.30"_s, 47, 34, -1, 8, false},
        {u"Számla kelte:"_s, 51, 8, -1, 8, false},
        {u"2026.12.01"_s, 51, 34, -1, 8, false},
        {u"Fizetés határideje:"_s, 55, 8, -1, 8, false},
        {u"2026.12.15"_s, 55, 34, -1, 8, false},
        {u"Megjegyzés: "_s, 59, 8, -1, 8, false},
        {u"Decemberi díjak"_s, 59, 25, -1, 8, true},
        // The location, then each line: code, text, the money columns.
        {u"Szolgáltatás helye: Kecskemét, Fő utca 12 P-12"_s, 70, 8, -1, 7, false},
        {u"61.10.1"_s, 74, 8, -1, 6, false},
        {u"KTV alap (Alap TV)"_s, 74, 25, -1, 6, false},
        {u"3 000"_s, 74, -1, 200, 7, false},
        {u"2 362.20"_s, 74, -1, 140, 7, false},
        {u"637.80"_s, 74, -1, 178, 7, false},
        // Text and comment of 50 characters or more: the comment a row lower.
        {u"Internet 10M szélessávú hozzáférés"_s, 77, 25, -1, 6, false},
        {u"(2026.12.01-2026.12.31 időszakra)"_s, 80, 25, -1, 6, false},
        {u"972.09"_s, 77, -1, 140, 7, false},
        {u"2 916.27"_s, 77, -1, 160, 7, false},
        {u"787.41"_s, 77, -1, 178, 7, false},
        {u"3 704"_s, 77, -1, 200, 7, false},
        {u"3"_s, 77, -1, 105, 7, false},
    });
    // Column headings form one text at row 64, each heading padded to a fixed width so the columns
    // line up in a single string.
    const documents::TextItem* headings = starting(p, u"SzJ."_s);
    ASSERT_NE(headings, nullptr);
    EXPECT_EQ(headings->row, 64);
    EXPECT_EQ(headings->text, u"SzJ."_s.leftJustified(22) + u"Megnevezés"_s.leftJustified(75) +
                                  u"Áfa %"_s.leftJustified(16) + u"Mennyiség"_s.leftJustified(38) +
                                  u"Egységár"_s.leftJustified(18) + u"Nettó érték"_s.leftJustified(19) +
                                  u"Áfa összeg"_s.leftJustified(21) + u"Bruttó érték"_s);
    // The line after a two-row line starts below its comment.
    EXPECT_EQ(count(p, u"Szolgáltatás helye:"_s), 1);
    // The total comes at row 85, below the second line's comment row 80 rather than its text row
    // 77.
    EXPECT_EQ(p.findText(u"Számla összege:"_s)->row, 85);
    // Exactly which barcodes appear is not fixed; every barcode found must encode the subscriber
    // ID at top 42 and left 60, and at least one must exist.
    bool barcode = false;
    for (const auto& item : p.items) {
        if (const auto* b = std::get_if<documents::BarcodeItem>(&item)) {
            barcode = true;
            EXPECT_EQ(b->data, u"ID000042"_s);
            EXPECT_EQ(b->top, 42);
            EXPECT_EQ(b->left, 60);
            EXPECT_FALSE(b->bars.empty());
        }
    }
    EXPECT_TRUE(barcode);
}

TEST(InvoiceLayout, TotalsAndVatSummaryRoundPerRate) {
    invoicing::InvoiceRecord record;
    // The 27% lines come to 3000 + 3703.68 = 6703.68 gross, printed as 6 704, with net 2362.20 +
    // 2916.27 = 5278.47 printed as 5 278, and VAT 1 426. The 5% line is 2 × 999.99 = 1999.98
    // gross, printed as 2 000, with net 1999.98/1.05 = 1904.74 printed as 1 905, and VAT 95.
    // Summed, this gives 7 183 net, 1 521 VAT and 8 704 gross. The second location starts a new
    // location heading at row 80.
    record.lines = {line(10, "61.10.1", "KTV alap", "1", "3000", 27), line(10, "61.10.2", "Internet", "3", "1234.56", 27),
                    line(11, "61.10.5", "Kábel", "2", "999.99", 5, "db")};
    documents::Document doc;
    invoicing::SZLANYOM(doc, record, stationery(), printing());
    const documents::Page& p = doc.page(0);
    // 70 location, 74/77 lines, 80 location, 84 line: the rule at 87.
    const double rule = 87;
    // The VAT summary lists rates in ascending order (5% at rule + 7, 27% at rule + 11), with the
    // bold totals five rows below the last rate.
    expectPlaced(p, {
        {u"Szolgáltatás helye: Kecskemét, Kossuth tér 5 "_s, 80, 8, -1, 7, false},
        {u"Számla összege:"_s, rule + 2, 150, -1, 11, true},
        {u"8 704 Ft"_s, rule + 2, -1, 200, 11, true},
        {u"Azaz, nyolcezer-hétszáznégy Ft"_s, rule + 10, -1, 200, 7, false},
        {u"Számlaösszesítő"_s, rule + 2, 8, -1, 7, false},
        {u"Nettó Ár"_s, rule + 2, -1, 40, 7, false},
        {u"ÁFA Érték"_s, rule + 2, -1, 55, 7, false},
        {u"Bruttó Ár"_s, rule + 2, -1, 70, 7, false},
        {u"5%-os ÁFA:"_s, rule + 7, 8, -1, 7, false},
        {u"1 905"_s, rule + 7, -1, 40, 7, false},
        {u"95"_s, rule + 7, -1, 55, 7, false},
        {u"2 000"_s, rule + 7, -1, 70, 7, false},
        {u"27%-os ÁFA:"_s, rule + 11, 8, -1, 7, false},
        {u"5 278"_s, rule + 11, -1, 40, 7, false},
        {u"1 426"_s, rule + 11, -1, 55, 7, false},
        {u"6 704"_s, rule + 11, -1, 70, 7, false},
        {u"7 183"_s, rule + 16, -1, 40, 7, true},
        {u"1 521"_s, rule + 16, -1, 55, 7, true},
        {u"8 704"_s, rule + 16, -1, 70, 7, true},
        {u"1 904.74"_s, 84, -1, 160, 7, false},
        {u"db"_s, 84, 115, -1, 7, false},
    });
    // Negative amounts keep their sign in words and figures, and -1234567.5 is expected to round
    // to -1 234 568, away from zero.
    EXPECT_EQ(invoicing::amountInWords(-1500), u"mínusz egyezer-ötszáz"_s);
    EXPECT_EQ(invoicing::moneyText(*core::Money::parse(u"-0.5")), u"-0.50"_s);
    EXPECT_EQ(invoicing::forintText(*core::Money::parse(u"-900")), u"-900"_s);
    EXPECT_EQ(invoicing::forintText(*core::Money::parse(u"-1234567.5")), u"-1 234 568"_s);
}

TEST(InvoiceLayout, CallChargesSummedPerNumberWithADetailBlock) {
    invoicing::InvoiceRecord record;
    // The two local-call lines carry the same number and are expected to be summed into one charge
    // line: 2 × 12.70 + 5 × 25.40 = 152.40 gross, net 120.00 and VAT 32.40, printed whole as 152.
    // The mobile call is 63.50 gross, 50.00 net and 13.50 VAT, printed as 64. Each summed charge
    // line shows the unit "HÓ".
    record.lines = {line(10, "61.10.3", "Telefon", "1", "1000", 27),
                    line(10, "SZJ 64.20.11", "0676123456 Helyi hívás", "2", "12.70", 27, "Perc", "2026.11.01-2026.11.30"),
                    line(10, "64.20.12.1", "0676123456 Helyi hívás", "5", "25.40", 27, "Perc", "2026.11.01-2026.11.30"),
                    line(10, "64.20.28", "0676999888 Mobil hívás", "1", "63.50", 27, "", "2026.11.01-2026.11.30")};
    documents::Document doc;
    invoicing::SZLANYOM(doc, record, stationery(), printing());
    const documents::Page& p = doc.page(0);
    EXPECT_EQ(count(p, u"Telefon forgalmi díj - "_s), 2);
    EXPECT_EQ(p.findText(u"Helyi hívás"_s)->font.size, 5);
    expectPlaced(p, {
        {u"Telefon"_s, 74, 25, -1, 6, false},
        {u"Telefon forgalmi díj - 0676123456"_s, 77, 25, -1, 6, false},
        {u"Telefon forgalmi díj - 0676999888"_s, 80, 25, -1, 6, false},
        {u"HÓ"_s, 77, 115, -1, 7, false},
        {u"120.00"_s, 77, -1, 140, 7, false},
        {u"32.40"_s, 77, -1, 178, 7, false},
        {u"152"_s, 77, -1, 200, 7, false},
        {u"50.00"_s, 80, -1, 140, 7, false},
        {u"13.50"_s, 80, -1, 178, 7, false},
        {u"64"_s, 80, -1, 200, 7, false},
    });
    const documents::TextItem* detail = p.findText(u"Telefon részletező:"_s);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->font.size, 8);
    EXPECT_TRUE(detail->font.bold);
    // The detail rows begin four below the "Telefon részletező:" heading.
    const double start = detail->row + 4;
    // Headings and lines in the first column, 3 mm apart, in text order.
    QList<std::pair<QString, double>> rows;
    for (const auto& item : p.items) {
        // Only texts at left 8 from that row on are kept, which picks out the detail block's first
        // column in item order.
        if (const auto* t = std::get_if<documents::TextItem>(&item); t && t->row >= start && t->left == 8) {
            rows.append({t->text, t->row - start});
        }
    }
    EXPECT_EQ(rows, (QList<std::pair<QString, double>>{{u"0676123456"_s, 0},
                                                       {u"Helyi hívás"_s, 3},
                                                       {u"Helyi hívás"_s, 6},
                                                       {u"0676999888"_s, 9},
                                                       {u"Mobil hívás"_s, 12}}));
    const documents::TextItem* heading = p.findText(u"0676999888"_s);
    EXPECT_TRUE(heading->font.bold);
    EXPECT_TRUE(heading->font.underline);
    EXPECT_EQ(heading->font.size, 6);
    // Quantity, unit ("Perc" when empty) and gross amount of each call.
    expectPlaced(p, {{u"Perc"_s, start + 12, 48, -1, 5, false}, {u"64"_s, start + 12, -1, 63, 5, false}});
    const documents::TextItem* total = p.findText(u"Számla összege:"_s);
    // The invoice total must sit above the detail block, which comes after the totals.
    EXPECT_LT(total->row, detail->row);
}

TEST(InvoiceLayout, LongInvoicesOverflowAndTheSlipStandsOnTheLastPage) {
    struct Case {
        int lines;
        int pages;
    } cases[] = {{70, 2}, {98, 3}};
    for (const Case& c : cases) {
        invoicing::InvoiceRecord record;
        for (int i = 0; i < c.lines; ++i) {
            record.lines.append(line(10, "61.10.1", "KTV alap", "1", "100", 27));
        }
        invoicing::LayoutOptions o = printing();
        o.slip = SlipKind::Savings;
        documents::Document doc;
        invoicing::SZLANYOM(doc, record, stationery(), o);
        ASSERT_EQ(doc.pageCount(), c.pages) << c.lines;
        // Every page but the last ends with a numbered continuation note at size 7, has no slip
        // and repeats the invoice number.
        for (int i = 0; i + 1 < c.pages; ++i) {
            const documents::Page& p = doc.page(i);
            const QString end = QString::number(i + 1) + u". oldal vége, folytatás a következo lapon"_s;
            ASSERT_NE(p.findText(end), nullptr) << c.lines << " page " << i + 1;
            EXPECT_EQ(p.findText(end)->font.size, 7);
            EXPECT_EQ(p.findText(u"Ügyfélszám: ID000042"_s), nullptr);
            EXPECT_NE(p.findText(u"Számlaszám: 365001"_s), nullptr);
        }
        // Page 1 holds 58 lines: the row passes 245 after the 58th.
        EXPECT_EQ(count(doc.page(0), u"KTV alap"_s), 58);
        EXPECT_DOUBLE_EQ(doc.page(0).findText(u"1. oldal vége, folytatás a következo lapon"_s)->row, 258);
        const documents::Page& second = doc.page(1);
        ASSERT_NE(second.findText(u"365001 sz. számla folytatása"_s), nullptr);
        EXPECT_EQ(second.findText(u"365001 sz. számla folytatása"_s)->row, 70);
        // The second page holds every remaining line (12 or 40). With 98 lines the third page
        // therefore has no lines and no total, only the slip, as the last check expects.
        EXPECT_EQ(count(second, u"KTV alap"_s), c.lines - 58);
        const documents::Page& last = doc.page(c.pages - 1);
        ASSERT_NE(last.findText(u"Ügyfélszám: ID000042"_s), nullptr) << c.lines;
        EXPECT_EQ(last.findText(u"Ügyfélszám: ID000042"_s)->row, 232);
        for (const auto& item : last.items) {
            if (const auto* t = std::get_if<documents::TextItem>(&item); t && t->text.startsWith(u"***")) {
                // Slip amounts are wrapped in asterisks and must stand at row 200 or below.
                EXPECT_EQ(t->text, c.lines == 70 ? u"***7 000 Ft***"_s : u"***9 800 Ft***"_s);
                EXPECT_GE(t->row, 200);
            }
        }
        EXPECT_EQ(count(last, u"Számla összege:"_s), c.pages == 3 ? 0 : 1);
    }
}

TEST(InvoiceLayout, SavingsSlipFields) {
    invoicing::SlipData slip;
    // The payer has subscriber 42 and no extra fields; slip.due is left unset, so the due date is
    // derived from the date passed to CSEKKNYOMT.
    slip.payer = {core::SubscriberId(42), u"Kovács János"_s, u"Kovácsné"_s, u"6000"_s, u"Kecskemét"_s,
                  u"Fő utca"_s, u"12"_s, {}, {}};
    slip.amount = 12345;
    slip.remark = u"Decemberi díjak"_s;
    documents::Document doc;
    // The slip's amount, its wording and the payer each appear twice, once per part of the slip.
    invoicing::CSEKKNYOMT(doc, stationery().company, slip, {}, QDate(2026, 12, 1));
    const documents::Page& p = doc.page(0);
    EXPECT_EQ(count(p, u"***12 345 Ft***"_s), 2);
    EXPECT_EQ(count(p, u"tizenkettőezer-háromszáznegyvenöt Ft"_s), 2);
    EXPECT_EQ(count(p, u"Kovács János"_s), 2);
    expectPlaced(p, {
        {u"2026.12.09"_s, 235, 10, -1, 0, false},  // no due date: today + 8 days
        {u"Ügyfélszám: ID000042"_s, 232, 105, -1, 8, true},
        {u"Megjegyzés:"_s, 217, 150, -1, 8, false},
        {u"Decemberi díjak"_s, 222, 150, -1, 7, false},
        {u"Velmar Kft."_s, 251, 70, -1, 8, true},
    });
    // Payer rows are gathered in item order: each pair is the left part at x 8 and then the right
    // part at x 135. The left part steps 4 rows from 250, and the right part steps irregularly
    // from 256 to 271.
    QList<std::pair<double, double>> payer;
    QList<std::pair<double, double>> amounts;
    for (const auto& item : p.items) {
        if (const auto* t = std::get_if<documents::TextItem>(&item)) {
            if (t->text == u"Kovács János" || t->text == u"Kovácsné" || t->text == u"6000 Kecskemét" ||
                t->text == u"Fő utca 12") {
                payer.append({t->row, t->left});
            }
            if (t->text.startsWith(u"***")) {
                amounts.append({t->row, t->left + t->width});
            }
        }
    }
    EXPECT_EQ(payer, (QList<std::pair<double, double>>{
                         {250, 8}, {256, 135}, {254, 8}, {261, 135}, {258, 8}, {265, 135}, {262, 8}, {271, 135}}));
    ASSERT_EQ(amounts.size(), 2);
    // The first amount is right-aligned at 37 on row 212, and the second is right-aligned at 100.
    EXPECT_EQ(amounts[0].first, 212);
    EXPECT_NEAR(amounts[0].second, 37, 1e-9);
    EXPECT_NEAR(amounts[1].second, 100, 1e-9);
}

TEST(InvoiceLayout, PostalSlipAtTheFormsPositionsWithTheFormOnlyOnScreen) {
    // POSTAICSEKKNYOMT only receives the path of the form image, so the file just has to exist at
    // that path.
    QTemporaryDir dir;
    const QString form = dir.filePath(u"sargacsekk_minta.jpg"_s);
    QFile f(form);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("jpg");
    f.close();
    invoicing::SlipData slip;
    slip.payer = {core::SubscriberId(123), u"Kovács János"_s, u"Kovácsné"_s, u"6000"_s, u"Kecskemét"_s,
                  u"Fő utca"_s, u"12"_s, {}, {}};
    slip.amount = 12345;
    slip.due = QDate(2026, 12, 15);
    slip.invoiceNumber = u"365001"_s;
    // Both modes lay out the same texts; only View mode adds the form as an image of 210 × 108
    // from row 191, and Print mode adds none.
    for (const PrintMode mode : {PrintMode::Print, PrintMode::View}) {
        documents::Document doc;
        invoicing::POSTAICSEKKNYOMT(doc, slip, mode, form, QDate(2026, 12, 1));
        const documents::Page& p = doc.page(0);
        int images = 0;
        for (const auto& item : p.items) {
            if (const auto* i = std::get_if<documents::ImageItem>(&item)) {
                ++images;
                EXPECT_EQ(i->top, 191);
                EXPECT_EQ(i->left, 0);
                EXPECT_EQ(i->width, 210);
                EXPECT_EQ(i->height, 108);
            }
        }
        EXPECT_EQ(images, mode == PrintMode::Print ? 0 : 1);
        EXPECT_EQ(count(p, u"***12 345***"_s), 2);
        EXPECT_EQ(count(p, u"*TIZENKETTŐEZER-"_s), 2);
        EXPECT_EQ(count(p, u"HÁROMSZÁZNEGYVENÖT*"_s), 2);
        EXPECT_EQ(count(p, u"KOVÁCS JÁNOS KOVÁCSNÉ"_s), 2);
        // Postal slip texts are upper case. The amount in words is split across two rows with
        // asterisks at its ends, and the name and second name are joined on one line.
        expectPlaced(p, {
            {u"***12 345***"_s, 200.4, 4, -1, 12, false},
            {u"*TIZENKETTŐEZER-"_s, 212, 6, -1, 7, true},
            {u"HÁROMSZÁZNEGYVENÖT*"_s, 218, 6, -1, 7, true},
            {u"2026.12.15"_s, 231, 36, -1, 9, true},
            {u"ID000123"_s, 235, 37, -1, 8, true},
            {u"10001238"_s, 234, 69, -1, 12, false},
            {u"KOVÁCS JÁNOS KOVÁCSNÉ"_s, 248, 8, -1, 9, false},
            {u"KECSKEMÉT"_s, 252, 8, -1, 9, false},
            {u"FŐ UTCA 12"_s, 256, 8, -1, 9, false},
            {u"6000"_s, 260, 10.5, -1, 9, false},
            {u"Azon: ID000123"_s, 206.3, 157, -1, 8, false},
            {u"Fiz.hat: 2026.12.15"_s, 210.3, 157, -1, 8, false},
            {u"Számlaszám: 365001"_s, 214.3, 157, -1, 8, false},
        });
        // The right column at left 143 must hold exactly four size-9 texts, at rows 248, 252, 256
        // and 264.
        QList<std::pair<double, double>> right;
        for (const auto& item : p.items) {
            if (const auto* t = std::get_if<documents::TextItem>(&item); t && t->left == 143) {
                right.append({t->row, t->font.size});
            }
        }
        EXPECT_EQ(right, (QList<std::pair<double, double>>{{248, 9}, {252, 9}, {256, 9}, {264, 9}}));
    }
}

TEST(InvoiceLayout, CopyNumberTitleAndPdfPositions) {
    invoicing::InvoiceRecord record;
    record.lines = {line(10, "61.10.1", "KTV alap", "1", "3000", 27)};
    struct Case {
        PrintMode mode;
        bool pdf;
        int copy;
        const char16_t* title;
        const char16_t* copyText;
    } cases[] = {
        {PrintMode::Print, false, 1, u"S z á m l a", u"Példányszám: 01. eredeti példány"},
        {PrintMode::Print, false, 12, u"S z á m l a", u"Példányszám: 12. példány/másolat"},
        {PrintMode::View, false, 0, u"Próba", u"Példányszám: 00. példány/másolat"},
        {PrintMode::Pdf, true, 3, u"Próba", u"Példányszám: 03. példány/másolat"},
        {PrintMode::Print, true, 1, u"S z á m l a", u"Példányszám: 01. eredeti példány"},  // the monthly archive
    };
    for (const Case& c : cases) {
        invoicing::LayoutOptions o = printing(c.copy);
        o.mode = c.mode;
        o.pdf = c.pdf;
        o.slip = SlipKind::Savings;
        documents::Document doc;
        invoicing::SZLANYOM(doc, record, stationery(), o);
        const documents::Page& p = doc.page(0);
        const QString title = QString::fromUtf16(c.title);
        ASSERT_NE(p.findText(title), nullptr) << title.toStdString();
        ASSERT_NE(p.findText(QString::fromUtf16(c.copyText)), nullptr) << c.copy;
        const documents::TextItem* company = p.findText(u"Velmar Kft."_s);
        // With the pdf flag the company block moves to left 37 and row 8, and the e-mail line to
        // row 24.
        EXPECT_EQ(company->left, c.pdf ? 37 : 32);
        EXPECT_EQ(company->row, c.pdf ? 8 : 5);
        EXPECT_EQ(p.findText(u"E-mail: info@velmar.hu"_s)->row, c.pdf ? 24 : 23);
        // The quantity heading is padded to 36 characters instead of 38 when pdf is set, so
        // "Egységár" starts two characters earlier.
        EXPECT_EQ(starting(p, u"SzJ."_s)->text.indexOf(u"Egységár"), c.pdf ? 22 + 75 + 16 + 36 : 22 + 75 + 16 + 38);
        // The slip is for paper and previews, never for a PDF.
        EXPECT_EQ(p.findText(u"Ügyfélszám: ID000042"_s) != nullptr, !c.pdf);
        for (const auto& item : p.items) {
            // The first full-width rule from 8 to 200 is expected at row 66 for a PDF and 68
            // otherwise; the loop stops after checking it.
            if (const auto* l = std::get_if<documents::LineItem>(&item); l && l->column1 == 8 && l->column2 == 200) {
                EXPECT_EQ(l->row1, c.pdf ? 66 : 68);
                break;
            }
        }
    }
}

TEST(InvoiceLayout, BalanceBlockAndTheArrearsAsSlipAmount) {
    struct Case {
        const char* balance;
        QDate today;
        const char16_t* balanceText;  // nullptr: not printed
        const char16_t* slipAmount;
    } cases[] = {
        {"-1234.50", kIssue, u"Aktuális egyenleg, befizetendo:1 235 Ft", u"***1 235 Ft***"},
        {"500", kIssue, u"Aktuális egyenleg, túlfizetés:500 Ft", u"***0 Ft***"},
        {"0", kIssue, u"Aktuális egyenleg, befizetendo:0 Ft", u"***0 Ft***"},
        {"-800", kIssue.addDays(1), nullptr, u"***800 Ft***"},
    };
    for (const Case& c : cases) {
        invoicing::InvoiceRecord record;
        record.lines = {line(10, "61.10.1", "KTV alap", "1", "3000", 27)};
        record.balance = *core::Money::parse(QString::fromLatin1(c.balance));
        // With balanceBlock set, the last payment is printed bold at left 8, and the balance text
        // is right-aligned at 200 on the same row.
        record.lastPayment = invoicing::LastPayment{QDate(2026, 11, 20), *core::Money::parse(u"4500")};
        invoicing::LayoutOptions o = printing();
        o.today = c.today;
        o.balanceBlock = true;
        o.arrearsAsSlipAmount = true;
        o.slip = SlipKind::Savings;
        documents::Document doc;
        invoicing::SZLANYOM(doc, record, stationery(), o);
        const documents::Page& p = doc.page(0);
        const documents::TextItem* paid =
            p.findText(u"Utolsó befizetés dátuma:  2026.11.20  Összege: 4 500 Ft  Köszönjük! "_s);
        ASSERT_NE(paid, nullptr);
        EXPECT_EQ(paid->left, 8);
        EXPECT_TRUE(paid->font.bold);
        if (c.balanceText) {
            const documents::TextItem* b = p.findText(QString::fromUtf16(c.balanceText));
            ASSERT_NE(b, nullptr) << c.balance;
            EXPECT_EQ(b->row, paid->row);
            EXPECT_NEAR(b->left + b->width, 200, 1e-9);
        } else {
            EXPECT_EQ(starting(p, u"Aktuális egyenleg"_s), nullptr);
        }
        EXPECT_EQ(count(p, QString::fromUtf16(c.slipAmount)), 2) << c.balance;
    }
    // Without the flag the slip asks for the invoice total.
    invoicing::InvoiceRecord record;
    record.lines = {line(10, "61.10.1", "KTV alap", "1", "3000", 27)};
    record.balance = *core::Money::parse(u"500");
    invoicing::LayoutOptions o = printing();
    o.slip = SlipKind::Postal;
    documents::Document doc;
    invoicing::SZLANYOM(doc, record, stationery(), o);
    // The postal slip prints the amount without "Ft", here the 3 000 invoice total; the
    // last-payment line is absent without balanceBlock.
    EXPECT_EQ(count(doc.page(0), u"***3 000***"_s), 2);
    EXPECT_EQ(starting(doc.page(0), u"Utolsó befizetés"_s), nullptr);
}

TEST(InvoiceLayout, EarlierLayoutUntilTheSwitchDay) {
    // The switch day is 2015.02.24: earlier dates use the earlier layout, and that day and later
    // dates do not.
    EXPECT_TRUE(invoicing::usesEarlierLayout(QDate(2015, 2, 23)));
    EXPECT_FALSE(invoicing::usesEarlierLayout(QDate(2015, 2, 24)));
    EXPECT_TRUE(invoicing::usesEarlierLayout(QDate(2014, 12, 31)));
    EXPECT_FALSE(invoicing::usesEarlierLayout(QDate(2100, 1, 1)));

    QList<PrintLine> lines = {line(10, "61.10.1", "KTV alap", "1", "3000", 27, "hó", "Alap TV"),
                              line(10, "64.20.11", "0676123456 Helyi hívás", "2", "12.70", 27, "Perc", "nov"),
                              line(10, "64.20.11", "0676123456 Helyi hívás", "5", "25.40", 27, "Perc", "nov")};
    for (PrintLine& l : lines) {
        l.date = QDate(2015, 2, 23);
    }
    invoicing::InvoiceRecord record;
    record.lines = lines;
    invoicing::InvoiceStationery s = stationery();
    // footer lines are expected four rows apart in the earlier layout and three in the current
    // one; the footer2 line is printed at size 14 or 12.
    s.assets.footer = {u"Köszönjük, hogy minket választott."_s, u"Második sor"_s};
    s.assets.footer2 = {u"Nagy betűs sor"_s};
    invoicing::LayoutOptions o = printing();
    o.slip = SlipKind::Postal;
    documents::Document doc;
    // renderInvoice chooses the layout from the lines' date, as the second render with only the
    // dates changed shows.
    invoicing::renderInvoice(doc, record, s, o);
    const documents::Page& p = doc.page(0);
    expectPlaced(p, {
        {u"Szolgáltatás helye: Kecskemét, Fő utca 12"_s, 70, 8, -1, 7, false},
        {u"KTV alap"_s, 74, 25, -1, 6, false},
        {u"0676123456 Helyi hívás"_s, 78, 25, -1, 6, false},
    });
    // In the earlier layout the two calls to one number stay as separate lines, with no pole, no
    // comment, no summed charge and no detail block.
    EXPECT_EQ(count(p, u"0676123456 Helyi hívás"_s), 2);
    EXPECT_EQ(p.findText(u"Telefon részletező:"_s), nullptr);
    EXPECT_EQ(starting(p, u"Telefon forgalmi díj"_s), nullptr);
    const double footer = p.findText(u"Köszönjük, hogy minket választott."_s)->row;
    EXPECT_EQ(p.findText(u"Második sor"_s)->row, footer + 4);
    EXPECT_EQ(p.findText(u"Nagy betűs sor"_s)->row, footer + 8);
    EXPECT_EQ(p.findText(u"Nagy betűs sor"_s)->font.size, 14);
    // Always the savings cooperative's slip.
    EXPECT_NE(p.findText(u"Ügyfélszám: ID000042"_s), nullptr);
    EXPECT_EQ(starting(p, u"Azon: ID"_s), nullptr);

    // The same invoice a day later: pole, comment, grouping, detail block, 3 mm footer.
    for (PrintLine& l : record.lines) {
        l.date = QDate(2015, 2, 24);
    }
    documents::Document now;
    invoicing::renderInvoice(now, record, s, o);
    const documents::Page& q = now.page(0);
    EXPECT_NE(q.findText(u"Szolgáltatás helye: Kecskemét, Fő utca 12 P-12"_s), nullptr);
    EXPECT_NE(q.findText(u"KTV alap (Alap TV)"_s), nullptr);
    EXPECT_NE(q.findText(u"Telefon részletező:"_s), nullptr);
    const double footer2 = q.findText(u"Köszönjük, hogy minket választott."_s)->row;
    EXPECT_EQ(q.findText(u"Második sor"_s)->row, footer2 + 3);
    EXPECT_EQ(q.findText(u"Nagy betűs sor"_s)->font.size, 12);
    EXPECT_NE(starting(q, u"Azon: ID"_s), nullptr);
}

TEST(InvoiceLayout, BankAccountSwitchesAtTheInvoiceNumber) {
    const invoicing::BankAccounts a{u"11111111-22222222"_s, u"33333333-44444444"_s, 364690};
    struct Case {
        const char* number;
        const char16_t* account;
    } cases[] = {{"364689", u"33333333-44444444"},
                 {"364690", u"11111111-22222222"},
                 {"1000000", u"11111111-22222222"},  // more digits, not a smaller text
                 {"99999", u"33333333-44444444"},
                 {"", u"11111111-22222222"}};
    // The comparison is numeric: "1000000" has more digits and gets the first account, while an
    // empty number also gets the first account.
    for (const Case& c : cases) {
        EXPECT_EQ(a.forInvoice(QString::fromLatin1(c.number)), QString::fromUtf16(c.account)) << c.number;
    }
    invoicing::InvoiceRecord record;
    record.lines = {line(10, "61.10.1", "KTV alap", "1", "3000", 27)};
    record.lines[0].number = u"364689"_s;
    documents::Document doc;
    invoicing::SZLANYOM(doc, record, stationery(), printing());
    // The printed header uses the account chosen for the line's invoice number, here the second
    // one since 364689 is below 364690.
    EXPECT_NE(doc.page(0).findText(u"Bankszámla: 33333333-44444444"_s), nullptr);
}
