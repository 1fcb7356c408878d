#pragma once

#include "core/subscriber_id.h"

#include "db/database.h"

#include <QString>
#include <QStringList>

namespace tarvo::common {

// Every lookup binds its argument; an id text that is not all digits finds
// nothing.

// TABLETOARRAY: all values of one column of a table, through HU_WIN. Table
// and column are names from the program's code, never from input.
QStringList TABLETOARRAY(db::Database& db, const QString& table, const QString& column);

// UGYFELADAT: 14 texts of a subscriber (postcode and town, street and house
// number, id, name, second name, postcode, town, street, house number, type,
// payment method, telephone, bank account, tax number); all empty when the
// id is empty, not all digits or not found.
QStringList UGYFELADAT(db::Database& db, core::SubscriberId subscriberId);

// ELOFIZETOCIM: 15 texts of a subscriber's own address (id, name, second
// name, postcode, district, town, street name, street type, composed house
// number, house number, building, staircase, floor, door, land-register
// number); empty when not found.
QStringList ELOFIZETOCIM(db::Database& db, core::SubscriberId subscriberId);

// GETSUBRECORD: "name • town, street house-number" of a subscriber (the
// empty id means 0).
QString GETSUBRECORD(db::Database& db, core::SubscriberId subscriberId);

// HELYFELGYUJT: the subscriber's service locations, ids and labels
// ("town, street house-number"). ok is false when the statement failed.
struct Locations {
    QStringList ids;
    QStringList labels;
    bool ok = true;
    QString error;
    // What the caller shows before logging out when the statement failed.
    QString message() const { return QStringLiteral("DijFel Szolg hely SQL hiba: ") + error; }
};
Locations HELYFELGYUJT(db::Database& db, core::SubscriberId subscriberId);
// HELYKOD: the ids of the subscriber's service locations.
QStringList HELYKOD(db::Database& db, core::SubscriberId subscriberId);

// DIGIT_CSOPORT: the box type of the device with that serial (the last one
// found), or 0.
qint64 DIGIT_CSOPORT(db::Database& db, const QString& serial);
// HADIGICSOMAG: the product is a digital-TV package (group 9 with an
// ext_package).
bool HADIGICSOMAG(db::Database& db, const QString& productId);
// UTOLSO_ID: the key of the last insert on the connection, "" when none.
QString UTOLSO_ID(db::Database& db);

}  // namespace tarvo::common
