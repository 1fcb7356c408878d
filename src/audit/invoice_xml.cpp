/*
 * Writes the audit XML through QXmlStreamWriter over a CrLfDevice that turns line feeds into CR LF
 * and passes output on in blocks of 65536 bytes or more. The calls must come in order: XMLFEJNEW
 * once for the declaration, the open root and the file header; then XMLEGYSZAMLANEW for each
 * invoice; then finish, which closes the root and flushes. XMLEGYSZAMLANEW writes the invoice
 * header, issuer and buyer, and hands items, the credited invoice, the optional data and the VAT
 * totals to XMLSZAMLATETELEKNEW. Every text passes xmlText and most are cut by length, and each
 * cut or substitution is appended to the caller's notes with the invoice number first.
 */
#include "audit/invoice_xml.h"

#include "core/codes.h"
#include "core/vat.h"

#include <QRegularExpression>

namespace tarvo::audit {

namespace {

// The authority's invoice types by our document types, in one place:
// 1 invoice, 3 modifying invoice (a credit note, which names the invoice it
// credits). A cancelled invoice is cancelled in place and has no document
// of its own, so it keeps its type.
struct KindRow {
    core::DocumentType type;
    const char16_t* szlatipus;
    bool modifies;
};
// Looked up by invoiceKind; a type not listed gives "1", not modifying.
constexpr KindRow kKinds[] = {
    {core::DocumentType::Invoice, u"1", false},
    {core::DocumentType::CreditNote, u"3", true},
};

QString money(core::Money m) {
    return m.toSqlText();
}

// A VAT rate as the stored number: 27, 5, 5.5.
QString rateText(const core::Decimal& rate) {
    // Trailing zeros are only chopped after a dot: "5.50" gives "5.5" and "27.00" gives "27",
    // while "20" stays "20".
    QString s = rate.toString();
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) {
            s.chop(1);
        }
        if (s.endsWith(u'.')) {
            s.chop(1);
        }
    }
    return s;
}

// Counts code points, so a character stored as a surrogate pair counts once.
qsizetype codePoints(const QString& s) {
    return s.toUcs4().size();
}

// Cuts after max code points rather than UTF-16 units, so a surrogate pair is never split; 101
// code points with max 100 keep the first 100.
QString cutText(const QString& s, int max) {
    const QList<uint> ucs = s.toUcs4();
    if (ucs.size() <= max) {
        return s;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), max);
}

// The XML 1.0 character ranges; xmlText drops everything else.
bool xmlAllowed(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

// Turns the writer's line feeds into CR LF on the way to the file and
// writes in blocks.
class InvoiceXmlWriter::CrLfDevice : public QIODevice {
public:
    // The device opens itself write-only, so the stream writer can use it at once.
    explicit CrLfDevice(QIODevice& target) : target_(target) { open(QIODevice::WriteOnly); }
    // Bytes still buffered are flushed on destruction, but a failure there reaches no caller;
    // finish flushes explicitly and reports it.
    ~CrLfDevice() override { flushBlock(); }

    // Once a short write sets failed_ it stays set, so every later flush returns false.
    bool flushBlock() {
        if (!buffer_.isEmpty()) {
            if (target_.write(buffer_) != buffer_.size()) {
                failed_ = true;
            }
            buffer_.clear();
        }
        return !failed_;
    }
    bool failed() const { return failed_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (failed_) {
            return -1;
        }
        // Each 0x0A byte becomes CR LF; that byte never occurs inside a UTF-8 multibyte sequence,
        // so characters are not broken.
        for (qint64 i = 0; i < size; ++i) {
            if (data[i] == '\n') {
                buffer_.append("\r\n", 2);
            } else {
                buffer_.append(data[i]);
            }
        }
        // The full input size is reported as written even though the buffer grew by the added CRs.
        if (buffer_.size() >= 1 << 16 && !flushBlock()) {
            return -1;
        }
        return size;
    }

private:
    QIODevice& target_;
    QByteArray buffer_;
    bool failed_ = false;
};

ItemValues itemValues(const Item& item) {
    // The rate is rounded to a whole number for the line amounts, while rateText still prints the
    // stored rate.
    const core::vat::LineAmounts a = core::vat::lineAmounts(
        item.quantity, item.grossUnit, static_cast<int>(item.vatRate.rounded()));
    return ItemValues{item.quantity.toHundredths(), a.netUnit, a.net, a.gross, a.vat};
}

void Summary::add(const Item& item, const ItemValues& values) {
    // Groups are matched by exact rate and kept in the order rates first appear, which is the
    // order of the afarovat elements.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const VatGroup& g) { return g.rate == item.vatRate; });
    if (group == groups.end()) {
        groups.append(VatGroup{item.vatRate, {}, {}});
        group = groups.end() - 1;
    }
    group->net += values.net;
    group->gross += values.gross;
    net += values.net;
    gross += values.gross;
}

QString creditedNumber(const QString& note) {
    // E.g. a note starting "A-12 sz. számla jóváírása" yields "A-12"; the token must open the
    // note, after optional spaces.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\S+)\\s+sz\\.\\s*számla jóváírása"));
    const QRegularExpressionMatch m = pattern.match(note);
    return m.hasMatch() ? m.captured(1) : QString();
}

InvoiceKind invoiceKind(const InvoiceHeader& header) {
    // An unreadable or empty type counts as an invoice.
    const auto type = core::parseCode<core::DocumentType>(header.tipus.trimmed())
                          .value_or(core::DocumentType::Invoice);
    for (const KindRow& row : kKinds) {
        if (row.type == type) {
            return InvoiceKind{QString::fromUtf16(row.szlatipus), row.modifies};
        }
    }
    return InvoiceKind{QStringLiteral("1"), false};
}

QString XMLDATUMNEW(QDate date) {
    // An invalid date gives empty text, so the element is still written, empty.
    return date.isValid() ? date.toString(u"yyyy-MM-dd") : QString();
}

QString xmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        // Tab, LF and CR become spaces and other characters outside XML 1.0 are dropped before
        // trimming; e.g. tab, "AB", LF, "C" gives "AB C".
        if (c == 0x9 || c == 0xA || c == 0xD) {
            out.append(u' ');
        } else if (xmlAllowed(c)) {
            out.append(QString::fromUcs4(&c, 1));
        }
    }
    return out.trimmed();
}

InvoiceXmlWriter::InvoiceXmlWriter(QIODevice& out) : sink_(std::make_unique<CrLfDevice>(out)) {
    xml_.setDevice(sink_.get());
    // Indent 0 puts each element on its own line without indentation; those line feeds become CR
    // LF in the device.
    xml_.setAutoFormatting(true);
    xml_.setAutoFormattingIndent(0);
}

InvoiceXmlWriter::~InvoiceXmlWriter() = default;

bool InvoiceXmlWriter::hasError() const {
    // Either source counts: the stream writer's own error or a failed write to the target.
    return xml_.hasError() || sink_->failed();
}

void InvoiceXmlWriter::text(const QString& element, const QString& value) {
    xml_.writeTextElement(element, value);
}

void InvoiceXmlWriter::XMLFEJNEW(const FileHeader& header) {
    // The writer starts the root on a line of its own.
    sink_->write("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    xml_.writeStartElement(QStringLiteral("szamlak"));
    xml_.writeDefaultNamespace(QString::fromUtf16(kNamespace));
    text(QStringLiteral("export_datuma"), XMLDATUMNEW(header.exported));
    text(QStringLiteral("export_szla_db"), QString::number(header.count));
    text(QStringLiteral("kezdo_ido"), XMLDATUMNEW(header.firstDate));
    text(QStringLiteral("zaro_ido"), XMLDATUMNEW(header.lastDate));
    text(QStringLiteral("kezdo_szla_szam"), header.firstNumber);
    text(QStringLiteral("zaro_szla_szam"), header.lastNumber);
}

void InvoiceXmlWriter::XMLEGYSZAMLANEW(const Issuer& issuer, const InvoiceHeader& h,
                                       const QList<Item>& items, QStringList& notes) {
    // The number is cleaned once and prefixes every note of this invoice.
    const QString number = xmlText(h.number);
    const auto note = [&](const QString& what) {
        notes.append(number + QStringLiteral(": ") + what);
    };
    // A string field of the schema: cut over 100 characters (noted).
    const auto field = [&](const QString& raw, const QString& what) {
        // Values over kMaxText code points are cut and noted; each caller decides what an empty
        // result means.
        const QString v = xmlText(raw);
        if (codePoints(v) > kMaxText) {
            note(what + QStringLiteral(" 100 karakternél hosszabb, levágva"));
            return cutText(v, kMaxText);
        }
        return v;
    };
    // Optional elements are left out when empty after cleaning.
    const auto optional = [&](const QString& element, const QString& raw, const QString& what) {
        const QString v = field(raw, what);
        if (!v.isEmpty()) {
            text(element, v);
        }
    };

    xml_.writeStartElement(QStringLiteral("szamla"));

    const InvoiceKind kind = invoiceKind(h);
    xml_.writeStartElement(QStringLiteral("fejlec"));
    text(QStringLiteral("szlasorszam"), number);
    text(QStringLiteral("szlatipus"), kind.szlatipus);
    text(QStringLiteral("szladatum"), XMLDATUMNEW(h.issued));
    QDate supplied = h.supplied;
    // A missing supply date is replaced by the issue date and noted.
    if (!supplied.isValid()) {
        note(QStringLiteral("nincs teljesítési dátum, a számla kelte került a helyére"));
        supplied = h.issued;
    }
    text(QStringLiteral("teljdatum"), XMLDATUMNEW(supplied));
    xml_.writeEndElement();

    xml_.writeStartElement(QStringLiteral("szamlakibocsato"));
    // Issuer values are cut without notes here; issuerNotes reports the issuer once per export
    // instead of once per invoice.
    text(QStringLiteral("adoszam"), cutText(xmlText(issuer.taxNumber), 20));
    text(QStringLiteral("nev"), cutText(xmlText(issuer.name), kMaxText));
    xml_.writeStartElement(QStringLiteral("cim"));
    text(QStringLiteral("iranyitoszam"), xmlText(issuer.postcode));
    text(QStringLiteral("telepules"), cutText(xmlText(issuer.town), kMaxText));
    text(QStringLiteral("kozterulet_neve"), cutText(xmlText(issuer.street), kMaxText));
    text(QStringLiteral("kozterulet_jellege"), QStringLiteral("utca"));
    if (!xmlText(issuer.houseNumber).isEmpty()) {
        text(QStringLiteral("hazszam"), cutText(xmlText(issuer.houseNumber), kMaxText));
    }
    xml_.writeEndElement();
    xml_.writeEndElement();

    xml_.writeStartElement(QStringLiteral("vevo"));
    const QString taxNumber = xmlText(h.taxNumber);
    if (!taxNumber.isEmpty()) {
        // A buyer tax number outside 8 to 20 code points is left out and noted; an empty one is
        // left out without a note.
        if (codePoints(taxNumber) < 8 || codePoints(taxNumber) > 20) {
            note(QStringLiteral("a vevő adószáma (%1) nem 8–20 karakteres, kimaradt")
                     .arg(taxNumber));
        } else {
            text(QStringLiteral("adoszam"), taxNumber);
        }
    }
    const QString name = field(h.name, QStringLiteral("a vevő neve"));
    if (name.isEmpty()) {
        note(QStringLiteral("üres a vevő neve"));
    }
    // The name is written even when empty, and so is an out-of-range postcode below.
    text(QStringLiteral("nev"), name);
    xml_.writeStartElement(QStringLiteral("cim"));
    const QString postcode = xmlText(h.postcode);
    if (codePoints(postcode) < 4 || codePoints(postcode) > 10) {
        note(QStringLiteral("az irányítószám (%1) nem 4–10 karakteres").arg(postcode));
    }
    text(QStringLiteral("iranyitoszam"), postcode);
    const QString town = field(h.town, QStringLiteral("a település"));
    if (town.isEmpty()) {
        note(QStringLiteral("üres a település"));
    }
    text(QStringLiteral("telepules"), town);
    optional(QStringLiteral("kerulet"), h.district, QStringLiteral("a kerület"));
    QString street = field(h.street, QStringLiteral("a közterület neve"));
    // An empty street becomes "." with a note; an empty street type becomes "." with no note.
    if (street.isEmpty()) {
        note(QStringLiteral("üres a közterület neve, \".\" került a helyére"));
        street = QStringLiteral(".");
    }
    text(QStringLiteral("kozterulet_neve"), street);
    const QString streetType = field(h.streetType, QStringLiteral("a közterület jellege"));
    text(QStringLiteral("kozterulet_jellege"),
         streetType.isEmpty() ? QStringLiteral(".") : streetType);
    optional(QStringLiteral("hazszam"), h.houseNumber, QStringLiteral("a házszám"));
    optional(QStringLiteral("epulet"), h.building, QStringLiteral("az épület"));
    optional(QStringLiteral("lepcsohaz"), h.staircase, QStringLiteral("a lépcsőház"));
    optional(QStringLiteral("szint"), h.floor, QStringLiteral("a szint"));
    optional(QStringLiteral("ajto"), h.door, QStringLiteral("az ajtó"));
    xml_.writeEndElement();
    xml_.writeEndElement();

    XMLSZAMLATETELEKNEW(h, items, notes);

    xml_.writeEndElement();
}

void InvoiceXmlWriter::XMLSZAMLATETELEKNEW(const InvoiceHeader& h, const QList<Item>& items,
                                           QStringList& notes) {
    const QString number = xmlText(h.number);
    const auto note = [&](const QString& what) {
        notes.append(number + QStringLiteral(": ") + what);
    };
    const auto field = [&](const QString& raw, const QString& what) {
        const QString v = xmlText(raw);
        if (codePoints(v) > kMaxText) {
            note(what + QStringLiteral(" 100 karakternél hosszabb, levágva"));
            return cutText(v, kMaxText);
        }
        return v;
    };

    // SZLANAVFORGNEW: the items with their values, summed as they go.
    Summary summary;
    // An invoice without items is noted but still written, with no afarovat groups in its summary.
    if (items.isEmpty()) {
        note(QStringLiteral("nincs tétele"));
    }
    for (const Item& item : items) {
        const ItemValues v = itemValues(item);
        summary.add(item, v);
        xml_.writeStartElement(QStringLiteral("termek_szolgaltatas_tetelek"));
        const QString product = field(item.name, QStringLiteral("a termék neve"));
        if (product.isEmpty()) {
            note(QStringLiteral("üres egy tétel termékneve"));
        }
        text(QStringLiteral("termeknev"), product);
        text(QStringLiteral("menny"), v.quantity.toString());
        QString unit = field(item.unit, QStringLiteral("a mértékegység"));
        if (unit.isEmpty()) {
            note(QStringLiteral("üres egy tétel mértékegysége, \".\" került a helyére"));
            unit = QStringLiteral(".");
        }
        text(QStringLiteral("mertekegys"), unit);
        text(QStringLiteral("nettoar"), money(v.net));
        text(QStringLiteral("nettoegysar"), money(v.netUnit));
        text(QStringLiteral("adokulcs"), rateText(item.vatRate));
        text(QStringLiteral("adoertek"), money(v.vat));
        text(QStringLiteral("bruttoar"), money(v.gross));
        xml_.writeEndElement();
    }

    // Only a modifying type needs the credited number, read from the note; if the note does not
    // name it, the element is left out and noted.
    if (invoiceKind(h).modifies) {
        const QString credited = xmlText(creditedNumber(h.note));
        if (credited.isEmpty()) {
            note(QStringLiteral(
                "jóváíró számla, de a megjegyzése nem nevezi meg az eredeti számlát"));
        } else {
            xml_.writeStartElement(QStringLiteral("modosito_szla"));
            text(QStringLiteral("eredeti_sorszam"), cutText(credited, kMaxText));
            xml_.writeEndElement();
        }
    }

    // zaradekok is always written, empty.
    xml_.writeEmptyElement(QStringLiteral("zaradekok"));

    xml_.writeStartElement(QStringLiteral("nem_kotelezo"));
    if (h.due.isValid()) {
        text(QStringLiteral("fiz_hatarido"), XMLDATUMNEW(h.due));
    }
    const QString method = field(h.paymentMethod, QStringLiteral("a fizetési mód"));
    // An empty payment method is written as "CSEKK", and the currency is always "Forint".
    text(QStringLiteral("fiz_mod"), method.isEmpty() ? QStringLiteral("CSEKK") : method);
    text(QStringLiteral("penznem"), QStringLiteral("Forint"));
    const QString account = field(h.bankAccount, QStringLiteral("a bankszámlaszám"));
    if (!account.isEmpty()) {
        text(QStringLiteral("kibocsato_bankszla"), account);
    }
    xml_.writeEndElement();

    xml_.writeStartElement(QStringLiteral("osszesites"));
    // One afarovat per rate, in first-seen order, then the totals of the whole invoice.
    for (const VatGroup& g : summary.groups) {
        xml_.writeStartElement(QStringLiteral("afarovat"));
        text(QStringLiteral("nettoar"), money(g.net));
        text(QStringLiteral("adokulcs"), rateText(g.rate));
        text(QStringLiteral("adoertek"), money(g.vat()));
        text(QStringLiteral("bruttoar"), money(g.gross));
        xml_.writeEndElement();
    }
    xml_.writeStartElement(QStringLiteral("vegosszeg"));
    text(QStringLiteral("nettoarossz"), money(summary.net));
    text(QStringLiteral("afaertekossz"), money(summary.vat()));
    text(QStringLiteral("bruttoarossz"), money(summary.gross));
    xml_.writeEndElement();
    xml_.writeEndElement();
}

bool InvoiceXmlWriter::finish() {
    // Closes the root opened in XMLFEJNEW; each XMLEGYSZAMLANEW has already closed its own
    // elements.
    xml_.writeEndElement();
    sink_->write("\n");
    // False if this last flush or any earlier write failed.
    return sink_->flushBlock() && !hasError();
}

}  // namespace tarvo::audit
