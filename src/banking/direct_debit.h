#pragma once

#include "core/clock.h"
#include "core/codes.h"
#include "core/money.h"
#include "core/progress.h"
#include "core/result.h"
#include "core/subscriber_id.h"
#include "db/database.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace tarvo::banking {

// subs.fizmod of the direct-debit rules.
enum class PaymentMethod { DirectDebit, Cheque };

// A row of the bank list (BANKFILL).
struct DirectDebitBank {
    int id = 0;
    QString name;
    QString account;    // Bankszla: the operator's account at the bank
    QString initiator;  // BankUgiro: the operator's initiator id at the bank
    // subs.bank_id of the bank's subscribers: its Id plus 1.
    int subscriberBankId() const { return id + 1; }
};

// BANKFILL: the banks ordered by name.
core::Result<QList<DirectDebitBank>> BANKFILL(db::Database& db);

// The list places the collection knows (1-based): the co-operative of the
// "UGIRO DORVÁNY" answers and OTP.
inline constexpr int kDorvanyPosition = 1;
inline constexpr int kOtpPosition = 6;

// The collection file's fields: each text encoded to Windows-1250 first
// (a letter the code page lacks becomes '?', a control character a blank),
// then padded or cut by bytes, so no letter ever shifts a field.
QByteArray textField(QStringView text, int width, bool rightAligned = false);
// A whole number right-aligned with zeros.
QByteArray numberField(qint64 value, int width);
// An account as the bank takes it: without blanks and hyphens.
QString plainAccount(QStringView account);

// One debtor of the file.
struct CollectionItem {
    core::SubscriberId subscriber;
    QString name;
    QString account;  // plain
    QString address;  // street name, a blank, house number
    qint64 forint = 0;
};

QByteArray headerRecord(const DirectDebitBank& bank, const QDate& created, const QString& sequence,
                        const QString& companyName);
QByteArray itemRecord(int number, const QDate& due, const CollectionItem& item);
QByteArray trailerRecord(int count, qint64 total);

// A subscriber of the selection that cannot be collected: named in the
// final message, never left out silently.
struct SkippedDebtor {
    core::SubscriberId subscriber;
    QString name;
    QString reason;
};

struct Debtors {
    QList<CollectionItem> items;  // by name
    QList<SkippedDebtor> skipped;
    int selected = 0;  // subscribers of the selection
};

enum class BalanceMethod {
    Grouped,        // one grouped query for all
    PerSubscriber,  // EGYENLEG for each (the reference the grouped one must equal)
};

// The debtors of a bank: active subscribers paying "BANK" with an account
// and that bank's bank_id, ordered by name, whose balance in whole forints
// (half away from zero) is below zero. An account that is not 16 or 24
// digits, or a missing town or street record, puts a debtor among the
// skipped.
core::Result<Debtors> selectDebtors(db::Database& db, const DirectDebitBank& bank,
                                    core::Progress& progress,
                                    BalanceMethod method = BalanceMethod::Grouped);

// The records of the file, each followed by CR LF.
QByteArray collectionBytes(const DirectDebitBank& bank, const QDate& created, const QDate& due,
                           const QString& sequence, const QString& companyName,
                           const QList<CollectionItem>& items);

// The file name: "KU" yyyy mm ".OTP" for the bank in OTP's place, otherwise
// "KU", characters 9–14 of the bank's plain account, ".", the day and "1".
core::Result<QString> collectionFileName(const DirectDebitBank& bank, int position,
                                         const QDate& today);

// The file sequence number kept in `rendszer` for the whole installation.
inline constexpr auto kSequenceKey = u"Napisorsz";
inline constexpr int kSequenceGroup = 1;
// NAPISORSZ: takes the next number (00, 01 ... 98, then 00 again) inside
// the caller's transaction, so it is given back when that rolls back. A
// missing row starts from the workstation's Tarvo.Ini ([Info] Napisorsz).
core::Result<QString> NAPISORSZ(db::Database& db, const QString& iniPath);
// The value after a taken number, as Tarvo.Ini keeps it (two digits).
QString sequenceIniValue(qint64 stored);

struct CollectionContext {
    db::Database& db;
    const core::Clock& clock;
    QString iniPath;  // Tarvo.Ini of the workstation
};

struct CollectionRequest {
    DirectDebitBank bank;
    int position = kOtpPosition;  // place of the bank in BANKFILL's list
    QDate due;
    QString folder;
    QString companyName;  // CegNev
};

struct CollectionReport {
    QString path;
    QString sequence;
    int items = 0;
    qint64 total = 0;
    QList<SkippedDebtor> skipped;
    // The final message: items, total and the full file name, then the
    // skipped subscribers.
    QString message;
};

// The window's note when a bank other than these two is chosen.
inline constexpr auto kOnlyTwoBanksMessage =
    u"Pillanatnyilag csak DORVÁNY TKSZ vagy OTP lehet a kiválasztott bank! Az indítás gomb csak "
    u"akkor jelenik meg, ha ezen bankok közül választ egyet.";

inline constexpr auto kDueDateMessage = u"A fizetési határidő nagyobb kell legyen a napi dátumnál!";

// UGIROKI: the collection file. Written under a temporary name, checked,
// and renamed into place in the transaction that takes the sequence
// number, which commits only after the rename: a failure leaves no file and
// uses no number. An existing file of the name is replaced. Tarvo.Ini gets
// the number afterwards.
core::Result<CollectionReport> UGIROKI(CollectionContext& context, const CollectionRequest& request,
                                       core::Progress& progress);

}  // namespace tarvo::banking

namespace tarvo::core {
template <>
struct CodeTable<banking::PaymentMethod> {
    using P = banking::PaymentMethod;
    static constexpr std::pair<P, const char16_t*> entries[] = {
        {P::DirectDebit, u"BANK"},
        {P::Cheque, u"CSEKK"},
    };
};
}  // namespace tarvo::core
