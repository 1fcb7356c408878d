#pragma once

#include "core/result.h"
#include "db/database.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <optional>

namespace tarvo::banking {

// The fixed captions of the Work list's "Ügyfél" column.
namespace caption {
inline constexpr auto kUnidentified = u"* * * AZONOSÍTÁS SZÜKSÉGES!! * * *";
inline constexpr auto kPayment = u"-- KIFIZETÉS, UTALÁS --";
inline constexpr auto kInterest = u"-- KAMAT --";
inline constexpr auto kOther = u"-- EGYÉB --";
inline constexpr auto kParked = u"-- PARKOLTATVA KÉSOBBI FELDOLGOZÁSRA --";
inline constexpr auto kForeign = u"-- IDEGEN (Nem elofizeto) --";
inline constexpr auto kEmpty = u"-- ÜRES --";
inline constexpr auto kUnknownCustomer = u"ISMERETLEN: ";
}  // namespace caption

// The ID cell's marks: no subscriber identified, belongs to none, none
// stored before identification.
inline constexpr auto kIdUnknown = u"????";
inline constexpr auto kIdNone = u"----";
inline constexpr auto kIdNotStored = u"-";

// The text of a direct-debit answer code; "00" and unknown codes have none.
QString answerCodeText(const QString& code);
// The same as the archive page shows it ("NO" without the date remark).
QString answerCodeShortText(const QString& code);
// Whether the code is one of the bank's listed codes (other than "00").
bool isListedAnswerCode(const QString& code);

// One row of the Work list. The cells are texts, as the clerk sees and
// edits them; what was loaded is kept so the save can tell whether someone
// else changed the deposit meanwhile.
struct WorkRow {
    qint64 id = 0;         // "#"
    QString subId;         // "ID"
    QString caption;       // "Ügyfél"
    QString amount;        // "Összeg"
    QString date;          // "Dátum"
    QString status;        // "Státusz"
    int bankId = 0;        // "B#"
    QString bank;          // "Bank"
    QString created;       // "Importálva"
    QString line;          // "CSV Rekord..."
    // As loaded.
    QString storedStatus;
    qint64 storedSubId = 0;
    std::optional<qint64> storedInvoiceId;  // NULL stays none, 0 reads as none
    // Which rule decided the row and why (empty for hand-made decisions).
    QString rule;
    QString reason;
    // The decision as stored with the deposit: rule and reason.
    QString decision() const;
};

// The subscriber data the captions are made of.
struct SubscriberCard {
    qint64 id = 0;
    QString name, name2, town, street, hazszam, epulet, lepcsohaz, ajto, kerulet, hsz, aktiv;
    // Statement and cheque lines: "name: town, street hazszam. /epulet, ...".
    QString depositCaption() const;
    // Direct-debit lines: name, town, street and house number.
    QString directDebitCaption() const;
};
using SubscriberCards = QHash<qint64, SubscriberCard>;

// The subscribers of the given numbers, read in as few statements as the
// server takes (never one per row).
core::Result<SubscriberCards> loadSubscribers(db::Database& db, const QList<qint64>& ids);

// The deposits of the Work list ("new", "storno", "already_payed") by
// created, then id, filled as loaded (before identification).
core::Result<QList<WorkRow>> loadWorkList(db::Database& db);

// The subscriber number a row's line points to, before any look-up, with
// the rule's reason; none when the line names none.
struct Candidate {
    qint64 number = 0;
    QString reason;
};

// The three rules, each on one row with the subscribers already read.
// pickerDate is the Work list's date picker (a direct-debit answer "NO").
void BANKPREPROCESS_BOROTATKSZ(WorkRow& row, const SubscriberCards& subscribers);
void BANKPREPROCESS_UGIRODORVANY(WorkRow& row, const SubscriberCards& subscribers,
                                 const QDate& pickerDate);
void BANKPREPROCESS_SARGACSEKK(WorkRow& row, const SubscriberCards& subscribers);

// TRYAUTOIDENTIFYNEWBANKDEPOSITS: every row by the rule of its source, the
// subscribers fetched at once beforehand.
core::Result<void> TRYAUTOIDENTIFYNEWBANKDEPOSITS(db::Database& db, QList<WorkRow>& rows,
                                                  const QDate& pickerDate);

// The cell texts the save reads: a real date from "yyyy.mm.dd" with or
// without the closing dot (or the other fixed forms), else the empty date.
QDate cellDate(const QString& text);
// Whole forints of an amount cell; none when empty, "-" or not a number.
std::optional<qint64> cellAmount(const QString& text);

}  // namespace tarvo::banking
