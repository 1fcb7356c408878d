/*
 * Reads what a payment receipt needs from the database and lays out two account prints as
 * documents. readHeaderSubscriber and readReceipt supply the subscriber block and the payment.
 * receiptDocument and balanceNotice each start one page with CEGFEJLEC's company header and then
 * add their own lines. The print functions take everything else, including the current time,
 * through PrintContext, so they read nothing from the database themselves.
 */
#include "invoicing/account_prints.h"

#include "common/numbers.h"
#include "core/codes.h"
#include "core/formats.h"

namespace tarvo::invoicing {

namespace {

using documents::Align;
using documents::Font;

// Formats the payment's creation time on the receipt; an invalid QDateTime gives an empty text.
QString stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy.MM.dd. hh:mm:ss")); }

}  // namespace

core::Result<HeaderSubscriber> readHeaderSubscriber(db::Database& db, core::SubscriberId subscriberId) {
    const auto r = db.query(
        u"SELECT s.name, s.name2, c.irsz, c.name AS town, st.name AS street, s.hsz, s.adoszam, s.tel "
        u"FROM subs s LEFT JOIN cities c ON c.id = s.city_id LEFT JOIN streets st ON st.id = s.street_id "
        u"WHERE s.id = ?",
        {subscriberId});
    if (!r) {
        return std::unexpected(r.error());
    }
    HeaderSubscriber h;
    h.id = subscriberId;
    // When no subscriber row is found, every field except the id stays empty. The left joins
    // likewise leave the town or street text empty when the city or street is missing.
    if (r->size() > 0) {
        const db::Row row = r->first();
        h.name = row.text(u"name");
        h.name2 = row.text(u"name2");
        h.postcode = row.text(u"irsz");
        h.town = row.text(u"town");
        h.street = row.text(u"street");
        h.houseNumber = row.text(u"hsz");
        h.taxNumber = row.text(u"adoszam");
        h.phone = row.text(u"tel");
    }
    return h;
}

core::Result<ReceiptData> readReceipt(db::Database& db, qint64 paymentId) {
    ReceiptData out;
    // The live table is searched first, then the archive; the first table that holds the payment
    // wins.
    for (const QString& table : {QStringLiteral("invoices"), QStringLiteral("invoices_archive")}) {
        // jel must match the payment code, so the id of a row of another kind reads as missing.
        const auto r = db.query(QStringLiteral("SELECT biz, sub_id, db_time, megj, ft FROM ") + table +
                                    QStringLiteral(" WHERE id = ? AND jel = ?"),
                                {paymentId, core::codeText(core::RowKind::Payment)});
        if (!r) {
            return std::unexpected(r.error());
        }
        if (r->size() > 0) {
            const db::Row row = r->first();
            out.number = row.text(u"biz");
            out.subscriberId = core::SubscriberId(row[u"sub_id"].toInt());
            // Only the first 19 characters are parsed, which drops any fraction of a second.
            out.created = QDateTime::fromString(row.text(u"db_time").left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            out.remark = row.text(u"megj");
            out.amount = row[u"ft"].toMoney();
            break;
        }
    }
    // The balance is read only for a payment that was found; a missing payment keeps the default
    // balance.
    if (out.subscriberId.isValid()) {
        const auto balance = databaseBalance(db, out.subscriberId);
        if (!balance) {
            return std::unexpected(balance.error());
        }
        out.balance = *balance;
    }
    return out;
}

documents::Document receiptDocument(const PrintContext& p, const HeaderSubscriber& subscriber,
                                    const ReceiptData& receipt) {
    documents::Document d(QStringLiteral("Befizet"));
    d.newPage();
    CEGFEJLEC(d, p.company, subscriber,
              HeaderOptions{QStringLiteral("Befizetés"), QStringLiteral("Bizonylat száma: ") + receipt.number, 45,
                            false, p.logo});
    d.text(75, 200,
           stamp(receipt.created) + QString(4, u' ') + receipt.remark + QString(5, u' ') +
               core::formatAmount(receipt.amount) + QStringLiteral("  Ft"),
           Font::arial(9), Align::Right);
    d.line(80, 5, 80, 200, 0.2);
    const qint64 whole = receipt.amount.roundedForint();
    d.text(82, 200, QStringLiteral("Azaz, ") + common::FTKI(whole) + QStringLiteral(" Ft"), Font::arial(7, false, true),
           Align::Right);
    const QString today = core::dateText(p.now.date());
    // The sign of this whole part chooses the wording below: positive means an overpayment,
    // negative a debt, and zero prints "0 Ft".
    const std::int64_t balance = receipt.balance.filler() / 100;  // whole part
    // The amount is printed without its sign, because the wording already gives the direction.
    const QString absBalance = core::formatAmount(receipt.balance < core::Money() ? -receipt.balance : receipt.balance)
                                   .trimmed();
    QString balanceText = QStringLiteral("Az ön egyenlege ") + today + QStringLiteral("-n: ");
    if (balance == 0) {
        balanceText += QStringLiteral("0 Ft");
    } else if (balance > 0) {
        balanceText += absBalance + QStringLiteral(" Ft túlfizetés!");
    } else {
        balanceText += absBalance + QStringLiteral(" Ft TARTOZÁS!");
    }
    d.text(85, 10, balanceText, Font::arial(8, true));
    const core::Money rounded = core::KEREKIT5FORINTRA(receipt.amount);
    // The rounding line appears only when rounding changes the amount. It shows the rounded amount
    // and its difference from the amount paid.
    if (rounded != receipt.amount) {
        d.text(90, 200,
               QStringLiteral("Befizetve: ") + QString::number(rounded.roundedForint()) +
                   QStringLiteral(" Ft, kerekítés: ") + QString::number((rounded - receipt.amount).roundedForint()) +
                   QStringLiteral(" Ft"),
               Font::arial(8), Align::Right);
    }
    d.text(95, 200, QStringLiteral("KÖSZÖNJÜK A BEFIZETÉST !"), Font::arial(9), Align::Right);
    d.line(120, 150, 120, 200, 0.1);
    d.text(122, 175, QStringLiteral("Aláírás"), Font::arial(8));
    // The picture is optional; an empty path prints no image.
    if (!p.picture.isEmpty()) {
        d.image(130, 15, 180, 120, p.picture);
    }
    d.line(278, 10, 278, 200, 0.1);
    // The footer shows both the time of the payment and the print time from the context.
    d.text(280, 10,
           QStringLiteral("Befizetve: ") + stamp(receipt.created) + QStringLiteral(", Nyomtatva: ") + today +
               QStringLiteral(" ") + p.now.toString(QStringLiteral("hh:mm:ss")),
           Font::arial(9, false, true));
    d.text(280, 170, p.programName, Font::arial(9, false, true));
    return d;
}

documents::Document balanceNotice(const PrintContext& p, const HeaderSubscriber& subscriber,
                                  const Statement& statement) {
    documents::Document d(QStringLiteral("Egyenleg"));
    d.newPage();
    // The notice's header carries no document number.
    CEGFEJLEC(d, p.company, subscriber, HeaderOptions{QStringLiteral("Egyenleg közlo"), {}, 45, false, p.logo});
    FOLYOSZAMLA(d, statement);
    return d;
}

}  // namespace tarvo::invoicing
