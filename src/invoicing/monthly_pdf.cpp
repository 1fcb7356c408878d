/*
 * Builds one PDF of a month's invoices per town, reading both the current and the archive invoice
 * ledgers. monthlyTowns lists the towns with their invoice counts. generateMonthlyPdf hands the
 * towns to worker threads through a shared atomic index, and each worker opens its own database
 * connection with the request's parameters, gathers one town's lines, balances and last payments
 * through readTown, renders them and writes the file. The workers share one mutex that guards the
 * progress state and the written and refused maps, and the progress callback is called under it.
 * After every worker has joined, the result is assembled in town-name order and each refused file
 * is logged through the caller's connection.
 */
#include "invoicing/monthly_pdf.h"

#include "core/clock.h"
#include "core/codes.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/helpers.h"
#include "documents/pdf_writer.h"
#include "invoicing/invoice_printing.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace tarvo::invoicing {
namespace {

// Zero-pads to at least two digits: 3 gives "03" and 11 stays "11"; used for month folders and
// file names.
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Workers never ask: a question gets "no", a message goes nowhere but the
// error they return.
class SilentPrompter : public core::Prompter {
public:
    // Every method returns at once with nothing, false or no value, so a worker's connection never
    // gets an interactive answer.
    void message(const QString&, const QString&, core::MessageKind) override {}
    bool question(const QString&, const QString&) override { return false; }
    std::optional<QString> input(const QString&, const QString&, bool) override { return std::nullopt; }
    std::optional<QString> openFile(const core::PathChoice&) override { return std::nullopt; }
    std::optional<QString> saveFile(const core::PathChoice&) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const core::PathChoice&) override { return std::nullopt; }
};

// A month as a half-open range: first is the 1st and next is the 1st of the following month, and
// the queries test datum >= first AND datum < next, so March 2026 runs from 2026-03-01 up to, but
// not including, 2026-04-01.
struct Month {
    QDate first, next;
};

// The (subscriber, issue date) pairs of a town's invoices of the month.
const QString kPairs = QStringLiteral(
    "(SELECT DISTINCT sub_id, datum FROM invoices WHERE varos = ? AND jel = ? AND datum >= ? AND datum < ? "
    "UNION SELECT DISTINCT sub_id, datum FROM invoices_archive WHERE varos = ? AND jel = ? AND datum >= ? "
    "AND datum < ?) x");

// Supplies the eight values for kPairs' placeholders in their textual order: town, line code,
// first and next, once for the current ledger and once for the archive. Callers append their own
// values after these.
db::Params pairParams(const QString& town, const Month& m) {
    const QString line = core::codeText(core::RowKind::InvoiceLine);
    return {town, line, m.first, m.next, town, line, m.first, m.next};
}

using PairKey = std::pair<qint64, QDate>;

// Holds the town's invoices. Each InvoiceRecord groups the print lines of one invoice number, and
// readTown fills in its balance and last payment.
struct TownData {
    QList<InvoiceRecord> invoices;
};

// Everything a town's file needs in a few set-based reads: the lines of
// both ledgers, the balances at each issue date, the last payments.
core::Result<TownData> readTown(db::Database& db, const QString& town, const Month& m) {
    const QString line = core::codeText(core::RowKind::InvoiceLine);
    const QString payment = core::codeText(core::RowKind::Payment);
    const QString cancelled = core::codeText(core::Cancellation::Cancelled);

    TownData data;
    // byNumber maps an invoice number to its index in data.invoices, so the lines of one number
    // from either pass go into the same record.
    QHash<QString, qsizetype> byNumber;
    QSet<QString> current;
    // The current ledger is read first, then the archive. After the first pass, current holds the
    // numbers seen there, so the second pass can drop the archive lines of those numbers.
    for (const bool archive : {false, true}) {
        const auto r = db.query(printLineSelect(archive) +
                                    QStringLiteral("WHERE i.varos = ? AND i.jel = ? AND i.datum >= ? AND i.datum < ? "
                                                   "ORDER BY CAST(i.biz AS UNSIGNED), i.biz, i.provlocation_id, "
                                                   "i.itj, i.cikk, i.id"),
                                {town, line, m.first, m.next});
        if (!r) {
            return std::unexpected(r.error().after(QStringLiteral("A számlák nem olvashatók:")));
        }
        QSet<QString> seen;
        // Result rows are numbered from 1.
        for (qsizetype i = 1; i <= r->size(); ++i) {
            PrintLine l = printLineFrom(r->row(i));
            // A number still in the current ledger is read from there only.
            if (archive && current.contains(l.number)) {
                continue;
            }
            seen.insert(l.number);
            auto it = byNumber.find(l.number);
            if (it == byNumber.end()) {
                it = byNumber.insert(l.number, data.invoices.size());
                data.invoices.append(InvoiceRecord{});
            }
            data.invoices[*it].lines.append(std::move(l));
        }
        // After the first pass this is the set of current-ledger numbers; the assignment after the
        // archive pass is not read again.
        current = seen;
    }
    // Both ledgers in number order together.
    std::stable_sort(data.invoices.begin(), data.invoices.end(), [](const InvoiceRecord& a, const InvoiceRecord& b) {
        // Orders by number length, then by text, so purely numeric numbers sort numerically: "99"
        // comes before "100", which plain text order would reverse. Records exist only once a line
        // has been appended, so first() always has a line.
        const QString& x = a.lines.first().number;
        const QString& y = b.lines.first().number;
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });

    // Keyed by (subscriber, issue date), because one subscriber may have invoices on several dates
    // of the month, and each shows the balance as of its own date.
    QHash<PairKey, core::Money> balances;
    {
        db::Params params{line, payment};
        params += pairParams(town, m);
        params += db::Params{cancelled, line, payment};
        // Parameters follow the placeholders in order: the two CASE codes, kPairs' eight values,
        // then the cancelled code and the two kinds in the join. MAX takes the subscriber's
        // opening amount, which repeats on every joined row. Invoice lines count db × ft and
        // payments count ft, both up to and including the pair's date and without cancelled rows.
        const auto r = db.query(
            QStringLiteral("SELECT x.sub_id, x.datum, COALESCE(MAX(s.nyitoft), 0) AS nyito, "
                           "COALESCE(SUM(CASE WHEN i.jel = ? THEN i.db * i.ft END), 0) AS szamla, "
                           "COALESCE(SUM(CASE WHEN i.jel = ? THEN i.ft END), 0) AS befiz FROM ") +
                kPairs +
                QStringLiteral(" LEFT JOIN subs s ON s.id = x.sub_id LEFT JOIN invoices i ON i.sub_id = x.sub_id "
                               "AND i.datum <= x.datum AND i.storno <> ? AND i.jel IN (?, ?) "
                               "GROUP BY x.sub_id, x.datum"),
            params);
        if (!r) {
            return std::unexpected(r.error().after(QStringLiteral("Az egyenlegek nem olvashatók:")));
        }
        for (qsizetype i = 1; i <= r->size(); ++i) {
            const db::Row row = r->row(i);
            // The balance is opening plus payments minus invoiced: an opening of 1000, payments of
            // 5000 and one line of 2 × 2500 give 1000 + 5000 − 5000 = 1000.
            balances.insert({row[u"sub_id"].toInt(), row[u"datum"].toDate()},
                            row[u"nyito"].toMoney() + row[u"befiz"].toMoney() - row[u"szamla"].toMoney());
        }
    }

    // The last payment on or before each pair's date is found in each ledger separately, then the
    // two are merged.
    QHash<PairKey, LastPayment> payments;
    for (const bool archive : {false, true}) {
        db::Params params = pairParams(town, m);
        params += db::Params{payment, cancelled};
        // ROW_NUMBER orders each pair's payments newest first by date, then by id, so rn = 1
        // leaves one row per pair within this ledger.
        const auto r = db.query(
            QStringLiteral("SELECT sub_id, inv, datum, ft FROM (SELECT x.sub_id, x.datum AS inv, p.datum, p.ft, "
                           "ROW_NUMBER() OVER (PARTITION BY x.sub_id, x.datum ORDER BY p.datum DESC, p.id DESC) "
                           "AS rn FROM ") +
                kPairs + QStringLiteral(" JOIN ") +
                (archive ? QStringLiteral("invoices_archive") : QStringLiteral("invoices")) +
                QStringLiteral(" p ON p.sub_id = x.sub_id AND p.jel = ? AND p.storno <> ? AND p.datum <= x.datum) t "
                               "WHERE rn = 1"),
            params);
        if (!r) {
            return std::unexpected(r.error().after(QStringLiteral("A befizetések nem olvashatók:")));
        }
        for (qsizetype i = 1; i <= r->size(); ++i) {
            const db::Row row = r->row(i);
            const PairKey key{row[u"sub_id"].toInt(), row[u"inv"].toDate()};
            const LastPayment p{row[u"datum"].toDate(), row[u"ft"].toMoney()};
            const auto it = payments.find(key);
            // Across ledgers the later date wins. On equal dates the current ledger's row, which
            // is read first, stays.
            if (it == payments.end() || p.date > it->date) {
                payments.insert(key, p);
            }
        }
    }
    for (InvoiceRecord& record : data.invoices) {
        const PairKey key{record.lines.first().subscriberId.value(), record.lines.first().date};
        // The key comes from the record's first line. A pair missing from balances yields a
        // default Money, and a pair without a payment leaves lastPayment unset.
        record.balance = balances.value(key);
        if (const auto it = payments.constFind(key); it != payments.cend()) {
            record.lastPayment = *it;
        }
    }
    return data;
}

}  // namespace

QString townFileName(const QString& town) {
    QString name = town.trimmed();
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    // Names Windows keeps for devices, and trailing dots, are not files.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) {
        // Trailing dots and spaces are stripped repeatedly, so "Pécs. ." ends as "Pécs".
        name.chop(1);
    }
    // A name left empty, such as one made only of spaces or dots, becomes "_" so the file still
    // has a base name.
    if (name.isEmpty() || name == u"." || name == u"..") {
        name = QStringLiteral("_");
    }
    return name;
}

// Year folder, month folder, then year_month_town.pdf: 2026, 3 and "Pécs" give
// "2026/03/2026_03_Pécs.pdf".
QString monthlyPdfRelativePath(int year, int month, const QString& town) {
    const QString y = QString::number(year);
    return y + QLatin1Char('/') + twoDigits(month) + QLatin1Char('/') + y + QLatin1Char('_') + twoDigits(month) +
           QLatin1Char('_') + townFileName(town) + QStringLiteral(".pdf");
}

// Fills a request from the caller's state. The only step that can fail is reading the bank
// accounts, and that error is passed back unchanged.
core::Result<MonthlyRequest> monthlyRequest(db::Database& db, const QStringList& cegtomb,
                                            const core::DataRoot& folders, const QString& logFolder, int year,
                                            int month, const QString& author, const QDateTime& now, int workers) {
    MonthlyRequest r;
    r.year = year;
    r.month = month;
    r.stationery.company = Company::fromList(cegtomb);
    auto accounts = readBankAccounts(db, r.stationery.company.bankAccount);
    if (!accounts) {
        return std::unexpected(accounts.error());
    }
    r.stationery.accounts = *accounts;
    r.stationery.assets = printAssets(folders.root());
    r.folders = folders;
    r.author = author;
    r.now = now;
    r.workers = workers;
    // The workers later connect with these same parameters instead of sharing db.
    r.server = db.params();
    r.logFolder = logFolder;
    return r;
}

// Counts distinct invoice numbers per town over the union of both ledgers, so a number present in
// both is counted once. Rows come back ordered by town name.
core::Result<QList<std::pair<QString, qint64>>> monthlyTowns(db::Database& db, int year, int month) {
    const QDate first(year, month, 1);
    const QDate next = first.addMonths(1);
    const QString line = core::codeText(core::RowKind::InvoiceLine);
    const auto r = db.query(u"SELECT varos, COUNT(DISTINCT biz) AS n FROM ("
                            u"SELECT varos, biz FROM invoices WHERE jel = ? AND datum >= ? AND datum < ? "
                            u"UNION SELECT varos, biz FROM invoices_archive WHERE jel = ? AND datum >= ? AND datum < ?"
                            u") t GROUP BY varos ORDER BY varos",
                            {line, first, next, line, first, next});
    if (!r) {
        return std::unexpected(r.error().after(QStringLiteral("A települések nem olvashatók:")));
    }
    QList<std::pair<QString, qint64>> towns;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        towns.append({r->row(i).text(u"varos"), r->row(i)[u"n"].toInt()});
    }
    return towns;
}

core::Result<MonthlyResult> generateMonthlyPdf(db::Database& db, const MonthlyRequest& request,
                                               const std::function<void(const MonthlyProgress&)>& progress) {
    // Checked before any query: a month outside 1 to 12, or a year before 1900, is refused.
    if (request.month < 1 || request.month > 12 || request.year < 1900) {
        return core::fail(QStringLiteral("Hibás hónap: %1-%2").arg(request.year).arg(request.month));
    }
    auto towns = monthlyTowns(db, request.year, request.month);
    if (!towns) {
        return std::unexpected(towns.error());
    }
    const Month month{QDate(request.year, request.month, 1), QDate(request.year, request.month, 1).addMonths(1)};
    // The year/month folder is ensured before any worker starts; if that fails, the run ends with
    // no file written.
    const auto folder = request.folders.ensure(core::Folder::PdfInvoices,
                                               QString::number(request.year) + QLatin1Char('/') +
                                                   twoDigits(request.month));
    if (!folder) {
        return std::unexpected(folder.error());
    }

    // Largest towns first, so the last file to finish is a small one.
    QList<std::pair<QString, qint64>> order = *towns;
    // stable_sort keeps name order among towns with equal counts.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    // lock guards state, written, refused and writtenInvoices, and it serialises every progress
    // call. The callback is therefore entered by one thread at a time, though not on the caller's
    // thread when there is more than one worker.
    std::mutex lock;
    MonthlyProgress state;
    state.townsTotal = static_cast<int>(order.size());
    for (const auto& t : order) {
        // invoicesTotal is the sum of monthlyTowns' counts. invoicesDone grows only for rendered
        // invoices, so a town that fails leaves the done count short of the total.
        state.invoicesTotal += t.second;
    }
    QHash<QString, QString> written;   // town -> file
    QHash<QString, QString> refused;   // town -> why
    qint64 writtenInvoices = 0;
    // Applies a change and reports it under the lock, so the callback always sees a consistent
    // state.
    const auto report = [&](const std::function<void(MonthlyProgress&)>& change) {
        std::lock_guard guard(lock);
        change(state);
        if (progress) {
            progress(state);
        }
    };
    // The first report, with nothing done, goes out before any worker starts.
    if (progress) {
        progress(state);
    }

    // Each worker takes the next index by post-increment, so each town goes to one worker only,
    // and a worker stops once the index passes the end.
    std::atomic<qsizetype> next{0};
    // Every worker creates its own clock, silent prompter, text log and MariaDB connection, so no
    // database object is shared across threads.
    const auto work = [&]() {
        core::SystemClock clock;
        SilentPrompter prompter;
        core::TextLog log(request.logFolder, clock);
        log.setDebugMode(false);
        db::Database own(db::createMariaDbConnection(), prompter, log);
        own.setInteractive(false);
        own.setParams(request.server);
        // The connection is tried once. If it fails, each town this worker takes is refused with a
        // no-connection message rather than left to another worker.
        const bool connected = own.SQL_CONNECT() && own.SQL_DATABASE_CONNECT();
        for (qsizetype i = next++; i < order.size(); i = next++) {
            const QString& town = order[i].first;
            const QString path = QDir(request.folders.path(core::Folder::PdfInvoices))
                                     .filePath(monthlyPdfRelativePath(request.year, request.month, town));
            // Announces the town as started before it is read.
            report([&](MonthlyProgress& p) { p.town = town; });
            QString why;
            qint64 count = 0;
            if (!connected) {
                why = QStringLiteral("nincs kapcsolat az adatbázissal");
            } else if (const auto data = readTown(own, town, month); !data) {
                why = data.error().message;
            } else {
                documents::Document document(QStringLiteral("Számlák"));
                LayoutOptions options;
                options.mode = PrintMode::Print;
                options.pdf = true;
                options.balanceBlock = true;
                options.today = request.now.date();
                for (const InvoiceRecord& record : data->invoices) {
                    // copy follows the printed flag of the invoice's first line.
                    options.copy = record.lines.first().printed;
                    renderInvoice(document, record, request.stationery, options);
                    ++count;
                    report([](MonthlyProgress& p) { ++p.invoicesDone; });
                }
                // The PDF title uses the file's base name, for example "2026_03_Pécs".
                document.info() = invoicePdfInfo(QStringLiteral("Számlák"), QFileInfo(path).completeBaseName(),
                                                 request.author, request.now);
                if (const auto w = documents::writePdf(document, path); !w) {
                    why = w.error().detail;
                }
            }
            // The outcome is recorded and reported under one hold of the lock; an empty why is
            // what marks success.
            std::lock_guard guard(lock);
            if (why.isEmpty()) {
                written.insert(town, path);
                writtenInvoices += count;
            } else {
                refused.insert(town, QDir::toNativeSeparators(path) + QStringLiteral(": ") + why);
            }
            ++state.townsDone;
            state.town = town;
            if (progress) {
                progress(state);
            }
        }
    };
    // The worker count is clamped to between 1 and the number of towns. Asking for 8 with 3 towns
    // gives 3; with no towns it gives 1, and that worker's loop ends at once. A single worker runs
    // on the calling thread.
    const int workers = std::clamp(request.workers, 1, std::max<int>(1, static_cast<int>(order.size())));
    if (workers == 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i) {
            threads.emplace_back(work);
        }
        for (std::thread& t : threads) {
            t.join();
        }
    }

    MonthlyResult result;
    result.written = writtenInvoices;
    // Results follow monthlyTowns' name order, not completion order. Each refused file is also
    // written to the event log through the caller's db, on the calling thread, after all workers
    // have joined.
    for (const auto& t : *towns) {
        if (written.contains(t.first)) {
            result.files.append(written.value(t.first));
        } else if (refused.contains(t.first)) {
            result.failed.append(refused.value(t.first));
            db::ESEMENYNAPLO(db, QStringLiteral("PDF"),
                             QStringLiteral("Havi PDF számla nem készült el: ") + refused.value(t.first), {},
                             QStringLiteral("error"));
        }
    }
    return result;
}

QString monthlyResultMessage(const MonthlyResult& result) {
    // The count is right-justified to 10 characters, so 42 becomes eight spaces and then "42". Any
    // failures follow, one per CRLF-separated line.
    QString text = QString::number(result.written).rightJustified(10) +
                   QStringLiteral(" db számla került PDF állományba.");
    if (!result.failed.isEmpty()) {
        text += QStringLiteral("\r\nNem készült el:\r\n") + result.failed.join(QStringLiteral("\r\n"));
    }
    return text;
}

}  // namespace tarvo::invoicing
