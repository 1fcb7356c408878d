/*
 * Produces the banking reports: payment summaries and per-day payment lists drawn from both the
 * live and the archive invoice tables, monthly bank deposit totals, and a list of unmatched bank
 * deposits. STARTNEW reads everything through readPaymentsReport and hands it to printPayments.
 * START_REPBANKDEPOSIT reads with unmatchedDeposits and prints with printUnmatched, either to a
 * preview or to a new PDF file. Queries use positional parameters whose order must follow the SQL
 * text, and result rows are indexed from 1. Per-day detail rows are queried lazily while printing,
 * through a closure that keeps a reference to the database.
 */
#include "banking/reports.h"

#include "banking/records.h"
#include "core/codes.h"
#include "core/formats.h"
#include "db/helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvo::banking {

namespace {

using documents::Align;
using documents::Font;

// Gives the date in the program's date format followed by the time to the second, as shown in
// report headers.
QString dateTimeShown(const QDateTime& when) {
    return core::dateText(when.date()) + u' ' + when.time().toString(QStringLiteral("hh:mm:ss"));
}

// Payment rows of both the live and the archive table that meet the
// condition; the parameters follow the text.
struct PaymentRows {
    QString sql;
    db::Params params;
};
// Each SELECT aliases its table as i, so columns must name columns of i. Both tables add the same
// parameters, so two types give 2 × (3 + 2) = 10 parameters. Callers return early when types is
// empty.
PaymentRows paymentRows(const PaymentCondition& c, const QString& columns) {
    PaymentRows rows;
    for (const QString& table : {QStringLiteral("invoices"), QStringLiteral("invoices_archive")}) {
        // The separator goes only between the two SELECTs.
        if (!rows.sql.isEmpty()) {
            rows.sql += QStringLiteral(" UNION ALL ");
        }
        rows.sql +=
            QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table +
            QStringLiteral(" i") +
            QStringLiteral(" WHERE i.jel = ? AND i.datum BETWEEN ? AND ? AND i.tipus IN (") +
            db::placeholders(c.types.size()) + u')';
        rows.params += {core::codeText(core::RowKind::Payment), c.from, c.to};
        for (const QString& type : c.types) {
            rows.params.append(type);
        }
    }
    return rows;
}

// period is an SQL expression over the union's columns (alias p) and is the first grouping key.
// Cancelled rows are dropped, and amounts, counts and rounding are summed per period and type.
core::Result<QList<SummaryRow>> summary(db::Database& db, const PaymentCondition& c,
                                        const QString& period) {
    if (c.types.isEmpty()) {
        return QList<SummaryRow>{};
    }
    const PaymentRows rows = paymentRows(
        c, QStringLiteral("i.datum, i.tipus, i.storno, i.db * i.ft AS amount, i.kerekites"));
    // The cancellation code is appended last because its placeholder comes after all of the
    // union's placeholders.
    db::Params params = rows.params;
    params.append(core::codeText(core::Cancellation::Cancelled));
    // With no period, the constant '' puts every row of a type into one group.
    const QString grouped = period.isEmpty() ? QStringLiteral("''") : period;
    const auto r =
        db.query(QStringLiteral("SELECT ") + grouped +
                     QStringLiteral(" AS period, p.tipus, SUM(p.amount) AS total, COUNT(*) AS n, "
                                    "SUM(p.kerekites) AS rounding FROM (") +
                     rows.sql +
                     QStringLiteral(") p WHERE p.storno <> ? GROUP BY period, p.tipus "
                                    "ORDER BY period, p.tipus"),
                 params);
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<SummaryRow> out;
    // Result rows are numbered from 1.
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        out.append(SummaryRow{row.text(u"period"), row.text(u"tipus"), row[u"total"].toMoney(),
                              row[u"n"].toInt(), row[u"rounding"].toInt()});
    }
    return out;
}

// Holds a bank deposit status code, its printed text and whether it counts as a payout in the bank
// totals.
struct StatusEntry {
    const char16_t* status;
    const char16_t* text;
    bool payout;
};
constexpr StatusEntry kBankStatuses[] = {
    {u"identified", u"Azonosított befizetés", false},
    {u"manual", u"Kézzel azonosított", false},
    {u"pause", u"Várakoztatva (ismeretlen)", false},
    {u"storno", u"Sztornózott befizetés", false},
    {u"etc", u"Egyéb (pl.: kamat)", false},
    {u"payment", u"Kifizetés", true},
    {u"already_payed_but_payin", u"Befizetett dupla u.a. napra", true},
    {u"already_payed_but_no", u"NEM befizetett (dupla)", true},
    {u"ugiro", u"UGIRO", true},
    {u"ugerror-02", u"02 Nem létező számlaszám", true},
    {u"ugerror-03", u"03 Megszűnt számlaszám", true},
    {u"ugerror-06", u"06 Számlaszám nem értelmezheto", true},
    {u"ugerror-10", u"10 Érvénytelen név", true},
    {u"ugerror-50", u"50 Fedezethiány", true},
    {u"ugerror-51", u"51 Nincs felhatalmazás", true},
    {u"ugerror-54", u"54 Általános visszaküldés", true},
    {u"ugerror-65", u"65 Összeghatár túllépés", true},
    {u"ugerror-99", u"99 Egyéb hiba", true},
    {u"ugerror-NO", u"NO Banktól nem érkezett válasz", true},
};
// Searches linearly for an exact code match; returns nullptr for a code not in the table.
const StatusEntry* bankStatus(const QString& status) {
    for (const StatusEntry& e : kBankStatuses) {
        if (status == QStringView(e.status)) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

// Gives the printed description for five unmatched deposit statuses, compared through statusText;
// any other status gets an empty text.
QString unmatchedDescription(const QString& status) {
    using S = DepositStatus;
    const std::pair<S, const char*> texts[] = {
        {S::New, "Beazonosítatlan"},
        {S::Pause, "Későbbi keresésre beállított"},
        {S::Etc, "Egyéb, ügyfélhez nem társított"},
        {S::Payment, "Kifizetés, visszautalás"},
        {S::AlreadyPayed, "Még nem ellenőrzött dupla befizetés"},
    };
    for (const auto& [s, text] : texts) {
        if (status == statusText(s)) {
            return QString::fromUtf8(text);
        }
    }
    return {};
}

// Returns deposits dated from..to inclusive whose status is one of the given ones, ordered by
// date, bank and id. An empty status list fails before querying, since the IN list takes one
// placeholder per status.
core::Result<QList<UnmatchedDeposit>> unmatchedDeposits(db::Database& db, QDate from, QDate to,
                                                        const QList<DepositStatus>& statuses) {
    if (statuses.isEmpty()) {
        return core::fail(QStringLiteral("Jelöljön ki legalább egy státuszt!"));
    }
    db::Params params{from, to};
    for (const DepositStatus s : statuses) {
        params.append(statusText(s));
    }
    const auto r = db.query(
        QStringLiteral("SELECT id, stm_record_id, deposit_date, amount, bank, "
                       "DATE_FORMAT(created, '%Y-%m-%d %H:%i') AS created_at, status "
                       "FROM bank_deposits WHERE deposit_date BETWEEN ? AND ? AND status IN (") +
            db::placeholders(statuses.size()) + QStringLiteral(") ORDER BY deposit_date, bank, id"),
        params);
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<UnmatchedDeposit> out;
    out.reserve(r->size());
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        // The creation time is formatted to minutes in SQL; left(16) keeps the "YYYY-MM-DD HH:MM"
        // part.
        out.append(UnmatchedDeposit{row[u"id"].toInt(), row.text(u"stm_record_id"),
                                    row[u"deposit_date"].toDate(), row[u"amount"].toMoney(),
                                    row.text(u"bank"), row.text(u"created_at").left(16),
                                    row.text(u"status")});
    }
    return out;
}

// Draws each deposit at the row NSOR reports and also passes it to tableRow, so both outputs get
// the same eight columns. The header closure runs for each page with the page number; pdf only
// moves the header rule. After each row, INDEXCSIK gets the row count and the number done so far.
core::Result<void> printUnmatched(reports::ReportOutput& output, const ReportHead& head,
                                  const QList<UnmatchedDeposit>& rows, bool pdf) {
    const Font small = Font::arial(7);
    const Font headBold = Font::arial(7, true);
    const Font rowFont = Font::arial(6);
    reports::ReportSetup setup{QStringLiteral("Banki párosítatlan befizetések"), 40, 6.5, 270};
    reports::Report report(output, setup, [&](documents::Document& doc, int page) {
        doc.text(20, 20, head.programName, small);
        doc.text(20, 200, QStringLiteral("Lap: ") + QString::number(page), small, Align::Right);
        doc.text(25, 20, dateTimeShown(head.now), small);
        doc.text(25, 105,
                 QStringLiteral("Banki párosítatlan befizetések - ver: 1.0 - ") +
                     QStringLiteral(" Idoszak: ") + core::dateText(head.from) + u'-' +
                     core::dateText(head.to),
                 Font::arial(8, true), Align::Center);
        doc.text(35, 28, QStringLiteral("#id./Tr.ID"), headBold, Align::Right);
        doc.text(35, 48, QStringLiteral("Dátum:"), headBold, Align::Right);
        doc.text(35, 68, QStringLiteral("Összeg:"), headBold, Align::Right);
        doc.text(35, 70, QStringLiteral("Bank:"), headBold);
        doc.text(35, 100, QStringLiteral("Létrehozva:"), headBold);
        doc.text(35, 125, QStringLiteral("Státusz:"), headBold);
        doc.text(35, 140, QStringLiteral("Státusz leírás:"), headBold);
        if (pdf) {
            doc.line(36, 18, 36, 200, 0.1);
        } else {
            doc.line(38, 20, 38, 200, 0.1);
        }
    });
    report.setColumns({QStringLiteral("#id."), QStringLiteral("Tr.ID"), QStringLiteral("Dátum"),
                       QStringLiteral("Összeg"), QStringLiteral("Bank"),
                       QStringLiteral("Létrehozva"), QStringLiteral("Státusz"),
                       QStringLiteral("Státusz leírás")});
    report.START();
    qint64 done = 0;
    for (const UnmatchedDeposit& d : rows) {
        documents::Document& doc = report.doc();
        const double row = report.NSOR();
        doc.text(row, 30, QString::number(d.id), rowFont, Align::Right);
        // The transaction id goes on a smaller second line, except for OTP deposits and empty ids.
        if (d.source.trimmed() != u"OTP" && !d.transactionId.isEmpty()) {
            doc.text(row + 2.8, 30, d.transactionId, Font::arial(5), Align::Right);
        }
        doc.text(row, 50, core::dateText(d.date), rowFont, Align::Right);
        doc.text(row, 67, core::formatAmount(d.amount).trimmed(), rowFont, Align::Right);
        doc.text(row, 70, d.source, rowFont);
        doc.text(row, 100, d.created, rowFont);
        doc.text(row, 125, d.status, rowFont);
        doc.text(row, 140, unmatchedDescription(d.status), rowFont);
        report.tableRow({qint64{d.id}, d.transactionId, d.date, d.amount, d.source, d.created,
                         d.status, unmatchedDescription(d.status)});
        report.INDEXCSIK(rows.size(), ++done);
        report.LAPDOB();
    }
    return report.finish();
}

// Combines the period, a fixed title and the run's date and time to the second, so runs in
// different seconds get different file names.
QString unmatchedPdfName(QDate from, QDate to, const QDateTime& now) {
    return core::dateText(from) + QStringLiteral("_-_") + core::dateText(to) +
           QStringLiteral("_banki_parositatlan_tetelek_lista_") +
           now.date().toString(QStringLiteral("yyyy-MM-dd")) + u'_' +
           now.time().toString(QStringLiteral("hhmmss")) + QStringLiteral(".pdf");
}

// The title text fills two fields of the document info.
documents::DocumentInfo unmatchedPdfInfo(const QString& userName, const QDateTime& now) {
    const QString title = QStringLiteral("Banki, ügyfélhez nem kapcsolt befizetések");
    return documents::DocumentInfo{userName,
                                   QStringLiteral("Velmar Kft."),
                                   title,
                                   title,
                                   QStringLiteral("Számla, Velmar Kft., KTV, Internet, Telefon"),
                                   now};
}

// Built once on first use and shared by all callers. The Dorvány code is the first six characters
// of the label of source number 2, and is empty when that source does not exist.
const QList<PaymentTypeBox>& paymentTypeBoxes() {
    static const QList<PaymentTypeBox> boxes = [] {
        const SourceInfo* dorvany = sourceByNumber(2);
        const QString dorvanyCode = dorvany ? dorvany->labelText().left(6) : QString();
        return QList<PaymentTypeBox>{
            {QStringLiteral("Pénztári befizetés"), QStringLiteral("PTAR")},
            {QStringLiteral("Díjbeszedői befizetés"), QStringLiteral("DÍJBES")},
            {QStringLiteral("Mohács és Vidéke Tksz"), QStringLiteral("MOHÁCS")},
            {QStringLiteral("Dorvány és Vidéke Tksz"), dorvanyCode},
            {QStringLiteral("Borotai Tksz"), QStringLiteral("BOROTA")},
            {QStringLiteral("Mecsekvidéke Tksz"), QStringLiteral("MECSEK")},
            {QStringLiteral("Behajthatatlan"), QStringLiteral("BEHAJT")},
            {QStringLiteral("Visszafizetés, utalás"), QStringLiteral("VISSZA")},
            {QStringLiteral("Bírósági végrehajtás"), QStringLiteral("BÍRÓSÁ")},
            {QStringLiteral("Jóváíró"), QStringLiteral("JOVAIR")},
            {QStringLiteral("Számla"), QStringLiteral("SZAMLA")},
            {QStringLiteral("UGIRO"), QStringLiteral("UGIRO")},
            {QStringLiteral("Behajt"), QStringLiteral("BEHAJT")},
            {QStringLiteral("Ticket"), QStringLiteral("TICKET")},
            {QStringLiteral("Zárás"), QStringLiteral("ZARAS")},
            {QStringLiteral("OTP"), QStringLiteral("OTP")},
            {QStringLiteral("UGIRO OTP"), QStringLiteral("UGROTP")},
            {QStringLiteral("Sárga csekk"), QStringLiteral("SCSEKK")},
        };
    }();
    return boxes;
}

// Monthly mode groups by 'YYYY-MM', otherwise by day as 'YYYY.MM.DD'. Both put the year first, so
// ORDER BY period sorts the groups in time order.
core::Result<QList<SummaryRow>> periodSummary(db::Database& db, const PaymentCondition& condition,
                                              bool monthly) {
    return summary(db, condition,
                   monthly ? QStringLiteral("DATE_FORMAT(p.datum, '%Y-%m')")
                           : QStringLiteral("DATE_FORMAT(p.datum, '%Y.%m.%d')"));
}

// With no period, gives one row per payment type over the whole condition.
core::Result<QList<SummaryRow>> typeSummary(db::Database& db, const PaymentCondition& condition) {
    return summary(db, condition, {});
}

// Unknown codes are printed as they are.
QString bankStatusText(const QString& status) {
    const StatusEntry* e = bankStatus(status);
    return e ? QString::fromUtf16(e->text) : status;
}

// Unknown codes count as incoming.
bool isPayout(const QString& status) {
    const StatusEntry* e = bankStatus(status);
    return e && e->payout;
}

// Totals deposits per month, bank and status for the period, leaving out New and AlreadyPayed
// deposits; the condition's payment types play no part. Grouping uses bank_id, so banks whose
// names share the six characters kept here still give separate rows.
core::Result<QList<BankSummaryRow>> bankSummary(db::Database& db, QDate from, QDate to) {
    const auto r = db.query(
        u"SELECT DATE_FORMAT(deposit_date, '%Y-%m') AS month, bank_id, bank, status, SUM(amount) "
        u"AS total, "
        u"COUNT(*) AS n FROM bank_deposits WHERE deposit_date BETWEEN ? AND ? AND status NOT IN "
        u"(?, ?) "
        u"GROUP BY month, bank_id, bank, status ORDER BY month, bank_id, status, bank",
        {from, to, statusText(DepositStatus::New), statusText(DepositStatus::AlreadyPayed)});
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<BankSummaryRow> out;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        out.append(BankSummaryRow{row.text(u"month"), row.text(u"bank").left(6),
                                  row.text(u"status"), row[u"total"].toMoney(), row[u"n"].toInt()});
    }
    return out;
}

// Returns one row per payment from either table, with cancelled ones included and flagged, and the
// subscriber's name and address joined by spaces. COALESCE turns a missing part into an empty
// string, so CONCAT_WS keeps its separator instead of skipping the part.
core::Result<QList<DetailRow>> paymentDetails(db::Database& db, const PaymentCondition& condition) {
    if (condition.types.isEmpty()) {
        return QList<DetailRow>{};
    }
    // A payment whose subscriber lacks an address record still counts.
    const PaymentRows rows = paymentRows(
        condition, QStringLiteral("i.id, i.biz, i.datum, i.sub_id, i.megj, i.tipus, i.storno, "
                                  "i.db * i.ft AS amount"));
    const auto r = db.query(
        QStringLiteral(
            "SELECT p.biz, p.datum, p.megj, p.tipus, p.storno, p.amount, "
            "CONCAT_WS(' ', COALESCE(s.name, ''), COALESCE(c.name, ''), COALESCE(st.name, ''), "
            "COALESCE(s.hsz, '')) AS subscriber FROM (") +
            rows.sql +
            QStringLiteral(
                ") p LEFT JOIN subs s ON s.id = p.sub_id LEFT JOIN cities c ON c.id = s.city_id "
                "LEFT JOIN streets st ON st.id = s.street_id ORDER BY p.datum, p.biz, p.id"),
        rows.params);
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<DetailRow> out;
    out.reserve(r->size());
    // Compared as text with the same code that summary filters out.
    const QString cancelled = core::codeText(core::Cancellation::Cancelled);
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        out.append(DetailRow{row.text(u"biz"), row[u"datum"].toDate(), row.text(u"subscriber"),
                             row.text(u"megj"), row.text(u"tipus"),
                             row.text(u"storno") == cancelled, row[u"amount"].toMoney()});
    }
    return out;
}

// Runs the three summary queries only when summaries is set and stops at the first failure; the
// day list is always read. dayRows copies the condition but holds db by reference, so the database
// must outlive the returned report.
core::Result<PaymentsReport> readPaymentsReport(db::Database& db, const PaymentCondition& condition,
                                                bool summaries, bool monthly) {
    PaymentsReport report;
    report.summaries = summaries;
    report.monthly = monthly;
    if (summaries) {
        auto byPeriod = periodSummary(db, condition, monthly);
        if (!byPeriod) {
            return std::unexpected(byPeriod.error());
        }
        auto byType = typeSummary(db, condition);
        if (!byType) {
            return std::unexpected(byType.error());
        }
        auto bank = bankSummary(db, condition.from, condition.to);
        if (!bank) {
            return std::unexpected(bank.error());
        }
        report.byPeriod = std::move(*byPeriod);
        report.byType = std::move(*byType);
        report.bank = std::move(*bank);
    }
    auto days = paymentDays(db, condition);
    if (!days) {
        return std::unexpected(days.error());
    }
    report.days = std::move(*days);
    // Each call narrows from and to to one day and runs a fresh query.
    report.dayRows = [&db, condition](QDate day) {
        PaymentCondition one = condition;
        one.from = day;
        one.to = day;
        return paymentDetails(db, one);
    };
    return report;
}

// Returns distinct payment dates across both tables, cancelled payments included; the outer
// DISTINCT merges dates that occur in both tables. An empty type list gives no days.
core::Result<QList<QDate>> paymentDays(db::Database& db, const PaymentCondition& condition) {
    if (condition.types.isEmpty()) {
        return QList<QDate>{};
    }
    const PaymentRows rows = paymentRows(condition, QStringLiteral("DISTINCT i.datum"));
    const auto r = db.query(QStringLiteral("SELECT DISTINCT p.datum FROM (") + rows.sql +
                                QStringLiteral(") p ORDER BY p.datum"),
                            rows.params);
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<QDate> days;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        // Columns are also numbered from 1.
        days.append(r->value(i, 1).toDate());
    }
    return days;
}

// Prints the summaries first when data.summaries is set, then one block per payment day with a day
// total, and a grand total at the end. Detail rows are drawn on the page and passed to tableRow.
// Cancelled rows are struck through and left out of every total. progress, when set, is handed to
// the report.
core::Result<void> printPayments(reports::ReportOutput& output, const ReportHead& head,
                                 const PaymentsReport& data,
                                 const std::function<void(int)>& progress) {
    const Font text = Font::arial(8);
    const Font bold = Font::arial(8, true);
    // The header closure reads this each time a page begins, so changing it switches the heads of
    // later pages.
    bool detailHeads = !data.summaries;
    reports::ReportSetup setup{QStringLiteral("Befizetések"), 40, 5, 280};
    reports::Report report(output, setup, [&](documents::Document& doc, int page) {
        doc.text(20, 10, head.programName, text);
        doc.text(20, 200, QStringLiteral("Lap: ") + QString::number(page), text, Align::Right);
        doc.text(25, 10, dateTimeShown(head.now), text);
        doc.text(25, 105,
                 QStringLiteral("Befizetések - ver:2.0 - ") + core::dateText(head.from) + u'-' +
                     core::dateText(head.to),
                 bold, Align::Center);
        if (detailHeads) {
            doc.text(35, 10, QStringLiteral("Bizonylat"), text);
            doc.text(35, 25, QStringLiteral("Dátum"), text);
            doc.text(35, 45, QStringLiteral("Ügyfél"), text);
            doc.text(35, 130, QStringLiteral("Megjegyzés"), text);
            doc.text(35, 170, QStringLiteral("Tipus"), text);
            doc.text(35, 200, QStringLiteral("Összeg"), text, Align::Right);
        } else {
            doc.text(35, 10, QStringLiteral("Dátum"), text);
            doc.text(35, 35, QStringLiteral("Típus"), text);
            doc.text(35, 60, QStringLiteral("Összeg"), text);
            doc.text(35, 85, QStringLiteral("Db"), text);
            doc.text(35, 100, QStringLiteral("Kerekítés"), text);
        }
        doc.line(38, 10, 38, 200, 0.1);
    });
    if (progress) {
        report.setProgress(progress);
    }
    report.setColumns({QStringLiteral("Bizonylat"), QStringLiteral("Dátum"),
                       QStringLiteral("Ügyfél"), QStringLiteral("Megjegyzés"),
                       QStringLiteral("Tipus"), QStringLiteral("Összeg")});
    // Draws one text at the row NSOR reports; callers issue several puts per line and then call
    // LAPDOB.
    const auto put = [&](double column, const QString& t, const Font& font = Font::arial(8),
                         Align align = Align::Left) {
        report.doc().text(report.NSOR(), column, t, font, align);
    };
    // Draws a rule over the amount column and the sum, then calls LAPDOB.
    const auto total = [&](core::Money sum) {
        const double row = report.NSOR();
        report.doc().line(row, 140, row, 200, 0.1);
        report.doc().text(row + 1, 200, QStringLiteral("ÖSSZESEN: ") + core::formatAmount(sum),
                          bold, Align::Right);
        report.LAPDOB();
    };
    const auto summaryRow = [&](const SummaryRow& s, bool withPeriod) {
        if (withPeriod) {
            put(10, s.period);
        }
        put(35, s.type);
        put(70, core::formatAmount(s.sum), text, Align::Right);
        put(90, QString::number(s.count), text, Align::Right);
        if (s.rounding != 0) {
            put(110, QString::number(s.rounding), text, Align::Right);
        }
        report.LAPDOB();
    };

    report.START();
    if (data.summaries) {
        // The grand total covers the period rows only; the type rows regroup the same payments and
        // are not added again.
        core::Money grand;
        for (const SummaryRow& s : data.byPeriod) {
            summaryRow(s, true);
            grand += s.sum;
        }
        total(grand);
        report.LAPDOB();
        for (const SummaryRow& s : data.byType) {
            summaryRow(s, false);
        }
        report.LAPDOB();
        put(10, QStringLiteral("Banki be-, kifizetések"), Font::arial(10, true));
        report.LAPDOB();
        put(10, QString(100, u'-'));
        report.LAPDOB();
        put(10, QStringLiteral("Befiz.dátum"));
        put(32, QStringLiteral("Bank"));
        put(50, QStringLiteral("Státusz"));
        put(100, QStringLiteral("Összesen"), text, Align::Right);
        put(120, QStringLiteral("Tétel (db)"), text, Align::Right);
        report.LAPDOB();
        // Each bank row is added to out when its status is a payout, otherwise to in. The last
        // line prints in + out, so the stored signs of the amounts decide the net.
        core::Money in, out;
        for (const BankSummaryRow& b : data.bank) {
            put(12, b.month);
            put(32, b.source);
            put(50, bankStatusText(b.status));
            put(100, core::formatAmount(b.sum), text, Align::Right);
            put(120, QString::number(b.count), text, Align::Right);
            (isPayout(b.status) ? out : in) += b.sum;
            report.LAPDOB();
        }
        put(100, QString(40, u'-'), text, Align::Right);
        report.LAPDOB();
        put(100, QStringLiteral("Befizetések: ") + core::formatAmount(in), text, Align::Right);
        report.LAPDOB();
        put(100, QStringLiteral("Kifizetések: ") + core::formatAmount(out), text, Align::Right);
        report.LAPDOB();
        put(100, QString(40, u'='), text, Align::Right);
        report.LAPDOB();
        put(100, QStringLiteral("Összesen: ") + core::formatAmount(in + out), bold, Align::Right);
        // The detail list has column heads of its own: it starts on a new page.
        detailHeads = true;
        report.newPage();
    }

    core::Money all;
    const qsizetype dayCount = data.days.size();
    // Each day's rows are queried here through dayRows, and a failed query ends printing with its
    // error. Every day except the last is followed by a new page.
    for (qsizetype k = 0; k < dayCount; ++k) {
        const QDate date = data.days.at(k);
        const auto rows = data.dayRows(date);
        if (!rows) {
            return std::unexpected(rows.error());
        }
        core::Money day;
        for (const DetailRow& d : *rows) {
            put(10, d.number);
            put(25, core::dateText(d.date));
            put(45, d.subscriber);
            put(130, d.remark, Font::arial(7));
            put(170, d.cancelled ? QStringLiteral("STORNO") : d.type);
            put(200, core::formatAmount(d.amount), text, Align::Right);
            if (d.cancelled) {
                const double strike = report.NSOR() + 1.5;
                report.doc().line(strike, 10, strike, 200, 0.2);
            } else {
                day += d.amount;
            }
            report.tableRow({d.number, d.date, d.subscriber, d.remark,
                             d.cancelled ? QStringLiteral("STORNO") : d.type,
                             d.cancelled ? core::Money() : d.amount});
            report.LAPDOB();
        }
        all += day;
        // The day total goes to the tabular output as a Total row dated that day.
        report.tableRow({QStringLiteral("ÖSSZESEN"), date, {}, {}, {}, day},
                        reports::RowKind::Total);
        total(day);
        report.INDEXCSIK(dayCount, k + 1);
        if (k + 1 < dayCount) {
            report.newPage();
        }
    }
    // Prints the grand total of all days, noted as excluding STORNO rows, after the last day
    // without a page break.
    const double row = report.NSOR();
    report.doc().line(row, 140, row, 200, 0.1);
    report.doc().text(row + 1, 200, QStringLiteral("ÖSSZESEN: ") + core::formatAmount(all), bold,
                      Align::Right);
    report.doc().text(row + 6, 200, QStringLiteral("(STORNO tételek nincsenek az összesenben)"),
                      text, Align::Right);
    report.tableRow({QStringLiteral("ÖSSZESEN"), {}, {}, {}, {}, all}, reports::RowKind::Total);
    return report.finish();
}

// Produces the unmatched deposit list for run, refusing when no status is chosen or the query
// fails. With a preview it prints there and returns no path. Otherwise it writes a PDF into the
// export folder and asks before replacing a file of the same name. A declined question or a failed
// delete returns the "not made" notice without printing.
core::Verdict<QString> START_REPBANKDEPOSIT(db::Database& db, core::Prompter& prompter,
                                            const UnmatchedRun& run, reports::ReportOutput* preview,
                                            const core::DataRoot& folders) {
    if (run.statuses.isEmpty()) {
        return core::refuse(QStringLiteral("Jelöljön ki legalább egy státuszt!"),
                            QStringLiteral("Hiba"));
    }
    const auto rows = unmatchedDeposits(db, run.from, run.to, run.statuses);
    if (!rows) {
        return core::refuse(rows.error());
    }
    const ReportHead head{run.programName, run.now, run.from, run.to};
    if (preview) {
        const auto shown = printUnmatched(*preview, head, *rows, false);
        if (!shown) {
            return core::refuse(shown.error());
        }
        return core::Outcome<QString>{};
    }
    const core::Notice notMade{QStringLiteral("A PDF nem jött létre!"), QStringLiteral("Hiba"),
                               core::MessageKind::Stop};
    const auto folder = folders.ensure(core::Folder::PdfExport);
    if (!folder) {
        return core::refuse(folder.error());
    }
    const QString name = unmatchedPdfName(run.from, run.to, run.now);
    const QString path = QDir(*folder).filePath(name);
    if (QFileInfo::exists(path)) {
        if (!prompter.question(
                QStringLiteral("A ") + name + QStringLiteral(" file már létezik!\r\n") +
                    QStringLiteral(
                        "Törölheto? (Törlés után ismét létrejön majd, ha úgy van, akkor az "
                        "új tartalommal!)"),
                QStringLiteral("Kérdés"))) {
            return core::Outcome<QString>{{}, {notMade}};
        }
        if (!QFile::remove(path)) {
            return core::Outcome<QString>{{}, {notMade}};
        }
    }
    reports::PdfOutput pdf(path, unmatchedPdfInfo(run.userName, run.now));
    const auto written = printUnmatched(pdf, head, *rows, true);
    // Success needs both a good print result and the file on disk; any print error is added to the
    // notice.
    if (!written || !QFileInfo::exists(path)) {
        core::Notice failed = notMade;
        if (!written) {
            failed.text += QStringLiteral("\r\n") + written.error().message;
        }
        return core::Outcome<QString>{{}, {failed}};
    }
    // The value is the written path, with an info notice naming it in native separators.
    return core::Outcome<QString>{
        path,
        {core::Notice{QStringLiteral("A PDF file létrejött az adott helyen!\r\n") +
                          QDir::toNativeSeparators(path),
                      QStringLiteral("Info"), core::MessageKind::Info}}};
}

// Refuses an empty type list before any query, then reads the data and prints it to output. Any
// failure becomes a refusal; success returns true.
core::Verdict<bool> STARTNEW(db::Database& db, reports::ReportOutput& output,
                             const PaymentsRun& run, const std::function<void(int)>& progress) {
    if (run.condition.types.isEmpty()) {
        return core::refuse(QStringLiteral("Jelöljön ki legalább egy befizetés típust!"),
                            QStringLiteral("Hiba"));
    }
    const auto data = readPaymentsReport(db, run.condition, run.summaries, run.monthly);
    if (!data) {
        return core::refuse(data.error());
    }
    const auto printed = printPayments(
        output, {run.programName, run.now, run.condition.from, run.condition.to}, *data, progress);
    if (!printed) {
        return core::refuse(printed.error());
    }
    return core::Outcome<bool>{true, {}};
}

}  // namespace tarvo::banking
