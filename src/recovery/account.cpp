/*
 * Reads a subscriber's ledger for the recovery views: deposits and invoices grouped by document
 * number, the balance as display text, and the discount lines that fall inside promotion-group
 * rates. Each query builds one SELECT with placeholders and, where the archive is wanted, joins
 * the same SELECT over invoices_archive and invoices with UNION ALL, binding the subscriber once
 * per part. Database errors are passed on unchanged, and result rows are read from index 1.
 * Discount totals use lineAmount's fillér rounding.
 */
#include "recovery/account.h"

#include "core/formats.h"
#include "ledger/balance.h"

namespace tarvo::recovery {

namespace {

// quantity × price, to the fillér, half away from zero.
core::Money lineAmount(core::Quantity q, core::Money price) {
    // Quantity in thousandths times the price in fillér is divided by 1000, moving half away from
    // zero. For 1500 (1.5 pieces) × 333 fillér = 499500, adding 500 gives 500000, which is 500
    // fillér; the negative case gives -500.
    const std::int64_t p = q.milli() * price.filler();
    const std::int64_t r = (p >= 0 ? p + 500 : p - 500) / 1000;
    return core::Money::fromFiller(r);
}

}  // namespace

core::Result<QList<DepositRow>> deposits(db::Database& db, core::SubscriberId subId,
                                         bool withArchive) {
    // %1 is the table, %2 the accepted jel values and %3 the part tag. Rows are summed per
    // document and jel, with db × ft as the amount.
    const QString one = QStringLiteral(
        "SELECT MIN(datum) AS datum, biz, SUM(db * ft) AS amount, MAX(COALESCE(comment, '')) AS "
        "comment, MAX(storno) AS storno, MAX(db_time) AS created, MAX(id) AS id, jel, %3 AS part "
        "FROM %1 WHERE sub_id = ? AND jel IN (%2) GROUP BY biz, jel");
    QString sql;
    db::Params params;
    if (withArchive) {
        // The archive part also takes 'Z' rows; the current table takes only 'B'.
        sql = one.arg(QStringLiteral("invoices_archive"), QStringLiteral("'B', 'Z'"),
                      QStringLiteral("2")) +
              QStringLiteral(" UNION ALL ") +
              one.arg(QStringLiteral("invoices"), QStringLiteral("'B'"), QStringLiteral("1"));
        // There is one placeholder per SELECT, so the archive query binds the id twice.
        params = {subId, subId};
    } else {
        sql = one.arg(QStringLiteral("invoices"), QStringLiteral("'B'"), QStringLiteral("1"));
        params = {subId};
    }
    // The two tables number their rows apart: this year's first.
    auto rows = db.query(sql + QStringLiteral(" ORDER BY part, id DESC"), params);
    if (!rows) {
        return std::unexpected(rows.error());
    }
    QList<DepositRow> out;
    for (qsizetype i = 1; i <= rows->size(); ++i) {
        const db::Row r = rows->row(i);
        out.append({r[u"datum"].toDate(), r.text(u"biz"), r[u"amount"].toMoney(),
                    r.text(u"comment"), r.text(u"storno").trimmed(), r.text(u"created"),
                    r[u"id"].toInt(), r.text(u"jel") == u"Z"});
    }
    return out;
}

core::Result<QList<InvoiceRow>> invoices(db::Database& db, core::SubscriberId subId,
                                         bool withArchive) {
    // Only 'S' rows are read, one per document. The delivery mode is the largest szla_kezbesites
    // among invoiceheaders with the same document number and subscriber.
    const QString one = QStringLiteral(
        "SELECT MIN(i.datum) AS datum, i.biz, SUM(i.db * i.ft) AS amount, MAX(i.nyomtatva) AS "
        "printed, MAX(i.storno) AS storno, "
        "MAX((SELECT MAX(h.szla_kezbesites) FROM invoiceheaders h WHERE h.bizszam = i.biz "
        "AND h.sub_id = i.sub_id)) AS kezbesites "
        "FROM %1 i WHERE i.sub_id = ? AND i.jel = 'S' GROUP BY i.biz");
    QString sql;
    db::Params params;
    if (withArchive) {
        sql = one.arg(QStringLiteral("invoices_archive")) + QStringLiteral(" UNION ALL ") +
              one.arg(QStringLiteral("invoices")) +
              QStringLiteral(" ORDER BY datum DESC, biz DESC");
        params = {subId, subId};
    } else {
        // Without the archive, only the 40 newest invoices are returned.
        sql = one.arg(QStringLiteral("invoices")) +
              QStringLiteral(" ORDER BY datum DESC, biz DESC LIMIT 40");
        params = {subId};
    }
    auto rows = db.query(sql, params);
    if (!rows) {
        return std::unexpected(rows.error());
    }
    QList<InvoiceRow> out;
    for (qsizetype i = 1; i <= rows->size(); ++i) {
        const db::Row r = rows->row(i);
        out.append({r[u"datum"].toDate(), r.text(u"biz"), r[u"amount"].toMoney(),
                    r[u"printed"].toInt(), r.text(u"storno").trimmed(),
                    r.text(u"kezbesites") == u"SargaCsekk" ? QStringLiteral("Sárga csekk")
                                                           : QStringLiteral("Csekk")});
    }
    return out;
}

core::Result<BalanceText> balanceText(db::Database& db, core::SubscriberId subId) {
    // A missing subscriber id gives the message with the flag set and skips the ledger read.
    if (!subId) {
        return BalanceText{QStringLiteral("Hiányzó ügyfélszám!"), {}, true};
    }
    auto balance = ledger::EGYENLEG(db, subId);
    if (!balance) {
        return std::unexpected(balance.error());
    }
    const core::Money b = balance->balance;
    // The amount shows the magnitude: -1250 shows as 1250, labelled "Hátralék" with the flag set.
    // Zero counts as "Túlfizetés".
    const core::Money shown = b < core::Money() ? -b : b;
    return BalanceText{
        core::formatAmount(shown).trimmed() + QStringLiteral(" Ft."),
        b >= core::Money() ? QStringLiteral("Túlfizetés") : QStringLiteral("Hátralék"),
        b < core::Money()};
}

core::Result<QList<DiscountRow>> discounts(db::Database& db, core::SubscriberId subId) {
    // Lines are taken from 'S' invoices that are not 'F' storno, have a negative price, are not
    // product 11, have an itj not starting with "SZJ", and are dated within one of the
    // subscriber's promotion-group (8) rates.
    const QString one = QStringLiteral(
        "SELECT i.datum, i.biz, i.cikk, i.db, i.ft, %2 AS part, i.id FROM %1 i "
        "WHERE i.sub_id = ? AND i.jel = 'S' AND i.storno <> 'F' AND i.ft < 0 "
        "AND i.product_id <> 11 AND i.itj NOT LIKE 'SZJ%' "
        "AND EXISTS (SELECT 1 FROM rates r JOIN products p ON p.id = r.product_id "
        "WHERE r.sub_id = i.sub_id AND p.csoport = 8 AND i.datum BETWEEN r.kezdete AND r.lej)");
    // Here the archive is tagged part 1, unlike deposits, so archived lines sort first.
    auto rows = db.query(one.arg(QStringLiteral("invoices_archive"), QStringLiteral("1")) +
                             QStringLiteral(" UNION ALL ") +
                             one.arg(QStringLiteral("invoices"), QStringLiteral("2")) +
                             QStringLiteral(" ORDER BY part, datum, biz, cikk, id"),
                         {subId, subId});
    if (!rows) {
        return std::unexpected(rows.error());
    }
    QList<DiscountRow> out;
    for (qsizetype i = 1; i <= rows->size(); ++i) {
        const db::Row r = rows->row(i);
        out.append({r[u"datum"].toDate(), r.text(u"biz"), r.text(u"cikk"), r[u"db"].toQuantity(),
                    r[u"ft"].toMoney()});
    }
    return out;
}

// The exact fillér prices are used, each line rounded through lineAmount.
core::Money discountTotal(const QList<DiscountRow>& rows) {
    core::Money sum;
    for (const DiscountRow& r : rows) {
        sum += lineAmount(r.db, r.ft);
    }
    return sum;
}

RestSums discountsFrom(const QList<DiscountRow>& rows, qsizetype from) {
    RestSums sums;
    // A negative from counts from the first row.
    for (qsizetype i = std::max<qsizetype>(0, from); i < rows.size(); ++i) {
        const DiscountRow& r = rows.at(i);
        // Whole forints of the unit price, towards zero.
        sums.amount += lineAmount(r.db, core::Money::fromForint(r.ft.filler() / 100));
        // Pieces are added only on a row whose date differs from the row before it, which at from
        // > 0 is a row outside the range. With several lines on one day, only the first line's
        // quantity counts.
        if (i == 0 || rows.at(i - 1).datum != r.datum) {
            sums.pieces += r.db;
        }
    }
    return sums;
}

}  // namespace tarvo::recovery
