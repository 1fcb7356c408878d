/*
 * Lays out printed invoices and their payment slips on a Document in fixed row and column
 * coordinates. renderInvoice picks the earlier or the current layout by the first line's date, and
 * both run InvoicePages. InvoicePages draws the header with SZLAFEJLEC, then the lines, the
 * grouped call charges, the per-rate totals, an optional balance block, the footer, the call
 * detail and the slip. It keeps the running row, the page count, the gross total and the per-rate
 * and call sums that lines() collects, so lines() must run before anything that reads them. The
 * text helpers turn money into digits and words.
 */
#include "invoicing/invoice_layout.h"

#include "common/numbers.h"
#include "core/formats.h"
#include "core/vat.h"

#include <QFileInfo>
#include <QMap>

namespace tarvo::invoicing {
namespace {

using documents::Align;
using documents::Document;
using documents::Font;

// True only for a non-empty path naming an existing regular file, so a missing logo or slip
// background is simply left out.
bool present(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Telephone call charges: summed per calling number on the invoice and
// listed one by one in the detail block.
bool isCallCharge(const QString& serviceCode) {
    // Matched exactly against the code after serviceCode has stripped its prefix, so "SZJ 64.20.2"
    // counts but "64.20.2 " does not.
    static const QStringList codes{QStringLiteral("64.20.11"),   QStringLiteral("64.20.11.0"),
                                   QStringLiteral("64.20.12.1"), QStringLiteral("64.20.12.2"),
                                   QStringLiteral("64.20.2"),    QStringLiteral("64.20.28")};
    return codes.contains(serviceCode);
}

// QString::remove drops every "SZJ " in the code. An empty result falls back to "64.20", the same
// code the grouped call rows print.
QString serviceCode(const PrintLine& line) {
    QString code = line.serviceCode;
    code.remove(QStringLiteral("SZJ "));
    return code.isEmpty() ? QStringLiteral("64.20") : code;
}

QString unitOf(const PrintLine& line) {
    return line.unit.isEmpty() ? QStringLiteral("Perc") : line.unit;
}

// Truncation is off, so a heading longer than its width is kept whole and pushes the following
// headings right.
QString padded(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '), false);
}

// Per VAT rate, kept to the fillér; totals() rounds each sum only when printing.
struct VatSum {
    core::Money net, gross;
};

// One summed row per calling number, keyed by the first 10 characters of the line text. comment
// holds the first non-empty comment met for that key.
struct CallGroup {
    QString comment;
    core::Money net, vat, gross;
};

// The running state of one invoice's pages.
class InvoicePages {
public:
    // first_ refers to record.lines.first(), so callers must pass a record with lines. The record,
    // stationery and options are held by reference and must outlive the object.
    InvoicePages(Document& document, const InvoiceRecord& record, const InvoiceStationery& stationery,
                 const LayoutOptions& options, bool earlier)
        : doc_(document), record_(record), stationery_(stationery), options_(options), earlier_(earlier),
          first_(record.lines.first()) {}

    // lines() fills total_, vat_, calls_ and callGroups_, which callCharges, totals, callDetail
    // and slip read afterwards. In the earlier layout no call grouping happens, so call charges
    // print as ordinary lines.
    void render() {
        SZLAFEJLEC(doc_, record_, stationery_, options_);
        pages_ = 1;
        row_ = 70;
        lines();
        if (!earlier_) {
            callCharges();
        }
        totals();
        if (options_.balanceBlock) {
            balanceBlock();
        }
        footer();
        if (!earlier_ && !calls_.isEmpty()) {
            callDetail();
        }
        slip();
    }

private:
    double lineStep() const { return earlier_ ? 4 : 3; }
    double overflowRow() const { return earlier_ ? 260 : 245; }

    // The note goes 10 below the current row. SZLAFEJLEC starts the new page and redraws the
    // header, and the continuation line at 70 puts the next content at 74.
    void closePage() {
        doc_.text(row_ + 10, 200,
                  QString::number(pages_) + QStringLiteral(". oldal vége, folytatás a következo lapon"), Font::arial(7),
                  Align::Right);
        SZLAFEJLEC(doc_, record_, stationery_, options_);
        ++pages_;
        row_ = 70;
        doc_.text(row_, 8, first_.number + QStringLiteral(" sz. számla folytatása"), Font::arial(7));
        row_ += 4;
    }

    // Checked only after a line is drawn, so the last line on a page may pass the threshold; the
    // next line starts the new page.
    void afterLine() {
        if (row_ > overflowRow()) {
            closePage();
        }
    }

    // The money columns of one printed line, size 7.
    void moneyColumns(const QString& vat, const QString& quantity, const QString& unit, core::Money netUnit,
                      core::Money net, core::Money vatAmount, core::Money gross) {
        doc_.text(row_, 90, vat, Font::arial(7), Align::Right);
        doc_.text(row_, 105, quantity, Font::arial(7), Align::Right);
        doc_.text(row_, 115, unit, Font::arial(7));
        doc_.text(row_, 140, moneyText(netUnit), Font::arial(7), Align::Right);
        doc_.text(row_, 160, moneyText(net), Font::arial(7), Align::Right);
        doc_.text(row_, 178, moneyText(vatAmount), Font::arial(7), Align::Right);
        doc_.text(row_, 200, forintText(gross), Font::arial(7), Align::Right);
    }

    void lines() {
        // Starts empty, so the first line always prints a place heading. Later headings follow
        // each change of location id, so lines of one location share a heading only while they are
        // consecutive.
        std::optional<qint64> location;
        for (const PrintLine& line : record_.lines) {
            const core::vat::LineAmounts a = core::vat::lineAmounts(line.quantity, line.grossUnit, line.vatPercent);
            // Totals and per-rate sums include call lines too, before they are diverted below.
            total_ += a.gross;
            VatSum& sum = vat_[line.vatPercent];
            sum.net += a.net;
            sum.gross += a.gross;
            if (location != line.locationId) {
                location = line.locationId;
                QString place = QStringLiteral("Szolgáltatás helye: ") + line.locationAddress;
                if (!earlier_) {
                    place += QLatin1Char(' ') + line.pole;
                }
                doc_.text(row_, 8, place, Font{QStringLiteral("Arial"), 7, false, true});
                row_ += 4;
            }
            const QString code = serviceCode(line);
            if (!earlier_ && isCallCharge(code)) {
                calls_.append(line);
                CallGroup& group = callGroups_[line.text.left(10)];
                if (group.comment.isEmpty()) {
                    group.comment = line.comment;
                }
                group.net += a.net;
                group.vat += a.vat;
                group.gross += a.gross;
                continue;
            }
            doc_.text(row_, 8, code, Font::arial(6));
            // Text and comment share a row when together they are under 50 characters. For
            // example, 30 + 25 = 55 puts the comment on the next row, and extraRow_ = 3 advances
            // the row by 3 + 3 = 6 in the current layout.
            if (earlier_ || line.comment.isEmpty()) {
                doc_.text(row_, 25, line.text, Font::arial(6));
            } else if (line.text.size() + line.comment.size() < 50) {
                doc_.text(row_, 25, line.text + QStringLiteral(" (") + line.comment + QLatin1Char(')'), Font::arial(6));
            } else {
                doc_.text(row_, 25, line.text, Font::arial(6));
                doc_.text(row_ + 3, 25, QLatin1Char('(') + line.comment + QLatin1Char(')'), Font::arial(6));
                extraRow_ = 3;
            }
            moneyColumns(QString::number(line.vatPercent), line.quantity.toString(), unitOf(line), a.netUnit, a.net,
                         a.vat, a.gross);
            row_ += lineStep() + extraRow_;
            // Reset at once so the extra row applies only to the line that caused it.
            extraRow_ = 0;
            afterLine();
        }
    }

    void callCharges() {
        // QMap keeps the groups in key order. Each prints as one row with a fixed rate column of
        // 27, quantity 1 and the net as its unit price.
        for (auto it = callGroups_.cbegin(); it != callGroups_.cend(); ++it) {
            doc_.text(row_, 8, QStringLiteral("64.20"), Font::arial(6));
            doc_.text(row_, 25, QStringLiteral("Telefon forgalmi díj - ") + it.key(), Font::arial(6));
            doc_.text(row_, 60, it->comment, Font::arial(6));
            moneyColumns(QStringLiteral("27"), QStringLiteral("1"), QStringLiteral("HÓ"), it->net, it->net, it->vat,
                         it->gross);
            row_ += 3;
            afterLine();
        }
    }

    // The rule sits at the current row, and the grand total, its words and the per-rate summary
    // are all placed relative to it.
    void totals() {
        const double rule = row_;
        doc_.line(rule, 8, rule, 200, 0.2);
        const Font big{QStringLiteral("Arial"), 11, true, true};
        doc_.text(rule + 2, 150, QStringLiteral("Számla összege:"), big);
        doc_.text(rule + 2, 200, forintText(total_) + QStringLiteral(" Ft"), big, Align::Right);
        doc_.text(rule + 10, 200,
                  QStringLiteral("Azaz, ") + amountInWords(total_.roundedForint()) + QStringLiteral(" Ft"),
                  Font{QStringLiteral("Arial"), 7, false, true}, Align::Right);
        doc_.text(rule + 2, 8, QStringLiteral("Számlaösszesítő"), Font::arial(7));
        doc_.text(rule + 2, 40, QStringLiteral("Nettó Ár"), Font::arial(7), Align::Right);
        doc_.text(rule + 2, 55, QStringLiteral("ÁFA Érték"), Font::arial(7), Align::Right);
        doc_.text(rule + 2, 70, QStringLiteral("Bruttó Ár"), Font::arial(7), Align::Right);
        row_ = rule + 5;
        doc_.line(row_, 8, row_, 70, 0.2);
        row_ += 2;
        std::int64_t net = 0, vat = 0, gross = 0;
        for (auto it = vat_.cbegin(); it != vat_.cend(); ++it) {
            // Net and gross are rounded to forints separately, and the VAT shown is their
            // difference, so each row adds up. For example, net 787.40 and gross 1000.00 give 787,
            // 213 and 1000.
            const std::int64_t n = it->net.roundedForint();
            const std::int64_t g = it->gross.roundedForint();
            doc_.text(row_, 8, QString::number(it.key()) + QStringLiteral("%-os ÁFA:"), Font::arial(7));
            doc_.text(row_, 40, forintText(core::Money::fromForint(n)), Font::arial(7), Align::Right);
            doc_.text(row_, 55, forintText(core::Money::fromForint(g - n)), Font::arial(7), Align::Right);
            doc_.text(row_, 70, forintText(core::Money::fromForint(g)), Font::arial(7), Align::Right);
            net += n;
            vat += g - n;
            gross += g;
            row_ += 4;
        }
        doc_.line(row_, 8, row_, 70, 0.2);
        row_ += 1;
        doc_.text(row_, 40, forintText(core::Money::fromForint(net)), Font::arial(7, true), Align::Right);
        doc_.text(row_, 55, forintText(core::Money::fromForint(vat)), Font::arial(7, true), Align::Right);
        doc_.text(row_, 70, forintText(core::Money::fromForint(gross)), Font::arial(7, true), Align::Right);
        // At least rule + 14 keeps the next block below the amount in words printed at rule + 10.
        row_ = std::max(row_ + 4, rule + 14);
    }

    // The last payment is printed only when the record has one. The balance appears only when the
    // invoice is dated today.
    void balanceBlock() {
        row_ += 4;
        if (record_.lastPayment) {
            doc_.text(row_, 8,
                      QStringLiteral("Utolsó befizetés dátuma:  ") + core::dateText(record_.lastPayment->date) +
                          QStringLiteral("  Összege: ") + forintText(record_.lastPayment->amount) +
                          QStringLiteral(" Ft  Köszönjük! "),
                      Font::arial(8, true));
        }
        if (first_.date == options_.today) {
            const core::Money b = record_.balance;
            // A positive balance is labelled as overpayment; zero or negative is labelled as
            // payable. The absolute value is printed.
            doc_.text(row_, 200,
                      QStringLiteral("Aktuális egyenleg, ") +
                          (b > core::Money() ? QStringLiteral("túlfizetés:") : QStringLiteral("befizetendo:")) +
                          forintText(b < core::Money() ? -b : b) + QStringLiteral(" Ft"),
                      Font::arial(8, true), Align::Right);
        }
        row_ += 4;
    }

    // Footer lines are not checked against the page bottom; the second list uses a larger font.
    void footer() {
        for (const QString& text : stationery_.assets.footer) {
            doc_.text(row_, 8, text, Font::arial(7));
            row_ += lineStep();
        }
        for (const QString& text : stationery_.assets.footer2) {
            doc_.text(row_, 8, text, Font::arial(earlier_ ? 14 : 12));
            row_ += lineStep();
        }
    }

    void callDetail() {
        doc_.text(row_, 8, QStringLiteral("Telefon részletező:"), Font::arial(8, true));
        row_ += 4;
        // Call lines begin with the calling number, so sorting by text makes each number's calls
        // contiguous. The stable sort keeps the ledger order among equal texts.
        std::stable_sort(calls_.begin(), calls_.end(),
                         [](const PrintLine& a, const PrintLine& b) { return a.text < b.text; });
        const double start = row_;
        const double columns[] = {8, 67, 130};
        int printed = 0;
        double column = columns[0];
        double row = start;
        bool newPage = false;
        QString number;
        // Ten rows in each of the first two columns; the third goes on
        // downwards, onto a new page when it reaches the bottom.
        const auto place = [&]() {
            if (printed < 20) {
                column = columns[printed / 10];
                row = start + 3 * (printed % 10);
            } else {
                column = columns[2];
                row = printed == 20 ? start : row + 3;
                if (row > 282) {
                    // Setting row_ to the last used row puts closePage's note 10 below it.
                    row_ = row - 3;
                    closePage();
                    row = row_;
                    newPage = true;
                }
            }
            ++printed;
        };
        for (const PrintLine& line : calls_) {
            // Each new number takes a slot of its own for its underlined heading before its calls.
            if (line.text.left(10) != number) {
                number = line.text.left(10);
                place();
                Font heading = Font::arial(6, true);
                heading.underline = true;
                doc_.text(row, column, number, heading);
            }
            place();
            const core::vat::LineAmounts a = core::vat::lineAmounts(line.quantity, line.grossUnit, line.vatPercent);
            // Drops the first 11 characters: the 10-character number and the character after it.
            doc_.text(row, column, line.text.mid(11), Font::arial(5));
            doc_.text(row, column + 38, line.quantity.toString(), Font::arial(5), Align::Right);
            doc_.text(row, column + 40, unitOf(line), Font::arial(5));
            doc_.text(row, column + 55, forintText(a.gross), Font::arial(5), Align::Right);
        }
        // Without a page break, the block ends no higher than start + 30, the depth of the ten-row
        // first columns.
        row_ = newPage ? row + 3 : std::max(start + 30, row + 3);
    }

    void slip() {
        // No slip for PDF output, when suppressed, or when the slip kind is None.
        if (options_.pdf || options_.suppressSlip || options_.slip == SlipKind::None) {
            return;
        }
        // The slips draw from about row 191 downwards, so a body reaching row 200 moves the slip
        // to a fresh page.
        if (row_ >= 200) {
            closePage();
        }
        SlipData data;
        data.payer = HeaderSubscriber{first_.subscriberId, first_.name,   first_.name2,       first_.postcode,
                                      first_.town,         first_.street, first_.houseNumber, first_.taxNumber,
                                      {}};
        // In arrears mode the slip asks for the outstanding balance: a balance of −5000 gives
        // 5000, and any positive balance gives 0. Otherwise it asks for the invoice's rounded
        // gross total.
        if (options_.arrearsAsSlipAmount) {
            const core::Money b = record_.balance;
            data.amount = b > core::Money() ? 0 : (-b).roundedForint();
        } else {
            data.amount = total_.roundedForint();
        }
        data.remark = first_.remark;
        data.due = first_.due;
        data.invoiceNumber = first_.number;
        // The earlier layout always prints the savings slip, whatever kind is chosen.
        if (earlier_ || options_.slip == SlipKind::Savings) {
            CSEKKNYOMT(doc_, stationery_.company, data, stationery_.assets.savingsSlip, options_.today);
        } else {
            POSTAICSEKKNYOMT(doc_, data, options_.mode, stationery_.assets.postalSlip, options_.today);
        }
    }

    Document& doc_;
    const InvoiceRecord& record_;
    const InvoiceStationery& stationery_;
    const LayoutOptions& options_;
    const bool earlier_;
    const PrintLine& first_;
    int pages_ = 0;
    double row_ = 70;
    double extraRow_ = 0;
    core::Money total_;
    QMap<int, VatSum> vat_;
    QList<PrintLine> calls_;
    QMap<QString, CallGroup> callGroups_;
};

// A missing due date is shown as eight days after today.
QString dueText(QDate due, QDate today) {
    return core::dateText(due.isValid() ? due : today.addDays(8));
}

}  // namespace

// These texts are the stored forms of the slip kinds; slipKindFromText compares exactly against
// them.
QString slipKindText(SlipKind kind) {
    switch (kind) {
    case SlipKind::None:
        return QStringLiteral("CsakSzamla");
    case SlipKind::Savings:
        return QStringLiteral("TakszovCsekk");
    case SlipKind::Postal:
        return QStringLiteral("SargaCsekk");
    }
    return {};
}

// Unknown or differently cased text gives no value rather than a default kind.
std::optional<SlipKind> slipKindFromText(QStringView text) {
    for (const SlipKind k : {SlipKind::None, SlipKind::Savings, SlipKind::Postal}) {
        if (text == slipKindText(k)) {
            return k;
        }
    }
    return std::nullopt;
}

// The number is trimmed and read as an integer. For example, with switchNumber 5000, " 4999 " gets
// the former account, while 5000 or a non-numeric number gets the current one.
QString BankAccounts::forInvoice(const QString& number) const {
    bool ok = false;
    const qint64 n = number.trimmed().toLongLong(&ok);
    return ok && n < switchNumber ? former : current;
}

// An invalid issue date selects the current layout.
bool usesEarlierLayout(QDate issueDate) {
    return issueDate.isValid() && issueDate <= QDate(2015, 2, 23);
}

// Works on the absolute fillér value so division and remainder stay non-negative, then restores
// the sign. For example, −123456 fillér becomes "-", the whole part 1234 formatted, and ".56".
QString moneyText(core::Money amount) {
    const std::int64_t f = amount.filler();
    const std::int64_t a = f < 0 ? -f : f;
    QString whole = core::formatPicture(a / 100, core::kAmountPicture).trimmed();
    if (f < 0) {
        whole.prepend(QLatin1Char('-'));
    }
    return whole + QLatin1Char('.') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

// Rounds to whole forints before formatting, so no fraction is shown.
QString forintText(core::Money amount) {
    const std::int64_t f = amount.roundedForint();
    const QString digits = core::formatPicture(f < 0 ? -f : f, core::kAmountPicture).trimmed();
    return f < 0 ? QLatin1Char('-') + digits : digits;
}

// Negative amounts get the minus word in front of the words for the absolute value.
QString amountInWords(qint64 forints) {
    return forints < 0 ? QStringLiteral("mínusz ") + common::FTKI(-forints) : common::FTKI(forints);
}

void SZLAFEJLEC(Document& document, const InvoiceRecord& record, const InvoiceStationery& stationery,
                const LayoutOptions& options) {
    // A page is started even for an empty record; the header then stays blank.
    document.newPage();
    if (record.lines.isEmpty()) {
        return;
    }
    const PrintLine& first = record.lines.first();
    const bool pdf = options.pdf;
    // The PDF variant uses its own logo and shifts the logo, the company block and the bar code
    // slightly.
    const QString& logo = pdf ? stationery.assets.pdfLogo : stationery.assets.logo;
    if (present(logo)) {
        document.image(5, pdf ? 8 : 6, 27, 30, logo);
    }
    document.text(8, 200, options.mode == PrintMode::Print ? QStringLiteral("S z á m l a") : QStringLiteral("Próba"),
                  Font{QStringLiteral("Arial"), 15, true, true}, Align::Right);
    // The copy number is zero-padded to two digits; only copy 1 is labelled as the original.
    document.text(15, 200,
                  QStringLiteral("Példányszám: ") + QStringLiteral("%1").arg(options.copy, 2, 10, QLatin1Char('0')) +
                      (options.copy == 1 ? QStringLiteral(". eredeti példány") : QStringLiteral(". példány/másolat")),
                  Font{QStringLiteral("Arial"), 9, false, true}, Align::Right);
    document.text(20, 200, QStringLiteral("Számlaszám: ") + first.number, Font{QStringLiteral("Arial"), 10, true, true},
                  Align::Right);

    const Company& c = stationery.company;
    const double col = pdf ? 37 : 32;
    document.text(pdf ? 8 : 5, col, c.name, Font::arial(8, true, true));
    document.text(pdf ? 12 : 10, col, c.address, Font::arial(8, true, true));
    document.text(pdf ? 16 : 15, col, QStringLiteral("Adószám: ") + c.taxNumber, Font::arial(8));
    document.text(pdf ? 20 : 19, col, QStringLiteral("Bankszámla: ") + stationery.accounts.forInvoice(first.number),
                  Font::arial(8));
    document.text(pdf ? 24 : 23, col, QStringLiteral("E-mail: ") + c.email, Font::arial(8));
    document.text(35, 8, QStringLiteral("Ügyfélszolgálat: ") + c.phone, Font::arial(8));

    const Font buyer = Font::arial(9, true, true);
    QString customer = QStringLiteral("Ügyfél: ");
    if (!first.taxNumber.trimmed().isEmpty()) {
        customer += QStringLiteral("( Adószáma: ") + first.taxNumber.trimmed() + QStringLiteral(" )");
    }
    document.text(40, 110, customer, buyer);
    document.text(45, 110, first.name, buyer);
    document.text(50, 110, first.name2, buyer);
    document.text(55, 110, first.postcode + QStringLiteral(", ") + first.town, buyer);
    document.text(60, 110, first.street + QLatin1Char(' ') + first.houseNumber, buyer);

    const QString id = first.subscriberId.padded();
    document.text(39, 8, QStringLiteral("Ügyfélszám:"), Font::arial(8));
    document.text(39, 34, QStringLiteral("ID") + id, Font::arial(8, true));
    // The bar-code font's "!" start and stop marks are zint's own.
    (void)document.barcode39(pdf ? 48 : 42, 60, 32, 7, QStringLiteral("ID") + id);
    document.text(43, 8, QStringLiteral("Fizetés módja:"), Font::arial(8));
    document.text(43, 34, first.paymentMode, Font::arial(8));
    document.text(47, 8, QStringLiteral("Teljesítés ideje:"), Font::arial(8));
    document.text(47, 34, core::dateText(first.fulfilment), Font::arial(8));
    document.text(51, 8, QStringLiteral("Számla kelte:"), Font::arial(8));
    document.text(51, 34, core::dateText(first.date), Font::arial(8));
    document.text(55, 8, QStringLiteral("Fizetés határideje:"), Font::arial(8));
    document.text(55, 34, core::dateText(first.due), Font::arial(8));
    document.text(59, 8, QStringLiteral("Megjegyzés: "), Font::arial(8));
    document.text(59, 25, first.remark, Font::arial(8, true));

    // The headings are one string padded with spaces to line up over the money columns, with
    // widths tuned separately for PDF.
    const QString headings = padded(QStringLiteral("SzJ."), 22) + padded(QStringLiteral("Megnevezés"), 75) +
                             padded(QStringLiteral("Áfa %"), 16) + padded(QStringLiteral("Mennyiség"), pdf ? 36 : 38) +
                             padded(QStringLiteral("Egységár"), pdf ? 16 : 18) +
                             padded(QStringLiteral("Nettó érték"), 19) + padded(QStringLiteral("Áfa összeg"), 21) +
                             QStringLiteral("Bruttó érték");
    document.text(64, 8, headings, Font::arial(7, true));
    document.line(pdf ? 66 : 68, 8, pdf ? 66 : 68, 200, 0.2);
}

// Current layout: with call grouping, pole numbers and the call detail.
void SZLANYOM(Document& document, const InvoiceRecord& record, const InvoiceStationery& stationery,
              const LayoutOptions& options) {
    if (!record.lines.isEmpty()) {
        InvoicePages(document, record, stationery, options, false).render();
    }
}

// Earlier layout: no call grouping, wider line spacing and always the savings slip.
void SZLANYOM2014(Document& document, const InvoiceRecord& record, const InvoiceStationery& stationery,
                  const LayoutOptions& options) {
    if (!record.lines.isEmpty()) {
        InvoicePages(document, record, stationery, options, true).render();
    }
}

// The layout is chosen by the first line's invoice date, as SZLAFEJLEC also reads its header data
// from the first line.
void renderInvoice(Document& document, const InvoiceRecord& record, const InvoiceStationery& stationery,
                   const LayoutOptions& options) {
    if (record.lines.isEmpty()) {
        return;
    }
    if (usesEarlierLayout(record.lines.first().date)) {
        SZLANYOM2014(document, record, stationery, options);
    } else {
        SZLANYOM(document, record, stationery, options);
    }
}

void CSEKKNYOMT(Document& document, const Company& company, const SlipData& slip, const QString& background,
                QDate today) {
    // A page is added only to an empty document; otherwise the slip is drawn at rows 205 and below
    // on the current page.
    if (document.pageCount() == 0) {
        document.newPage();
    }
    if (present(background)) {
        document.image(205, 6, 194, 86, background);
    }
    // The amount is printed on both parts of the slip, framed by asterisks.
    const QString amount = QStringLiteral("***") + forintText(core::Money::fromForint(slip.amount)) +
                           QStringLiteral(" Ft***");
    document.text(212, 37, amount, Font::arial(9, true), Align::Right);
    document.text(212, 100, amount, Font::arial(9, true), Align::Right);
    const QString words = amountInWords(slip.amount) + QStringLiteral(" Ft");
    document.text(220, 8, words, Font{QStringLiteral("Arial"), 7, false, true});
    document.text(220, 70, words, Font{QStringLiteral("Arial"), 7, false, true});
    document.text(235, 10, dueText(slip.due, today));
    const QString id = slip.payer.id.padded();
    (void)document.barcode39(232, 70, 32, 7, QStringLiteral("ID") + id);
    document.text(232, 105, QStringLiteral("Ügyfélszám: ID") + id, Font::arial(8, true, true));
    document.text(217, 150, QStringLiteral("Megjegyzés:"), Font::arial(8));
    document.text(222, 150, slip.remark, Font::arial(7));
    const HeaderSubscriber& p = slip.payer;
    // The payer's four address lines go to both halves, at slightly different rows on each side.
    const QString lines[] = {p.name, p.name2, p.postcode + QLatin1Char(' ') + p.town,
                             p.street + QLatin1Char(' ') + p.houseNumber};
    const double left[] = {250, 254, 258, 262};
    const double right[] = {256, 261, 265, 271};
    for (int i = 0; i < 4; ++i) {
        const Font f = i < 2 ? Font::arial(9, true) : Font::arial(8, true);
        document.text(left[i], 8, lines[i], f);
        document.text(right[i], 135, lines[i], f);
    }
    document.text(251, 70, company.name, Font::arial(8, true));
    document.text(256, 70, company.address, Font::arial(8, true));
    document.text(272, 8, company.name, Font::arial(8));
    document.text(276, 8, company.address, Font::arial(8));
}

void POSTAICSEKKNYOMT(Document& document, const SlipData& slip, PrintMode mode, const QString& formImage,
                      QDate today) {
    if (document.pageCount() == 0) {
        document.newPage();
    }
    // The form image is drawn only outside Print mode, so a real print lands on preprinted forms.
    if (mode != PrintMode::Print && present(formImage)) {
        document.image(191, 0, 210, 108, formImage);
    }
    const QString amount = QStringLiteral("***") + forintText(core::Money::fromForint(slip.amount)) +
                           QStringLiteral("***");
    document.text(200.4, 4, amount, Font::arial(12));
    document.text(200.4, 69, amount, Font::arial(12));
    // The code reads two parts from FTKICSEKK, printed on two rows. A negative amount is prefixed
    // with the minus word on the first row.
    const auto words = common::FTKICSEKK(slip.amount);
    const QString minus = slip.amount < 0 ? QStringLiteral("MÍNUSZ ") : QString();
    for (const double column : {6.0, 71.0}) {
        document.text(212, column, QLatin1Char('*') + minus + words[0], Font::arial(7, true));
        document.text(218, column, words[1] + QLatin1Char('*'), Font::arial(7, true));
    }
    const QString due = dueText(slip.due, today);
    document.text(231, 36, due, Font::arial(9, true));
    const QString id = slip.payer.id.padded();
    document.text(235, 37, QStringLiteral("ID") + id, Font::arial(8, true));
    document.text(234, 69, common::SUBID2LUHN(slip.payer.id), Font::arial(12));
    const HeaderSubscriber& p = slip.payer;
    // The name, town and street are uppercased. The postcode is placed separately on each half.
    const QString lines[] = {(p.name + QLatin1Char(' ') + p.name2).trimmed().toUpper(), p.town.toUpper(),
                             (p.street + QLatin1Char(' ') + p.houseNumber).trimmed().toUpper()};
    for (int i = 0; i < 3; ++i) {
        document.text(248 + 4 * i, 8, lines[i], Font::arial(9));
        document.text(248 + 4 * i, 143, lines[i], Font::arial(9));
    }
    document.text(260, 10.5, p.postcode, Font::arial(9));
    document.text(264, 143, p.postcode, Font::arial(9));
    document.text(206.3, 157, QStringLiteral("Azon: ID") + id, Font::arial(8));
    document.text(210.3, 157, QStringLiteral("Fiz.hat: ") + due, Font::arial(8));
    document.text(214.3, 157, QStringLiteral("Számlaszám: ") + slip.invoiceNumber, Font::arial(8));
}

}  // namespace tarvo::invoicing
