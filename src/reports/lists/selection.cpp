/*
 * Picks the subscribers a list prints, in name or address order, by keyset paging. Each round
 * reads up to chunkSize ids that come after the last key of the round before. A second statement
 * then gets those ids' opening balance, invoiced and paid sums and current monthly fee, with the
 * zero and arrears rules in its WHERE clause. The rows that pass keep the first statement's order
 * and reach the caller's callback one chunk at a time, so no more than one chunk is held at once.
 * The town list for the filter windows is read here too.
 */
#include "reports/lists/selection.h"

#include <QHash>

namespace tarvo::reports {

QString SelectedSubscriber::address() const {
    // Single spaces only; an empty part leaves a doubled or trailing space.
    return town + u' ' + street + u' ' + houseNumber;
}

QString noStatusMessage() {
    return QStringLiteral("Legalább egy ügyfélstátuszt ki kell választani!");
}

namespace {

// Placeholder list for an IN clause: 3 gives "?, ?, ?" and 0 gives an empty string, so an empty
// list would make invalid SQL.
QString marks(qsizetype n) {
    QString out;
    for (qsizetype i = 0; i < n; ++i) {
        out += i ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    return out;
}

// Sort key of a chunk's last row; house holds the padded house_key, so the next comparison uses
// the same text the ORDER BY sorted on.
struct Key {
    QString name, town, street, house;
    qint64 id = 0;
};

// One chunk of subscriber ids in the report's order after the given key.
core::Result<db::ResultSet> keyChunk(db::Database& db, const SubscriberFilter& f,
                                     const std::optional<Key>& after, int limit) {
    // Each ? is pushed onto params in the same order it is appended to sql; putting a condition
    // elsewhere would shift every later binding.
    QString sql = QStringLiteral(
        "SELECT s.id, s.name, c.name AS town, st.name AS street, s.hazszam,"
        " LPAD(s.hazszam, 10, ' ') AS house_key"
        " FROM subs s JOIN cities c ON c.id = s.city_id JOIN streets st ON st.id = s.street_id"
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
    const bool byName = f.order == SubscriberFilter::Order::Name;
    if (after) {
        if (byName) {
            // The row-value comparison resumes strictly after the last key; s.id breaks ties
            // between equal names, so no row is skipped or read twice across chunks.
            sql += QStringLiteral(" AND (s.name, s.id) > (?, ?)");
            params << after->name << after->id;
        } else {
            // LPAD to 10 with spaces sorts shorter house numbers first: "9" becomes nine spaces
            // and a 9, which sorts before "10" because a space sorts below a digit.
            sql += QStringLiteral(
                " AND (c.name, st.name, LPAD(s.hazszam, 10, ' '), s.id) > (?, ?, ?, ?)");
            params << after->town << after->street << after->house << after->id;
        }
    }
    sql += byName ? QStringLiteral(" ORDER BY s.name, s.id")
                  : QStringLiteral(" ORDER BY c.name, st.name, LPAD(s.hazszam, 10, ' '), s.id");
    sql += QStringLiteral(" LIMIT ?");
    params.append(limit);
    return db.query(sql, params);
}

// Balances and monthly fees of a chunk, with the arrears rule.
core::Result<db::ResultSet> balances(db::Database& db, const SubscriberFilter& f, QDate today,
                                     const QList<qint64>& ids) {
    // %1 is filled twice, so when until is set its date is bound after each of the two invoice
    // sums below.
    const QString until = f.until ? QStringLiteral(" AND datum <= ?") : QString();
    // The outer SELECT over x lets the appended rules use the aliases nyito, befiz, szamla and
    // havidij, and WHERE 1 = 1 lets each rule start with AND. havidij counts rate lines running
    // today (kezdete <= today < lej), using the line's eft when non-zero and the product price
    // otherwise.
    QString sql = QStringLiteral(
                      "SELECT * FROM (SELECT s.id, s.nyitoft AS nyito,"
                      " (SELECT COALESCE(SUM(db * ft), 0) FROM invoices"
                      "   WHERE sub_id = s.id AND jel = ? AND storno <> ?%1) AS szamla,"
                      " (SELECT COALESCE(SUM(ft), 0) FROM invoices"
                      "   WHERE sub_id = s.id AND jel = ? AND storno <> ?%1) AS befiz,"
                      " (SELECT COALESCE(SUM(r.db * IF(r.eft <> 0, r.eft, p.ft)), 0)"
                      "   FROM rates r JOIN provlocations l ON l.id = r.provlocation_id"
                      "   JOIN products p ON p.id = r.product_id"
                      "   WHERE l.sub_id = s.id AND r.kezdete <= ? AND r.lej > ?) AS havidij"
                      " FROM subs s WHERE s.id IN (")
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
    // Both today bindings belong to havidij; the ids follow for the IN list, and any amount comes
    // last because the rules are appended at the end.
    params << today << today;
    for (qint64 id : ids) {
        params.append(id);
    }
    if (f.skipZero) {
        sql += QStringLiteral(" AND nyito + befiz - szamla <> 0");
    }
    if (f.arrearsOnly) {
        if (f.unit == SubscriberFilter::Unit::Forint) {
            // Forint: an amount of 5000 keeps a balance of -5001 and drops -5000.
            sql += QStringLiteral(" AND nyito + befiz - szamla < -?");
            params.append(f.amount);
        } else {
            // Month: an amount of 2 with a monthly fee of 3000 keeps only balances below -6000;
            // with no current rate, havidij is 0 and every negative balance passes.
            sql += QStringLiteral(" AND nyito + befiz - szamla < -(? * havidij)");
            params.append(f.amount);
        }
    }
    return db.query(sql, params);
}

}  // namespace

core::Result<qint64> selectSubscribers(
    db::Database& db, const SubscriberFilter& filter, QDate today,
    const std::function<void(const QList<SelectedSubscriber>&)>& take, int chunkSize) {
    // Refused before any query, since an empty status list would produce IN ().
    if (filter.statuses.isEmpty()) {
        return core::fail(noStatusMessage());
    }
    std::optional<Key> after;
    qint64 passed = 0;
    for (;;) {
        const auto keys = keyChunk(db, filter, after, chunkSize);
        if (!keys) {
            return std::unexpected(keys.error());
        }
        // Reached when the previous chunk was exactly chunkSize long and nothing follows it.
        if (keys->size() == 0) {
            return passed;
        }
        QList<qint64> ids;
        ids.reserve(keys->size());
        // Result rows are numbered from 1.
        for (qsizetype i = 1; i <= keys->size(); ++i) {
            ids.append(keys->row(i)[u"id"].toInt());
        }
        const auto sums = balances(db, filter, today, ids);
        if (!sums) {
            return std::unexpected(sums.error());
        }
        // The balance statement has no ORDER BY and drops rows that fail the rules; mapping each
        // id to its row lets the loop below keep the key order and skip the dropped ids.
        QHash<qint64, qsizetype> kept;
        for (qsizetype i = 1; i <= sums->size(); ++i) {
            kept.insert(sums->row(i)[u"id"].toInt(), i);
        }
        QList<SelectedSubscriber> chunk;
        for (qsizetype i = 1; i <= keys->size(); ++i) {
            const db::Row k = keys->row(i);
            const auto found = kept.constFind(k[u"id"].toInt());
            if (found == kept.constEnd()) {
                continue;
            }
            const db::Row s = sums->row(*found);
            SelectedSubscriber row;
            row.id = core::SubscriberId(k[u"id"].toInt());
            row.name = k.text(u"name");
            row.town = k.text(u"town");
            row.street = k.text(u"street");
            row.houseNumber = k.text(u"hazszam");
            row.balance.opening = s[u"nyito"].toMoney();
            row.balance.invoiced = s[u"szamla"].toMoney();
            row.balance.paid = s[u"befiz"].toMoney();
            // Same rule as the server's: opening 1000, paid 2000, invoiced 5000 gives -2000.
            row.balance.balance = row.balance.opening + row.balance.paid - row.balance.invoiced;
            row.monthlyFee = s[u"havidij"].toMoney();
            chunk.append(row);
        }
        passed += chunk.size();
        if (!chunk.isEmpty()) {
            take(chunk);
        }
        // The next key comes from the last key row, not the last kept row, so paging moves on even
        // when the whole chunk was filtered out.
        const db::Row last = keys->row(keys->size());
        after = Key{last.text(u"name"), last.text(u"town"), last.text(u"street"),
                    last.text(u"house_key"), last[u"id"].toInt()};
        // A short chunk is the last one, which saves an empty query: 4500 subscribers in chunks of
        // 2000 read 2000, 2000 and 500, then stop.
        if (keys->size() < chunkSize) {
            return passed;
        }
    }
}

core::Result<QStringList> FALUGYUJT(db::Database& db) {
    // GROUP BY collapses towns stored more than once under the same name.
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
