/*
 * Supports the product catalogue. It keeps the list's search text, group and sort choice in
 * QSettings and maps preset codes and sort keys to group positions and fixed ORDER BY texts. It
 * builds the product list query with bound parameters and reads one product by id. It also
 * validates a product's typed numbers before inserting or updating it through SQLBE. Sort keys are
 * 1-based positions in kSortKeys, and group positions are one more than the stored Csoport value.
 */
#include "refdata/catalogue.h"

#include "core/value.h"
#include "db/helpers.h"
#include "refdata/reference.h"

#include <QRegularExpression>
#include <array>

namespace tarvo::refdata {

namespace {

const QString kSearchKey = QStringLiteral("Cikk_cSearch");
const QString kGroupKey = QStringLiteral("Cikk_List_SelectGroupFilter");
const QString kOrderKey = QStringLiteral("Cikk_SQL_ORDER_BY");

struct SortKey {
    const char* orderBy;
    const char* description;
};
// Fixed texts only: the key picks one, nothing typed reaches ORDER BY.
constexpr std::array<SortKey, 13> kSortKeys{{
    {"products.id", "Id szerint"},
    {"Csoport ASC, Nev ASC", "Csoport+Név szerint"},
    {"Nev", "Név szerint"},
    {"Itj", "ITJ szerint"},
    {"Afa", "ÁFA szerint"},
    {"Me", "Me szerint"},
    {"Ft", "Ft szerint"},
    {"Status", "Status szerint"},
    {"db", "db szerint"},
    {"akcios_utod_id", "Utód szerint"},
    {"nice_name", "Szép neve szerint"},
    {"comment", "Megjegyzés szerint"},
    {"channels_package_id", "Channels csomag id szerint"},
}};

// Field positions are 1-based: readProduct reads its 14 selected columns as positions 1 to 14.
QString text(const db::Row& row, int position) {
    return row.field(position).toString().trimmed();
}

// A typed number without blanks; a comma is a decimal point.
std::optional<QString> numberText(const QString& typed, bool decimals) {
    // Blanks go first, then commas become points, so " 1 234,5" becomes "1234.5". Input that is
    // empty after this returns an empty string, meaning "no value", unlike nullopt, which means
    // refused.
    QString t = typed;
    t.remove(u' ');
    t.replace(u',', u'.');
    if (t.isEmpty()) {
        return QString();
    }
    // Whole numbers allow an optional minus and 1 to 15 digits. Decimals add up to 4 fractional
    // digits, so "12." passes and "12.34567" is refused.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,15}$"));
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,15}(\\.[0-9]{0,4})?$"));
    if (!(decimals ? decimal : whole).match(t).hasMatch()) {
        return std::nullopt;
    }
    return t;
}

}  // namespace

CatalogueSettings loadCatalogueSettings(QSettings& settings) {
    // A missing search key is written as an empty string, so the key exists in the settings after
    // the first load.
    if (!settings.contains(kSearchKey)) {
        settings.setValue(kSearchKey, QString());
    }
    CatalogueSettings values;
    values.search = settings.value(kSearchKey).toString();
    // Clamped to at least 1, and position 1 means all groups because listProducts filters only
    // above 1.
    values.groupPosition = std::max(1, settings.value(kGroupKey, 1).toInt());
    // Stored raw, and the default 0 becomes key 2 only when normalSortKey is applied later.
    values.sortKey = settings.value(kOrderKey, 0).toInt();
    return values;
}

void saveCatalogueSettings(QSettings& settings, const CatalogueSettings& values) {
    settings.setValue(kSearchKey, values.search);
    settings.setValue(kGroupKey, values.groupPosition);
    settings.setValue(kOrderKey, values.sortKey);
    settings.sync();
}

std::optional<int> presetGroupPosition(const QString& preset) {
    // Matching trims and ignores case, so " int " gives 3, while an unknown code gives nullopt.
    const QString code = preset.trimmed().toUpper();
    if (code == u"KTV")
        return 2;
    if (code == u"INT")
        return 3;
    if (code == u"TEL")
        return 5;
    if (code == u"AKC")
        return 9;
    if (code == u"DIGI")
        return 10;
    if (code == u"ALL")
        return 1;
    return std::nullopt;
}

int normalSortKey(int key) {
    // Key 0, key 14 and negative keys all fall back to 2, the group then name order.
    return key >= 1 && key <= 13 ? key : 2;
}

QString sortDescription(int key) {
    return QString::fromUtf8(kSortKeys[normalSortKey(key) - 1].description);
}

QString catalogueTitle(int key) {
    return QStringLiteral("Termékek - Növekvő rendezés: ") + sortDescription(key);
}

db::ResultSet listProducts(db::Database& db, const CatalogueFilter& filter) {
    QString statement = QStringLiteral(
        "SELECT products.Id as Id, Csoport, Nev, Itj, Afa, Me, Ft, Status, count(rates.id) as db, "
        "akcios_utod_id, nice_name, products.comment AS comment, channels_package_id AS ChPkId "
        "FROM products LEFT JOIN rates on rates.product_id=products.id WHERE 1=1 ");
    db::Params params;
    if (filter.groupPosition > 1) {
        statement += QStringLiteral(" AND Csoport=? ");
        // The parameter is one less than the position: position 3 filters on Csoport = 2.
        params.append(filter.groupPosition - 1);
    }
    if (filter.activeOnly) {
        statement += QStringLiteral(" AND status = 1 ");
    }
    if (!filter.search.isEmpty()) {
        statement += QStringLiteral(" AND Nev LIKE ? ");
        params.append(likeContains(filter.search));
    }
    // products.id follows the chosen key, so rows with equal sort values still come in a fixed
    // order.
    statement += QStringLiteral(" GROUP BY products.id ORDER BY ") +
                 QString::fromLatin1(kSortKeys[normalSortKey(filter.sortKey) - 1].orderBy) +
                 QStringLiteral(", products.id");
    return db.SQL(statement, params);
}

// Group values index the list from 1: with {A, B}, group 2 gives B, group 3 gives an empty string,
// and group 0 or below gives A.
QString groupName(const QStringList& groups, qint64 group) {
    if (groups.isEmpty()) {
        return {};
    }
    if (group <= 0) {
        return groups.first();
    }
    return group <= groups.size() ? groups[group - 1] : QString();
}

std::optional<Product> readProduct(db::Database& db, const QString& id) {
    const db::ResultSet r = db.SQL(
        u"Select Id, Csoport, Nev, Itj, Afa, Me, Ft, Status, ext_package, akcios_utod_id, "
        u"nice_name, "
        u"comment, channels_package_id, jellemzo_akcio_honap FROM products WHERE Id = ?",
        {id});
    // A failed query and a query with no matching row both give nullopt.
    if (!r.ok() || r.lastRec() == 0) {
        return std::nullopt;
    }
    const db::Row row = r.first();
    Product p;
    p.id = text(row, 1);
    p.group = static_cast<int>(row.field(2).toInt());
    p.name = text(row, 3);
    p.itj = text(row, 4);
    p.vat = row.field(5).toDecimal().toString();
    p.unit = text(row, 6);
    p.price = row.field(7).toDecimal().toString();
    p.status = text(row, 8);
    p.extPackage = text(row, 9);
    p.successorId = text(row, 10);
    p.niceName = text(row, 11);
    p.comment = text(row, 12);
    // A NULL package id becomes an empty string and is not read as text.
    p.channelsPackageId = row.field(13).isNull() ? QString() : text(row, 13);
    p.promoMonths = text(row, 14);
    return p;
}

core::Result<QString> saveProduct(db::Database& db, const Product& product) {
    // ITJ is checked before any number, so a missing ITJ is reported even when the numbers are
    // also wrong.
    if (product.itj.trimmed().isEmpty()) {
        return core::fail(QStringLiteral("Adjon meg ITJ/Szj számot!"));
    }
    struct NumberField {
        const QString& typed;
        bool decimals;
        const char* column;
        const char* refusal;
    };
    // Fields are checked in this order, so the first invalid one decides which refusal is
    // returned.
    const NumberField numbers[] = {
        {product.vat, true, "Afa", "Az áfa kulcs csak szám lehet!"},
        {product.price, true, "Ft", "A B összeg csak szám lehet!"},
        {product.status, false, "Status", "A státusz csak szám lehet!"},
        {product.successorId, false, "akcios_utod_id", "Az utód id csak szám lehet!"},
        {product.channelsPackageId, false, "channels_package_id", "A Ch.csom.id csak szám lehet!"},
        {product.promoMonths, false, "jellemzo_akcio_honap",
         "Az akciós hónapok száma csak szám lehet!"},
    };
    db::Assignments values{{QStringLiteral("Csoport"), product.group},
                           {QStringLiteral("Nev"), product.name.trimmed()},
                           {QStringLiteral("Itj"), product.itj.trimmed()},
                           {QStringLiteral("Me"), product.unit.trimmed()},
                           {QStringLiteral("ext_package"), product.extPackage.trimmed()},
                           {QStringLiteral("nice_name"), product.niceName.trimmed()},
                           {QStringLiteral("comment"), product.comment.trimmed()}};
    // The loop returns at the first refused field, before any statement is sent.
    for (const NumberField& f : numbers) {
        const auto number = numberText(f.typed, f.decimals);
        if (!number) {
            return core::fail(QString::fromUtf8(f.refusal));
        }
        const QString column = QString::fromLatin1(f.column);
        if (number->isEmpty()) {
            // Empty: NULL where the column takes it, else 0 (SQLBE decides).
            values.append({column, QString()});
        } else if (column == u"channels_package_id" && number->toLongLong() == 0) {
            // Package 0 means no channel package.
            values.append({column, core::Value()});
        } else if (f.decimals) {
            values.append({column, *core::Decimal::parse(*number)});
        } else {
            values.append({column, number->toLongLong()});
        }
    }
    // An empty id inserts a new row, while any other id updates the row with that id.
    const db::ResultSet r =
        product.id.isEmpty()
            ? db::SQLBE(db, QStringLiteral("INS"), QStringLiteral("products"), values)
            : db::SQLBE(db, QStringLiteral("UPD"), QStringLiteral("products"), values,
                        QStringLiteral("id = ?"), {product.id});
    // Failure is reported when either the database error flag or the result's network error is
    // set.
    if (db.LSQLERROR() || r.netErr()) {
        return core::fail(QStringLiteral("Hiba történt a mentéskor!"), r.error());
    }
    // A new product's id is the insert id as text, and an update returns the id it was given.
    return product.id.isEmpty() ? QString::number(r.insertId()) : product.id;
}

}  // namespace tarvo::refdata
