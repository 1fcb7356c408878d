/*
 * Service-location logic behind the location form and the desk's tree. It covers a gate for
 * opening the form, reading one row into a LocationForm, checking and inserting or updating it,
 * and deleting it only when nothing is attached. Saves and deletes run the optional
 * locationsChanged hook only after the database write succeeded, so the tree is rebuilt only for a
 * change that actually happened. Refusals come back as values for the caller to show; the only
 * dialog opened here is the prompter's confirmation in HELYTOROL.
 */
#include "editing/location.h"

#include "db/helpers.h"

namespace tarvo::editing {

std::optional<Refusal> mayOpenLocation(EditingContext& ctx, const LocationForm& prefill) {
    // Any one of the three is enough: a selected subscriber, a non-blank prefill name, or a
    // prefill town id that hasId accepts (neither empty nor "0").
    if (ctx.session.AKTPARTID.isValid() || !prefill.name.trimmed().isEmpty() ||
        hasId(prefill.cityId)) {
        return std::nullopt;
    }
    return Refusal{QStringLiteral("Válaszd ki az ügyfelet!"), kStopTitle};
}

core::Result<LocationForm> readLocation(db::Database& db, const QString& id) {
    const db::ResultSet r = db.SQL(
        u"SELECT p.id, p.provname, p.city_id, p.street_id, p.hsz, p.oszlop, "
        u"c.irsz AS c_irsz, c.name AS c_name, t.name AS t_name "
        u"FROM provlocations p LEFT JOIN cities c ON c.id = p.city_id "
        u"LEFT JOIN streets t ON t.id = p.street_id WHERE p.id = ?",
        {id});
    if (!r.ok()) {
        return core::fail(QStringLiteral("A szolgáltatási hely nem olvasható!"), r.error());
    }
    // lastRec counts the rows returned; below 1 the id matched no location.
    if (r.lastRec() < 1) {
        return core::fail(QStringLiteral("Nincs ilyen szolgáltatási hely: ") + id);
    }
    const db::Row row = r.first();
    LocationForm l;
    l.id = QString::number(row.field(u"id").toInt());
    l.name = row.text(u"provname");
    // A zero id means no reference; it becomes an empty id and an empty town text, so hasId
    // rejects it and validation asks for a pick. The street text is taken as read, empty from the
    // left join.
    const qint64 city = row.field(u"city_id").toInt();
    const qint64 street = row.field(u"street_id").toInt();
    l.cityId = city ? QString::number(city) : QString();
    l.cityText = city ? townText(row.text(u"c_irsz"), row.text(u"c_name")) : QString();
    l.streetId = street ? QString::number(street) : QString();
    l.streetText = row.text(u"t_name");
    l.hsz = row.text(u"hsz");
    l.oszlop = row.text(u"oszlop");
    return l;
}

std::optional<Refusal> validateLocation(const LocationForm& form) {
    // Checks run town, street, house number in that order; only the first failing one is reported.
    if (!hasId(form.cityId)) return Refusal{QStringLiteral("Válassz települést!"), kStopTitle};
    if (!hasId(form.streetId)) return Refusal{QStringLiteral("Válassz utcát!"), QStringLiteral("Hiba")};
    if (form.hsz.trimmed().isEmpty()) return Refusal{QStringLiteral("Töltsd ki a házszámot!"), kStopTitle};
    return std::nullopt;
}

core::Verdict<QString> HELYMENT(EditingContext& ctx, LocationForm& form, bool isNew) {
    if (auto refusal = validateLocation(form)) {
        return std::unexpected(std::move(*refusal));
    }
    const QString subId = ctx.session.AKTPARTID.toString();
    if (subId.isEmpty()) {
        // A location without its subscriber would be lost to the desk.
        return core::refuse(QStringLiteral("Válaszd ki az ügyfelet!"), kStopTitle);
    }
    // The parameter order matches the column lists of both statements; the update appends form.id
    // for its WHERE.
    const db::Params values{form.name, idValue(form.cityId), idValue(form.streetId),
                            isNew ? form.hsz.trimmed() : form.hsz, subId.toLongLong(),
                            form.oszlop};
    if (isNew) {
        const db::ResultSet r = ctx.db.SQL(
            u"INSERT INTO provlocations (provname, city_id, street_id, hsz, sub_id, oszlop) "
            u"VALUES (?, ?, ?, ?, ?, ?)",
            values);
        // An insert id of 0 counts as a failure, so form.id is never set to "0".
        if (!r.ok() || r.insertId() == 0) {
            return std::unexpected(saveFailure(r));
        }
        form.id = QString::number(r.insertId());
    } else {
        db::Params params = values;
        params.append(form.id);
        const db::ResultSet r = ctx.db.SQL(
            u"UPDATE provlocations SET provname = ?, city_id = ?, street_id = ?, hsz = ?, "
            u"sub_id = ?, oszlop = ? WHERE id = ?",
            params);
        if (!r.ok()) {
            return std::unexpected(saveFailure(r));
        }
    }
    if (ctx.locationsChanged) {
        ctx.locationsChanged();
    }
    return core::Outcome<QString>{form.id, {}};
}

core::Result<bool> locationInUse(db::Database& db, const QString& id) {
    const auto r = db.query(
        u"SELECT (SELECT COUNT(*) FROM rates WHERE provlocation_id = ?) + "
        u"(SELECT COUNT(*) FROM phones WHERE provlocation_id = ?)",
        {id, id});
    if (!r) {
        return std::unexpected(r.error());
    }
    // value(1, 1) is the first row's first column, the sum of both counts: 2 rates and 0 phones
    // give 2, so the location is in use.
    return r->value(1, 1).toInt() > 0;
}

core::Verdict<bool> HELYTOROL(EditingContext& ctx, const TreeItem& item) {
    if (item.kind != u"H" || item.id.isEmpty()) {
        return core::refuse(QStringLiteral("Válassszon helyet!"), {}, core::MessageKind::Info);
    }
    const auto inUse = locationInUse(ctx.db, item.id);
    if (!inUse) {
        return core::refuse(inUse.error());
    }
    if (*inUse) {
        return core::refuse(QStringLiteral("Nem törölheti, mert van hozzárendelve szolgáltatás!"),
                            QStringLiteral("Hiba"));
    }
    if (!ctx.prompter.question(QStringLiteral("Biztosan törli a [") + item.text +
                               QStringLiteral("] helyet ?"))) {
        // A declined confirmation gives an empty outcome: not a refusal, but no true value either,
        // and nothing is deleted.
        return core::Outcome<bool>{};
    }
    const db::ResultSet r = ctx.db.SQL(u"DELETE FROM provlocations WHERE id = ?", {item.id});
    if (!r.ok()) {
        return core::refuse(QStringLiteral("Nem sikerült a törlés!\n") + r.error(),
                            QStringLiteral("Hiba"), core::MessageKind::Stop, r.error());
    }
    if (ctx.locationsChanged) {
        ctx.locationsChanged();
    }
    return core::Outcome<bool>{true, {}};
}

Refusal ELOFIZETOTOROL() {
    return Refusal{QStringLiteral("A törlés funkció jelenleg TILTOTT!"), {}, core::MessageKind::Info};
}

}  // namespace tarvo::editing
