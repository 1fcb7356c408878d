/*
 * Backs the reference screens (towns, street types, streets, banks, box types, devices, phone
 * numbers): escaped LIKE patterns for their searches, their list queries, read and save functions
 * for each record form, and the check that refuses a delete while other rows still point at a
 * record. Each read returns no value when the row is missing or the query fails. Each save
 * validates the form first, then inserts when the id is empty and updates otherwise, and reports
 * the stored id through savedId. addPhoneRange adds a whole block of numbers in one server-side
 * statement.
 */
#include "refdata/reference.h"

#include "core/formats.h"
#include "db/helpers.h"

#include <QRegularExpression>

namespace tarvo::refdata {

namespace {

// Row fields are 1-based here, so position 1 is the first selected column; the trim drops padding
// from fixed-width columns.
QString fieldText(const db::Row& row, int position) {
    return row.field(position).toString().trimmed();
}

// A new row's id comes from the insert's generated key; an edited row keeps the id it was saved
// under. Either error flag turns the save into a failure that carries the driver's error text.
core::Result<QString> savedId(db::Database& db, const db::ResultSet& r, const QString& id) {
    if (db.LSQLERROR() || r.netErr()) {
        return core::fail(QStringLiteral("Hiba történt a mentéskor!"), r.error());
    }
    return id.isEmpty() ? QString::number(r.insertId()) : id;
}

// Only the empty id tells an insert from an update. Every table saved through here must key on a
// column named id; koztertip keys on ktid and is saved separately.
db::ResultSet save(db::Database& db, const QString& table, const QString& id,
                   const db::Assignments& values) {
    if (id.isEmpty()) {
        return db::SQLBE(db, QStringLiteral("INS"), table, values);
    }
    return db::SQLBE(db, QStringLiteral("UPD"), table, values, QStringLiteral("id = ?"), {id});
}

// The statement must take exactly one placeholder and return the count in its first column. A
// failed query or an empty result counts as 0, so in that case deleteBlocker lets the delete
// through.
qint64 count(db::Database& db, const QString& statement, const QString& id) {
    const db::ResultSet r = db.SQL(statement, {id});
    return r.ok() && r.lastRec() > 0 ? r.value(1, 1).toInt() : 0;
}

// Up to 18 digits, so toLongLong cannot overflow: the largest accepted value, 999999999999999999,
// is below the qint64 limit of about 9.22e18. Signs, spaces and an empty string are refused.
bool isWholeNumber(const QString& s) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    return digits.match(s).hasMatch();
}

// yyyy.mm.dd or yyyy-mm-dd, optionally followed by hh:mm[:ss].
std::optional<QString> sqlDateTime(const QString& typed, bool withTime) {
    // An empty field yields an empty string rather than no value, so a cleared date is stored
    // empty instead of being refused.
    const QString t = typed.trimmed();
    if (t.isEmpty()) {
        return QString();
    }
    // The date is read from the first ten characters only; whatever follows must be a time or
    // nothing.
    const QDate date = core::parseDate(t.left(10));
    if (!date.isValid()) {
        return std::nullopt;
    }
    QString rest = t.mid(10).trimmed();
    if (rest.isEmpty()) {
        // A date with no time gets midnight appended only when the column holds a time as well.
        return core::sqlDateText(date) + (withTime ? QStringLiteral(" 00:00:00") : QString());
    }
    // The purchase date is date-only, so any trailing text there makes the whole value invalid.
    if (!withTime) {
        return std::nullopt;
    }
    // Seconds are optional: "14:30" fails the first format, passes the second and is written back
    // as 14:30:00.
    QTime time = QTime::fromString(rest, QStringLiteral("hh:mm:ss"));
    if (!time.isValid()) {
        time = QTime::fromString(rest, QStringLiteral("hh:mm"));
    }
    if (!time.isValid()) {
        return std::nullopt;
    }
    return core::sqlDateText(date) + u' ' + time.toString(QStringLiteral("hh:mm:ss"));
}

}  // namespace

// Puts a backslash before each \, % and _, so "50%_off" becomes "50\%\_off". This relies on
// backslash being the LIKE escape character, which is the MySQL/MariaDB default when no ESCAPE
// clause is given.
QString likeEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') {
            out += u'\\';
        }
        out += c;
    }
    return out;
}
QString likePrefix(const QString& text) {
    return likeEscaped(text) + u'%';
}
// An empty text gives "%%", which matches every non-null value, so a blank search lists
// everything.
QString likeContains(const QString& text) {
    return u'%' + likeEscaped(text) + u'%';
}

QString tableName(Table table) {
    switch (table) {
        case Table::Towns:
            return QStringLiteral("cities");
        case Table::StreetTypes:
            return QStringLiteral("koztertip");
        case Table::Streets:
            return QStringLiteral("streets");
        case Table::Banks:
            return QStringLiteral("banks");
        case Table::BoxTypes:
            return QStringLiteral("digit_types");
        case Table::Devices:
            return QStringLiteral("digits");
        case Table::Phones:
            return QStringLiteral("phones");
        case Table::Products:
            return QStringLiteral("products");
    }
    // Reached only for a value outside the enum's named members; the caller then gets an empty
    // name.
    return {};
}

// The message names the blocking counts, and no value allows the delete. Any query that fails
// counts as no references.
std::optional<QString> deleteBlocker(db::Database& db, Table table, const QString& id) {
    switch (table) {
        case Table::Towns:
        case Table::Streets: {
            const QString column =
                table == Table::Towns ? QStringLiteral("city_id") : QStringLiteral("street_id");
            // The column name is joined into the statement text, but it only ever holds one of the
            // two literals above; the id is still bound.
            const qint64 subs = count(db,
                                      QStringLiteral("SELECT COUNT(*) FROM subs WHERE ") + column +
                                          QStringLiteral(" = ?"),
                                      id);
            const qint64 locations =
                count(db,
                      QStringLiteral("SELECT COUNT(*) FROM provlocations WHERE ") + column +
                          QStringLiteral(" = ?"),
                      id);
            // Both tables must be clear: three subscribers and no locations still blocks.
            if (subs + locations == 0) {
                return std::nullopt;
            }
            return (table == Table::Towns ? QStringLiteral("A település nem törölhető, ")
                                          : QStringLiteral("Az utca nem törölhető, ")) +
                   QStringLiteral("mert %1 előfizető és %2 szolgáltatási hely hivatkozik rá!")
                       .arg(subs)
                       .arg(locations);
        }
        case Table::Banks: {
            // Subscribers hold the bank's id plus 1.
            const db::ResultSet r = db.SQL(u"SELECT COUNT(*) FROM subs WHERE bank_id = ? + 1", {id});
            // The result is tested with a truthiness check on lastRec rather than > 0, so this
            // branch cannot go through count().
            const qint64 subs = r.ok() && r.lastRec() ? r.value(1, 1).toInt() : 0;
            if (subs == 0) {
                return std::nullopt;
            }
            return QStringLiteral("A bank nem törölhető, mert %1 előfizető hivatkozik rá!")
                .arg(subs);
        }
        case Table::BoxTypes: {
            const qint64 n = count(
                db, QStringLiteral("SELECT COUNT(*) FROM digits WHERE digit_type_id = ?"), id);
            if (n == 0) {
                return std::nullopt;
            }
            return QStringLiteral("A típus nem törölhető, mert %1 eszköz tartozik hozzá!").arg(n);
        }
        // Placement is checked first, so a device that is both placed and held by a subscriber
        // reports only its placement.
        case Table::Devices: {
            const qint64 placed = count(
                db,
                QStringLiteral("SELECT COUNT(*) FROM digits WHERE id = ? AND provlocation_id <> 0"),
                id);
            if (placed != 0) {
                return QStringLiteral(
                    "Az eszköz nem törölhető, mert ki van helyezve egy szolgáltatási helyre!");
            }
            // A device can be with a subscriber before it has a location.
            const qint64 held =
                count(db, QStringLiteral("SELECT COUNT(*) FROM digits WHERE id = ? AND sub_id <> 0"), id);
            if (held != 0) {
                return QStringLiteral("Az eszköz nem törölhető, mert egy előfizetőnél van!");
            }
            return std::nullopt;
        }
        case Table::Phones: {
            if (!phoneTaken(db, id)) {
                return std::nullopt;
            }
            return QStringLiteral("A szám nem törölhető, mert előfizetőhöz tartozik!");
        }
        case Table::Products: {
            const qint64 n =
                count(db, QStringLiteral("SELECT COUNT(*) FROM rates WHERE product_id = ?"), id);
            if (n == 0) {
                return std::nullopt;
            }
            return QStringLiteral("A termék nem törölhető, mert %1 díjtétel használja!").arg(n);
        }
        // Street types are never blocked here; their delete goes through deleteStreetType.
        case Table::StreetTypes:
            return std::nullopt;
    }
    return std::nullopt;
}

// ---- lists -----------------------------------------------------------------

db::ResultSet listTowns(db::Database& db, const QString& search) {
    if (search.isEmpty()) {
        // Every list stops at 1000 rows, so a broad search can show only part of a large table.
        return db.SQL(u"Select id, name, irsz, phone_area From cities Order By name LIMIT 1000");
    }
    return db.SQL(
        u"Select id, name, irsz, phone_area From cities WHERE name LIKE ? Order By name LIMIT 1000",
        {likePrefix(search)});
}

db::ResultSet listStreetTypes(db::Database& db, const QString& search) {
    // Unlike the others this list always binds a contains-pattern and has no row limit; the key is
    // cast to text so the grid's Id column gets the same kind of value as the other screens.
    return db.SQL(
        u"Select CAST(ktid AS CHAR) as Id, ktnev from koztertip where ktnev LIKE ? order by ktid",
        {likeContains(search)});
}

db::ResultSet listStreets(db::Database& db, const QString& search) {
    if (search.isEmpty()) {
        return db.SQL(
            u"Select id, kozterulet_neve, kozterulet_tipusa From streets "
            u"Order By kozterulet_neve LIMIT 1000");
    }
    return db.SQL(
        u"Select id, kozterulet_neve, kozterulet_tipusa From streets "
        u"WHERE kozterulet_neve LIKE ? Order By kozterulet_neve LIMIT 1000",
        {likePrefix(search)});
}

db::ResultSet listBanks(db::Database& db, const QString& search) {
    if (search.isEmpty()) {
        return db.SQL(u"Select Id, Name, Bankszla, BankUgiro From banks Order By Name LIMIT 1000");
    }
    return db.SQL(
        u"Select Id, Name, Bankszla, BankUgiro From banks WHERE Name LIKE ? Order By Name LIMIT "
        u"1000",
        {likePrefix(search)});
}

db::ResultSet listBoxTypes(db::Database& db, const QString& search) {
    const QString columns = QStringLiteral(
        "Select id, name, `type`, rca, hdmi, scart, usb, disk, docsis, lan From digit_types");
    if (search.isEmpty()) {
        return db.SQL(columns + QStringLiteral(" LIMIT 1000"));
    }
    return db.SQL(columns + QStringLiteral(" WHERE name LIKE ? LIMIT 1000"), {likePrefix(search)});
}

db::ResultSet listDevices(db::Database& db, const QString& serialPart, bool freeOnly) {
    // The left joins keep devices that have no location or type, leaving those cells null. With
    // freeOnly the second parameter is 1, so only rows whose provlocation_id is 0 pass; with 0 the
    // OR lets every row through.
    return db.SQL(
        u"SELECT digits.id, digits.provlocation_id, cities.name, streets.name, provlocations.hsz, "
        u"digits.digit_type_id, digit_types.name, digits.serial, digits.l_mac, digits.d_mac, "
        u"digits.ch_date, digits.buy_date "
        u"FROM digits "
        u"LEFT JOIN provlocations ON provlocations.id = digits.provlocation_id "
        u"LEFT JOIN cities ON cities.id = provlocations.city_id "
        u"LEFT JOIN streets ON streets.id = provlocations.street_id "
        u"LEFT JOIN digit_types ON digit_types.id = digits.digit_type_id "
        u"WHERE digits.serial LIKE ? AND (? = 0 OR digits.provlocation_id = 0) "
        u"ORDER BY digits.digit_type_id, digits.serial LIMIT 1000",
        {likeContains(serialPart), freeOnly ? 1 : 0});
}

db::ResultSet listPhones(db::Database& db, const QString& numberPrefix, const QString& namePrefix) {
    // The WHERE 1=1 lets each optional filter be appended as "AND ..." without tracking whether it
    // is the first one.
    QString statement = QStringLiteral(
        "Select phones.id, phones.telszam, subs.name, phones.szamhordoz, phones.status "
        "From phones Left JOIN subs ON (phones.sub_id = subs.id) WHERE 1=1");
    db::Params params;
    if (!numberPrefix.isEmpty()) {
        statement += QStringLiteral(" AND phones.telszam LIKE ?");
        // Parameters are appended in the same order as their placeholders, which is what keeps
        // them matched.
        params.append(likePrefix(numberPrefix));
    }
    if (!namePrefix.isEmpty()) {
        // subs.name is null for numbers without a subscriber, so a name filter also drops every
        // unassigned number.
        statement += QStringLiteral(" AND subs.name LIKE ?");
        params.append(likePrefix(namePrefix));
    }
    return db.SQL(statement + QStringLiteral(" order by telszam LIMIT 1000"), params);
}

// ---- towns -----------------------------------------------------------------

std::optional<Town> readTown(db::Database& db, const QString& id) {
    const db::ResultSet r =
        db.SQL(u"SELECT id, name, irsz, phone_area, delivery FROM cities WHERE id = ?", {id});
    if (!r.ok() || r.lastRec() == 0) {
        return std::nullopt;
    }
    const db::Row row = r.first();
    // Fields are taken by position in the SELECT order: id, name, postcode, phone area, delivery.
    return Town{fieldText(row, 1), fieldText(row, 2), fieldText(row, 3), fieldText(row, 4), fieldText(row, 5)};
}

core::Result<QString> saveTown(db::Database& db, const Town& town) {
    // Delivery is the only required field; an empty name or postcode is saved as it is.
    if (town.delivery.trimmed().isEmpty()) {
        return core::fail(QStringLiteral("Kérlek válassz jellemző kézbesítési módot!"));
    }
    const db::ResultSet r = save(db, QStringLiteral("cities"), town.id,
                                 {{QStringLiteral("name"), town.name.trimmed()},
                                  {QStringLiteral("irsz"), town.postcode.trimmed()},
                                  {QStringLiteral("Phone_area"), town.area.trimmed()},
                                  {QStringLiteral("delivery"), town.delivery.trimmed()}});
    return savedId(db, r, town.id);
}

// ---- banks -----------------------------------------------------------------

std::optional<Bank> readBank(db::Database& db, const QString& id) {
    const db::ResultSet r =
        db.SQL(u"SELECT Id, Name, Bankszla, BankUgiro FROM banks WHERE Id = ?", {id});
    if (!r.ok() || r.lastRec() == 0) {
        return std::nullopt;
    }
    const db::Row row = r.first();
    return Bank{fieldText(row, 1), fieldText(row, 2), fieldText(row, 3), fieldText(row, 4)};
}

core::Result<QString> saveBank(db::Database& db, const Bank& bank) {
    const db::ResultSet r = save(db, QStringLiteral("banks"), bank.id,
                                 {{QStringLiteral("Name"), bank.name.trimmed()},
                                  {QStringLiteral("Bankszla"), bank.account.trimmed()},
                                  {QStringLiteral("BankUgiro"), bank.ugiro.trimmed()}});
    return savedId(db, r, bank.id);
}

// ---- streets ---------------------------------------------------------------

std::optional<Street> readStreet(db::Database& db, const QString& id) {
    const db::ResultSet r =
        db.SQL(u"SELECT id, kozterulet_neve, kozterulet_tipusa FROM streets WHERE id = ?", {id});
    if (!r.ok() || r.lastRec() == 0) {
        return std::nullopt;
    }
    const db::Row row = r.first();
    return Street{fieldText(row, 1), fieldText(row, 2), fieldText(row, 3)};
}

core::Result<QString> saveStreet(db::Database& db, const Street& street) {
    if (street.name.trimmed().isEmpty()) {
        return core::fail(QStringLiteral("A nevet ki kell tölteni!"));
    }
    const QString name = street.name.trimmed();
    const QString type = street.type.trimmed();
    // The name column gets the name and type joined by a space, so "Fő" and "utca" are stored as
    // "Fő utca"; listDevices and readDevice show streets by this combined column.
    const db::ResultSet r = save(db, QStringLiteral("streets"), street.id,
                                 {{QStringLiteral("name"), name + u' ' + type},
                                  {QStringLiteral("kozterulet_neve"), name},
                                  {QStringLiteral("kozterulet_tipusa"), type}});
    return savedId(db, r, street.id);
}

QStringList streetTypeNames(db::Database& db) {
    QStringList names;
    // Ordered by ktid like the street-type list, so the form's choices keep the same order as that
    // screen.
    const db::ResultSet r = db.SQL(u"SELECT ktnev FROM koztertip ORDER BY ktid");
    for (qsizetype i = 1; i <= r.lastRec(); ++i) {
        names.append(r.value(i, 1).toString().trimmed());
    }
    return names;
}

// ---- street types ----------------------------------------------------------

core::Result<QString> saveStreetType(db::Database& db, const StreetType& type) {
    if (type.name.trimmed().isEmpty()) {
        return core::fail(QStringLiteral("A név nem lehet üres!"));
    }
    const db::Assignments values{{QStringLiteral("ktnev"), type.name.trimmed()}};
    // Written directly instead of through save() because this table's key column is ktid, not id.
    const db::ResultSet r =
        type.id.isEmpty()
            ? db::SQLBE(db, QStringLiteral("INS"), QStringLiteral("koztertip"), values)
            : db::SQLBE(db, QStringLiteral("UPD"), QStringLiteral("koztertip"), values,
                        QStringLiteral("ktid = ?"), {type.id});
    return savedId(db, r, type.id);
}

bool deleteStreetType(db::Database& db, const QString& id) {
    return db::deleteById(db, QStringLiteral("koztertip"), id, QStringLiteral("ktid"));
}

// ---- box and card types ----------------------------------------------------

std::optional<BoxType> readBoxType(db::Database& db, const QString& id) {
    const db::ResultSet r = db.SQL(
        u"SELECT id, name, `type`, rca, hdmi, scart, usb, disk, docsis, lan FROM digit_types WHERE "
        u"id = ?",
        {id});
    if (!r.ok() || r.lastRec() == 0) {
        return std::nullopt;
    }
    const db::Row row = r.first();
    BoxType box{fieldText(row, 1), fieldText(row, 2), fieldText(row, 3), {}};
    // Result columns 4 to 10 follow the order of kConnectorColumns; only the text "1" counts as
    // present, so null or any other value reads as absent.
    for (int i = 0; i < 7; ++i) {
        box.connectors[i] = fieldText(row, 4 + i) == u"1";
    }
    return box;
}

core::Result<QString> saveBoxType(db::Database& db, const BoxType& box) {
    if (box.name.trimmed().isEmpty()) {
        return core::fail(QStringLiteral("Adjál meg Boxefonszámot!"));
    }
    db::Assignments values{{QStringLiteral("name"), box.name.trimmed()},
                           {QStringLiteral("type"), box.type.trimmed()}};
    for (int i = 0; i < 7; ++i) {
        // Each connector is written under its column name from kConnectorColumns as "1" or "0",
        // mirroring what readBoxType accepts.
        values.append({QString::fromLatin1(kConnectorColumns[i]),
                       box.connectors[i] ? QStringLiteral("1") : QStringLiteral("0")});
    }
    return savedId(db, save(db, QStringLiteral("digit_types"), box.id, values), box.id);
}

// ---- digital devices -------------------------------------------------------

std::optional<Device> readDevice(db::Database& db, const QString& id) {
    // ch_date is formatted on the server as yyyy.mm.dd hh:mm:ss, a form sqlDateTime accepts, so an
    // unchanged placement date saves back as it was read. CONCAT_WS skips the nulls of an unplaced
    // device, and TRIM leaves its location empty.
    const db::ResultSet r = db.SQL(
        u"SELECT digits.id, digits.digit_type_id, digit_types.name, digits.serial, digits.l_mac, "
        u"digits.d_mac, DATE_FORMAT(digits.ch_date, '%Y.%m.%d %H:%i:%s'), digits.buy_date, "
        u"TRIM(CONCAT_WS(' ', cities.name, streets.name, provlocations.hsz)) "
        u"FROM digits LEFT JOIN digit_types ON digit_types.id = digits.digit_type_id "
        u"LEFT JOIN provlocations ON provlocations.id = digits.provlocation_id "
        u"LEFT JOIN cities ON cities.id = provlocations.city_id "
        u"LEFT JOIN streets ON streets.id = provlocations.street_id WHERE digits.id = ?",
        {id});
    if (!r.ok() || r.lastRec() == 0) {
        return std::nullopt;
    }
    const db::Row row = r.first();
    Device d;
    d.id = fieldText(row, 1);
    d.typeId = fieldText(row, 2);
    d.typeName = fieldText(row, 3);
    d.serial = fieldText(row, 4);
    d.lMac = fieldText(row, 5);
    d.dMac = fieldText(row, 6);
    d.placed = fieldText(row, 7);
    // The purchase date is read as a date and turned into text locally, so it carries no time
    // part.
    d.bought = core::dateText(row.field(8).toDate());
    d.location = fieldText(row, 9);
    return d;
}

core::Result<QString> saveDevice(db::Database& db, const Device& device, bool typePicked) {
    // "0" is refused as well as an empty value, because it does not name a type.
    if (device.typeId.trimmed().isEmpty() || device.typeId.trimmed() == u"0") {
        return core::fail(QStringLiteral("Adjál meg típust!"));
    }
    if (device.serial.trimmed().isEmpty()) {
        return core::fail(QStringLiteral("Adjál meg szériaszámot!"));
    }
    // Both dates are checked before anything is written, so one bad date saves nothing. A purchase
    // date with a time part fails here too.
    const auto placed = sqlDateTime(device.placed, true);
    const auto bought = sqlDateTime(device.bought, false);
    if (!placed || !bought) {
        return core::fail(QStringLiteral("Hibás dátum! (éééé.hh.nn)"));
    }
    db::Assignments values;
    // On an edit the stored type is rewritten only when one was picked on the form; a new device
    // always needs its type written.
    if (typePicked || device.id.isEmpty()) {
        values.append({QStringLiteral("digit_type_id"), device.typeId.trimmed().toLongLong()});
    }
    values += db::Assignments{{QStringLiteral("serial"), device.serial.trimmed()},
                              {QStringLiteral("l_mac"), device.lMac.trimmed()},
                              {QStringLiteral("d_mac"), device.dMac.trimmed()},
                              {QStringLiteral("ch_date"), *placed},
                              {QStringLiteral("buy_date"), *bought}};
    return savedId(db, save(db, QStringLiteral("digits"), device.id, values), device.id);
}

// ---- telephone numbers -----------------------------------------------------

std::optional<Phone> readPhone(db::Database& db, const QString& id) {
    const db::ResultSet r =
        db.SQL(u"SELECT id, telszam, szamhordoz FROM phones WHERE id = ?", {id});
    if (!r.ok() || r.lastRec() == 0) {
        return std::nullopt;
    }
    const db::Row row = r.first();
    // Only "I" reads as ported; any other stored value, including null, reads as not ported.
    return Phone{fieldText(row, 1), fieldText(row, 2), fieldText(row, 3) == u"I"};
}

core::Result<QString> savePhone(db::Database& db, const Phone& phone) {
    const QString number = phone.number.trimmed();
    if (number.isEmpty()) {
        return core::fail(QStringLiteral("Adjál meg telefonszámot!"));
    }
    // Unique on an edit too: another row with the same number is a clash.
    const db::ResultSet clash =
        db.SQL(u"SELECT id FROM phones WHERE telszam = ? AND id <> ? LIMIT 1",
               {number, phone.id.isEmpty() ? QStringLiteral("0") : phone.id});
    if (clash.ok() && clash.lastRec() > 0) {
        return core::fail(QStringLiteral("A szám már létezik!"));
    }
    const db::ResultSet r = save(
        db, QStringLiteral("phones"), phone.id,
        {{QStringLiteral("telszam"), number},
         {QStringLiteral("szamhordoz"), phone.ported ? QStringLiteral("I") : QStringLiteral("N")}});
    return savedId(db, r, phone.id);
}

bool phoneTaken(db::Database& db, const QString& id) {
    // COALESCE turns a null sub_id into 0, so an unassigned number and a missing row both give
    // false.
    const db::ResultSet r = db.SQL(u"SELECT COALESCE(sub_id, 0) FROM phones WHERE id = ?", {id});
    return r.ok() && r.lastRec() > 0 && r.value(1, 1).toInt() != 0;
}

core::Result<qint64> addPhoneRange(db::Database& db, core::Prompter& prompter, const QString& start,
                                   const QString& end) {
    const QString first = start.trimmed();
    const QString last = end.trimmed();
    if (first.isEmpty()) {
        // The second argument of each failure here is "HIBA", where the saves pass the driver's
        // error.
        return core::fail(QStringLiteral("Töltse ki a kezdőértéket !"), QStringLiteral("HIBA"));
    }
    if (last.isEmpty()) {
        return core::fail(QStringLiteral("Töltse ki a záróértéket !"), QStringLiteral("HIBA"));
    }
    if (!isWholeNumber(first) || !isWholeNumber(last)) {
        return core::fail(QStringLiteral("A tartomány csak számjegyekből állhat!"),
                          QStringLiteral("HIBA"));
    }
    // Leading zeros are lost at this step: "0612" becomes 612 and is inserted as "612".
    const qint64 from = first.toLongLong();
    const qint64 to = last.toLongLong();
    if (to < from) {
        // A reversed range is not an error; it reports zero rows added and never reaches the
        // server.
        return 0;
    }
    // Inclusive count: 1000 to 2500 gives 1501, which is over kRangeAsk, so the user is asked
    // first.
    const qint64 size = to - from + 1;
    if (size > kRangeAsk &&
        !prompter.question(
            QStringLiteral("A tartomány %1 számot tartalmaz. Biztosan hozzáadod?").arg(size))) {
        // A refusal returns an empty message with "cancelled" as the second argument.
        return core::fail(QString(), QStringLiteral("cancelled"));
    }
    // The numbers are generated on the server; those already in the pool
    // are skipped, so an overlapping range adds only the missing ones.
    // The server stops recursion at max_recursive_iterations (1000 by
    // default), so the statement raises it for itself.
    const db::ResultSet r = db.SQL(
        u"SET STATEMENT max_recursive_iterations = ? FOR "
        u"INSERT INTO phones (telszam, szamhordoz) "
        u"WITH RECURSIVE seq (n) AS (SELECT CAST(? AS UNSIGNED) UNION ALL SELECT n + 1 FROM seq "
        u"WHERE n < ?) "
        u"SELECT CAST(seq.n AS CHAR), 'N' FROM seq "
        u"WHERE NOT EXISTS (SELECT 1 FROM phones p WHERE p.telszam = CAST(seq.n AS CHAR))",
        {size + 1, from, to});
    if (db.LSQLERROR() || r.netErr()) {
        return core::fail(QStringLiteral("Hiba történt a számok felvételekor!"), r.error());
    }
    // Affected rows are the inserted ones only, since numbers already in the pool are filtered out
    // before the insert.
    return static_cast<qint64>(r.affectedRows());
}

}  // namespace tarvo::refdata
