#pragma once

#include "banking/worklist.h"
#include "core/clock.h"
#include "core/progress.h"
#include "core/result.h"
#include "core/text_log.h"
#include "db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo::banking {

inline constexpr auto kBookingErrorLog = u"CsopBefiz_ERROR.log";
inline constexpr auto kBookingModule = u"CsopBefizNew";

// The payment-type code (invoices.tipus) and comment (megj) of a source.
struct PaymentKind {
    QString tipus;
    QString megj;
};
PaymentKind paymentKind(int bankId);

// Whether the save books the row: a booking status, a real date and an
// amount that is a number other than zero.
bool isBookable(const WorkRow& row);

struct SaveContext {
    db::Database& db;
    core::TextLog& log;  // "CsopBefiz_ERROR.log"
    const core::Clock& clock;
    QString userName;
    QDate pickerDate;  // the Work list's date picker ("NO" answers)
};

// What became of one row the save touched.
struct SaveOutcome {
    enum class Kind { Booked, AlreadyPaid, Stored, Refused };
    Kind kind = Kind::Stored;
    qint64 depositId = 0;
    QString status;  // as stored
    QString biz;     // the payment's number (booked rows)
    QString reason;  // why it was not booked
};

struct SaveReport {
    QList<SaveOutcome> outcomes;
    int count(SaveOutcome::Kind kind) const;
    // "Mentés és befizetés KÉSZ!" and what was booked, found paid, stored
    // without booking and refused, with the reasons.
    QString message() const;
};

// SAVENEWBANKDEPOSITS: the two passes over the Work list. Every row is
// written in its own transaction that claims the deposit only while its
// status and payment link are still those the row was loaded with, so two
// workstations saving the same list book each deposit once. A refused claim
// or a failed statement rolls that row back, is logged and reported; the
// save goes on with the next row. @csoportos is set for the save and
// cleared after it.
SaveReport SAVENEWBANKDEPOSITS(SaveContext& context, const QList<WorkRow>& rows,
                               core::Progress& progress);

// The already-paid decisions, stored at once: "IGEN" stores
// "already_payed" and gives the row's new status ("ugiro_payed_but_payin"
// for source 11, else "already_payed_but_payin"); "NEM" stores and gives
// "ugiro_payed_but_no" / "already_payed_but_no".
core::Result<QString> ONCLICK_ALREADYPAYEDBUT_OK(db::Database& db, const WorkRow& row);
core::Result<QString> ONCLICK_ALREADYPAYEDBUT_NO(db::Database& db, const WorkRow& row);

// "Frozen: #<deposit id>" on the earlier payment of a re-assigned deposit.
core::Result<void> freezeEarlierPayment(db::Database& db, qint64 invoiceId, const QString& mark);

// "Rekord megújítása": a parked deposit back to "new"; refused for any other
// status.
core::Result<void> renewDeposit(db::Database& db, qint64 depositId);

}  // namespace tarvo::banking
