/*
 * Reads and writes the recovery register kept in recuperations. selectCases builds the shared
 * SELECT that derives the principal, the collected payments and the amount still to collect.
 * listCases appends the filter's conditions and order to it, readCase narrows it to one id, and
 * caseFrom turns each result row into a Case. The status table and the chooser label lists fix
 * combo positions that listCases, saveCase and the window translate back into codes and SQL, so
 * their orders must stay in step. saveCase checks the typed input before a one-statement
 * transaction and rereads the case so the derived amounts are current.
 */
#include "recovery/register.h"

#include "db/transaction.h"

namespace tarvo::recovery {

namespace {

// The principal and the amount to collect are sums of the case's parts;
// the collected amount is what the subscriber paid (live payments) since
// the case was opened.
// The payments are summed once per case in a grouped join (a correlated
// sum read twice per row took half as long again on twelve thousand
// cases); a single case narrows the grouping to itself.
QString selectCases(bool oneCase) {
    // Worked example: egyenleg -20000, akcios_kedvezmeny 5000 and eszkoz_ara 0 give toke 25000.
    // With kezelesi_ktg 3000, kamat 1000 and 4000 paid, behajtandoFT = 25000 + 3000 + 1000 - 4000
    // = 25000. With oneCase the query carries two placeholders, the subquery's x.id first and then
    // the caller's r.id.
    return QStringLiteral(
               "SELECT r.id, r.sub_id, r.datum, r.name, r.irsz, r.city, r.address, r.tel, "
               "r.egyenleg, "
               "r.akcios_kedvezmeny, r.eszkoz_ara, r.kezelesi_ktg, r.kamat, "
               "r.eszkoz_tipusa, r.eszkoz_azonositoja, r.eszkoz_tartozeka, r.status, r.ext_status, "
               "r.ext_details, r.ext_modified, r.megjegyzes, r.tmp, r.deleted, "
               "r.akcios_kedvezmeny + r.eszkoz_ara - r.egyenleg AS toke, "
               "COALESCE(p.paid, 0) AS behajtott_ft, "
               "r.akcios_kedvezmeny + r.eszkoz_ara - r.egyenleg + r.kezelesi_ktg + r.kamat - "
               "COALESCE(p.paid, 0) AS behajtandoFT "
               "FROM recuperations r "
               "LEFT JOIN (SELECT x.id, SUM(i.ft) AS paid FROM recuperations x "
               "JOIN invoices i ON i.sub_id = x.sub_id AND i.jel = 'B' AND i.storno <> 'F' "
               "AND i.datum >= x.datum %1 GROUP BY x.id) p ON p.id = r.id ")
        .arg(oneCase ? QStringLiteral("WHERE x.id = ?") : QString());
}

// Columns are read by name, including the computed aliases toke, behajtott_ft and behajtandoFT, so
// renaming an alias in selectCases breaks this mapping. Any nonzero deleted value counts as
// marked.
Case caseFrom(const db::Row& row) {
    Case c;
    c.id = row[u"id"].toInt();
    c.subId = core::SubscriberId(row[u"sub_id"].toInt());
    c.datum = row[u"datum"].toDate();
    c.name = row.text(u"name");
    c.irsz = row.text(u"irsz");
    c.city = row.text(u"city");
    c.address = row.text(u"address");
    c.tel = row.text(u"tel");
    c.egyenleg = row[u"egyenleg"].toMoney();
    c.akciosKedvezmeny = row[u"akcios_kedvezmeny"].toMoney();
    c.eszkozAra = row[u"eszkoz_ara"].toMoney();
    c.kezelesiKtg = row[u"kezelesi_ktg"].toMoney();
    c.kamat = row[u"kamat"].toMoney();
    c.toke = row[u"toke"].toMoney();
    c.behajtandoFT = row[u"behajtandoFT"].toMoney();
    c.behajtottFt = row[u"behajtott_ft"].toMoney();
    c.eszkozTipusa = row.text(u"eszkoz_tipusa");
    c.eszkozAzonositoja = row.text(u"eszkoz_azonositoja");
    c.eszkozTartozeka = row.text(u"eszkoz_tartozeka");
    c.status = row.text(u"status");
    c.extStatus = row.text(u"ext_status");
    c.extDetails = row.text(u"ext_details");
    c.extModified = row.text(u"ext_modified");
    c.megjegyzes = row.text(u"megjegyzes");
    c.tmp = row.text(u"tmp");
    c.deleted = row[u"deleted"].toInt() != 0;
    return c;
}

// A LIKE pattern that matches the typed text literally.
QString likeLiteral(const QString& text) {
    // Backslash is the default LIKE escape character in MariaDB. For example "50%_" becomes
    // "50\%\_", so the typed percent and underscore match only themselves and the callers' added %
    // stays a wildcard.
    QString out;
    for (const QChar ch : text) {
        if (ch == u'\\' || ch == u'%' || ch == u'_') {
            out += u'\\';
        }
        out += ch;
    }
    return out;
}

}  // namespace

// A function-local static, built once on first use. Its order fixes the Combo_SetStatus positions
// that statusAt and statusIndex map. The stored values are the codes, so reordering changes only
// the chooser, not the data.
const QList<StatusInfo>& statuses() {
    static const QList<StatusInfo> list{
        {QStringLiteral("atadni"), QStringLiteral("Átadni"), true},
        {QStringLiteral("atadva"), QStringLiteral("Átadva"), true},
        {QStringLiteral("behajtva"), QStringLiteral("Behajtva"), false},
        {QStringLiteral("behajthatatlan"), QStringLiteral("Behajthatatlan"), false},
        {QStringLiteral("torolni"), QStringLiteral("Törölni"), false},
        {QStringLiteral("felhivni"), QStringLiteral("Felhívni"), true},
        {QStringLiteral("felhivva"), QStringLiteral("Felhívva"), true},
        {QStringLiteral("levelben_ertesitve"), QStringLiteral("Levélben értesítve"), true},
        {QStringLiteral("levelet_atvette"), QStringLiteral("Levelet átvette"), true},
        {QStringLiteral("levelet_nem_vette_at"), QStringLiteral("Levelet NEM vette át"), true},
        {QStringLiteral("uj"), QStringLiteral("Új"), true},
        {QStringLiteral("egyeb"), QStringLiteral("Egyéb"), false},
    };
    return list;
}

// Labels in statuses() order, so a combo filled from this list has the same indexes that statusAt
// expects.
QStringList setStatusLabels() {
    QStringList out;
    for (const StatusInfo& s : statuses()) {
        out.append(s.label);
    }
    return out;
}

// Position -1 (no selection) or any index past the end gives an empty code, which saveCase
// refuses.
QString statusAt(int index) {
    return index >= 0 && index < statuses().size() ? statuses().at(index).code : QString();
}

// Linear search over the twelve entries; an unknown code yields -1, which leaves the chooser with
// no selection.
int statusIndex(const QString& code) {
    for (qsizetype i = 0; i < statuses().size(); ++i) {
        if (statuses().at(i).code == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A code outside the table is shown as stored rather than blank.
QString statusLabel(const QString& code) {
    const int i = statusIndex(code);
    return i < 0 ? code : statuses().at(i).label;
}

// These positions must match the orders list in listCases: position 4 sorts by the computed
// behajtandoFT alias, position 5 by r.datum.
QStringList orderLabels() {
    return {QStringLiteral("s.ID szerint"), QStringLiteral("Név szerint"),
            QStringLiteral("Cím szerint"),  QStringLiteral("Egyenleg szerint"),
            QStringLiteral("Behajtandó"),   QStringLiteral("Dátum")};
}

// Positions here must match filterCodes and the literal 5 and 8 in listCases. "Levél küldve" at
// position 9 filters on levelben_ertesitve.
QStringList statusFilterLabels() {
    return {QStringLiteral("Összes"),
            QStringLiteral("Átadni"),
            QStringLiteral("Átadva"),
            QStringLiteral("Behajtva"),
            QStringLiteral("Behajthatatlan"),
            QStringLiteral("Törölni"),
            QStringLiteral("Felhívni"),
            QStringLiteral("Felhívva"),
            QStringLiteral("Üres megj+Átad"),
            QStringLiteral("Levél küldve"),
            QStringLiteral("Levelet átvette"),
            QStringLiteral("Levelet NEM vette át"),
            QStringLiteral("Új"),
            QStringLiteral("Egyéb")};
}

// The SQL starts from WHERE 1 = 1 so that each active filter can simply append " AND …".
// Parameters are appended in the same order as their placeholders. The unnarrowed selectCases text
// has none of its own.
core::Result<QList<Case>> listCases(db::Database& db, const CaseFilter& filter) {
    QString sql = selectCases(false) + QStringLiteral("WHERE 1 = 1");
    db::Params params;
    // A blank or whitespace-only id means no id filter. Non-numeric text fails before any query
    // runs, and the message quotes the text as typed.
    if (!filter.subId.trimmed().isEmpty()) {
        const auto id = core::SubscriberId::fromText(filter.subId);
        if (!id) {
            return core::fail(QStringLiteral("Az azonosító csak szám lehet: ") + filter.subId);
        }
        sql += QStringLiteral(" AND r.sub_id = ?");
        params.append(id);
    }
    if (!filter.city.isEmpty()) {
        sql += QStringLiteral(" AND r.city LIKE ?");
        params.append(likeLiteral(filter.city) + u'%');
    }
    // The house number counts only together with a street, and it may occur anywhere in the
    // address. Street "Fő" with number "12" gives the patterns "Fő%" and "%12%", both on
    // r.address.
    if (!filter.street.isEmpty()) {
        sql += QStringLiteral(" AND r.address LIKE ?");
        params.append(likeLiteral(filter.street) + u'%');
        if (!filter.houseNumber.isEmpty()) {
            sql += QStringLiteral(" AND r.address LIKE ?");
            params.append(u'%' + likeLiteral(filter.houseNumber) + u'%');
        }
    }
    // Both flags may be on at once; their conditions are ANDed like the rest.
    if (filter.excludeFinished) {
        sql += QStringLiteral(
            " AND NOT (r.status = 'behajtva' AND r.ext_status = 'Sikeresen lezárva.')");
    }
    if (filter.onlyClosedNotCollected) {
        sql +=
            QStringLiteral(" AND r.status <> 'behajtva' AND r.ext_status = 'Sikeresen lezárva.'");
    }
    if (filter.onlyWithExtStatus) {
        sql += QStringLiteral(" AND r.ext_status <> ''");
    }
    // The status filter's positions: Összes, then the statuses by label,
    // "Törölni" by the deletion mark and "Üres megj+Átad" by the empty note.
    static const QStringList filterCodes{{},
                                         QStringLiteral("atadni"),
                                         QStringLiteral("atadva"),
                                         QStringLiteral("behajtva"),
                                         QStringLiteral("behajthatatlan"),
                                         {},
                                         QStringLiteral("felhivni"),
                                         QStringLiteral("felhivva"),
                                         {},
                                         QStringLiteral("levelben_ertesitve"),
                                         QStringLiteral("levelet_atvette"),
                                         QStringLiteral("levelet_nem_vette_at"),
                                         QStringLiteral("uj"),
                                         QStringLiteral("egyeb")};
    // Position 5 filters by the deletion mark rather than the status code. Position 8 filters on
    // atadni cases whose note is NULL or empty. Position 0 (Összes), the empty placeholders and
    // any out-of-range index add no status condition.
    if (filter.statusFilter == 5) {
        sql += QStringLiteral(" AND r.deleted = 1");
    } else if (filter.statusFilter == 8) {
        sql += QStringLiteral(
            " AND r.status = 'atadni' AND (r.megjegyzes IS NULL OR r.megjegyzes = '')");
    } else if (filter.statusFilter > 0 && filter.statusFilter < filterCodes.size()) {
        sql += QStringLiteral(" AND r.status = ?");
        params.append(filterCodes.at(filter.statusFilter));
    }
    static const QStringList orders{
        QStringLiteral("r.sub_id"),          QStringLiteral("r.name"),
        QStringLiteral("r.city, r.address"), QStringLiteral("r.egyenleg"),
        QStringLiteral("behajtandoFT"),      QStringLiteral("r.datum")};
    // An index outside the list, such as -1 from an empty combo, falls back to r.sub_id. r.id
    // breaks ties so that equal keys keep a fixed order.
    sql += QStringLiteral(" ORDER BY ") + orders.value(filter.order, orders.first()) +
           QStringLiteral(", r.id");
    auto rows = db.query(sql, params);
    if (!rows) {
        return std::unexpected(rows.error());
    }
    QList<Case> out;
    out.reserve(rows->size());
    // The result's rows are indexed from 1 here, so the loop runs from 1 to size inclusive.
    for (qsizetype i = 1; i <= rows->size(); ++i) {
        out.append(caseFrom(rows->row(i)));
    }
    return out;
}

// The id is passed twice, once for each placeholder in the narrowed query. An empty result becomes
// a "not found" failure naming the id.
core::Result<Case> readCase(db::Database& db, qint64 id) {
    auto rows = db.query(selectCases(true) + QStringLiteral("WHERE r.id = ?"), {id, id});
    if (!rows) {
        return std::unexpected(rows.error());
    }
    if (rows->size() == 0) {
        return core::fail(QStringLiteral("A behajtási eset nem található: ") + QString::number(id));
    }
    return caseFrom(rows->first());
}

// Every typed amount and the status are checked before anything is written, so bad input leaves
// the row untouched.
core::Result<Case> saveCase(db::Database& db, qint64 id, const CaseEdit& edit) {
    struct Amount {
        const QString& text;
        const char16_t* label;
        core::Money value;
    };
    // Each entry refers to the edit's text and carries the caption used in the error message. An
    // empty field keeps the default-initialised value.
    Amount amounts[] = {{edit.akciosKedvezmeny, u"Akciós kedv.", {}},
                        {edit.eszkozAra, u"Eszköz ár", {}},
                        {edit.kezelesiKtg, u"Behajtási díj", {}},
                        {edit.kamat, u"Felszólító", {}}};
    for (Amount& a : amounts) {
        if (a.text.trimmed().isEmpty()) {
            continue;
        }
        // The text is parsed trimmed, but the error quotes it exactly as typed.
        const auto parsed = core::Money::parse(a.text.trimmed());
        if (!parsed) {
            return core::fail(QStringLiteral("Hibás összeg a(z) \"%1\" mezőben: %2")
                                  .arg(QString::fromUtf16(a.label), a.text));
        }
        a.value = *parsed;
    }
    // statusAt returns empty for -1, which happens when the case's stored code is not among the
    // twelve, so such a case can't be saved until a status is chosen.
    const QString status = statusAt(edit.statusIndex);
    if (status.isEmpty()) {
        return core::fail(QStringLiteral("Válassza ki az eset státuszát a mentés előtt!"));
    }
    // deleted is written together with the status: 1 only for torolni, so choosing any other
    // status clears an earlier mark.
    auto done = db::withTransaction(db, [&]() -> core::Result<void> {
        auto updated = db.query(
            u"UPDATE recuperations SET akcios_kedvezmeny = ?, eszkoz_ara = ?, kezelesi_ktg = ?, "
            u"kamat = ?, eszkoz_tipusa = ?, eszkoz_azonositoja = ?, eszkoz_tartozeka = ?, "
            u"ext_status = ?, megjegyzes = ?, status = ?, deleted = ? WHERE id = ?",
            {amounts[0].value, amounts[1].value, amounts[2].value, amounts[3].value,
             edit.eszkozTipusa, edit.eszkozAzonositoja, edit.eszkozTartozeka, edit.extStatus,
             edit.megjegyzes, status, status == u"torolni" ? 1 : 0, id});
        if (!updated) {
            return std::unexpected(updated.error());
        }
        return {};
    });
    if (!done) {
        return std::unexpected(done.error());
    }
    // Rereading returns the freshly computed toke, behajtandoFT and behajtottFt rather than values
    // worked out on the client.
    return readCase(db, id);
}

// Removes every marked row in the table, not only the rows the current filter shows. The count is
// the statement's affected rows.
core::Result<qint64> deleteMarked(db::Database& db) {
    auto deleted = db.query(u"DELETE FROM recuperations WHERE deleted = 1");
    if (!deleted) {
        return std::unexpected(deleted.error());
    }
    return static_cast<qint64>(deleted->affectedRows());
}

// Example: extDetails "ABC - 42 - X" is cut at its last " - " to "ABC - 42", which is then
// compared exactly with the name. Text without " - " is compared whole. An empty extDetails never
// counts as differing.
bool agencyNameDiffers(const QString& name, const QString& extDetails) {
    if (extDetails.isEmpty()) {
        return false;
    }
    const qsizetype cut = extDetails.lastIndexOf(QStringLiteral(" - "));
    const QString agencyName = cut < 0 ? extDetails : extDetails.left(cut);
    return agencyName != name;
}

// Gives "#id - name - extDetails city, address    - Tel.:tel", with no separator between
// extDetails and the city other than one blank.
QString customerDetails(const Case& c) {
    return QStringLiteral("#") + c.subId.toString() + QStringLiteral(" - ") + c.name +
           QStringLiteral(" - ") + c.extDetails + u' ' + c.city + QStringLiteral(", ") + c.address +
           QStringLiteral("    - Tel.:") + c.tel;
}

}  // namespace tarvo::recovery
