/*
 * Runs the debtor import. It takes a named lease lock so that two imports can't overlap, passes
 * the wait text to the optional phase callback and runs the P_ft_status procedure. It then checks
 * that the lock outlived that long call and inserts the new cases in one transaction. The report
 * holds the number of rows the insert added.
 */
#include "recovery/import.h"

#include "db/lease_lock.h"
#include "db/transaction.h"

namespace tarvo::recovery {

core::Result<ImportReport> importDebtors(db::Database& db, const QString& userName,
                                         const std::function<void(const QString&)>& phase) {
    // The lock comes before the long procedure. A refused acquire returns its error at once, so
    // neither the procedure nor the insert runs.
    auto lock =
        db::LeaseLock::acquire(db.params(), QString::fromUtf16(kImportLockName),
                               QStringLiteral("Az adósok importálása"), db::currentOwner(userName));
    if (!lock) {
        return std::unexpected(lock.error());
    }
    if (phase) {
        phase(QStringLiteral(
            "FT_STATUS tárolt eljárás futtatása... (több 10 percet is igénybe vehet)"));
    }
    // The procedure runs before, and outside, the transaction that wraps the insert.
    if (auto refreshed = db.query(u"CALL P_ft_status()"); !refreshed) {
        return std::unexpected(refreshed.error());
    }
    // The procedure can take tens of minutes. If the lease lapsed in that time, the import stops
    // instead of inserting without holding the lock.
    if ((*lock)->lost()) {
        return core::fail(QStringLiteral("Az importálás zárolása elveszett, az import leállt."));
    }
    // ROW_NUMBER picks each subscriber's latest case, with n = 1 for the highest datum and then
    // the highest id. A subscriber with no case, or whose latest status is behajtva or unlisted,
    // gets a new row. tmp records that latest status, or NULL when there is none. The created
    // count is the insert's affected rows.
    return db::withTransaction<ImportReport>(db, [&]() -> core::Result<ImportReport> {
        // The street name and the house number stand together without a
        // blank, as the agency's lists have always had them.
        auto inserted = db.query(
            u"INSERT INTO recuperations (sub_id, datum, name, irsz, city, address, tel, egyenleg, "
            u"status, akcios_kedvezmeny, tmp) "
            u"SELECT s.id, CURDATE(), s.name, COALESCE(c.irsz, ''), COALESCE(c.name, ''), "
            u"CONCAT(COALESCE(st.name, ''), s.hsz), s.tel, F_egyenleg(s.id), 'uj', "
            u"F_akcio_igenybevett_kedvezmeny(s.id), l.status "
            u"FROM subs s "
            u"LEFT JOIN cities c ON c.id = s.city_id "
            u"LEFT JOIN streets st ON st.id = s.street_id "
            u"LEFT JOIN (SELECT sub_id, status, ROW_NUMBER() OVER (PARTITION BY sub_id "
            u"ORDER BY datum DESC, id DESC) AS n FROM recuperations) l "
            u"ON l.sub_id = s.id AND l.n = 1 "
            u"WHERE s.aktiv <> 'A' AND COALESCE(s.ft_status, '') NOT IN ('nem tartozik', "
            u"'tulfizet') "
            u"AND (l.status IS NULL OR l.status NOT IN ('uj', 'behajthatatlan', 'atadni', "
            u"'atadva', "
            u"'felhivni', 'torolni', 'felhivva', 'levelben_ertesitve', 'levelet_atvette', "
            u"'levelet_nem_vette_at', 'egyeb')) "
            u"ORDER BY s.id");
        if (!inserted) {
            return std::unexpected(inserted.error());
        }
        return ImportReport{static_cast<qint64>(inserted->affectedRows())};
    });
}

}  // namespace tarvo::recovery
