/*
 * Collects the lines an invoice bills for a batch of subscribers from three queries: rate-based
 * package lines, carrier rows not yet invoiced, and promotion discounts per location.
 * collectInvoiceLines runs the three collectors in that order and returns the first error
 * unchanged. It then builds each subscriber's block from the three lists and sorts the block by a
 * text key. TELFELGYUJT merges connection-fee rows into FeeGroup entries and appends them after
 * the call lines. chargeIdsOf flattens the carrier row ids of finished lines in line order.
 */
#include "invoicing/collect.h"

#include "common/lookups.h"
#include "core/formats.h"
#include "core/rounding.h"
#include "db/helpers.h"

#include <algorithm>

namespace tarvo::invoicing {

namespace {

using core::Decimal;
using core::WideInt;

// Product group (p.csoport) that DIJFELGYUJT drops in Invoicing mode; in All mode such rows are
// kept.
constexpr int kPromotionGroup = 8;

// One positional parameter per subscriber, in list order, matching
// db::placeholders(subscribers.size()) in an IN list; callers append further parameters after
// these, so their order must follow the order of the ? marks.
db::Params idParams(const QList<core::SubscriberId>& subscribers) {
    db::Params params;
    for (const core::SubscriberId& s : subscribers) {
        params.append(s.value());
    }
    return params;
}

// A decimal column at a fixed number of decimals (the carrier's amounts
// have four).
WideInt scaled(const Decimal& d, int scale) {
    // At most one of the two loops runs: 1.25 (units 125, scale 2) to scale 4 gives 12500, while
    // 1.234567 to scale 4 divides twice with half-away rounding, 123456.7 to 123457 and then
    // 12345.7 to 12346.
    WideInt units = d.units;
    for (int s = d.scale; s < scale; ++s) {
        units *= 10;
    }
    for (int s = d.scale; s > scale; --s) {
        units = core::divRoundHalfAway(units, 10);
    }
    return units;
}

QString textOf(const core::Value& v) {
    return v.toString();
}

}  // namespace

// An empty subscriber list returns an empty list without a query; otherwise one row per current
// rate becomes one line, in the ORDER BY of the statement.
core::Result<QList<Line>> DIJFELGYUJT(db::Database& db,
                                      const QList<core::SubscriberId>& subscribers, QDate today,
                                      PackageMode mode) {
    QList<Line> lines;
    if (subscribers.isEmpty()) {
        return lines;
    }
    // The subscriber ids fill the IN list, then the day twice, for r.kezdete <= ? and r.lej > ? in
    // that order.
    db::Params params = idParams(subscribers);
    params.append(today);
    params.append(today);
    const QString statement =
        QStringLiteral(
            "SELECT l.sub_id, r.provlocation_id, r.product_id, p.nev, r.db, r.eft, p.ft, p.afa, "
            "p.itj, p.me, "
            "p.csoport, r.kezdete, r.lej, r.comment AS rate_comment, p.comment AS product_comment "
            "FROM rates r JOIN provlocations l ON l.id = r.provlocation_id "
            "JOIN products p ON p.id = r.product_id "
            "WHERE l.sub_id IN (") +
        db::placeholders(subscribers.size()) +
        QStringLiteral(
            ") AND r.kezdete <= ? AND r.lej > ? ORDER BY l.sub_id, r.provlocation_id, p.itj, "
            "p.nev");
    const auto r = db.query(statement, params);
    if (!r) {
        return std::unexpected(r.error().after(QStringLiteral("A díjtételek nem olvashatók.")));
    }
    // Rows are read 1-based, from 1 through size().
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        const core::Money own = row[u"eft"].toMoney();
        // The rate's own price wins unless it is zero, so a rate with eft 0 falls back to the
        // product's list price ft.
        const core::Money price = own != core::Money() ? own : row[u"ft"].toMoney();
        // A line is dropped when both prices are zero or the product is in the promotion group,
        // but only in Invoicing mode.
        if (mode == PackageMode::Invoicing &&
            (row[u"csoport"].toInt() == kPromotionGroup || price == core::Money())) {
            continue;
        }
        Line line;
        line.subscriberId = core::SubscriberId(row[u"sub_id"].toInt());
        line.locationId = row[u"provlocation_id"].toInt();
        line.productId = row[u"product_id"].toInt();
        line.text = textOf(row[u"nev"]);
        line.quantity = core::Quantity::whole(row[u"db"].toInt());
        line.grossUnit = price;
        // VAT comes from a decimal column, rounded and cast to int.
        line.vatPercent = static_cast<int>(row[u"afa"].toDecimal().rounded());
        line.serviceCode = textOf(row[u"itj"]);
        line.unit = textOf(row[u"me"]);
        line.source = QStringLiteral("N");
        line.start = core::dateText(row[u"kezdete"].toDate());
        line.end = core::dateText(row[u"lej"].toDate());
        const QString rateComment = textOf(row[u"rate_comment"]);
        // A rate comment of only whitespace counts as empty, and the product comment is used
        // instead.
        line.comment =
            !rateComment.trimmed().isEmpty() ? rateComment : textOf(row[u"product_comment"]);
        lines.append(line);
    }
    return lines;
}

core::Result<QList<Line>> TELFELGYUJT(db::Database& db,
                                      const QList<core::SubscriberId>& subscribers) {
    QList<Line> lines;
    if (subscribers.isEmpty()) {
        return lines;
    }
    const auto r = db.query(
        QStringLiteral(
            "SELECT id, sub_id, provlocation_id, a_number, telszam, description, quantity, "
            "unit_price, netto, vat_key, szj_num, DATE_FROM, DATE_TO, INVOICE_GROUP_1, "
            "TARIFF_PACKAGE FROM nf_invoices WHERE sub_id IN (") +
            db::placeholders(subscribers.size()) +
            QStringLiteral(") AND szlazva IS NULL ORDER BY sub_id, provlocation_id, szj_num, id"),
        idParams(subscribers));
    if (!r) {
        return std::unexpected(
            r.error().after(QStringLiteral("A telefonos forgalom nem olvasható.")));
    }
    // Key of a connection-fee group: subscriber, telephone number, tariff package and net unit
    // price in 1/10000 forint. The line keeps the first row's fields, and later rows only add
    // quantity and charge ids.
    struct FeeGroup {
        qint64 subscriber;
        QString number, tariff;
        WideInt unitPrice;
        Line line;
    };
    QList<FeeGroup> fees;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        const QString vatKey = textOf(row[u"vat_key"]).trimmed();
        // The first character of the VAT key is dropped and the rest parsed as a decimal; if that
        // fails the line gets 0% VAT.
        const auto vat = Decimal::parse(vatKey.mid(1));
        const int vatPercent = vat ? static_cast<int>(vat->rounded()) : 0;
        // Net unit price in 1/10000 forint; the gross one to the fillér.
        const WideInt unit4 = scaled(row[u"unit_price"].toDecimal(), 4);
        // unit4 times (100 + VAT) over 10000 gives fillér: 10.50 net at 27% is 105000 * 127 /
        // 10000 = 1333.5, rounded half away to 1334, so 13.34 gross.
        const core::Money gross = core::Money::fromFiller(static_cast<std::int64_t>(
            core::divRoundHalfAway(unit4 * (100 + vatPercent), 100 * 100)));
        const QString comment = QStringLiteral("(") + core::dateText(row[u"DATE_FROM"].toDate()) +
                                QStringLiteral("-") + core::dateText(row[u"DATE_TO"].toDate()) +
                                QStringLiteral(")");
        const qint64 id = row[u"id"].toInt();
        const core::Quantity amount = row[u"quantity"].toQuantity();

        Line line;
        line.subscriberId = core::SubscriberId(row[u"sub_id"].toInt());
        line.locationId = row[u"provlocation_id"].toInt();
        line.grossUnit = gross;
        line.vatPercent = vatPercent;
        line.source = QStringLiteral("T");
        line.comment = comment;
        // Each line starts with its own carrier row; merged fee rows add theirs.
        line.chargeIds = {id};

        if (textOf(row[u"INVOICE_GROUP_1"]).trimmed() == u"KD") {
            const QString number = textOf(row[u"telszam"]);
            const QString tariff = textOf(row[u"TARIFF_PACKAGE"]);
            const qint64 subscriber = line.subscriberId.value();
            // Linear search over the groups made so far, one search per fee row.
            auto group = std::find_if(fees.begin(), fees.end(), [&](const FeeGroup& g) {
                return g.subscriber == subscriber && g.number == number && g.tariff == tariff &&
                       g.unitPrice == unit4;
            });
            // A merged row keeps the group's first comment and gross price; only quantity and ids
            // grow.
            if (group != fees.end()) {
                group->line.quantity += amount;
                group->line.chargeIds.append(id);
                continue;
            }
            // Fee lines carry the carrier row id of their first row as product id.
            line.productId = id;
            line.text = textOf(row[u"a_number"]) + QStringLiteral(" Kapcsolási díj");
            line.quantity = amount;
            line.serviceCode = textOf(row[u"szj_num"]);
            line.unit = QStringLiteral("Db");
            fees.append({subscriber, number, tariff, unit4, line});
            continue;
        }

        // Calls priced per call carry seconds: they bill whole minutes.
        if (unit4 == 0 && amount != core::Quantity()) {
            line.quantity = core::Quantity::whole(amount.milli() / 60000);
        } else if (unit4 != 0) {
            const WideInt netto4 = scaled(row[u"netto"].toDecimal(), 4);
            line.quantity = core::Quantity::fromMilli(static_cast<std::int64_t>(
                core::divRoundHalfAway(netto4 * core::Quantity::kScale, unit4)));
        }
        // Every call line gets the same fixed product id.
        line.productId = 11;
        line.text = textOf(row[u"a_number"]) + QStringLiteral(" ") + textOf(row[u"description"]);
        QString code = textOf(row[u"szj_num"]);
        // QString::replace changes code in place, removing every "SZJ " in it, and returns it.
        line.serviceCode = code.replace(QStringLiteral("SZJ "), QString());
        line.unit = QStringLiteral("Perc");
        lines.append(line);
    }
    // The fee groups in the order of their keys, after the calls.
    std::stable_sort(fees.begin(), fees.end(), [](const FeeGroup& a, const FeeGroup& b) {
        if (a.subscriber != b.subscriber) {
            return a.subscriber < b.subscriber;
        }
        if (a.number != b.number) {
            return a.number < b.number;
        }
        if (a.tariff != b.tariff) {
            return a.tariff < b.tariff;
        }
        // Unit price in 1/10000 forint is the last tie-breaker, so equal number and tariff at two
        // prices stay two lines.
        return a.unitPrice < b.unitPrice;
    });
    for (const FeeGroup& g : fees) {
        lines.append(g.line);
    }
    return lines;
}

// An empty location list returns an empty list without a query; otherwise there is one line per
// current component rate whose promotion product is also current at the location.
core::Result<QList<Line>> KEDVEZMENYGYUJT(db::Database& db, const QList<qint64>& locationIds,
                                          QDate today) {
    QList<Line> lines;
    if (locationIds.isEmpty()) {
        return lines;
    }
    // The tier is asked once per promotion rate of a location (the
    // derived table is materialised), not once per component line.
    db::Params params;
    // Parameter order follows the statement: the location ids and the day twice for the derived
    // table, then the location ids and the day twice again for the outer WHERE.
    for (qint64 id : locationIds) {
        params.append(id);
    }
    params << today << today;
    for (qint64 id : locationIds) {
        params.append(id);
    }
    params << today << today;
    const auto r = db.query(
        QStringLiteral(
            "SELECT l.sub_id, r.provlocation_id, a.cikk, comp.nev AS component, promo.nev AS "
            "promotion, "
            "comp.afa, comp.itj, comp.me, t.tier, a.akcios_kedv, a.duo_kedv, a.trio_kedv "
            "FROM rates r JOIN provlocations l ON l.id = r.provlocation_id "
            "JOIN akcios a ON a.cikk = r.product_id "
            "JOIN products comp ON comp.id = a.cikk JOIN products promo ON promo.id = a.focikk "
            "JOIN (SELECT DISTINCT pr.provlocation_id, pr.product_id AS focikk, "
            "F_akcios_csomagok(pr.provlocation_id, pr.product_id) AS tier FROM rates pr "
            "WHERE pr.provlocation_id IN (") +
            db::placeholders(locationIds.size()) +
            QStringLiteral(") AND pr.kezdete <= ? AND pr.lej > ? AND pr.product_id IN (SELECT "
                           "focikk FROM akcios)) t "
                           "ON t.provlocation_id = r.provlocation_id AND t.focikk = a.focikk "
                           "WHERE r.provlocation_id IN (") +
            db::placeholders(locationIds.size()) +
            QStringLiteral(") AND r.kezdete <= ? AND r.lej > ? ORDER BY r.provlocation_id, "
                           "a.focikk, r.id, a.id"),
        params);
    if (!r) {
        return std::unexpected(r.error().after(QStringLiteral("A kedvezmények nem olvashatók.")));
    }
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        Line line;
        line.subscriberId = core::SubscriberId(row[u"sub_id"].toInt());
        line.locationId = row[u"provlocation_id"].toInt();
        line.productId = row[u"cikk"].toInt();
        // Text is the promotion name with the component name in braces.
        line.text = textOf(row[u"promotion"]) + QStringLiteral(" {") + textOf(row[u"component"]) +
                    QStringLiteral("}");
        line.quantity = core::Quantity::whole(1);
        // Tier picks the discount column: 0 gives a zero price, 1 akcios_kedv, 2 duo_kedv, and any
        // other value, negatives included, trio_kedv.
        switch (row[u"tier"].toInt()) {
            case 0:
                line.grossUnit = core::Money();
                break;
            case 1:
                line.grossUnit = row[u"akcios_kedv"].toMoney();
                break;
            case 2:
                line.grossUnit = row[u"duo_kedv"].toMoney();
                break;
            default:
                line.grossUnit = row[u"trio_kedv"].toMoney();
                break;
        }
        line.vatPercent = static_cast<int>(row[u"afa"].toDecimal().rounded());
        line.serviceCode = textOf(row[u"itj"]);
        line.unit = textOf(row[u"me"]);
        line.source = QStringLiteral("N");
        lines.append(line);
    }
    return lines;
}

void sortInvoiceLines(QList<Line>& lines) {
    // The key is text: location 10 sorts before location 9, as on every
    // invoice printed so far.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return QString::number(a.locationId) + a.serviceCode + a.text <
               QString::number(b.locationId) + b.serviceCode + b.text;
    });
}

core::Result<QList<Line>> collectInvoiceLines(db::Database& db,
                                              const QList<core::SubscriberId>& subscribers,
                                              QDate today) {
    // Promotion products and zero-price rates are left out here, because discounts bill through
    // KEDVEZMENYGYUJT.
    auto packages = DIJFELGYUJT(db, subscribers, today, PackageMode::Invoicing);
    if (!packages) {
        return std::unexpected(packages.error());
    }
    auto phones = TELFELGYUJT(db, subscribers);
    if (!phones) {
        return std::unexpected(phones.error());
    }
    // The locations of all the subscribers in one statement: the batch run
    // collects a few hundred subscribers at a time.
    QList<qint64> locations;
    const auto found =
        db.query(QStringLiteral("SELECT id FROM provlocations WHERE sub_id IN (") +
                     db::placeholders(subscribers.size()) + QStringLiteral(") ORDER BY sub_id, id"),
                 idParams(subscribers));
    if (!found) {
        return std::unexpected(
            found.error().after(QStringLiteral("A szolgáltatási helyek nem olvashatók.")));
    }
    for (qsizetype i = 1; i <= found->size(); ++i) {
        // Column 1 of the result is id, read 1-based like the rows.
        locations.append(found->value(i, 1).toInt());
    }
    auto discounts = KEDVEZMENYGYUJT(db, locations, today);
    if (!discounts) {
        return std::unexpected(discounts.error());
    }
    QList<Line> all;
    // Blocks follow the order of the subscriber list; a subscriber listed twice gets its lines
    // twice.
    for (const core::SubscriberId& s : subscribers) {
        QList<Line> own;
        // Within a block, lines start in package, telephone, discount order, and the stable sort
        // keeps that order among equal keys.
        for (const QList<Line>* part : {&*packages, &*phones, &*discounts}) {
            for (const Line& line : *part) {
                if (line.subscriberId == s) {
                    own.append(line);
                }
            }
        }
        sortInvoiceLines(own);
        all.append(own);
    }
    return all;
}

QList<qint64> chargeIdsOf(const QList<Line>& lines) {
    QList<qint64> ids;
    for (const Line& line : lines) {
        // Each line's charge ids are appended whole, so a merged fee line contributes every row it
        // billed.
        ids.append(line.chargeIds);
    }
    return ids;
}

}  // namespace tarvo::invoicing
