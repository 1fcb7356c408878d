#pragma once

#include "core/codes.h"

#include "app/session.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/outcome.h"
#include "core/prompter.h"
#include "core/result.h"
#include "core/text_log.h"
#include "db/database.h"
#include "editing/location.h"
#include "provisioning/services.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarvo::rates {

// An open-ended rate ends on one of these (a loyalty product on the first).
inline const QDate kOpenEnd{2050, 1, 2};
inline const QDate kLoyaltyOpenEnd{2050, 1, 1};

inline const QString kTelephoneService = QStringLiteral("64.20.16");
inline const QString kLoyaltyService = core::service::kLoyalty;
inline constexpr qint64 kTelephoneGroup = 4;
inline constexpr qint64 kPromotionGroup = 8;
inline constexpr qint64 kDigitalGroup = 9;

struct RatesContext {
    app::Session& session;
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    provisioning::PhoneCarrier& carrier;
    provisioning::ConditionalAccess& access;
    // The statement of the box lookup goes to the SQL log; unset, nothing is
    // written.
    core::TextLog* log = nullptr;
    // The location list could not be read: the clerk is logged out.
    std::function<void()> logout;
    // After a save or delete: rebuild the desk's tree.
    std::function<void()> ratesChanged;
};

// What a rate's product decides.
struct RateProduct {
    QString id, name;
    qint64 group = 0;
    QString itj, extPackage;
};
core::Result<RateProduct> readRateProduct(db::Database& db, const QString& productId);

// The rate form as the clerk sees it; id is empty for a new rate.
struct RateForm {
    QString id;
    QString locationId;
    QString productId, productName;
    qint64 quantity = 1;
    core::Money ownPrice;
    QDate start, end, loyaltyEnd;
    QString comment;
    // Of the product, to show or hide the loyalty date.
    qint64 productGroup = 0;
};

// A new rate: one piece at list price from today, open-ended.
RateForm newRateForm(QDate today);
core::Result<RateForm> readRate(db::Database& db, const QString& id);

// DIJFEL's gate and warnings before the form opens: the subscriber's
// locations with the warnings to show first, or why the form may not open.
// A failed location list also logs the clerk out once told.
struct Opening {
    QStringList locationIds, locationLabels;
};
struct OpeningRefused {
    core::Refusal refusal;
    bool logout = false;
};
std::expected<core::Outcome<Opening>, OpeningRefused> openRates(RatesContext& ctx, bool isNew);

inline const QString kCampaignWarning = QStringLiteral(
    "Az előfizető szerepel a kapmánytáblában és szkenneléssel lesznek feldolgozva a tételei.\r\n"
    "Kérem ne rögzítsen szolgáltatási díjtételt illetve csak indokolt esetben.");
// The subscriber waits for the campaign's scanned forms.
core::Result<bool> campaignPending(db::Database& db, core::SubscriberId subscriberId);

// HUSEGIDOMUTATREJT: what a chosen product shows and presets.
struct ProductView {
    bool loyaltyVisible = false;
    // "Tegnap" and "2050.01.01."
    bool endButtonsVisible = true;
    std::optional<QDate> end;
    std::optional<QDate> loyaltyEnd;
};
ProductView HUSEGIDOMUTATREJT(const RateProduct& product, bool isNew, QDate today);

// LEJDATUMHOVEGE: the last day of the current (0) or next (1) month.
QDate LEJDATUMHOVEGE(int which, QDate today);
// LEJDATUMBEALLIT for the codes that need no data: -1 yesterday, 1 and 2 the
// month's last day one or two years ahead, 2050 the first day of 2050.
std::optional<QDate> LEJDATUMBEALLIT(int code, QDate today);
// Code 3: a follow-up of the subscriber's current loyalty rate. start is the
// first day after the month its loyalty ends in, date the last day of that
// month a year later. Nothing when the subscriber has no such rate; an
// error when it could not be read.
struct LoyaltyFollowUp {
    QDate start, date;
};
core::Result<std::optional<LoyaltyFollowUp>> loyaltyFollowUp(db::Database& db,
                                                             core::SubscriberId subscriberId, QDate today);

// The location's telephone package: the distinct carrier packages of the
// telephone rates current on the day. An error when it could not be read, so
// a package check never passes on a failed statement.
core::Result<QStringList> telephonePackage(db::Database& db, const QString& locationId, QDate day);
// The location's active phones; an error when they could not be read.
struct ActivePhone {
    qint64 id = 0;
    QString number;
    core::Money limit;
};
core::Result<QList<ActivePhone>> activePhones(db::Database& db, const QString& locationId);

std::optional<core::Refusal> validateRate(const RateForm& form);

inline const QString kPackageConflict = QStringLiteral(
    "Nem menthető!!! OKA: Eltérő érvényben lévő Netfone-os díjcsomag van beállítva. Kérem "
    "ellenőrizze a meglévő díjcsomagokat. (Díjcsomag váltáshoz járassa le a régi dátumát minimum "
    "a tegnapi nappal és akkor felvehet újat)!");

// DIJMENT: checks, stores and keeps the outside services in step; refused
// when nothing was stored. The value is true when the form may close. A new
// rate's id is put into form.id once it is stored, so the form left open
// edits it from then on. Asks only whether to activate a new subscriber.
core::Verdict<bool> DIJMENT(RatesContext& ctx, RateForm& form);

// DIJTOROL: deletes the package line selected in the desk's tree after the
// clerk confirms; the value is true when the rate was deleted.
core::Verdict<bool> DIJTOROL(RatesContext& ctx, const editing::TreeItem& item);

}  // namespace tarvo::rates
