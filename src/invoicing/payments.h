#pragma once

#include "core/clock.h"
#include "core/money.h"
#include "core/outcome.h"
#include "core/prompter.h"
#include "db/database.h"
#include "ledger/invoice_ref.h"
#include "provisioning/ticketing.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace tarvo::invoicing {

// The payment types offered at the counter are stored by their first six
// characters; "PTAR" is cash at the desk, the one that is rounded.
inline const QString kCashType = QStringLiteral("PTAR");
inline constexpr int kTypeLength = 6;
QString storedType(const QString& listEntry);
// The list entry a stored type stands for (the first that begins with it),
// -1 when none.
int typeIndex(const QStringList& list, const QString& stored);

// What the payment window holds.
struct PaymentForm {
    QDate date;
    core::Money amount;
    QString remark;
    QString type;  // the list entry chosen
};

// BEFIZET without "UJ": the desk's selected payment opened for correction.
struct OpenedPayment {
    qint64 id = 0;
    QString number;
    core::SubscriberId subscriberId;
    PaymentForm form;
    QString storedType;
};
core::Verdict<OpenedPayment> openPayment(db::Database& db, const std::optional<ledger::PaymentRef>& selected,
                                         QDate today);

// BEFIZMENT: saves a new payment (documentId 0) or corrects the opened one.
// The value is the document number; the warning of a date of another year
// is shown on the way.
struct PaymentSave {
    core::SubscriberId subscriberId;
    qint64 documentId = 0;
    PaymentForm form;
};
core::Verdict<QString> BEFIZMENT(db::Database& db, core::Prompter& prompter, const PaymentSave& save, QDate today);

// BIZSTORNO: cancels a live payment or revives a cancelled one, with its
// linked bank deposit; a subscriber with a recovery case is asked first,
// logged, and a ticket is posted for the recovery check after the change.
// The value is the new state; none when the clerk stopped.
struct CancelContext {
    db::Database& db;
    core::Prompter& prompter;
    provisioning::Ticketing* ticketing = nullptr;
    QString userName;
    QDate today;
};
inline constexpr int kRecoveryCheckQueue = 10;
core::Verdict<std::optional<core::Cancellation>> BIZSTORNO(const CancelContext& c,
                                                           const std::optional<ledger::PaymentRef>& selected);

}  // namespace tarvo::invoicing
