/*
 * Provides the shared base for audit export tests. SetUp seeds the issuer parameters and checks
 * that the output folder exists. add stores an Invoice the way the invoicing code leaves it: a
 * header row only in the live table, and one row per Line, each repeating the buyer data. The
 * filter helpers build date or number filters. run performs the export into out_, keeps the
 * outcome and returns the file's bytes. schemaErrors validates a written file with xmllint against
 * the schema in the test data folder.
 */
#pragma once

#include "audit/audit_export.h"
#include "support/database_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tarvo::test {

// One invoice line as the ledger stores it, with the buyer's data frozen on
// it; the defaults are an ordinary single invoice line.
struct Line {
    // All quantities and amounts are held as strings and passed to the database as given.
    QString cikk = QStringLiteral("Kábel TV alapcsomag");
    QString db = QStringLiteral("1");
    QString ft = QStringLiteral("1270");
    QString afa = QStringLiteral("27");
    QString me = QStringLiteral("hó");
};

// biz is empty by default, so each test sets its own invoice number. Only a table of "invoices"
// also gets a header row.
struct Invoice {
    QString table = QStringLiteral("invoices");
    QString biz;
    QDate datum{2026, 11, 5};
    QDate sztelj{2026, 11, 5};
    QDate szhido{2026, 11, 20};
    int subId = 0;
    QString nev = QStringLiteral("Kiss Péter");
    QString adoszam;
    QString irsz = QStringLiteral("7100");
    QString varos = QStringLiteral("Szekszárd");
    QString kerulet;
    QString kozteruletNeve = QStringLiteral("Rákóczi");
    QString kozteruletTipusa = QStringLiteral("út");
    QString hazszam = QStringLiteral("12");
    QString epulet;
    QString lepcsohaz;
    QString szint;
    QString ajto;
    QString fizmod = QStringLiteral("Átutalás");
    QString bankszla = QStringLiteral("11732002-20000000");
    QString tipus = QStringLiteral("SZAMLA");
    QString megj;
    // A single space in the storno field.
    QString storno = QStringLiteral(" ");
    // One default line, so an invoice built with defaults is a complete invoice.
    QList<Line> lines{Line{}};
};

class AuditTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Issuer data stored as group 1 rows of the rendszer table, which loadIssuer reads in run.
        setParameter("CegNev", QStringLiteral("Tarvo Kábel Kft."));
        setParameter("CegAdoSzam", QStringLiteral("12345678-2-03"));
        setParameter("SzekhelyIrsz", QStringLiteral("7100"));
        setParameter("SzekhelyTelepules", QStringLiteral("Szekszárd"));
        setParameter("SzekhelyKozterulet", QStringLiteral("Béla király"));
        setParameter("SzekhelyHazszam", QStringLiteral("5"));
        // out_ is created with the test object, so this only confirms that the folder exists.
        ASSERT_TRUE(out_.isValid());
    }

    // A failed insert fails the test, but ASSERT_TRUE returns only from this helper and SetUp
    // carries on.
    void setParameter(const char* key, const QString& value) {
        ASSERT_TRUE(
            db().query(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, ?, ?)",
                       {QString::fromLatin1(key), value}));
    }

    // A subscriber living in a street of the street table.
    void subscriberInStreet(int subId, int streetId, const QString& name, const QString& type) {
        ASSERT_TRUE(
            db().query(u"INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES "
                       u"(?, ?, ?, ?)",
                       {streetId, name + QStringLiteral(" ") + type, name, type}));
        ASSERT_TRUE(db().query(u"INSERT INTO subs (id, name, street_id) VALUES (?, ?, ?)",
                               {subId, QStringLiteral("Előfizető"), streetId}));
    }

    // The header row and the lines, as the invoice writer leaves them.
    void add(const Invoice& inv) {
        // Only the live table gets a header row. It is marked finished = 1 and carries the dates,
        // buyer address, payment and bank data.
        if (inv.table == u"invoices") {
            ASSERT_TRUE(db().query(
                u"INSERT INTO invoiceheaders (sub_id, bizszam, megjegyzes, telj, kelt, fizhat, "
                u"nev, irsz, varos,"
                " kozterulet_neve, kozterulet_tipusa, hazszam, adoszam, fizmod, storno, tipus, "
                "finished, ceg_bankszla)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)",
                {inv.subId, inv.biz, inv.megj, inv.sztelj, inv.datum, inv.szhido, inv.nev, inv.irsz,
                 inv.varos, inv.kozteruletNeve, inv.kozteruletTipusa, inv.hazszam, inv.adoszam,
                 inv.fizmod, inv.storno, inv.tipus, inv.bankszla}));
        }
        // The table name is joined into the statement text, while the values are bound. jel is
        // always 'S', and the 27 placeholders follow the column list in order.
        const QString text = QStringLiteral("INSERT INTO ") + inv.table +
                             QStringLiteral(
                                 " (sub_id, cikk, biz, datum, db, ft, afa, megj, sztelj, szhido, "
                                 "fizmod, jel, tipus, storno,"
                                 " me, nev, irsz, varos, kerulet, kozterulet_neve, "
                                 "kozterulet_tipusa, hazszam, epulet,"
                                 " lepcsohaz, szint, ajto, adoszam, ceg_bankszla)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // One row per line; every row repeats the invoice's number, dates and buyer data.
        for (const Line& l : inv.lines) {
            // The invoice number is streamed into the failure message to show which invoice's
            // insert failed.
            ASSERT_TRUE(db().query(text, {inv.subId,
                                          l.cikk,
                                          inv.biz,
                                          inv.datum,
                                          l.db,
                                          l.ft,
                                          l.afa,
                                          inv.megj,
                                          inv.sztelj,
                                          inv.szhido,
                                          inv.fizmod,
                                          inv.tipus,
                                          inv.storno,
                                          l.me,
                                          inv.nev,
                                          inv.irsz,
                                          inv.varos,
                                          inv.kerulet,
                                          inv.kozteruletNeve,
                                          inv.kozteruletTipusa,
                                          inv.hazszam,
                                          inv.epulet,
                                          inv.lepcsohaz,
                                          inv.szint,
                                          inv.ajto,
                                          inv.adoszam,
                                          inv.bankszla}))
                << inv.biz.toStdString();
        }
    }

    static audit::Filter byDate(QDate from, QDate to) {
        audit::Filter f;
        f.by = audit::FilterBy::IssueDate;
        f.from = from;
        f.to = to;
        return f;
    }
    // Number mode with an inclusive range from first to last. The date pair is also set, to one
    // fixed day.
    static audit::Filter byNumber(qint64 first, qint64 last) {
        audit::Filter f;
        f.by = audit::FilterBy::Number;
        f.from = QDate(2026, 12, 13);
        f.to = QDate(2026, 12, 13);
        f.first = first;
        f.last = last;
        return f;
    }
    static audit::Filter november() { return byDate(QDate(2026, 11, 1), QDate(2026, 11, 30)); }

    // Runs the export into the test's folder; the file's bytes, or the
    // failure.
    core::Result<QByteArray> run(const audit::Filter& filter, int chunk = audit::kChunk) {
        // The issuer is read from the parameters seeded in SetUp, with an empty CompanyData.
        const audit::Issuer issuer = audit::loadIssuer(db(), session::CompanyData{});
        core::NoProgress progress;
        auto done =
            audit::exportInvoices(db(), issuer, filter, out_.path(), clock_, progress, {}, chunk);
        // An export error is passed back unchanged.
        if (!done) {
            return std::unexpected(done.error());
        }
        // Kept so that the no-argument schemaErrors checks the file this run wrote.
        outcome_ = *done;
        QFile f(done->path);
        if (!f.open(QIODevice::ReadOnly)) {
            // The export reported success, but its file cannot be read, so that is returned as a
            // failure.
            return core::fail(QStringLiteral("no file ") + done->path);
        }
        return f.readAll();
    }

    // xmllint against the authority's schema kept in tests/data; empty when
    // valid, else what xmllint said.
    static QString schemaErrors(const QString& path) {
        // TARVO_TEST_DATA points at the test data folder that holds the schema.
        const QString schema =
            qEnvironmentVariable("TARVO_TEST_DATA") + QStringLiteral("/audit/szamla-2013.xsd");
        QProcess p;
        p.start(QStringLiteral("xmllint"),
                {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, path});
        // Gives xmllint up to one minute; a start failure or timeout is reported as text, never as
        // an empty string.
        if (!p.waitForFinished(60000)) {
            return QStringLiteral("xmllint did not run");
        }
        // On a non-zero exit, xmllint's stderr is returned with the exit code appended.
        return p.exitCode() == 0
                   ? QString()
                   : QString::fromUtf8(p.readAllStandardError()) + QString::number(p.exitCode());
    }
    QString schemaErrors() const { return schemaErrors(outcome_.path); }

    QStringList filesInOut() const {
        // Hidden files are listed too, so anything an export leaves behind shows up in the
        // comparison.
        return QDir(out_.path()).entryList(QDir::Files | QDir::Hidden);
    }

    // The folder that run exports into and that filesInOut lists.
    QTemporaryDir out_;
    audit::ExportOutcome outcome_;
};

}  // namespace tarvo::test
