#include "desk/search.h"

#include "core/codes.h"

#include "core/formats.h"
#include "core/money.h"

#include <algorithm>

namespace tarvo::desk {

const QStringList& filterEntries() {
    static const QStringList entries{
        QStringLiteral("Összes"), QStringLiteral("Aktív"), QStringLiteral("Szüneteltet"),
        QStringLiteral("Megszűnt"), QStringLiteral("Letiltott"),
        QStringLiteral("Telefonos előfizetők"), QStringLiteral("Deaktivált telefonok"),
        QStringLiteral("Internet előfizetők"), QStringLiteral("Egyenlegek"),
        QStringLiteral("Lezáratlan hibajegyek"), QStringLiteral("Minőségi hibajegyek"),
        QStringLiteral("Szolg hely szerint"), QStringLiteral("Kampányban vannak (feldolgozatlan)"),
        QStringLiteral("Egyedi árasok"), QStringLiteral("Díjtétel nélküliek"),
        QStringLiteral("Új (még nem aktív)"), QStringLiteral("Kézi számlázás"),
        QStringLiteral("Időszakos számlázás")};
    return entries;
}

namespace {

QString escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_') {
            out += u'!';
        }
        out += c;
    }
    return out;
}

bool allDigits(const QString& text) {
    if (text.isEmpty() || text.size() > 10) {
        return false;
    }
    for (const QChar c : text) {
        if (!c.isDigit()) {
            return false;
        }
    }
    return true;
}

// The status letter of the modes that are one status.
QString statusOf(int mode) {
    using core::SubscriberStatus;
    switch (mode) {
        case Active: return core::codeText(SubscriberStatus::Active);
        case Paused: return core::codeText(SubscriberStatus::Suspended);
        case Ended: return core::codeText(SubscriberStatus::Terminated);
        case Blocked: return core::codeText(SubscriberStatus::Barred);
        case NewNotActive: return core::codeText(SubscriberStatus::New);
        default: return {};
    }
}

}  // namespace

QString likeContains(const QString& text) { return u'%' + escapeLike(text) + u'%'; }
QString likeStartsWith(const QString& text) { return escapeLike(text) + u'%'; }

namespace {

enum class Shape { Full, NameBound };

// The grid's statement, or (NameBound) the one that finds the name of the
// limit-th row in name order over the index, walking no further than that.
std::optional<Statement> compose(const SearchRequest& request, QDate today, Shape shape,
                                 const std::optional<QString>& upToName,
                                 const std::optional<SubscriberIdSpan>& subscriberIds) {
    const SearchFields& f = request.fields;
    if (request.limit <= 0 || f.extra == u"-") {
        return std::nullopt;
    }
    const int mode = request.mode;
    const bool byLocation = mode == ByServiceLocation || mode == InCampaign;
    QString extra = request.showPayment
                        ? QStringLiteral("CONCAT(subs.fizmod, ', ', subs.szla_kezbesites)")
                        : QStringLiteral("''");
    QString status = QStringLiteral("subs.aktiv");
    QString code = QStringLiteral("subs.id");
    QString houseNumber = byLocation ? QStringLiteral("provlocations.hsz") : QStringLiteral("subs.hsz");
    // The typed house number is the location's only when listing locations
    // as such; the campaign list shows them but searches the subscriber's.
    const QString houseNumberSearched =
        mode == ByServiceLocation ? QStringLiteral("provlocations.hsz") : QStringLiteral("subs.hsz");
    QString from = QStringLiteral(
        "FROM subs INNER JOIN cities ON cities.id = subs.city_id"
        " INNER JOIN streets ON streets.id = subs.street_id");
    QString where = QStringLiteral("WHERE 1=1");
    QString order = QStringLiteral(" ORDER BY subs.name, cities.name, streets.name, subs.hsz");
    QString prefix;
    QString selectOption;
    db::Params params;
    // Values of the extra column and of the joins, which come before the
    // conditions in the statement.
    db::Params extraParams;
    db::Params fromParams;
    const QString invoiceLine = core::codeText(core::RowKind::InvoiceLine);
    const QString payment = core::codeText(core::RowKind::Payment);
    const QString cancelled = core::codeText(core::Cancellation::Cancelled);
    const QString active = core::codeText(core::SubscriberStatus::Active);

    switch (mode) {
        case PhoneSubscribers:
            from += QStringLiteral(" INNER JOIN phones ON phones.sub_id = subs.id AND phones.telszam <> ''");
            extra = QStringLiteral("phones.telszam");
            break;
        case DeactivatedPhones:
            // The deactivated numbers are a few thousand: they lead, over
            // their status index, and only their subscribers are sorted.
            from = QStringLiteral(
                "FROM phones INNER JOIN subs ON subs.id = phones.sub_id"
                " INNER JOIN cities ON cities.id = subs.city_id"
                " INNER JOIN streets ON streets.id = subs.street_id");
            where += QStringLiteral(" AND phones.status = '' AND phones.telszam <> ''");
            selectOption = QStringLiteral("STRAIGHT_JOIN ");
            extra = QStringLiteral("phones.telszam");
            break;
        case InternetSubscribers:
            from += QStringLiteral(
                " INNER JOIN rates ON rates.sub_id = subs.id"
                " INNER JOIN products ON products.id = rates.product_id AND products.itj = ?");
            fromParams.append(core::service::kInternet);
            extra = QStringLiteral("products.nev");
            break;
        case Balances:
            if (!f.extra.isEmpty()) {
                if (const auto limit = core::Money::parse(f.extra.trimmed())) {
                    // A balance limit reads every subscriber's balance: one
                    // pass over the ledger, grouped, beats a lookup per
                    // subscriber. The limit is applied to the bare balances,
                    // so only the subscribers under it are joined and sorted.
                    from = QStringLiteral(
                        "FROM (SELECT s.id, s.nyitoft + COALESCE(egy.mozgas, 0) AS balance FROM subs s"
                        " LEFT JOIN (SELECT sub_id, SUM(IF(jel = ?, ft, -(db * ft))) AS mozgas"
                        " FROM invoices WHERE jel IN (?, ?) AND storno <> ? GROUP BY sub_id) egy"
                        " ON egy.sub_id = s.id WHERE s.nyitoft + COALESCE(egy.mozgas, 0) < ?) owed"
                        " INNER JOIN subs ON subs.id = owed.id"
                        " INNER JOIN cities ON cities.id = subs.city_id"
                        " INNER JOIN streets ON streets.id = subs.street_id");
                    fromParams << payment << invoiceLine << payment << cancelled << *limit;
                    extra = QStringLiteral("owed.balance");
                    selectOption = QStringLiteral("STRAIGHT_JOIN ");
                    prefix = QStringLiteral(
                        "SET STATEMENT optimizer_switch='split_materialized=off,derived_merge=off' FOR ");
                } else {
                    where += QStringLiteral(" AND 1=0");
                }
                break;
            }
            extra = QStringLiteral(
                "(subs.nyitoft"
                " + COALESCE((SELECT SUM(b.ft) FROM invoices b"
                "   WHERE b.sub_id = subs.id AND b.jel = ? AND b.storno <> ?), 0)"
                " - COALESCE((SELECT SUM(s.db * s.ft) FROM invoices s"
                "   WHERE s.sub_id = subs.id AND s.jel = ? AND s.storno <> ?), 0))");
            extraParams << payment << cancelled << invoiceLine << cancelled;
            break;
        case OpenFaults:
            from += QStringLiteral(" INNER JOIN events ON events.sub_id = subs.id AND events.elhar IS NULL");
            extra = QStringLiteral("events.datum");
            order = QStringLiteral(" ORDER BY events.datum, subs.name, cities.name, streets.name, subs.hsz");
            break;
        case QualityFaults:
            from += QStringLiteral(
                " INNER JOIN events ON events.sub_id = subs.id AND events.panaszkat = 'Minőségi'");
            status = QStringLiteral("events.datum");
            extra = QStringLiteral("events.panasz");
            order = QStringLiteral(" ORDER BY events.datum DESC, subs.name, cities.name, streets.name, subs.hsz");
            break;
        case ByServiceLocation:
            // Assembled below: the subscribers' locations and the unassigned ones.
            order = QStringLiteral(" ORDER BY subs.name, cities.name, streets.name, provlocations.hsz");
            break;
        case InCampaign:
            // Only locations of a subscriber can be in a campaign. The
            // unprocessed campaign rows are few: they lead, over their index.
            from = QStringLiteral(
                "FROM campaigns INNER JOIN subs ON subs.id = campaigns.sub_id"
                " INNER JOIN provlocations ON provlocations.sub_id = subs.id"
                " INNER JOIN cities ON cities.id = provlocations.city_id"
                " INNER JOIN streets ON streets.id = provlocations.street_id");
            where += QStringLiteral(" AND campaigns.processed = 0");
            extra = QStringLiteral("campaigns.campaign_id");
            selectOption = QStringLiteral("STRAIGHT_JOIN ");
            order = QStringLiteral(" ORDER BY subs.name, cities.name, streets.name, provlocations.hsz");
            break;
        case OwnPrice:
            // One row per subscriber; the own-price rates are found over their index.
            where += QStringLiteral(
                " AND subs.id IN (SELECT rates.sub_id FROM rates WHERE rates.eft > 0 AND rates.lej >= ?)");
            params.append(today.addMonths(-1));
            extra = QStringLiteral("'egyedi ár'");
            break;
        case WithoutRate:
            from = QStringLiteral(
                "FROM subs LEFT JOIN cities ON cities.id = subs.city_id"
                " LEFT JOIN streets ON streets.id = subs.street_id");
            // The number of current rates, counted as the invoice collector does.
            where += QStringLiteral(
                " AND NOT EXISTS (SELECT 1 FROM rates r WHERE r.sub_id = subs.id"
                " AND r.kezdete <= ? AND r.lej > ?)");
            params.append(today);
            params.append(today);
            if (f.state.isEmpty()) {
                where += QStringLiteral(" AND subs.aktiv = ?");
                params.append(active);
                // Browsing: the ids are found over the status index alone
                // (no row read per subscriber looked at), then the rows of
                // those found; same rows, same order.
                if (f.id.isEmpty() && f.name.isEmpty() && f.town.isEmpty() && f.street.isEmpty() &&
                    f.houseNumber.isEmpty() && f.extra.isEmpty()) {
                    from = QStringLiteral(
                        "FROM (SELECT s.id FROM subs s WHERE s.aktiv = ? AND NOT EXISTS (SELECT 1 FROM rates r"
                        " WHERE r.sub_id = s.id AND r.kezdete <= ? AND r.lej > ?) LIMIT ?) picked"
                        " INNER JOIN subs ON subs.id = picked.id"
                        " LEFT JOIN cities ON cities.id = subs.city_id"
                        " LEFT JOIN streets ON streets.id = subs.street_id");
                    where = QStringLiteral("WHERE 1=1");
                    params.clear();
                    fromParams = {active, today, today, request.limit};
                    selectOption = QStringLiteral("STRAIGHT_JOIN ");
                }
            }
            order.clear();
            // The grid stops at the limit: a look-up per subscriber read
            // beats building the list of every subscriber with a rate first.
            prefix = QStringLiteral("SET STATEMENT optimizer_switch='materialization=off' FOR ");
            break;
        case ManualBilling:
            where += QStringLiteral(" AND subs.billing_cycle = ?");
            params.append(core::codeText(core::BillingCycle::Manual));
            break;
        case PeriodicBilling:
            where += QStringLiteral(" AND subs.billing_cycle = ?");
            params.append(core::codeText(core::BillingCycle::Periodic));
            break;
        default:
            if (const QString letter = statusOf(mode); !letter.isEmpty()) {
                where += QStringLiteral(" AND subs.aktiv = ?");
                params.append(letter);
            }
            break;
    }

    if (!f.state.isEmpty()) {
        where += QStringLiteral(" AND subs.aktiv = ?");
        params.append(f.state);
    }
    if (!f.id.isEmpty()) {
        // A code that is not a number matches no subscriber.
        if (allDigits(f.id)) {
            where += QStringLiteral(" AND subs.id = ?");
            params.append(f.id.toLongLong());
        } else {
            where += QStringLiteral(" AND 1=0");
        }
    }
    // A typed part cannot seek an index ("contains"); the modes that list
    // subscribers by name find it cheaper than by reading every row.
    const bool plainFrom =
        from.startsWith(u"FROM subs INNER JOIN cities") && mode != Balances && mode != ByServiceLocation;
    if (!f.name.isEmpty()) {
        where += QStringLiteral(" AND subs.name LIKE ? ESCAPE '!'");
        params.append(likeContains(f.name));
        if (plainFrom && f.id.isEmpty()) {
            // Over the name index the part is tested on its entries, and only
            // the matching rows are read.
            from.replace(QStringLiteral("FROM subs "), QStringLiteral("FROM subs FORCE INDEX (ix_subs_name) "));
            where += QStringLiteral(" AND subs.name >= ''");
        }
    }
    if (!f.town.isEmpty()) {
        where += QStringLiteral(" AND cities.name LIKE ? ESCAPE '!'");
        params.append(likeContains(f.town));
        if (plainFrom && f.id.isEmpty() && f.name.isEmpty()) {
            // The few towns matching lead; their subscribers over the town index.
            from.replace(QStringLiteral("FROM subs INNER JOIN cities ON cities.id = subs.city_id"),
                         QStringLiteral("FROM cities INNER JOIN subs ON subs.city_id = cities.id"));
            selectOption = QStringLiteral("STRAIGHT_JOIN ");
        }
    }
    if (!f.street.isEmpty()) {
        where += QStringLiteral(" AND streets.name LIKE ? ESCAPE '!'");
        params.append(likeContains(f.street));
    }
    if (!f.houseNumber.isEmpty()) {
        where += QStringLiteral(" AND %1 LIKE ? ESCAPE '!'").arg(houseNumberSearched);
        params.append(likeStartsWith(f.houseNumber));
    }

    QString having;
    db::Params havingParams;
    if (!f.extra.isEmpty()) {
        switch (mode) {
            case PhoneSubscribers: case DeactivatedPhones: case InternetSubscribers:
            case OpenFaults: case QualityFaults: case OwnPrice: case WithoutRate:
                having = QStringLiteral(" HAVING kieg LIKE ? ESCAPE '!'");
                havingParams.append(likeContains(f.extra));
                break;
            case Balances: break;  // the limit is part of the statement's source
            default: break;
        }
    }

    const QString locatedFrom = QStringLiteral(
        "FROM subs INNER JOIN provlocations ON provlocations.sub_id = subs.id"
        " INNER JOIN cities ON cities.id = provlocations.city_id"
        " INNER JOIN streets ON streets.id = provlocations.street_id");
    Statement s;
    if (shape == Shape::NameBound) {
        // Subscribers first in name order, joined as the full statement joins
        // them; locations without a subscriber sort first there and only
        // loosen the bound.
        QString boundFrom = mode == ByServiceLocation ? locatedFrom : from;
        // A billing cycle or a status narrows the walk to its own part of
        // the register, still in name order.
        const QString index = (mode == ManualBilling || mode == PeriodicBilling) && f.state.isEmpty()
                                  ? QStringLiteral("ix_subs_cycle_name")
                              : (!statusOf(mode).isEmpty() || !f.state.isEmpty()) &&
                                      !(mode == ManualBilling || mode == PeriodicBilling)
                                  ? QStringLiteral("ix_subs_aktiv_name")
                                  : QStringLiteral("ix_subs_name");
        boundFrom.replace(QStringLiteral("FROM subs "), QStringLiteral("FROM subs FORCE INDEX (%1) ").arg(index));
        s.text = QStringLiteral("SELECT STRAIGHT_JOIN subs.name ") + boundFrom + u' ' + where +
                 QStringLiteral(" ORDER BY subs.name LIMIT 1 OFFSET ?");
        s.params = (mode == ByServiceLocation ? db::Params() : fromParams) + params;
        s.params.append(request.limit - 1);
        return s;
    }
    QString bounded = where;
    db::Params boundedParams = params;
    if (upToName) {
        bounded += QStringLiteral(" AND (subs.name <= ? OR subs.name IS NULL)");
        boundedParams.append(*upToName);
    }
    const QString columns =
        QStringLiteral("SELECT %1%2 AS status, %3 AS code, subs.name AS name, cities.name AS town,"
                       " streets.name AS street, %4 AS hsz, %5 AS kieg, subs.billing_cycle AS billing_cycle ")
            .arg(selectOption, status, code, houseNumber, extra);
    if (mode == ByServiceLocation) {
        // The subscribers' locations, up to the name bound over the name
        // index; then the locations without a subscriber (no name: they sort
        // first), which need not be looked for among ids that all belong to
        // subscribers. The search conditions on subscriber columns fail for
        // them, as in a left join.
        QString unassigned = columns +
            QStringLiteral("FROM provlocations LEFT JOIN subs ON subs.id = provlocations.sub_id"
                           " INNER JOIN cities ON cities.id = provlocations.city_id"
                           " INNER JOIN streets ON streets.id = provlocations.street_id ") +
            where + QStringLiteral(" AND subs.id IS NULL");
        db::Params unassignedParams = params;
        if (subscriberIds && subscriberIds->contiguous) {
            unassigned += QStringLiteral(" AND (provlocations.sub_id < ? OR provlocations.sub_id > ?)");
            unassignedParams << subscriberIds->first << subscriberIds->last;
        }
        s.text = u'(' + columns + locatedFrom + u' ' + bounded + order + QStringLiteral(" LIMIT ?) UNION ALL (") +
                 unassigned + QStringLiteral(" ORDER BY town, street, hsz LIMIT ?)") +
                 QStringLiteral(" ORDER BY name, town, street, hsz LIMIT ?");
        s.params = extraParams + boundedParams;
        s.params.append(request.limit);
        s.params += extraParams + unassignedParams;
        s.params.append(request.limit);
        s.params.append(request.limit);
        return s;
    }
    s.text = prefix + columns + from + u' ' + bounded + having + order + QStringLiteral(" LIMIT ?");
    s.params = extraParams + fromParams + boundedParams + havingParams;
    s.params.append(request.limit);
    return s;
}

}  // namespace

std::optional<Statement> searchStatement(const SearchRequest& request, QDate today,
                                         const std::optional<QString>& upToName,
                                         const std::optional<SubscriberIdSpan>& subscriberIds) {
    return compose(request, today, Shape::Full, upToName, subscriberIds);
}

std::optional<Statement> nameBoundStatement(const SearchRequest& request, QDate today) {
    const SearchFields& f = request.fields;
    // Worth it for browsing a whole mode; typed search texts are selective
    // (or unindexable) and go straight to the full statement.
    const bool browsing = f.id.isEmpty() && f.name.isEmpty() && f.town.isEmpty() &&
                          f.street.isEmpty() && f.houseNumber.isEmpty() && f.extra.isEmpty();
    switch (request.mode) {
        // Not by name first, or led by a small index of their own.
        case OpenFaults: case QualityFaults: case WithoutRate: case InCampaign: case OwnPrice:
        case DeactivatedPhones:
            return std::nullopt;
        default: break;
    }
    if (!browsing || request.limit <= 1) {
        return std::nullopt;
    }
    return compose(request, today, Shape::NameBound, std::nullopt, std::nullopt);
}

RowTint rowTint(const GridRow& row) {
    switch (core::parseCode<core::BillingCycle>(row.billingCycle).value_or(core::BillingCycle::Monthly)) {
        case core::BillingCycle::Periodic: return RowTint::Periodic;
        case core::BillingCycle::Manual: return RowTint::Manual;
        case core::BillingCycle::Monthly: return RowTint::White;
    }
    return RowTint::White;
}

core::Result<std::optional<QList<GridRow>>> runSearch(db::Database& db, const SearchRequest& request,
                                                      QDate today, core::TextLog* log) {
    if (!searchStatement(request, today)) {
        return std::optional<QList<GridRow>>{};
    }
    // The rows are ordered by name first, so the limit-th name bounds the
    // rows worth sorting: the full statement then sorts a few hundred rows
    // instead of the whole register.
    std::optional<QString> upToName;
    if (const auto bound = nameBoundStatement(request, today)) {
        const db::ResultSet r = db.SQL(bound->text, bound->params);
        if (r.netErr()) {
            return core::fail(QStringLiteral("PultGrid_fill SQL SELECT hiba: ") + r.error(), r.error());
        }
        if (r.size() > 0) {
            upToName = r.value(1, 1).toString();
        }
    }
    std::optional<SubscriberIdSpan> ids;
    if (request.mode == ByServiceLocation) {
        // Subscribers are never deleted, so their ids usually run without a
        // gap: a location can then lack its subscriber only outside them.
        const db::ResultSet r =
            db.SQL(u"SELECT COUNT(*) AS n, MIN(id) AS first, MAX(id) AS last FROM subs");
        if (r.netErr()) {
            return core::fail(QStringLiteral("PultGrid_fill SQL SELECT hiba: ") + r.error(), r.error());
        }
        const qint64 n = r.value(1, 1).toInt();
        const qint64 first = r.value(1, 2).toInt();
        const qint64 last = r.value(1, 3).toInt();
        if (n > 0) {
            ids = SubscriberIdSpan{first, last, last - first + 1 == n};
        }
    }
    const auto statement = searchStatement(request, today, upToName, ids);
    if (request.mode == WithoutRate && log) {
        log->append(QStringLiteral("Sql_nincs_dijtetele_lista.log"), statement->text);
    }
    const db::ResultSet r = db.SQL(statement->text, statement->params);
    if (r.netErr()) {
        return core::fail(QStringLiteral("PultGrid_fill SQL SELECT hiba: ") + r.error(), r.error());
    }
    QList<GridRow> rows;
    rows.reserve(r.size());
    for (qsizetype i = 1; i <= r.size(); ++i) {
        const db::Row row = r.row(i);
        GridRow g;
        const core::Value status = row.field(1);
        g.status = status.kind() == core::Value::Kind::Date ? core::dateText(status.toDate())
                                                            : status.toString();
        g.code = row.field(2).toString();
        g.name = row.field(3).toString();
        g.town = row.field(4).toString();
        g.street = row.field(5).toString();
        g.houseNumber = row.field(6).toString();
        const core::Value extra = row.field(7);
        if (extra.kind() == core::Value::Kind::Date) {
            g.extra = core::dateText(extra.toDate());
        } else if (request.mode == Balances) {
            g.extra = extra.toMoney().toSqlText();
        } else {
            g.extra = extra.toString();
        }
        g.billingCycle = row.field(8).toString();
        if (!g.billingCycle.isEmpty() && g.billingCycle != u"Havi") {
            g.name += QStringLiteral(" (") + g.billingCycle + QStringLiteral(" számlázás)");
        }
        rows.append(std::move(g));
    }
    return std::optional<QList<GridRow>>(std::move(rows));
}

QString recordsLabel(int selectedRow, int rowCount) {
    return QString::number(std::max(selectedRow, 0)) + QStringLiteral(" / ") + QString::number(rowCount) +
           QStringLiteral(" sor");
}

}  // namespace tarvo::desk
