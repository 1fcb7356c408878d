/*
 * Produces two subscriber reports while selectSubscribers delivers subscribers in chunks.
 * REGYENLEG prints one balance line per subscriber, optionally followed by the statement, and ends
 * with a totals line. RFELSZ prints one reminder letter per subscriber, each with a payment slip
 * and the statement. Both write each subscriber to the Document and to a matching table row.
 * Inside the callback they keep the first read error and skip every later subscriber once it is
 * set. Errors are then wrapped by readFailure, except the no-status message, and report.finish
 * runs last.
 */
#include "reports/lists/balance_reports.h"

#include "core/formats.h"
#include "invoicing/account_prints.h"
#include "invoicing/invoice_layout.h"
#include "invoicing/statement.h"

namespace tarvo::reports {

using documents::Align;
using documents::Document;
using documents::Font;

namespace {

// The column captions sit at the same x positions and alignment as the amounts each row prints
// (155, 170, 185, 200), underlined at y 38.
void balanceHeader(Document& d, int page, const ListContext& c) {
    d.text(20, 10, c.programName, Font::arial(6));
    d.text(20, 200, QStringLiteral("Lap: ") + QString::number(page), Font::arial(6), Align::Right);
    d.text(25, 10, c.dateTime, Font::arial(6));
    d.text(25, 105, QStringLiteral("Egyenleg közlő"), Font::arial(7, true), Align::Center);
    d.text(35, 10, QStringLiteral("Ügyfél"), Font::arial(7));
    d.text(35, 70, QStringLiteral("Lakcím"), Font::arial(7));
    d.text(35, 155, QStringLiteral("Nyitó"), Font::arial(7), Align::Right);
    d.text(35, 170, QStringLiteral("Számla"), Font::arial(7), Align::Right);
    d.text(35, 185, QStringLiteral("Befizetés"), Font::arial(7), Align::Right);
    d.text(35, 200, QStringLiteral("Egyenleg"), Font::arial(7), Align::Right);
    d.line(38, 10, 38, 200);
}

}  // namespace

core::Result<BalanceTotals> REGYENLEG(db::Database& db, const SubscriberFilter& filter,
                                      const BalanceListOptions& options, ReportOutput& output,
                                      const ListContext& c) {
    Report report(output, {.title = QStringLiteral("Egyenleg közlő")},
                  [&](Document& d, int page) { balanceHeader(d, page, c); });
    report.setProgress(c.progress);
    // The seven captions line up with the seven values of each tableRow below, in the same order.
    report.setColumns({QStringLiteral("Azonosító"), QStringLiteral("Ügyfél"),
                       QStringLiteral("Lakcím"), QStringLiteral("Nyitó"), QStringLiteral("Számla"),
                       QStringLiteral("Befizetés"), QStringLiteral("Egyenleg")});
    // START runs before any subscriber is read, so the totals line is printed even when the
    // selection is empty.
    report.START();
    BalanceTotals t;
    // The callback cannot return an error, so it stores the first statement error here and
    // returns. Every later subscriber, in this chunk or in later ones, then returns at once.
    std::optional<core::Error> failure;
    const auto read =
        selectSubscribers(db, filter, c.today, [&](const QList<SelectedSubscriber>& chunk) {
            for (const SelectedSubscriber& s : chunk) {
                if (failure) {
                    return;
                }
                Document& d = report.doc();
                const double at = report.NSOR();
                const ledger::Balance& b = s.balance;
                d.text(at, 10, s.id.toString(), Font::arial(6, true));
                d.text(at, 17, s.name, Font::arial(6));
                d.text(at, 70, s.address(), Font::arial(6));
                // Only the sign picks the marker: a positive balance gets TÚLFIZETÉS, a negative
                // one HÁTRALÉK, and zero gets none.
                if (b.balance > core::Money()) {
                    d.text(at, 130, QStringLiteral("TÚLFIZETÉS"), Font::arial(5));
                } else if (b.balance < core::Money()) {
                    d.text(at, 130, QStringLiteral("HÁTRALÉK"), Font::arial(5));
                }
                d.text(at, 155, core::formatAmount(b.opening), Font::arial(7), Align::Right);
                d.text(at, 170, core::formatAmount(b.invoiced), Font::arial(7), Align::Right);
                d.text(at, 185, core::formatAmount(b.paid), Font::arial(7), Align::Right);
                d.text(at, 200, core::formatAmount(b.balance), Font::arial(7), Align::Right);
                report.tableRow(
                    {s.id.value(), s.name, s.address(), b.opening, b.invoiced, b.paid, b.balance});
                // Totals count only rows that were printed, so a subscriber reached after a
                // failure adds nothing.
                ++t.subscribers;
                t.opening += b.opening;
                t.invoiced += b.invoiced;
                t.paid += b.paid;
                t.balance += b.balance;
                // In detailed mode the statement starts 10 units below the line, and the next
                // subscriber starts on a new page; otherwise LAPDOB follows each line.
                if (options.detailed) {
                    const auto statement = invoicing::readStatement(db, s.id, options.withEarlier);
                    if (!statement) {
                        failure = statement.error();
                        return;
                    }
                    invoicing::FOLYOSZAMLA(d, *statement, at + 10);
                    report.newPage();
                } else {
                    report.LAPDOB();
                }
            }
        });
    // The read error is checked before failure, so it wins over a statement error. A read error
    // carrying noStatusMessage passes through unchanged, and any other is wrapped by readFailure.
    if (!read) {
        return std::unexpected(
            read.error().message == noStatusMessage() ? read.error() : readFailure(read.error()));
    }
    if (failure) {
        return std::unexpected(readFailure(*failure));
    }
    Document& d = report.doc();
    // The rule and the totals follow the last row, using the same x columns as the subscriber
    // lines.
    d.line(report.NSOR(), 10, report.NSOR(), 200);
    const double at = report.NSOR() + 2;
    d.text(at, 20, subscriberTotal(t.subscribers), Font::arial(7));
    d.text(at, 155, core::formatAmount(t.opening), Font::arial(7), Align::Right);
    d.text(at, 170, core::formatAmount(t.invoiced), Font::arial(7), Align::Right);
    d.text(at, 185, core::formatAmount(t.paid), Font::arial(7), Align::Right);
    d.text(at, 200, core::formatAmount(t.balance), Font::arial(7), Align::Right);
    // The total row leaves the id and address cells empty and is marked RowKind::Total.
    report.tableRow(
        {{}, subscriberTotal(t.subscribers), {}, t.opening, t.invoiced, t.paid, t.balance},
        RowKind::Total);
    if (auto done = report.finish(); !done) {
        return std::unexpected(done.error());
    }
    return t;
}

core::Result<qint64> RFELSZ(db::Database& db, const SubscriberFilter& filter,
                            const ReminderLetter& letter, bool force, ReportOutput& output,
                            const ListContext& c) {
    // Works on a copy, so the caller's filter is never changed.
    SubscriberFilter f = filter;
    // Unless the filter already asks for arrears, or force is set together with only, the
    // selection is narrowed to arrears with a zero Forint amount. For example, force without only
    // is still narrowed.
    if (!f.arrearsOnly && !(force && f.only)) {
        // Only subscribers in arrears get a reminder.
        f.arrearsOnly = true;
        f.amount = core::Money();
        f.unit = SubscriberFilter::Unit::Forint;
    }
    QString text = letter.templateText;
    // [DATUM] becomes today's date text before the template is split on CRLF. A template that uses
    // bare LF line ends stays one line.
    text.replace(QStringLiteral("[DATUM]"), core::dateText(c.today));
    const QStringList lines = text.split(QStringLiteral("\r\n"));

    // One page per subscriber; the frame's page flow is not used, only its
    // outputs (a reminder has no list header).
    Report report(output, {.title = QStringLiteral("Felszólítás")}, {});
    // printed counts the letters and also decides between START and newPage.
    qint64 printed = 0;
    std::optional<core::Error> failure;
    const auto read =
        selectSubscribers(db, f, c.today, [&](const QList<SelectedSubscriber>& chunk) {
            for (const SelectedSubscriber& s : chunk) {
                if (failure) {
                    return;
                }
                // The header data and the statement are both read before any page starts, so a
                // failed read leaves no partial letter.
                const auto subscriber = invoicing::readHeaderSubscriber(db, s.id);
                if (!subscriber) {
                    failure = subscriber.error();
                    return;
                }
                const auto statement = invoicing::readStatement(db, s.id, false);
                if (!statement) {
                    failure = statement.error();
                    return;
                }
                // The first letter starts the report and each later one begins a new page, so no
                // blank page comes first.
                if (printed == 0) {
                    report.START();
                } else {
                    report.newPage();
                }
                Document& d = report.doc();
                invoicing::CEGFEJLEC(
                    d, letter.company, *subscriber,
                    invoicing::HeaderOptions{
                        QStringLiteral("Fizetési felszólítás"), {}, 45, false, letter.logo});
                // Template lines start at kLetterFirstRow, one kLetterStep apart. The statement
                // then fills from below the last line down to kReminderStatementEnd.
                double row = kLetterFirstRow;
                for (const QString& line : lines) {
                    d.text(row, 10, line, Font::arial(8));
                    row += kLetterStep;
                }
                // The slip uses the absolute balance; for example, a balance of -1500 puts 1500 on
                // the slip.
                const core::Money owed =
                    s.balance.balance < core::Money() ? -s.balance.balance : s.balance.balance;
                invoicing::SlipData slip;
                slip.payer = *subscriber;
                slip.amount = owed.roundedForint();
                invoicing::CSEKKNYOMT(d, letter.company, slip, letter.slipBackground, c.today);
                invoicing::FOLYOSZAMLA(d, *statement, row, kReminderStatementEnd);
                report.tableRow({s.id.value(), s.name, s.address(), s.balance.balance});
                ++printed;
            }
        });
    if (!read) {
        return std::unexpected(
            read.error().message == noStatusMessage() ? read.error() : readFailure(read.error()));
    }
    if (failure) {
        return std::unexpected(readFailure(*failure));
    }
    // With no letter printed, START never ran, so finish is skipped.
    if (printed == 0) {
        return printed;  // no page: nothing goes to the preview
    }
    if (auto done = report.finish(); !done) {
        return std::unexpected(done.error());
    }
    return printed;
}

}  // namespace tarvo::reports
