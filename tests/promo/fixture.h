/*
 * Seeds a test database with products and promotion component rows, and reads those rows back as
 * text so tests can compare them. product inserts one row and returns its new id, which component
 * then uses to link a promotion to a component with three discount amounts. stored reads a
 * promotion's rows back in id order, which is insertion order.
 */
#pragma once

#include "support/database_test.h"

#include <QString>

namespace tarvo::test {

// Products of a small catalogue: a promotion, components, a retired one.
class RecipeFixture : public DatabaseTest {
protected:
    // status defaults to 1, and tests pass 0 for a retired product. A failed insert is recorded by
    // EXPECT_TRUE, which does not stop the test.
    QString product(const QString& name, int group, const QString& price, int status = 1) {
        const db::ResultSet r =
            db().SQL(u"INSERT INTO products (csoport, nev, ft, status) VALUES (?, ?, ?, ?)",
                     {group, name, price, status});
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return QString::number(r.insertId());
    }
    // No product lookup is made, so either id may name a missing product, as the "9999" row in
    // recipe_test does.
    void component(const QString& promo, const QString& cikk, int single, int duo, int trio) {
        const db::ResultSet r = db().SQL(
            u"INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) "
            u"VALUES (?, ?, ?, ?, ?)",
            {promo, cikk, single, duo, trio});
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
    }
    // focikk's stored rows as "cikk single duo trio", by id.
    QStringList stored(const QString& promo) {
        const db::ResultSet r = db().SQL(
            u"SELECT cikk, akcios_kedv, duo_kedv, trio_kedv FROM akcios WHERE focikk = ? "
            u"ORDER BY id",
            {promo});
        QStringList out;
        // ResultSet rows and columns are 1-based, hence i from 1 to lastRec() and c + 1; a row of
        // cikk 12 with -500, -1000, -1500 becomes "12 -500 -1000 -1500".
        for (qsizetype i = 1; i <= r.lastRec(); ++i) {
            QStringList cells;
            for (int c = 0; c < 4; ++c) cells.append(QString::number(r.value(i, c + 1).toInt()));
            out.append(cells.join(u' '));
        }
        return out;
    }
};

}  // namespace tarvo::test
