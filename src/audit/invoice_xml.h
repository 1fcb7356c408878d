#pragma once

#include "core/money.h"
#include "core/quantity.h"
#include "core/value.h"

#include <QByteArray>
#include <QDate>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>
#include <memory>

namespace tarvo::audit {

// The tax authority's namespace of its 2013 invoice schema.
inline constexpr auto kNamespace = u"http://schemas.nav.gov.hu/2013/szamla";

// The issuer: the company's tax number and name, and its seat.
struct Issuer {
    QString taxNumber;
    QString name;
    QString postcode;
    QString town;
    QString street;
    QString houseNumber;
};

// Which ledger table an invoice was read from; its items come from the same.
enum class LedgerTable { Current, Archive };

// One invoice as its first row holds it, with the buyer's street resolved.
struct InvoiceHeader {
    QString number;
    LedgerTable table = LedgerTable::Current;
    QDate issued;
    QDate supplied;
    QDate due;
    QString taxNumber;
    QString name;
    QString postcode;
    QString town;
    QString district;
    QString street;
    QString streetType;
    QString houseNumber;
    QString building;
    QString staircase;
    QString floor;
    QString door;
    QString paymentMethod;
    QString bankAccount;
    QString tipus;  // invoices.tipus
    QString note;   // invoices.megj
};

struct Item {
    QString name;
    core::Quantity quantity;
    QString unit;
    core::Decimal vatRate;  // per cent, as stored
    core::Money grossUnit;
};

// The values of one item: the net unit price rounded first, the net value
// from it, the gross value, and the VAT as gross − net.
struct ItemValues {
    core::Decimal quantity;  // to two decimals
    core::Money netUnit;
    core::Money net;
    core::Money gross;
    core::Money vat;
};
ItemValues itemValues(const Item& item);

// Net and gross of an invoice per VAT rate (in order of first appearance)
// and in total; the VAT of each is its gross − net.
struct VatGroup {
    core::Decimal rate;
    core::Money net;
    core::Money gross;
    core::Money vat() const { return gross - net; }
};
struct Summary {
    QList<VatGroup> groups;
    core::Money net;
    core::Money gross;
    core::Money vat() const { return gross - net; }
    void add(const Item& item, const ItemValues& values);
};

// What the invoice's type and tipus make of it in the authority's codes,
// and the credited invoice's number of a credit note ("" when its note
// names none).
struct InvoiceKind {
    QString szlatipus;
    bool modifies = false;
};
InvoiceKind invoiceKind(const InvoiceHeader& header);
QString creditedNumber(const QString& note);

// The header of the file.
struct FileHeader {
    QDate exported;
    qint64 count = 0;
    QDate firstDate;
    QDate lastDate;
    QString firstNumber;
    QString lastNumber;
};

// XMLDATUMNEW: yyyy-mm-dd.
QString XMLDATUMNEW(QDate date);
// A value as the file takes it: trimmed, the characters XML 1.0 forbids
// dropped, line breaks and tabs as blanks (one element per line).
QString xmlText(const QString& text);

// Writes the document element by element to a device: UTF-8, CR LF line
// ends, one element per line, no indentation. The writer does the escaping;
// nothing but the current invoice is held.
class InvoiceXmlWriter {
public:
    explicit InvoiceXmlWriter(QIODevice& out);
    ~InvoiceXmlWriter();

    // XMLFEJNEW: the declaration, the root and the file header.
    void XMLFEJNEW(const FileHeader& header);
    // XMLEGYSZAMLANEW: one invoice with its items and summary. What the
    // schema cannot take as stored is mended where it can be and noted in
    // notes (one line per point, the invoice number first).
    void XMLEGYSZAMLANEW(const Issuer& issuer, const InvoiceHeader& header,
                         const QList<Item>& items, QStringList& notes);
    // The closing tag; false when any write failed.
    bool finish();
    bool hasError() const;

private:
    // XMLSZAMLATETELEKNEW: items, payment data and summary.
    void XMLSZAMLATETELEKNEW(const InvoiceHeader& header, const QList<Item>& items,
                             QStringList& notes);
    void text(const QString& element, const QString& value);

    class CrLfDevice;
    std::unique_ptr<CrLfDevice> sink_;
    QXmlStreamWriter xml_;
};

// Where the schema's limits are checked: string fields take 1 to 100
// characters, a tax number 8 to 20, a postcode 4 to 10.
inline constexpr int kMaxText = 100;

}  // namespace tarvo::audit
