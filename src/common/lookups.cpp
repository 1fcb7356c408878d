/*
 * Read-only subscriber and product lookups on the main database, each returning plain texts or a
 * small result. Text columns pass through core::HU_WIN, while ids are read as they are. Result
 * sets are indexed from 1, and a missing subscriber yields empty results rather than an error,
 * except that HELYFELGYUJT reports a failed statement through Locations.
 */
#include "common/lookups.h"

#include "common/numbers.h"
#include "core/convert.h"

#include <QRegularExpression>

namespace tarvo::common {
namespace {

// Blank text is rejected before NUMERIKUS is consulted; both checks use the trimmed text.
bool isId(const QString& text) {
    return !text.trimmed().isEmpty() && NUMERIKUS(text.trimmed());
}

// Accepts one name or one dotted pair such as "schema.table"; quotes, spaces and backticks never
// match.
bool isIdentifier(const QString& name) {
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return re.match(name).hasMatch();
}

}  // namespace

QStringList TABLETOARRAY(db::Database& db, const QString& table, const QString& column) {
    // Names cannot be bound; anything but a plain identifier is refused.
    if (!isIdentifier(table) || !isIdentifier(column)) {
        return {};
    }
    // Only the column is wrapped in backticks; the table may be a dotted name, which backticks
    // around the whole would break.
    const db::ResultSet r = db.SQL(QStringLiteral("SELECT `%1` FROM %2").arg(column, table));
    QStringList out;
    for (qsizetype i = 1; i <= r.size(); ++i) {
        out.append(core::HU_WIN(r.value(i, 1)));
    }
    return out;
}

QStringList UGYFELADAT(db::Database& db, core::SubscriberId subscriberId) {
    // Starts as 14 empty texts so every early return keeps the size callers index into.
    QStringList out(14);
    if (!subscriberId.isValid()) {
        return out;
    }
    const db::ResultSet r = db.SQL(
        u"SELECT s.id, s.name, s.name2, c.irsz, c.name AS town, st.name AS street, s.hsz, s.tipus, "
        u"s.fizmod, s.tel, s.bankszla, s.adoszam FROM subs s "
        u"LEFT JOIN cities c ON c.id = s.city_id LEFT JOIN streets st ON st.id = s.street_id "
        u"WHERE s.id = ?",
        {subscriberId});
    if (r.size() == 0) {
        return out;
    }
    const db::Row row = r.first();
    const auto t = [&](const char16_t* name) {
        return core::HU_WIN(row[name]);
    };
    // The first two entries join two fields with a space, so a subscriber with no postcode and
    // town still yields " ", not "".
    out = {t(u"irsz") + QStringLiteral(" ") + t(u"town"),
           t(u"street") + QStringLiteral(" ") + t(u"hsz"),
           row.text(u"id"),
           t(u"name"),
           t(u"name2"),
           t(u"irsz"),
           t(u"town"),
           t(u"street"),
           t(u"hsz"),
           t(u"tipus"),
           t(u"fizmod"),
           t(u"tel"),
           t(u"bankszla"),
           t(u"adoszam")};
    return out;
}

QStringList ELOFIZETOCIM(db::Database& db, core::SubscriberId subscriberId) {
    if (!subscriberId.isValid()) {
        return {};
    }
    const db::ResultSet r = db.SQL(
        u"SELECT s.id, s.name, s.name2, c.irsz, s.kerulet, c.name AS town, st.kozterulet_neve, "
        u"st.kozterulet_tipusa, s.hsz, s.hazszam, s.epulet, s.lepcsohaz, s.szint, s.ajto, s.hrsz "
        u"FROM subs s LEFT JOIN cities c ON c.id = s.city_id "
        u"LEFT JOIN streets st ON st.id = s.street_id WHERE s.id = ?",
        {subscriberId});
    if (r.size() == 0) {
        return {};
    }
    QStringList out;
    // The list follows the SELECT's field order: the id is read as plain text, every other field
    // through HU_WIN.
    for (int c = 1; c <= r.fieldCount(); ++c) {
        out.append(c == 1 ? r.value(1, 1).toString() : core::HU_WIN(r.value(1, c)));
    }
    return out;
}

QString GETSUBRECORD(db::Database& db, core::SubscriberId subscriberId) {
    // Unlike the other subscriber lookups there is no validity check; value() is bound directly
    // and a missing row gives the empty string.
    const db::ResultSet r = db.SQL(
        u"SELECT s.name, c.name AS town, st.name AS street, s.hsz FROM subs s "
        u"LEFT JOIN cities c ON c.id = s.city_id LEFT JOIN streets st ON st.id = s.street_id "
        u"WHERE s.id = ?",
        {subscriberId.value()});
    if (r.size() == 0) {
        return {};
    }
    const db::Row row = r.first();
    return core::HU_WIN(row[u"name"]) + QStringLiteral(" • ") + core::HU_WIN(row[u"town"]) +
           QStringLiteral(", ") + core::HU_WIN(row[u"street"]) + QStringLiteral(" ") +
           core::HU_WIN(row[u"hsz"]);
}

Locations HELYFELGYUJT(db::Database& db, core::SubscriberId subscriberId) {
    Locations out;
    if (!subscriberId.isValid()) {
        return out;
    }
    // ORDER BY p.id keeps ids and labels in the same order, so labels[i] describes ids[i].
    const db::ResultSet r = db.SQL(
        u"SELECT p.id, c.name AS town, st.name AS street, p.hsz FROM provlocations p "
        u"LEFT JOIN cities c ON c.id = p.city_id LEFT JOIN streets st ON st.id = p.street_id "
        u"WHERE p.sub_id = ? ORDER BY p.id",
        {subscriberId});
    // An invalid id returns ok with empty lists; only a failed statement sets ok to false.
    if (!r.ok()) {
        out.ok = false;
        out.error = r.error();
        return out;
    }
    for (qsizetype i = 1; i <= r.size(); ++i) {
        const db::Row row = r.row(i);
        out.ids.append(row.text(u"id"));
        out.labels.append(core::HU_WIN(row[u"town"]) + QStringLiteral(", ") +
                          core::HU_WIN(row[u"street"]) + QStringLiteral(" ") +
                          core::HU_WIN(row[u"hsz"]));
    }
    return out;
}

QStringList HELYKOD(db::Database& db, core::SubscriberId subscriberId) {
    // ok and error are dropped here, so a failed statement looks the same as a subscriber without
    // locations.
    return HELYFELGYUJT(db, subscriberId).ids;
}

qint64 DIGIT_CSOPORT(db::Database& db, const QString& serial) {
    const db::ResultSet r = db.SQL(u"SELECT digit_type_id FROM digits WHERE serial = ? ORDER BY id",
                                   {serial.trimmed()});
    // Rows are ordered by id and the last row is read, so with duplicate serials the highest id's
    // type wins.
    return r.size() > 0 ? r.value(r.size(), 1).toInt() : 0;
}

bool HADIGICSOMAG(db::Database& db, const QString& productId) {
    // Non-numeric ids return false before any query is made.
    if (!isId(productId)) {
        return false;
    }
    const db::ResultSet r = db.SQL(
        u"SELECT COUNT(*) FROM products WHERE id = ? AND csoport = 9 AND TRIM(ext_package) <> ''",
        {productId.trimmed().toLongLong()});
    return r.size() > 0 && r.value(1, 1).toInt() > 0;
}

QString UTOLSO_ID(db::Database& db) {
    const db::ResultSet r = db.SQL(u"SELECT LAST_INSERT_ID()");
    // LAST_INSERT_ID is per connection and is 0 when nothing was inserted, which maps to "".
    const qint64 id = r.size() > 0 ? r.value(1, 1).toInt() : 0;
    return id > 0 ? QString::number(id) : QString();
}

}  // namespace tarvo::common
