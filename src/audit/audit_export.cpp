/*
 * Exports the invoice lines the filter picks from the current and archive ledger tables into the
 * audit XML file. checkSelection turns the clerk's input into a Filter. exportInvoices then opens
 * a QSaveFile and fills a temporary key table with one row per chosen invoice. It reads the file
 * header's count and first and last invoice from that table, then pages through it in (num, biz)
 * order, reading each page's header rows and items with one statement per table and handing them
 * to InvoiceXmlWriter. All reads after the key table go through the one connection that holds it,
 * and any failure or cancel discards the partly written file.
 */
#include "audit/audit_export.h"

#include "app/rendszer.h"
#include "core/codes.h"
#include "core/formats.h"
#include "db/helpers.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>

namespace tarvo::audit {

namespace {

// Invoice numbers typed in a 15-character box: digits only.
std::optional<qint64> invoiceNumber(const QString& text) {
    // More than 15 digits is refused, so the value always fits a qint64; e.g. "00123" gives 123,
    // while "" or a 16-digit text give nothing.
    if (text.isEmpty() || text.size() > 15) {
        return std::nullopt;
    }
    // Only ASCII digits pass, so toLongLong below never sees a sign, a space or another script's
    // digits; "12a" gives nothing.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    return text.toLongLong();
}

// An invoice number read as a number: digits only (a counter never writes
// anything else); other text reads as no number, without the warning a
// plain CAST gives, which strict mode turns into an error in a write.
const QString kNumber =
    QStringLiteral("CASE WHEN t.biz REGEXP '^[0-9]{1,19}$' THEN CAST(t.biz AS UNSIGNED) END");

// The rows the filter takes from one ledger table (alias t): invoice lines,
// never before the floor date, by issue date or by number read as a number.
QString condition(const Filter& filter) {
    // The first two placeholders are always the row kind and kFloorDate, then the two range ends;
    // conditionParams must push its values in this same order.
    QString c = QStringLiteral("t.jel = ? AND t.datum >= ?");
    if (filter.by == FilterBy::IssueDate) {
        c += QStringLiteral(" AND t.datum BETWEEN ? AND ?");
    } else {
        // In number mode a stored number with any non-digit reads as NULL, and NULL BETWEEN never
        // holds, so such invoices never match a number range.
        c += QStringLiteral(" AND ") + kNumber + QStringLiteral(" BETWEEN ? AND ?");
    }
    return c;
}

db::Params conditionParams(const Filter& filter) {
    db::Params p{core::codeText(core::RowKind::InvoiceLine), kFloorDate};
    if (filter.by == FilterBy::IssueDate) {
        p << filter.from << filter.to;
    } else {
        p << filter.first << filter.last;
    }
    return p;
}

// An archived invoice whose number is also in the current table is read
// from the current table only.
const QString kNotCurrent =
    QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM invoices c WHERE c.biz = t.biz AND c.jel = ?)");

// The chosen invoices, one row each (number, table, header row, date), are
// collected once into a temporary table of this connection keyed by their
// order; the file header and every chunk read it by its key instead of
// grouping the ledger again. It goes with the export (or the connection).
class KeyTable {
public:
    explicit KeyTable(db::Database& db) : db_(db) {}
    // The destructor drops the table on every return path of the export, failures included; the
    // result of the drop is ignored.
    ~KeyTable() { (void)db_.SQL(u"DROP TEMPORARY TABLE IF EXISTS nav_export_keys"); }

    core::Result<void> collect(const Filter& filter) {
        // A table of that name left on this connection is dropped first, so the CREATE below does
        // not fail on an existing name.
        if (auto r = db_.query(u"DROP TEMPORARY TABLE IF EXISTS nav_export_keys"); !r) {
            return std::unexpected(r.error());
        }
        if (auto r =
                db_.query(u"CREATE TEMPORARY TABLE nav_export_keys (num BIGINT UNSIGNED NOT NULL,"
                          " biz VARCHAR(20) NOT NULL, forras TINYINT UNSIGNED NOT NULL,"
                          " hid INT UNSIGNED NOT NULL, datum DATE NULL, PRIMARY KEY (num, biz))"
                          " ENGINE=InnoDB");
            !r) {
            return std::unexpected(r.error());
        }
        // COALESCE puts invoices whose number is not all digits at num 0 (only the date filter
        // lets them in), where they sort among themselves by biz; %1 marks the source table, 1 for
        // current and 2 for archive.
        const QString select = QStringLiteral("SELECT COALESCE(") + kNumber +
                               QStringLiteral(", 0), t.biz, %1, MIN(t.id), MIN(t.datum) FROM ");
        // Each table is grouped by invoice number, giving its lowest row id as the header row and
        // its earliest date; kNotCurrent on the archive half keeps a number found in both tables
        // from being inserted twice under the primary key (num, biz).
        const QString text =
            QStringLiteral("INSERT INTO nav_export_keys (num, biz, forras, hid, datum) ") +
            select.arg(1) + QStringLiteral("invoices t WHERE ") + condition(filter) +
            QStringLiteral(" GROUP BY t.biz UNION ALL ") + select.arg(2) +
            QStringLiteral("invoices_archive t WHERE ") + condition(filter) + kNotCurrent +
            QStringLiteral(" GROUP BY t.biz");
        // Parameters follow the text: the current half's condition, the archive half's condition,
        // then the row kind compared inside kNotCurrent.
        db::Params params = conditionParams(filter);
        params += conditionParams(filter);
        params << core::codeText(core::RowKind::InvoiceLine);
        if (auto r = db_.query(text, params); !r) {
            return std::unexpected(r.error());
        }
        return {};
    }

private:
    db::Database& db_;
};

QString tableName(LedgerTable table) {
    return table == LedgerTable::Current ? QStringLiteral("invoices")
                                         : QStringLiteral("invoices_archive");
}

core::Error readError(const QString& what, const core::Error& e) {
    return core::Error{
        QStringLiteral("Adóhatósági export, ") + what + QStringLiteral(": ") + e.message, e.detail,
        e.code};
}

// The numbers and dates stay empty unless count is above zero; exportInvoices supplies its own
// header values then.
struct Totals {
    qint64 count = 0;
    QString firstNumber;
    QString lastNumber;
    QDate firstDate;
    QDate lastDate;
};

// The file header's values in one aggregate: each invoice gives a key of
// its number (as a number, padded), its number as stored and its date, so
// the smallest and largest keys are the first and last invoices.
core::Result<Totals> totals(db::Database& db) {
    // Example: num 123 with biz "123" gives 17 zeros and 123, then "123" with 17 spaces, then the
    // ten-character date, so string order follows num first and biz second.
    const QString key = QStringLiteral(
        "CONCAT(LPAD(num, 20, '0'), RPAD(biz, 20, ' '), DATE_FORMAT(datum, '%Y-%m-%d'))");
    const auto r = db.query(QStringLiteral("SELECT COUNT(*) AS db, MIN(") + key +
                            QStringLiteral(") AS elso, MAX(") + key +
                            QStringLiteral(") AS utolso FROM nav_export_keys"));
    if (!r) {
        return std::unexpected(readError(QStringLiteral("számlák legyűjtése"), r.error()));
    }
    Totals t;
    t.count = r->first()[u"db"].toInt();
    // split reverses that layout: characters 20 to 39 are the stored number with its padding
    // trimmed, 40 to 49 the date.
    const auto split = [](const QString& k, QString& number, QDate& date) {
        number = k.mid(20, 20).trimmed();
        date = QDate::fromString(k.mid(40, 10), u"yyyy-MM-dd");
    };
    // With no rows MIN and MAX are NULL, so the keys are only split when something was counted.
    if (t.count > 0) {
        split(r->first().text(u"elso"), t.firstNumber, t.firstDate);
        split(r->first().text(u"utolso"), t.lastNumber, t.lastDate);
    }
    return t;
}

struct Key {
    LedgerTable table;
    QString number;
    qint64 headerId;
    qint64 numeric;  // the number as the order reads it
};

// The next chunk of invoices after the given one, in number order.
core::Result<QList<Key>> nextKeys(db::Database& db, const std::optional<Key>& after, int chunk) {
    // Keyset paging on the key table's primary key: the next row has a larger num, or the same num
    // and a larger biz, so each invoice comes once even when many share num 0, and no OFFSET rows
    // are skipped over.
    const QString text =
        QStringLiteral("SELECT forras, num, biz, hid FROM nav_export_keys") +
        (after ? QStringLiteral(" WHERE num > ? OR (num = ? AND biz > ?)") : QString()) +
        QStringLiteral(" ORDER BY num, biz LIMIT ?");
    db::Params params;
    if (after) {
        // The previous key's numeric value fills both num placeholders, and its text as stored
        // fills the biz one.
        params << after->numeric << after->numeric << after->number;
    }
    params << chunk;
    const auto r = db.query(text, params);
    if (!r) {
        return std::unexpected(readError(QStringLiteral("számlák legyűjtése"), r.error()));
    }
    QList<Key> keys;
    keys.reserve(r->size());
    // Result rows are numbered from 1.
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        // forras 2 is the archive, as collect writes it; any other value reads as the current
        // table.
        keys.append(Key{row[u"forras"].toInt() == 2 ? LedgerTable::Archive : LedgerTable::Current,
                        row.text(u"biz"), row[u"hid"].toInt(), row[u"num"].toInt()});
    }
    return keys;
}

// The header rows of one table's invoices of a chunk, by row id; the street
// from the subscriber's street where both still exist, else as the row
// holds it.
core::Result<QHash<qint64, InvoiceHeader>> readHeaders(db::Database& db, LedgerTable table,
                                                       const QList<qint64>& ids) {
    QHash<qint64, InvoiceHeader> out;
    // An empty list returns without a query, as an empty IN () list is not valid SQL.
    if (ids.isEmpty()) {
        return out;
    }
    const QString text =
        QStringLiteral(
            "SELECT t.id, t.biz, t.datum, t.sztelj, t.szhido, t.adoszam, t.nev, t.irsz, t.varos, "
            "t.kerulet,"
            " t.hazszam, t.epulet, t.lepcsohaz, t.szint, t.ajto, t.fizmod, t.ceg_bankszla, "
            "t.tipus, t.megj,"
            " t.kozterulet_neve, t.kozterulet_tipusa, st.id AS utca_id, st.kozterulet_neve AS "
            "utca_neve,"
            " st.kozterulet_tipusa AS utca_tipusa FROM ") +
        tableName(table) +
        QStringLiteral(
            " t LEFT JOIN subs s ON s.id = t.sub_id LEFT JOIN streets st ON st.id = s.street_id"
            " WHERE t.id IN (") +
        db::placeholders(ids.size()) + QStringLiteral(")");
    db::Params params;
    params.reserve(ids.size());
    for (const qint64 id : ids) {
        params << id;
    }
    const auto r = db.query(text, params);
    if (!r) {
        return std::unexpected(readError(QStringLiteral("számlafejek olvasása"), r.error()));
    }
    out.reserve(r->size());
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        InvoiceHeader h;
        h.number = row.text(u"biz").trimmed();
        h.table = table;
        h.issued = row[u"datum"].toDate();
        h.supplied = row[u"sztelj"].toDate();
        h.due = row[u"szhido"].toDate();
        h.taxNumber = row.text(u"adoszam");
        h.name = row.text(u"nev");
        h.postcode = row.text(u"irsz");
        h.town = row.text(u"varos");
        h.district = row.text(u"kerulet");
        h.houseNumber = row.text(u"hazszam");
        h.building = row.text(u"epulet");
        h.staircase = row.text(u"lepcsohaz");
        h.floor = row.text(u"szint");
        h.door = row.text(u"ajto");
        h.paymentMethod = row.text(u"fizmod");
        h.bankAccount = row.text(u"ceg_bankszla");
        h.tipus = row.text(u"tipus");
        h.note = row.text(u"megj");
        // Both joins are LEFT, so a missing subscriber or street gives a NULL id, and id 0 counts
        // as no street too; then the address text kept on the invoice row is used.
        const bool streetKnown = !row[u"utca_id"].isNull() && row[u"utca_id"].toInt() != 0;
        h.street = streetKnown ? row.text(u"utca_neve") : row.text(u"kozterulet_neve");
        h.streetType = streetKnown ? row.text(u"utca_tipusa") : row.text(u"kozterulet_tipusa");
        // Keyed by row id, the headerId the key table stored, so exportInvoices finds each header
        // from its key.
        out.insert(row[u"id"].toInt(), h);
    }
    return out;
}

// The items of one table's invoices of a chunk, by invoice number, each in
// the order of its rows.
core::Result<QHash<QString, QList<Item>>> readItems(db::Database& db, LedgerTable table,
                                                    const QStringList& numbers) {
    QHash<QString, QList<Item>> out;
    if (numbers.isEmpty()) {
        return out;
    }
    // Only invoice-line rows are read, ordered by number then id so each list keeps its row order;
    // the map key is the number exactly as stored, matching Key::number.
    const QString text = QStringLiteral("SELECT t.biz, t.cikk, t.db, t.me, t.afa, t.ft FROM ") +
                         tableName(table) + QStringLiteral(" t WHERE t.jel = ? AND t.biz IN (") +
                         db::placeholders(numbers.size()) +
                         QStringLiteral(") ORDER BY t.biz, t.id");
    db::Params params{core::codeText(core::RowKind::InvoiceLine)};
    params.reserve(numbers.size() + 1);
    for (const QString& n : numbers) {
        params << n;
    }
    const auto r = db.query(text, params);
    if (!r) {
        return std::unexpected(readError(QStringLiteral("számlatételek olvasása"), r.error()));
    }
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        out[row.text(u"biz")].append(Item{row.text(u"cikk"), row[u"db"].toQuantity(),
                                          row.text(u"me"), row[u"afa"].toDecimal(),
                                          row[u"ft"].toMoney()});
    }
    return out;
}

// Checks the issuer once per export, measuring each value as the writer will carry it (after
// xmlText, in code points); a value that fails is noted here but still written.
QStringList issuerNotes(const Issuer& issuer) {
    QStringList notes;
    const auto length = [](const QString& s) {
        return xmlText(s).toUcs4().size();
    };
    if (length(issuer.taxNumber) < 8 || length(issuer.taxNumber) > 20) {
        notes.append(QStringLiteral("Kibocsátó: a cég adószáma (CegAdoSzam) nem 8–20 karakteres"));
    }
    if (length(issuer.name) == 0) {
        notes.append(QStringLiteral("Kibocsátó: üres a cég neve (CegNev)"));
    }
    if (length(issuer.postcode) < 4 || length(issuer.postcode) > 10) {
        notes.append(QStringLiteral("Kibocsátó: a székhely irányítószáma nem 4–10 karakteres"));
    }
    if (length(issuer.town) == 0 || length(issuer.street) == 0) {
        notes.append(QStringLiteral("Kibocsátó: hiányos a székhely címe"));
    }
    return notes;
}

}  // namespace

// from and to are copied in both modes, so under the number filter they still reach
// exportInvoices, which puts them in the file header when no invoice matches.
std::expected<Filter, FilterError> checkSelection(const Selection& s) {
    Filter f;
    f.by = s.by;
    f.from = s.from;
    f.to = s.to;
    if (s.by == FilterBy::IssueDate) {
        if (!s.from.isValid() || !s.to.isValid()) {
            return std::unexpected(
                FilterError{QStringLiteral("Hibás dátum!"), FilterField::DateTo});
        }
        if (s.from > s.to) {
            return std::unexpected(
                FilterError{QStringLiteral("A kezdőtátum nem lehet nagyobb a záró dátumnál!"),
                            FilterField::DateTo});
        }
        return f;
    }
    // Numbers are trimmed before parsing, so surrounding spaces are accepted.
    const QString first = s.firstNumber.trimmed();
    const QString last = s.lastNumber.trimmed();
    const auto a = invoiceNumber(first);
    const auto b = invoiceNumber(last);
    // The order check runs first, but only when both numbers parse; e.g. first "20" and last "7"
    // fail here with focus on the first field.
    if (a && b && *a > *b) {
        return std::unexpected(
            FilterError{QStringLiteral("A kezdősorszám nem lehet nagyobb a záró sorszámnál!"),
                        FilterField::FirstNumber});
    }
    if (first.isEmpty() || last.isEmpty()) {
        return std::unexpected(
            FilterError{QStringLiteral("A kezdő és záró sorszám mezőket kötelező kitölteni!"),
                        FilterField::LastNumber});
    }
    // Focus goes to the field that failed, the first one when both did.
    if (!a || !b) {
        return std::unexpected(FilterError{
            QStringLiteral("A számla sorszáma csak számjegyekből állhat (legfeljebb 15)!"),
            a ? FilterField::LastNumber : FilterField::FirstNumber});
    }
    f.first = *a;
    f.last = *b;
    return f;
}

Issuer loadIssuer(db::Database& db, const session::CompanyData& defaults) {
    // Each value is one read through app::SQLERTEKKER with "1" and the key name; name and tax
    // number are taken as read.
    const auto read = [&db](const char* key) {
        return app::SQLERTEKKER(db, QStringLiteral("1"), QString::fromLatin1(key));
    };
    const auto orDefault = [&](const char* key, int index) {
        const QString v = read(key).trimmed();
        // A seat value that is empty after trimming takes the item of defaults.ACEG at the given
        // index.
        return v.isEmpty() ? defaults.ACEG.value(index) : v;
    };
    Issuer i;
    i.name = read("CegNev");
    i.taxNumber = read("CegAdoSzam");
    i.postcode = orDefault("SzekhelyIrsz", 0);
    i.town = orDefault("SzekhelyTelepules", 1);
    i.street = orDefault("SzekhelyKozterulet", 2);
    i.houseNumber = orDefault("SzekhelyHazszam", 4);
    return i;
}

// E.g. a start at 09:05:07 ends the name in "_090507.xml"; the date part comes from
// core::compactDateText.
QString fileName(const QDateTime& start) {
    return QStringLiteral("Szamla_") + core::compactDateText(start.date()) + QStringLiteral("_") +
           start.time().toString(u"HHmmss") + QStringLiteral(".xml");
}

QString targetPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) {
        return name;
    }
    // Both slash kinds count as an ending separator on any platform, so "out/" gets no second one,
    // while "out" becomes "out" plus the native separator plus the name.
    if (folder.endsWith(u'/') || folder.endsWith(u'\\') || folder.endsWith(QDir::separator())) {
        return folder + name;
    }
    return folder + QDir::separator() + name;
}

core::Result<ExportOutcome> exportInvoices(db::Database& db, const Issuer& issuer,
                                           const Filter& filter, const QString& folder,
                                           const core::Clock& clock, core::Progress& progress,
                                           const std::function<void(const QString&)>& started,
                                           int chunk) {
    // The clock is read once, so the file name and the header's export date come from the same
    // instant.
    const QDateTime now = clock.now();
    ExportOutcome outcome;
    outcome.path = targetPath(folder, fileName(now));

    // QSaveFile writes to a temporary file and only replaces the target on commit; after
    // cancelWriting, commit discards the work.
    QSaveFile file(outcome.path);
    if (!file.open(QIODevice::WriteOnly)) {
        return core::fail(QStringLiteral("Nem hozható létre az XML file: ") +
                              QDir::toNativeSeparators(outcome.path) + QStringLiteral("\n") +
                              file.errorString(),
                          file.errorString());
    }
    // started learns the path only once the file is open, before any database work.
    if (started) {
        started(outcome.path);
    }
    const auto abandon = [&file](core::Error e) {
        file.cancelWriting();
        return std::unexpected(std::move(e));
    };

    progress.phase(QString::fromUtf16(kPhaseCollect));
    // keyTable lives to the end of this function, so its temporary table is dropped on every
    // return, after the last read from it.
    KeyTable keyTable(db);
    if (auto collected = keyTable.collect(filter); !collected) {
        return abandon(readError(QStringLiteral("számlák legyűjtése"), collected.error()));
    }
    const auto t = totals(db);
    if (!t) {
        return abandon(t.error());
    }
    FileHeader header;
    header.exported = now.date();
    header.count = t->count;
    // With no invoices the header takes the filter's dates and "0" numbers; under the number
    // filter those dates are whatever the Selection held.
    header.firstDate = t->count > 0 ? t->firstDate : filter.from;
    header.lastDate = t->count > 0 ? t->lastDate : filter.to;
    header.firstNumber = t->count > 0 ? t->firstNumber : QStringLiteral("0");
    header.lastNumber = t->count > 0 ? t->lastNumber : QStringLiteral("0");

    InvoiceXmlWriter xml(file);
    xml.XMLFEJNEW(header);
    // Issuer notes are added only when some invoice will carry the issuer; the writer appends its
    // per-invoice notes to the same list.
    if (t->count > 0) {
        outcome.notes = issuerNotes(issuer);
    }

    // last holds the final key of the previous chunk; it starts empty, so the first query has no
    // WHERE.
    std::optional<Key> last;
    qint64 read = 0;
    qint64 written = 0;
    for (;;) {
        const auto keys = nextKeys(db, last, chunk);
        if (!keys) {
            return abandon(keys.error());
        }
        if (keys->isEmpty()) {
            break;
        }
        read += keys->size();
        progress.phase(QString::fromUtf16(kPhaseRead));
        // Progress first counts keys read, then invoices written, both out of the header count.
        progress.advance(read, t->count);

        // One statement per table for the headers and one for the items.
        QList<qint64> ids[2];
        QStringList numbers[2];
        for (const Key& k : *keys) {
            const int n = k.table == LedgerTable::Current ? 0 : 1;
            ids[n].append(k.headerId);
            numbers[n].append(k.number);
        }
        QHash<qint64, InvoiceHeader> headers[2];
        QHash<QString, QList<Item>> items[2];
        for (const LedgerTable table : {LedgerTable::Current, LedgerTable::Archive}) {
            const int n = table == LedgerTable::Current ? 0 : 1;
            auto h = readHeaders(db, table, ids[n]);
            if (!h) {
                return abandon(h.error());
            }
            headers[n] = std::move(*h);
            auto it = readItems(db, table, numbers[n]);
            if (!it) {
                return abandon(it.error());
            }
            items[n] = std::move(*it);
        }

        progress.phase(QString::fromUtf16(kPhaseWrite));
        for (const Key& k : *keys) {
            const int n = k.table == LedgerTable::Current ? 0 : 1;
            // A header that is no longer found skips its invoice, so written can end below the
            // header's count.
            const auto h = headers[n].constFind(k.headerId);
            if (h == headers[n].constEnd()) {
                continue;  // the row went away since the list was read
            }
            xml.XMLEGYSZAMLANEW(issuer, *h, items[n].value(k.number), outcome.notes);
            ++written;
            progress.advance(written, t->count);
            // The writer's error is checked after each invoice, so a failing write stops the
            // export at that invoice.
            if (xml.hasError()) {
                return abandon(core::Error{QStringLiteral("Hiba az XML file írásakor: ") +
                                               QDir::toNativeSeparators(outcome.path) +
                                               QStringLiteral("\n") + file.errorString(),
                                           file.errorString()});
            }
            // Cancel is only seen between invoices, and the partly written file is discarded.
            if (progress.cancelRequested()) {
                return abandon(core::Error{
                    QStringLiteral("Az adatszolgáltatás megszakítva, a file nem készült el."), {}});
            }
        }
        last = keys->last();
        // A short chunk is the last one, which saves a query; a full chunk may be followed by an
        // empty one, which ends the loop at its top.
        if (keys->size() < chunk) {
            break;
        }
    }

    // finish closes the root and flushes the CR LF buffer before commit puts the file in place;
    // the reason is read before cancelWriting.
    if (!xml.finish() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return core::fail(QStringLiteral("Hiba az XML file írásakor: ") +
                              QDir::toNativeSeparators(outcome.path) + QStringLiteral("\n") +
                              reason,
                          reason);
    }
    // The count reported is of invoices written, not the header count.
    outcome.invoices = written;
    return outcome;
}

QString successMessage(const ExportOutcome& outcome, int maxNotes) {
    QString text =
        QStringLiteral(
            "Az adóhatósági ellenőrzési adatszolgáltatás XML file-ja exportálva lett! \n") +
        QDir::toNativeSeparators(outcome.path);
    if (!outcome.notes.isEmpty()) {
        text += QStringLiteral("\n\nA séma szerint hiányos vagy javított adatok (%1):")
                    .arg(outcome.notes.size());
        // E.g. 45 notes with maxNotes 30 give 30 lines and then a line naming the other 15.
        for (qsizetype i = 0; i < outcome.notes.size() && i < maxNotes; ++i) {
            text += QStringLiteral("\n") + outcome.notes[i];
        }
        if (outcome.notes.size() > maxNotes) {
            text += QStringLiteral("\n... és további %1.").arg(outcome.notes.size() - maxNotes);
        }
    }
    return text;
}

}  // namespace tarvo::audit
