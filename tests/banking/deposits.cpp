/*
 * Seeding helpers for the banking tests that write subscribers, raw deposits and existing payments
 * straight into the test tables, plus a reader for one deposit column. Each insert reports a
 * failed query as a non-fatal test failure and returns an insert id, or 0 when the insert fails,
 * so a test carries on and fails on later checks.
 */
#include "banking/deposits.h"

#include "banking/records.h"

#include <gtest/gtest.h>

namespace tarvo::test::bank {

void addSubscriber(db::Database& db, const Subscriber& s) {
    // Each call inserts its own city and street rows; a failed insert falls back to id 0.
    const auto city = db.query(u"INSERT INTO cities (name) VALUES (?)", {s.town});
    const auto street = db.query(u"INSERT INTO streets (name) VALUES (?)", {s.street});
    const auto sub = db.query(
        u"INSERT INTO subs (id, name, city_id, street_id, hazszam, epulet, lepcsohaz, ajto, kerulet, hsz) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {s.id, s.name, city ? city->insertId() : 0, street ? street->insertId() : 0, s.hazszam, s.epulet,
         s.lepcsohaz, s.ajto, s.kerulet, s.hazszam});
    EXPECT_TRUE(sub.has_value()) << (sub ? "" : sub.error().detail.toStdString());
}

QString bankLabel(int bankId) {
    const banking::SourceInfo* s = banking::sourceByNumber(bankId);
    // An unknown bank number yields an empty label.
    return s ? s->labelText() : QString();
}

qint64 addDeposit(db::Database& db, const Deposit& given) {
    Deposit d = given;
    // A statement line's amount and date as the import stores them.
    const banking::SourceInfo* source = banking::sourceByNumber(d.bankId);
    // Only for statement sources, and only when the caller gave neither amount nor date: the
    // signed amount is read from the line, and its sign chooses the debit or credit value date
    // field.
    if (source && source->kind == banking::RecordKind::Statement && d.amount == 0 && !d.date.isValid()) {
        d.amount = banking::parseForint(banking::field(d.line, banking::FieldId::StmSignedForint)).value_or(0);
        d.date = banking::parseCompactDate(
            banking::field(d.line, d.amount < 0 ? banking::FieldId::StmDebitValueDate : banking::FieldId::StmCreditValueDate));
    }
    const auto r = db.query(
        u"INSERT INTO bank_deposits (bank_id, bank, csvrecord, filename, hash, amount, deposit_date, status, "
        u"sub_id, invoice_id) VALUES (?, ?, ?, 'teszt.stm', MD5(?), ?, ?, ?, ?, ?)",
        {d.bankId, bankLabel(d.bankId), d.line, d.line, core::Money::fromForint(d.amount),
         d.date.isValid() ? core::Value(d.date) : core::Value(), d.status, d.subId,
         d.invoiceId ? core::Value(*d.invoiceId) : core::Value()});
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().detail.toStdString());
    return r ? static_cast<qint64>(r->insertId()) : 0;
}

qint64 addPayment(db::Database& db, qint64 subId, const QDate& date, qint64 forint, const QString& storno,
                  const QString& table) {
    // The table name is spliced into the SQL, so the same call can write to invoices or
    // invoices_archive; each payment is one unit at the given amount.
    const auto r = db.query(QStringLiteral("INSERT INTO %1 (sub_id, biz, datum, db, ft, jel, tipus, storno) "
                                           "VALUES (?, 'B-1', ?, 1, ?, 'B', 'PTAR', ?)")
                                .arg(table),
                            {subId, date, core::Money::fromForint(forint), storno});
    EXPECT_TRUE(r.has_value());
    return r ? static_cast<qint64>(r->insertId()) : 0;
}

QString depositField(db::Database& db, qint64 id, const QString& column) {
    // The column name is spliced into the SQL; a missing deposit yields the same placeholder
    // string as the fixture's one().
    const auto r = db.query(QStringLiteral("SELECT %1 FROM bank_deposits WHERE id = ?").arg(column), {id});
    return r && r->size() > 0 ? r->value(1, 1).toString() : QStringLiteral("<nincs>");
}

}  // namespace tarvo::test::bank
