#include "invoicing/batch_print.h"

#include "db/transaction.h"
#include "invoicing/invoice.h"

namespace tarvo::invoicing::batchprint {

namespace {

core::Error wrap(const QString& message, const core::Error& cause) {
    return core::Error{message, cause.message + (cause.detail.isEmpty() ? QString() : QStringLiteral(": ") + cause.detail)};
}

// A job to print and the town its document is named after.
struct PrintJobRow {
    qint64 id = 0;
    QString town;
};

// The column of the job that counts the invoices of a kind.
QString counterOf(const QString& kind) {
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
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) {
        m.append(QStringLiteral("?"));
    }
    return m.join(u", ");
}

const QString kStreetOrder = QStringLiteral(
    " ORDER BY h.szla_kezbesites, h.varos, h.irsz, h.kozterulet_neve, h.kozterulet_tipusa, h.hazszam, "
    "h.epulet, h.lepcsohaz, h.szint, h.ajto, h.hrsz, h.id");

}  // namespace

const QList<DeliveryMode>& deliveryModes() {
    static const QList<DeliveryMode> modes = [] {
        QList<DeliveryMode> m;
        const auto add = [&m](const char* code, const char* box, const char* caption) {
            const QString c = QString::fromUtf8(code);
            m.append(DeliveryMode{c, QString::fromUtf8(box), QString::fromUtf8(caption),
                                  QStringLiteral("CsopSzlaKesz_CheckBox_Delivery_") + c, c.toLower()});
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
    return today.toString(u"yyyyMMdd") + QStringLiteral("_SZAMLA_") + kind + u'_' + town;
}

QString printedMessage(int count) {
    return QStringLiteral("%1").arg(count, 10) + QStringLiteral(" db számla került nyomtatásra");
}

core::Result<void> PRINTINVOICES(db::Database& db, documents::PrintService& printing,
                                 const PrintEnvironment& environment, const RunOptions& options,
                                 const QString& kind, RunResult& result, core::Progress& progress) {
    const QString counter = counterOf(kind);
    if (counter.isEmpty()) {
        return core::fail(QStringLiteral("Ismeretlen kézbesítési mód: ") + kind);
    }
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
    const QString listColumn = kind == kCreditPass ? QStringLiteral("jovairtak") : QStringLiteral("szamlak");

    // The jobs, in the order of the mode, town and postal code of their headers.
    QString statement = QStringLiteral(
        "SELECT c.id, MIN(h.szla_kezbesites) AS mode, MIN(h.varos) AS town, MIN(h.irsz) AS postcode "
        "FROM cities_for_invoices c JOIN invoiceheaders h ON h.cities_for_invoices_id = c.id "
        "AND h.keszites_mod = 'csoportos' WHERE c.`year` = ? AND c.`month` = ? AND c.status = 1 AND c.to_print = 1");
    db::Params params{options.year, options.month};
    if (pass) {
        statement += QStringLiteral(" AND c.") + listColumn + QStringLiteral(" IS NOT NULL");
    } else {
        statement += QStringLiteral(" AND h.szla_kezbesites = ?");
        params.append(kind);
    }
    statement += QStringLiteral(" GROUP BY c.id ORDER BY mode, town, postcode, c.id");
    const auto jobs = db.query(statement, params);
    if (!jobs) {
        return std::unexpected(wrap(QStringLiteral("A nyomtatandó munkák nem olvashatók."), jobs.error()));
    }
    QList<PrintJobRow> rows;
    for (qsizetype i = 1; i <= jobs->size(); ++i) {
        rows.append(PrintJobRow{jobs->row(i)[u"id"].toInt(), jobs->row(i).text(u"town")});
    }

    const PrintMode mode = options.preview ? PrintMode::View : PrintMode::Print;
    for (qsizetype j = 0; j < rows.size(); ++j) {
        const PrintJobRow& job = rows[j];
        progress.phase(kind + QStringLiteral(": ") + job.town);
        progress.advance(j + 1, rows.size());

        QString pick = QStringLiteral("SELECT h.id, h.bizszam FROM invoiceheaders h");
        db::Params pickParams;
        if (pass) {
            pick += QStringLiteral(" JOIN cities_for_invoices c ON c.id = ? WHERE h.nyomtatva = 0 "
                                   "AND FIND_IN_SET(h.bizszam, c.") +
                    listColumn + QStringLiteral(") > 0 AND h.szla_kezbesites IN (") + marks(ticked.size()) +
                    QStringLiteral(")");
            pickParams.append(job.id);
            for (const QString& t : ticked) {
                pickParams.append(t);
            }
        } else {
            pick += QStringLiteral(" WHERE h.cities_for_invoices_id = ? AND h.szla_kezbesites = ? "
                                   "AND h.keszites_mod = 'csoportos' AND h.nyomtatva = 0");
            pickParams = {job.id, kind};
        }
        const auto invoices = db.query(pick + kStreetOrder, pickParams);
        if (!invoices) {
            return std::unexpected(wrap(QStringLiteral("A nyomtatandó számlák nem olvashatók."), invoices.error()));
        }
        if (invoices->size() == 0) {
            continue;
        }
        // The printer must be there before anything is claimed.
        if (!options.preview) {
            const QStringList installed = printing.printers().names;
            if (options.printer.isEmpty() || !installed.contains(options.printer)) {
                return core::fail(QStringLiteral("A nyomtatás nem indítható a(z) ") + options.printer +
                                  QStringLiteral(" nyomtatón."));
            }
        }
        const QString name = documentName(environment.today, kind, job.town);
        documents::Document document(name, documents::Orientation::Portrait);
        int counted = 0;

        // The job's claims and counters stand only once its document went out.
        db::Transaction transaction(db);
        if (!transaction.started()) {
            return core::fail(QStringLiteral("A nyomtatás nem indítható: az adatbázis nem érhető el."));
        }
        for (qsizetype i = 1; i <= invoices->size(); ++i) {
            progress.advance(i, invoices->size());
            const qint64 headerId = invoices->row(i)[u"id"].toInt();
            const QString number = invoices->row(i).text(u"bizszam");
            const auto claim =
                db.query(u"UPDATE invoiceheaders SET nyomtatva = nyomtatva + 1 WHERE id = ? AND nyomtatva = 0",
                         {headerId});
            if (!claim) {
                return std::unexpected(wrap(QStringLiteral("A számla nem jelölhető nyomtatottnak: ") + number,
                                            claim.error()));
            }
            if (claim->affectedRows() == 0) {
                continue;  // printed meanwhile by another workstation
            }
            const auto record = readInvoiceRecord(db, number);
            if (!record) {
                return std::unexpected(record.error());
            }
            if (!record->lines.isEmpty()) {
                LayoutOptions layout;
                layout.mode = mode;
                layout.today = environment.today;
                layout.balanceBlock = options.balanceBlock;
                layout.arrearsAsSlipAmount = options.arrearsOnSlip;
                layout.suppressSlip = !options.slipOnInvoice;
                layout.slip = kind == u"SargaCsekk" ? SlipKind::Postal : SlipKind::Savings;
                layout.copy = record->lines.first().printed + (mode == PrintMode::Print ? 1 : 0);
                renderInvoice(document, *record, environment.stationery, layout);
                if (mode == PrintMode::Print) {
                    if (auto r = NYOMTATVA(db, number); !r) {
                        return r;
                    }
                }
            }
            const auto count = db.query(QStringLiteral("UPDATE cities_for_invoices SET ") + counter +
                                            QStringLiteral(" = ") + counter + QStringLiteral(" + 1 WHERE id = ?"),
                                        {job.id});
            if (!count) {
                return std::unexpected(wrap(QStringLiteral("A nyomtatás nem jegyezhető fel."), count.error()));
            }
            ++counted;
        }
        if (counted == 0) {
            continue;
        }
        if (options.preview) {
            printing.preview(document, options.printer);
        } else if (auto p = printing.print(document, options.printer); !p) {
            return std::unexpected(p.error());
        }
        if (auto c = transaction.commit(); !c) {
            return std::unexpected(wrap(QStringLiteral("A nyomtatás nem jegyezhető fel."), c.error()));
        }
        result.printed += counted;
        result.documents.append(name);
    }
    return {};
}

core::Result<RunResult> PRINTBYDELIVERYMODES(db::Database& db, documents::PrintService& printing,
                                             const PrintEnvironment& environment,
                                             const RunOptions& options, core::Progress& progress) {
    RunResult result;
    progress.advance(0, 100);
    QStringList kinds;
    for (const DeliveryMode& m : deliveryModes()) {
        if (options.ticked.contains(m.code)) {
            kinds.append(m.code);
        }
    }
    kinds << kCreditPass << kCorrectionPass;
    for (const QString& kind : kinds) {
        if (auto r = PRINTINVOICES(db, printing, environment, options, kind, result, progress); !r) {
            return std::unexpected(r.error());
        }
    }
    progress.advance(100, 100);
    return result;
}

}  // namespace tarvo::invoicing::batchprint
