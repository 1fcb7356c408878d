#pragma once

#include "core/result.h"
#include "db/database.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::refdata {

// The catalogue's list filters and order as the workstation remembers them.
struct CatalogueSettings {
    QString search;
    int groupPosition = 1;  // 1 = "Mind", n = group n - 1
    int sortKey = 0;        // 0 = none remembered
};
CatalogueSettings loadCatalogueSettings(QSettings& settings);
void saveCatalogueSettings(QSettings& settings, const CatalogueSettings& values);

// The group position a preset code of CIKK selects; no value keeps the
// remembered one.
std::optional<int> presetGroupPosition(const QString& preset);

// Sort keys 1-13 by grid column; anything else is key 2.
int normalSortKey(int key);
QString sortDescription(int key);
// "Termékek - Növekvő rendezés: <description>"
QString catalogueTitle(int key);

struct CatalogueFilter {
    int groupPosition = 1;
    bool activeOnly = true;
    QString search;
    int sortKey = 2;
};
// Id, Csoport, Nev, Itj, Afa, Me, Ft, Status, db (rates using it),
// akcios_utod_id, nice_name, comment, ChPkId.
db::ResultSet listProducts(db::Database& db, const CatalogueFilter& filter);

// The group's name as the grid shows it: group 0 or none shows the first.
QString groupName(const QStringList& groups, qint64 group);

// The record form's fields, as typed.
struct Product {
    QString id;  // empty for a new product
    int group = 1;
    QString name, itj, vat, unit, price, status;
    QString extPackage, successorId, niceName, comment, channelsPackageId, promoMonths;
};
std::optional<Product> readProduct(db::Database& db, const QString& id);
// Checks and stores the product; numbers are refused when they are not
// numbers, empty ones stored as the column takes them.
core::Result<QString> saveProduct(db::Database& db, const Product& product);

}  // namespace tarvo::refdata
