/*
 * Computes a subscriber's balance with a single SQL statement holding three scalar subqueries. The
 * parameters must be appended in exactly the order of their placeholders. balanceDisplay turns the
 * signed balance into a caption, a colour and an absolute amount.
 */
#include "ledger/balance.h"

#include "core/codes.h"

namespace tarvo::ledger {

core::Result<Balance> EGYENLEG(db::Database& db, core::SubscriberId subscriberId, std::optional<QDate> until) {
    // One statement, so the three sums come from the same moment.
    const QString dateCondition =
        until ? QStringLiteral(" AND datum <= ?") : QString();
    const QString text =
        QStringLiteral("SELECT (SELECT COALESCE(MAX(nyitoft), 0) FROM subs WHERE id = ?) AS nyito,"
                       " (SELECT COALESCE(SUM(db * ft), 0) FROM invoices"
                       "   WHERE sub_id = ? AND jel = ? AND storno <> ?%1) AS szamla,"
                       " (SELECT COALESCE(SUM(ft), 0) FROM invoices"
                       "   WHERE sub_id = ? AND jel = ? AND storno <> ?%1) AS befiz")
            .arg(dateCondition);
    const QString cancelled = core::codeText(core::Cancellation::Cancelled);
    // Parameter order: the subscriber for the opening subquery, then subscriber, invoice kind,
    // cancelled code and optional date for the invoice sum, then the same four for payments. That
    // makes 7 parameters without a date and 9 with one.
    db::Params params{subscriberId, subscriberId, core::codeText(core::RowKind::InvoiceLine), cancelled};
    if (until) {
        params.append(*until);
    }
    params << subscriberId << core::codeText(core::RowKind::Payment) << cancelled;
    if (until) {
        params.append(*until);
    }
    const db::ResultSet r = db.SQL(text, params);
    if (r.netErr()) {
        return core::fail(QStringLiteral("Egyenleg SQL hiba: ") + r.error(), r.error());
    }
    Balance b;
    b.opening = r.first()[u"nyito"].toMoney();
    b.invoiced = r.first()[u"szamla"].toMoney();
    b.paid = r.first()[u"befiz"].toMoney();
    // Worked example: opening 1000, paid 5000 and invoiced 7000 give -1000, which is arrears.
    b.balance = b.opening + b.paid - b.invoiced;
    return b;
}

// Zero falls into the overpayment branch. A negative balance is negated, so -1000 is shown as
// "Hátralék:" in red with an amount of 1000.
BalanceDisplay balanceDisplay(const Balance& balance) {
    const core::Money b = balance.balance;
    if (b >= core::Money()) {
        return {QStringLiteral("Túlfizetés:"), 0, 128, 255, b};
    }
    return {QStringLiteral("Hátralék:"), 255, 0, 0, -b};
}

}  // namespace tarvo::ledger
