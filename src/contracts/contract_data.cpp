/*
 * Gathers a subscriber's contract data from the database and turns it into a filled-in contract
 * document. readContractData collects the subscriber row, an optional service location, the phone
 * book, the current products and the listed phone numbers. placeholderValues turns that data into
 * bracketed placeholder texts. makeContract checks where the template lies, reads the data under a
 * wait window, then copies and merges the template into the contracts folder under a temporary
 * name before renaming it. Promotions, package descriptions and expiry dates come from separate
 * helpers, and the last two can be passed in through ContractOptions.
 */
#include "contracts/contract_data.h"

#include "core/formats.h"
#include "desk/pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>

namespace tarvo::contracts {
namespace {

// The classifications of the contract's three services.
const QString kCableTv = QStringLiteral("64.20.30");
const QString kInternet = QStringLiteral("64.20.18");
const QString kTelephone = QStringLiteral("64.20.16");

core::Error readError(const core::Error& e) {
    // Keeps the detail and code and only prefixes the message, so every database failure in this
    // file reads the same way.
    return core::Error{QStringLiteral("SQL hiba: ") + e.message, e.detail, e.code};
}

QString dateWithDot(QDate d) {
    // An invalid date gives an empty text rather than a lone dot.
    return d.isValid() ? core::dateText(d) + u'.' : QString();
}

QDate lastOfMonth(QDate d) {
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// The scope's condition on rates: the location's fee items or the subscriber's.
QStringView scopeCondition(Scope scope) {
    // The condition and scopeValue must agree. The condition adds one placeholder, and the scope
    // id bound from scopeValue fills it.
    return scope == Scope::Location ? u" AND rates.provlocation_id = ?" : u" AND rates.sub_id = ?";
}

core::Value scopeValue(Scope scope, core::SubscriberId subscriberId, qint64 locationId) {
    return scope == Scope::Location ? core::Value(locationId) : core::Value(subscriberId);
}

// The first current fee item of each classification, by the fee item's id.
core::Result<QHash<QString, Product>> currentProducts(db::Database& db, QStringView condition,
                                                      const core::Value& scopeId, QDate today) {
    // condition is appended last, so the bind list is today for rates.lej and then the scope id,
    // matching the placeholder order.
    const QString statement =
        QStringLiteral(
            "SELECT products.itj, products.nice_name, products.ft FROM rates"
            " INNER JOIN products ON products.id = rates.product_id"
            " WHERE rates.lej >= ? AND products.csoport IN (1, 2, 4, 8)"
            " AND products.itj IN ('64.20', '64.20.30', '64.20.18', '64.20.16')") +
        condition.toString() + QStringLiteral(" ORDER BY rates.id");
    const auto r = db.query(statement, {today, scopeId});
    if (!r) {
        return std::unexpected(readError(r.error()));
    }
    QHash<QString, Product> first;
    // Rows are 1-based in this database API. Ordering by rates.id makes the first fee item of each
    // trimmed classification win, and later duplicates are skipped.
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        const QString itj = row.text(u"itj").trimmed();
        if (!first.contains(itj)) {
            // The price is stored already rounded to whole forints.
            first.insert(itj,
                         Product{row.text(u"nice_name"), row[u"ft"].toMoney().roundedForint()});
        }
    }
    return first;
}

}  // namespace

QString addressText(const Address& a) {
    if (a.isEmpty()) {
        return {};
    }
    // Gives "postal code town, street house number". An empty address gives an empty text rather
    // than a lone comma.
    return a.postalCode + u' ' + a.town + QStringLiteral(", ") + a.street + u' ' + a.houseNumber;
}

core::Result<Address> readLocation(db::Database& db, core::SubscriberId subscriberId,
                                   qint64 locationId) {
    // Both ids are bound, so a location belonging to another subscriber reads as not found. The
    // LEFT JOINs keep the location row even when no city or street row matches.
    const auto loc = db.query(
        u"SELECT cities.irsz, cities.name AS town, streets.name AS street, provlocations.hsz"
        u" FROM provlocations LEFT JOIN cities ON cities.id = provlocations.city_id"
        u" LEFT JOIN streets ON streets.id = provlocations.street_id"
        u" WHERE provlocations.id = ? AND provlocations.sub_id = ?",
        {locationId, subscriberId});
    if (!loc) {
        return std::unexpected(readError(loc.error()));
    }
    if (loc->size() == 0) {
        // No row gives the choose-location error, with the id as detail.
        return core::fail(kChooseLocation, QString::number(locationId));
    }
    const db::Row l = loc->first();
    return Address{l.text(u"irsz"), l.text(u"town"), l.text(u"street"), l.text(u"hsz")};
}

std::optional<Scope> scopeOf(const QString& mode) {
    // Only the exact, case-sensitive mode texts match; anything else has no scope.
    if (mode == u"SzolgHely") {
        return Scope::Location;
    }
    if (mode == u"Fizeto") {
        return Scope::Payer;
    }
    return std::nullopt;
}

core::Result<ContractData> readContractData(db::Database& db, db::SecondaryDatabase* ticket,
                                            core::SubscriberId subscriberId, qint64 locationId,
                                            QDate today) {
    // The subscriber's own city and street columns are aliased so they do not collide with the
    // columns of subs.
    const auto sub = db.query(
        u"SELECT subs.*, cities.irsz AS c_irsz, cities.name AS c_name, streets.name AS s_name FROM "
        u"subs"
        u" LEFT JOIN cities ON cities.id = subs.city_id LEFT JOIN streets ON streets.id = "
        u"subs.street_id"
        u" WHERE subs.id = ?",
        {subscriberId});
    if (!sub) {
        return std::unexpected(readError(sub.error()));
    }
    if (sub->size() == 0) {
        // An unknown subscriber gives the choose-subscriber error instead of an empty contract.
        return core::fail(kChooseSubscriber, subscriberId.toString());
    }
    const db::Row row = sub->first();
    ContractData d;
    d.subscriberId = subscriberId;
    d.name = row.text(u"name").trimmed();
    d.payer = {row.text(u"c_irsz"), row.text(u"c_name"), row.text(u"s_name"), row.text(u"hsz")};
    d.motherName = row.text(u"anyanev");
    d.birthPlace = row.text(u"szulhely");
    d.birthDate = row[u"szulido"].toDate();
    d.idCard = row.text(u"szigszam");
    d.taxNumber = row.text(u"adoszam");
    d.companyNumber = row.text(u"cegszam");
    d.bankAccount = row.text(u"bankszla");

    // A locationId of 0 means no location, and d.location then stays a default Address. Any
    // failing step below aborts the whole result.
    if (locationId != 0) {
        const auto location = readLocation(db, subscriberId, locationId);
        if (!location) {
            return std::unexpected(location.error());
        }
        d.location = *location;
    }

    // ticket is passed through as given, null included.
    const auto book = desk::phoneBook(db, ticket, subscriberId);
    if (!book) {
        return std::unexpected(book.error());
    }
    for (const desk::PhoneBookRow& p : *book) {
        // Display texts are trimmed, while the full dialling text is kept as it is.
        d.phoneBook.append(PhoneEntry{p.shown.trimmed(), p.full});
    }

    // Products are always read by subscriber here, whatever scope the promotion helpers use.
    const auto products =
        currentProducts(db, u" AND rates.sub_id = ?", core::Value(subscriberId), today);
    if (!products) {
        return std::unexpected(products.error());
    }
    // A service without a current fee item leaves its optional empty, and placeholderValues then
    // fills it with X characters.
    if (products->contains(kCableTv)) {
        d.cableTv = products->value(kCableTv);
    }
    if (products->contains(kInternet)) {
        d.internet = products->value(kInternet);
    }
    if (products->contains(kTelephone)) {
        d.telephone = products->value(kTelephone);
    }

    // Only phones with status '1' are read, lowest id first; placeholderValues uses the first one.
    const auto phones =
        db.query(u"SELECT telszam FROM phones WHERE sub_id = ? AND status = '1' ORDER BY id",
                 {subscriberId});
    if (!phones) {
        return std::unexpected(readError(phones.error()));
    }
    for (qsizetype i = 1; i <= phones->size(); ++i) {
        d.phoneNumbers.append(phones->row(i).text(u"telszam"));
    }
    return d;
}

core::Result<QList<Promotion>> currentPromotions(db::Database& db, Scope scope,
                                                 core::SubscriberId subscriberId, qint64 locationId,
                                                 QDate today) {
    // Promotions are group 8 fee items running today: started on or before today and expiring on
    // or after it. today is bound twice and then the scope id, in placeholder order, and rows come
    // by start date, then id.
    const QString statement =
        QStringLiteral(
            "SELECT rates.id, products.nev, products.nice_name, rates.huseg_lej FROM rates"
            " INNER JOIN products ON products.id = rates.product_id"
            " WHERE products.csoport = 8 AND rates.kezdete <= ? AND rates.lej >= ?") +
        scopeCondition(scope).toString() + QStringLiteral(" ORDER BY rates.kezdete, rates.id");
    const auto r = db.query(statement, {today, today, scopeValue(scope, subscriberId, locationId)});
    if (!r) {
        return std::unexpected(readError(r.error()));
    }
    QList<Promotion> list;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        list.append(Promotion{row[u"id"].toInt(), row.text(u"nev"), row.text(u"nice_name"),
                              row[u"huseg_lej"].toDate()});
    }
    return list;
}

core::Result<QString> packageDescription(db::Database& db, Scope scope,
                                         core::SubscriberId subscriberId, qint64 locationId,
                                         const Promotion& promotion, QDate today) {
    const auto products = currentProducts(db, scopeCondition(scope),
                                          scopeValue(scope, subscriberId, locationId), today);
    if (!products) {
        return std::unexpected(products.error());
    }
    QString inner;
    // Names follow the fixed order cable TV, internet, telephone, each closed by ';'. A promotion
    // "P" with cable "A" and internet "B" gives "P (A;B;)".
    for (const QString& itj : {kCableTv, kInternet, kTelephone}) {
        if (products->contains(itj)) {
            inner += products->value(itj).name + u';';
        }
    }
    return promotion.niceName + QStringLiteral(" (") + inner + u')';
}

QDate expiryAfterLoyalty(QDate loyaltyEnd) {
    // day is the length of the loyalty end's month, not its day, so the result is the last day of
    // the same month one year later. std::min clamps February: day 29 in a leap year becomes 28
    // the next year.
    const int day = loyaltyEnd.daysInMonth();
    const QDate month(loyaltyEnd.year() + 1, loyaltyEnd.month(), 1);
    return QDate(month.year(), month.month(), std::min(day, month.daysInMonth()));
}

QDate defaultExpiry(QDate today) {
    // The last day of the month two years after today's month.
    return lastOfMonth(QDate(today.year() + 2, today.month(), 1));
}

Replacements placeholderValues(const ContractData& d, const ContractOptions& options, QDate today) {
    const QString birth = dateWithDot(d.birthDate);
    QString phones;
    for (const PhoneEntry& p : d.phoneBook) {
        // Numbers starting with +36 appear in their display form and others in full dialling form.
        // Each entry, the last included, ends in "; ".
        phones += (p.dialling.startsWith(u"+36") ? p.shown : p.dialling) + QStringLiteral("; ");
    }
    // Missing services are filled with 24 X characters for the name and 5 for the price.
    const QString noName(24, u'X');
    const QString noPrice(5, u'X');
    const auto name = [&](const std::optional<Product>& p) {
        return p ? p->name : noName;
    };
    const auto price = [&](const std::optional<Product>& p) {
        return p ? QString::number(p->price) : noPrice;
    };

    // [SZULHELY_SZULIDO] puts ", " only between a non-empty place and a non-empty date, and
    // [SZCIM] ends in a line feed. [HATARIDO] is 31 days after today, and [HOVEGE] is the last day
    // of the month that contains the day 8 days after today.
    Replacements r{
        {QStringLiteral("[FID]"), d.subscriberId.padded()},
        {QStringLiteral("[FNEV]"), d.name.trimmed()},
        {QStringLiteral("[FIZCIM]"), addressText(d.payer)},
        {QStringLiteral("[FCIM]"), addressText(d.location)},
        {QStringLiteral("[ANEV]"), d.motherName},
        {QStringLiteral("[SZULH]"), d.birthPlace},
        {QStringLiteral("[SZULI]"), birth},
        {QStringLiteral("[SZULHELY_SZULIDO]"),
         d.birthPlace +
             (!d.birthPlace.isEmpty() && !birth.isEmpty() ? QStringLiteral(", ") : QString()) +
             birth},
        {QStringLiteral("[SZIG]"), d.idCard},
        {QStringLiteral("[ADOSZ]"), d.taxNumber},
        {QStringLiteral("[CEGSZ]"), d.companyNumber},
        {QStringLiteral("[FTEL]"), phones},
        {QStringLiteral("[FBANK]"), d.bankAccount},
        {QStringLiteral("[SZCIM]"), d.location.isEmpty() ? QString()
                                                         : d.location.town + QStringLiteral(", ") +
                                                               d.location.street + u' ' +
                                                               d.location.houseNumber + u'\n'},
        {QStringLiteral("[SZDAT]"), core::dateText(today)},
        {QStringLiteral("[FVAROS]"), d.payer.town},
        {QStringLiteral("[FUTCA]"), d.payer.street + u' ' + d.payer.houseNumber},
        {QStringLiteral("[FIRSZAM]"), d.payer.postalCode},
        {QStringLiteral("[HATARIDO]"), dateWithDot(today.addDays(31))},
        {QStringLiteral("[HOVEGE]"), dateWithDot(lastOfMonth(today.addDays(8)))},
    };
    // The two optional entries are appended only when ContractOptions carries them.
    if (options.packageDescription) {
        r.append({QStringLiteral("[MEGLEVO_CSOMAG]"), *options.packageDescription});
    }
    if (options.expiry) {
        r.append({QStringLiteral("[SZERZ_LEJAR]"), dateWithDot(*options.expiry)});
    }
    r.append({QStringLiteral("[KTV_CSOMAG_NEVE]"), name(d.cableTv)});
    r.append({QStringLiteral("[KTV_AR]"), price(d.cableTv)});
    r.append({QStringLiteral("[NET_CSOMAG_NEVE]"), name(d.internet)});
    r.append({QStringLiteral("[NET_AR]"), price(d.internet)});
    r.append({QStringLiteral("[TEL_CSOMAG_NEVE]"), name(d.telephone)});
    r.append({QStringLiteral("[TEL_AR]"), price(d.telephone)});
    // The first listed number is used only when a telephone product exists, and value(0) gives an
    // empty text when no number is listed. Without the product, eight X characters fill the place.
    r.append(
        {QStringLiteral("[TELSZAM]"), d.telephone ? d.phoneNumbers.value(0) : QString(8, u'X')});
    return r;
}

QString helpText() {
    // The lines are joined with CR LF.
    return QStringList{QStringLiteral("A Word Dokumentumban használható változók értékei:"),
                       QStringLiteral("[FID]   = Fogyasztó azonosító (Id)"),
                       QStringLiteral("[FNEV]  = Neve"),
                       QStringLiteral("[FCIM]  = Címe"),
                       QStringLiteral("[ANEV]  = Anyja neve"),
                       QStringLiteral("[SZULH] = Születési helye"),
                       QStringLiteral("[SZULI] = Születési ideje"),
                       QStringLiteral("[SZIG]  = Személyi igazolvány száma"),
                       QStringLiteral("[ADOSZ] = Adószám"),
                       QStringLiteral("[CEGSZ] = Cégjegyzék száma"),
                       QStringLiteral("[FTEL]  = Telefonszám"),
                       QStringLiteral("[FBANK] = Bankszámla száma"),
                       QStringLiteral("[SZCIM] = Fogyasztó szolgáltatási címei"),
                       QStringLiteral("[SZDAT] = Napi dátum")}
        .join(QStringLiteral("\r\n"));
}

core::Result<QString> contractPath(const core::DataRoot& folders, const QString& templatePath,
                                   core::SubscriberId subscriberId) {
    // canonicalFilePath resolves links and is empty for a path that does not exist, so a missing
    // template or a missing Documents folder fails the check below.
    const QFileInfo chosen(templatePath);
    const QString documents = QFileInfo(folders.path(core::Folder::Documents)).canonicalFilePath();
    const QString file = chosen.canonicalFilePath();
    // The added '/' stops a sibling folder whose name merely starts with the Documents path from
    // passing.
    if (documents.isEmpty() || file.isEmpty() || !file.startsWith(documents + u'/')) {
        return core::fail(
            QStringLiteral("A szerződés sablonját a Dokumentumok mappából kell választani: ") +
                QDir::toNativeSeparators(folders.path(core::Folder::Documents)),
            templatePath);
    }
    // The contract is named by the padded subscriber id followed by the template's file name,
    // inside the Contracts folder.
    return QDir(folders.path(core::Folder::Contracts))
        .filePath(subscriberId.padded() + chosen.fileName());
}

core::Result<std::optional<QString>> makeContract(db::Database& db, db::SecondaryDatabase* ticket,
                                                  const core::DataRoot& folders,
                                                  const QString& templatePath,
                                                  const MergeRequest& request,
                                                  core::Prompter& prompter,
                                                  const core::Clock& clock) {
    // The cheap checks come first, so an invalid subscriber, an unknown template kind or a
    // template outside Documents fails before any database read.
    if (!request.subscriberId.isValid()) {
        return core::fail(kChooseSubscriber);
    }
    const auto kind = templateKind(templatePath);
    if (!kind) {
        return std::unexpected(kind.error());
    }
    const auto target = contractPath(folders, templatePath, request.subscriberId);
    if (!target) {
        return std::unexpected(target.error());
    }
    const QString shown = QDir::toNativeSeparators(*target);

    // The wait window stands while the data is collected; the questions and
    // messages after it come without it.
    prompter.showWait(QString(), kWaitText);
    const QDate today = clock.today();
    const auto data = readContractData(db, ticket, request.subscriberId, request.locationId, today);
    // hideWait runs before the error check, so a failed read does not leave the wait window up.
    prompter.hideWait();
    if (!data) {
        return std::unexpected(data.error());
    }
    // More than one number with a telephone product only warns; the first number still goes into
    // the contract.
    if (data->telephone && data->phoneNumbers.size() > 1) {
        prompter.message(kManyPhoneNumbers, QStringLiteral("Figyelem!"),
                         core::MessageKind::Warning);
    }
    const Replacements values = placeholderValues(*data, request.options, today);

    // The Contracts folder is created only after the data read succeeds.
    if (const auto made = folders.ensure(core::Folder::Contracts); !made) {
        return std::unexpected(made.error());
    }
    // An existing contract is overwritten only after confirmation. Declining returns an empty
    // optional, which is not an error.
    if (QFileInfo::exists(*target) &&
        !prompter.question(
            QStringLiteral("Ehhez az ügyfélhez már készült szerződés ebből a sablonból: ") + shown +
                QStringLiteral("\r\nFelülírjam?"),
            QStringLiteral("Figyelem!"))) {
        return std::optional<QString>{};
    }

    // The copy is made and merged under a temporary name next to its place,
    // so a failure never leaves a half-merged contract under the real name.
    const QFileInfo targetInfo(*target);
    // The temporary file sits in the target's folder, so the later rename stays on one file
    // system, and it keeps the template's suffix.
    QTemporaryFile temporary(
        targetInfo.dir().filePath(QStringLiteral(".szerzodes-XXXXXX.") + targetInfo.suffix()));
    QFile source(templatePath);
    if (!temporary.open() || !source.open(QIODevice::ReadOnly)) {
        // Either open may fail, so both error strings are joined into the detail.
        return core::fail(
            QStringLiteral("Nem sikerült a sablont átmásolni a szerződések mappájába: ") + shown,
            temporary.errorString() + u' ' + source.errorString());
    }
    const QByteArray bytes = source.readAll();
    // A read error, a short write or a failed flush all abort, and the QTemporaryFile destructor
    // then deletes the partial copy.
    if (source.error() != QFile::NoError || temporary.write(bytes) != bytes.size() ||
        !temporary.flush()) {
        return core::fail(
            QStringLiteral("Nem sikerült a sablont átmásolni a szerződések mappájába: ") + shown,
            temporary.errorString());
    }
    // The file is closed before merging so that mergeDocument works on the complete file by its
    // name.
    temporary.close();
    if (const auto merged = mergeDocument(temporary.fileName(), *kind, values); !merged) {
        return core::fail(QStringLiteral("Nem sikerült a szerződést elkészíteni: ") + shown,
                          merged.error().message + u' ' + merged.error().detail);
    }
    std::error_code error;
    // std::filesystem::rename replaces an existing target, which the earlier question allowed.
    std::filesystem::rename(
        std::filesystem::path(QFile::encodeName(temporary.fileName()).toStdString()),
        std::filesystem::path(QFile::encodeName(*target).toStdString()), error);
    if (error) {
        return core::fail(QStringLiteral("Nem sikerült a szerződést a helyére írni: ") + shown,
                          QString::fromStdString(error.message()));
    }
    // Auto-removal is switched off only after a successful rename; on every earlier return the
    // destructor removes the temporary copy.
    temporary.setAutoRemove(false);
    return std::optional<QString>(*target);
}

core::PathChoice templateChoice(const core::DataRoot& folders) {
    return core::PathChoice{
        QStringLiteral("Nyitás"),
        folders.path(core::Folder::Documents),
        {},
        {QStringLiteral("Összes fájl (*)"), QStringLiteral("DOC* fájlok (M$) (*.doc*)"),
         QStringLiteral("OD* Fájlok (OpenOffice) (*.od* *.ott)")}};
}

}  // namespace tarvo::contracts
