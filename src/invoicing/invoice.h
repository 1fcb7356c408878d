#pragma once

#include "core/codes.h"
#include "core/outcome.h"
#include "core/prompter.h"
#include "invoicing/collect.h"
#include "ledger/invoice_ref.h"

#include <QDateTime>
#include <QHash>
#include <optional>

namespace tarvo::invoicing {

// SZLAVEGFT: the gross total and the VAT content of the lines, exact. The
// VAT content may not exceed 99 999 Ft, not even by a fraction.
struct VatCheck {
    core::Money gross;
    core::Money vatContent;           // to the fillér
    std::int64_t vatForintsShown = 0;  // truncated to whole forints
    bool overLimit = false;
};
inline constexpr std::int64_t kVatContentLimitForints = 99999;
VatCheck SZLAVEGFT(const QList<Line>& lines);
// The entry window's message under the total (red when over the limit).
QString vatContentMessage(const VatCheck& check);
// The refusal of a save over the limit.
QString vatContentRefusal(const VatCheck& check);

// The buyer as the subscriber record holds it at the time of invoicing.
struct Buyer {
    QString name, name2, postcode, town, district, street, houseNumberText;
    QString streetName, streetType, houseNumber, building, staircase, floor, door, parcel, taxNumber;
    QString paymentMode, delivery;
};
core::Result<Buyer> readBuyer(db::Database& db, core::SubscriberId subscriberId);
// The same for many subscribers in one statement, by subscriber id (those
// not found are missing).
core::Result<QHash<qint64, Buyer>> readBuyers(db::Database& db, const QList<core::SubscriberId>& subscribers);

// How an invoice is written: the entry window, the batch run and the
// command line differ only in these.
struct InvoiceOptions {
    QString remark;
    QDate fulfilment, issue, due;
    // The chosen payment mode; none: the subscriber's own.
    std::optional<QString> paymentMode;
    core::MakeMode mode = core::MakeMode::Single;
    qint64 jobId = 0;  // cities_for_invoices_id of a batch run
    QString user;      // create_user of the header
    bool userOnLines = false;        // batch lines carry the user too
    bool numberOnCharges = false;    // batch: invoice_biz of the billed carrier rows
    QList<qint64> chargeIds;         // the carrier rows this invoice bills
    QString companyBankAccount;
    QDateTime now;
};

struct WrittenInvoice {
    QString number;
    qint64 headerId = 0;
};

// Writes one invoice in one transaction (joining the caller's, if any):
// the number, the header with finished 0, the lines, the carrier rows
// marked, the totals with finished 1. Any failure leaves nothing, not even
// a used number. The carrier rows must still be unbilled: one billed
// meanwhile by another invoice fails the whole invoice.
core::Result<WrittenInvoice> writeInvoice(db::Database& db, core::SubscriberId subscriberId,
                                          const QList<Line>& lines, const InvoiceOptions& options);

// Many invoices written at once (the batch run): the numbers taken in one
// step, the headers complete with their totals, the lines and the carrier
// rows of each invoice's lines each in one statement, in one transaction
// (joining the caller's). All or nothing: one failure, a carrier row billed
// meanwhile included, writes none of them and gives every number back.
struct InvoiceToWrite {
    core::SubscriberId subscriberId;
    QList<Line> lines;
    Buyer buyer;
};
core::Result<QList<WrittenInvoice>> writeInvoices(db::Database& db, const QList<InvoiceToWrite>& invoices,
                                                  const InvoiceOptions& options);

// SZLAMENT: the single invoice of the entry window, with its checks and
// questions in order. No value: the clerk stopped at a question.
struct SingleInvoice {
    core::SubscriberId subscriberId;
    QList<Line> lines;
    QList<qint64> collectedChargeIds;  // as collected when the window opened
    QString paymentMode;
    QDate fulfilment, issue, due;
    QString remark;
    QString user;
    QString companyBankAccount;
};
core::Verdict<std::optional<WrittenInvoice>> SZLAMENT(db::Database& db, core::Prompter& prompter,
                                                      const SingleInvoice& invoice, const QDateTime& now);

// The invoice the clerk selected on the desk, as the grid showed it.
using SelectedInvoice = ledger::InvoiceRef;

// SZLASTORNO: cancels a live invoice or revives a cancelled one (after the
// question). The value is the new state; none when the clerk stopped.
core::Verdict<std::optional<core::Cancellation>> SZLASTORNO(db::Database& db, core::Prompter& prompter,
                                                            const std::optional<SelectedInvoice>& selected,
                                                            QDate today);

// JOVAIR: a credit note of an invoice. Asked from the desk it needs the
// selected invoice and asks first (and warns when a live credit note
// exists); the batch credit pass gives a number and is never asked, and an
// invoice credited already counts as wrong there. The value is the new
// number, "0" when nothing was made (no such invoice or no lines), none
// when the clerk stopped.
struct CreditRequest {
    QString number;
    core::SubscriberId subscriberId;  // none: the header's subscriber (batch)
    bool interactive = true;
    QString user;
    QDateTime now;
};
core::Verdict<std::optional<QString>> JOVAIR(db::Database& db, core::Prompter& prompter,
                                             const std::optional<CreditRequest>& request);

// SZLAFORG: an invoice's lines with their location's address, for printing,
// by location, service code and text; from the archive when the current
// ledger has none.
struct PrintLine {
    qint64 id = 0;
    core::SubscriberId subscriberId;
    qint64 locationId = 0;
    qint64 productId = 0;
    QString text, number;
    QDate date, fulfilment, due;
    core::Quantity quantity;
    core::Money grossUnit;
    int vatPercent = 0;
    QString remark, paymentMode, type, cancelled, serviceCode, unit, source, comment;
    int printed = 0;
    QString locationAddress;  // "town, street house-number"
    QString pole;             // the location's pole number
    // The buyer as stored with the invoice.
    QString name, name2, postcode, town, street, houseNumber, taxNumber;
};
// The print record's statement up to its WHERE (over the current ledger or
// the archive, as "i") and the reading of one of its rows.
QString printLineSelect(bool archive);
PrintLine printLineFrom(const db::Row& row);
core::Result<QList<PrintLine>> SZLAFORG(db::Database& db, const QString& number,
                                        core::SubscriberId subscriberId = {});

// NYOMTATVA: one more print of the invoice's lines (in the archive when the
// current ledger does not hold it).
core::Result<void> NYOMTATVA(db::Database& db, const QString& number);

}  // namespace tarvo::invoicing
