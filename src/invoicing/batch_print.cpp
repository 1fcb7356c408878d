/*
 * Prints the month's group-made invoices job by job and supplies the job list that shows how far
 * printing has got. PRINTBYDELIVERYMODES calls PRINTINVOICES once for each ticked delivery mode,
 * then for the credit and the correction passes. Each call reads the active jobs of
 * cities_for_invoices that are marked to_print and claims their unprinted headers one by one. It
 * renders them into one document per job, prints or previews that document, then commits the job's
 * claims and counter increments in one transaction. GRID_FILL_PRN_SRC, listTotals and the Excel
 * export read the same per-mode counters back, and the order of deliveryModes fixes the order of
 * every counter list.
 */
#include "invoicing/batch_print.h"

#include "db/transaction.h"
#include "invoicing/invoice.h"

#include <xlsxwriter.h>
#include <QFile>

namespace tarvo::invoicing::batchprint {

namespace {

// The cause's message and detail become the new detail: message "X" with detail "Y" gives "X: Y",
// and an empty detail gives just "X".
core::Error wrap(const QString& message, const core::Error& cause) {
    return core::Error{
        message,
        cause.message + (cause.detail.isEmpty() ? QString() : QStringLiteral(": ") + cause.detail)};
}

// A job to print and the town its document is named after.
struct PrintJobRow {
    // The id of the cities_for_invoices job.
    qint64 id = 0;
    QString town;
};

// The column of the job that counts the invoices of a kind.
QString counterOf(const QString& kind) {
    // The two passes have their own counters. Each delivery mode counts into count_prn_ plus its
    // ending, so "Posta" maps to count_prn_posta. Any other kind gives an empty name, which
    // PRINTINVOICES rejects.
    if (kind == kCreditPass) {
        return QStringLiteral("count_prn_jovairtak");
    }
    if (kind == kCorrectionPass) {
        return QStringLiteral("count_prn_csopszlazva");
    }
    for (const DeliveryMode& m : deliveryModes()) {
        if (m.code == kind) {
            return QStringLiteral("count_prn_") + m.ending;
        }
    }
    return {};
}

// "?, ?, ?" for n values.
QString marks(qsizetype n) {
    // marks(3) gives "?, ?, ?" and marks(0) an empty string; PRINTINVOICES calls it only when at
    // least one mode is ticked.
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) {
        m.append(QStringLiteral("?"));
    }
    return m.join(u", ");
}

// Groups the picked invoices by delivery mode, then orders them by the address fields. The header
// id comes last so that no two rows tie.
const QString kStreetOrder = QStringLiteral(
    " ORDER BY h.szla_kezbesites, h.varos, h.irsz, h.kozterulet_neve, h.kozterulet_tipusa, "
    "h.hazszam, "
    "h.epulet, h.lepcsohaz, h.szint, h.ajto, h.hrsz, h.id");

}  // namespace

const QList<DeliveryMode>& deliveryModes() {
    // Built once, on first use. This list order is the order that every per-mode counter list,
    // header list and loop in this file follows.
    static const QList<DeliveryMode> modes = [] {
        QList<DeliveryMode> m;
        // Besides the code and two captions, each entry gets a widget name built from the code and
        // the lowercased code, which ends the count_inv_ and count_prn_ column names.
        const auto add = [&m](const char* code, const char* box, const char* caption) {
            const QString c = QString::fromUtf8(code);
            m.append(DeliveryMode{c, QString::fromUtf8(box), QString::fromUtf8(caption),
                                  QStringLiteral("CsopSzlaKesz_CheckBox_Delivery_") + c,
                                  c.toLower()});
        };
        add("Dijbeszedo", "check_kezbesites_dijbeszedo", "Díjbeszedő");
        add("Kihordo", "check_kezbesites_kihordo", "Kihordó");
        add("Posta", "check_kezbesites_posta", "Posta");
        add("Email", "check_kezbesites_email", "E-mail");
        add("Egyeb", "check_kezbesites_egyeb", "Egyéb");
        add("Reszletes", "check_kezbesites_reszletes", "Részletes számla");
        add("Plusz1", "check_kezbesites_plusz1", "Plusz 1");
        add("Plusz2", "check_kezbesites_plusz2", "Plusz 2");
        add("SargaCsekk", "check_kezbesites_sargacsekk", "Sárga csekk");
        return m;
    }();
    return modes;
}

QString documentName(QDate today, const QString& kind, const QString& town) {
    // Kind "Posta" and town "X" give the date as yyyyMMdd followed by _SZAMLA_Posta_X.
    return today.toString(u"yyyyMMdd") + QStringLiteral("_SZAMLA_") + kind + u'_' + town;
}

QString printedMessage(int count) {
    // The count is right-aligned in a 10-character field, so 42 is printed after eight spaces.
    return QStringLiteral("%1").arg(count, 10) + QStringLiteral(" db számla került nyomtatásra");
}

core::Result<void> PRINTINVOICES(db::Database& db, documents::PrintService& printing,
                                 const PrintEnvironment& environment, const RunOptions& options,
                                 const QString& kind, RunResult& result, core::Progress& progress) {
    const QString counter = counterOf(kind);
    if (counter.isEmpty()) {
        return core::fail(QStringLiteral("Ismeretlen kézbesítési mód: ") + kind);
    }
    // A pass prints the invoices a job lists by number, and only those in the ticked modes, so
    // with no mode ticked it has nothing to do.
    const bool pass = kind == kCreditPass || kind == kCorrectionPass;
    // The ticked modes in table order.
    QStringList ticked;
    for (const DeliveryMode& m : deliveryModes()) {
        if (options.ticked.contains(m.code)) {
            ticked.append(m.code);
        }
    }
    if (pass && ticked.isEmpty()) {
        return {};
    }
    // The job column that holds the pass's comma-separated invoice numbers.
    const QString listColumn =
        kind == kCreditPass ? QStringLiteral("jovairtak") : QStringLiteral("szamlak");

    // The jobs, in the order of the mode, town and postal code of their headers.
    QString statement = QStringLiteral(
        "SELECT c.id, MIN(h.szla_kezbesites) AS mode, MIN(h.varos) AS town, MIN(h.irsz) AS "
        "postcode "
        "FROM cities_for_invoices c JOIN invoiceheaders h ON h.cities_for_invoices_id = c.id "
        "AND h.keszites_mod = 'csoportos' WHERE c.`year` = ? AND c.`month` = ? AND c.status = 1 "
        "AND c.to_print = 1");
    // year and month bind the base statement's two placeholders; a delivery-mode run adds a third.
    db::Params params{options.year, options.month};
    if (pass) {
        // A pass takes only the jobs that carry a list in the pass's column.
        statement += QStringLiteral(" AND c.") + listColumn + QStringLiteral(" IS NOT NULL");
    } else {
        statement += QStringLiteral(" AND h.szla_kezbesites = ?");
        params.append(kind);
    }
    // MIN picks one mode, town and postal code per job for the ordering, since one job groups many
    // headers.
    statement += QStringLiteral(" GROUP BY c.id ORDER BY mode, town, postcode, c.id");
    const auto jobs = db.query(statement, params);
    if (!jobs) {
        return std::unexpected(
            wrap(QStringLiteral("A nyomtatandó munkák nem olvashatók."), jobs.error()));
    }
    QList<PrintJobRow> rows;
    // Query rows are numbered from 1.
    for (qsizetype i = 1; i <= jobs->size(); ++i) {
        rows.append(PrintJobRow{jobs->row(i)[u"id"].toInt(), jobs->row(i).text(u"town")});
    }

    const PrintMode mode = options.preview ? PrintMode::View : PrintMode::Print;
    for (qsizetype j = 0; j < rows.size(); ++j) {
        const PrintJobRow& job = rows[j];
        // The progress shows the kind and the town and advances once per job; the invoice loop
        // below reuses advance for its own counts.
        progress.phase(kind + QStringLiteral(": ") + job.town);
        progress.advance(j + 1, rows.size());

        QString pick = QStringLiteral("SELECT h.id, h.bizszam FROM invoiceheaders h");
        db::Params pickParams;
        if (pass) {
            // FIND_IN_SET matches the header's number against the job's comma-separated list, and
            // the IN list limits the pass to the ticked modes. The job id binds the join first,
            // then one value follows for each ticked mode.
            pick += QStringLiteral(
                        " JOIN cities_for_invoices c ON c.id = ? WHERE h.nyomtatva = 0 "
                        "AND FIND_IN_SET(h.bizszam, c.") +
                    listColumn + QStringLiteral(") > 0 AND h.szla_kezbesites IN (") +
                    marks(ticked.size()) + QStringLiteral(")");
            pickParams.append(job.id);
            for (const QString& t : ticked) {
                pickParams.append(t);
            }
        } else {
            pick += QStringLiteral(
                " WHERE h.cities_for_invoices_id = ? AND h.szla_kezbesites = ? "
                "AND h.keszites_mod = 'csoportos' AND h.nyomtatva = 0");
            // A mode run takes the job's unprinted group-made headers of this mode only.
            pickParams = {job.id, kind};
        }
        const auto invoices = db.query(pick + kStreetOrder, pickParams);
        if (!invoices) {
            return std::unexpected(
                wrap(QStringLiteral("A nyomtatandó számlák nem olvashatók."), invoices.error()));
        }
        // A job with nothing left to print is skipped before the printer check, so such a job
        // needs no printer.
        if (invoices->size() == 0) {
            continue;
        }
        // The printer must be there before anything is claimed.
        if (!options.preview) {
            // Checked for each job, before the transaction opens and before any header is claimed.
            // An empty or uninstalled printer name stops the whole run.
            const QStringList installed = printing.printers().names;
            if (options.printer.isEmpty() || !installed.contains(options.printer)) {
                return core::fail(QStringLiteral("A nyomtatás nem indítható a(z) ") +
                                  options.printer + QStringLiteral(" nyomtatón."));
            }
        }
        const QString name = documentName(environment.today, kind, job.town);
        documents::Document document(name, documents::Orientation::Portrait);
        int counted = 0;

        // The job's claims and counters stand only once its document went out.
        db::Transaction transaction(db);
        if (!transaction.started()) {
            return core::fail(
                QStringLiteral("A nyomtatás nem indítható: az adatbázis nem érhető el."));
        }
        for (qsizetype i = 1; i <= invoices->size(); ++i) {
            progress.advance(i, invoices->size());
            const qint64 headerId = invoices->row(i)[u"id"].toInt();
            const QString number = invoices->row(i).text(u"bizszam");
            // The claim raises nyomtatva only while it is still 0, so when two workstations race
            // for the same header, only one of them sees an affected row.
            const auto claim = db.query(
                u"UPDATE invoiceheaders SET nyomtatva = nyomtatva + 1 WHERE id = ? AND nyomtatva = "
                u"0",
                {headerId});
            if (!claim) {
                return std::unexpected(
                    wrap(QStringLiteral("A számla nem jelölhető nyomtatottnak: ") + number,
                         claim.error()));
            }
            if (claim->affectedRows() == 0) {
                continue;  // printed meanwhile by another workstation
            }
            // The invoice is read by its number, not by the header id.
            const auto record = readInvoiceRecord(db, number);
            if (!record) {
                return std::unexpected(record.error());
            }
            // An invoice with no lines is still claimed and counted, but adds nothing to the
            // document.
            if (!record->lines.isEmpty()) {
                LayoutOptions layout;
                layout.mode = mode;
                layout.today = environment.today;
                layout.balanceBlock = options.balanceBlock;
                layout.arrearsAsSlipAmount = options.arrearsOnSlip;
                layout.suppressSlip = !options.slipOnInvoice;
                // Only the SargaCsekk mode gets the postal slip; every other kind, including the
                // passes, gets the savings slip.
                layout.slip = kind == u"SargaCsekk" ? SlipKind::Postal : SlipKind::Savings;
                // The copy number is the first line's printed count, plus one when actually
                // printing; a preview shows the count as it stands.
                layout.copy = record->lines.first().printed + (mode == PrintMode::Print ? 1 : 0);
                renderInvoice(document, *record, environment.stationery, layout);
                if (mode == PrintMode::Print) {
                    // Only a real print records the invoice through NYOMTATVA.
                    if (auto r = NYOMTATVA(db, number); !r) {
                        return r;
                    }
                }
            }
            // The counter is chosen by kind, so a pass counts into its own column and not into the
            // mode's column.
            const auto count =
                db.query(QStringLiteral("UPDATE cities_for_invoices SET ") + counter +
                             QStringLiteral(" = ") + counter + QStringLiteral(" + 1 WHERE id = ?"),
                         {job.id});
            if (!count) {
                return std::unexpected(
                    wrap(QStringLiteral("A nyomtatás nem jegyezhető fel."), count.error()));
            }
            ++counted;
        }
        // When another workstation claimed every header first, nothing is printed and the
        // transaction is not committed.
        if (counted == 0) {
            continue;
        }
        if (options.preview) {
            // A preview is committed afterwards too, so the claims and counters made for it stand
            // as well.
            printing.preview(document, options.printer);
        } else if (auto p = printing.print(document, options.printer); !p) {
            return std::unexpected(p.error());
        }
        // Reached only after a successful print or a preview; a print failure returns before this
        // line.
        if (auto c = transaction.commit(); !c) {
            return std::unexpected(
                wrap(QStringLiteral("A nyomtatás nem jegyezhető fel."), c.error()));
        }
        // The shared result collects the counts and document names across all the kinds of one
        // run.
        result.printed += counted;
        result.documents.append(name);
    }
    return {};
}

QList<int> ListRow::counts() const {
    // Four totals, then an invoice count and a printed count for each of the nine modes, then the
    // two pass counters. These 24 values are in the order listTotals and the export rely on.
    QList<int> c{invoices, printed, headers, errors};
    c.append(byMode);
    c << creditPrinted << correctionPrinted;
    return c;
}

QStringList listHeaders() {
    // Thirty captions: the five identifying columns, the 24 counts in counts() order, and the
    // billing cycle.
    return {QStringLiteral("id"),        QStringLiteral("city_id"),     QStringLiteral("Ny."),
            QStringLiteral("Település"), QStringLiteral("Irsz."),       QStringLiteral("Számlák"),
            QStringLiteral("Ny.-va"),    QStringLiteral("SzlaFej"),     QStringLiteral("Hibás"),
            QStringLiteral("Beszedő"),   QStringLiteral("Ny."),         QStringLiteral("Kihordó"),
            QStringLiteral("Ny."),       QStringLiteral("Posta"),       QStringLiteral("Ny."),
            QStringLiteral("Email"),     QStringLiteral("Ny."),         QStringLiteral("Egyéb"),
            QStringLiteral("Ny."),       QStringLiteral("Részl."),      QStringLiteral("Ny."),
            QStringLiteral("Plusz1"),    QStringLiteral("Ny."),         QStringLiteral("Plusz2"),
            QStringLiteral("Ny."),       QStringLiteral("S.csekk"),     QStringLiteral("Ny"),
            QStringLiteral("J.írt.Ny."), QStringLiteral("Cs.szl.lNy."), QStringLiteral("Ciklus")};
}

core::Result<QList<ListRow>> GRID_FILL_PRN_SRC(db::Database& db, int year, int month) {
    QStringList modeColumns;
    QStringList printedSum;
    for (const DeliveryMode& m : deliveryModes()) {
        // Each mode adds its invoice counter and then its printed counter, the same pair order
        // byMode uses below.
        modeColumns << QStringLiteral("c.count_inv_") + m.ending
                    << QStringLiteral("c.count_prn_") + m.ending;
        printedSum << QStringLiteral("c.count_prn_") + m.ending;
    }
    // The printed total adds up every mode's printed counter and both pass counters.
    printedSum << QStringLiteral("c.count_prn_jovairtak")
               << QStringLiteral("c.count_prn_csopszlazva");
    const auto r = db.query(
        QStringLiteral(
            "SELECT c.id, c.city_id, c.to_print, c.count_invoices, c.count_invoice_errors, ") +
            modeColumns.join(u", ") +
            QStringLiteral(", c.count_prn_jovairtak, c.count_prn_csopszlazva, (") +
            printedSum.join(u" + ") +
            QStringLiteral(
                ") AS printed, c.billing_cycle, c.jovairtak IS NOT NULL AS credit, "
                "c.szamlak IS NOT NULL AS correction, COUNT(h.id) AS headers, MIN(h.varos) AS "
                "town, "
                "MIN(h.irsz) AS postcode, MIN(t.name) AS city, MIN(t.irsz) AS city_postcode "
                "FROM cities_for_invoices c LEFT JOIN invoiceheaders h ON h.cities_for_invoices_id "
                "= c.id "
                "AND h.tipus = 'SZAMLA' AND h.keszites_mod = 'csoportos' "
                "LEFT JOIN cities t ON t.id = c.city_id "
                "WHERE c.`year` = ? AND c.`month` = ? AND c.status = 1 "
                "GROUP BY c.id ORDER BY town, postcode, c.id"),
        {year, month});
    if (!r) {
        return std::unexpected(
            wrap(QStringLiteral("A nyomtatásra váró számlák nem olvashatók."), r.error()));
    }
    QList<ListRow> rows;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        ListRow l;
        l.id = row[u"id"].toInt();
        l.cityId = row[u"city_id"].toInt();
        l.marked = row[u"to_print"].toInt() == 1;
        // A job with a credit list shows kCreditTown and one with a correction list shows
        // kCorrectionTown; when both lists are set, the credit list wins.
        if (row[u"credit"].toInt() == 1) {
            l.town = kCreditTown;
        } else if (row[u"correction"].toInt() == 1) {
            l.town = kCorrectionTown;
        } else {
            // Otherwise, a job that has its own SZAMLA group headers takes its town and postal
            // code from them, and a job without headers takes them from its city record.
            const bool own = row[u"headers"].toInt() > 0;
            l.town = own ? row.text(u"town") : row.text(u"city");
            l.postcode = own ? row.text(u"postcode") : row.text(u"city_postcode");
        }
        l.invoices = static_cast<int>(row[u"count_invoices"].toInt());
        l.printed = static_cast<int>(row[u"printed"].toInt());
        l.headers = static_cast<int>(row[u"headers"].toInt());
        l.errors = static_cast<int>(row[u"count_invoice_errors"].toInt());
        for (const DeliveryMode& m : deliveryModes()) {
            l.byMode
                << static_cast<int>(row[QString(QStringLiteral("count_inv_") + m.ending)].toInt())
                << static_cast<int>(row[QString(QStringLiteral("count_prn_") + m.ending)].toInt());
        }
        l.creditPrinted = static_cast<int>(row[u"count_prn_jovairtak"].toInt());
        l.correctionPrinted = static_cast<int>(row[u"count_prn_csopszlazva"].toInt());
        l.cycle = row.text(u"billing_cycle");
        rows.append(l);
    }
    return rows;
}

QList<int> listTotals(const QList<ListRow>& rows) {
    // 24 matches the length of counts(); each row's values are added into the same index.
    QList<int> sums(24, 0);
    for (const ListRow& row : rows) {
        const QList<int> c = row.counts();
        for (qsizetype i = 0; i < sums.size(); ++i) {
            sums[i] += c.at(i);
        }
    }
    return sums;
}

int remaining(const QList<ListRow>& rows) {
    const QList<int> sums = listTotals(rows);
    // Total invoices minus total printed: 120 invoices of which 95 are printed leave 25.
    return sums.at(0) - sums.at(1);
}

QString jobStatusText(int left) {
    if (left > 0) {
        return QStringLiteral("Nyomtatandó számlák: ") + QString::number(left) +
               QStringLiteral(" darab");
    }
    // Also used when the remainder is negative.
    return QStringLiteral("Az eddig elkészült számlák ki lettek nyomtatva. ");
}

core::Result<void> setMark(db::Database& db, qint64 jobId, bool marked) {
    // Stores 1 for marked and 0 for unmarked.
    const auto r = db.query(u"UPDATE cities_for_invoices SET to_print = ? WHERE id = ?",
                            {marked ? 1 : 0, jobId});
    if (!r) {
        return std::unexpected(wrap(QStringLiteral("A nyomtatandó jel nem írható."), r.error()));
    }
    return {};
}

core::Result<void> markAll(db::Database& db, const QList<ListRow>& rows) {
    // All the jobs are marked in one transaction; the first row that fails returns its error from
    // the function passed to withTransaction.
    return db::withTransaction(db, [&]() -> core::Result<void> {
        for (const ListRow& row : rows) {
            if (auto r = setMark(db, row.id, true); !r) {
                return r;
            }
        }
        return {};
    });
}

core::Result<void> clearAllMarks(db::Database& db) {
    // Touches only the rows still marked, across every year and month.
    const auto r = db.query(u"UPDATE cities_for_invoices SET to_print = 0 WHERE to_print = 1");
    if (!r) {
        return std::unexpected(
            wrap(QStringLiteral("A nyomtatandó jelek nem törölhetők."), r.error()));
    }
    return {};
}

QStringList exportHeaders() {
    return {QStringLiteral("#RecID"),
            QStringLiteral("City_ID"),
            QStringLiteral("Ny."),
            QStringLiteral("Település"),
            QStringLiteral("Irsz."),
            QStringLiteral("Számlák"),
            QStringLiteral("Nyomtatva"),
            QStringLiteral("SzlaFEJ"),
            QStringLiteral("Hibás"),
            QStringLiteral("Beszedo"),
            QStringLiteral("Nyomtatva"),
            QStringLiteral("Kihordó"),
            QStringLiteral("Nyomtatva"),
            QStringLiteral("Posta"),
            QStringLiteral("Nyomtatva"),
            QStringLiteral("Email"),
            QStringLiteral("Nyomtatva"),
            QStringLiteral("Egyéb"),
            QStringLiteral("Nyomtatva"),
            QStringLiteral("Részletes"),
            QStringLiteral("Nyomtatva"),
            QStringLiteral("Plusz1"),
            QStringLiteral("Nyomtatva"),
            QStringLiteral("Plusz2"),
            QStringLiteral("Nyomtatva"),
            QStringLiteral("Sárga csekk"),
            QStringLiteral("Nyomtatva"),
            QStringLiteral("Jóváírtak nyomtatva"),
            QStringLiteral("Jav.számlák nyomtatva")};
}

core::Result<void> EXPORT_TO_EXCEL_SZLAPRINT(const QString& path, const QList<ListRow>& rows) {
    // The same message is used when the workbook cannot be created and when closing it fails.
    const QString failure = QStringLiteral("Az Excel export nem írható: ") + path;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(file.constData());
    if (!book) {
        return core::fail(failure);
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* red = workbook_add_format(book);
    // The red fill marks a row's printed cell when it differs from the row's invoice count.
    format_set_bg_color(red, 0xFF0000);
    const auto text = [&](lxw_row_t r, lxw_col_t c, const QString& value, lxw_format* f = nullptr) {
        // The library takes its text as UTF-8.
        worksheet_write_string(sheet, r, c, value.toUtf8().constData(), f);
    };
    const QStringList headers = exportHeaders();
    for (int c = 0; c < headers.size(); ++c) {
        text(0, static_cast<lxw_col_t>(c), headers.at(c));
    }
    // Row 0 holds the 29 captions. Data starts on row 1, with the id and the city id written as
    // numbers.
    lxw_row_t at = 1;
    for (const ListRow& row : rows) {
        worksheet_write_number(sheet, at, 0, static_cast<double>(row.id), nullptr);
        worksheet_write_number(sheet, at, 1, static_cast<double>(row.cityId), nullptr);
        text(at, 2, row.marked ? QStringLiteral("X") : QString());
        text(at, 3, row.town);
        // An empty postal code is written as empty text; any other postal code is converted to a
        // number.
        if (row.postcode.isEmpty()) {
            text(at, 4, QString());
        } else {
            worksheet_write_number(sheet, at, 4, row.postcode.toDouble(), nullptr);
        }
        const QList<int> counts = row.counts();
        for (int i = 0; i < counts.size(); ++i) {
            // Index 1 of counts() is the printed total, which lands in column 6.
            lxw_format* f = (i == 1 && row.printed != row.invoices) ? red : nullptr;
            worksheet_write_number(sheet, at, static_cast<lxw_col_t>(5 + i), counts.at(i), f);
        }
        ++at;
    }
    // One blank row separates the data from the totals line, whose label sits in the postal code
    // column.
    ++at;
    text(at, 4, QStringLiteral("Összesen:"));
    const QList<int> sums = listTotals(rows);
    for (int i = 0; i < sums.size(); ++i) {
        worksheet_write_number(sheet, at, static_cast<lxw_col_t>(5 + i), sums.at(i), nullptr);
    }
    // The file is written when the workbook is closed, so write errors show up here.
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR) {
        return core::fail(failure, QString::fromUtf8(lxw_strerror(rc)));
    }
    return {};
}

QString exitReminder(int left) {
    // No reminder is given when nothing is left to print.
    if (left <= 0) {
        return {};
    }
    return QStringLiteral("Még nyomtatandó számla: ") + QString::number(left) +
           QStringLiteral(" darab!");
}

core::Result<RunResult> PRINTBYDELIVERYMODES(db::Database& db, documents::PrintService& printing,
                                             const PrintEnvironment& environment,
                                             const RunOptions& options, core::Progress& progress) {
    RunResult result;
    // Progress is set to 0 before the first kind and to 100 after the last.
    progress.advance(0, 100);
    QStringList kinds;
    // The ticked modes run in table order. The credit and correction passes follow in every run,
    // and each does nothing when no mode is ticked.
    for (const DeliveryMode& m : deliveryModes()) {
        if (options.ticked.contains(m.code)) {
            kinds.append(m.code);
        }
    }
    kinds << kCreditPass << kCorrectionPass;
    for (const QString& kind : kinds) {
        if (auto r = PRINTINVOICES(db, printing, environment, options, kind, result, progress);
            !r) {
            // The first failing kind stops the run. Jobs committed before it stay committed, but
            // the RunResult collected so far is not returned.
            return std::unexpected(r.error());
        }
    }
    progress.advance(100, 100);
    return result;
}

}  // namespace tarvo::invoicing::batchprint
