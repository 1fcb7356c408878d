/*
 * Tests that turn written invoices into the authority's invoice data documents and check them
 * field by field, plus how outbox rows follow invoice writes, credit notes and cancellation, how
 * the supplier is read, and the signature and token helpers. The fixture's write() issues an
 * invoice dated today, with fulfilment a day earlier and payment due in eight days. data() looks
 * up that invoice's outbox row and builds the document for that single row. parse() requires no
 * row error, no xmllint complaint and parsable XML before any field is read. Reporting is switched
 * on in SetUp, so every write queues an outbox row unless a test turns it off first.
 */
#include "onlinereport/invoice_data.h"
#include "invoicing/fixture.h"
#include "invoicing/invoice.h"
#include "onlinereport/crypto.h"
#include "onlinereport/outbox.h"
#include "onlinereport/schema_check.h"

#include <pugixml.hpp>

using namespace Qt::StringLiterals;

namespace tarvo::test {

namespace {

using onlinereport::Operation;
using onlinereport::State;

// Builds one line at location 10, product 1, with a fixed service code and source. Quantity and
// gross unit price are parsed from decimal text and dereferenced without a check, so every literal
// passed here must parse. VAT defaults to 27 percent and the unit to "hó", which the first test
// sees reported as MONTH.
invoicing::Line line(const QString& text, const char* quantity, const char* gross, int vat = 27,
                     const QString& unit = u"hó"_s) {
    invoicing::Line l;
    l.locationId = 10;
    l.productId = 1;
    l.text = text;
    l.quantity = *core::Quantity::parse(QString::fromLatin1(quantity));
    l.grossUnit = *core::Money::parse(QString::fromLatin1(gross));
    l.vatPercent = vat;
    l.unit = unit;
    l.serviceCode = u"61.10.1"_s;
    l.source = u"N"_s;
    return l;
}

// The supplier is given as name, seat text, tax number and bank account, with the seat split into
// postcode, city, street name, street type and house number. The first test expects the taxpayer
// id and VAT code taken from this tax number, and the bank account passed through unchanged.
onlinereport::Supplier supplier() {
    return onlinereport::Supplier::fromCompany(
        {u"Tarvó Kábel Kft."_s, u"6000 Kecskemét, Fő utca 1."_s, u"12345678-2-03"_s,
         u"11773016-11111111-00000000"_s},
        {u"6000"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1."_s});
}

// Text of the first element of that local name.
QString at(const pugi::xml_document& doc, const char* path) {
    // The path is an XPath. When nothing matches, the node is empty and its text is an empty
    // string, so a missing element compares equal to an empty QString instead of failing on its
    // own.
    return QString::fromUtf8(doc.select_node(path).node().text().get());
}

class InvoiceDataTest : public InvoicingFixture {
protected:
    // Reporting must be on before any write; otherwise writeInvoice leaves no outbox row (as the
    // before-reporting test shows) and data() finds nothing.
    void SetUp() override {
        InvoicingFixture::SetUp();
        ASSERT_TRUE(onlinereport::setReportingOn(db(), true));
    }
    // Returns the new invoice number, or an empty string after recording the failure with its
    // message. The three dates set here are what the first test expects in the issue, delivery and
    // payment date fields.
    QString write(core::SubscriberId subscriber, const QList<invoicing::Line>& lines) {
        invoicing::InvoiceOptions o;
        o.issue = today;
        o.fulfilment = today.addDays(-1);
        o.due = today.addDays(8);
        o.user = u"teszt"_s;
        o.now = clock_.now();
        const auto w = invoicing::writeInvoice(db(), subscriber, lines, o);
        EXPECT_TRUE(w) << (w ? "" : w.error().message.toStdString());
        return w ? w->number : QString();
    }
    // Builds documents for a one-row list and takes the first. value(0) yields a default Document
    // if the list is empty, so that case surfaces in parse() as a schema or load failure rather
    // than a crash.
    onlinereport::Document data(const QString& number) {
        const auto row = onlinereport::find(db(), number);
        EXPECT_TRUE(row && *row);
        const auto docs = onlinereport::invoiceData(db(), {**row}, supplier());
        EXPECT_TRUE(docs);
        return docs->value(0);
    }
    // The order matters: a row-level error is reported first, then xmllint's text together with
    // the document, and only a valid document is loaded. Each ASSERT ends only this helper; the
    // calling test goes on, and its field checks then fail against an empty document.
    void parse(pugi::xml_document& doc, const onlinereport::Document& d) {
        ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
        ASSERT_EQ(schemaErrors(d.xml), QString()) << d.xml.toStdString();
        ASSERT_TRUE(doc.load_buffer(d.xml.constData(), static_cast<size_t>(d.xml.size())));
    }
};

// Subscriber 1 has a tax number. Four lines exercise amounts derived from gross prices, a
// fractional quantity, mapped and own units, and a per-rate summary rounded to whole forints.
TEST_F(InvoiceDataTest, ACompanyInvoiceCarriesTaxNumberAddressAndThePrintedAmounts) {
    // Kovács has a tax number: reported as a domestic company.
    const QString number =
        write(1, {line(u"KTV alap"_s, "1", "3000"), line(u"Internet 10M"_s, "2", "5000.01"),
                  line(u"Telefon forgalmi díj"_s, "1.5", "99.99", 27, u"perc"_s),
                  line(u"Kábelszerelés"_s, "1", "1000", 27, u"alkalom"_s)});
    pugi::xml_document doc;
    parse(doc, data(number));
    EXPECT_EQ(at(doc, "//invoiceNumber"), number);
    EXPECT_EQ(at(doc, "//invoiceIssueDate"), today.toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(at(doc, "//invoiceDeliveryDate"), today.addDays(-1).toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(at(doc, "//paymentDate"), today.addDays(8).toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(at(doc, "//paymentMethod"), u"OTHER"_s);  // CSEKK
    EXPECT_EQ(at(doc, "//supplierTaxNumber/base:taxpayerId"), u"12345678"_s);
    EXPECT_EQ(at(doc, "//supplierTaxNumber/base:vatCode"), u"2"_s);
    EXPECT_EQ(at(doc, "//supplierBankAccountNumber"), u"11773016-11111111-00000000"_s);
    EXPECT_EQ(at(doc, "//customerVatStatus"), u"DOMESTIC"_s);
    EXPECT_EQ(at(doc, "//customerTaxNumber/base:countyCode"), u"03"_s);
    EXPECT_EQ(at(doc, "//customerName"), u"Kovács János Kovácsné"_s);
    EXPECT_EQ(at(doc, "//customerAddress/base:detailedAddress/base:streetName"), u"Fő"_s);
    EXPECT_EQ(at(doc, "//customerAddress/base:detailedAddress/base:door"), u"7"_s);
    // A plain invoice is a creation, so it carries no invoiceReference.
    EXPECT_EQ(doc.select_nodes("//line").size(), 4u);
    EXPECT_TRUE(doc.select_node("//invoiceReference").node().empty());

    // 2 × 5000.01 gross: net unit 3937.02, net 7874.04, gross 10000.02.
    const pugi::xml_node second = doc.select_node("//line[lineNumber='2']").node();
    // The line's "hó" unit is reported as MONTH.
    EXPECT_EQ(QString::fromUtf8(second.child("unitOfMeasure").text().get()), u"MONTH"_s);
    // 5000.01 / 1.27 = 3937.0157 rounds to 3937.02. The VAT is gross minus net: 10000.02 − 7874.04
    // = 2125.98. The rate goes as the fraction 0.27.
    EXPECT_EQ(QString::fromUtf8(second.child("unitPrice").text().get()), u"3937.02"_s);
    EXPECT_EQ(QString::fromUtf8(second.select_node(".//lineNetAmount").node().text().get()),
              u"7874.04"_s);
    EXPECT_EQ(QString::fromUtf8(second.select_node(".//lineVatAmount").node().text().get()),
              u"2125.98"_s);
    EXPECT_EQ(QString::fromUtf8(second.select_node(".//lineGrossAmountNormal").node().text().get()),
              u"10000.02"_s);
    EXPECT_EQ(QString::fromUtf8(second.select_node(".//vatPercentage").node().text().get()),
              u"0.27"_s);
    const pugi::xml_node third = doc.select_node("//line[lineNumber='3']").node();
    // The quantity keeps its fraction, and "perc" maps to MINUTE.
    EXPECT_EQ(QString::fromUtf8(third.child("quantity").text().get()), u"1.5"_s);
    EXPECT_EQ(QString::fromUtf8(third.child("unitOfMeasure").text().get()), u"MINUTE"_s);
    const pugi::xml_node fourth = doc.select_node("//line[lineNumber='4']").node();
    // A unit with no code goes as OWN, with its own text carried in unitOfMeasureOwn.
    EXPECT_EQ(QString::fromUtf8(fourth.child("unitOfMeasure").text().get()), u"OWN"_s);
    EXPECT_EQ(QString::fromUtf8(fourth.child("unitOfMeasureOwn").text().get()), u"alkalom"_s);

    // The summary as the paper prints it: whole forints per rate.
    // Gross 3000 + 10000.02 + 149.99 (149.985 rounded) + 1000 = 14150.01 → 14150;
    // net 2362.20 + 7874.04 + 118.11 + 787.40 = 11141.75 → 11142.
    EXPECT_EQ(at(doc, "//summaryByVatRate/vatRateNetData/vatRateNetAmount"), u"11142.00"_s);
    // The VAT is the rounded gross minus the rounded net: 14150 − 11142 = 3008.
    EXPECT_EQ(at(doc, "//summaryByVatRate/vatRateVatData/vatRateVatAmount"), u"3008.00"_s);
    EXPECT_EQ(at(doc, "//invoiceNetAmount"), u"11142.00"_s);
    EXPECT_EQ(at(doc, "//invoiceVatAmount"), u"3008.00"_s);
    EXPECT_EQ(at(doc, "//invoiceGrossAmount"), u"14150.00"_s);
}

// Subscriber 2 has no tax number, so the invoice goes as a private person without name or address
// and with payment method CASH. The negative discount line is netted: 3000 − 500 = 2500.
TEST_F(InvoiceDataTest, APrivatePersonGoesWithoutNameOrAddress) {
    const QString number =
        write(2, {line(u"KTV alap"_s, "1", "3000"), line(u"Kedvezmény"_s, "1", "-500")});
    pugi::xml_document doc;
    parse(doc, data(number));
    EXPECT_EQ(at(doc, "//customerVatStatus"), u"PRIVATE_PERSON"_s);
    EXPECT_TRUE(doc.select_node("//customerName").node().empty());
    EXPECT_TRUE(doc.select_node("//customerAddress").node().empty());
    EXPECT_EQ(at(doc, "//paymentMethod"), u"CASH"_s);
    EXPECT_EQ(at(doc, "//invoiceGrossAmount"), u"2500.00"_s);
}

// Two credit notes are issued against the same invoice and the second one is checked. It must be a
// modification with index 2 that refers to its master.
TEST_F(InvoiceDataTest, ACreditNoteIsAModificationOfTheCreditedInvoice) {
    const QString number =
        write(2, {line(u"KTV alap"_s, "1", "3000"), line(u"Internet 10M"_s, "1", "5000")});
    prompter().answer({true, true, true});
    const auto first = invoicing::JOVAIR(
        db(), prompter(), invoicing::CreditRequest{number, 2, true, {}, clock_.now()});
    ASSERT_TRUE(first && first->value);
    const auto second = invoicing::JOVAIR(
        db(), prompter(), invoicing::CreditRequest{number, 2, true, {}, clock_.now()});
    ASSERT_TRUE(second && second->value);

    const auto row = onlinereport::find(db(), *second->value);
    ASSERT_TRUE(row && *row);
    // The outbox row itself records the operation, the credited number and that the master is
    // held.
    EXPECT_EQ((*row)->operation, Operation::Modify);
    EXPECT_EQ((*row)->baseNumber, number);
    EXPECT_FALSE((*row)->withoutMaster);
    pugi::xml_document doc;
    parse(doc, data(*second->value));
    EXPECT_EQ(at(doc, "//invoiceReference/originalInvoiceNumber"), number);
    EXPECT_EQ(at(doc, "//invoiceReference/modifyWithoutMaster"), u"false"_s);
    EXPECT_EQ(at(doc, "//invoiceReference/modificationIndex"), u"2"_s);  // the second credit note
    // Its lines follow the credited invoice's two.
    EXPECT_EQ(at(doc, "//line[lineNumber='1']/lineModificationReference/lineNumberReference"),
              u"3"_s);
    EXPECT_EQ(at(doc, "//line[lineNumber='1']/lineModificationReference/lineOperation"),
              u"CREATE"_s);
    EXPECT_EQ(at(doc, "//line[lineNumber='1']/quantity"), u"-1"_s);
    // Gross −(3000 + 5000) = −8000. Net: 3000 / 1.27 = 2362.20 and 5000 / 1.27 = 3937.01, which
    // sum to 6299.21 and round to −6299.
    EXPECT_EQ(at(doc, "//invoiceGrossAmount"), u"-8000.00"_s);
    EXPECT_EQ(at(doc, "//invoiceNetAmount"), u"-6299.00"_s);
}

// With reporting off, the original gets no outbox row, so the authority never held it. The credit
// note, written after reporting is back on, reports modifyWithoutMaster true with index 1.
TEST_F(InvoiceDataTest, ACreditNoteOfAnInvoiceFromBeforeReportingGoesWithoutMaster) {
    ASSERT_TRUE(onlinereport::setReportingOn(db(), false));
    const QString number = write(2, {line(u"KTV alap"_s, "1", "3000")});
    // find succeeds but holds no row, hence the dereference followed by the test of the inner
    // value.
    EXPECT_FALSE(*onlinereport::find(db(), number));  // reporting off: no row
    ASSERT_TRUE(onlinereport::setReportingOn(db(), true));
    prompter().answer({true});
    const auto credit = invoicing::JOVAIR(
        db(), prompter(), invoicing::CreditRequest{number, 2, true, {}, clock_.now()});
    ASSERT_TRUE(credit && credit->value);
    pugi::xml_document doc;
    parse(doc, data(*credit->value));
    EXPECT_EQ(at(doc, "//invoiceReference/modifyWithoutMaster"), u"true"_s);
    EXPECT_EQ(at(doc, "//invoiceReference/modificationIndex"), u"1"_s);
}

// Only subscriber 1's tax number is corrupted. invoiceData still succeeds for both listed rows and
// attaches the error to the bad row's Document alone; an empty filter lists both rows.
TEST_F(InvoiceDataTest, AWrongTaxNumberIsTheRowsErrorNotTheRunsOne) {
    exec(u"UPDATE subs SET adoszam = '1234-5' WHERE id = 1");
    const QString bad = write(1, {line(u"KTV alap"_s, "1", "3000")});
    const QString good = write(2, {line(u"KTV alap"_s, "1", "3000")});
    const auto rows = onlinereport::list(db(), {});
    ASSERT_TRUE(rows);
    const auto docs = onlinereport::invoiceData(db(), *rows, supplier());
    ASSERT_TRUE(docs);
    ASSERT_EQ(docs->size(), 2);
    for (const auto& d : *docs) {
        if (d.number == bad) {
            EXPECT_EQ(d.error, u"A vevő adószáma hibás: 1234-5"_s);
        } else {
            EXPECT_EQ(d.number, good);
            EXPECT_EQ(d.error, QString());
        }
    }
}

// A successful write queues a Create row for its subscriber in the same transaction.
TEST_F(InvoiceDataTest, TheOutboxRowIsWrittenAndRolledBackWithItsInvoice) {
    const QString number = write(2, {line(u"KTV alap"_s, "1", "3000")});
    const auto row = onlinereport::find(db(), number);
    ASSERT_TRUE(row && *row);
    EXPECT_EQ((*row)->state, State::Queued);
    EXPECT_EQ((*row)->operation, Operation::Create);
    EXPECT_EQ((*row)->subscriberId, core::SubscriberId(2));

    // An invoice that fails after its lines (a carrier row billed
    // meanwhile) leaves no outbox row either.
    exec(u"INSERT INTO nf_invoices (id, sub_id, szlazva) VALUES (77, 2, 'I')");
    invoicing::InvoiceOptions o;
    o.issue = today;
    o.fulfilment = today;
    o.due = today;
    o.chargeIds = {77};
    const auto failedWrite = invoicing::writeInvoice(db(), 2, {line(u"Telefon"_s, "1", "100")}, o);
    ASSERT_FALSE(failedWrite);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM nav_outbox"), u"1"_s);

    // The batch form: one row per invoice, all or nothing.
    invoicing::InvoiceOptions batch = o;
    // Without the carrier charge the two-invoice batch succeeds, adding rows for subscribers 1 and
    // 2 in id order, for three rows in all.
    batch.chargeIds.clear();
    batch.mode = core::MakeMode::Batch;
    const auto buyers = invoicing::readBuyers(db(), {1, 2});
    ASSERT_TRUE(buyers);
    const auto many =
        invoicing::writeInvoices(db(),
                                 {{1, {line(u"KTV alap"_s, "1", "3000")}, buyers->value(1)},
                                  {2, {line(u"KTV alap"_s, "1", "3000")}, buyers->value(2)}},
                                 batch);
    ASSERT_TRUE(many);
    EXPECT_EQ(
        scalar(u"SELECT GROUP_CONCAT(sub_id ORDER BY id) FROM nav_outbox WHERE bizszam IN (?, ?)",
               {many->at(0).number, many->at(1).number}),
        u"1,2"_s);
    // Putting charge 77 on the second invoice's line fails the whole batch, so neither of its
    // invoices adds a row and the count stays at 3.
    auto withCarrier = line(u"Telefon"_s, "1", "100");
    withCarrier.chargeIds = {77};
    EXPECT_FALSE(
        invoicing::writeInvoices(db(),
                                 {{1, {line(u"KTV alap"_s, "1", "3000")}, buyers->value(1)},
                                  {2, {withCarrier}, buyers->value(2)}},
                                 batch));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM nav_outbox"), u"3"_s);
}

// Cancellation is refused once the row is done with a transaction id, and the storno column stays
// blank. A queued row that already has a request id counts as held too. Clearing the request id
// allows the cancellation.
TEST_F(InvoiceDataTest, CancellingAnInvoiceTheAuthorityHoldsIsRefused) {
    const QString number = write(2, {line(u"KTV alap"_s, "1", "3000")});
    const QString queued = write(2, {line(u"KTV alap"_s, "1", "3000")});
    exec(
        u"UPDATE nav_outbox SET state = 'done', transaction_id = 'T1', op_index = 1 WHERE bizszam "
        u"= ?",
        {number});
    const QString refusal =
        u"A(z) "_s + number +
        u" számú számlát az adóhatóság már befogadta, ezért nem stornózható. A számlát jóváíró "
        u"számlával lehet helyesbíteni."_s;
    prompter().answer({true});
    auto r = invoicing::SZLASTORNO(
        db(), prompter(), invoicing::SelectedInvoice{number, 2, core::Cancellation::Live}, today);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, refusal);
    EXPECT_EQ(scalar(u"SELECT storno FROM invoiceheaders WHERE bizszam = ?", {number}).trimmed(),
              QString());

    // Out in a request without an answer yet counts as held too.
    exec(u"UPDATE nav_outbox SET request_id = 'R1' WHERE bizszam = ?", {queued});
    r = invoicing::SZLASTORNO(
        db(), prompter(), invoicing::SelectedInvoice{queued, 2, core::Cancellation::Live}, today);
    ASSERT_FALSE(r);

    // Not yet sent, or with reporting off: the clerk may cancel as before.
    exec(u"UPDATE nav_outbox SET request_id = '' WHERE bizszam = ?", {queued});
    prompter().answer({true});
    r = invoicing::SZLASTORNO(
        db(), prompter(), invoicing::SelectedInvoice{queued, 2, core::Cancellation::Live}, today);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, core::Cancellation::Cancelled);
}

// Group 1 rows describe the company. Two CegNev rows are stored and the later one wins. Postcode
// and city come from the stored seat; street name, type and house number stay as passed, because
// the stored house number sits in group 2.
TEST_F(InvoiceDataTest, TheSupplierIsTheCompanyAndItsSeatAsTheAuditExportNamesThem) {
    exec(
        u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (1, 'CegNev', 'Régi "
        u"név', ''), "
        u"(1, 'CegNev', 'Tarvó Kft.', ''), (1, 'CegAdoSzam', '12345678-2-03', ''), "
        u"(1, 'SzekhelyIrsz', '1111', ''), (1, 'SzekhelyTelepules', 'Budapest', ''), (2, "
        u"'SzekhelyHazszam', '9', '')");
    const auto s =
        onlinereport::readSupplier(db(), {u"6000"_s, u"Kecskemét"_s, u"Fő"_s, u"utca"_s, u"1."_s});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, u"Tarvó Kft."_s);  // the last one stored
    EXPECT_EQ(s->taxNumber, u"12345678-2-03"_s);
    EXPECT_EQ(QStringList({s->postcode, s->city, s->streetName, s->streetType, s->number}),
              (QStringList{u"1111"_s, u"Budapest"_s, u"Fő"_s, u"utca"_s,
                           u"1."_s}));  // group 2 is not the seat
}

// The expected hex strings are fixed known answers. signatureTime drops separators and
// milliseconds from the UTC time, and requestSignature combines login, time, sign key and the
// operation/data pairs. Any change in how the parts are joined or hashed breaks these equalities.
TEST(Signature, TheAuthoritysWorkedExample) {
    const QDateTime timestamp =
        QDateTime::fromString(u"2017-12-30T18:25:45.000Z"_s, Qt::ISODateWithMs);
    EXPECT_EQ(onlinereport::signatureTime(timestamp), u"20171230182545"_s);
    EXPECT_EQ(
        onlinereport::sha3_512Hex("CREATEQWJjZDEyMzQ="),
        u"4317798460962869BC67F07C48EA7E4A3AFA301513CEB87B8EB94ECF92BC220A89C480F87F0860E85E29A3B6C0463D4F29712C5AD48104A6486CE839DC2F24CB"_s);
    EXPECT_EQ(
        onlinereport::requestSignature(
            u"TSTKFT1222564"_s, timestamp, u"ce-8f5e-215119fa7dd621DLMRHRLH2S"_s,
            {{u"CREATE"_s, "QWJjZDEyMzQ="}, {u"MODIFY"_s, "RGNiYTQzMjE="}}),
        u"60BC80609EE3B8F42FE904200A49A1921A1DADA08D55319ACD40C59F626514B74EEA49011D372600A10DBCF8199D590DA9C2841D987308F2D83DAE17C2470C42"_s);
}

// The password hash is compared to a fixed uppercase hex digest. A token sealed with a 16-byte key
// opens with that key, fails outright with a short key, and with another key of the same length
// may either fail or yield different bytes, so both outcomes are accepted.
TEST(Signature, PasswordHashAndTheExchangeTokenRoundTrip) {
    EXPECT_EQ(
        onlinereport::passwordHash(u"abc"_s),
        u"DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"_s);
    const auto sealed = onlinereport::encodeExchangeToken(
        "b1aca173-d9e8-4561-9237-0511eed99eaa2P0ZHLXBRI2U", "0123456789abcdef");
    ASSERT_TRUE(sealed);
    const auto token = onlinereport::decodeExchangeToken(*sealed, "0123456789abcdef");
    ASSERT_TRUE(token);
    EXPECT_EQ(*token, "b1aca173-d9e8-4561-9237-0511eed99eaa2P0ZHLXBRI2U");
    EXPECT_FALSE(onlinereport::decodeExchangeToken(*sealed, "short"));
    const auto wrongKey = onlinereport::decodeExchangeToken(*sealed, "fedcba9876543210");
    EXPECT_TRUE(!wrongKey || *wrongKey != "b1aca173-d9e8-4561-9237-0511eed99eaa2P0ZHLXBRI2U");
}

}  // namespace

}  // namespace tarvo::test
