#include "editing/location.h"

#include "db/helpers.h"

namespace tarvo::editing {

namespace {

const QString kStopTitle = QStringLiteral("!");

core::Value idValue(const QString& id) {
    return hasId(id) ? core::Value(id.trimmed().toLongLong()) : core::Value(0);
}

}  // namespace

bool mayOpenLocation(EditingContext& ctx, const LocationForm& prefill) {
    if (!ctx.session.AKTPARTID.trimmed().isEmpty() || !prefill.name.trimmed().isEmpty() ||
        hasId(prefill.cityId)) {
        return true;
    }
    ctx.prompter.message(QStringLiteral("Válaszd ki az ügyfelet!"), kStopTitle,
                         core::MessageKind::Stop);
    return false;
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
    if (r.lastRec() < 1) {
        return core::fail(QStringLiteral("Nincs ilyen szolgáltatási hely: ") + id);
    }
    const db::Row row = r.first();
    LocationForm l;
    l.id = QString::number(row.field(u"id").toInt());
    l.name = row.text(u"provname");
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
    if (!hasId(form.cityId)) return Refusal{QStringLiteral("Válassz települést!"), kStopTitle};
    if (!hasId(form.streetId)) return Refusal{QStringLiteral("Válassz utcát!"), QStringLiteral("Hiba")};
    if (form.hsz.trimmed().isEmpty()) return Refusal{QStringLiteral("Töltsd ki a házszámot!"), kStopTitle};
    return std::nullopt;
}

bool HELYMENT(EditingContext& ctx, LocationForm& form, bool isNew) {
    if (const auto refusal = validateLocation(form)) {
        ctx.prompter.message(refusal->text, refusal->title, core::MessageKind::Stop);
        return false;
    }
    const QString subId = ctx.session.AKTPARTID.trimmed();
    if (subId.isEmpty()) {
        // A location without its subscriber would be lost to the desk.
        ctx.prompter.message(QStringLiteral("Válaszd ki az ügyfelet!"), kStopTitle,
                             core::MessageKind::Stop);
        return false;
    }
    const db::Params values{form.name, idValue(form.cityId), idValue(form.streetId),
                            isNew ? form.hsz.trimmed() : form.hsz, subId.toLongLong(),
                            form.oszlop};
    if (isNew) {
        const db::ResultSet r = ctx.db.SQL(
            u"INSERT INTO provlocations (provname, city_id, street_id, hsz, sub_id, oszlop) "
            u"VALUES (?, ?, ?, ?, ?, ?)",
            values);
        if (!r.ok() || r.insertId() == 0) {
            reportSaveFailure(ctx.prompter, r);
            return false;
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
            reportSaveFailure(ctx.prompter, r);
            return false;
        }
    }
    if (ctx.locationsChanged) {
        ctx.locationsChanged();
    }
    return true;
}

TreeItem TreeItem::parse(const QString& argument) {
    const QStringList parts = argument.split(u'\t');
    return TreeItem{parts.value(0).trimmed(), parts.value(1).trimmed(), parts.value(2)};
}

TreeItem TreeItem::fromItemText(const QString& itemText) {
    if (itemText.size() < 3) {
        return {};
    }
    return TreeItem{itemText.left(1), itemText.mid(2, 10).trimmed(), itemText};
}

bool locationInUse(db::Database& db, const QString& id) {
    const db::ResultSet r = db.SQL(
        u"SELECT (SELECT COUNT(*) FROM rates WHERE provlocation_id = ?) + "
        u"(SELECT COUNT(*) FROM phones WHERE provlocation_id = ?)",
        {id, id});
    // An unreadable count keeps the location.
    return !r.ok() || r.value(1, 1).toInt() > 0;
}

bool HELYTOROL(EditingContext& ctx, const TreeItem& item) {
    if (item.kind != u"H" || item.id.isEmpty()) {
        ctx.prompter.message(QStringLiteral("Válassszon helyet!"));
        return false;
    }
    if (locationInUse(ctx.db, item.id)) {
        ctx.prompter.message(QStringLiteral("Nem törölheti, mert van hozzárendelve szolgáltatás!"),
                             QStringLiteral("Hiba"), core::MessageKind::Stop);
        return false;
    }
    if (!ctx.prompter.question(QStringLiteral("Biztosan törli a [") + item.text +
                               QStringLiteral("] helyet ?"))) {
        return false;
    }
    const db::ResultSet r = ctx.db.SQL(u"DELETE FROM provlocations WHERE id = ?", {item.id});
    if (!r.ok()) {
        ctx.prompter.message(QStringLiteral("Nem sikerült a törlés!\n") + r.error(),
                             QStringLiteral("Hiba"), core::MessageKind::Stop);
        return false;
    }
    if (ctx.locationsChanged) {
        ctx.locationsChanged();
    }
    return true;
}

void ELOFIZETOTOROL(EditingContext& ctx) {
    ctx.prompter.message(QStringLiteral("A törlés funkció jelenleg TILTOTT!"));
}

}  // namespace tarvo::editing
