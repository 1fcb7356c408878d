#pragma once

#include "contracts/template_merge.h"
#include "core/clock.h"
#include "core/data_root.h"
#include "core/prompter.h"
#include "core/result.h"
#include "core/subscriber_id.h"
#include "db/database.h"
#include "db/secondary.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tarvo::contracts {

inline const QString kChooseSubscriber = QStringLiteral("Válaszd ki az ügyfelet!");
inline const QString kChooseLocation = QStringLiteral("Kérem válasszon szolgáltatási helyet!");
inline const QString kChooseLocationInTree =
    QStringLiteral("Kérem válasszon szolgáltatási helyet a fa nézetben!");

// Which contract the desk asks for: for the selected service location
// ("SzolgHely") or for the subscriber as payer ("Fizeto").
enum class Scope { Location, Payer };
std::optional<Scope> scopeOf(const QString& mode);

struct Address {
    QString postalCode, town, street, houseNumber;
    bool isEmpty() const {
        return postalCode.isEmpty() && town.isEmpty() && street.isEmpty() && houseNumber.isEmpty();
    }
};

// "postcode town, street house-number"; empty for no address (a payer's
// contract made without a service location).
QString addressText(const Address& address);
// A service location of the subscriber; an error when it is not the
// subscriber's or could not be read.
core::Result<Address> readLocation(db::Database& db, core::SubscriberId subscriberId,
                                   qint64 locationId);

// A current product of one classification: its customer-facing name and
// list price in whole forints.
struct Product {
    QString name;
    qint64 price = 0;
};

// The entry of the desk's telephone book: the shown form and the dialling
// form ("+3676123456").
struct PhoneEntry {
    QString shown, dialling;
};

// The desk's values a contract is made from, read by readContractData.
struct ContractData {
    core::SubscriberId subscriberId;
    QString name;
    Address payer;     // the subscriber's own address
    Address location;  // the selected service location (empty without one)
    QString motherName, birthPlace;
    QDate birthDate;
    QString idCard, taxNumber, companyNumber, bankAccount;
    QList<PhoneEntry> phoneBook;
    std::optional<Product> cableTv, internet, telephone;
    QStringList phoneNumbers;  // the subscriber's numbers in service, first first
};

// Reads the record of a subscriber and (when locationId is not 0) one of its
// service locations; an error when the subscriber or the location is not
// there or could not be read.
core::Result<ContractData> readContractData(db::Database& db, db::SecondaryDatabase* ticket,
                                            core::SubscriberId subscriberId, qint64 locationId,
                                            QDate today);

// The current promotional fee item of the location or the subscriber.
struct Promotion {
    qint64 rateId = 0;
    QString name;      // the product's name
    QString niceName;  // its customer-facing name
    QDate loyaltyEnd;
};
// The promotional fee items (group 8) running today, by start date and id.
core::Result<QList<Promotion>> currentPromotions(db::Database& db, Scope scope,
                                                 core::SubscriberId subscriberId, qint64 locationId,
                                                 QDate today);
inline const QString kSeveralPromotions = QStringLiteral(
    "Figyelem! Több érvényben lévő AKCIÓ-s csomag is van! Az első alapján generálom a "
    "dokumentumot. Ha "
    "szükséges, akkor kérem javítsa...");
inline const QString kSeveralPromotionsTitle = QStringLiteral("F-I-G-Y-E-L-E-M !!!");

// The preset package description: the promotion's customer-facing name and,
// in brackets, the first current fee item of each of the cable-TV, internet
// and telephone classifications of the same scope, each with a semicolon.
core::Result<QString> packageDescription(db::Database& db, Scope scope,
                                         core::SubscriberId subscriberId, qint64 locationId,
                                         const Promotion& promotion, QDate today);
// The expiry preset after a promotion: the same month a year after the
// loyalty end, on the last day of the loyalty end's month (or the last day
// the month has).
QDate expiryAfterLoyalty(QDate loyaltyEnd);
// The expiry without a promotion: the last day of this month two years on.
QDate defaultExpiry(QDate today);

inline const QString kManyPhoneNumbers = QStringLiteral(
    "Több telefonszám van az ügyfélhez rendelve. Szerződésre csak az adatbáziban lévő elsőt "
    "tettem. "
    "Kérlek ellenőrizt, ha kell, akkor kézzel írja át!");

// What the clerk gave in the contract window; both may be absent.
struct ContractOptions {
    std::optional<QString> packageDescription;
    std::optional<QDate> expiry;
};
// Every placeholder with its value, in the order they are replaced.
Replacements placeholderValues(const ContractData& data, const ContractOptions& options,
                               QDate today);

// The placeholder help of SZERZSUGO.
QString helpText();
inline const QString kHelpTitle = QStringLiteral("Súgó");

// Where a contract made from a template goes: the contracts folder, with the
// 6-digit subscriber id in front of the template's name. A template outside
// the documents folder is refused (the copy must never replace it).
core::Result<QString> contractPath(const core::DataRoot& folders, const QString& templatePath,
                                   core::SubscriberId subscriberId);

// SZERZNYOMTOPEN after the choice of template: reads the subscriber's
// values, copies the template under a temporary name in the contracts folder
// (made when missing), replaces the placeholders and moves the copy into
// place. An existing contract of the same name is replaced only when the
// clerk says so; no value then. Nothing half-merged is ever left behind.
struct MergeRequest {
    core::SubscriberId subscriberId;
    qint64 locationId = 0;
    ContractOptions options;
};
core::Result<std::optional<QString>> makeContract(db::Database& db, db::SecondaryDatabase* ticket,
                                                  const core::DataRoot& folders,
                                                  const QString& templatePath,
                                                  const MergeRequest& request,
                                                  core::Prompter& prompter,
                                                  const core::Clock& clock);

// The template dialog's set-up: title, start folder and filters.
core::PathChoice templateChoice(const core::DataRoot& folders);
inline const QString kWaitText = QStringLiteral(">>>>>>> TÜRELEM! Adatok legyűjtése... <<<<<<<");
inline const QString kNoChoice = QStringLiteral("Nem történt választás");

}  // namespace tarvo::contracts
