/*
 * Saves, cancels, credits and reads invoices in the database, with each write done inside
 * db::withTransaction. A ledger invoice is one header row in invoiceheaders plus one row per line
 * in invoices, and the two share the invoice number (bizszam and biz). writeInvoice and
 * writeInvoices build these rows from positional parameter lists that must follow the column lists
 * kept here, mark the collected charge rows in nf_invoices as billed, and queue the numbers for
 * online reporting. SZLAMENT checks and confirms a single invoice before calling writeInvoice,
 * SZLASTORNO toggles an invoice between cancelled and live, and JOVAIR copies an invoice's rows
 * with negated amounts into a credit note. The readers look in the current tables first and the
 * archive second.
 */
#include "invoicing/invoice.h"

#include "core/formats.h"
#include "core/vat.h"
#include "db/helpers.h"
#include "db/transaction.h"
#include "ledger/counters.h"
#include "onlinereport/outbox.h"

namespace tarvo::invoicing {

namespace {

using core::codeText;

// Turns a cancellation state into the text stored in the storno column; SZLASTORNO uses it for
// both toggle directions.
QString cancelledText(core::Cancellation c) {
    return codeText(c);
}

// Refusal texts shared by SZLASTORNO and JOVAIR: one for a missing selection, one for an invoice
// that is in the archive or from another year.
const QString kChooseInvoiceCancel = QStringLiteral("Válassz számlát!");
const QString kArchive = QStringLiteral("Az ARCHIVBAN nem javíthat!");

// The invoice data of a ledger row: what the writer stores and a credit
// note copies.
const QStringList kLedgerColumns{QStringLiteral("sub_id"),
                                 QStringLiteral("provlocation_id"),
                                 QStringLiteral("product_id"),
                                 QStringLiteral("cikk"),
                                 QStringLiteral("biz"),
                                 QStringLiteral("datum"),
                                 QStringLiteral("db"),
                                 QStringLiteral("ft"),
                                 QStringLiteral("afa"),
                                 QStringLiteral("megj"),
                                 QStringLiteral("sztelj"),
                                 QStringLiteral("szhido"),
                                 QStringLiteral("fizmod"),
                                 QStringLiteral("jel"),
                                 QStringLiteral("tipus"),
                                 QStringLiteral("storno"),
                                 QStringLiteral("itj"),
                                 QStringLiteral("me"),
                                 QStringLiteral("forras"),
                                 QStringLiteral("nev"),
                                 QStringLiteral("nev1"),
                                 QStringLiteral("irsz"),
                                 QStringLiteral("varos"),
                                 QStringLiteral("kerulet"),
                                 QStringLiteral("utca"),
                                 QStringLiteral("hsz"),
                                 QStringLiteral("kozterulet_neve"),
                                 QStringLiteral("kozterulet_tipusa"),
                                 QStringLiteral("hazszam"),
                                 QStringLiteral("epulet"),
                                 QStringLiteral("lepcsohaz"),
                                 QStringLiteral("szint"),
                                 QStringLiteral("ajto"),
                                 QStringLiteral("hrsz"),
                                 QStringLiteral("adoszam"),
                                 QStringLiteral("comment"),
                                 QStringLiteral("ceg_bankszla"),
                                 QStringLiteral("nyomtatva")};

// The columns of a ledger row that a credit note copies, the id left out.
const QStringList kLineColumns =
    kLedgerColumns + QStringList{QStringLiteral("db_time"), QStringLiteral("create_user"),
                                 QStringLiteral("kerekites")};

// The header columns a credit note copies with INSERT ... SELECT. They have the same names and
// order as kHeaderInsert, so a copied row lands column for column.
const QStringList kHeaderColumns{QStringLiteral("sub_id"),
                                 QStringLiteral("bizszam"),
                                 QStringLiteral("megjegyzes"),
                                 QStringLiteral("telj"),
                                 QStringLiteral("kelt"),
                                 QStringLiteral("fizhat"),
                                 QStringLiteral("nev"),
                                 QStringLiteral("nev1"),
                                 QStringLiteral("irsz"),
                                 QStringLiteral("varos"),
                                 QStringLiteral("kozterulet_neve"),
                                 QStringLiteral("kozterulet_tipusa"),
                                 QStringLiteral("hazszam"),
                                 QStringLiteral("epulet"),
                                 QStringLiteral("lepcsohaz"),
                                 QStringLiteral("szint"),
                                 QStringLiteral("ajto"),
                                 QStringLiteral("hrsz"),
                                 QStringLiteral("adoszam"),
                                 QStringLiteral("fizmod"),
                                 QStringLiteral("storno"),
                                 QStringLiteral("jel"),
                                 QStringLiteral("tipus"),
                                 QStringLiteral("nyomtatva"),
                                 QStringLiteral("db"),
                                 QStringLiteral("brutto"),
                                 QStringLiteral("netto"),
                                 QStringLiteral("finished"),
                                 QStringLiteral("create_user"),
                                 QStringLiteral("created"),
                                 QStringLiteral("madetype"),
                                 QStringLiteral("cities_for_invoices_id"),
                                 QStringLiteral("szla_kezbesites"),
                                 QStringLiteral("keszites_mod"),
                                 QStringLiteral("ceg_bankszla")};

// "(?, ?, ?)" for one row of n values.
QString rowPlaceholders(qsizetype n) {
    // headerRow depends on the closing parenthesis being the last character, because it chops that
    // character off.
    return QStringLiteral("(") + db::placeholders(n) + QStringLiteral(")");
}

// What findInvoice learns about an invoice's first line. When neither table has the invoice, found
// is false and the other fields keep their defaults.
struct StoredInvoice {
    bool found = false;
    bool archived = false;
    core::SubscriberId subscriberId;
    QDate date;
    core::Cancellation state = core::Cancellation::Live;
};

// The invoice's first line, by number and (when given) subscriber: the
// current ledger first, then the archive.
core::Result<StoredInvoice> findInvoice(db::Database& db, const QString& number,
                                        core::SubscriberId subscriber, bool lock = false) {
    // The current table is read before the archive, so an invoice in both is reported as current.
    // The loop returns at the first table that has a matching row.
    for (const bool archive : {false, true}) {
        QString statement =
            QStringLiteral("SELECT sub_id, datum, storno FROM ") +
            (archive ? QStringLiteral("invoices_archive") : QStringLiteral("invoices")) +
            QStringLiteral(" WHERE biz = ? AND jel = ?");
        // jel limits the search to invoice line rows. The subscriber filter is added only when a
        // valid id is given; without it, the first row with that number counts, whatever its
        // subscriber.
        db::Params params{number, codeText(core::RowKind::InvoiceLine)};
        if (subscriber.isValid()) {
            statement += QStringLiteral(" AND sub_id = ?");
            params.append(subscriber);
        }
        statement += QStringLiteral(" ORDER BY id LIMIT 1");
        // Only the current table is locked. SZLASTORNO's transaction passes lock to hold the row
        // while it toggles, and the archive is never written here.
        if (lock && !archive) {
            statement += QStringLiteral(" FOR UPDATE");
        }
        const auto r = db.query(statement, params);
        if (!r) {
            return std::unexpected(r.error().after(QStringLiteral("A számla nem olvasható.")));
        }
        if (r->size() > 0) {
            StoredInvoice found;
            found.found = true;
            found.archived = archive;
            // Result rows and columns are 1-based. value(1, 1) is the sub_id of the first row,
            // following the order of the SELECT list.
            found.subscriberId = core::SubscriberId(r->value(1, 1).toInt());
            found.date = r->value(1, 2).toDate();
            found.state = core::cancellationOf(r->value(1, 3).toString());
            return found;
        }
    }
    // When neither table has the number, this returns a value with found false, not an error, so
    // each caller chooses its own message.
    return StoredInvoice{};
}

QString notFound(const QString& number) {
    return QStringLiteral("Nincs ilyen számla: ") + number;
}

}  // namespace

// Adds every line into exact totals instead of summing per-line rounded amounts, so the gross, the
// VAT content and the limit test do not drift with rounding. overLimit is set only when the VAT
// content is strictly above kVatContentLimitForints. vatForintsShown is that content truncated to
// whole forints for display. An empty list gives zero totals and no overLimit.
VatCheck SZLAVEGFT(const QList<Line>& lines) {
    core::vat::ExactTotals totals;
    for (const Line& line : lines) {
        totals.add(line.quantity, line.grossUnit, line.vatPercent);
    }
    VatCheck check;
    check.gross = totals.gross();
    check.vatContent = totals.vatContent();
    check.vatForintsShown = totals.vatContentForintsTruncated();
    check.overLimit =
        totals.compareVatContent(core::Money::fromForint(kVatContentLimitForints)) > 0;
    return check;
}

// The warning is prepended only when over the limit. In both cases the message ends with the
// truncated figure.
QString vatContentMessage(const VatCheck& check) {
    const QString figure = QStringLiteral("ÁFA tartalom: ") +
                           QString::number(check.vatForintsShown) + QStringLiteral(" Ft");
    if (check.overLimit) {
        return QStringLiteral(
                   "Az ÁFA tartalom nagyobb mint 100 eFt. Változtass a számlán, hogy 100 eFt alá "
                   "kerüljön!\r\n") +
               figure;
    }
    return figure;
}

// SZLAMENT uses this when overLimit blocks the save; it shows the same truncated figure as
// vatContentMessage.
QString vatContentRefusal(const VatCheck& check) {
    return QStringLiteral(
               "Nem tudom a számlát menteni, mert az ÁFA tartalma több mint 100 eFt.\r\nÁFA "
               "tartalom: ") +
           QString::number(check.vatForintsShown) + QStringLiteral(" Ft") + QStringLiteral("\r\n") +
           QStringLiteral(" Kérem módosítsa a számla tartalmát.");
}

namespace {

// Reads the aliased columns of kBuyerSelect by name. The town and street names come from the
// joined cities and streets rows; everything else comes from the subscriber row.
Buyer buyerOf(const db::Row& row) {
    Buyer b;
    b.name = row.text(u"name");
    b.name2 = row.text(u"name2");
    b.postcode = row.text(u"irsz");
    b.town = row.text(u"town");
    b.district = row.text(u"kerulet");
    b.street = row.text(u"street");
    b.houseNumberText = row.text(u"hsz");
    b.streetName = row.text(u"kozterulet_neve");
    b.streetType = row.text(u"kozterulet_tipusa");
    b.houseNumber = row.text(u"hazszam");
    b.building = row.text(u"epulet");
    b.staircase = row.text(u"lepcsohaz");
    b.floor = row.text(u"szint");
    b.door = row.text(u"ajto");
    b.parcel = row.text(u"hrsz");
    b.taxNumber = row.text(u"adoszam");
    b.paymentMode = row.text(u"fizmod");
    b.delivery = row.text(u"szla_kezbesites");
    return b;
}

// The LEFT JOINs keep a subscriber that has no city or street; its town and street then come back
// empty. The trailing space lets callers append their WHERE clause directly.
const QString kBuyerSelect = QStringLiteral(
    "SELECT s.id, s.name, s.name2, c.irsz, c.name AS town, s.kerulet, st.name AS street, s.hsz, "
    "st.kozterulet_neve, st.kozterulet_tipusa, s.hazszam, s.epulet, s.lepcsohaz, s.szint, s.ajto, "
    "s.hrsz, s.adoszam, s.fizmod, s.szla_kezbesites "
    "FROM subs s LEFT JOIN cities c ON c.id = s.city_id LEFT JOIN streets st ON st.id = "
    "s.street_id ");

// The columns the writer stores for each line.
const QStringList kWrittenLineColumns = kLedgerColumns + QStringList{QStringLiteral("create_user")};

// Lists 35 columns, and appendHeader must supply its values in exactly this order. headerRow
// supplies the matching placeholders.
const QString kHeaderInsert = QStringLiteral(
    "INSERT INTO invoiceheaders (sub_id, bizszam, megjegyzes, telj, kelt, fizhat, nev, nev1, "
    "irsz, varos, kozterulet_neve, kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, "
    "ajto, hrsz, adoszam, fizmod, storno, jel, tipus, nyomtatva, db, brutto, netto, "
    "finished, create_user, created, madetype, cities_for_invoices_id, szla_kezbesites, "
    "keszites_mod, ceg_bankszla) VALUES ");

// One header row: 29 values, the creation time, then 5 more.
QString headerRow() {
    // Drops the closing parenthesis from 29 placeholders and adds six more, 29 + 1 + 5 = 35, one
    // per kHeaderInsert column. The 30th placeholder, created, is wrapped in COALESCE, so a null
    // creation time (from an invalid options.now) falls back to the server's NOW().
    return rowPlaceholders(29).chopped(1) + QStringLiteral(", COALESCE(?, NOW()), ?, ?, ?, ?, ?)");
}

// Running totals over one invoice's lines: the quantity goes to the header's db column, and the
// exact money totals go to brutto and netto.
struct Sums {
    core::Quantity quantity;
    core::vat::ExactTotals totals;
};

// Appends the 35 header values in kHeaderInsert order, with nyomtatva starting at 0. Without sums
// (the writeInvoice path), db, brutto, netto and finished are all 0 and are set once the lines are
// in. With sums (the writeInvoices path), the header is written complete with finished 1. The
// header has no columns for the buyer's district, street or house-number text, so those are not
// passed.
void appendHeader(db::Params& params, core::SubscriberId subscriberId, const QString& number,
                  const Buyer& buyer, const QString& paymentMode, const InvoiceOptions& options,
                  const Sums* sums) {
    const core::Value created =
        options.now.isValid() ? core::Value(core::dateTimeText(options.now)) : core::Value();
    params << subscriberId << number << options.remark << options.fulfilment << options.issue
           << options.due << buyer.name << buyer.name2 << buyer.postcode << buyer.town
           << buyer.streetName << buyer.streetType << buyer.houseNumber << buyer.building
           << buyer.staircase << buyer.floor << buyer.door << buyer.parcel << buyer.taxNumber
           << paymentMode << codeText(core::Cancellation::Live)
           << codeText(core::RowKind::InvoiceLine) << codeText(core::DocumentType::Invoice) << 0;
    if (sums) {
        params << sums->quantity.toDecimal() << sums->totals.gross() << sums->totals.net() << 1;
    } else {
        params << 0 << 0 << 0 << 0;
    }
    // madetype is always "normal" here. options.jobId fills cities_for_invoices_id, and
    // options.mode fills keszites_mod.
    params << options.user << created << QStringLiteral("normal") << options.jobId << buyer.delivery
           << codeText(options.mode) << options.companyBankAccount;
}

// Appends the 39 values of one line in kWrittenLineColumns order, so any change to kLedgerColumns
// must be mirrored here. The line's datum is the issue date. A blank comment is stored as null.
// create_user gets the user only when options.userOnLines is set; otherwise it is null.
void appendLine(db::Params& params, core::SubscriberId subscriberId, const Line& l,
                const QString& number, const Buyer& buyer, const QString& paymentMode,
                const InvoiceOptions& options) {
    params << subscriberId << l.locationId << l.productId << l.text << number << options.issue
           << l.quantity.toDecimal() << l.grossUnit << l.vatPercent << options.remark
           << options.fulfilment << options.due << paymentMode
           << codeText(core::RowKind::InvoiceLine) << codeText(core::DocumentType::Invoice)
           << codeText(core::Cancellation::Live) << l.serviceCode << l.unit << l.source
           << buyer.name << buyer.name2 << buyer.postcode << buyer.town << buyer.district
           << buyer.street << buyer.houseNumberText << buyer.streetName << buyer.streetType
           << buyer.houseNumber << buyer.building << buyer.staircase << buyer.floor << buyer.door
           << buyer.parcel << buyer.taxNumber
           << (l.comment.trimmed().isEmpty() ? core::Value() : core::Value(l.comment))
           << options.companyBankAccount << 0
           << (options.userOnLines ? core::Value(options.user) : core::Value());
}

// Builds one multi-row INSERT for all lines; for example, rows 3 gives three copies of the row
// placeholders joined by commas. Callers pass at least one row, because both writers reject
// invoices without lines.
QString lineInsert(qsizetype rows) {
    QString statement = QStringLiteral("INSERT INTO invoices (") +
                        kWrittenLineColumns.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES ");
    const QString one = rowPlaceholders(kWrittenLineColumns.size());
    for (qsizetype i = 0; i < rows; ++i) {
        statement += (i == 0 ? QString() : QStringLiteral(", ")) + one;
    }
    return statement;
}

// Failure text used when the number of charge rows marked as billed differs from the number
// requested, meaning some were already billed or did not match.
const QString kChargesTaken = QStringLiteral(
    "A telefonos forgalom egy részét közben egy másik számla már kiszámlázta, ezért a számla nem "
    "készült el. "
    "Kérem, nyissa meg újra a számlát.");

}  // namespace

// Reads many buyers with one IN query and keys them by subscriber id as an integer. A subscriber
// with no row is simply missing from the hash. An empty list returns an empty hash without
// touching the database.
core::Result<QHash<qint64, Buyer>> readBuyers(db::Database& db,
                                              const QList<core::SubscriberId>& subscribers) {
    QHash<qint64, Buyer> out;
    if (subscribers.isEmpty()) {
        return out;
    }
    db::Params params;
    for (const core::SubscriberId& s : subscribers) {
        params.append(s);
    }
    const auto r = db.query(kBuyerSelect + QStringLiteral("WHERE s.id IN (") +
                                db::placeholders(subscribers.size()) + QStringLiteral(")"),
                            params);
    if (!r) {
        return std::unexpected(
            r.error().after(QStringLiteral("Az előfizető adatai nem olvashatók.")));
    }
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        out.insert(row[u"id"].toInt(), buyerOf(row));
    }
    return out;
}

// Single-subscriber version of readBuyers. Unlike readBuyers, a missing subscriber is an error
// that names the id.
core::Result<Buyer> readBuyer(db::Database& db, core::SubscriberId subscriberId) {
    const auto r = db.query(kBuyerSelect + QStringLiteral("WHERE s.id = ?"), {subscriberId});
    if (!r) {
        return std::unexpected(
            r.error().after(QStringLiteral("Az előfizető adatai nem olvashatók.")));
    }
    if (r->size() == 0) {
        return core::fail(QStringLiteral("Nincs ilyen előfizető: ") + subscriberId.toString());
    }
    return buyerOf(r->first());
}

// Writes one invoice in one transaction. The header goes in first, with zero totals and finished
// 0, so that its insert id is known. Then all lines go in with one statement, the charges are
// marked, the header gets its totals and finished 1, and the number is queued for reporting. Any
// failing step returns its error from the transaction callback, so later steps do not run.
core::Result<WrittenInvoice> writeInvoice(db::Database& db, core::SubscriberId subscriberId,
                                          const QList<Line>& lines, const InvoiceOptions& options) {
    if (lines.isEmpty()) {
        return core::fail(QStringLiteral("A számlának nincs tétele, nem menthető."));
    }
    return db::withTransaction<WrittenInvoice>(db, [&]() -> core::Result<WrittenInvoice> {
        const auto buyer = readBuyer(db, subscriberId);
        if (!buyer) {
            return std::unexpected(buyer.error());
        }
        // SZLASZAM draws the next invoice number inside this transaction.
        auto number = ledger::SZLASZAM(db);
        if (!number) {
            return std::unexpected(number.error());
        }
        // options.paymentMode overrides the subscriber's stored payment mode. When it is absent,
        // the buyer's mode is used for the header and for every line.
        const QString paymentMode = options.paymentMode.value_or(buyer->paymentMode);
        db::Params headerParams;
        appendHeader(headerParams, subscriberId, *number, *buyer, paymentMode, options, nullptr);
        const auto header = db.query(kHeaderInsert + headerRow(), headerParams);
        if (!header) {
            return std::unexpected(
                header.error().after(QStringLiteral("A számla fejléce nem menthető.")));
        }
        const qint64 headerId = static_cast<qint64>(header->insertId());
        // An insert id of 0 means the new header's id is unknown, and the final UPDATE by id would
        // then touch no row.
        if (headerId == 0) {
            return core::fail(QStringLiteral("A számla fejléce nem menthető."),
                              QStringLiteral("no insert id for the invoice header"));
        }

        db::Params params;
        Sums sums;
        for (const Line& l : lines) {
            appendLine(params, subscriberId, l, *number, *buyer, paymentMode, options);
            sums.totals.add(l.quantity, l.grossUnit, l.vatPercent);
            sums.quantity += l.quantity;
        }
        const auto written = db.query(lineInsert(lines.size()), params);
        if (!written) {
            return std::unexpected(
                written.error().after(QStringLiteral("A számla tételei nem menthetők.")));
        }

        // Marks the collected charges as billed, but only rows of this subscriber that are still
        // unbilled (szlazva IS NULL). Example: chargeIds {11, 12, 13}, where 12 was billed
        // meanwhile by another invoice, updates 2 rows; since 2 ≠ 3, the save fails with
        // kChargesTaken. A charge id listed twice counts only once in IN and fails the same test.
        if (!options.chargeIds.isEmpty()) {
            db::Params marks;
            QString mark = QStringLiteral("UPDATE nf_invoices SET szlazva = 'I'");
            // invoice_biz is set only when numberOnCharges is set. Its placeholder comes before
            // the WHERE placeholders, so the number is appended to marks first.
            if (options.numberOnCharges) {
                mark += QStringLiteral(", invoice_biz = ?");
                marks.append(*number);
            }
            mark += QStringLiteral(" WHERE sub_id = ? AND szlazva IS NULL AND id IN (") +
                    db::placeholders(options.chargeIds.size()) + QStringLiteral(")");
            marks.append(subscriberId);
            for (qint64 id : options.chargeIds) {
                marks.append(id);
            }
            const auto marked = db.query(mark, marks);
            if (!marked) {
                return std::unexpected(marked.error().after(
                    QStringLiteral("A telefonos forgalom nem jelölhető számlázottnak.")));
            }
            if (marked->affectedRows() != static_cast<quint64>(options.chargeIds.size())) {
                return core::fail(kChargesTaken);
            }
        }

        // Completes the header using totals from the same exact sums built over the lines.
        // finished 1 marks the header as whole.
        const auto finished = db.query(
            u"UPDATE invoiceheaders SET db = ?, netto = ?, brutto = ?, finished = 1 WHERE id = ?",
            {sums.quantity.toDecimal(), sums.totals.net(), sums.totals.gross(), headerId});
        if (!finished) {
            return std::unexpected(
                finished.error().after(QStringLiteral("A számla végösszege nem menthető.")));
        }
        // The new number is queued for online reporting within this same transaction.
        if (auto queued = onlinereport::enqueue(db, {onlinereport::Entry{*number, subscriberId}});
            !queued) {
            return std::unexpected(queued.error());
        }
        return WrittenInvoice{*number, headerId};
    });
}

// Writes a batch of invoices, whose buyers were read beforehand, in one transaction. Every invoice
// must have lines; a single empty invoice fails the whole batch before any write. The numbers are
// taken as one block from the counter, and each header is written complete. All headers go in as
// one statement, then all lines as another. Returns the numbers and header ids in input order.
core::Result<QList<WrittenInvoice>> writeInvoices(db::Database& db,
                                                  const QList<InvoiceToWrite>& invoices,
                                                  const InvoiceOptions& options) {
    QList<WrittenInvoice> out;
    if (invoices.isEmpty()) {
        return out;
    }
    for (const InvoiceToWrite& inv : invoices) {
        if (inv.lines.isEmpty()) {
            return core::fail(QStringLiteral("A számlának nincs tétele, nem menthető."));
        }
    }
    const auto done = db::withTransaction(
        db, std::function<core::Result<void>()>([&]() -> core::Result<void> {
            // out is captured by reference. Clearing it makes its entries come only from this run
            // of the callback.
            out.clear();
            const qint64 count = invoices.size();
            // Advances the stored counter by the batch size in one step. Example: a stored value
            // of 500 and 3 invoices stores 503 and numbers the invoices 501, 502 and 503.
            const auto taken = ledger::takeCounter(
                db, ledger::kInvoiceCounter, [count](qint64 stored) { return stored + count; });
            if (!taken) {
                return std::unexpected(taken.error());
            }
            db::Params headers;
            QString headerStatement = kHeaderInsert;
            db::Params lines;
            qsizetype lineCount = 0;
            QList<std::pair<qint64, QString>> charges;
            const QString row = headerRow();
            for (qsizetype i = 0; i < invoices.size(); ++i) {
                const InvoiceToWrite& inv = invoices.at(i);
                const QString number = QString::number(taken->before + 1 + i);
                const QString paymentMode = options.paymentMode.value_or(inv.buyer.paymentMode);
                Sums sums;
                for (const Line& l : inv.lines) {
                    appendLine(lines, inv.subscriberId, l, number, inv.buyer, paymentMode, options);
                    sums.totals.add(l.quantity, l.grossUnit, l.vatPercent);
                    sums.quantity += l.quantity;
                    // Each line's charge ids are paired with their invoice number for the CASE
                    // expression below.
                    for (qint64 id : l.chargeIds) {
                        charges.append({id, number});
                    }
                }
                lineCount += inv.lines.size();
                appendHeader(headers, inv.subscriberId, number, inv.buyer, paymentMode, options,
                             &sums);
                headerStatement += (i == 0 ? QString() : QStringLiteral(", ")) + row;
                // headerId stays 0 until the header ids are read back after the inserts.
                out.append(WrittenInvoice{number, 0});
            }
            // Headers complete at once: inside the transaction nobody sees them
            // before their lines.
            const auto header = db.query(headerStatement, headers);
            if (!header) {
                return std::unexpected(
                    header.error().after(QStringLiteral("A számla fejléce nem menthető.")));
            }
            const auto written = db.query(lineInsert(lineCount), lines);
            if (!written) {
                return std::unexpected(
                    written.error().after(QStringLiteral("A számla tételei nem menthetők.")));
            }
            if (!charges.isEmpty()) {
                // Marks all charges of the batch with one UPDATE. With numberOnCharges, each id
                // gets its own invoice number through CASE id WHEN ? THEN ?, and the pairs'
                // parameters come before the IN list's, as in the statement. Unlike writeInvoice,
                // this does not restrict the rows to a subscriber. Example: charges (7, "501") and
                // (9, "502") give CASE id WHEN 7 THEN '501' WHEN 9 THEN '502' END ... IN (7, 9),
                // which must change exactly 2 rows.
                QString statement = QStringLiteral("UPDATE nf_invoices SET szlazva = 'I'");
                db::Params params;
                if (options.numberOnCharges) {
                    statement += QStringLiteral(", invoice_biz = CASE id");
                    for (const auto& [id, number] : charges) {
                        statement += QStringLiteral(" WHEN ? THEN ?");
                        params << id << number;
                    }
                    statement += QStringLiteral(" END");
                }
                statement += QStringLiteral(" WHERE szlazva IS NULL AND id IN (") +
                             db::placeholders(charges.size()) + QStringLiteral(")");
                for (const auto& charge : charges) {
                    params << charge.first;
                }
                const auto marked = db.query(statement, params);
                if (!marked) {
                    return std::unexpected(marked.error().after(
                        QStringLiteral("A telefonos forgalom nem jelölhető számlázottnak.")));
                }
                if (marked->affectedRows() != static_cast<quint64>(charges.size())) {
                    return core::fail(kChargesTaken);
                }
            }
            // The new header ids are read back by bizszam. A number that is not found leaves
            // headerId at 0, through QHash::value's default.
            const auto ids = db.query(
                QStringLiteral("SELECT id, bizszam FROM invoiceheaders WHERE bizszam IN (") +
                    db::placeholders(out.size()) + QStringLiteral(")"),
                [&] {
                    db::Params p;
                    for (const WrittenInvoice& w : out) {
                        p.append(w.number);
                    }
                    return p;
                }());
            if (!ids) {
                return std::unexpected(ids.error());
            }
            QHash<QString, qint64> byNumber;
            for (qsizetype i = 1; i <= ids->size(); ++i) {
                byNumber.insert(ids->value(i, 2).toString(), ids->value(i, 1).toInt());
            }
            for (WrittenInvoice& w : out) {
                w.headerId = byNumber.value(w.number);
            }
            QList<onlinereport::Entry> reports;
            reports.reserve(out.size());
            // out and invoices share the same order, so out[i] is reported with the subscriber of
            // invoices[i].
            for (qsizetype i = 0; i < out.size(); ++i) {
                reports.append(onlinereport::Entry{out.at(i).number, invoices.at(i).subscriberId});
            }
            // The queueing result becomes the callback's result, so a failure there fails the
            // whole batch.
            return onlinereport::enqueue(db, reports);
        }));
    if (!done) {
        return std::unexpected(done.error());
    }
    return out;
}

// Saves one invoice built by the clerk. The checks run in a fixed order: VAT content over the
// limit, no lines, fulfilment more than 15 days before issue (a question the clerk may accept),
// issue date not today, then a final confirmation. A failed check returns its message. A "no" to
// either question returns an outcome with no value. Only after all checks does writeInvoice run,
// with options taken from the invoice.
core::Verdict<std::optional<WrittenInvoice>> SZLAMENT(db::Database& db, core::Prompter& prompter,
                                                      const SingleInvoice& invoice,
                                                      const QDateTime& now) {
    const VatCheck check = SZLAVEGFT(invoice.lines);
    if (check.overLimit) {
        return core::refuse(vatContentRefusal(check), {});
    }
    if (invoice.lines.isEmpty()) {
        return core::refuse(QStringLiteral("A számlának nincs tétele, nem menthető."),
                            QStringLiteral("Hiba"));
    }
    // daysTo counts from fulfilment to issue. Fulfilment on the 1st and issue on the 17th gives
    // 16, which is over 15, so the clerk is asked. A fulfilment after the issue date gives a
    // negative count and no question.
    if (invoice.fulfilment.daysTo(invoice.issue) > 15 &&
        !prompter.question(
            QStringLiteral("A teljesítés és a számla kelte dátumok közötti különbség\rmeghaladja a "
                           "megengedett maximális 15 napot\r\n\r\nBiztos, hogy folytatja a számla "
                           "kiállítását?"),
            QStringLiteral("Hiba"))) {
        return core::Outcome<std::optional<WrittenInvoice>>{};
    }
    // Only today's date is accepted as the issue date, so this can refuse after the clerk has
    // already accepted the 15-day question.
    if (invoice.issue != now.date()) {
        return core::refuse(
            QStringLiteral("Visszadátumozva nem készíthet számlát, csak a mai napra!"),
            QStringLiteral("Hiba"));
    }
    if (!prompter.question(QStringLiteral("Mehet a számla mentése ?"), QStringLiteral("!"))) {
        return core::Outcome<std::optional<WrittenInvoice>>{};
    }
    InvoiceOptions options;
    options.remark = invoice.remark;
    options.fulfilment = invoice.fulfilment;
    options.issue = invoice.issue;
    options.due = invoice.due;
    // A blank payment mode leaves options.paymentMode empty, so writeInvoice uses the subscriber's
    // own mode.
    if (!invoice.paymentMode.trimmed().isEmpty()) {
        options.paymentMode = invoice.paymentMode;
    }
    options.mode = core::MakeMode::Single;
    options.user = invoice.user;
    options.chargeIds = invoice.collectedChargeIds;
    options.companyBankAccount = invoice.companyBankAccount;
    // now becomes the header's creation time. writeInvoice marks the charge ids collected with the
    // invoice as billed.
    options.now = now;
    const auto written = writeInvoice(db, invoice.subscriberId, invoice.lines, options);
    if (!written) {
        return core::refuse(written.error());
    }
    return core::Outcome<std::optional<WrittenInvoice>>{*written, {}};
}

// Toggles an invoice between live and cancelled and returns the new state. It first checks the
// selection, that the invoice is in the current table and from today's year, and, for a live
// invoice, that the reporting outbox does not show it as held by the authority. Then it asks the
// clerk, and in one transaction re-reads the invoice under lock and updates the storno of all its
// lines and its header.
core::Verdict<std::optional<core::Cancellation>> SZLASTORNO(
    db::Database& db, core::Prompter& prompter, const std::optional<SelectedInvoice>& selected,
    QDate today) {
    // A missing selection or a blank number is refused as a warning before any query runs.
    if (!selected || selected->number.trimmed().isEmpty()) {
        return core::refuse(kChooseInvoiceCancel, QStringLiteral("!"), core::MessageKind::Warning);
    }
    const QString number = selected->number.trimmed();
    const auto found = findInvoice(db, number, selected->subscriberId);
    if (!found) {
        return core::refuse(found.error());
    }
    if (!found->found) {
        return core::refuse(notFound(number), QStringLiteral("Hiba"));
    }
    // Invoices in the archive, or dated in a year other than today's, cannot be changed.
    if (found->archived || found->date.year() != today.year()) {
        return core::refuse(kArchive, {});
    }
    // A live invoice the tax authority holds cannot be withdrawn; with
    // reporting off the outbox is empty and nothing changes.
    if (found->state == core::Cancellation::Live) {
        // This check runs outside the transaction and only gives the clerk an early refusal. The
        // locked outbox check below is the one that holds during the write.
        const auto report = onlinereport::find(db, number);
        if (!report) {
            return core::refuse(report.error());
        }
        if (*report && onlinereport::heldByAuthority(**report)) {
            return core::refuse(onlinereport::cancelRefusal(number), QStringLiteral("Hiba"));
        }
    }
    if (!prompter.question(QStringLiteral("Biztosan javít?"), QStringLiteral("?"))) {
        return core::Outcome<std::optional<core::Cancellation>>{};
    }
    const auto toggled =
        db::withTransaction<core::Cancellation>(db, [&]() -> core::Result<core::Cancellation> {
            // Re-reads the first line with FOR UPDATE, locking its row so that a concurrent toggle
            // of the same invoice waits for this transaction.
            const auto now = findInvoice(db, number, selected->subscriberId, true);
            if (!now) {
                return std::unexpected(now.error());
            }
            // An invoice that has vanished or been archived since the first read is reported as
            // not found.
            if (!now->found || now->archived) {
                return core::fail(notFound(number));
            }
            // The toggle acts on the state the clerk saw: changed meanwhile by
            // someone else, it does nothing.
            if (selected->seen && *selected->seen != now->state) {
                return core::fail(
                    QStringLiteral("A számla állapotát közben valaki megváltoztatta, ezért nem "
                                   "javítottam. Kérem, nézze meg újra a számlát."));
            }
            const core::Cancellation target = now->state == core::Cancellation::Live
                                                  ? core::Cancellation::Cancelled
                                                  : core::Cancellation::Live;
            if (target == core::Cancellation::Cancelled) {
                // Under the row's lock: the sender takes the same lock before it
                // sends, so the invoice cannot go out while it is withdrawn.
                const auto held = db.query(
                    u"SELECT state, request_id FROM nav_outbox WHERE bizszam = ? FOR UPDATE",
                    {number});
                if (!held) {
                    return std::unexpected(held.error());
                }
                if (held->size() > 0) {
                    onlinereport::Row row;
                    // An outbox state text that stateOf does not recognise is treated as Queued.
                    row.state = onlinereport::stateOf(held->value(1, 1).toString())
                                    .value_or(onlinereport::State::Queued);
                    row.requestId = held->value(1, 2).toString();
                    if (onlinereport::heldByAuthority(row)) {
                        return core::fail(onlinereport::cancelRefusal(number));
                    }
                }
            }
            // Filters by the subscriber read under lock, not by the number alone; the header
            // update below does the same.
            const auto lines =
                db.query(u"UPDATE invoices SET storno = ? WHERE jel = ? AND biz = ? AND sub_id = ?",
                         {cancelledText(target), codeText(core::RowKind::InvoiceLine), number,
                          now->subscriberId});
            if (!lines) {
                return std::unexpected(lines.error());
            }
            const auto header =
                db.query(u"UPDATE invoiceheaders SET storno = ? WHERE bizszam = ? AND sub_id = ?",
                         {cancelledText(target), number, now->subscriberId});
            if (!header) {
                return std::unexpected(header.error());
            }
            return target;
        });
    if (!toggled) {
        return core::refuse(toggled.error());
    }
    return core::Outcome<std::optional<core::Cancellation>>{*toggled, {}};
}

// Makes a credit note from an invoice and returns the credit note's new number. An interactive
// request is refused with a message or stopped by a question. A non-interactive request never asks
// and, instead of refusing, returns "0" when its number is blank, the invoice is missing, archived
// or from another year, or a credit note for it already exists.
core::Verdict<std::optional<QString>> JOVAIR(db::Database& db, core::Prompter& prompter,
                                             const std::optional<CreditRequest>& request) {
    using Made = core::Outcome<std::optional<QString>>;
    const QString none = QStringLiteral("0");
    if (!request || request->number.trimmed().isEmpty()) {
        if (request && !request->interactive) {
            return Made{none, {}};
        }
        return core::refuse(kChooseInvoiceCancel, QStringLiteral("Hiba"));
    }
    const QString number = request->number.trimmed();
    const auto found = findInvoice(db, number, request->subscriberId);
    if (!found) {
        return core::refuse(found.error());
    }
    if (!found->found) {
        if (!request->interactive) {
            return Made{none, {}};
        }
        return core::refuse(notFound(number), QStringLiteral("Hiba"));
    }
    const QDate today = request->now.date();
    if (found->archived || found->date.year() != today.year()) {
        if (!request->interactive) {
            return Made{none, {}};
        }
        return core::refuse(kArchive, {});
    }
    const core::SubscriberId subscriber = found->subscriberId;
    // Earlier credit notes are recognised by this exact remark, together with the credit-note type
    // and a storno other than cancelled.
    const QString remark = number + QStringLiteral(" sz. számla jóváírása");
    const auto earlier = db.query(
        u"SELECT bizszam FROM invoiceheaders WHERE sub_id = ? AND tipus = ? AND storno <> ? AND "
        u"megjegyzes = ? "
        u"ORDER BY id",
        {subscriber, codeText(core::DocumentType::CreditNote),
         codeText(core::Cancellation::Cancelled), remark});
    if (!earlier) {
        return core::refuse(earlier.error());
    }
    if (request->interactive) {
        if (!prompter.question(QStringLiteral("A jelenlegi alapján jóváíró számla készítése"),
                               QStringLiteral("?"))) {
            return Made{};
        }
        // Lists the earlier credit-note numbers in id order and asks the clerk again before making
        // another one.
        if (earlier->size() > 0) {
            QStringList numbers;
            for (qsizetype i = 1; i <= earlier->size(); ++i) {
                numbers.append(earlier->value(i, 1).toString());
            }
            if (!prompter.question(
                    QStringLiteral("Figyelem! A(z) ") + number +
                        QStringLiteral(" számú számlához már készült jóváíró számla (") +
                        numbers.join(QStringLiteral(", ")) +
                        QStringLiteral("). Biztosan készít még egyet?"),
                    QStringLiteral("Figyelem"))) {
                return Made{};
            }
        }
    } else if (earlier->size() > 0) {
        return Made{none, {}};
    }

    // The copy runs in one transaction: the lines first, then the header, then the reporting
    // entry.
    const auto made = db::withTransaction<QString>(db, [&]() -> core::Result<QString> {
        const auto count =
            db.query(u"SELECT COUNT(*) FROM invoices WHERE jel = ? AND biz = ? AND sub_id = ?",
                     {codeText(core::RowKind::InvoiceLine), number, subscriber});
        if (!count) {
            return std::unexpected(count.error());
        }
        // If no line rows exist for this number and subscriber, this returns "0" without drawing a
        // new number.
        if (count->value(1, 1).toInt() == 0) {
            return none;
        }
        auto fresh = ledger::SZLASZAM(db);
        if (!fresh) {
            return std::unexpected(fresh.error());
        }
        // Builds the SELECT list column by column in kLineColumns order. The overridden columns
        // become placeholders or literals: the new number, today's date, the quantity negated, the
        // credit-note type, the remark, a printed count of 0 and the record time. Example: db 2
        // becomes -2 while the unit price ft stays the same, so the line total flips sign. All
        // other columns, including storno and create_user, are copied from the original row.
        // Parameters are appended in the order their placeholders appear.
        QStringList selected;
        db::Params params;
        for (const QString& column : kLineColumns) {
            if (column == u"biz") {
                selected.append(QStringLiteral("?"));
                params.append(*fresh);
            } else if (column == u"datum") {
                selected.append(QStringLiteral("?"));
                params.append(today);
            } else if (column == u"db") {
                selected.append(QStringLiteral("-db"));
            } else if (column == u"tipus") {
                selected.append(QStringLiteral("?"));
                params.append(codeText(core::DocumentType::CreditNote));
            } else if (column == u"megj") {
                selected.append(QStringLiteral("?"));
                params.append(remark);
            } else if (column == u"nyomtatva") {
                selected.append(QStringLiteral("0"));
            } else if (column == u"db_time") {
                selected.append(QStringLiteral("COALESCE(?, NOW())"));
                params.append(request->now.isValid() ? core::Value(core::dateTimeText(request->now))
                                                     : core::Value());
            } else {
                selected.append(column);
            }
        }
        // The WHERE parameters come last because the WHERE clause follows the whole SELECT list.
        params << codeText(core::RowKind::InvoiceLine) << number << subscriber;
        // Rows are read in id order, so the credit lines are inserted in the order of the original
        // lines.
        const auto lines = db.query(
            QStringLiteral("INSERT INTO invoices (") + kLineColumns.join(QStringLiteral(", ")) +
                QStringLiteral(") SELECT ") + selected.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM invoices WHERE jel = ? AND biz = ? AND sub_id = ? "
                               "ORDER BY id"),
            params);
        if (!lines) {
            return std::unexpected(
                lines.error().after(QStringLiteral("A jóváíró számla tételei nem menthetők.")));
        }
        // Copies the header the same way: the new number, db, netto and brutto negated, the
        // credit-note type, the remark, printed 0 and the creation time. create_user is replaced
        // only when the request names a user; otherwise it is copied.
        QStringList headerSelected;
        db::Params headerParams;
        for (const QString& column : kHeaderColumns) {
            if (column == u"bizszam") {
                headerSelected.append(QStringLiteral("?"));
                headerParams.append(*fresh);
            } else if (column == u"db" || column == u"netto" || column == u"brutto") {
                headerSelected.append(QStringLiteral("-") + column);
            } else if (column == u"tipus") {
                headerSelected.append(QStringLiteral("?"));
                headerParams.append(codeText(core::DocumentType::CreditNote));
            } else if (column == u"megjegyzes") {
                headerSelected.append(QStringLiteral("?"));
                headerParams.append(remark);
            } else if (column == u"nyomtatva") {
                headerSelected.append(QStringLiteral("0"));
            } else if (column == u"created") {
                headerSelected.append(QStringLiteral("COALESCE(?, NOW())"));
                headerParams.append(request->now.isValid()
                                        ? core::Value(core::dateTimeText(request->now))
                                        : core::Value());
            } else if (column == u"create_user" && !request->user.isEmpty()) {
                headerSelected.append(QStringLiteral("?"));
                headerParams.append(request->user);
            } else {
                headerSelected.append(column);
            }
        }
        headerParams << number << subscriber;
        const auto header =
            db.query(QStringLiteral("INSERT INTO invoiceheaders (") +
                         kHeaderColumns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                         headerSelected.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM invoiceheaders WHERE bizszam = ? AND sub_id = ?"),
                     headerParams);
        if (!header) {
            return std::unexpected(
                header.error().after(QStringLiteral("A jóváíró számla fejléce nem menthető.")));
        }
        // Exactly one header must match the number and subscriber. If zero or several rows were
        // copied, the credit note fails.
        if (header->affectedRows() != 1) {
            return core::fail(QStringLiteral("A jóváírandó számla fejléce nem található: ") +
                              number);
        }
        // Queued as a modification that names the original invoice number.
        if (auto queued = onlinereport::enqueue(
                db,
                {onlinereport::Entry{*fresh, subscriber, onlinereport::Operation::Modify, number}});
            !queued) {
            return std::unexpected(queued.error());
        }
        return *fresh;
    });
    if (!made) {
        return core::refuse(made.error());
    }
    return Made{*made, {}};
}

// Builds the print query for the lines of one table. The buyer fields come from the invoice row
// itself. The town, street, house number and pole come from the supply location joined by
// provlocation_id. The line's own hsz is aliased buyer_hsz so it does not clash with the
// location's hsz. The trailing space lets callers append WHERE.
QString printLineSelect(bool archive) {
    return QStringLiteral(
               "SELECT i.id, i.sub_id, i.provlocation_id, i.product_id, i.cikk, i.biz, i.datum, "
               "i.sztelj, "
               "i.szhido, i.db, i.ft, i.afa, i.megj, i.fizmod, i.tipus, i.storno, i.itj, i.me, "
               "i.forras, "
               "i.comment, i.nyomtatva, i.nev, i.nev1, i.irsz, i.varos, i.utca, i.hsz AS "
               "buyer_hsz, "
               "i.adoszam, c.name AS town, st.name AS street, p.hsz, p.oszlop FROM ") +
           (archive ? QStringLiteral("invoices_archive") : QStringLiteral("invoices")) +
           QStringLiteral(
               " i LEFT JOIN provlocations p ON p.id = i.provlocation_id "
               "LEFT JOIN cities c ON c.id = p.city_id LEFT JOIN streets st ON st.id = "
               "p.street_id ");
}

// Maps one row of printLineSelect by column name. The VAT percent is rounded to a whole number.
// The location address is built as "town, street hsz" from the joined location.
PrintLine printLineFrom(const db::Row& row) {
    PrintLine l;
    l.id = row[u"id"].toInt();
    l.subscriberId = core::SubscriberId(row[u"sub_id"].toInt());
    l.locationId = row[u"provlocation_id"].toInt();
    l.productId = row[u"product_id"].toInt();
    l.text = row.text(u"cikk");
    l.number = row.text(u"biz");
    l.date = row[u"datum"].toDate();
    l.fulfilment = row[u"sztelj"].toDate();
    l.due = row[u"szhido"].toDate();
    l.quantity = row[u"db"].toQuantity();
    l.grossUnit = row[u"ft"].toMoney();
    l.vatPercent = static_cast<int>(row[u"afa"].toDecimal().rounded());
    l.remark = row.text(u"megj");
    l.paymentMode = row.text(u"fizmod");
    l.type = row.text(u"tipus");
    l.cancelled = row.text(u"storno");
    l.serviceCode = row.text(u"itj");
    l.unit = row.text(u"me");
    l.source = row.text(u"forras");
    l.comment = row.text(u"comment");
    l.printed = static_cast<int>(row[u"nyomtatva"].toInt());
    l.locationAddress = row.text(u"town") + QStringLiteral(", ") + row.text(u"street") +
                        QStringLiteral(" ") + row.text(u"hsz");
    l.pole = row.text(u"oszlop");
    l.name = row.text(u"nev");
    l.name2 = row.text(u"nev1");
    l.postcode = row.text(u"irsz");
    l.town = row.text(u"varos");
    l.street = row.text(u"utca");
    l.houseNumber = row.text(u"buyer_hsz");
    l.taxNumber = row.text(u"adoszam");
    return l;
}

// Returns an invoice's lines for printing, from the current table or, when that has none, from the
// archive, so the result never mixes the two. Lines are ordered by location, service code, item
// text and id. An empty list means neither table had lines.
core::Result<QList<PrintLine>> SZLAFORG(db::Database& db, const QString& number,
                                        core::SubscriberId subscriberId) {
    QList<PrintLine> out;
    for (const bool archive : {false, true}) {
        QString statement =
            printLineSelect(archive) + QStringLiteral("WHERE i.biz = ? AND i.jel = ?");
        db::Params params{number, codeText(core::RowKind::InvoiceLine)};
        if (subscriberId.isValid()) {
            statement += QStringLiteral(" AND i.sub_id = ?");
            params.append(subscriberId);
        }
        statement += QStringLiteral(" ORDER BY i.provlocation_id, i.itj, i.cikk, i.id");
        const auto r = db.query(statement, params);
        if (!r) {
            return std::unexpected(
                r.error().after(QStringLiteral("A számla tételei nem olvashatók.")));
        }
        for (qsizetype i = 1; i <= r->size(); ++i) {
            out.append(printLineFrom(r->row(i)));
        }
        // Stops at the first table that returned lines.
        if (!out.isEmpty()) {
            break;
        }
    }
    return out;
}

// Adds one to the printed counter of every line row with this number: in the current table or,
// when no row there matched, in the archive. It does not filter by subscriber. A number found in
// neither table still returns success.
core::Result<void> NYOMTATVA(db::Database& db, const QString& number) {
    for (const bool archive : {false, true}) {
        const auto r = db.query(
            QStringLiteral("UPDATE ") +
                (archive ? QStringLiteral("invoices_archive") : QStringLiteral("invoices")) +
                QStringLiteral(" SET nyomtatva = nyomtatva + 1 WHERE biz = ? AND jel = ?"),
            {number, codeText(core::RowKind::InvoiceLine)});
        if (!r) {
            return std::unexpected(
                r.error().after(QStringLiteral("A nyomtatás nem jegyezhető fel.")));
        }
        if (r->affectedRows() > 0) {
            return {};
        }
    }
    return {};
}

}  // namespace tarvo::invoicing
