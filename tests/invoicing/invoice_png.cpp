// Renders a sample invoice (two locations, call charges, the balance block
// and the postal slip) to a PNG, for the operator's guide:
//   invoice_png OUT.png

#include "invoicing/invoice_layout.h"
#include "ui/document_painter.h"

#include <QGuiApplication>

using namespace tarvo;

namespace {

// Every line gets the same subscriber, number, dates, payment mode, remark and buyer address, so
// the layout sees one invoice. Only the location, code, text, quantity, price, unit and comment
// differ from line to line.
invoicing::PrintLine line(qint64 location, const char* code, const char* text, const char* quantity,
                          const char* gross, const char* unit, const char* comment = "") {
    invoicing::PrintLine l;
    l.subscriberId = core::SubscriberId(1234);
    l.locationId = location;
    l.number = QStringLiteral("365001");
    l.date = QDate(2026, 12, 1);
    l.fulfilment = QDate(2026, 11, 30);
    l.due = QDate(2026, 12, 15);
    l.serviceCode = QString::fromUtf8(code);
    l.text = QString::fromUtf8(text);
    // Quantity and gross unit price are parsed from decimal text such as "12.70" and "-900".
    l.quantity = *core::Quantity::parse(QString::fromLatin1(quantity));
    l.grossUnit = *core::Money::parse(QString::fromLatin1(gross));
    l.vatPercent = 27;
    l.unit = QString::fromUtf8(unit);
    l.comment = QString::fromUtf8(comment);
    l.remark = QStringLiteral("Decemberi díjak");
    l.paymentMode = QStringLiteral("CSEKK");
    // Location 10 gets its own address and a pole. Any other location gets the second address and
    // no pole.
    l.locationAddress = location == 10 ? QStringLiteral("Kecskemét, Fő utca 12") : QStringLiteral("Kecskemét, Kossuth tér 5");
    l.pole = location == 10 ? QStringLiteral("P-12") : QString();
    l.name = QStringLiteral("Kovács János");
    l.postcode = QStringLiteral("6000");
    l.town = QStringLiteral("Kecskemét");
    l.street = QStringLiteral("Fő utca");
    l.houseNumber = QStringLiteral("12");
    return l;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The output path is the only argument; without it the program exits with 2.
    if (argc < 2) {
        return 2;
    }
    invoicing::InvoiceRecord record;
    // Six lines over locations 10 and 11. The call charges have minute quantities and fractional
    // unit prices, and the promotion line has a negative price.
    record.lines = {line(10, "61.10.1", "KTV alap csomag", "1", "3490", "hó", "2026.12.01-2026.12.31"),
                    line(10, "61.10.2", "Internet 30M", "1", "5990", "hó"),
                    line(10, "64.20.11", "0676123456 Helyi hívás", "12", "12.70", "Perc", "2026.11.01-2026.11.30"),
                    line(10, "64.20.12.1", "0676123456 Mobil hívás", "7", "38.10", "Perc", "2026.11.01-2026.11.30"),
                    line(11, "61.10.1", "KTV alap csomag", "1", "3490", "hó"),
                    line(11, "61.10.9", "Trió akció {KTV alap csomag}", "1", "-900", "hó")};
    // The negative balance and the last payment fill the balance block that the options below turn
    // on.
    record.balance = *core::Money::parse(QStringLiteral("-12567"));
    record.lastPayment = invoicing::LastPayment{QDate(2026, 11, 18), *core::Money::parse(QStringLiteral("11980"))};
    invoicing::InvoiceStationery s;
    s.company = invoicing::Company::fromList({QStringLiteral("Velmar Kft."), QStringLiteral("6000 Kecskemét, Fő utca 1."),
                                              QStringLiteral("11223344-2-03"), QStringLiteral("11111111-22222222"),
                                              QStringLiteral("info@velmar.hu"), QStringLiteral("76/123-456")});
    s.accounts = {QStringLiteral("11111111-22222222"), QStringLiteral("33333333-44444444"), 364690};
    s.assets.footer = {QStringLiteral("Ügyfélszolgálat: hétfőtől péntekig 8-16 óráig."),
                       QStringLiteral("Hibabejelentés éjjel-nappal: 76/123-456")};
    // Prints the first copy with today's date and the balance block. The arrears are used as the
    // slip amount, on a postal slip.
    invoicing::LayoutOptions o;
    o.mode = invoicing::PrintMode::Print;
    o.copy = 1;
    o.today = QDate(2026, 12, 1);
    o.balanceBlock = true;
    o.arrearsAsSlipAmount = true;
    o.slip = invoicing::SlipKind::Postal;
    documents::Document doc(QStringLiteral("Számla"));
    // SZLANYOM lays the invoice out into doc, and only page 0 is written to the PNG. The exit code
    // is 1 if writing fails.
    invoicing::SZLANYOM(doc, record, s, o);
    return ui::writePng(doc, 0, QString::fromLocal8Bit(argv[1]), 100) ? 0 : 1;
}
