#include "db/migrations.h"
#include "schema_fixture.h"

using namespace tarvo;

namespace {

class SchemaTables : public test::SchemaTest {};

// 1062 is the MySQL/MariaDB server error for a duplicate entry on a unique key; comparing against
// the exact code means a second insert that fails for any other reason still fails the test.
constexpr int kDuplicateKey = 1062;

TEST_F(SchemaTables, EveryTableTakesAnInsertThatNamesOnlyItsRequiredColumns) {
    // Tables whose one required column is the value a rule keys on, and the
    // event log, which always gets its message.
    const QMap<QString, QString> required = {
        {QStringLiteral("invoiceheaders"), QStringLiteral("(bizszam) VALUES ('1')")},
        {QStringLiteral("nav_outbox"), QStringLiteral("(bizszam) VALUES ('1')")},
        {QStringLiteral("phones"), QStringLiteral("(telszam) VALUES ('76123456')")},
        {QStringLiteral("users"), QStringLiteral("(usernev) VALUES ('kiss')")},
        {QStringLiteral("system_events"), QStringLiteral("(msg) VALUES ('x')")},
    };
    // Lists every table of the test's own database, leaving out the schema_migrations table; the
    // order only keeps the sweep and its failure messages stable.
    const db::ResultSet tables = db().SQL(
        u"SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
        u"AND table_name <> 'schema_migrations' ORDER BY table_name");
    // The lower bound stops the sweep from passing with nothing checked if the query returns no
    // tables.
    ASSERT_GE(tables.lastRec(), 30);
    for (qsizetype i = 1; i <= tables.lastRec(); ++i) {
        const QString table = tables.value(i, 1).toString();
        // A table missing from the map gets an insert that names no columns, so it only succeeds
        // when each of its columns is nullable or has a default.
        const QString values = required.value(table, QStringLiteral("() VALUES ()"));
        const db::ResultSet r = db().SQL(QStringLiteral("INSERT INTO `%1` %2").arg(table, values));
        EXPECT_FALSE(db().LSQLERROR()) << table.toStdString() << ": " << r.error().toStdString();
    }
    // The defaults the ledger rules rely on.
    const db::ResultSet inv = db().SQL(u"SELECT jel, storno, db, ft FROM invoices");
    // The loop inserted exactly one invoices row, so these values are the column defaults: jel
    // becomes 'S', and storno is anything but the cancel mark 'F'.
    EXPECT_EQ(inv.value(1, 1).toString(), QStringLiteral("S"));
    EXPECT_NE(inv.value(1, 2).toString(), QStringLiteral("F"));
    // The comparison inside CONCAT renders as 1 when true, so "2050-01-01|1|1" means an open-ended
    // end date, a start of today and a quantity of 1.
    EXPECT_EQ(scalar(u"SELECT CONCAT(lej, '|', kezdete = CURDATE(), '|', db) FROM rates").toString(),
              QStringLiteral("2050-01-01|1|1"));
    EXPECT_EQ(scalar(u"SELECT CONCAT(aktiv, '|', billing_cycle, '|', tipus2 IS NULL) FROM subs").toString(),
              QStringLiteral("U|Havi|1"));
    EXPECT_EQ(scalar(u"SELECT status FROM bank_deposits").toString(), QStringLiteral("new"));
}

// In each pair the second insert repeats the key of the first. For phones and invoice headers it
// adds another column, which shows the unique key covers the number alone. For users only the
// letter case differs, so user names must compare without regard to case.
TEST_F(SchemaTables, NumbersNamesAndInvoiceNumbersAreUnique) {
    const struct {
        const char16_t* first;
        const char16_t* second;
    } cases[] = {
        {u"INSERT INTO phones (telszam) VALUES ('76200001')",
         u"INSERT INTO phones (telszam, sub_id) VALUES ('76200001', 5)"},
        {u"INSERT INTO users (usernev) VALUES ('admin')", u"INSERT INTO users (usernev) VALUES ('ADMIN')"},
        {u"INSERT INTO invoiceheaders (bizszam) VALUES ('400001')",
         u"INSERT INTO invoiceheaders (bizszam, sub_id) VALUES ('400001', 7)"},
    };
    for (const auto& c : cases) {
        exec(QStringView(c.first));
        // The result is not passed through exec() because this insert is meant to fail;
        // lastErrorCode() then reports that failure.
        db().SQL(QStringView(c.second));
        EXPECT_EQ(db().lastErrorCode(), kDuplicateKey) << QString::fromUtf16(c.second).toStdString();
    }
}

TEST_F(SchemaTables, StandInsMigrateAndMainMigrationsRunOnce) {
    auto conn = rawConnection();
    // The returned value counts the migrations applied. SetUp has already migrated this database,
    // so a second run must apply 0.
    const auto again = db::migrate(*conn, databaseName(), db::schemaFolder(db::Schema::Main));
    ASSERT_TRUE(again.has_value()) << again.error().message.toStdString();
    EXPECT_EQ(*again, 0);

    const struct {
        db::Schema schema;
        const char* suffix;
        const char16_t* probe;
    } standIns[] = {
        {db::Schema::Netphone, "_np",
         u"SELECT COUNT(*) FROM cdr_datas WHERE caller = '' AND called = '' AND period_id = '' "
         u"AND amount - fixed_amount = 0 AND durration = 0"},
        {db::Schema::Ticketing, "_tk",
         u"SELECT COUNT(*) FROM tickets WHERE eventsource_id = 9 AND customer_id = 0"},
        {db::Schema::Channels, "_ch",
         u"SELECT COUNT(*) FROM pp_announces JOIN programs ON programs.id = pp_announces.program_id"},
        {db::Schema::External, "_ex", u"SELECT COUNT(*) FROM eco_exports WHERE col7 = ''"},
    };
    for (const auto& s : standIns) {
        const QString name = databaseName() + QLatin1String(s.suffix);
        ASSERT_TRUE(db::createDatabase(*conn, name).has_value());
        const auto migrated = db::migrate(*conn, name, db::schemaFolder(s.schema));
        ASSERT_TRUE(migrated.has_value()) << migrated.error().message.toStdString() << "\n"
                                          << migrated.error().detail.toStdString();
        EXPECT_GE(*migrated, 1);
        const db::ResultSet r = conn->execute(QString::fromUtf16(s.probe).toUtf8());
        EXPECT_TRUE(r.ok()) << name.toStdString() << ": " << r.error().toStdString();
        conn->execute(QStringLiteral("DROP DATABASE `%1`").arg(name).toUtf8());
        conn->selectDatabase(databaseName());
    }
}

TEST_F(SchemaTables, DemoDataIsCoherent) {
    auto conn = rawConnection();
    // The session variables set the size of the demo data: 300 subscribers and 2 months. They are
    // set on the same connection that runScripts then uses, which is why the count check below can
    // expect exactly 300.
    conn->execute("SET @demo_subscribers = 300, @demo_months = 2");
    const auto ran = db::runScripts(*conn, databaseName(), db::schemaFolder(db::Schema::Demo));
    ASSERT_TRUE(ran.has_value()) << ran.error().message.toStdString() << "\n"
                                 << ran.error().detail.toStdString();

    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM subs").toInt(), 300);
    // The demo subscribers must cover five distinct values of aktiv.
    EXPECT_EQ(scalar(u"SELECT COUNT(DISTINCT aktiv) FROM subs").toInt(), 5);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM subs s WHERE NOT EXISTS "
                     u"(SELECT 1 FROM provlocations l WHERE l.sub_id = s.id)")
                  .toInt(),
              0);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM subs WHERE ft_status IS NULL").toInt(), 0);
    // Lines with jel 'S' and a negative amount are the promotion discount lines.
    EXPECT_GT(scalar(u"SELECT COUNT(*) FROM invoices WHERE jel = 'S' AND ft < 0").toInt(), 0)
        << "promotion discount lines";

    // Header totals and the batch counters match the lines.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM invoiceheaders h LEFT JOIN "
                     u"(SELECT biz, SUM(db) q, SUM(db * ft) g FROM invoices WHERE jel = 'S' GROUP BY biz) x "
                     u"ON x.biz = h.bizszam WHERE h.finished <> 1 OR x.biz IS NULL "
                     u"OR h.db <> x.q OR h.brutto <> x.g")
                  .toInt(),
              0);
    // Each invoicing batch's count_invoices must equal the number of headers that point at that
    // batch.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM cities_for_invoices j WHERE count_invoices <> "
                     u"(SELECT COUNT(*) FROM invoiceheaders h WHERE h.cities_for_invoices_id = j.id)")
                  .toInt(),
              0);
    // The counters continue after the generated documents.
    EXPECT_EQ(scalar(u"SELECT Ertek FROM rendszer WHERE Azonositonev = 'SzamlaSzam'").toString(),
              scalar(u"SELECT MAX(CAST(bizszam AS UNSIGNED)) FROM invoiceheaders").toString());
    // The BizSzam counter must equal the highest payment document number, in the same way as
    // SzamlaSzam for invoice numbers above.
    EXPECT_EQ(scalar(u"SELECT Ertek FROM rendszer WHERE Azonositonev = 'BizSzam'").toString(),
              scalar(u"SELECT MAX(CAST(biz AS UNSIGNED)) FROM invoices WHERE jel = 'B'").toString());
    // Deposits point at their booked payment.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM bank_deposits d LEFT JOIN invoices i ON i.id = d.invoice_id "
                     u"WHERE d.invoice_id IS NOT NULL AND (i.biz <> d.biz OR i.ft <> d.amount)")
                  .toInt(),
              0);
}

}  // namespace
