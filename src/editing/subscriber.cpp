/*
 * Subscriber editing logic without widgets: reading a subscriber row into a SubscriberForm,
 * checking the form, turning it into column assignments and saving it, plus small conversions
 * shared with the location code (hasId, idValue, townText, saveFailure). PARTMENT is the save
 * path: validate, build the values, look up other holders of the same account, insert or update,
 * then set AKTPARTID, create a new subscriber's folder, run the optional hooks and collect
 * warnings. The form carries ids as text; hasId treats empty and "0" as no pick, and idValue
 * writes those as 0. A refusal before or during the write leaves the session unchanged.
 */
#include "editing/subscriber.h"

#include "core/codes.h"

#include "app/rights.h"
#include "db/helpers.h"

#include <QDir>

namespace tarvo::editing {

core::Refusal saveFailure(const db::ResultSet& result) {
    // The server's error goes both into the shown text and into the refusal's last field.
    return core::Refusal{QStringLiteral("Nem sikerült a mentés!\n") + result.error(),
                         QStringLiteral("Hiba"), core::MessageKind::Stop, result.error()};
}

bool hasId(const QString& id) {
    const QString t = id.trimmed();
    // Whitespace is ignored, so " 0 " counts as no id, as does an empty string.
    return !t.isEmpty() && t != u"0";
}

core::Value idValue(const QString& id) {
    // Example: " 42 " gives 42; "" or "0" give 0, the value stored for no reference.
    return hasId(id) ? core::Value(id.trimmed().toLongLong()) : core::Value(0);
}

QString townText(const QString& postcode, const QString& name) {
    return postcode + u' ' + name;
}

SubscriberForm newSubscriberForm(const app::Session& session) {
    // billingCycle and fizStatus get fixed starting values; the three modes take the first entry
    // of each session list, or empty text when that list is empty.
    SubscriberForm form;
    form.billingCycle = QStringLiteral("Havi");
    form.tipus = session.TIPUSTOMB.value(0);
    form.fizmod = session.FIZMODTOMB.value(0);
    form.korlevel = session.KORLEVELMODOK.value(0);
    form.fizStatus = QStringLiteral("1");
    return form;
}

core::Result<LoadedSubscriber> readSubscriber(db::Database& db, const QString& id) {
    // Left joins: a subscriber whose town or street row is gone still opens
    // with what it has, instead of as an empty form that would overwrite it.
    const db::ResultSet r = db.SQL(
        u"SELECT s.*, c.irsz AS c_irsz, c.name AS c_name, c.delivery AS c_delivery, "
        u"t.name AS t_name, b.Name AS b_name "
        u"FROM subs s LEFT JOIN cities c ON c.id = s.city_id "
        u"LEFT JOIN streets t ON t.id = s.street_id "
        u"LEFT JOIN banks b ON b.Id + 1 = s.bank_id WHERE s.id = ?",
        {id});
    if (!r.ok()) {
        return core::fail(QStringLiteral("Az ügyfél adatai nem olvashatók!"), r.error());
    }
    if (r.lastRec() < 1) {
        return core::fail(QStringLiteral("Nincs ilyen ügyfél: ") + id);
    }
    const db::Row row = r.first();
    LoadedSubscriber loaded;
    SubscriberForm& f = loaded.form;
    const auto num = [&](QStringView name) {
        // Id columns read as 0 turn into empty text, so hasId later treats a missing reference as
        // unpicked.
        const qint64 v = row.field(name).toInt();
        return v == 0 ? QString() : QString::number(v);
    };
    f.id = QString::number(row.field(u"id").toInt());
    f.billingCycle = row.text(u"billing_cycle");
    f.name = row.text(u"name");
    f.name2 = row.text(u"name2");
    f.cityId = num(u"city_id");
    // The town text is built only when there is a town id, so a zero city never shows a lone
    // space.
    f.cityText = f.cityId.isEmpty() ? QString() : townText(row.text(u"c_irsz"), row.text(u"c_name"));
    f.kerulet = row.text(u"kerulet");
    f.streetId = num(u"street_id");
    f.streetText = row.text(u"t_name");
    f.hazszam = row.text(u"hazszam");
    f.epulet = row.text(u"epulet");
    f.lepcsohaz = row.text(u"lepcsohaz");
    f.szint = row.text(u"szint");
    f.ajto = row.text(u"ajto");
    f.hrsz = row.text(u"hrsz");
    f.tipus = row.text(u"tipus");
    f.fizmod = row.text(u"fizmod");
    f.kezbesites = row.text(u"szla_kezbesites");
    f.korlevel = row.text(u"circular_letter");
    f.anyanev = row.text(u"anyanev");
    f.szulhely = row.text(u"szulhely");
    f.szulido = row.field(u"szulido").toDate();
    f.szigszam = row.text(u"szigszam");
    f.adoszam = row.text(u"adoszam");
    f.cegszam = row.text(u"cegszam");
    f.email = row.text(u"email");
    f.bankszla = row.text(u"bankszla");
    // bank_id holds the bank's id plus one, as the direct-debit files do.
    const qint64 storedBank = row.field(u"bank_id").toInt();
    // Example: stored 6 gives bank id 5; stored 0 or 1 gives no bank, which PARTMENT writes back
    // as 0.
    f.bankId = storedBank > 1 ? QString::number(storedBank - 1) : QString();
    f.bankText = row.text(u"b_name");
    f.nyito = row.field(u"nyitoft").toMoney();
    f.szerzdat = row.field(u"szerzdat").toDate();
    f.fizStatus = QString::number(row.field(u"fiz_status").toInt());
    f.tel = row.text(u"tel");
    // c_delivery is the town's typical delivery mode, shown beside the delivery field by the
    // window.
    loaded.typicalDelivery = row.text(u"c_delivery");
    return loaded;
}

core::Result<QString> typicalDelivery(db::Database& db, const QString& cityId) {
    if (!hasId(cityId)) {
        // With no town picked, the mode is empty and no query runs.
        return QString();
    }
    const auto r = db.query(u"SELECT delivery FROM cities WHERE id = ?", {idValue(cityId)});
    if (!r) {
        return std::unexpected(r.error());
    }
    return r->lastRec() > 0 ? r->first().text(u"delivery") : QString();
}

QString typicalDeliveryLabel(const QString& delivery) {
    return QStringLiteral("Jellemzo: ") + delivery;
}

QString composeHsz(const SubscriberForm& form) {
    // Example: house number 12, building A, staircase 2, floor 3, door 7, no hrsz gives "12 A/2
    // 3/7"; empty parts add neither separator nor text.
    QString out = form.hazszam.trimmed();
    const std::pair<QChar, QString> parts[] = {
        {u' ', form.epulet}, {u'/', form.lepcsohaz}, {u' ', form.szint},
        {u'/', form.ajto},   {u' ', form.hrsz},
    };
    for (const auto& [separator, part] : parts) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) {
            out += separator + t;
        }
    }
    return out;
}

std::optional<QString> tipus2For(const QString& tipus) {
    const QString t = tipus.trimmed();
    // The type is compared after trimming and exactly, upper case included; other types yield
    // nothing, and PARTMENT then leaves tipus2 out of the write.
    if (t == u"MAGÁNSZEMÉLY") {
        return QStringLiteral("lakossági");
    }
    if (t == u"CÉG" || t == u"INTÉZMÉNY") {
        return QStringLiteral("nem lakossági");
    }
    return std::nullopt;
}

std::optional<Refusal> validateSubscriber(const SubscriberForm& f) {
    const auto refuse = [](const char* text) {
        return Refusal{QString::fromUtf8(text), kStopTitle};
    };
    // The order of these checks is the order the clerk is told about them; only the first failure
    // is returned.
    if (f.name.trimmed().isEmpty()) return refuse("Töltsd ki a nevet!");
    if (!hasId(f.cityId)) return refuse("Válassz települést!");
    if (!hasId(f.streetId)) return refuse("Válassz utcát!");
    if (f.hazszam.trimmed().isEmpty()) return refuse("Töltsd ki a házszámot!");
    if (f.kezbesites.trimmed().isEmpty()) return refuse("Töltsd ki a kézbesítés módját!");
    if (f.korlevel.trimmed().isEmpty()) return refuse("Válassz körlevél módot!");
    const QString account = f.bankszla.trimmed();
    // With BANK payment both a picked bank and an account number are needed; other payment modes
    // may leave them empty.
    if (f.fizmod.trimmed() == u"BANK" && (!hasId(f.bankId) || account.isEmpty())) {
        return refuse("Nem adtál meg bankot vagy bankszámla számot!");
    }
    // Length is checked on the trimmed text and an empty account passes: 16 or 24 characters pass,
    // 20 is refused.
    if (!account.isEmpty() && account.size() != 16 && account.size() != 24) {
        return refuse("A bankszámlaszám 16 vagy 24 számból állhat! Nem történt mentés!");
    }
    return std::nullopt;
}

core::Result<LocationForm> firstLocationFor(db::Database& db, const SubscriberForm& f) {
    const auto r = db.query(u"SELECT headstation_id FROM cities WHERE id = ?", {idValue(f.cityId)});
    if (!r) {
        return std::unexpected(r.error());
    }
    // A missing town row or a head-station id of 0 or less gives an empty form, not an error.
    if (r->lastRec() < 1 || r->first().field(u"headstation_id").toInt() <= 0) {
        return LocationForm{};
    }
    LocationForm l;
    // The two names are joined by one space and trimmed, so an empty name2 leaves no trailing
    // space.
    l.name = (f.name.trimmed() + u' ' + f.name2.trimmed()).trimmed();
    l.cityId = f.cityId;
    l.cityText = f.cityText;
    l.streetId = f.streetId;
    l.streetText = f.streetText;
    l.hsz = f.hazszam.trimmed();
    QStringList pole;
    // The pole field gets the same parts as composeHsz but joined by single spaces: building A,
    // staircase 2, floor 3, door 7 give "A 2 3 7".
    for (const QString& part : {f.epulet, f.lepcsohaz, f.szint, f.ajto, f.hrsz}) {
        if (!part.trimmed().isEmpty()) pole.append(part.trimmed());
    }
    l.oszlop = pole.join(u' ');
    return l;
}

core::Result<QStringList> sameAccountHolders(db::Database& db, const QString& account,
                                             const QString& id) {
    const auto r =
        db.query(u"SELECT id FROM subs WHERE bankszla = ? AND id <> ? ORDER BY id", {account, id});
    if (!r) {
        return std::unexpected(r.error());
    }
    QStringList ids;
    // Rows and columns are 1-based here: rows 1..lastRec, column 1 being the id.
    for (qsizetype i = 1; i <= r->lastRec(); ++i) {
        ids.append(QString::number(r->value(i, 1).toInt()));
    }
    return ids;
}

std::expected<int, Refusal> subscriberEditLevel(EditingContext& ctx, bool isNew) {
    // Level 3 means no right to the form; any other level opens it, and the window shows its save
    // button only at level 1.
    const int level = app::JOGOSULT(ctx.session, 2, ctx.session.CGEPNEV, nullptr);
    if (level == 3) {
        return std::unexpected(Refusal{QStringLiteral("Önnek nincs jogosultsága, erre a funkcióra!"),
                                       {}, core::MessageKind::Info});
    }
    // Editing an existing subscriber needs one selected; a new one does not.
    if (!isNew && !ctx.session.AKTPARTID.isValid()) {
        return std::unexpected(Refusal{QStringLiteral("Válassz ügyfelet"), kStopTitle});
    }
    return level;
}

core::Verdict<QString> PARTMENT(EditingContext& ctx, SubscriberForm& f, bool isNew,
                                const SubscriberForm& loaded) {
    if (auto refusal = validateSubscriber(f)) {
        return std::unexpected(std::move(*refusal));
    }
    // The email is stored in lower case and also written back into the form the caller keeps.
    f.email = f.email.toLower();
    const QString account = f.bankszla.trimmed();
    db::Assignments values{
        {QStringLiteral("name"), f.name},
        {QStringLiteral("name2"), f.name2},
        {QStringLiteral("city_id"), idValue(f.cityId)},
        {QStringLiteral("kerulet"), f.kerulet},
        {QStringLiteral("street_id"), idValue(f.streetId)},
        {QStringLiteral("hazszam"), f.hazszam},
        {QStringLiteral("epulet"), f.epulet},
        {QStringLiteral("lepcsohaz"), f.lepcsohaz},
        {QStringLiteral("szint"), f.szint},
        {QStringLiteral("ajto"), f.ajto},
        {QStringLiteral("hrsz"), f.hrsz},
        {QStringLiteral("hsz"), composeHsz(f)},
        {QStringLiteral("tipus"), f.tipus},
        {QStringLiteral("fizmod"), f.fizmod},
        {QStringLiteral("anyanev"), f.anyanev},
        {QStringLiteral("szulhely"), f.szulhely},
        // An empty date is the empty date, stored as NULL.
        {QStringLiteral("szulido"), f.szulido.isValid() ? core::Value(f.szulido) : core::Value(QDate())},
        {QStringLiteral("szigszam"), f.szigszam},
        {QStringLiteral("adoszam"), f.adoszam},
        {QStringLiteral("cegszam"), f.cegszam},
        {QStringLiteral("tel"), f.tel},
        {QStringLiteral("email"), f.email},
        {QStringLiteral("bankszla"), account},
        {QStringLiteral("bank_id"), hasId(f.bankId) ? core::Value(f.bankId.trimmed().toLongLong() + 1) : core::Value(0)},
        {QStringLiteral("nyitoft"), f.nyito},
        {QStringLiteral("szerzdat"), f.szerzdat.isValid() ? core::Value(f.szerzdat) : core::Value(QDate())},
        {QStringLiteral("szla_kezbesites"), f.kezbesites},
        {QStringLiteral("circular_letter"), f.korlevel},
        // An empty status keeps the column's own default.
        {QStringLiteral("fiz_status"),
         f.fizStatus.trimmed().isEmpty() ? core::Value(1) : core::Value(f.fizStatus.trimmed())},
        {QStringLiteral("billing_cycle"), f.billingCycle},
    };
    // tipus2 is written only for the known types, so an update with another type keeps the stored
    // tipus2.
    if (const auto t2 = tipus2For(f.tipus)) {
        values.append({QStringLiteral("tipus2"), *t2});
    }
    // Read before the save, so a failed read saves nothing.
    QStringList others;
    // Accounts of 8 characters or fewer are not compared with other subscribers.
    if (account.size() > 8) {
        // A new subscriber has no row yet, so "0" is passed as the id to leave out.
        auto holders = sameAccountHolders(ctx.db, account,
                                          isNew ? QStringLiteral("0") : f.id.trimmed());
        if (!holders) {
            return core::refuse(holders.error());
        }
        others = std::move(*holders);
    }
    QString id;
    if (isNew) {
        // Only an insert sets aktiv, to the New status code; an update keeps the stored status.
        values.append({QStringLiteral("aktiv"), core::codeText(core::SubscriberStatus::New)});
        const db::ResultSet r = db::SQLBE(ctx.db, QStringLiteral("INS"), QStringLiteral("subs"), values);
        // The form stays open; nothing may hang on a wrong id.
        if (!r.ok() || r.insertId() == 0) {
            return std::unexpected(saveFailure(r));
        }
        id = QString::number(r.insertId());
    } else {
        id = f.id.trimmed();
        const db::ResultSet r = db::SQLBE(ctx.db, QStringLiteral("UPD"), QStringLiteral("subs"),
                                          values, QStringLiteral("id = ?"), {id});
        if (!r.ok()) {
            return std::unexpected(saveFailure(r));
        }
    }
    // On both paths the form and the session end up on the saved id, which subscriberSaved then
    // jumps to.
    f.id = id;
    ctx.session.AKTPARTID = core::SubscriberId::fromText(id);

    core::Outcome<QString> outcome{id, {}};
    // The name warning is only for an update whose name differs from what was read; the comparison
    // is untrimmed.
    if (!isNew && f.name != loaded.name) {
        outcome.notices.append(
            {QStringLiteral("Név változás esetén, kérem ellenorizze a szolgáltatási helyhez "
                            "tartozó elofizetoi neve(ke)t!"),
             QStringLiteral("Figyelmeztetés!"), core::MessageKind::Warning});
    }
    if (isNew) {
        // The folder is made only for a new subscriber; its result is not checked and cannot undo
        // the save.
        QDir().mkpath(ctx.folders.subscriberFolder(id.toLongLong()));
    }
    // businessFlag runs for a new subscriber or a changed type, and only when the hook is set.
    if ((isNew || f.tipus != loaded.tipus) && ctx.businessFlag) {
        ctx.businessFlag(core::SubscriberId::fromText(id));
    }
    if (!others.isEmpty()) {
        const QString text =
            QStringLiteral("Ellenőrzés: Ügyfél mentéskor. Az előfizető bankszámlaszámával "
                           "megegyező számlaszámok a következő ügyfeleknél fordulnak elő: ") +
            others.join(QStringLiteral(", ")) + QStringLiteral(". Kérem ellenőrizze, hogy így helyes-e.");
        // The duplicate-account warning is logged in the event log under the subscriber's id and
        // also returned as a notice for the clerk.
        db::ESEMENYNAPLO(ctx.db, QStringLiteral("ElofizetoMent(fg)"), text, id,
                         QStringLiteral("warning"));
        outcome.notices.append({text, {}, core::MessageKind::Warning});
    }
    // subscriberSaved runs last, after the notices are built, so the desk moves to the subscriber
    // whose id is already in AKTPARTID.
    if (ctx.subscriberSaved) {
        ctx.subscriberSaved();
    }
    return outcome;
}

}  // namespace tarvo::editing
