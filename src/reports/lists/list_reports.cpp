/*
 * Builds the invoice and subscriber list reports. Each report function reads rows from the
 * database and draws them page by page on a Document through a Report object. It mirrors every
 * printed line into a table via tableRow and returns the counts and amounts in ListTotals. A
 * Report is set up with setProgress, setColumns and START; each row is drawn at NSOR, followed by
 * LAPDOB, and finish closes the output. The two invoice lists first read the period's invoice
 * numbers, then fetch rows per number range through byInvoiceNumber. The subscriber lists page
 * through readChunks or selectSubscribers. Database errors come back wrapped by readFailure.
 */
#include "reports/lists/list_reports.h"

#include "core/codes.h"
#include "core/formats.h"
#include "reports/chunks.h"

#include <QHash>

namespace tarvo::reports {

using documents::Align;
using documents::Document;
using documents::Font;

// Both ends go through core::dateText and are joined by a single hyphen, with no spaces.
QString Period::text() const {
    return core::dateText(from) + u'-' + core::dateText(to);
}

namespace {

// Rows per read. byInvoiceNumber uses it for its number ranges, and RNINCSSZLA uses it as the
// LIMIT of each page. For example, 12 000 invoice numbers are read as numbers 1–5000, 5001–10000
// and 10001–12000.
constexpr int kChunk = 5000;

// The toolkit's default size, for header texts that name none.
const Font kDefault = Font{};

// The page header of item 2 with the given title; sized (the invoice list's
// own sizes) or in the default size with "Lapszám: ".
void header(Document& d, int page, const ListContext& c, const QString& title, bool sized) {
    // Both branches draw at the same positions: program name and date/time at the left margin 20,
    // page number right-aligned at 200, and the title centred at 105. Only the fonts and the page
    // label differ.
    if (sized) {
        d.text(20, 20, c.programName, Font::arial(7));
        d.text(20, 200, QStringLiteral("Lap: ") + QString::number(page),
               Font::arial(7, false, true), Align::Right);
        d.text(25, 20, c.dateTime, Font::arial(7, false, true));
        d.text(25, 105, title, Font::arial(8, true, true), Align::Center);
    } else {
        // kDefault is a default-constructed Font, so these lines take whatever size and style the
        // toolkit gives by default.
        d.text(20, 20, c.programName, kDefault);
        d.text(20, 200, QStringLiteral("Lapszám: ") + QString::number(page), kDefault,
               Align::Right);
        d.text(25, 20, c.dateTime, kDefault);
        // The title keeps the default size but is set bold, so it stands out from the other
        // default-font header lines.
        d.text(25, 105, title, Font::arial(kDefault.size, true), Align::Center);
    }
}

// The column heads of the invoice lists at row 35 and the rule under them.
void invoiceColumns(Document& d) {
    // The first seven heads are one string. The 65 padding spaces push "Fizetési mód" and "Típus"
    // towards the payment and type columns that printInvoiceRow draws at 120 and 135.
    d.text(35, 20,
           QStringLiteral("Számlaszám  Teljesítve   Számla kelte    Ügyfél") + QString(65, u' ') +
               QStringLiteral("Fizetési mód       Típus"),
           Font::arial(7));
    d.text(35, 160, QStringLiteral("Nettó"), Font::arial(7), Align::Right);
    d.text(35, 180, QStringLiteral("ÁFa"), Font::arial(7), Align::Right);
    d.text(35, 200, QStringLiteral("Bruttó"), Font::arial(7), Align::Right);
    // The rule at row 38 closes the page header; the first row drawn by NSOR starts below it.
    d.line(38, 20, 38, 200);
}

// The table-output heads of the invoice lists. Their order must match the nine values that
// printInvoiceRow and invoiceTotals pass to tableRow.
QStringList invoiceTableColumns() {
    return {QStringLiteral("Számlaszám"),   QStringLiteral("Teljesítve"),
            QStringLiteral("Számla kelte"), QStringLiteral("Ügyfél"),
            QStringLiteral("Fizetési mód"), QStringLiteral("Típus"),
            QStringLiteral("Nettó"),        QStringLiteral("ÁFA"),
            QStringLiteral("Bruttó")};
}

// A VAT rate as printed: "27", "5.5".
QString rateText(core::Money rate) {
    // Trailing zeros are trimmed only when there is a decimal point, so a whole number such as
    // "100" keeps its zeros. For example, "27.00" loses both zeros and then the point, giving
    // "27", while "5.50" becomes "5.5".
    QString t = rate.toSqlText();
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) {
            t.chop(1);
        }
        if (t.endsWith(u'.')) {
            t.chop(1);
        }
    }
    return t;
}

// gross ÷ (100 + rate) × 100 to the fillér, half away from zero.
core::Money netOf(core::Money gross, core::Money rate) {
    // Money is held in fillér, and rate.filler() gives the rate in hundredths of a percent. For
    // gross 100.00 at 27%, num = 10000 × 10000 = 100 000 000 and base = 12 700. That gives q =
    // 7874 and r = 200. Since 400 < 12 700 there is no rounding up, so the net is 78.74.
    const qint64 base = 10000 + rate.filler();  // (100 + rate) in hundredths
    const qint64 num = gross.filler() * 10000;
    qint64 q = num / base;
    const qint64 r = num % base;
    // C++ division truncates toward zero and the remainder takes the sign of num. Comparing twice
    // the absolute remainder with base therefore rounds exact halves away from zero for both
    // positive and negative gross.
    if (2 * (r < 0 ? -r : r) >= base) {
        q += num < 0 ? -1 : 1;
    }
    return core::Money::fromFiller(q);
}

// One printed invoice row of the invoice lists.
struct InvoiceRow {
    QString number;
    QDate fulfilment, issued;
    QString name, payment, type;
    core::Money gross, net, rate;
    // Set from the type "STORNO", which the grouped invoice queries put in place of the type when
    // a line carries the cancelled code.
    bool cancelled = false;
};

// Reads the column aliases that the grouped queries of RSZLALISTA and RSZLANONYOMTATVA produce.
// Both queries must keep the names biz, sztelj, datum, nev, fizmod, tipus, brutto, netto and afa.
InvoiceRow invoiceRow(const db::Row& r) {
    InvoiceRow row;
    row.number = r.text(u"biz");
    row.fulfilment = r[u"sztelj"].toDate();
    row.issued = r[u"datum"].toDate();
    row.name = r.text(u"nev");
    row.payment = r.text(u"fizmod");
    row.type = r.text(u"tipus");
    row.gross = r[u"brutto"].toMoney();
    row.net = r[u"netto"].toMoney();
    row.rate = r[u"afa"].toMoney();
    row.cancelled = row.type == u"STORNO";
    return row;
}

// All columns are drawn at the single row NSOR returns. The caller then calls LAPDOB, so this
// function never moves to the next row itself.
void printInvoiceRow(Report& report, const InvoiceRow& row) {
    Document& d = report.doc();
    const double at = report.NSOR();
    d.text(at, 20, row.number, Font::arial(7));
    d.text(at, 35, core::dateText(row.fulfilment), Font::arial(7));
    d.text(at, 50, core::dateText(row.issued), Font::arial(7));
    d.text(at, 65, row.name, Font::arial(6));
    d.text(at, 120, row.payment, Font::arial(6));
    d.text(at, 135, row.type, Font::arial(7));
    d.text(at, 160, core::formatAmount(row.net), Font::arial(7), Align::Right);
    // The VAT column is gross minus the rounded net, not a stored VAT amount, so net plus VAT
    // always equals the printed gross.
    d.text(at, 180, core::formatAmount(row.gross - row.net), Font::arial(7), Align::Right);
    d.text(at, 200, core::formatAmount(row.gross), Font::arial(7), Align::Right);
    // The nine values follow invoiceTableColumns: the customer name goes under "Ügyfél", and the
    // VAT value is gross minus net.
    report.tableRow({row.number, row.fulfilment, row.issued, row.name, row.payment, row.type,
                     row.net, row.gross - row.net, row.gross});
}

// The end lines of the invoice lists: rule, count and the three totals.
void invoiceTotals(Report& report, const ListTotals& t) {
    Document& d = report.doc();
    // Called before the rule, as it is after every row, so the rule and the totals go through the
    // same page check as the rows above them.
    report.LAPDOB();
    d.line(report.NSOR(), 140, report.NSOR(), 200);
    // The totals line sits 2 units under the rule that spans the amount columns from 140 to 200.
    const double at = report.NSOR() + 2;
    d.text(at, 120, QString::number(t.rows) + QStringLiteral(" db számla"), Font::arial(7),
           Align::Right);
    d.text(at, 160, QStringLiteral("ÖSSZESEN: ") + core::formatAmount(t.net), Font::arial(7),
           Align::Right);
    d.text(at, 180, core::formatAmount(t.vat), Font::arial(7), Align::Right);
    d.text(at, 200, core::formatAmount(t.gross), Font::arial(7), Align::Right);
    // In the table the count goes into the customer column and the three totals into the net, VAT
    // and gross columns, as on paper.
    report.tableRow({QStringLiteral("ÖSSZESEN"),
                     {},
                     {},
                     QString::number(t.rows) + QStringLiteral(" db számla"),
                     {},
                     {},
                     t.net,
                     t.vat,
                     t.gross},
                    RowKind::Total);
    // Leaves the position checked again, so whatever follows the totals (the VAT summary in
    // RSZLALISTA) starts through the same page check.
    report.LAPDOB();
}

// Converts an error into the Result<ResultSet> that the page fetcher of readChunks must return.
core::Result<db::ResultSet> failed(const core::Error& e) {
    return std::unexpected(e);
}

}  // namespace

// Puts a fixed first line before the database message and keeps the detail and code unchanged.
// Callers use it only for read errors, not for errors from Report::finish.
core::Error readFailure(const core::Error& e) {
    // The message carries the server's reason, which the clerk reports.
    return core::Error{QStringLiteral("A lista nem készült el!\n") + e.message, e.detail, e.code};
}

// Used both for the printed closing line and for the table's total row, so the two always read the
// same.
QString subscriberTotal(qsizetype subscribers) {
    return QStringLiteral("ÖSSZESEN: ") + QString::number(subscribers) + QStringLiteral(" Ügyfél");
}

namespace {

// A short rule, the subscriber count under it, and the end of the report.
core::Result<void> closeSubscriberList(Report& report, qsizetype subscribers) {
    // A short rule from 20 to 50 at the current row, the count 2 units below, and a matching table
    // total row. The caller must check the Result of finish, because the report is only complete
    // if it succeeds.
    report.doc().line(report.NSOR(), 20, report.NSOR(), 50);
    report.doc().text(report.NSOR() + 2, 20, subscriberTotal(subscribers), Font::arial(7));
    report.tableRow({subscriberTotal(subscribers)}, RowKind::Total);
    return report.finish();
}

}  // namespace

namespace {

// Without a prompter nothing is shown. Otherwise the window updates only on rows 1, 101, 201, …
// and on the last row, so for a total of 250 it shows 1, 101, 201 and 250.
void wait(const ListContext& c, qint64 row, qint64 total) {
    // Every row's number would repaint the wait window 100 000 times.
    if (c.prompter && (row % 100 == 1 || row == total)) {
        c.prompter->showWait(QString(),
                             QStringLiteral("Feldolgozás, sorszám:") + QString::number(row));
    }
}

}  // namespace

// ---- the invoice lists

namespace {

// The invoice numbers of the period in order are read once; each chunk's
// rows are then read by a number range, which the number index serves, so
// no chunk groups the whole period again.
core::Result<void> byInvoiceNumber(
    db::Database& db, const QString& keys, const db::Params& keyParams,
    const std::function<core::Result<db::ResultSet>(const QString& first, const QString& last)>&
        chunk,
    const std::function<void(const db::ResultSet&, qint64 invoices)>& take) {
    // The numbers query must return the invoice numbers sorted in column 1; ResultSet positions
    // here are 1-based. UNION drops duplicate numbers, so a number present in both tables counts
    // once. When the period is empty, n is 0, no chunk is read, and the result is success.
    const auto numbers = db.query(keys, keyParams);
    if (!numbers) {
        return std::unexpected(numbers.error());
    }
    const qint64 n = numbers->size();
    // Each step covers up to kChunk numbers. The chunk query gets the first and last number of the
    // range, and its "biz >= ? AND biz <= ?" clause fetches every row between them.
    for (qint64 from = 1; from <= n; from += kChunk) {
        const qint64 to = std::min(n, from + kChunk - 1);
        const auto rows =
            chunk(numbers->value(from, 1).toString(), numbers->value(to, 1).toString());
        // The first failing chunk stops the loop. Chunks already handed to take stay drawn, and
        // the caller returns the error without finishing the report.
        if (!rows) {
            return std::unexpected(rows.error());
        }
        // take gets n, the number of distinct invoices, as the progress total. It does not get the
        // chunk's row count.
        take(*rows, n);
    }
    return {};
}

}  // namespace

// ---- RSZLALISTA

core::Result<ListTotals> RSZLALISTA(db::Database& db, InvoiceDate by, const Period& period,
                                    ReportOutput& output, const ListContext& c) {
    // Chooses the date column that selects the period's invoices: the fulfilment date or the issue
    // date.
    const QString column =
        by == InvoiceDate::Fulfilment ? QStringLiteral("sztelj") : QStringLiteral("datum");
    // The two-argument arg replaces %1 with a literal "%1" and %2 with the date column. The table
    // name can then be filled in later for each UNION branch.
    const QString where =
        QStringLiteral(" FROM %1 WHERE jel = ? AND %2 >= ? AND %2 <= ?").arg(u"%1", column);
    // Groups per invoice number and VAT rate, so an invoice with two rates gives two rows. Each
    // row's net is rounded to whole units per rate. The placeholders run: cancelled code, line
    // kind, period from, period to, first number, last number.
    const QString branch =
        QStringLiteral(
            "SELECT biz, MIN(sztelj) AS sztelj, MIN(datum) AS datum, MIN(nev) AS nev,"
            " MIN(fizmod) AS fizmod, IF(MAX(storno) = ?, 'STORNO', MIN(tipus)) AS tipus,"
            " SUM(db * ft) AS brutto, ROUND(SUM(db * ft) / (100 + afa) * 100, 0) AS netto, afa") +
        where + QStringLiteral(" AND biz >= ? AND biz <= ? GROUP BY biz, afa");
    // Uses the same WHERE clause as the row query without the number range. It feeds
    // byInvoiceNumber, so the numbers and the rows cover the same invoices.
    const QString keyBranch = QStringLiteral("SELECT biz") + where;
    const QString cancelled = core::codeText(core::Cancellation::Cancelled);
    const QString line = core::codeText(core::RowKind::InvoiceLine);
    // Line kind, then the period ends, in the order of the where placeholders. It is doubled below
    // for the archive and current branches of the UNION.
    const db::Params keyParams{line, period.from, period.to};

    const QString title = QStringLiteral("Számlák") +
                          (by == InvoiceDate::Fulfilment ? QStringLiteral(" teljesítés")
                                                         : QStringLiteral(" számla")) +
                          QStringLiteral(" kelte szerint. Időszak: ") + period.text();
    // The lambda draws the header and column heads of every page. Its page number is the one
    // header prints.
    Report report(output, {.title = QStringLiteral("Számlák")}, [&](Document& d, int page) {
        header(d, page, c, title, true);
        invoiceColumns(d);
    });
    report.setProgress(c.progress);
    report.setColumns(invoiceTableColumns());
    report.START();

    // t.rows counts printed rows, that is invoice/rate pairs, including cancelled ones. The
    // amounts exclude cancelled rows.
    ListTotals t;
    struct RateSum {
        core::Money rate, net, gross;
    };
    // A plain list searched linearly keeps the VAT summary in the order each rate first appears in
    // invoice-number order.
    QList<RateSum> rates;  // in order of first appearance
    qint64 invoicesDone = 0;
    // Rows of one invoice arrive next to each other because of ORDER BY biz, afa. A change of
    // number therefore marks one more finished invoice for the progress bar, which is measured
    // against the invoice count.
    QString previous;
    const auto read = byInvoiceNumber(
        db,
        keyBranch.arg(u"invoices_archive") + QStringLiteral(" UNION ") +
            keyBranch.arg(u"invoices") + QStringLiteral(" ORDER BY biz"),
        keyParams + keyParams,
        [&](const QString& first, const QString& last) {
            // One set of parameters per UNION branch, in the placeholder order of branch; p + p
            // repeats it for the current table.
            const db::Params p{cancelled, line, period.from, period.to, first, last};
            return db.query(QStringLiteral("SELECT * FROM (") + branch.arg(u"invoices_archive") +
                                QStringLiteral(" UNION ") + branch.arg(u"invoices") +
                                QStringLiteral(") u ORDER BY biz, afa"),
                            p + p);
        },
        [&](const db::ResultSet& rows, qint64 invoices) {
            for (qsizetype i = 1; i <= rows.size(); ++i) {
                const InvoiceRow row = invoiceRow(rows.row(i));
                printInvoiceRow(report, row);
                ++t.rows;
                if (row.number != previous) {
                    previous = row.number;
                    ++invoicesDone;
                }
                // Cancelled invoices are listed but add nothing to the totals or to the VAT
                // summary.
                if (!row.cancelled) {
                    t.gross += row.gross;
                    t.net += row.net;
                    t.vat += row.gross - row.net;
                    auto it = std::find_if(rates.begin(), rates.end(),
                                           [&](const RateSum& s) { return s.rate == row.rate; });
                    if (it == rates.end()) {
                        rates.append({row.rate, {}, {}});
                        it = rates.end() - 1;
                    }
                    it->net += row.net;
                    it->gross += row.gross;
                }
                report.INDEXCSIK(invoices, invoicesDone);
                report.LAPDOB();
            }
        });
    // On a read failure the half-drawn report is left unfinished, and the error gets the
    // readFailure prefix.
    if (!read) {
        return std::unexpected(readFailure(read.error()));
    }
    invoiceTotals(report, t);

    // The VAT summary.
    Document& d = report.doc();
    // The summary compares two VAT figures. The invoiced VAT is gross minus the summed per-invoice
    // rounded nets. The recomputed VAT is derived once from the rate's total gross through netOf.
    // For two 100.00 invoices at 27%, each net rounds to 79, so the invoiced VAT is 42.00.
    // netOf(200, 27) gives 157.48, so the recomputed VAT is 42.52, and the difference printed is
    // 0.52.
    double at = report.NSOR() + 2;
    d.text(at, 20, QStringLiteral("Kulcs"), Font::arial(7));
    d.text(at, 55, QStringLiteral("Bruttó"), Font::arial(7), Align::Right);
    d.text(at, 70, QStringLiteral("Nettó"), Font::arial(7), Align::Right);
    d.text(at, 85, QStringLiteral("ÁFA számlán"), Font::arial(6), Align::Right);
    d.text(at, 100, QStringLiteral("ÁFA ker."), Font::arial(6), Align::Right);
    d.text(at, 125, QStringLiteral("ÁFA ker. különbözet"), Font::arial(6), Align::Right);
    // Moves down 5 under the summary heads before the rule, so the rule does not cross the head
    // text.
    report.skip(5);
    d.line(report.NSOR(), 20, report.NSOR(), 125);
    report.LAPDOB();
    for (const RateSum& s : rates) {
        const core::Money invoiced = s.gross - s.net;
        const core::Money recomputed = s.gross - netOf(s.gross, s.rate);
        at = report.NSOR();
        report.doc().text(at, 20, rateText(s.rate) + QStringLiteral("%-os ÁFA:"), Font::arial(7));
        report.doc().text(at, 55, core::formatAmount(s.gross), Font::arial(7), Align::Right);
        report.doc().text(at, 70, core::formatAmount(s.net), Font::arial(7), Align::Right);
        report.doc().text(at, 85, core::formatAmount(invoiced), Font::arial(7), Align::Right);
        report.doc().text(at, 100, core::formatAmount(recomputed), Font::arial(7), Align::Right);
        report.doc().text(at, 125, core::formatAmount(recomputed - invoiced), Font::arial(7),
                          Align::Right);
        // The table gets only net, invoiced VAT and gross in the invoice columns. The recomputed
        // VAT and the difference appear only on paper.
        report.tableRow({rateText(s.rate) + QStringLiteral("%-os ÁFA:"),
                         {},
                         {},
                         {},
                         {},
                         {},
                         s.net,
                         invoiced,
                         s.gross},
                        RowKind::Total);
        report.LAPDOB();
    }
    report.doc().text(
        report.NSOR(), 20,
        QStringLiteral(
            "A program a számla végösszegét kerekíti egészre, ezért az Áfa alap és az Áfa "
            "összege kerekített értéket tartalmaz!"),
        Font::arial(6));
    // Errors from finish are returned as they are, without the readFailure prefix that read errors
    // get.
    if (auto done = report.finish(); !done) {
        return std::unexpected(done.error());
    }
    return t;
}

// ---- RSZLANONYOMTATVA

core::Result<ListTotals> RSZLANONYOMTATVA(db::Database& db, const Period& period,
                                          ReportOutput& output, const ListContext& c) {
    // Selects invoices by issue date whose printed flag is 0 or NULL. The branch below rounds nets
    // per invoice and rate in an inner query, then sums them into one row per invoice with afa set
    // to 0. An invoice counts as cancelled if any line matches the cancelled code.
    const QString where = QStringLiteral(
        " FROM %1 WHERE jel = ? AND datum >= ? AND datum <= ? AND (nyomtatva = 0 OR nyomtatva IS "
        "NULL)");
    // The net of an invoice is the sum of its nets per VAT rate, as printed
    // on the invoice list.
    const QString branch =
        QStringLiteral(
            "SELECT biz, MIN(sztelj) AS sztelj, MIN(datum) AS datum, MIN(nev) AS nev, MIN(fizmod) "
            "AS fizmod,"
            " IF(MAX(cancelled) = 1, 'STORNO', MIN(tipus)) AS tipus, SUM(brutto) AS brutto,"
            " SUM(netto) AS netto, 0 AS afa FROM (SELECT biz, MIN(sztelj) AS sztelj, MIN(datum) AS "
            "datum,"
            " MIN(nev) AS nev, MIN(fizmod) AS fizmod, MAX(storno = ?) AS cancelled, MIN(tipus) AS "
            "tipus,"
            " SUM(db * ft) AS brutto, ROUND(SUM(db * ft) / (100 + afa) * 100, 0) AS netto") +
        where + QStringLiteral(" AND biz >= ? AND biz <= ? GROUP BY biz, afa) r GROUP BY biz");
    // The number query uses the same not-printed filter, so every number range fetched in a chunk
    // holds only such invoices.
    const QString keyBranch = QStringLiteral("SELECT biz") + where;
    const QString line = core::codeText(core::RowKind::InvoiceLine);
    const db::Params keyParams{line, period.from, period.to};
    const QString title = QStringLiteral("Nem nyomtatott számlák Időszak: ") + period.text();
    Report report(output, {.title = QStringLiteral("Nem nyomtatott számlák")},
                  [&](Document& d, int page) {
                      header(d, page, c, title, true);
                      invoiceColumns(d);
                  });
    report.setProgress(c.progress);
    report.setColumns(invoiceTableColumns());
    report.START();
    ListTotals t;
    const auto read = byInvoiceNumber(
        db,
        keyBranch.arg(u"invoices_archive") + QStringLiteral(" UNION ") +
            keyBranch.arg(u"invoices") + QStringLiteral(" ORDER BY biz"),
        keyParams + keyParams,
        [&](const QString& first, const QString& last) {
            // The cancelled code comes first because the inner query's MAX(storno = ?) precedes
            // the WHERE placeholders. The range bounds come last.
            const db::Params p{core::codeText(core::Cancellation::Cancelled),
                               line,
                               period.from,
                               period.to,
                               first,
                               last};
            return db.query(QStringLiteral("SELECT * FROM (") + branch.arg(u"invoices_archive") +
                                QStringLiteral(" UNION ") + branch.arg(u"invoices") +
                                QStringLiteral(") u ORDER BY biz"),
                            p + p);
        },
        [&](const db::ResultSet& rows, qint64 invoices) {
            for (qsizetype i = 1; i <= rows.size(); ++i) {
                const InvoiceRow row = invoiceRow(rows.row(i));
                // Here one row is one invoice, so t.rows serves as the progress count for the wait
                // window and for INDEXCSIK.
                ++t.rows;
                wait(c, t.rows, invoices);
                printInvoiceRow(report, row);
                if (!row.cancelled) {
                    t.gross += row.gross;
                    t.net += row.net;
                    t.vat += row.gross - row.net;
                }
                report.INDEXCSIK(invoices, t.rows);
                report.LAPDOB();
            }
        });
    // The wait window is hidden before the read result is checked, so it also closes when reading
    // failed.
    if (c.prompter) {
        c.prompter->hideWait();
    }
    if (!read) {
        return std::unexpected(readFailure(read.error()));
    }
    invoiceTotals(report, t);
    if (auto done = report.finish(); !done) {
        return std::unexpected(done.error());
    }
    return t;
}

// ---- RNINCSSZLA

core::Result<ListTotals> RNINCSSZLA(db::Database& db, const NoInvoiceFilter& f,
                                    ReportOutput& output, const ListContext& c) {
    // Only active subscribers are listed. An empty type or town adds no condition. Parameters are
    // appended in the same order as their placeholders: status, then type and town when set, then
    // the eight values of the NOT EXISTS clauses.
    QString where = QStringLiteral(" WHERE s.aktiv = ?");
    db::Params base{core::codeText(core::SubscriberStatus::Active)};
    if (!f.type.isEmpty()) {
        where += QStringLiteral(" AND s.tipus = ?");
        base << f.type;
    }
    if (!f.town.isEmpty()) {
        where += QStringLiteral(" AND c.name = ?");
        base << f.town;
    }
    // Only live invoice lines count as an invoice.
    const QString none = QStringLiteral(
        " AND NOT EXISTS (SELECT 1 FROM invoices_archive a WHERE a.sub_id = s.id AND a.jel = ? AND "
        "a.storno <> ?"
        " AND a.datum >= ? AND a.datum <= ?)"
        " AND NOT EXISTS (SELECT 1 FROM invoices i WHERE i.sub_id = s.id AND i.jel = ? AND "
        "i.storno <> ?"
        " AND i.datum >= ? AND i.datum <= ?)");
    const QString line = core::codeText(core::RowKind::InvoiceLine);
    const QString cancelled = core::codeText(core::Cancellation::Cancelled);
    // Each NOT EXISTS clause takes the line kind, the cancelled code and both period ends, once
    // for the archive table and once for the current table.
    base << line << cancelled << f.period.from << f.period.to << line << cancelled << f.period.from
         << f.period.to;
    const QString from = QStringLiteral(
        " FROM subs s JOIN cities c ON c.id = s.city_id JOIN streets st ON st.id = s.street_id");
    // The count uses the same joins and conditions as the page query, so the progress total of
    // INDEXCSIK matches the rows that will be listed.
    const auto count = db.query(QStringLiteral("SELECT COUNT(*)") + from + where + none, base);
    if (!count) {
        return std::unexpected(readFailure(count.error()));
    }
    const qint64 total = count->value(1, 1).toInt();
    Report report(output, {.title = QStringLiteral("Nem készült számla")},
                  [&](Document& d, int page) {
                      header(d, page, c, QStringLiteral("Nem készült számla"), false);
                      d.text(35, 20, QStringLiteral("Ügyfél"), Font::arial(7));
                      d.text(35, 100, QStringLiteral("Lakcím"), Font::arial(7));
                      d.line(38, 20, 38, 200);
                  });
    report.setProgress(c.progress);
    report.setColumns({QStringLiteral("Ügyfél"), QStringLiteral("Lakcím")});
    report.START();
    ListTotals t;
    // Keyset paging. The first page is read without a key. Each later page starts after the (name,
    // id) of the previous page's last row, and the id breaks ties between equal names. The pages
    // therefore neither repeat nor skip rows.
    const auto read = readChunks(
        kChunk,
        [&](const db::Row* last) -> core::Result<db::ResultSet> {
            db::Params p = base;
            QString key;
            if (last) {
                key = QStringLiteral(" AND (s.name, s.id) > (?, ?)");
                // These values come from the last row's "name" and "id" columns, which the page
                // query selects as s.name and s.id.
                p << last->text(u"name") << (*last)[u"id"].toInt();
            }
            auto r = db.query(
                QStringLiteral(
                    "SELECT s.id, s.name, c.name AS town, st.name AS street, s.hazszam") +
                    from + where + none + key + QStringLiteral(" ORDER BY s.name, s.id LIMIT ?"),
                p << kChunk);
            if (!r) {
                return failed(r.error());
            }
            return r;
        },
        [&](const db::ResultSet& rows) {
            for (qsizetype i = 1; i <= rows.size(); ++i) {
                const db::Row r = rows.row(i);
                const QString address =
                    r.text(u"town") + u' ' + r.text(u"street") + u' ' + r.text(u"hazszam");
                report.doc().text(report.NSOR(), 20, r.text(u"name"), Font::arial(7));
                report.doc().text(report.NSOR(), 100, address, Font::arial(7));
                report.tableRow({r.text(u"name"), address});
                ++t.rows;
                report.INDEXCSIK(total, t.rows);
                report.LAPDOB();
            }
        });
    if (!read) {
        return std::unexpected(readFailure(read.error()));
    }
    if (auto done = closeSubscriberList(report, t.rows); !done) {
        return std::unexpected(done.error());
    }
    return t;
}

// ---- RSZLAKSZAMA

core::Result<ListTotals> RSZLAKSZAMA(db::Database& db, const Period& period, ReportOutput& output,
                                     const ListContext& c) {
    // One printed line: the product group name, the itj code, summed gross and net, and the number
    // of invoice lines counted.
    struct Line {
        QString group, code;
        core::Money gross, net;
        qint64 count = 0;
    };
    // Each row of the current table becomes its own line. Rows are grouped by month, group and
    // code and sorted by group, code and month, so one group/code pair appears once for each month
    // it has rows in. Archive rows are then added into the first line with the same group and
    // code, or appended at the end.
    QList<Line> lines;
    // Nets per VAT rate first, then summed, as on the invoices themselves.
    const QString sql = QStringLiteral(
        "SELECT honap, csoport, itj, SUM(tetel) AS tetel, SUM(brutto) AS brutto, SUM(netto) AS "
        "netto FROM ("
        " SELECT LEFT(i.datum, 7) AS honap, COALESCE(p.csoport, 0) AS csoport, i.itj, COUNT(*) AS "
        "tetel,"
        " SUM(i.db * i.ft) AS brutto, ROUND(SUM(i.db * i.ft) / (100 + i.afa) * 100, 0) AS netto"
        " FROM %1 i LEFT JOIN products p ON p.id = i.product_id"
        " WHERE i.jel = ? AND i.storno <> ? AND i.datum >= ? AND i.datum <= ? AND i.itj <> ''"
        " GROUP BY honap, csoport, i.itj, i.afa) g GROUP BY honap, csoport, itj ORDER BY csoport, "
        "itj, honap");
    // The line kind, the cancelled code to exclude, and the period ends, in placeholder order.
    // Both tables are queried with these.
    const db::Params params{core::codeText(core::RowKind::InvoiceLine),
                            core::codeText(core::Cancellation::Cancelled), period.from, period.to};
    // csoport is a 1-based index into the context's product groups. A group of 0, which the
    // COALESCE gives when the product row is missing, or any group past the list's end, prints as
    // "ISMERETLEN". For example, group 3 reads productGroups.at(2).
    const auto groupName = [&](qint64 g) {
        return g > 0 && g <= c.productGroups.size() ? c.productGroups.at(g - 1)
                                                    : QStringLiteral("ISMERETLEN");
    };
    const auto current = db.query(sql.arg(u"invoices"), params);
    if (!current) {
        return std::unexpected(readFailure(current.error()));
    }
    for (qsizetype i = 1; i <= current->size(); ++i) {
        const db::Row r = current->row(i);
        lines.append({groupName(r[u"csoport"].toInt()), r.text(u"itj"), r[u"brutto"].toMoney(),
                      r[u"netto"].toMoney(), r[u"tetel"].toInt()});
    }
    // The archive is read second, and an error in either query stops the report before anything is
    // drawn.
    const auto archive = db.query(sql.arg(u"invoices_archive"), params);
    if (!archive) {
        return std::unexpected(readFailure(archive.error()));
    }
    for (qsizetype i = 1; i <= archive->size(); ++i) {
        const db::Row r = archive->row(i);
        const Line add{groupName(r[u"csoport"].toInt()), r.text(u"itj"), r[u"brutto"].toMoney(),
                       r[u"netto"].toMoney(), r[u"tetel"].toInt()};
        auto it = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
            return l.group == add.group && l.code == add.code;
        });
        if (it == lines.end()) {
            lines.append(add);
        } else {
            it->gross += add.gross;
            it->net += add.net;
            it->count += add.count;
        }
    }
    const QString title =
        QStringLiteral("Számlák száma, csomagok szerint Időszak: ") + period.text();
    Report report(output, {.title = QStringLiteral("Számlák száma, csomagok szerint")},
                  [&](Document& d, int page) {
                      header(d, page, c, title, false);
                      d.text(35, 20, QStringLiteral("Megnevezés"), Font::arial(7));
                      d.text(35, 60, QStringLiteral("Itj"), Font::arial(7));
                      d.text(35, 100, QStringLiteral("B Összeg"), Font::arial(7), Align::Right);
                      d.text(35, 140, QStringLiteral("N Összeg"), Font::arial(7), Align::Right);
                      d.text(35, 180, QStringLiteral("Áfa"), Font::arial(7), Align::Right);
                      d.text(35, 200, QStringLiteral("Tételszám"), Font::arial(7), Align::Right);
                      d.line(38, 20, 38, 200);
                  });
    report.setProgress(c.progress);
    report.setColumns({QStringLiteral("Megnevezés"), QStringLiteral("Itj"),
                       QStringLiteral("B Összeg"), QStringLiteral("N Összeg"),
                       QStringLiteral("Áfa"), QStringLiteral("Tételszám")});
    report.START();
    ListTotals t;
    // t.rows counts printed lines and t.count sums their item counts; the VAT is gross minus net
    // on each line and in the totals.
    for (const Line& l : lines) {
        const double at = report.NSOR();
        Document& d = report.doc();
        d.text(at, 20, l.group, Font::arial(6));
        d.text(at, 60, l.code, Font::arial(6));
        d.text(at, 100, core::formatAmount(l.gross), Font::arial(6), Align::Right);
        d.text(at, 140, core::formatAmount(l.net), Font::arial(6), Align::Right);
        d.text(at, 180, core::formatAmount(l.gross - l.net), Font::arial(6), Align::Right);
        d.text(at, 200, QString::number(l.count), Font::arial(6), Align::Right);
        report.tableRow({l.group, l.code, l.gross, l.net, l.gross - l.net, l.count});
        ++t.rows;
        t.gross += l.gross;
        t.net += l.net;
        t.vat += l.gross - l.net;
        t.count += l.count;
        report.INDEXCSIK(lines.size(), t.rows);
        report.LAPDOB();
    }
    Document& d = report.doc();
    d.line(report.NSOR(), 20, report.NSOR(), 200);
    const double at = report.NSOR() + 2;
    d.text(at, 100, QStringLiteral("Összesen: ") + core::formatAmount(t.gross), Font::arial(7),
           Align::Right);
    d.text(at, 140, core::formatAmount(t.net), Font::arial(7), Align::Right);
    d.text(at, 180, core::formatAmount(t.vat), Font::arial(7), Align::Right);
    d.text(at, 200, QString::number(t.count), Font::arial(7), Align::Right);
    report.tableRow({QStringLiteral("Összesen"), {}, t.gross, t.net, t.vat, t.count},
                    RowKind::Total);
    if (auto done = report.finish(); !done) {
        return std::unexpected(done.error());
    }
    return t;
}

// ---- RUGYFDIJCSOM

core::Result<ListTotals> RUGYFDIJCSOM(db::Database& db, const SubscriberFilter& filter,
                                      ReportOutput& output, const ListContext& c) {
    // Only the copy is changed, so the caller's filter keeps its until.
    SubscriberFilter f = filter;
    f.until.reset();  // the balance without a date limit
    Report report(output, {.title = QStringLiteral("Előfizetők")}, [&](Document& d, int page) {
        header(d, page, c, QStringLiteral("Előfizetők"), false);
        d.text(35, 20, QStringLiteral("Ügyfél"), Font::arial(7));
        d.text(35, 80, QStringLiteral("Lakcím"), Font::arial(7));
        d.text(35, 150, QStringLiteral("Díjcsomag"), Font::arial(7));
        d.line(38, 20, 38, 200);
    });
    report.setProgress(c.progress);
    report.setColumns(
        {QStringLiteral("Ügyfél"), QStringLiteral("Lakcím"), QStringLiteral("Díjcsomag")});
    report.START();
    ListTotals t;
    QString failure;
    const auto read =
        selectSubscribers(db, f, c.today, [&](const QList<SelectedSubscriber>& chunk) {
            if (!failure.isEmpty()) {
                return;
            }
            // The package lines of the chunk's subscribers, current today.
            QString marks;
            // The first two values are today's date for "kezdete <= ?" and "lej > ?". Then each
            // subscriber id is appended, and marks gets one "?" for each, so three subscribers
            // give "?, ?, ?".
            db::Params p{c.today, c.today};
            for (const SelectedSubscriber& s : chunk) {
                marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
                p << s.id;
            }
            const auto packages = db.query(
                QStringLiteral(
                    "SELECT l.sub_id, p.nev FROM rates r JOIN provlocations l ON l.id = "
                    "r.provlocation_id"
                    " JOIN products p ON p.id = r.product_id WHERE r.kezdete <= ? AND r.lej > ?"
                    " AND l.sub_id IN (") +
                    marks + QStringLiteral(") ORDER BY l.sub_id, r.provlocation_id, p.itj, p.nev"),
                p);
            if (!packages) {
                failure = packages.error().message;
                return;
            }
            // Package names are gathered per subscriber in the query's order: by location, itj and
            // name.
            QHash<qint64, QStringList> bySubscriber;
            for (qsizetype i = 1; i <= packages->size(); ++i) {
                bySubscriber[packages->row(i)[u"sub_id"].toInt()].append(
                    packages->row(i).text(u"nev"));
            }
            for (const SelectedSubscriber& s : chunk) {
                report.doc().text(report.NSOR(), 20, s.name, Font::arial(7));
                report.doc().text(report.NSOR(), 80, s.address(), Font::arial(7));
                // Subscribers without a current package get an empty list, so they get a name and
                // address line and an empty package column.
                const QStringList lines = bySubscriber.value(s.id.value());
                report.tableRow({s.name, s.address(), lines.join(QStringLiteral(", "))});
                // Package lines one under the other, 3 mm apart, and 3 mm
                // after the subscriber, with the list's page break.
                for (const QString& line : lines) {
                    report.doc().text(report.NSOR(), 150, line, Font::arial(7));
                    report.advance(3);
                }
                report.advance(3);
                ++t.rows;
            }
        });
    // The error whose message equals noStatusMessage() is returned unchanged. Other read errors
    // get the readFailure prefix.
    if (!read) {
        return std::unexpected(
            read.error().message == noStatusMessage() ? read.error() : readFailure(read.error()));
    }
    // A failed package query is reported only after selectSubscribers has finished, again with the
    // readFailure prefix.
    if (!failure.isEmpty()) {
        return std::unexpected(readFailure(core::Error{failure, {}}));
    }
    if (auto done = closeSubscriberList(report, t.rows); !done) {
        return std::unexpected(done.error());
    }
    return t;
}

// ---- RDIJLEJAR

core::Result<ListTotals> RDIJLEJAR(db::Database& db, ExpiryChoice choice, const Period& period,
                                   ReportOutput& output, const ListContext& c) {
    // Loyalty mode lists rates whose loyalty end falls in the period and that carry the itj code
    // given below. The other mode lists rates whose end date falls in the period, outside
    // kPromotionGroup.
    const bool loyalty = choice == ExpiryChoice::Loyalty;
    constexpr int kPromotionGroup = 8;
    QString sql = QStringLiteral(
        "SELECT s.id, s.name, c.name AS town, st.name AS street, l.hsz, p.nev AS product, "
        "p.csoport,"
        " r.huseg_lej, r.lej FROM provlocations l JOIN subs s ON s.id = l.sub_id"
        " JOIN cities c ON c.id = l.city_id JOIN streets st ON st.id = l.street_id"
        " JOIN rates r ON r.provlocation_id = l.id JOIN products p ON p.id = r.product_id"
        " WHERE s.aktiv = ?");
    db::Params params{core::codeText(core::SubscriberStatus::Active)};
    if (loyalty) {
        sql += QStringLiteral(" AND r.huseg_lej >= ? AND r.huseg_lej <= ? AND p.itj = ?");
        params << period.from << period.to << QStringLiteral("64.20");
    } else {
        sql += QStringLiteral(" AND r.lej >= ? AND r.lej <= ? AND p.csoport <> ?");
        params << period.from << period.to << kPromotionGroup;
    }
    // LPAD pads house numbers to 10 characters with spaces, so shorter numbers sort first. For
    // example, "9" sorts before "10", while plain text order would put "10" first.
    sql += QStringLiteral(" ORDER BY c.name, st.name, LPAD(l.hsz, 10, ' '), l.id, r.id");
    const auto rows = db.query(sql, params);
    if (!rows) {
        return std::unexpected(readFailure(rows.error()));
    }
    const QString title =
        loyalty ? QStringLiteral("Lejáró AKCIÓS díjtételek") : QStringLiteral("Lejáró díjtételek");
    const QString dateHead = loyalty ? QStringLiteral("Hűség lejár") : QStringLiteral("Lejár");
    Report report(output, {.title = title}, [&](Document& d, int page) {
        header(d, page, c, title, false);
        if (loyalty) {
            d.text(29, 105, QStringLiteral("Csak az akciók!"), Font::arial(6), Align::Center);
        }
        d.text(35, 25, QStringLiteral("Ügyfél"), Font::arial(7), Align::Right);
        d.text(35, 80, QStringLiteral("Cím"), Font::arial(7));
        d.text(35, 130, QStringLiteral("Díjcsomag"), Font::arial(7));
        d.text(35, 180, dateHead, Font::arial(7));
        d.line(38, 20, 38, 200);
    });
    report.setProgress(c.progress);
    report.setColumns({QStringLiteral("Azonosító"), QStringLiteral("Ügyfél"), QStringLiteral("Cím"),
                       QStringLiteral("Díjcsomag"), dateHead});
    report.START();
    ListTotals t;
    // Loyalty mode prints in size 7 with bold names; the other mode prints everything but the id
    // in size 6.
    const double size = loyalty ? 7 : 6;
    for (qsizetype i = 1; i <= rows->size(); ++i) {
        const db::Row r = rows->row(i);
        // Progress is counted on every fetched row before the group check, so the bar reaches its
        // end even when rows are skipped.
        report.INDEXCSIK(rows->size(), i);
        // Loyalty rows outside kPromotionGroup are dropped here, after the query, so they count
        // neither in t.rows nor in the closing total.
        if (loyalty && r[u"csoport"].toInt() != kPromotionGroup) {
            continue;
        }
        const QDate date = loyalty ? r[u"huseg_lej"].toDate() : r[u"lej"].toDate();
        const QString address =
            r.text(u"town") + QStringLiteral(", ") + r.text(u"street") + u' ' + r.text(u"hsz");
        Document& d = report.doc();
        const double at = report.NSOR();
        d.text(at, 25, r.text(u"id"), Font::arial(size, true), Align::Right);
        d.text(at, 30, r.text(u"name"), Font::arial(size, loyalty));
        d.text(at, 80, address, Font::arial(size));
        d.text(at, 130, r.text(u"product"), Font::arial(size));
        d.text(at, 180, core::dateText(date), Font::arial(size));
        // The id goes into the table as an integer and the date as a date value, although both are
        // printed as text.
        report.tableRow({r[u"id"].toInt(), r.text(u"name"), address, r.text(u"product"), date});
        ++t.rows;
        report.LAPDOB();
    }
    // The closing count is t.rows, so it counts only the packages actually listed.
    report.doc().line(report.NSOR(), 140, report.NSOR(), 200);
    report.doc().text(report.NSOR() + 2, 120,
                      QString::number(t.rows) + QStringLiteral(" db csomag"), Font::arial(7),
                      Align::Right);
    report.tableRow({{}, QString::number(t.rows) + QStringLiteral(" db csomag")}, RowKind::Total);
    if (auto done = report.finish(); !done) {
        return std::unexpected(done.error());
    }
    return t;
}

}  // namespace tarvo::reports
