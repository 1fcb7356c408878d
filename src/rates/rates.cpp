/*
 * Saves and deletes a subscriber's rates and keeps the outside services in step. Telephone rates
 * push the location's active numbers to the carrier through SERKOD, and digital-TV rates authorise
 * or deauthorise the location's boxes through ACJOGOSIT and SOAPFUNC. DIJMENT validates a form,
 * reads its product and picks saveNew or saveEdited; DIJTOROL deletes one rate. Reads whose
 * failure must stop a change are made before the write. Failures after the write become notices in
 * the outcome rather than refusals, and successful saves and deletes end by calling ratesChanged
 * when it is set.
 */
#include "rates/rates.h"

#include "core/codes.h"

#include "common/lookups.h"
#include "core/formats.h"
#include "db/helpers.h"

namespace tarvo::rates {

namespace {

const QString kStopTitle = QStringLiteral("!");
const QString kChooseSubscriber = QStringLiteral("Válaszd ki az ügyfelet!");

using Notices = QList<core::Notice>;

// Gives the last day of the given day's month; any day of February in a leap year gives the 29th.
QDate monthEnd(QDate day) {
    return QDate(day.year(), day.month(), day.daysInMonth());
}

// A blank or whitespace-only comment is stored as NULL; anything else is stored trimmed.
core::Value nullableText(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? core::Value() : core::Value(t);
}

// Every event is logged under the session's current subscriber id, with a type such as "error",
// "alert", "default" or "hidden".
void event(RatesContext& ctx, const QString& area, const QString& text, const QString& type) {
    db::ESEMENYNAPLO(ctx.db, area, text, ctx.session.AKTPARTID.toString(), type);
}

// Adds no notice when nothing failed; otherwise one warning lists each failure on its own line
// under the heading.
void tellFailures(Notices& notices, const QString& heading, const QStringList& failures) {
    if (!failures.isEmpty()) {
        notices.append({heading + QStringLiteral("\n") + failures.join(u'\n'), QStringLiteral("Hiba"),
                        core::MessageKind::Warning});
    }
}

// The package list's failure names what could not be read, then the
// server's reason.
core::Refusal packageError(const core::Error& error) {
    return core::Refusal{error.message + QStringLiteral("\n") + error.detail, QStringLiteral("Hiba")};
}

// The modification reason names the logged-in user, prefixed by whether the row was entered or
// changed by hand.
QString modReason(RatesContext& ctx, bool isNew) {
    return (isNew ? QStringLiteral("Kézi felvitel: ") : QStringLiteral("Kézi módosítás: ")) +
           ctx.session.AUSER.userName;
}

const QString kCarrierFailure = QStringLiteral("A NETFONE díjcsomag frissítése nem sikerült:");

// Sends the location's active numbers to the carrier again, so they follow
// the location's telephone package.
void pushNumbers(RatesContext& ctx, const RateProduct& product, const QString& locationId,
                 Notices& notices) {
    // If the phones cannot be read, that is reported as one failure and no number is sent.
    const auto phones = activePhones(ctx.db, locationId);
    if (!phones) {
        tellFailures(notices, kCarrierFailure, {core::refusalOf(phones.error()).text});
        return;
    }
    QStringList failures;
    for (const ActivePhone& phone : *phones) {
        const QString step = QStringLiteral("UPD: ") + phone.number;
        ctx.prompter.showWait(QStringLiteral("NETFONE Frissítés"), step);
        // With LDEV set in the session, each step is only listed as a notice and no request
        // reaches the carrier, yet the number is still logged as updated below.
        if (ctx.session.LDEV) {
            notices.append({step});
        } else if (const auto sent = ctx.carrier.SERKOD(QStringLiteral("UPD"), phone.limit, phone.id);
                   !sent) {
            event(ctx, QStringLiteral("DijCsomag"),
                  QStringLiteral("NETFONE díjcsomag frissítése nem sikerült! Tel: ") + phone.number +
                      QStringLiteral(" Oka: ") + sent.error().message,
                  QStringLiteral("error"));
            // The continue skips the success event, so each number is logged exactly once, either
            // as failed or as updated.
            failures.append(phone.number + QStringLiteral(": ") + sent.error().message);
            continue;
        }
        event(ctx, QStringLiteral("DijCsomag"),
              QStringLiteral("NETFONE díjcsomag frissítve! Tel: ") + phone.number +
                  QStringLiteral(" -> ExtPackage: ") + product.extPackage,
              QStringLiteral("default"));
    }
    // The wait is hidden once, after the loop; with no phones showWait is never called, but
    // hideWait still runs.
    ctx.prompter.hideWait();
    tellFailures(notices, kCarrierFailure, failures);
}

// Authorises the location's digital packages at the conditional-access
// service; a failure is told and raises an alert.
bool authorise(RatesContext& ctx, const QString& locationId, QStringList& failures) {
    // An empty serial asks for the whole location rather than one box; the returned package count
    // is discarded, and only success or failure matters.
    const auto done = ctx.access.ACJOGOSIT(locationId.toLongLong(), QString(), QStringLiteral("force"),
                                           QStringLiteral("Activate"));
    if (!done) {
        event(ctx, QStringLiteral("AcJogosit(Activate)"),
              QStringLiteral("Sikertelen engedélyezés, helykód: ") + locationId +
                  QStringLiteral(" Oka: ") + done.error().message,
              QStringLiteral("alert"));
        failures.append(done.error().message);
    }
    return done.has_value();
}

const QString kDigitalFailure = QStringLiteral("A digitális csomag kezelése a HFC szerveren nem sikerült:");

// An edited digital-TV rate: a rate running on is (re)authorised, an ended
// one deauthorises each box, and only a confirmed deauthorisation marks the
// package ended.
void syncBoxes(RatesContext& ctx, const RateForm& form, const RateProduct& product, QDate today,
               Notices& notices) {
    const QString title = QStringLiteral("Kommunikáció a HFC szerverével...");
    ctx.prompter.showWait(title, title);
    // The joins pair the rate with every node and every smart card or set-top box of its location,
    // so two nodes and three boxes give six rows, ordered by node and then box.
    const QString statement = QStringLiteral(
        "SELECT r.id, r.kezdete, r.lej, n.nodehash, d.serial, pr.ext_package FROM rates r"
        " INNER JOIN products pr ON pr.id = r.product_id"
        " INNER JOIN digit_nodes n ON n.provlocation_id = r.provlocation_id"
        " INNER JOIN digits d ON d.provlocation_id = r.provlocation_id"
        " WHERE r.id = ? AND d.digit_type_id IN (?, ?) ORDER BY n.id, d.id");
    const db::Params params{form.id, core::codeText(core::BoxType::SmartCard),
                            core::codeText(core::BoxType::SetTopBox)};
    if (ctx.log) {
        ctx.log->sqlLog(db::loggableStatement(statement, params));
    }
    const db::ResultSet boxes = ctx.db.SQL(statement, params);
    QStringList failures;
    if (!boxes.ok()) {
        failures.append(boxes.error());
    }
    // Rows are read by 1-based index, matching the row and value accessors used throughout this
    // file.
    for (qsizetype i = 1; i <= boxes.size(); ++i) {
        const db::Row row = boxes.row(i);
        const QString serial = row.text(u"serial");
        // Every row carries the same rate, so lej is equal on all of them. Either the first row
        // authorises the whole location and the loop ends, or every row deauthorises its own box.
        const QDate end = row[u"lej"].toDate();
        const QString dates = QStringLiteral("kezdete:") + core::dateText(row[u"kezdete"].toDate()) +
                              QStringLiteral(", lej:") + core::dateText(end);
        // A rate ending today is still current: its box keeps the package
        // through the day it is paid for.
        if (end >= today) {
            ctx.prompter.showWait(title, QStringLiteral("authorizeNode. Serial: #") + serial);
            if (authorise(ctx, form.locationId, failures)) {
                event(ctx, QStringLiteral("AcJogosit(Activate)"),
                      QStringLiteral("Par:") + form.id + QStringLiteral(", Serial: ") + serial + QStringLiteral(", ") + dates,
                      QStringLiteral("hidden"));
            }
            break;
        }
        ctx.prompter.showWait(title, QStringLiteral("deauthorizeNode. Serial: #") + serial);
        const QString hash = row.text(u"nodehash");
        // Each box is deauthorised for the product's external package, using the node hash and
        // serial from its own row.
        const QString answer = ctx.access.SOAPFUNC(QStringLiteral("deauthorizeNode"), hash, serial,
                                                   product.extPackage);
        const QString tail = QStringLiteral(" | ") + dates;
        if (provisioning::isHfcError(answer)) {
            event(ctx, QStringLiteral("DijMent(") + form.id + QStringLiteral(")"),
                  QStringLiteral("deauthorizeNode - ERROR - Par:") + form.id +
                      QStringLiteral(" SoapFunc Ret.:") + answer + tail,
                  QStringLiteral("alert"));
            failures.append(QStringLiteral("Serial: ") + serial + QStringLiteral(" - ") + answer);
            // A refused box leaves digit_states untouched, so the package stays marked active for
            // the location.
            continue;
        }
        // This ends the package for the whole location and product, dated with the rate's end. It
        // runs again for each confirmed box, with the same effect each time.
        const db::ResultSet ended = ctx.db.SQL(
            u"UPDATE digit_states SET state = '0', end_date = ? WHERE provlocation_id = ? AND product_id = ?",
            {end, form.locationId, form.productId});
        if (!ended.ok()) {
            failures.append(ended.error());
        }
        event(ctx, QStringLiteral("SoapFunc"),
              QStringLiteral("deauthorizeNode - OK - Par:") + form.id + QStringLiteral(" nodehash: ") +
                  hash + QStringLiteral("; acid: ") + product.extPackage +
                  QStringLiteral(" SoapFuncRet: ") + answer + tail,
              QStringLiteral("hidden"));
    }
    ctx.prompter.hideWait();
    tellFailures(notices, kDigitalFailure, failures);
}

// A product counts as digital only if it is in the digital group and has a non-blank external
// package; without a package, no box is touched.
bool isDigital(const RateProduct& product) {
    return product.group == kDigitalGroup && !product.extPackage.trimmed().isEmpty();
}

// The count and the text go into one warning, separated by a CRLF line break.
core::Notice phoneWarning(qsizetype phones, const QString& what) {
    return {QStringLiteral("Aktív telefonok száma: ") + QString::number(phones) +
                QStringLiteral("\r\n") + what,
            QStringLiteral("Figyelem!"), core::MessageKind::Warning};
}

core::Verdict<bool> saveNew(RatesContext& ctx, RateForm& form, const RateProduct& product, QDate today) {
    const QString subId = ctx.session.AKTPARTID.toString();
    // Here the telephone case is decided by the service code itj, while saveEdited decides it by
    // the product group.
    const bool telephone = product.itj == kTelephoneService;
    const QString package = product.extPackage.trimmed();
    if (telephone) {
        const auto read = telephonePackage(ctx.db, form.locationId, today);
        if (!read) {
            return std::unexpected(packageError(read.error()));
        }
        const QStringList& current = *read;
        // Two or more current packages (code #1), or a single one that differs from this product's
        // package (code #1b), are refused before anything is written. No package, or the same
        // single package, passes.
        if (current.size() >= 2 || (current.size() == 1 && current.front() != package)) {
            return core::refuse(kPackageConflict,
                                current.size() >= 2 ? QStringLiteral("Hibakód: #1")
                                                    : QStringLiteral("Hibakód: #1b"));
        }
    }
    // The subscriber's status is read before the row goes in, so a failed
    // read stores nothing.
    const auto status = ctx.db.query(u"SELECT aktiv FROM subs WHERE id = ?", {subId});
    if (!status) {
        return core::refuse(status.error());
    }
    // Only promotion-group products store a loyalty end; every other product stores NULL there.
    const db::ResultSet inserted = ctx.db.SQL(
        u"INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, huseg_lej, lej,"
        u" comment, mod_reason, modified) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NOW())",
        {form.locationId, form.productId, subId, form.quantity, form.ownPrice, form.start,
         product.group == kPromotionGroup ? core::Value(form.loyaltyEnd) : core::Value(),
         form.end, nullableText(form.comment), modReason(ctx, true)});
    // An insert id of 0 counts as a failed save, just like a database error.
    if (!inserted.ok() || inserted.insertId() == 0) {
        return std::unexpected(editing::saveFailure(inserted));
    }
    // The form takes the new id, so a later DIJMENT on the same form goes to saveEdited.
    form.id = QString::number(inserted.insertId());

    core::Outcome<bool> outcome;
    Notices& notices = outcome.notices;
    // The question is asked only when the first status row holds the New code, and the clerk's
    // answer decides. A failed status update only adds a notice; the rate stays saved.
    if (status->size() > 0 &&
        status->value(1, 1).toString() == core::codeText(core::SubscriberStatus::New) &&
        ctx.prompter.question(QStringLiteral("Az előfizető most UJ státuszban van!\r\n"
                                             "Szeretné most átállítani a státuszát Újról -> AKTÍV-ra?"),
                              QStringLiteral("Kérdés"))) {
        const db::ResultSet activated =
            ctx.db.SQL(u"UPDATE subs SET aktiv = ? WHERE id = ?",
                       {core::codeText(core::SubscriberStatus::Active), subId});
        if (!activated.ok()) {
            notices.append(core::asNotice(editing::saveFailure(activated)));
        }
    }

    if (telephone) {
        // The packages are read again after the insert, so that a row stored at the same moment
        // from elsewhere is caught.
        const auto again = telephonePackage(ctx.db, form.locationId, today);
        if (!again) {
            // Stored, but whether the package is single is unknown: the
            // carrier is not told and the form goes on editing the row.
            notices.append(core::asNotice(packageError(again.error())));
            if (ctx.ratesChanged) ctx.ratesChanged();
            return outcome;
        }
        if (again->size() >= 2) {
            // Another workstation stored a different package meanwhile; the
            // carrier is not told until the clerk sorts the packages out.
            notices.append({kPackageConflict, QStringLiteral("Hibakód: #2"), core::MessageKind::Stop});
            event(ctx, QStringLiteral("DijMent"),
                  QStringLiteral("(duplicated netfone package) Nem történt frissítés a netfone felé! "
                                 "Oka: Netfone-os díjcsomag duplikáció! Kérem nézze át a telefon "
                                 "díjtételeket a(z) ID00") +
                      subId +
                      QStringLiteral(" ügyfélnél! Díjcsomag váltáskor kérem futtassa a "
                                     "Deaktiválás/Aktiválás funkciót a szolgáltatási hely összes "
                                     "telefonjához egyesével!"),
                  QStringLiteral("error"));
            if (ctx.ratesChanged) ctx.ratesChanged();
            return outcome;
        }
        // Numbers are pushed only when the new rate has not already ended; an end date of today
        // still counts as current.
        if (form.end >= today) {
            pushNumbers(ctx, product, form.locationId, notices);
        }
    }
    if (isDigital(product)) {
        QStringList failures;
        // The return value is not needed here, because a failure is already in failures and logged
        // by authorise.
        authorise(ctx, form.locationId, failures);
        tellFailures(notices, kDigitalFailure, failures);
    }
    if (ctx.ratesChanged) ctx.ratesChanged();
    outcome.value = true;
    return outcome;
}

core::Verdict<bool> saveEdited(RatesContext& ctx, RateForm& form, const RateProduct& product, QDate today) {
    const auto stored = readRate(ctx.db, form.id);
    if (!stored) {
        return core::refuse(stored.error().message, kStopTitle);
    }
    const QString package = product.extPackage.trimmed();
    const bool telephoneGroup = product.group == kTelephoneGroup;
    bool push = false;
    // Conflicts are checked only for a telephone-group rate whose end moves later and is not in
    // the past, for example a lapsed rate extended to the open end.
    if (telephoneGroup && form.end > stored->end && form.end >= today) {
        const auto read = telephonePackage(ctx.db, form.locationId, today);
        if (!read) {
            return std::unexpected(packageError(read.error()));
        }
        const QStringList& current = *read;
        if (current.size() >= 2) {
            return core::refuse(
                QStringLiteral("NEM MENTHETŐ! Oka: a meglévő telefonos díjcsomagok között több, eltérő "
                               "NETFONE-s díjcsomag is szerepel. Mentés előtt kérem, hogy javítsa "
                               "őket. Javítás után DEAKTIVÁLJA majd AKTIVÁLJA a telefonszámokat!!!"),
                QStringLiteral("#3"));
        }
        if (current.size() == 1 && current.front() != package) {
            return core::refuse(
                QStringLiteral("NEM MENTHETŐ! Oka: a visszadátumozni kívánt telefonos díjtétel "
                               "NETFONE-s id-je nem egyezik meg a már meglévő díjtétel(ek) NETFONE-s "
                               "id-jével! (ext_package)"),
                QStringLiteral("#4"));
        }
        // Numbers are pushed only when no telephone package was current, meaning this rate brings
        // one back; if the same package is already current, the numbers already follow it.
        push = current.isEmpty();
    }
    // The phones warned about after an ended package are read before the
    // change, so a failed read changes nothing.
    QList<ActivePhone> phones;
    // A telephone-group rate saved with an end before today warns about every active phone of its
    // location.
    if (telephoneGroup && form.end < today) {
        auto read = activePhones(ctx.db, form.locationId);
        if (!read) {
            return core::refuse(read.error());
        }
        phones = std::move(*read);
    }
    // huseg_lej is set only for loyalty-service products, and other products keep the stored
    // value. The parameters follow the placeholders: lej, then huseg_lej if present, then comment,
    // mod_reason and id.
    const bool loyalty = product.itj == kLoyaltyService;
    const QString text = QStringLiteral(
        "UPDATE rates SET provlocation_id = ?, product_id = ?, sub_id = ?, db = ?, eft = ?, kezdete = ?,"
        " lej = ?,%1 comment = ?, mod_reason = ?, modified = NOW() WHERE id = ?")
                             .arg(loyalty ? QStringLiteral(" huseg_lej = ?,") : QString());
    db::Params params{form.locationId, form.productId, ctx.session.AKTPARTID.toString(),
                      form.quantity,   form.ownPrice,  form.start,
                      form.end};
    if (loyalty) {
        params.append(form.loyaltyEnd);
    }
    params.append(nullableText(form.comment));
    params.append(modReason(ctx, false));
    params.append(form.id);
    const db::ResultSet updated = ctx.db.SQL(text, params);
    if (!updated.ok()) {
        return std::unexpected(editing::saveFailure(updated));
    }
    core::Outcome<bool> outcome{true, {}};
    // The carrier reads the package from the current rates, so the numbers
    // follow only once the extended rate is stored.
    if (push) {
        pushNumbers(ctx, product, form.locationId, outcome.notices);
    }
    if (!phones.isEmpty()) {
        outcome.notices.append(phoneWarning(
            phones.size(), QStringLiteral("Ön egy telefonos díjcsomagot járatott le! Kérem ügyeljen "
                                          "arra, hogy az aktív telefonszámokhoz tartozzon aktív, "
                                          "érvényes telefon díjcsomag!")));
    }
    if (isDigital(product)) {
        // Box sync runs on every saved digital rate, whether or not its dates changed.
        syncBoxes(ctx, form, product, today, outcome.notices);
    }
    if (ctx.ratesChanged) ctx.ratesChanged();
    return outcome;
}

}  // namespace

core::Result<RateProduct> readRateProduct(db::Database& db, const QString& productId) {
    const db::ResultSet r = db.SQL(
        u"SELECT id, nev, csoport, itj, ext_package FROM products WHERE id = ?", {productId.trimmed()});
    if (!r.ok()) {
        return core::fail(QStringLiteral("A termék nem olvasható!"), r.error());
    }
    if (r.size() < 1) {
        return core::fail(QStringLiteral("Nincs ilyen termék: ") + productId);
    }
    const db::Row row = r.first();
    // itj is trimmed, so comparisons with the service codes ignore padding from the database.
    return RateProduct{row.text(u"id"), row.text(u"nev"), row[u"csoport"].toInt(),
                       row.text(u"itj").trimmed(), row.text(u"ext_package")};
}

// A new form starts today, runs to kOpenEnd and has today as its loyalty end, until
// HUSEGIDOMUTATREJT adjusts it.
RateForm newRateForm(QDate today) {
    RateForm f;
    f.start = today;
    f.end = kOpenEnd;
    f.loyaltyEnd = today;
    return f;
}

// The LEFT JOIN lets a rate whose product row is missing still be read, with its product name and
// group taken from NULL columns.
core::Result<RateForm> readRate(db::Database& db, const QString& id) {
    const db::ResultSet r = db.SQL(
        u"SELECT r.id, r.provlocation_id, r.product_id, r.db, r.eft, r.kezdete, r.lej, r.huseg_lej,"
        u" r.comment, pr.nev, pr.csoport FROM rates r LEFT JOIN products pr ON pr.id = r.product_id"
        u" WHERE r.id = ?",
        {id.trimmed()});
    if (!r.ok()) {
        return core::fail(QStringLiteral("A díjtétel nem olvasható!"), r.error());
    }
    if (r.size() < 1) {
        return core::fail(QStringLiteral("Nincs ilyen díjtétel: ") + id);
    }
    const db::Row row = r.first();
    RateForm f;
    f.id = row.text(u"id");
    f.locationId = row.text(u"provlocation_id");
    f.productId = row.text(u"product_id");
    f.productName = row.text(u"nev");
    f.productGroup = row[u"csoport"].toInt();
    f.quantity = row[u"db"].toInt();
    f.ownPrice = row[u"eft"].toMoney();
    f.start = row[u"kezdete"].toDate();
    f.end = row[u"lej"].toDate();
    f.loyaltyEnd = row[u"huseg_lej"].toDate();
    f.comment = row.text(u"comment");
    return f;
}

// Returns true when the subscriber has an unprocessed campaign of either listed type.
core::Result<bool> campaignPending(db::Database& db, core::SubscriberId subscriberId) {
    return db::SQLKERES(db, QStringLiteral("campaigns"),
                        QStringLiteral("sub_id = ? AND processed = 0 AND korlevel_tipus IN "
                                       "('Altalanos', 'KtvNelkul')"),
                        {subscriberId});
}

// Any refusal here stops the form from opening; the second field of OpeningRefused is set only
// when the location list cannot be gathered.
std::expected<core::Outcome<Opening>, OpeningRefused> openRates(RatesContext& ctx, bool isNew) {
    const QString subId = ctx.session.AKTPARTID.toString();
    if (subId.isEmpty()) {
        return std::unexpected(OpeningRefused{{kChooseSubscriber, kStopTitle}});
    }
    const common::Locations locations = common::HELYFELGYUJT(ctx.db, ctx.session.AKTPARTID);
    if (!locations.ok) {
        return std::unexpected(OpeningRefused{{locations.message(), kStopTitle}, true});
    }
    core::Outcome<Opening> outcome{Opening{locations.ids, locations.labels}, {}};
    // The campaign warning is checked only when a new rate is opened; editing skips it.
    if (isNew) {
        const auto pending = campaignPending(ctx.db, ctx.session.AKTPARTID);
        if (!pending) {
            return std::unexpected(OpeningRefused{{pending.error().message, kStopTitle}});
        }
        if (*pending) {
            outcome.notices.append(
                {kCampaignWarning, QStringLiteral("Figyelem!!!"), core::MessageKind::Warning});
        }
    }
    return outcome;
}

// A loyalty service shows its loyalty field. A new one ends at kLoyaltyOpenEnd with the end
// buttons hidden, and its loyalty end is the month end twelve months ahead, so any day of a month
// gives that month's last day a year later. Other new products end at kOpenEnd, and editing leaves
// the view's defaults.
ProductView HUSEGIDOMUTATREJT(const RateProduct& product, bool isNew, QDate today) {
    ProductView v;
    if (product.itj == kLoyaltyService) {
        v.loyaltyVisible = true;
        if (isNew) {
            v.end = kLoyaltyOpenEnd;
            v.endButtonsVisible = false;
            v.loyaltyEnd = monthEnd(today.addMonths(12));
        }
    } else if (isNew) {
        v.end = kOpenEnd;
    }
    return v;
}

// which == 1 gives the end of next month; any other value gives the end of this month.
QDate LEJDATUMHOVEGE(int which, QDate today) {
    return monthEnd(today.addMonths(which == 1 ? 1 : 0));
}

// Code -1 gives yesterday, 1 and 2 give the month end 12 or 24 months ahead, and 2050 gives
// kLoyaltyOpenEnd; any other code gives no date.
std::optional<QDate> LEJDATUMBEALLIT(int code, QDate today) {
    switch (code) {
        case -1: return today.addDays(-1);
        case 1: return monthEnd(today.addMonths(12));
        case 2: return monthEnd(today.addMonths(24));
        case 2050: return kLoyaltyOpenEnd;
        default: return std::nullopt;
    }
}

// Uses the lowest-id started rate with itj '64.20' whose loyalty end is today or later. A loyalty
// end on the 10th gives a follow-up from the 1st of the next month to the month end a year after
// the loyalty end. No such rate gives an empty optional, not an error.
core::Result<std::optional<LoyaltyFollowUp>> loyaltyFollowUp(db::Database& db,
                                                             core::SubscriberId subscriberId, QDate today) {
    const auto r = db.query(
        u"SELECT r.huseg_lej FROM rates r INNER JOIN products pr ON pr.id = r.product_id"
        u" WHERE r.sub_id = ? AND pr.itj = '64.20' AND r.kezdete <= ? AND r.huseg_lej >= ?"
        u" ORDER BY r.id LIMIT 1",
        {subscriberId, today, today});
    if (!r) {
        return std::unexpected(r.error());
    }
    if (r->size() < 1) {
        return std::optional<LoyaltyFollowUp>{};
    }
    const QDate loyaltyEnd = r->value(1, 1).toDate();
    return std::optional<LoyaltyFollowUp>(
        LoyaltyFollowUp{monthEnd(loyaltyEnd).addDays(1), monthEnd(loyaltyEnd.addMonths(12))});
}

// Returns the distinct trimmed packages of telephone rates current on the day, sorted, leaving out
// packages of two characters or fewer. Callers read none as no package, one as single and two or
// more as a conflict.
core::Result<QStringList> telephonePackage(db::Database& db, const QString& locationId, QDate day) {
    const db::ResultSet r = db.SQL(
        u"SELECT DISTINCT TRIM(pr.ext_package) AS package FROM rates r"
        u" INNER JOIN products pr ON pr.id = r.product_id"
        u" WHERE r.provlocation_id = ? AND pr.itj = '64.20.16' AND r.kezdete <= ? AND r.lej >= ?"
        u" AND CHAR_LENGTH(TRIM(pr.ext_package)) > 2 ORDER BY package",
        {locationId.trimmed(), day, day});
    if (!r.ok()) {
        return core::fail(QStringLiteral("A telefonos díjcsomagok nem olvashatók!"), r.error());
    }
    QStringList out;
    for (qsizetype i = 1; i <= r.size(); ++i) {
        out.append(r.value(i, 1).toString());
    }
    return out;
}


// Only phones with status '1' are returned, in id order; an empty list is a success.
core::Result<QList<ActivePhone>> activePhones(db::Database& db, const QString& locationId) {
    const auto r = db.query(
        u"SELECT id, telszam, ftlimit FROM phones WHERE provlocation_id = ? AND status = '1' ORDER BY id",
        {locationId.trimmed()});
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<ActivePhone> out;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        out.append(ActivePhone{row[u"id"].toInt(), row.text(u"telszam"), row[u"ftlimit"].toMoney()});
    }
    return out;
}

// The checks run in order and the first failure is returned; only a quantity of exactly 0 is
// refused, so negatives pass.
std::optional<core::Refusal> validateRate(const RateForm& form) {
    if (!editing::hasId(form.locationId)) {
        return core::Refusal{QStringLiteral("Válassz szolgáltatási helyet!"), kStopTitle};
    }
    if (!editing::hasId(form.productId)) {
        return core::Refusal{QStringLiteral("Válassz szolgáltatást!"), kStopTitle};
    }
    if (form.quantity == 0) {
        return core::Refusal{QStringLiteral("A mennyiség nem lehet 0!"), kStopTitle};
    }
    return std::nullopt;
}

core::Verdict<bool> DIJMENT(RatesContext& ctx, RateForm& form) {
    if (auto refusal = validateRate(form)) {
        return std::unexpected(std::move(*refusal));
    }
    if (!ctx.session.AKTPARTID.isValid()) {
        return core::refuse(kChooseSubscriber, kStopTitle);
    }
    const auto product = readRateProduct(ctx.db, form.productId);
    if (!product) {
        return core::refuse(product.error().message, kStopTitle);
    }
    // The date is taken once, so every check and push in the save uses the same day.
    const QDate today = ctx.clock.today();
    // An empty form id means the row does not exist yet.
    return form.id.isEmpty() ? saveNew(ctx, form, *product, today)
                             : saveEdited(ctx, form, *product, today);
}

core::Verdict<bool> DIJTOROL(RatesContext& ctx, const editing::TreeItem& item) {
    // Only tree items of kind "C" that carry an id are rates.
    if (item.kind != u"C" || item.id.isEmpty()) {
        return core::refuse(QStringLiteral("Válassszon díjcsomagot!"), {}, core::MessageKind::Info);
    }
    if (!ctx.prompter.question(QStringLiteral("Biztosan törli a [") + item.text +
                               QStringLiteral("] díjtételt ?"))) {
        // A declined confirmation changes nothing and returns an empty outcome.
        return core::Outcome<bool>{};
    }
    const QString area = QStringLiteral("DijTorol(fg)");
    event(ctx, area, item.id + QStringLiteral(" díjkód törlése"), QStringLiteral("hidden"));
    const auto rate = ctx.db.query(
        u"SELECT r.provlocation_id, r.product_id, pr.csoport, pr.itj, pr.ext_package FROM rates r"
        u" LEFT JOIN products pr ON pr.id = r.product_id WHERE r.id = ?",
        {item.id});
    if (!rate) {
        return core::refuse(rate.error());
    }
    if (rate->size() < 1) {
        // A rate that is already gone is logged and the list is refreshed, without deleting
        // anything.
        event(ctx, area,
              QStringLiteral("Sikertelen díjkód törlése. Az SQL 0 sor eredményt hozott... Szólj a "
                             "programozónak!"),
              QStringLiteral("hidden"));
        if (ctx.ratesChanged) ctx.ratesChanged();
        return core::Outcome<bool>{};
    }
    const db::Row row = rate->first();
    const QString locationId = row.text(u"provlocation_id");
    const QString productId = row.text(u"product_id");
    const QString package = row.text(u"ext_package");
    // Here digital is judged by the product group alone, unlike isDigital, which also needs a
    // package.
    const bool digital = row[u"csoport"].toInt() == kDigitalGroup;
    // Everything the steps after the delete need is read first: a failed
    // read stops before anything is changed.
    const auto phones = activePhones(ctx.db, locationId);
    if (!phones) {
        return core::refuse(phones.error());
    }
    QString hash;
    if (digital) {
        const auto node = ctx.db.query(
            u"SELECT nodehash FROM digit_nodes WHERE provlocation_id = ? ORDER BY id DESC LIMIT 1",
            {locationId});
        if (!node) {
            return core::refuse(node.error());
        }
        // The newest node of the location is used; if there is none, an empty hash is still sent
        // below.
        hash = node->size() > 0 ? node->value(1, 1).toString() : QString();
    }

    // The row goes first: a failed delete leaves the boxes authorised with it.
    const db::ResultSet deleted = ctx.db.SQL(u"DELETE FROM rates WHERE id = ?", {item.id});
    if (!deleted.ok()) {
        return core::refuse(QStringLiteral("Nem sikerült a törlés!\n") + deleted.error(),
                            QStringLiteral("Hiba"), core::MessageKind::Stop, deleted.error());
    }

    core::Outcome<bool> outcome{true, {}};
    if (digital) {
        // No device id is passed here, unlike syncBoxes, which sends each box's serial.
        const QString answer =
            ctx.access.SOAPFUNC(QStringLiteral("deauthorizeNode"), hash, QString(), package);
        const QString detail = QStringLiteral("nodehash: ") + hash + QStringLiteral("; acid: ") +
                               package + QStringLiteral(" SoapFuncRet: ") + answer;
        if (provisioning::isHfcError(answer)) {
            event(ctx, QStringLiteral("SoapFunc"),
                  QStringLiteral("deauthorizeNode - ERROR - ") + detail, QStringLiteral("alert"));
            tellFailures(outcome.notices, kDigitalFailure, {answer});
        } else {
            // Unlike syncBoxes, end_date is left as it is; only the state is cleared, for every
            // row of the location and product.
            const db::ResultSet ended = ctx.db.SQL(
                u"UPDATE digit_states SET state = '0' WHERE provlocation_id = ? AND product_id = ?",
                {locationId, productId});
            event(ctx, QStringLiteral("SoapFunc"), QStringLiteral("deauthorizeNode - ") + detail,
                  QStringLiteral("hidden"));
            if (!ended.ok()) {
                tellFailures(outcome.notices, kDigitalFailure, {ended.error()});
            }
        }
    } else {
        // For non-digital rates, the log records that no deauthorisation ran.
        event(ctx, QStringLiteral("SoapFunc"), QStringLiteral("deauthorizeNode - nodehash - NEM FUTOTT LE!!"),
              QStringLiteral("hidden"));
    }

    // The warning counts the phones read before the delete and appears only for a telephone
    // service code with at least one active number.
    if (row.text(u"itj").trimmed() == kTelephoneService && !phones->isEmpty()) {
        outcome.notices.append(phoneWarning(
            phones->size(),
            QStringLiteral("Ön egy telefonos díjcsomagot törölt! Kérem ügyeljen arra, hogy "
                           "az aktív telefonszámokhoz tartozzon aktív, érvényes telefon "
                           "díjcsomag!\r\n-----------\r\nHa a törlés a cél, akkor kérem, "
                           "hogy DEAKTIVÁLJA a telefonszámo(ka)t!")));
    }
    if (ctx.ratesChanged) ctx.ratesChanged();
    return outcome;
}

}  // namespace tarvo::rates
