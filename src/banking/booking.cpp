/*
 * Saves an edited list of bank deposit rows back to bank_deposits, and books a payment row into
 * invoices for each row that can be booked. Each row's writes run through RowWriter in a
 * transaction of their own. RowWriter first locks the deposit and checks that its status and
 * invoice link are unchanged, and it turns any mismatch or database error into a logged Refused
 * outcome. SAVENEWBANKDEPOSITS makes two passes over the same rows. The first stores parked and
 * hand-assigned rows and records the status each should now have; the second claims each remaining
 * row against that status and writes it according to its status. Smaller helpers answer the
 * already-paid choice, mark an earlier payment frozen, and bring a paused deposit back.
 */
#include "banking/booking.h"

#include "banking/records.h"
#include "banking/status.h"
#include "core/codes.h"
#include "core/formats.h"
#include "core/subscriber_id.h"
#include "db/transaction.h"
#include "ledger/counters.h"

#include <cstdlib>

namespace tarvo::banking {

namespace {

using Kind = SaveOutcome::Kind;

QString st(DepositStatus s) {
    return statusText(s);
}

// Compares the text with each listed status's text; an empty list gives false.
bool isOneOf(const QString& status, std::initializer_list<DepositStatus> list) {
    for (const DepositStatus s : list) {
        if (status == st(s)) {
            return true;
        }
    }
    return false;
}

// A cell that does not parse as a date is stored as NULL.
core::Value dateValue(const QString& cell) {
    const QDate d = cellDate(cell);
    return d.isValid() ? core::Value(d) : core::Value();
}

core::Value optionalId(const std::optional<qint64>& id) {
    return id ? core::Value(*id) : core::Value();
}

// Empty text is stored as NULL rather than as an empty string.
core::Value textOrNull(const QString& text) {
    return text.isEmpty() ? core::Value() : core::Value(text);
}

// Why a claim failed: the deposit is no longer as the row was loaded.
struct Refusal {
    QString reason;
};

// Locks the deposit and checks that its status and payment link are still
// those the row was loaded with.
core::Result<std::optional<Refusal>> claim(db::Database& db, qint64 id, const QString& status,
                                           const std::optional<qint64>& invoiceId) {
    // FOR UPDATE keeps the deposit row locked until the surrounding transaction ends. The check
    // and the writes that follow therefore see the same row.
    const auto r = db.query(
        u"SELECT status, invoice_id FROM bank_deposits WHERE id = ? FOR UPDATE", {id});
    if (!r) {
        return std::unexpected(r.error());
    }
    // A deposit that has been deleted is a refusal, not an error.
    if (r->size() == 0) {
        return Refusal{QStringLiteral("a befizetés rekord már nem létezik")};
    }
    const QString now = r->value(1, 1).toString();
    std::optional<qint64> link;
    // A NULL or non-positive invoice_id counts as no link, matching a row loaded without
    // storedInvoiceId.
    if (!r->isNull(1, 2) && r->value(1, 2).toInt() > 0) {
        link = r->value(1, 2).toInt();
    }
    // A change to either the status or the link refuses the row. For example, a row loaded
    // unlinked that has since been booked elsewhere now has a link and is refused.
    if (now != status || link != invoiceId) {
        return Refusal{QStringLiteral("közben máshol módosították (állapota: %1)").arg(now)};
    }
    // An empty optional means the claim succeeded.
    return std::optional<Refusal>{};
}

// Turns every failure of one row into a Refused outcome, so one bad row never stops the rows after
// it.
class RowWriter {
public:
    RowWriter(SaveContext& c) : c_(c) {}

    // One row's writes in a transaction of its own after a successful claim.
    SaveOutcome run(const WorkRow& row, const QString& expected,
                    const std::function<core::Result<SaveOutcome>()>& work) {
        std::optional<Refusal> refused;
        std::optional<SaveOutcome> done;
        const auto r = db::withTransaction(c_.db, [&]() -> core::Result<void> {
            // Cleared on each entry into the body, so a refusal left from an earlier run of the
            // body cannot stay.
            refused.reset();
            const auto claimed = claim(c_.db, row.id, expected, row.storedInvoiceId);
            if (!claimed) {
                return std::unexpected(claimed.error());
            }
            if (*claimed) {
                refused = **claimed;
                // A refusal ends the body as a failure, and refused is set so it can be told apart
                // from a database error afterwards.
                return core::fail(refused->reason);
            }
            auto outcome = work();
            if (!outcome) {
                return std::unexpected(outcome.error());
            }
            done = *outcome;
            return {};
        });
        if (r && done) {
            return *done;
        }
        // A Refused outcome keeps the row's edited status.
        SaveOutcome out;
        out.kind = Kind::Refused;
        out.depositId = row.id;
        out.status = row.status;
        out.reason = refused ? refused->reason : r.error().message;
        const QString detail = r ? QString() : r.error().detail;
        // The log gets the reason plus the error detail in brackets. The reason shown to the user
        // instead gets whether the claim refused the row or an error rolled it back.
        c_.log.append(QString::fromUtf16(kBookingErrorLog),
                      QStringLiteral("Deposit id: #%1 nem menthető: %2%3")
                          .arg(row.id)
                          .arg(out.reason, detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')'));
        out.reason += QStringLiteral(" (") + (refused ? QStringLiteral("visszautasítva") : QStringLiteral("visszagörgetve")) + u')';
        return out;
    }

private:
    SaveContext& c_;
};

// The table name is put into the SQL text, and callers pass only the two invoice tables. A payment
// counts as the same when the subscriber, date and row kind match, it is not cancelled, and db ×
// ft equals the amount, so 2 × 2500 matches a 5000 deposit.
core::Result<bool> paymentExists(db::Database& db, const QString& table, qint64 subscriber,
                                 const QDate& date, qint64 forint) {
    const QString sql = QStringLiteral(
                            "SELECT 1 FROM %1 WHERE sub_id = ? AND datum = ? AND jel = ? AND storno <> ? "
                            "AND db * ft = ? LIMIT 1")
                            .arg(table);
    const auto r = db.query(sql, {subscriber, date, core::codeText(core::RowKind::Payment),
                                  core::codeText(core::Cancellation::Cancelled),
                                  core::Money::fromForint(forint)});
    if (!r) {
        return std::unexpected(r.error());
    }
    return r->size() > 0;
}

}  // namespace

// The two fixed sources have fixed codes. Any other source takes its short code from the first six
// characters of its label and its long text from the whole label. An unknown number gives two
// empty strings.
PaymentKind paymentKind(int bankId) {
    if (bankId == static_cast<int>(Source::UgiroOtp)) {
        return {QStringLiteral("UGROTP"), QStringLiteral("UGIRO OTP")};
    }
    if (bankId == static_cast<int>(Source::Cheque)) {
        return {QStringLiteral("SCSEKK"), QStringLiteral("SÁRGA CSEKK")};
    }
    const SourceInfo* source = sourceByNumber(bankId);
    const QString label = source ? source->labelText() : QString();
    return {label.left(6), label};
}

// A row is bookable when it has one of five statuses, a date that parses, and an amount that
// parses and is non-zero. Negative amounts pass and are booked as their absolute value.
bool isBookable(const WorkRow& row) {
    if (!isOneOf(row.status, {DepositStatus::Ugiro, DepositStatus::Identified, DepositStatus::Manual,
                              DepositStatus::AlreadyPayedButPayin, DepositStatus::UgiroPayedButPayin})) {
        return false;
    }
    const auto amount = cellAmount(row.amount);
    return cellDate(row.date).isValid() && amount && *amount != 0;
}

int SaveReport::count(SaveOutcome::Kind kind) const {
    int n = 0;
    for (const SaveOutcome& o : outcomes) {
        n += o.kind == kind ? 1 : 0;
    }
    return n;
}

// Counts the four kinds, then adds one line for each refused row and for each stored row that
// carries a reason.
QString SaveReport::message() const {
    QStringList lines{QStringLiteral("Mentés és befizetés KÉSZ!"), QString()};
    lines.append(QStringLiteral("Befizetésként könyvelve: %1").arg(count(Kind::Booked)));
    lines.append(QStringLiteral("Már befizetettként talált (nem könyvelve): %1").arg(count(Kind::AlreadyPaid)));
    lines.append(QStringLiteral("Könyvelés nélkül tárolva: %1").arg(count(Kind::Stored)));
    lines.append(QStringLiteral("Elutasítva: %1").arg(count(Kind::Refused)));
    for (const SaveOutcome& o : outcomes) {
        if (o.kind == Kind::Refused || (o.kind == Kind::Stored && !o.reason.isEmpty())) {
            lines.append(QStringLiteral("#%1: %2").arg(o.depositId).arg(o.reason));
        }
    }
    return lines.join(u'\n');
}

SaveReport SAVENEWBANKDEPOSITS(SaveContext& c, const QList<WorkRow>& rows, core::Progress& progress) {
    SaveReport report;
    RowWriter writer(c);
    const qsizetype n = rows.size();
    // The variable is set for the whole save and emptied after both passes.
    c.db.setVariable(QStringLiteral("csoportos"), QStringLiteral(" - Csoportos befizetés."));

    // The status each row is expected to have in the database when the
    // second pass claims it; none once the first pass gave it up.
    QList<std::optional<QString>> expected;
    expected.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const WorkRow& row = rows[i];
        progress.phase(QStringLiteral("Elofeldolgozás... (%1 / %2)").arg(i + 1).arg(n));
        progress.advance(i + 1, n);
        // Every row starts out expecting its loaded status.
        expected.append(row.storedStatus);
        // The first pass writes only parked rows (Etc, Pause) and hand-assigned rows (Manual).
        // Every other row reaches the second pass with its loaded status expected.
        const bool parking = isOneOf(row.status, {DepositStatus::Etc, DepositStatus::Pause});
        const bool manual = row.status == st(DepositStatus::Manual);
        if (!parking && !manual) {
            continue;
        }
        const bool bookable = isBookable(row);
        const qint64 subscriber = core::SubscriberId::fromText(row.subId).value();
        // A hand-assigned row that cannot be booked keeps its stored status
        // with the chosen subscriber, so it comes back to the Work list.
        const QString target = parking || bookable ? row.status : row.storedStatus;
        // The claim expects the loaded status. Parked rows get only the status, manual rows also
        // get the subscriber, and both have creator emptied.
        const SaveOutcome o = writer.run(row, row.storedStatus, [&]() -> core::Result<SaveOutcome> {
            const auto u = parking ? c.db.query(u"UPDATE bank_deposits SET status = ?, creator = '' WHERE id = ?",
                                                {target, row.id})
                                   : c.db.query(
                                         u"UPDATE bank_deposits SET status = ?, sub_id = ?, creator = '' WHERE id = ?",
                                         {target, subscriber, row.id});
            if (!u) {
                return std::unexpected(u.error());
            }
            SaveOutcome s;
            s.kind = Kind::Stored;
            s.depositId = row.id;
            s.status = target;
            if (manual && !bookable) {
                s.reason = QStringLiteral("kézi azonosítás %1 ügyfélre, de a dátum vagy az összeg nem "
                                          "könyvelhető; a munkalistán marad")
                               .arg(subscriber);
            }
            return s;
        });
        // A refused row drops out of the second pass and is reported now.
        if (o.kind == Kind::Refused) {
            expected[i].reset();
            report.outcomes.append(o);
        } else {
            // The second pass has to expect what was just written. For example, a row loaded as
            // New that was set to Manual and is bookable is claimed as Manual.
            expected[i] = target;
            // An unbookable manual row is reported as stored with its reason and skips the second
            // pass, because it kept its loaded status.
            if (manual && !bookable) {
                report.outcomes.append(o);
                expected[i].reset();
            }
        }
    }

    const QDate today = c.clock.today();
    for (qsizetype i = 0; i < n; ++i) {
        const WorkRow& row = rows[i];
        progress.phase(QStringLiteral("Befizetések mentése... (%1 / %2)").arg(i + 1).arg(n));
        progress.advance(i + 1, n);
        if (!expected[i]) {
            continue;
        }
        // Rows found automatically get "auto" as their creator; all other rows get the user's
        // name.
        const QString creator = row.status == st(DepositStatus::Identified) ? QStringLiteral("auto") : c.userName;
        const qint64 subscriber = core::SubscriberId::fromText(row.subId).value();
        // These statuses are stored without booking: a date that does not parse becomes NULL, and
        // an amount that does not parse becomes 0.
        if (isOneOf(row.status, {DepositStatus::Payment, DepositStatus::Etc, DepositStatus::Pause,
                                 DepositStatus::AlreadyPayedButNo})) {
            report.outcomes.append(writer.run(row, *expected[i], [&]() -> core::Result<SaveOutcome> {
                const auto u = c.db.query(
                    u"UPDATE bank_deposits SET status = ?, creator = ?, deposit_date = ?, amount = ?, "
                    u"decided_by = ? WHERE id = ?",
                    {row.status, creator, dateValue(row.date),
                     core::Money::fromForint(cellAmount(row.amount).value_or(0)), textOrNull(row.decision()),
                     row.id});
                if (!u) {
                    return std::unexpected(u.error());
                }
                return SaveOutcome{Kind::Stored, row.id, row.status, {}, {}};
            }));
            continue;
        }
        if (isBookable(row)) {
            // This check runs outside any transaction, so the row is refused without a claim and
            // nothing is written for it.
            if (subscriber <= 0) {
                c.log.append(QString::fromUtf16(kBookingErrorLog),
                             QStringLiteral("Hiányzó sub_id. Deposit id: #%1").arg(row.id));
                report.outcomes.append(SaveOutcome{Kind::Refused, row.id, row.status, {},
                                                   QStringLiteral("hiányzó ügyfélszám; a munkalistán marad")});
                continue;
            }
            const QDate date = cellDate(row.date);
            // The sign is dropped, so −5000 is booked as 5000.
            const qint64 forint = std::llabs(*cellAmount(row.amount));
            // Only Ugiro, Identified and Manual rows are checked for a duplicate. The two "payed
            // but payin" statuses book even when a matching payment exists.
            const bool lookForDuplicate =
                isOneOf(row.status, {DepositStatus::Ugiro, DepositStatus::Identified, DepositStatus::Manual});
            const SaveOutcome o = writer.run(row, *expected[i], [&]() -> core::Result<SaveOutcome> {
                if (lookForDuplicate) {
                    // Both tables are searched. A match in either marks the deposit AlreadyPayed
                    // and inserts no invoice row.
                    for (const QString& table : {QStringLiteral("invoices"), QStringLiteral("invoices_archive")}) {
                        const auto found = paymentExists(c.db, table, subscriber, date, forint);
                        if (!found) {
                            return std::unexpected(found.error());
                        }
                        if (*found) {
                            const auto u = c.db.query(
                                u"UPDATE bank_deposits SET status = ?, sub_id = ?, decided_by = ? WHERE id = ?",
                                {st(DepositStatus::AlreadyPayed), subscriber, textOrNull(row.decision()), row.id});
                            if (!u) {
                                return std::unexpected(u.error());
                            }
                            return SaveOutcome{Kind::AlreadyPaid, row.id, st(DepositStatus::AlreadyPayed), {},
                                               QStringLiteral("ugyanez a befizetés már szerepel a számlán")};
                        }
                    }
                }
                // An earlier linked payment row is marked before the new one is inserted, except
                // for AlreadyPayedButPayin. For example, deposit 42 writes "Frozen: 42" into the
                // megj of that row.
                if (row.storedInvoiceId && row.status != st(DepositStatus::AlreadyPayedButPayin)) {
                    const auto f = freezeEarlierPayment(c.db, *row.storedInvoiceId,
                                                        QStringLiteral("Frozen: %1").arg(row.id));
                    if (!f) {
                        return std::unexpected(f.error());
                    }
                }
                // The number from BIZSZAM goes into both the new invoice row and the deposit's
                // biz.
                const auto number = ledger::BIZSZAM(c.db);
                if (!number) {
                    return std::unexpected(number.error());
                }
                const PaymentKind kind = paymentKind(row.bankId);
                const auto inserted = c.db.query(
                    u"INSERT INTO invoices (sub_id, datum, db, ft, megj, jel, tipus, storno, biz) "
                    u"VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)",
                    {subscriber, date, core::Money::fromForint(forint), kind.megj,
                     core::codeText(core::RowKind::Payment), kind.tipus,
                     core::codeText(core::Cancellation::Live), *number});
                if (!inserted) {
                    return std::unexpected(inserted.error());
                }
                const qint64 invoiceId = static_cast<qint64>(inserted->insertId());
                // An AlreadyPayedButPayin row from UgiroDorvany is stored as UgiroPayedButPayin;
                // every other row keeps its edited status.
                const QString stored = row.status == st(DepositStatus::AlreadyPayedButPayin) &&
                                               row.bankId == static_cast<int>(Source::UgiroDorvany)
                                           ? st(DepositStatus::UgiroPayedButPayin)
                                           : row.status;
                const auto u = c.db.query(
                    u"UPDATE bank_deposits SET status = ?, creator = ?, deposit_date = ?, invoice_id = ?, "
                    u"invoice_insert_date = ?, sub_id = ?, amount = ?, biz = ?, decided_by = ? WHERE id = ?",
                    {stored, creator, date, invoiceId, today, subscriber, core::Money::fromForint(forint),
                     *number, textOrNull(row.decision()), row.id});
                if (!u) {
                    return std::unexpected(u.error());
                }
                return SaveOutcome{Kind::Booked, row.id, stored, *number, {}};
            });
            // This runs outside the row's transaction, and its result is ignored. Expected differs
            // from the loaded status only when the first pass changed it. The status guard and the
            // NULL-safe <=> on invoice_id restore the loaded status only while the row is still
            // Manual with its loaded link.
            if (o.kind == Kind::Refused && row.status == st(DepositStatus::Manual) &&
                *expected[i] != row.storedStatus) {
                // The first pass stored "manual"; without its payment the
                // row goes back to the Work list with its subscriber.
                (void)c.db.query(
                    u"UPDATE bank_deposits SET status = ? WHERE id = ? AND status = ? AND invoice_id <=> ?",
                    {row.storedStatus, row.id, st(DepositStatus::Manual), optionalId(row.storedInvoiceId)});
            }
            report.outcomes.append(o);
            continue;
        }
        // Ugiro error statuses carry an answer code after the prefix.
        if (row.status.startsWith(QString::fromUtf16(kUgiroErrorPrefix))) {
            const QString code = row.status.mid(QString::fromUtf16(kUgiroErrorPrefix).size());
            const QString text = QStringLiteral("UGIRO HIBA: ") + answerCodeText(code);
            // For code NO the picker date is used instead of the row's own date.
            const QDate date = code == u"NO" ? c.pickerDate : cellDate(row.date);
            report.outcomes.append(writer.run(row, *expected[i], [&]() -> core::Result<SaveOutcome> {
                // Clears both invoice_id and biz, and writes a comment of the caption followed by
                // the code in brackets, so a caption X with code NO gives X[NO].
                const auto u = c.db.query(
                    u"UPDATE bank_deposits SET status = ?, creator = ?, deposit_date = ?, invoice_id = NULL, "
                    u"biz = NULL, comment = ?, sub_id = ?, amount = ?, decided_by = ? WHERE id = ?",
                    {row.status, creator, date.isValid() ? core::Value(date) : core::Value(),
                     row.caption + u'[' + code + u']', subscriber,
                     core::Money::fromForint(cellAmount(row.amount).value_or(0)), textOrNull(row.decision()),
                     row.id});
                if (!u) {
                    return std::unexpected(u.error());
                }
                // An event is written only for listed codes and a known subscriber. It takes the
                // chosen date with the clock's current time of day.
                if (isListedAnswerCode(code) && subscriber > 0) {
                    const QString when =
                        core::sqlDateText(date) + u' ' + c.clock.now().time().toString(QStringLiteral("hh:mm:ss"));
                    const auto e = c.db.query(
                        u"INSERT INTO system_events (`date`, sub_id, modul, msg, `user`) VALUES (?, ?, ?, ?, ?)",
                        {when, QString::number(subscriber), QString::fromUtf16(kBookingModule), text, c.userName});
                    if (!e) {
                        return std::unexpected(e.error());
                    }
                }
                return SaveOutcome{Kind::Stored, row.id, row.status, {}, {}};
            }));
            continue;
        }
        // Rows with these statuses failed isBookable and are reported without any write, so the
        // database keeps their loaded status. Any status not handled above gets no outcome.
        if (isOneOf(row.status, {DepositStatus::Ugiro, DepositStatus::Identified, DepositStatus::AlreadyPayedButPayin,
                                 DepositStatus::UgiroPayedButPayin})) {
            report.outcomes.append(SaveOutcome{
                Kind::Stored, row.id, row.storedStatus, {},
                QStringLiteral("a dátum vagy az összeg nem könyvelhető; a munkalistán marad")});
        }
    }
    c.db.setVariable(QStringLiteral("csoportos"), QString());
    return report;
}

namespace {

// The number of affected rows is not checked, so an id with no deposit still succeeds.
core::Result<void> storeStatus(db::Database& db, qint64 id, const QString& status) {
    const auto u = db.query(u"UPDATE bank_deposits SET status = ? WHERE id = ?", {status, id});
    if (!u) {
        return std::unexpected(u.error());
    }
    return {};
}

}  // namespace

// The database gets AlreadyPayed, while the caller gets back the "payed but payin" status for the
// row, in its Ugiro form for UgiroDorvany deposits.
core::Result<QString> ONCLICK_ALREADYPAYEDBUT_OK(db::Database& db, const WorkRow& row) {
    const bool ugiro = row.bankId == static_cast<int>(Source::UgiroDorvany);
    const auto s = storeStatus(db, row.id, st(DepositStatus::AlreadyPayed));
    if (!s) {
        return std::unexpected(s.error());
    }
    return ugiro ? st(DepositStatus::UgiroPayedButPayin) : st(DepositStatus::AlreadyPayedButPayin);
}

// Stores and returns the same status, in its Ugiro form for UgiroDorvany deposits.
core::Result<QString> ONCLICK_ALREADYPAYEDBUT_NO(db::Database& db, const WorkRow& row) {
    const QString status = row.bankId == static_cast<int>(Source::UgiroDorvany) ? st(DepositStatus::UgiroPayedButNo)
                                                                                : st(DepositStatus::AlreadyPayedButNo);
    const auto s = storeStatus(db, row.id, status);
    if (!s) {
        return std::unexpected(s.error());
    }
    return status;
}

// Only a payment row is marked. Any other id is left unchanged, and the call still succeeds.
core::Result<void> freezeEarlierPayment(db::Database& db, qint64 invoiceId, const QString& mark) {
    const auto u = db.query(u"UPDATE invoices SET megj = ? WHERE id = ? AND jel = ?",
                            {mark, invoiceId, core::codeText(core::RowKind::Payment)});
    if (!u) {
        return std::unexpected(u.error());
    }
    return {};
}

// Only a paused deposit becomes New. Zero affected rows, whether the deposit is missing or has a
// different status, fails with a message.
core::Result<void> renewDeposit(db::Database& db, qint64 depositId) {
    const auto u = db.query(u"UPDATE bank_deposits SET status = ? WHERE id = ? AND status = ?",
                            {st(DepositStatus::New), depositId, st(DepositStatus::Pause)});
    if (!u) {
        return std::unexpected(u.error());
    }
    if (u->affectedRows() == 0) {
        return core::fail(QStringLiteral("Csak későbbre halasztott tétel újítható meg."));
    }
    return {};
}

}  // namespace tarvo::banking
