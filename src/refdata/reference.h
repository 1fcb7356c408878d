#pragma once

#include "core/prompter.h"
#include "core/result.h"
#include "db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::refdata {

// A search text as a LIKE pattern: its own % and _ match themselves.
QString likeEscaped(const QString& text);
QString likePrefix(const QString& text);
QString likeContains(const QString& text);

// The tables the reference screens keep.
enum class Table { Towns, StreetTypes, Streets, Banks, BoxTypes, Devices, Phones, Products };
QString tableName(Table table);

// Why a row may not be deleted (the rows that still point at it), or no
// value when nothing refers to it.
std::optional<QString> deleteBlocker(db::Database& db, Table table, const QString& id);

// Lists. Each returns the screen's rows in grid order; a search text is
// always bound, never part of the statement.
db::ResultSet listTowns(db::Database& db, const QString& search);
db::ResultSet listStreetTypes(db::Database& db, const QString& search);
db::ResultSet listStreets(db::Database& db, const QString& search);
db::ResultSet listBanks(db::Database& db, const QString& search);
db::ResultSet listBoxTypes(db::Database& db, const QString& search);
// Device id, location id, town, street, house number, type id, type name,
// serial, both MACs, placement and purchase dates.
db::ResultSet listDevices(db::Database& db, const QString& serialPart, bool freeOnly);
db::ResultSet listPhones(db::Database& db, const QString& numberPrefix, const QString& namePrefix);

struct Town {
    QString id;  // empty for a new town
    QString name, postcode, area, delivery;
};
std::optional<Town> readTown(db::Database& db, const QString& id);
// The saved town's id.
core::Result<QString> saveTown(db::Database& db, const Town& town);

struct Bank {
    QString id;
    QString name, account, ugiro;
};
std::optional<Bank> readBank(db::Database& db, const QString& id);
core::Result<QString> saveBank(db::Database& db, const Bank& bank);

struct Street {
    QString id;
    QString name, type;
};
std::optional<Street> readStreet(db::Database& db, const QString& id);
core::Result<QString> saveStreet(db::Database& db, const Street& street);
// The street-type names for the street form.
QStringList streetTypeNames(db::Database& db);

struct StreetType {
    QString id;
    QString name;
};
core::Result<QString> saveStreetType(db::Database& db, const StreetType& type);
bool deleteStreetType(db::Database& db, const QString& id);

struct BoxType {
    QString id;
    QString name, type;
    // rca, hdmi, scart, usb, disk, docsis, lan
    std::array<bool, 7> connectors{};
};
inline constexpr const char* kConnectorColumns[7] = {"rca",  "hdmi",   "scart", "usb",
                                                     "disk", "docsis", "lan"};
std::optional<BoxType> readBoxType(db::Database& db, const QString& id);
core::Result<QString> saveBoxType(db::Database& db, const BoxType& box);

struct Device {
    QString id;
    QString location;  // read-only on the form
    QString typeId;    // empty: keep the stored type
    QString typeName;
    QString serial, lMac, dMac;
    QString placed;  // yyyy.mm.dd [hh:mm:ss] or empty
    QString bought;  // yyyy.mm.dd or empty
};
std::optional<Device> readDevice(db::Database& db, const QString& id);
// typePicked: a type was chosen on the form (only then is the type written).
core::Result<QString> saveDevice(db::Database& db, const Device& device, bool typePicked);

struct Phone {
    QString id;
    QString number;
    bool ported = false;  // "Hozott szám"
};
std::optional<Phone> readPhone(db::Database& db, const QString& id);
core::Result<QString> savePhone(db::Database& db, const Phone& phone);
// True when the number belongs to a subscriber.
bool phoneTaken(db::Database& db, const QString& id);

// UJTARTOMANY: every whole number from start to end not yet in the pool is
// added as a non-ported number, in one statement. More than kRangeAsk
// numbers are added only after the user agrees. The result is the number of
// rows added; an end below the start adds none.
inline constexpr qint64 kRangeAsk = 1000;
core::Result<qint64> addPhoneRange(db::Database& db, core::Prompter& prompter, const QString& start,
                                   const QString& end);

}  // namespace tarvo::refdata
