/*
 * Builds the tax authority's InvoiceData XML documents, one per outbox row, from the stored
 * invoice headers and lines. invoiceData reads the headers, the lines of the rows and of the
 * credited invoices, and the earlier outbox rows of those credited invoices in batched queries,
 * and keys each result by invoice or outbox id. It then hands each row a Context to document(),
 * which checks the tax numbers and lines and writes the tree with pugixml. A row whose document
 * cannot be made carries its error message instead of XML, so one bad invoice does not hold up the
 * rest. parseTaxNumber, Supplier::fromCompany and readSupplier supply the issuer's side.
 */
#include "onlinereport/invoice_data.h"

#include "core/codes.h"
#include "core/money.h"
#include "core/quantity.h"
#include "core/vat.h"
#include "db/helpers.h"

#include <QHash>
#include <QRegularExpression>
#include <map>
#include <pugixml.hpp>
#include <sstream>

namespace tarvo::onlinereport {

namespace {

using core::Money;

// One invoiceheaders row as document() reads it. fulfilment and due may be invalid: the delivery
// date then falls back to issue, and paymentDate is left out.
struct Header {
    QString number, name, name2, postcode, town, streetName, streetType, houseNumber, building,
        staircase, floor, door, parcel, taxNumber, paymentMode, type;
    QDate fulfilment, issue, due;
};

// One invoices row. grossUnit is the unit price with VAT, from which core::vat::lineAmounts
// derives the net unit price, net, VAT and gross. vatPercent is the stored rate rounded to a whole
// percent.
struct Line {
    QString text, unit;
    core::Quantity quantity;
    Money grossUnit;
    int vatPercent = 0;
};

// Text elements may not be blank in the schema: an empty value is left out.
void add(pugi::xml_node parent, const char* name, const QString& value) {
    // Writes the value even when it is empty, so callers whose value may be blank either use addIf
    // or put "-" in its place.
    parent.append_child(name).text().set(value.toUtf8().constData());
}
// The value is trimmed before the check, so a value of only spaces is left out as well.
void addIf(pugi::xml_node parent, const char* name, const QString& value) {
    if (!value.trimmed().isEmpty()) {
        add(parent, name, value.trimmed());
    }
}
QString isoDate(QDate d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
QString amount(Money m) {
    return m.toSqlText();
}
// The schema wants the rate as a fraction with two decimals: 27 gives "0.27" and 5 gives "0.05".
QString rate(int percent) {
    return QString::number(percent / 100.0, 'f', 2);
}

// Writes the three parts as children of one element named by the caller, in the order taxpayerId,
// vatCode, countyCode.
void taxNumber(pugi::xml_node parent, const char* name, const TaxNumber& t) {
    pugi::xml_node n = parent.append_child(name);
    add(n, "base:taxpayerId", t.taxpayerId);
    add(n, "base:vatCode", t.vatCode);
    add(n, "base:countyCode", t.countyCode);
}

// Three to ten characters of capitals, digits, spaces or hyphens, beginning and ending with a
// letter or digit. "1051" matches, while a lowercase letter or a single character does not.
// address() writes "0000" for a postcode that fails.
const QRegularExpression kPostcode(QStringLiteral("^[A-Z0-9][A-Z0-9\\s\\-]{1,8}[A-Z0-9]$"));
// Two or three groups of eight digits joined by hyphens, or two capitals, two digits and 11 to 30
// letters or digits. An account of any other form is left out of supplierInfo.
const QRegularExpression kBankAccount(QStringLiteral(
    "^([0-9]{8}-[0-9]{8}-[0-9]{8}|[0-9]{8}-[0-9]{8}|[A-Z]{2}[0-9]{2}[0-9A-Za-z]{11,30})$"));

// The supplier fills only postcode through number, so its building, staircase, floor, door and
// parcel stay empty.
struct Address {
    QString postcode, city, streetName, streetType, number, building, staircase, floor, door,
        parcel;
};

// The detailed form where the street is known, the simple one otherwise.
void address(pugi::xml_node parent, const char* name, const Address& a) {
    pugi::xml_node n = parent.append_child(name);
    // A blank or malformed postcode becomes "0000", and a blank city becomes "-", because the
    // schema forbids blank text.
    const QString postcode = kPostcode.match(a.postcode.trimmed()).hasMatch()
                                 ? a.postcode.trimmed()
                                 : QStringLiteral("0000");
    const QString city = a.city.trimmed().isEmpty() ? QStringLiteral("-") : a.city.trimmed();
    // The detailed form needs both the street name and its type. If either is blank, the simple
    // form is used even when the other is known.
    if (!a.streetName.trimmed().isEmpty() && !a.streetType.trimmed().isEmpty()) {
        pugi::xml_node d = n.append_child("base:detailedAddress");
        add(d, "base:countryCode", QStringLiteral("HU"));
        add(d, "base:postalCode", postcode);
        add(d, "base:city", city);
        add(d, "base:streetName", a.streetName.trimmed());
        add(d, "base:publicPlaceCategory", a.streetType.trimmed());
        addIf(d, "base:number", a.number);
        addIf(d, "base:building", a.building);
        addIf(d, "base:staircase", a.staircase);
        addIf(d, "base:floor", a.floor);
        addIf(d, "base:door", a.door);
        addIf(d, "base:lotNumber", a.parcel);
        return;
    }
    pugi::xml_node s = n.append_child("base:simpleAddress");
    add(s, "base:countryCode", QStringLiteral("HU"));
    add(s, "base:postalCode", postcode);
    add(s, "base:city", city);
    // simplified() collapses the gaps left by blank parts: number "12", floor "3" and door "4"
    // with the others blank give "12 3 4". If nothing is left, the parcel is used, and failing
    // that the city, so the element is never blank.
    QString detail =
        QStringList{a.number, a.building, a.staircase, a.floor, a.door}.join(u' ').simplified();
    if (detail.isEmpty()) {
        detail = a.parcel.trimmed().isEmpty() ? city : a.parcel.trimmed();
    }
    add(s, "base:additionalAddressDetail", detail);
}

// Matches the upper-cased mode by prefix or substring in a fixed order, so the cash test wins over
// the later ones. A blank or unrecognised mode gives OTHER.
QString paymentMethod(const QString& mode) {
    const QString m = mode.trimmed().toUpper();
    if (m.startsWith(u"KÉSZP") || m.startsWith(u"KESZP")) {
        return QStringLiteral("CASH");
    }
    if (m.startsWith(u"ÁTUT") || m.startsWith(u"ATUT") || m.startsWith(u"CSOP") ||
        m.contains(u"BESZED")) {
        return QStringLiteral("TRANSFER");
    }
    if (m.contains(u"KÁRTY") || m.contains(u"KARTY")) {
        return QStringLiteral("CARD");
    }
    return QStringLiteral("OTHER");
}

// The schema's units; the rest go as the invoice's own.
std::optional<QString> unitOf(const QString& unit) {
    // Keys are lowercase, and the lookup trims and lowercases, so "DB " finds "db". A unit not in
    // the table returns nullopt, and the line then goes as OWN with its own text.
    static const QHash<QString, QString> units{{QStringLiteral("hó"), QStringLiteral("MONTH")},
                                               {QStringLiteral("db"), QStringLiteral("PIECE")},
                                               {QStringLiteral("nap"), QStringLiteral("DAY")},
                                               {QStringLiteral("óra"), QStringLiteral("HOUR")},
                                               {QStringLiteral("perc"), QStringLiteral("MINUTE")},
                                               {QStringLiteral("m"), QStringLiteral("METER")},
                                               {QStringLiteral("km"), QStringLiteral("KILOMETER")},
                                               {QStringLiteral("kg"), QStringLiteral("KILOGRAM")}};
    const auto it = units.constFind(unit.trimmed().toLower());
    if (it == units.cend()) {
        return std::nullopt;
    }
    return *it;
}

// Collects pugixml's output into one std::string so it can become a QByteArray.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// Holds references only, so the Row, Header and lines must outlive it. invoiceData builds one per
// row. modificationIndex and baseLineCount are read only for a Modify row.
struct Context {
    const Row& row;
    const Header& header;
    const QList<Line>& lines;
    int modificationIndex = 0;
    int baseLineCount = 0;
};

// Each check fails before any XML is built: the supplier's tax number, an invoice with no lines,
// then a customer tax number that is present but malformed. A blank customer tax number is not an
// error and makes the customer a private person.
core::Result<QByteArray> document(const Context& c, const Supplier& supplier) {
    const auto supplierTax = parseTaxNumber(supplier.taxNumber);
    if (!supplierTax) {
        return core::fail(QStringLiteral("A cég adószáma hibás: ") + supplier.taxNumber);
    }
    if (c.lines.isEmpty()) {
        return core::fail(QStringLiteral("A számlának nincs tétele."));
    }
    std::optional<TaxNumber> customerTax;
    if (!c.header.taxNumber.trimmed().isEmpty()) {
        customerTax = parseTaxNumber(c.header.taxNumber);
        if (!customerTax) {
            return core::fail(QStringLiteral("A vevő adószáma hibás: ") + c.header.taxNumber);
        }
    }

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("InvoiceData");
    root.append_attribute("xmlns") = "http://schemas.nav.gov.hu/OSA/3.0/data";
    root.append_attribute("xmlns:base") = "http://schemas.nav.gov.hu/OSA/3.0/base";
    add(root, "invoiceNumber", c.header.number);
    add(root, "invoiceIssueDate", isoDate(c.header.issue));
    // Always reported as incomplete data, so the schema's complete-invoice form is never claimed.
    add(root, "completenessIndicator", QStringLiteral("false"));
    pugi::xml_node invoice = root.append_child("invoiceMain").append_child("invoice");
    // Only a credit note references the credited invoice. modifyWithoutMaster comes from the
    // outbox row, as enqueue set it.
    if (c.row.operation == Operation::Modify) {
        pugi::xml_node ref = invoice.append_child("invoiceReference");
        add(ref, "originalInvoiceNumber", c.row.baseNumber);
        add(ref, "modifyWithoutMaster",
            c.row.withoutMaster ? QStringLiteral("true") : QStringLiteral("false"));
        add(ref, "modificationIndex", QString::number(c.modificationIndex));
    }
    pugi::xml_node head = invoice.append_child("invoiceHead");
    pugi::xml_node sup = head.append_child("supplierInfo");
    taxNumber(sup, "supplierTaxNumber", *supplierTax);
    add(sup, "supplierName",
        supplier.name.trimmed().isEmpty() ? QStringLiteral("-") : supplier.name.trimmed());
    address(sup, "supplierAddress",
            Address{supplier.postcode,
                    supplier.city,
                    supplier.streetName,
                    supplier.streetType,
                    supplier.number,
                    {},
                    {},
                    {},
                    {},
                    {}});
    if (kBankAccount.match(supplier.bankAccount.trimmed()).hasMatch()) {
        add(sup, "supplierBankAccountNumber", supplier.bankAccount.trimmed());
    }
    pugi::xml_node customer = head.append_child("customerInfo");
    if (customerTax) {
        add(customer, "customerVatStatus", QStringLiteral("DOMESTIC"));
        taxNumber(customer.append_child("customerVatData"), "customerTaxNumber", *customerTax);
        // simplified() drops the joining space when name2 is blank. If both parts are blank, "-"
        // is written instead.
        const QString name = (c.header.name + QLatin1Char(' ') + c.header.name2).simplified();
        add(customer, "customerName", name.isEmpty() ? QStringLiteral("-") : name);
        address(customer, "customerAddress",
                Address{c.header.postcode, c.header.town, c.header.streetName, c.header.streetType,
                        c.header.houseNumber, c.header.building, c.header.staircase, c.header.floor,
                        c.header.door, c.header.parcel});
    } else {
        // A private person is reported without name and address.
        add(customer, "customerVatStatus", QStringLiteral("PRIVATE_PERSON"));
    }
    pugi::xml_node detail = head.append_child("invoiceDetail");
    add(detail, "invoiceCategory", QStringLiteral("NORMAL"));
    // An invalid fulfilment date falls back to the issue date.
    add(detail, "invoiceDeliveryDate",
        isoDate(c.header.fulfilment.isValid() ? c.header.fulfilment : c.header.issue));
    add(detail, "currencyCode", QStringLiteral("HUF"));
    // The currency is fixed to HUF at rate 1, which is why each amount below is written twice,
    // once as itself and once as its HUF copy.
    add(detail, "exchangeRate", QStringLiteral("1"));
    add(detail, "paymentMethod", paymentMethod(c.header.paymentMode));
    if (c.header.due.isValid()) {
        add(detail, "paymentDate", isoDate(c.header.due));
    }
    add(detail, "invoiceAppearance", QStringLiteral("PAPER"));

    pugi::xml_node lines = invoice.append_child("invoiceLines");
    add(lines, "mergedItemIndicator", QStringLiteral("false"));
    struct Sum {
        Money net, gross;
    };
    // std::map keeps the rates ascending, so summaryByVatRate entries come out in rate order, e.g.
    // 5, 18, 27, whatever the order of the lines.
    std::map<int, Sum> byRate;
    int number = 0;
    for (const Line& l : c.lines) {
        ++number;
        const core::vat::LineAmounts a =
            core::vat::lineAmounts(l.quantity, l.grossUnit, l.vatPercent);
        // Sums the unrounded line amounts. Rounding happens only per rate in the summary.
        Sum& sum = byRate[l.vatPercent];
        sum.net += a.net;
        sum.gross += a.gross;
        pugi::xml_node line = lines.append_child("line");
        add(line, "lineNumber", QString::number(number));
        if (c.row.operation == Operation::Modify) {
            // A credit note adds its lines after those of the credited invoice.
            pugi::xml_node ref = line.append_child("lineModificationReference");
            add(ref, "lineNumberReference", QString::number(c.baseLineCount + number));
            add(ref, "lineOperation", QStringLiteral("CREATE"));
        }
        add(line, "lineExpressionIndicator", QStringLiteral("true"));
        add(line, "lineNatureIndicator", QStringLiteral("SERVICE"));
        add(line, "lineDescription",
            l.text.trimmed().isEmpty() ? QStringLiteral("-") : l.text.trimmed());
        add(line, "quantity", l.quantity.toString());
        if (const auto unit = unitOf(l.unit)) {
            add(line, "unitOfMeasure", *unit);
        } else {
            add(line, "unitOfMeasure", QStringLiteral("OWN"));
            add(line, "unitOfMeasureOwn",
                l.unit.trimmed().isEmpty() ? QStringLiteral("-") : l.unit.trimmed());
        }
        // The net unit price is derived by lineAmounts from the gross unit price, not stored.
        add(line, "unitPrice", amount(a.netUnit));
        add(line, "unitPriceHUF", amount(a.netUnit));
        pugi::xml_node amounts = line.append_child("lineAmountsNormal");
        pugi::xml_node net = amounts.append_child("lineNetAmountData");
        add(net, "lineNetAmount", amount(a.net));
        add(net, "lineNetAmountHUF", amount(a.net));
        add(amounts.append_child("lineVatRate"), "vatPercentage", rate(l.vatPercent));
        pugi::xml_node vat = amounts.append_child("lineVatData");
        add(vat, "lineVatAmount", amount(a.vat));
        add(vat, "lineVatAmountHUF", amount(a.vat));
        pugi::xml_node gross = amounts.append_child("lineGrossAmountData");
        add(gross, "lineGrossAmountNormal", amount(a.gross));
        add(gross, "lineGrossAmountNormalHUF", amount(a.gross));
    }

    // The summary as printed: each rate's net and gross in whole forints,
    // its VAT the difference.
    pugi::xml_node summary = invoice.append_child("invoiceSummary");
    pugi::xml_node normal = summary.append_child("summaryNormal");
    Money netTotal, vatTotal, grossTotal;
    // Each rate's net and gross are rounded to whole forints first and its VAT is their
    // difference. The invoice VAT therefore equals gross minus net exactly, but it may differ by
    // fillérs from the sum of the line VAT amounts.
    for (const auto& [percent, sum] : byRate) {
        const Money n = sum.net.roundToForint();
        const Money g = sum.gross.roundToForint();
        netTotal += n;
        vatTotal += g - n;
        grossTotal += g;
        pugi::xml_node r = normal.append_child("summaryByVatRate");
        add(r.append_child("vatRate"), "vatPercentage", rate(percent));
        pugi::xml_node rn = r.append_child("vatRateNetData");
        add(rn, "vatRateNetAmount", amount(n));
        add(rn, "vatRateNetAmountHUF", amount(n));
        pugi::xml_node rv = r.append_child("vatRateVatData");
        add(rv, "vatRateVatAmount", amount(g - n));
        add(rv, "vatRateVatAmountHUF", amount(g - n));
        pugi::xml_node rg = r.append_child("vatRateGrossData");
        add(rg, "vatRateGrossAmount", amount(g));
        add(rg, "vatRateGrossAmountHUF", amount(g));
    }
    add(normal, "invoiceNetAmount", amount(netTotal));
    add(normal, "invoiceNetAmountHUF", amount(netTotal));
    add(normal, "invoiceVatAmount", amount(vatTotal));
    add(normal, "invoiceVatAmountHUF", amount(vatTotal));
    pugi::xml_node grossData = summary.append_child("summaryGrossData");
    add(grossData, "invoiceGrossAmount", amount(grossTotal));
    add(grossData, "invoiceGrossAmountHUF", amount(grossTotal));

    StringWriter writer;
    // The declaration is suppressed and written by hand so it always names UTF-8 in the same form.
    // The body is indented by two spaces.
    doc.save(writer, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
           QByteArray::fromStdString(writer.out);
}

}  // namespace

// Eight digits, an optional hyphen, one digit 1 to 5, an optional hyphen and two digits, after
// trimming. "12345678-1-03" and "12345678103" both parse, and anything else gives nullopt.
std::optional<TaxNumber> parseTaxNumber(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{8})-?([1-5])-?([0-9]{2})$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return TaxNumber{m.captured(1), m.captured(2), m.captured(3)};
}

// Positions are fixed: cegtomb 0, 2 and 3 are name, tax number and bank account, and index 1 is
// not used. value() yields an empty string for a missing position.
Supplier Supplier::fromCompany(const QStringList& cegtomb, const QStringList& aceg) {
    Supplier s;
    s.name = cegtomb.value(0);
    s.taxNumber = cegtomb.value(2);
    s.bankAccount = cegtomb.value(3);
    s.postcode = aceg.value(0);
    s.city = aceg.value(1);
    s.streetName = aceg.value(2);
    s.streetType = aceg.value(3);
    s.number = aceg.value(4);
    return s;
}

// Reads the group 1 system parameters. Name, tax number and bank account have no fallback, while
// the seat parts fall back to ACEG positions 0, 1, 2 and 4 when empty. The street type is always
// ACEG position 3, or "utca" when ACEG has fewer than four entries.
core::Result<Supplier> readSupplier(db::Database& db, const QStringList& aceg) {
    const auto r = db.query(
        u"SELECT Azonositonev, Ertek FROM rendszer WHERE Csoport = 1 AND Azonositonev IN "
        u"('CegNev', 'CegAdoSzam', 'CegBankSzla', 'SzekhelyIrsz', 'SzekhelyTelepules', "
        u"'SzekhelyKozterulet', 'SzekhelyHazszam') ORDER BY Id");
    if (!r) {
        return std::unexpected(r.error().after(QStringLiteral("A cég adatai nem olvashatók.")));
    }
    QHash<QString, QString> values;  // the last of each key wins
    // Rows and columns of a result are counted from 1. With ORDER BY Id, a repeated key keeps its
    // highest-Id value.
    for (qsizetype i = 1; i <= r->size(); ++i) {
        values.insert(r->value(i, 1).toString(), r->value(i, 2).toString().trimmed());
    }
    const auto orDefault = [&](const char* key, int index) {
        const QString v = values.value(QString::fromLatin1(key));
        return v.isEmpty() ? aceg.value(index) : v;
    };
    Supplier s;
    s.name = values.value(QStringLiteral("CegNev"));
    s.taxNumber = values.value(QStringLiteral("CegAdoSzam"));
    s.bankAccount = values.value(QStringLiteral("CegBankSzla"));
    s.postcode = orDefault("SzekhelyIrsz", 0);
    s.city = orDefault("SzekhelyTelepules", 1);
    s.streetName = orDefault("SzekhelyKozterulet", 2);
    s.streetType = aceg.value(3, QStringLiteral("utca"));
    s.number = orDefault("SzekhelyHazszam", 4);
    return s;
}

core::Result<QList<Document>> invoiceData(db::Database& db, const QList<Row>& rows,
                                          const Supplier& supplier) {
    QList<Document> out;
    // No rows means no queries and an empty list.
    if (rows.isEmpty()) {
        return out;
    }
    // bases holds one credited invoice number per Modify row and may repeat; a repeated value in
    // an IN list matches the same rows.
    db::Params numbers;
    QStringList bases;
    for (const Row& r : rows) {
        numbers.append(r.number);
        if (r.operation == Operation::Modify) {
            bases.append(r.baseNumber);
        }
    }
    const auto headers =
        db.query(QStringLiteral("SELECT bizszam, nev, nev1, irsz, varos, kozterulet_neve, "
                                "kozterulet_tipusa, hazszam, epulet, "
                                "lepcsohaz, szint, ajto, hrsz, adoszam, fizmod, tipus, telj, kelt, "
                                "fizhat FROM invoiceheaders "
                                "WHERE bizszam IN (") +
                     db::placeholders(rows.size()) + QStringLiteral(")"),
                 numbers);
    if (!headers) {
        return std::unexpected(
            headers.error().after(QStringLiteral("A számlák fejlécei nem olvashatók.")));
    }
    QHash<QString, Header> headerOf;
    for (qsizetype i = 1; i <= headers->size(); ++i) {
        const db::Row r = headers->row(i);
        Header h;
        h.number = r.text(u"bizszam");
        h.name = r.text(u"nev");
        h.name2 = r.text(u"nev1");
        h.postcode = r.text(u"irsz");
        h.town = r.text(u"varos");
        h.streetName = r.text(u"kozterulet_neve");
        h.streetType = r.text(u"kozterulet_tipusa");
        h.houseNumber = r.text(u"hazszam");
        h.building = r.text(u"epulet");
        h.staircase = r.text(u"lepcsohaz");
        h.floor = r.text(u"szint");
        h.door = r.text(u"ajto");
        h.parcel = r.text(u"hrsz");
        h.taxNumber = r.text(u"adoszam");
        h.paymentMode = r.text(u"fizmod");
        h.type = r.text(u"tipus");
        h.fulfilment = r[u"telj"].toDate();
        h.issue = r[u"kelt"].toDate();
        h.due = r[u"fizhat"].toDate();
        headerOf.insert(h.number, h);
    }
    // The first parameter fills jel = ? with the invoice-line row kind. Then come the rows'
    // numbers and the bases, matching the rows.size() + bases.size() placeholders.
    db::Params lineParams{core::codeText(core::RowKind::InvoiceLine)};
    for (const Row& r : rows) {
        lineParams.append(r.number);
    }
    for (const QString& b : bases) {
        lineParams.append(b);
    }
    const auto lineRows =
        db.query(QStringLiteral("SELECT biz, cikk, me, db, ft, afa FROM invoices WHERE jel = ? AND "
                                "biz IN (") +
                     db::placeholders(rows.size() + bases.size()) + QStringLiteral(") ORDER BY id"),
                 lineParams);
    if (!lineRows) {
        return std::unexpected(
            lineRows.error().after(QStringLiteral("A számlák tételei nem olvashatók.")));
    }
    // linesOf holds the lines of both the reported invoices and the credited ones, so
    // baseLineCount is read from the same hash. ORDER BY id keeps each invoice's stored line
    // order, which becomes the lineNumber order.
    QHash<QString, QList<Line>> linesOf;
    for (qsizetype i = 1; i <= lineRows->size(); ++i) {
        const db::Row r = lineRows->row(i);
        Line l;
        l.text = r.text(u"cikk");
        l.unit = r.text(u"me");
        l.quantity = r[u"db"].toQuantity();
        l.grossUnit = r[u"ft"].toMoney();
        l.vatPercent = static_cast<int>(r[u"afa"].toDecimal().rounded());
        linesOf[r.text(u"biz")].append(l);
    }
    // The modification index counts the credited invoice's modifications in
    // the order they were written.
    QHash<qint64, int> modificationIndex;
    if (!bases.isEmpty()) {
        db::Params params;
        for (const QString& b : bases) {
            params.append(b);
        }
        const auto earlier = db.query(
            QStringLiteral("SELECT id, base_bizszam FROM nav_outbox WHERE base_bizszam IN (") +
                db::placeholders(bases.size()) + QStringLiteral(") ORDER BY id"),
            params);
        if (!earlier) {
            return std::unexpected(
                earlier.error().after(QStringLiteral("Az adatszolgáltatás sorai nem olvashatók.")));
        }
        // Counts per credited invoice in id order, so with two credit notes on one invoice in
        // outbox rows 7 and 12, row 7 gets 1 and row 12 gets 2. The rows being reported are
        // themselves in nav_outbox, so they are counted too.
        QHash<QString, int> seen;
        for (qsizetype i = 1; i <= earlier->size(); ++i) {
            modificationIndex.insert(earlier->value(i, 1).toInt(),
                                     ++seen[earlier->value(i, 2).toString()]);
        }
    }
    // One Document per row, in the rows' order. A missing header or a document() failure becomes
    // that row's error and does not fail the whole call.
    for (const Row& r : rows) {
        Document d;
        d.outboxId = r.id;
        d.number = r.number;
        d.operation = operationText(r.operation);
        const auto h = headerOf.constFind(r.number);
        if (h == headerOf.cend()) {
            d.error = QStringLiteral("Nincs ilyen számla: ") + r.number;
        } else {
            const QList<Line> lines = linesOf.value(r.number);
            // A row with no entry in modificationIndex, such as a Create row, gets 1. A Create row
            // has no baseNumber, so baseLineCount is looked up with an empty key.
            const Context c{r, *h, lines, modificationIndex.value(r.id, 1),
                            static_cast<int>(linesOf.value(r.baseNumber).size())};
            const auto xml = document(c, supplier);
            if (xml) {
                d.xml = *xml;
            } else {
                d.error = xml.error().message;
            }
        }
        out.append(d);
    }
    return out;
}

}  // namespace tarvo::onlinereport
