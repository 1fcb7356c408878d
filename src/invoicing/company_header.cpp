/*
 * Builds the Company record from a CEGTOMB-style list and draws the shared header of receipts,
 * notices and slips onto a documents::Document. CEGFEJLEC puts the logo, titles, operator block
 * and subscriber code at fixed positions, then stacks the subscriber block downward from
 * options.startRow. It returns the row of the closing rule, which is where any further drawing on
 * that page can continue.
 */
#include "invoicing/company_header.h"

#include <QFileInfo>

namespace tarvo::invoicing {
namespace {

using documents::Align;
using documents::Font;

}  // namespace

Company Company::fromList(const QStringList& cegtomb) {
    // A missing position gives an empty QString, so a list shorter than six still yields a
    // Company; entries past the sixth are ignored.
    const auto at = [&](int i) { return i < cegtomb.size() ? cegtomb.at(i) : QString(); };
    return Company{at(0), at(1), at(2), at(3), at(4), at(5)};
}

double CEGFEJLEC(documents::Document& document, const Company& company,
                 const HeaderSubscriber& subscriber, const HeaderOptions& options) {
    // Makes sure a page exists before drawing; a document that already has pages gets the header
    // on its current page, not a new one.
    if (document.pageCount() == 0) {
        document.newPage();
    }
    // The emptiness test comes first, so an unset logo never reaches the file-system check.
    if (!options.logo.isEmpty() && QFileInfo(options.logo).isFile()) {
        document.image(5, 5, 27, 30, options.logo);
    }
    // Title and subtitle in the default face, named only by size.
    document.text(8, 200, options.title, Font{QStringLiteral("Arial"), 12, true, true}, Align::Right);
    if (!options.subtitle.isEmpty()) {
        document.text(15, 200, options.subtitle, Font{QStringLiteral("Arial"), 9, false, true},
                      Align::Right);
    }

    document.text(5, 30, company.name, Font::arial(8, true, true));
    document.text(10, 30, company.address, Font::arial(8, true, true));
    document.text(15, 30, QStringLiteral("Adószám: ") + company.taxNumber, Font::arial(8, false, false));
    document.text(19, 30, QStringLiteral("Bankszámla: ") + company.bankAccount, Font::arial(8, false, false));
    document.text(23, 30, QStringLiteral("E-mail: ") + company.email, Font::arial(8, false, false));
    document.text(35, 5, QStringLiteral("Ügyfélszolgálat: ") + company.phone, Font::arial(8, false, false));
    // Positions are row first, then column; the padded subscriber code follows "ID" directly.
    document.text(45, 125, QStringLiteral("ID") + subscriber.id.padded(), Font::arial(9, true, false));

    // Each subscriber line sits 4 below the previous one. With the default startRow of 45 the
    // lines fall at 45, 49, 53, 57 and 61 and the rule at 65; with withPhone the phone takes 65
    // and the rule moves to 69.
    double row = options.startRow;
    QString customer = QStringLiteral("Ügyfél: ");
    // The tax number is added only when it is non-blank after trimming, set 27 spaces to the right
    // of the label.
    if (!subscriber.taxNumber.trimmed().isEmpty()) {
        customer += QString(27, QLatin1Char(' ')) + QStringLiteral("( Adószáma: ") +
                    subscriber.taxNumber.trimmed() + QStringLiteral(" )");
    }
    document.text(row, 110, customer, Font::arial(9, true, true));
    row += 4;
    document.text(row, 110, subscriber.name, Font::arial(9, true, true));
    row += 4;
    document.text(row, 110, subscriber.name2, Font::arial(9, true, true));
    row += 4;
    document.text(row, 110, subscriber.postcode + QLatin1Char(' ') + subscriber.town,
                  Font::arial(8, false, true));
    row += 4;
    document.text(row, 110, subscriber.street + QLatin1Char(' ') + subscriber.houseNumber,
                  Font::arial(8, false, true));
    row += 4;
    if (options.withPhone) {
        document.text(row, 110, subscriber.phone, Font::arial(7, false, false));
        row += 4;
    }
    // The rule spans columns 5 to 200 at the final row, and that same row is returned.
    document.line(row, 5, row, 200, 0.1);
    return row;
}

}  // namespace tarvo::invoicing
