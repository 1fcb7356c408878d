#include "reports/lists/selection.h"

#include <QHash>

namespace tarvo::reports {

QString SelectedSubscriber::address() const {
    return town + u' ' + street + u' ' + houseNumber;
}

QString noStatusMessage() {
    return QStringLiteral("Legalább egy ügyfélstátuszt ki kell választani!");
}

namespace {

QString marks(qsizetype n) {
    QString out;
    for (qsizetype i = 0; i < n; ++i) {
        out += i ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    return out;
}

// The chosen subscribers' ids in the report's order: one light statement,
// so the chunks after it read only their own rows.
core::Result<QList<qint64>> orderedIds(db::Database& db, const SubscriberFilter& f) {
    QString sql = QStringLiteral(
        "SELECT s.id FROM subs s JOIN cities c ON c.id = s.city_id JOIN streets st ON st.id = "
        "s.street_id"
        " WHERE s.aktiv IN (");
    db::Params params;
    sql += marks(f.statuses.size()) + u')';
    for (const auto status : f.statuses) {
        params.append(core::codeText(status));
    }
    if (f.only) {
        sql += QStringLiteral(" AND s.id = ?");
        params.append(*f.only);
    }
    if (!f.type.isEmpty()) {
        sql += QStringLiteral(" AND s.tipus = ?");
        params.append(f.type);
    }
    if (!f.town.isEmpty()) {
        sql += QStringLiteral(" AND c.name = ?");
        params.append(f.town);
    }
    sql += f.order == SubscriberFilter::Order::Name
               ? QStringLiteral(" ORDER BY s.name, s.id")
               : QStringLiteral(" ORDER BY c.name, st.name, LPAD(s.hazszam, 10, ' '), s.id");
    const auto r = db.query(sql, params);
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<qint64> ids;
    ids.reserve(r->size());
    for (qsizetype i = 1; i <= r->size(); ++i) {
        ids.append(r->value(i, 1).toInt());
    }
    return ids;
}

// Names, addresses, balances and monthly fees of a chunk, with the arrears
// rule applied by the server.
core::Result<db::ResultSet> chunkRows(db::Database& db, const SubscriberFilter& f, QDate today,
                                      const QList<qint64>& ids) {
    const QString until = f.until ? QStringLiteral(" AND datum <= ?") : QString();
    QString sql =
        QStringLiteral(
            "SELECT * FROM (SELECT s.id, s.name, c.name AS town, st.name AS street, s.hazszam,"
            " s.nyitoft AS nyito,"
            " (SELECT COALESCE(SUM(db * ft), 0) FROM invoices"
            "   WHERE sub_id = s.id AND jel = ? AND storno <> ?%1) AS szamla,"
            " (SELECT COALESCE(SUM(ft), 0) FROM invoices"
            "   WHERE sub_id = s.id AND jel = ? AND storno <> ?%1) AS befiz,"
            " (SELECT COALESCE(SUM(r.db * IF(r.eft <> 0, r.eft, p.ft)), 0)"
            "   FROM rates r JOIN provlocations l ON l.id = r.provlocation_id"
            "   JOIN products p ON p.id = r.product_id"
            "   WHERE l.sub_id = s.id AND r.kezdete <= ? AND r.lej > ?) AS havidij"
            " FROM subs s JOIN cities c ON c.id = s.city_id JOIN streets st ON st.id = s.street_id"
            " WHERE s.id IN (")
            .arg(until) +
        marks(ids.size()) + QStringLiteral(")) x WHERE 1 = 1");
    const QString cancelled = core::codeText(core::Cancellation::Cancelled);
    db::Params params{core::codeText(core::RowKind::InvoiceLine), cancelled};
    if (f.until) {
        params.append(*f.until);
    }
    params << core::codeText(core::RowKind::Payment) << cancelled;
    if (f.until) {
        params.append(*f.until);
    }
    params << today << today;
    for (qint64 id : ids) {
        params.append(id);
    }
    if (f.skipZero) {
        sql += QStringLiteral(" AND nyito + befiz - szamla <> 0");
    }
    if (f.arrearsOnly) {
        sql += f.unit == SubscriberFilter::Unit::Forint
                   ? QStringLiteral(" AND nyito + befiz - szamla < -?")
                   : QStringLiteral(" AND nyito + befiz - szamla < -(? * havidij)");
        params.append(f.amount);
    }
    return db.query(sql, params);
}

}  // namespace

core::Result<qint64> selectSubscribers(
    db::Database& db, const SubscriberFilter& filter, QDate today,
    const std::function<void(const QList<SelectedSubscriber>&)>& take, int chunkSize) {
    if (filter.statuses.isEmpty()) {
        return core::fail(noStatusMessage());
    }
    const auto ids = orderedIds(db, filter);
    if (!ids) {
        return std::unexpected(ids.error());
    }
    qint64 passed = 0;
    for (qsizetype from = 0; from < ids->size(); from += chunkSize) {
        const QList<qint64> part = ids->mid(from, chunkSize);
        const auto rows = chunkRows(db, filter, today, part);
        if (!rows) {
            return std::unexpected(rows.error());
        }
        QHash<qint64, qsizetype> kept;
        for (qsizetype i = 1; i <= rows->size(); ++i) {
            kept.insert(rows->row(i)[u"id"].toInt(), i);
        }
        QList<SelectedSubscriber> chunk;
        for (qint64 id : part) {
            const auto found = kept.constFind(id);
            if (found == kept.constEnd()) {
                continue;
            }
            const db::Row s = rows->row(*found);
            SelectedSubscriber row;
            row.id = core::SubscriberId(id);
            row.name = s.text(u"name");
            row.town = s.text(u"town");
            row.street = s.text(u"street");
            row.houseNumber = s.text(u"hazszam");
            row.balance.opening = s[u"nyito"].toMoney();
            row.balance.invoiced = s[u"szamla"].toMoney();
            row.balance.paid = s[u"befiz"].toMoney();
            row.balance.balance = row.balance.opening + row.balance.paid - row.balance.invoiced;
            row.monthlyFee = s[u"havidij"].toMoney();
            chunk.append(row);
        }
        passed += chunk.size();
        if (!chunk.isEmpty()) {
            take(chunk);
        }
    }
    return passed;
}

core::Result<QStringList> FALUGYUJT(db::Database& db) {
    const auto r = db.query(u"SELECT name AS FaluNev FROM cities GROUP BY name ORDER BY name");
    if (!r) {
        return std::unexpected(r.error());
    }
    QStringList towns;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        towns.append(r->row(i).text(u"FaluNev"));
    }
    return towns;
}

}  // namespace tarvo::reports
