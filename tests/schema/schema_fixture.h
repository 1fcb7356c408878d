#pragma once

#include "support/database_test.h"

namespace tarvo::test {

// Small builders for schema and routine tests. Dates are offsets from the
// server's today, because the routines read CURDATE() on the server.
class SchemaTest : public DatabaseTest {
protected:
    core::Value scalar(QStringView sql, const db::Params& params = {}) {
        const db::ResultSet r = db().SQL(sql, params);
        EXPECT_FALSE(db().LSQLERROR()) << r.error().toStdString();
        return r.value(1, 1);
    }
    void exec(QStringView sql, const db::Params& params = {}) {
        const db::ResultSet r = db().SQL(sql, params);
        ASSERT_FALSE(db().LSQLERROR()) << r.error().toStdString();
    }
    void product(int id, int group, const QString& name = QStringLiteral("termék")) {
        exec(u"INSERT INTO products (id, csoport, nev) VALUES (?, ?, ?)", {id, group, name});
    }
    // A rate from today + startOffset to today + endOffset (days); an end of
    // "open" is the open-ended 2050-01-01.
    void rate(int location, int productId, int sub, int startOffset, int endOffset) {
        exec(u"INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) "
             u"VALUES (?, ?, ?, CURDATE() + INTERVAL ? DAY, CURDATE() + INTERVAL ? DAY)",
             {location, productId, sub, startOffset, endOffset});
    }
    void openRate(int location, int productId, int sub, int startOffset) {
        exec(u"INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) "
             u"VALUES (?, ?, ?, CURDATE() + INTERVAL ? DAY, '2050-01-01')",
             {location, productId, sub, startOffset});
    }
    void recipe(int promotion, int component, int single, int duo, int trio) {
        exec(u"INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) VALUES (?, ?, ?, ?, ?)",
             {promotion, component, single, duo, trio});
    }
    // A ledger row in `table` (invoices or invoices_archive).
    void ledger(const QString& table, int sub, const QString& jel, const QString& db,
                const QString& ft, const QString& storno = QStringLiteral(" "), int dayOffset = 0,
                int productId = 0, const QString& itj = QString()) {
        exec(QStringLiteral("INSERT INTO %1 (sub_id, biz, datum, db, ft, jel, storno, product_id, itj) "
                            "VALUES (?, 'x', CURDATE() + INTERVAL ? DAY, ?, ?, ?, ?, ?, ?)")
                 .arg(table),
             {sub, dayOffset, db, ft, jel, storno, productId, itj});
    }
};

}  // namespace tarvo::test
