#pragma once

#include "app/session.h"
#include "core/data_root.h"
#include "core/money.h"
#include "core/outcome.h"
#include "core/prompter.h"
#include "core/result.h"
#include "db/database.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace tarvo::editing {

// What the editors need, and the ways back into the desk and the phone
// provisioning (both optional: an unset hook is skipped).
struct EditingContext {
    app::Session& session;
    db::Database& db;
    core::Prompter& prompter;
    // Where the subscribers' document folders live.
    core::DataRoot folders;
    // After a subscriber save: clear the desk's search and jump to AKTPARTID.
    std::function<void()> subscriberSaved;
    // After a location save or delete: rebuild the desk's tree.
    std::function<void()> locationsChanged;
    // TELCEGES: refresh the business flag of the subscriber's phone numbers.
    std::function<void(core::SubscriberId subscriberId)> businessFlag;
};

// The subscriber form as the clerk sees it. Picked references keep their id
// beside the shown text (the form keeps it in the control's tooltip).
struct SubscriberForm {
    QString id;
    QString billingCycle;
    QString name, name2;
    QString cityId, cityText;
    QString kerulet;
    QString streetId, streetText;
    QString hazszam, epulet, lepcsohaz, szint, ajto, hrsz;
    QString tipus, fizmod, kezbesites, korlevel;
    QString anyanev, szulhely;
    QDate szulido;
    QString szigszam, adoszam, cegszam;
    QString email;
    QString bankszla;
    QString bankId, bankText;
    core::Money nyito;
    QDate szerzdat;
    QString fizStatus;
    QString tel;  // not on the form; written back as loaded
};

// The service-location form.
struct LocationForm {
    QString id;
    QString name;
    QString cityId, cityText;
    QString streetId, streetText;
    QString hsz;
    QString oszlop;
};

// What was read, to tell a changed name or type on save.
struct LoadedSubscriber {
    SubscriberForm form;
    QString typicalDelivery;
};

// A picked id means something only when it is neither empty nor 0.
bool hasId(const QString& id);
// A picked id as a number column's value: no reference is 0.
core::Value idValue(const QString& id);

// The title of the editors' stop messages.
inline const QString kStopTitle = QStringLiteral("!");

// The shown town: postcode, a space, the name.
QString townText(const QString& postcode, const QString& name);

// The new subscriber's form: "Havi", the first type, payment and
// circular-letter modes, no delivery mode yet.
SubscriberForm newSubscriberForm(const app::Session& session);

// A failed write as the clerk is told it (the server's reason below).
core::Refusal saveFailure(const db::ResultSet& result);

// The subscriber with its town, street and bank texts.
core::Result<LoadedSubscriber> readSubscriber(db::Database& db, const QString& id);

// The town's typical delivery mode (empty when the town has none or is
// unknown); an error when it could not be read.
core::Result<QString> typicalDelivery(db::Database& db, const QString& cityId);
// The label beside the delivery mode.
QString typicalDeliveryLabel(const QString& delivery);

// The address tail: house number, " " building, "/" staircase, " " floor,
// "/" door, " " land-registry number, each only when given.
QString composeHsz(const SubscriberForm& form);
// "lakossági" / "nem lakossági" for the known types; nothing otherwise.
std::optional<QString> tipus2For(const QString& tipus);

using core::Refusal;
// The first check the form fails, in the order the clerk is told.
std::optional<Refusal> validateSubscriber(const SubscriberForm& form);

// The first service location a new subscriber gets, prefilled when its town
// is served by a head station; an empty form otherwise, and an error when
// the town could not be read.
core::Result<LocationForm> firstLocationFor(db::Database& db, const SubscriberForm& form);

// PARTMENT: validates, saves and refreshes. isNew inserts; otherwise the row
// of form.id is updated. On success AKTPARTID is the saved id, which is the
// value, with the warnings to show after; refused when nothing was saved (the
// form stays open).
core::Verdict<QString> PARTMENT(EditingContext& ctx, SubscriberForm& form, bool isNew,
                                const SubscriberForm& loaded);

// The subscribers (other than id) whose account number is the same, by id.
core::Result<QStringList> sameAccountHolders(db::Database& db, const QString& account,
                                             const QString& id);

// Opening the subscriber form: the right's level, or why the form may not
// open.
std::expected<int, Refusal> subscriberEditLevel(EditingContext& ctx, bool isNew);

}  // namespace tarvo::editing
