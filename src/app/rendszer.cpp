/*
 * Reads and edits the rendszer table of system parameters, whose rows are keyed by group (Csoport)
 * and name (Azonositonev). SQLERTEKKER is the single-value lookup the other readers build on; when
 * a key appears more than once, it takes the row with the highest Id. The editor functions list,
 * save and delete only groups 1 and 2, while the service settings also read group 3. Values pass
 * through core::HU_WIN on the way out.
 */
#include "app/rendszer.h"

#include "core/convert.h"

#include <QRegularExpression>

namespace tarvo::app {

// The group is trimmed but the key is not; a missing row gives an empty string, just like an empty
// value.
QString SQLERTEKKER(db::Database& db, const QString& group, const QString& key) {
    const db::ResultSet r = db.SQL(
        u"SELECT Ertek FROM rendszer WHERE Csoport = ? AND Azonositonev = ? ORDER BY Id DESC LIMIT "
        u"1",
        {group.trimmed(), key});
    return r.size() > 0 ? core::HU_WIN(r.value(1, 1)) : QString();
}

// Both arguments are converted to text and trimmed here, unlike the key in SQLERTEKKER.
QString GETSYSTEMTEXT(db::Database& db, const core::Value& group, const core::Value& key) {
    return SQLERTEKKER(db, core::AUTOCONVERT(group).trimmed(), core::AUTOCONVERT(key).trimmed());
}

// The order matters: SQLTOMBTOLT reads the first six keys by position, and parameterRows seeds an
// empty group 1 with all eight.
const QStringList& companyKeys() {
    static const QStringList keys{QStringLiteral("CegNev"),     QStringLiteral("CegCim"),
                                  QStringLiteral("CegAdoSzam"), QStringLiteral("CegBankSzla"),
                                  QStringLiteral("CegEmail"),   QStringLiteral("CegTel"),
                                  QStringLiteral("SzamlaSzam"), QStringLiteral("BizSzam")};
    return keys;
}

void SQLTOMBTOLT(Session& session, db::Database& db, const QString& which) {
    // Only the argument "1" loads anything; any other leaves CEGTOMB unchanged.
    if (which != u"1") {
        return;
    }
    QStringList company;
    // Six lookups in companyKeys order, so CEGTOMB[0] is CegNev and CEGTOMB[5] is CegTel;
    // SzamlaSzam and BizSzam are not read here.
    for (int i = 0; i < 6; ++i) {
        company.append(SQLERTEKKER(db, QStringLiteral("1"), companyKeys()[i]));
    }
    // Replaced as a whole; a missing row leaves an empty string in its slot.
    session.CEGTOMB = company;
}

void loadServiceSettings(Session& session, db::Database& db, core::TextLog& log) {
    struct Setting {
        int group;
        const char* key;
        // A member pointer for each row lets one loop fill every one of these Session strings.
        QString Session::*field;
    };
    // Group 1 holds addresses, databases and folders, and group 3 holds user names and passwords;
    // group 3 is outside what the editor lists, saves or deletes.
    static const Setting settings[] = {
        {1, "ExtLoginServer", &Session::CEXTLOGINSERVER},
        {1, "ExtLoginDatabase", &Session::CEXTLOGINDATABASE},
        {3, "ExtLoginUser", &Session::CEXTLOGINUSER},
        {3, "ExtLoginPassword", &Session::CEXTLOGINPASSWORD},
        {1, "TicketingWebServer", &Session::CTICKETINGWEBSERVER},
        {1, "TicketingServer", &Session::CTICKETINGSERVER},
        {1, "TicketingDatabase", &Session::CTICKETINGDATABASE},
        {3, "TicketingLoginUser", &Session::CTICKETINGLOGINUSER},
        {3, "TicketingLoginPassword", &Session::CTICKETINGLOGINPASSWORD},
        {1, "TicketingWebTestServer", &Session::CTICKETINGWEBTESTSERVER},
        {1, "TicketingTestServer", &Session::CTICKETINGTESTSERVER},
        {1, "TicketingTestDatabase", &Session::CTICKETINGTESTDATABASE},
        {3, "TicketingTestLoginUser", &Session::CTICKETINGTESTLOGINUSER},
        {3, "TicketingTestLoginPassword", &Session::CTICKETINGTESTLOGINPASSWORD},
        {1, "TicketingIndexDir", &Session::CTICKETINGINDEXDIR},
        {1, "TicketingEditDir", &Session::CTICKETINGEDITDIR},
        {3, "TicketingPostUser", &Session::CTICKETINGPOSTUSER},
        {3, "TicketingPostPassword", &Session::CTICKETINGPOSTPASSWORD},
        {1, "NetAdminUrl", &Session::CNETADMINURL},
        {1, "HfcSoapEndpointURL", &Session::CHFCSOAPENDPOINTURL},
        {1, "HfcSoapWSDL", &Session::CHFCSOAPWSDL},
        {1, "HfcSmartConnectUrl", &Session::CHFCSMARTCONNECTURL},
        {3, "HfcSoapUserName", &Session::CHFCSOAPUSERNAME},
        {3, "HfcSmartConnPassWord", &Session::CHFCSMARTCONNPASSWORD},
        {1, "KsaEndpointURL", &Session::CKSAENDPOINTURL},
        {1, "KsaEndpointURL2", &Session::CKSAENDPOINTURL2},
    };
    const QString vat =
        SQLERTEKKER(db, QStringLiteral("1"), QStringLiteral("TelefonAfa")).trimmed();
    // On a bad value the session keeps its earlier rate, and the value is logged.
    if (isVatRate(vat)) {
        session.CTELEFONAFA = vat;
    } else {
        // An empty telephone VAT would price every call without tax.
        log.errorLog(
            QStringLiteral("Hiányzó vagy hibás TelefonAfa rendszerparaméter (\"%1\"), marad: %2")
                .arg(vat, session.CTELEFONAFA));
    }
    // Unlike TelefonAfa, these are assigned without any check, so a missing row clears the field.
    for (const Setting& s : settings) {
        session.*(s.field) = SQLERTEKKER(db, QString::number(s.group), QString::fromLatin1(s.key));
    }
}

// One to three digits and no more than 100: "27" passes, while "101", "-5", "27.5", " 27" and ""
// fail.
bool isVatRate(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^\\d{1,3}$"));
    return whole.match(text).hasMatch() && text.toInt() <= 100;
}

bool isEditableGroup(const QString& group) {
    return group == u"1" || group == u"2";
}

namespace {

QList<Parameter> readRows(const db::ResultSet& r) {
    QList<Parameter> out;
    // Rows are numbered from 1.
    for (qsizetype i = 1; i <= r.size(); ++i) {
        const db::Row row = r.row(i);
        out.append(Parameter{row[u"Id"].toInt(), static_cast<int>(row[u"Csoport"].toInt()),
                             core::HU_WIN(row[u"Azonositonev"]), core::HU_WIN(row[u"Ertek"]),
                             core::HU_WIN(row[u"Leiras"])});
    }
    return out;
}

}  // namespace

QList<Parameter> parameterRows(db::Database& db, int group) {
    // Any group other than 1 or 2 gives an empty list without running a query.
    if (group != 1 && group != 2) {
        return {};
    }
    const auto read = [&] {
        return readRows(
            db.SQL(u"SELECT Id, Csoport, Azonositonev, Ertek, Leiras FROM rendszer WHERE Csoport = "
                   u"? ORDER BY Id",
                   {group}));
    };
    QList<Parameter> rows = read();
    // An empty group 1 is seeded with every company key and empty values, unless db.LSQLERROR() is
    // set after the read, so a failed read is not taken for an empty table.
    if (rows.isEmpty() && group == 1 && !db.LSQLERROR()) {
        for (const QString& key : companyKeys()) {
            if (!db.SQL(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) "
                        u"VALUES (1, ?, '', '')",
                        {key})
                     .ok()) {
                break;  // what was made is shown; the error is in the log
            }
        }
        // Read again so the new rows come back with their Ids.
        rows = read();
    }
    return rows;
}

core::Result<void> saveParameter(db::Database& db, int group, std::optional<qint64> id,
                                 const QString& name, const QString& value,
                                 const QString& description) {
    // The checks run in order (group, name, value, duplicate name, TelefonAfa rate); the first
    // failure is returned and nothing is written.
    if (group != 1 && group != 2) {
        return core::fail(QStringLiteral("Hiba"), QStringLiteral("group %1").arg(group));
    }
    if (name.trimmed().isEmpty()) {
        return core::fail(QStringLiteral("Hiányzó azonosító!"));
    }
    if (value.trimmed().isEmpty()) {
        return core::fail(QStringLiteral("Hiányzó érték!"));
    }
    // Readers take one row per key; a second would silently win.
    const db::ResultSet same = db.SQL(
        u"SELECT COUNT(*) FROM rendszer WHERE Csoport = ? AND Azonositonev = ? AND Id <> ?",
        {group, name.trimmed(), id.value_or(0)});
    if (!same.ok()) {
        return core::fail(QStringLiteral("Hiba:\n") + same.error(), same.error());
    }
    if (same.value(1, 1).toInt() > 0) {
        return core::fail(QStringLiteral("Ilyen azonosító már van ebben a csoportban: ") + name.trimmed());
    }
    // The name is compared case-insensitively, so "telefonafa" is held to the same rate rule.
    if (group == 1 && name.trimmed().compare(u"TelefonAfa", Qt::CaseInsensitive) == 0 &&
        !isVatRate(value.trimmed())) {
        return core::fail(QStringLiteral("A TelefonAfa értéke egy 0 és 100 közötti egész szám (százalék) "
                                         "lehet, például 27."));
    }
    // With an id, the row is updated only if it is still in this group; without one, a new row is
    // inserted. All text is stored trimmed.
    const db::ResultSet r =
        id ? db.SQL(
                 u"UPDATE rendszer SET Azonositonev = ?, Ertek = ?, Leiras = ? WHERE Id = ? AND "
                 u"Csoport = ?",
                 {name.trimmed(), value.trimmed(), description.trimmed(), *id, group})
           : db.SQL(
                 u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (?, ?, ?, ?)",
                 {group, name.trimmed(), value.trimmed(), description.trimmed()});
    if (!r.ok()) {
        return core::fail(QStringLiteral("Hiba:\n") + r.error(), r.error());
    }
    return {};
}

bool deleteParameter(db::Database& db, qint64 id) {
    // Credentials are not reachable from the editor, not even by id.
    const db::ResultSet r =
        db.SQL(u"DELETE FROM rendszer WHERE Id = ? AND Csoport IN (1, 2)", {id});
    return r.ok();
}

QList<Parameter> informationRows(db::Database& db) {
    // Sorted by description rather than by Id, and unlike parameterRows it never seeds missing
    // rows.
    return readRows(
        db.SQL(u"SELECT Id, Csoport, Azonositonev, Ertek, Leiras FROM rendszer WHERE Csoport = 2 "
               u"ORDER BY Leiras"));
}

}  // namespace tarvo::app
