/*
 * Builds a subscriber's account statement and prints it onto a document. statementLists reads live
 * invoices (lines summed per document number) and payment rows from either the current or the
 * archive table. readStatement combines them with the ledger balance and, on request, the archive
 * lists. FOLYOSZAMLA then lays the Statement out in millimetre rows, handing each pair of lists to
 * lists(), which breaks onto new pages. databaseBalance is a separate read of the balance through
 * the database function.
 */
#include "invoicing/statement.h"

#include "core/codes.h"
#include "core/formats.h"

namespace tarvo::invoicing {

namespace {

using documents::Align;
using documents::Font;

// Arial at the given size; both style flags default to off.
Font statementFont(double size, bool underline = false, bool italic = false) {
    Font f = Font::arial(size);
    f.underline = underline;
    f.italic = italic;
    return f;
}

QString money(core::Money m) { return core::formatAmount(m).trimmed(); }

// The row a continued page starts at, and the height of one list row, both in mm.
constexpr double kContinueRow = 30;
constexpr double kStep = 4;

// The two lists side by side from row r, one row every 4 mm, continuing on
// a new page at the page end.
double lists(documents::Document& d, const StatementLists& l, double r, double pageEnd) {
    // Invoices and payments share rows, so the longer list sets the count: with 3 invoices and 5
    // payments there are 5 rows, and rows 3 and 4 carry only a payment.
    const qsizetype rows = std::max(l.invoices.size(), l.payments.size());
    for (qsizetype i = 0; i < rows; ++i) {
        if (i < l.invoices.size()) {
            const StatementEntry& e = l.invoices.at(i);
            d.text(r, 10, core::dateText(e.date), statementFont(6));
            d.text(r, 25, e.number, statementFont(6));
            d.text(r, 50, money(e.amount) + QStringLiteral(" Ft"), statementFont(6), Align::Right);
        }
        if (i < l.payments.size()) {
            const StatementEntry& e = l.payments.at(i);
            d.text(r, 70, core::dateText(e.date), statementFont(6));
            d.text(r, 90, e.number, statementFont(6));
            d.text(r, 115, money(e.amount) + QStringLiteral(" Ft"), statementFont(6), Align::Right);
        }
        // The break is checked after stepping. From row 258 with pageEnd 270, rows 258, 262 and
        // 266 print, then r reaches 270; the rest continue on a new page under a continuation line
        // at row 30, from row 34.
        r += kStep;
        if (r >= pageEnd) {
            d.newPage();
            r = kContinueRow;
            d.text(r, 10, QStringLiteral(" folytatás..."), statementFont(6));
            r += kStep;
        }
    }
    // The row below the last one printed, where the caller writes its totals.
    return r;
}

core::Money sum(const QList<StatementEntry>& entries) {
    core::Money total;
    for (const StatementEntry& e : entries) {
        total += e.amount;
    }
    return total;
}

}  // namespace

core::Result<StatementLists> statementLists(db::Database& db, core::SubscriberId subscriberId, bool archive) {
    const QString table = archive ? QStringLiteral("invoices_archive") : QStringLiteral("invoices");
    const QString cancelled = core::codeText(core::Cancellation::Cancelled);
    StatementLists out;
    // Lines with the same document number fold into one entry, which takes the earliest line date.
    // Documents are ordered by that date, then by their first row id. Cancelled rows are left out
    // of both queries.
    const auto invoices = db.query(
        QStringLiteral("SELECT MIN(datum) AS datum, biz, SUM(db * ft) AS amount FROM ") + table +
            QStringLiteral(" WHERE sub_id = ? AND jel = ? AND storno <> ? GROUP BY biz ORDER BY MIN(datum), MIN(id)"),
        {subscriberId, core::codeText(core::RowKind::InvoiceLine), cancelled});
    if (!invoices) {
        return std::unexpected(invoices.error());
    }
    // Query result rows are counted from 1, so the loop runs up to size() inclusive.
    for (qsizetype i = 1; i <= invoices->size(); ++i) {
        const db::Row row = invoices->row(i);
        out.invoices.append({row[u"datum"].toDate(), row.text(u"biz"), row[u"amount"].toMoney()});
    }
    const auto payments = db.query(
        QStringLiteral("SELECT datum, biz, ft FROM ") + table +
            QStringLiteral(" WHERE sub_id = ? AND jel IN (?, ?) AND storno <> ? ORDER BY datum, id"),
        {subscriberId, core::codeText(core::RowKind::Payment), core::codeText(core::RowKind::OtherCredit), cancelled});
    if (!payments) {
        return std::unexpected(payments.error());
    }
    for (qsizetype i = 1; i <= payments->size(); ++i) {
        const db::Row row = payments->row(i);
        out.payments.append({row[u"datum"].toDate(), row.text(u"biz"), row[u"ft"].toMoney()});
    }
    return out;
}

core::Result<Statement> readStatement(db::Database& db, core::SubscriberId subscriberId, bool withEarlier) {
    Statement s;
    // Each step returns its error at once; no partial Statement is given back.
    auto balance = ledger::EGYENLEG(db, subscriberId);
    if (!balance) {
        return std::unexpected(balance.error());
    }
    s.balance = *balance;
    auto current = statementLists(db, subscriberId, false);
    if (!current) {
        return std::unexpected(current.error());
    }
    s.current = *current;
    s.withEarlier = withEarlier;
    if (withEarlier) {
        auto earlier = statementLists(db, subscriberId, true);
        if (!earlier) {
            return std::unexpected(earlier.error());
        }
        s.earlier = *earlier;
    }
    return s;
}

void FOLYOSZAMLA(documents::Document& d, const Statement& s, double startRow, double pageEnd) {
    // Writing needs a page, so an empty document gets one first; otherwise the block goes on the
    // current page.
    if (d.pageCount() == 0) {
        d.newPage();
    }
    double r = startRow;
    d.text(r, 10, QStringLiteral("Számlák:"), statementFont(9, true));
    d.text(r, 70, QStringLiteral("Befizetések:"), statementFont(9, true));
    d.text(r, 135, QStringLiteral("Év eleji nyitó:") + core::formatAmount(s.balance.opening), statementFont(9));
    // A positive balance takes the first label, and zero or negative takes the second; the figure
    // is shown without its sign, so -1500 prints the second label with 1500.
    const core::Money b = s.balance.balance;
    d.text(r + 10, 135,
           (b > core::Money() ? QStringLiteral("Túlfizetés:") : QStringLiteral("Hátralék:")) +
               core::formatAmount(b < core::Money() ? -b : b),
           statementFont(9, true));
    // The footnote sits at a fixed row on the page where the block starts, not after the lists.
    d.text(289, 10,
           QStringLiteral("Befizetések bizonylatszámainál a \"Z\" jelű tételek az év végi záráskori egyenleget "
                          "mutatják."),
           statementFont(7, false, true));
    r += 5;
    r = lists(d, s.current, r, pageEnd);
    // Totals go on the row lists() returned, which may be on a later page than the headings.
    d.text(r, 10, QStringLiteral("Számlák összesen:") + core::formatAmount(sum(s.current.invoices)), statementFont(9));
    d.text(r, 70, QStringLiteral("Befizetések összesen:") + core::formatAmount(sum(s.current.payments)), statementFont(9));
    if (s.withEarlier) {
        r += 10;
        d.text(r, 10, QStringLiteral("Elozo évek számlái:"), statementFont(8, true));
        d.text(r, 70, QStringLiteral("Elozo évek befizetései:"), statementFont(8, true));
        r += 5;
        // The archive section starts 10 mm below the totals; its end row is not used, as nothing
        // follows it.
        lists(d, s.earlier, r, pageEnd);
    }
}

core::Result<core::Money> databaseBalance(db::Database& db, core::SubscriberId subscriberId) {
    // The result is the first column of the first row, both indexes counted from 1.
    const auto r = db.query(u"SELECT F_Egyenleg(?)", {subscriberId});
    if (!r) {
        return std::unexpected(r.error());
    }
    return r->value(1, 1).toMoney();
}

}  // namespace tarvo::invoicing
