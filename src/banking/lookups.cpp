/*
 * Builds the lookup queries behind the Work list and the archive page: the customer search, the
 * invoice-number search, a subscriber's recent payments and invoices, and the filtered archive of
 * bank deposits. Each search assembles a WHERE clause from only the filled filter fields and adds
 * one positional parameter per condition, so the order of appends must match the order of the
 * placeholders. Free-text fields go through likeContains so user input is matched literally. Query
 * failures come back as the error of the Result, and a filter that cannot match returns an empty
 * list without querying.
 */
#include "banking/lookups.h"

#include "banking/status.h"
#include "core/codes.h"

#include <algorithm>

namespace tarvo::banking {

// Wraps the text in '%' and puts '!' before each '!', '%' and '_', so it works with ESCAPE '!'.
// For example "50%_a!" becomes "%50!%!_a!!%". The '!' itself must be escaped too, or a literal '!'
// would escape the character after it.
QString likeContains(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out.append(u'%');
    for (const QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_') {
            out.append(u'!');
        }
        out.append(c);
    }
    out.append(u'%');
    return out;
}

// Fields holding only whitespace count as empty, because every search trims before it tests a
// field.
bool CustomerFilter::isEmpty() const {
    return subId.trimmed().isEmpty() && name.trimmed().isEmpty() && town.trimmed().isEmpty() &&
           street.trimmed().isEmpty() && houseNumber.trimmed().isEmpty();
}

// Returns an empty list without querying when no field is filled. This keeps an empty filter from
// listing the first rows of the whole subs table.
core::Result<QList<CustomerRow>> searchCustomers(db::Database& db, const CustomerFilter& f) {
    QList<CustomerRow> out;
    if (f.isEmpty()) {
        return out;
    }
    // The always-true seed lets every condition below be appended with " AND ...", whichever
    // fields are filled.
    QString where = QStringLiteral("1 = 1");
    db::Params params;
    if (!f.subId.trimmed().isEmpty()) {
        where += QStringLiteral(" AND s.id = ?");
        params.append(f.subId.trimmed());
    }
    // Appends one LIKE condition and its escaped parameter only when the field has text. The
    // column expressions are fixed literals from the calls below, never user input.
    const auto contains = [&](const QString& text, const char16_t* column) {
        if (!text.trimmed().isEmpty()) {
            where += QStringLiteral(" AND %1 LIKE ? ESCAPE '!'").arg(QString::fromUtf16(column));
            params.append(likeContains(text.trimmed()));
        }
    };
    contains(f.name, u"s.name");
    contains(f.town, u"c.name");
    contains(f.street, u"st.name");
    contains(f.houseNumber, u"s.hsz");
    // The row limit binds the trailing LIMIT placeholder, so it must be appended after every WHERE
    // parameter.
    params.append(kCustomerRows);
    const auto r = db.query(
        QStringLiteral("SELECT s.id, s.aktiv, s.name, s.name2, c.name AS town, st.name AS street, s.hsz FROM subs s "
                       "LEFT JOIN cities c ON c.id = s.city_id LEFT JOIN streets st ON st.id = s.street_id "
                       "WHERE %1 ORDER BY s.name, c.name, st.name LIMIT ?")
            .arg(where),
        params);
    if (!r) {
        return std::unexpected(r.error());
    }
    // Rows are numbered from 1 in this result API, hence the loop bounds.
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        // For example, aktiv "1", name "Kiss", name2 "Anna", town "Pécs", street "Fő u." and hsz
        // "3" give "[1] Kiss, Anna; Pécs, Fő u. 3".
        out.append({row[u"id"].toInt(), u'[' + row.text(u"aktiv") + QStringLiteral("] ") + row.text(u"name") +
                                            QStringLiteral(", ") + row.text(u"name2") + QStringLiteral("; ") +
                                            row.text(u"town") + QStringLiteral(", ") + row.text(u"street") + u' ' +
                                            row.text(u"hsz")});
    }
    return out;
}

// A trimmed number shorter than kInvoiceSearchLength gives an empty optional without a query, so
// typing the first few characters does not search. No matching row also gives an empty optional,
// and only a failed query gives an error.
core::Result<std::optional<CustomerRow>> searchByInvoice(db::Database& db, const QString& number, bool archive) {
    const QString n = number.trimmed();
    if (n.size() < kInvoiceSearchLength) {
        return std::optional<CustomerRow>{};
    }
    // The table name is one of two fixed literals chosen by archive. Rows with an empty nev are
    // skipped, and ORDER BY nev LIMIT 1 picks the alphabetically first buyer name.
    const auto r = db.query(QStringLiteral("SELECT sub_id, nev, varos, utca, hsz FROM %1 WHERE tipus = ? AND nev <> '' "
                                           "AND biz = ? ORDER BY nev LIMIT 1")
                                .arg(archive ? QStringLiteral("invoices_archive") : QStringLiteral("invoices")),
                            {core::codeText(core::DocumentType::Invoice), n});
    if (!r) {
        return std::unexpected(r.error());
    }
    if (r->size() == 0) {
        return std::optional<CustomerRow>{};
    }
    const db::Row row = r->first();
    return std::optional<CustomerRow>{CustomerRow{row[u"sub_id"].toInt(),
                                                  row.text(u"nev") + QStringLiteral(", ") + row.text(u"varos") +
                                                      QStringLiteral(", ") + row.text(u"utca") + u' ' +
                                                      row.text(u"hsz")}};
}

namespace {

// Reads the four result columns by position: date, document number, money amount, remark. Both
// callers must select them in that order.
core::Result<QList<HistoryRow>> history(db::Database& db, const QString& sql, const db::Params& params) {
    const auto r = db.query(sql, params);
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<HistoryRow> out;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        out.append({r->value(i, 1).toDate(), r->value(i, 2).toString(), r->value(i, 3).toMoney(),
                    r->value(i, 4).toString()});
    }
    return out;
}

}  // namespace

// Payment rows are grouped per document number, summing db times ft and taking the latest date and
// remark. The current table returns every document, while the archive returns only the 30 newest.
core::Result<QList<HistoryRow>> lastPayments(db::Database& db, qint64 subId, bool archive) {
    const QString payment = core::codeText(core::RowKind::Payment);
    if (!archive) {
        return history(db,
                       QStringLiteral("SELECT MAX(datum), biz, SUM(db * ft), MAX(megj) FROM invoices "
                                      "WHERE sub_id = ? AND jel = ? GROUP BY biz ORDER BY MAX(datum) DESC, biz DESC"),
                       {subId, payment});
    }
    return history(db,
                   QStringLiteral("SELECT MAX(datum), biz, SUM(db * ft), MAX(megj) FROM invoices_archive "
                                  "WHERE sub_id = ? AND jel = ? GROUP BY biz ORDER BY MAX(datum) DESC, biz DESC LIMIT 30"),
                   {subId, payment});
}

// Takes rows of the invoice-line kind. The fourth column is an empty literal, so every remark is
// empty, and at most 10 documents come back.
core::Result<QList<HistoryRow>> lastInvoices(db::Database& db, qint64 subId, bool archive) {
    return history(db,
                   QStringLiteral("SELECT MAX(datum), biz, SUM(db * ft), '' FROM %1 WHERE sub_id = ? AND jel = ? "
                                  "GROUP BY biz ORDER BY MAX(datum) DESC, biz DESC LIMIT 10")
                       .arg(archive ? QStringLiteral("invoices_archive") : QStringLiteral("invoices")),
                   {subId, core::codeText(core::RowKind::InvoiceLine)});
}

QStringList archiveStatusItems() {
    return {QStringLiteral("Összes"),
            QStringLiteral("Azonosított"),
            QStringLiteral("Idegen"),
            QStringLiteral("Üres"),
            QStringLiteral("Kifizetés"),
            QStringLiteral("Egyéb"),
            QStringLiteral("Kézi azonosítás"),
            QStringLiteral("Későbbre halasztva"),
            QStringLiteral("Sztornózott"),
            QStringLiteral("Már befizetett"),
            QStringLiteral("UGIRO"),
            QStringLiteral("Ugiro-HIBA"),
            QStringLiteral("Már befiz. BEFIZ.!"),
            QStringLiteral("Már befiz. NEM BEFIZ.!"),
            QStringLiteral("Már.befiz.ugiro BEFIZ.!"),
            QStringLiteral("Már.bef.ugiro NEM BEFIZ.!")};
}

// The item number is the position in archiveStatusItems. Item 0 ("Összes") and any out-of-range
// number give an empty string, which the archive query treats as no status filter.
QString archiveStatusOf(int item) {
    using S = DepositStatus;
    switch (item) {
        case 1: return statusText(S::Identified);
        case 2: return statusText(S::Foreign);
        case 3: return statusText(S::Empty);
        case 4: return statusText(S::Payment);
        case 5: return statusText(S::Etc);
        case 6: return statusText(S::Manual);
        case 7: return statusText(S::Pause);
        case 8: return statusText(S::Storno);
        case 9: return statusText(S::AlreadyPayed);
        case 10: return statusText(S::Ugiro);
        // This value has no statusText entry. GRID_FILLARCHIVDEPOSITS uses it as a prefix, not an
        // exact status.
        case 11: return QStringLiteral("ugerror");
        case 12: return statusText(S::AlreadyPayedButPayin);
        case 13: return statusText(S::AlreadyPayedButNo);
        case 14: return statusText(S::UgiroPayedButPayin);
        case 15: return statusText(S::UgiroPayedButNo);
        default: return {};
    }
}

// The capped pointer may be null. For example, "5000" gives 1000 with capped true, while "abc",
// "0" and "-5" give 300 with capped false. capped is set before the 300 fallback, so it is true
// only for a valid number above kArchiveMaxRows.
int archiveLimit(const QString& text, bool* capped) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (capped) {
        *capped = ok && n > kArchiveMaxRows;
    }
    if (!ok || n <= 0) {
        return 300;
    }
    return static_cast<int>(std::min<qint64>(n, kArchiveMaxRows));
}

// Every filled filter narrows the result with AND. Unlike searchCustomers, a fully empty filter
// still queries and returns the newest rows up to the limit.
core::Result<QList<ArchiveRow>> GRID_FILLARCHIVDEPOSITS(db::Database& db, const ArchiveFilter& f) {
    QString where = QStringLiteral("1 = 1");
    db::Params params;
    const auto contains = [&](const QString& text, const char16_t* column) {
        if (!text.trimmed().isEmpty()) {
            where += QStringLiteral(" AND %1 LIKE ? ESCAPE '!'").arg(QString::fromUtf16(column));
            params.append(likeContains(text.trimmed()));
        }
    };
    // The IDs are cast to text and matched as contained, so "12" also finds 112 and 1203, not only
    // 12.
    contains(f.subId, u"CAST(d.sub_id AS CHAR)");
    contains(f.name, u"s.name");
    contains(f.town, u"c.name");
    contains(f.street, u"st.name");
    contains(f.houseNumber, u"s.hsz");
    contains(f.depositId, u"CAST(d.id AS CHAR)");
    if (!f.amount.trimmed().isEmpty()) {
        const auto amount = core::Money::parse(f.amount.trimmed());
        // An amount that does not parse returns an empty list at once instead of dropping that
        // filter.
        if (!amount) {
            return QList<ArchiveRow>{};  // no deposit has an amount that is not a number
        }
        where += QStringLiteral(" AND d.amount = ?");
        params.append(*amount);
    }
    const QString status = archiveStatusOf(f.statusItem);
    // Item 11 matches every status starting with "ugerror". The literal has no '!', '%' or '_', so
    // adding '%' needs no escaping.
    if (f.statusItem == 11) {
        where += QStringLiteral(" AND d.status LIKE ? ESCAPE '!'");
        params.append(status + u'%');
    } else if (!status.isEmpty()) {
        where += QStringLiteral(" AND d.status = ?");
        params.append(status);
    }
    if (!f.bank.isEmpty()) {
        where += QStringLiteral(" AND d.bank = ?");
        params.append(f.bank);
    }
    if (f.from.isValid()) {
        where += QStringLiteral(" AND d.deposit_date >= ?");
        params.append(f.from);
    }
    if (f.to.isValid()) {
        where += QStringLiteral(" AND d.deposit_date <= ?");
        params.append(f.to);
    }
    if (!f.transaction.isEmpty()) {
        // SQL SUBSTRING counts from 1, so characters 9 to 23 of the stored line are compared
        // exactly. The transaction text is not trimmed on either path.
        if (f.onlyTransactionId) {
            where += QStringLiteral(" AND SUBSTRING(d.csvrecord, 9, 15) = ?");
            params.append(f.transaction);
        } else {
            where += QStringLiteral(" AND d.csvrecord LIKE ? ESCAPE '!'");
            params.append(likeContains(f.transaction));
        }
    }
    // The limit is clamped again here, so a caller that bypassed archiveLimit still gets between 1
    // and 1000 rows.
    params.append(std::clamp(f.limit, 1, kArchiveMaxRows));
    const auto r = db.query(
        QStringLiteral("SELECT d.id, d.sub_id, s.name, s.name2, c.name AS town, st.name AS street, s.hsz, "
                       "d.deposit_date, d.amount, d.status, d.bank_id, d.bank, d.created, d.csvrecord, d.filename "
                       "FROM bank_deposits d LEFT JOIN subs s ON s.id = d.sub_id "
                       "LEFT JOIN cities c ON c.id = s.city_id LEFT JOIN streets st ON st.id = s.street_id "
                       "WHERE %1 ORDER BY d.deposit_date DESC, d.id LIMIT ?")
            .arg(where),
        params);
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<ArchiveRow> out;
    out.reserve(r->size());
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        ArchiveRow a;
        a.id = row[u"id"].toInt();
        a.subId = row[u"sub_id"].toInt();
        // LEFT JOINs give empty text for a deposit with no matching subscriber, city or street, so
        // that part of the string is simply blank.
        a.customer = row.text(u"name") + u' ' + row.text(u"name2") + QStringLiteral("; ") + row.text(u"town") +
                     QStringLiteral(", ") + row.text(u"street") + u' ' + row.text(u"hsz");
        a.date = row[u"deposit_date"].toDate();
        a.amount = row[u"amount"].toMoney();
        a.status = row.text(u"status");
        a.bankId = static_cast<int>(row[u"bank_id"].toInt());
        a.bank = row.text(u"bank");
        a.created = row.text(u"created");
        a.line = row.text(u"csvrecord");
        a.fileName = row.text(u"filename");
        out.append(std::move(a));
    }
    return out;
}

}  // namespace tarvo::banking
