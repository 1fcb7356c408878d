/*
 * Seeds an editing test database and session on top of `DatabaseTest`, and gives the tests helpers
 * around them. `insert` and `scalar` run SQL and report failures without aborting. `validForm`
 * builds a form that passes every check. `context()` builds an editing context whose callbacks
 * only count or record. The `shown` overloads send any logic verdict or refusal to the scripted
 * prompter, so tests assert on the same messages a window would show.
 */
#pragma once

#include "app/session.h"
#include "editing/location.h"
#include "support/database_test.h"

#include <QTemporaryDir>

namespace tarvo::test {

// A town served by a head station, one without, a street, a bank; the
// session knows the value lists and the clerk may edit subscribers.
class EditingFixture : public DatabaseTest {
protected:
    // The base `SetUp` runs first so the database exists before anything is seeded. The ids of the
    // seeded rows are kept as text in the fields below.
    void SetUp() override {
        DatabaseTest::SetUp();
        session.TIPUSTOMB = {QStringLiteral("MAGÁNSZEMÉLY"), QStringLiteral("CÉG"),
                             QStringLiteral("INTÉZMÉNY"), QStringLiteral("EGYÉB")};
        session.FIZMODTOMB = {QStringLiteral("KÉSZPÉNZ"), QStringLiteral("BANK")};
        session.KORLEVELMODOK = {QStringLiteral("Papir"), QStringLiteral("KtvNelkuli")};
        session.AUSER.userName = QStringLiteral("anna");
        session.AUSER.id = 7;
        session.AUSER.rights = QStringLiteral("00110021");
        // The head town has a delivery mode and a head station. The plain town has an empty
        // delivery mode, which the tests use to check how the window reacts to a town without one.
        headTown = insert(u"INSERT INTO cities (name, irsz, delivery, headstation_id) "
                          u"VALUES ('Kecskemét', '6000', 'Kihordo', 3)");
        plainTown = insert(u"INSERT INTO cities (name, irsz, delivery) VALUES ('Ballószög', '6035', '')");
        street = insert(u"INSERT INTO streets (name, kozterulet_neve, kozterulet_tipusa) "
                        u"VALUES ('Fő utca', 'Fő', 'utca')");
        bank = insert(u"INSERT INTO banks (Name) VALUES ('OTP')");
    }
    // Returns the new row's auto-increment id as text. A failed statement is recorded as a test
    // failure, and the id is returned regardless.
    QString insert(QStringView sql, const db::Params& params = {}) {
        const db::ResultSet r = db().SQL(sql, params);
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return QString::number(r.insertId());
    }
    QString scalar(QStringView sql, const db::Params& params = {}) {
        const db::ResultSet r = db().SQL(sql, params);
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return r.lastRec() > 0 ? r.value(1, 1).toString() : QStringLiteral("<none>");
    }
    // A form that passes every check.
    editing::SubscriberForm validForm() {
        // Starts from the session-derived defaults of a new form and fills only the required name,
        // address and delivery fields.
        editing::SubscriberForm f = editing::newSubscriberForm(session);
        f.name = QStringLiteral("Kovács János");
        f.cityId = headTown;
        f.cityText = QStringLiteral("6000 Kecskemét");
        f.streetId = street;
        f.streetText = QStringLiteral("Fő utca");
        f.hazszam = QStringLiteral("12");
        f.kezbesites = QStringLiteral("Kihordo");
        return f;
    }
    // Both data roots point at one temporary folder that lives as long as the fixture. Each
    // callback only counts or records, so tests can assert how often the desk or tree would
    // refresh.
    editing::EditingContext context() {
        editing::EditingContext c{session, db(), prompter(),
                                  core::DataRoot(folders.path(), folders.path()), {}, {}, {}};
        c.subscriberSaved = [this] { ++deskRefreshes; };
        c.locationsChanged = [this] { ++treeRefreshes; };
        c.businessFlag = [this](core::SubscriberId id) { flagged.append(id.toString()); };
        return c;
    }

    // What logic tells is shown the way the windows show it, so the tests
    // assert on what the clerk sees.
    template <typename T>
    std::optional<T> shown(const core::Verdict<T>& verdict) {
        core::show(prompter(), verdict);
        return verdict ? std::optional<T>(verdict->value) : std::nullopt;
    }
    // Returns true only when the verdict holds and its value is true.
    bool shown(const core::Verdict<bool>& verdict) {
        core::show(prompter(), verdict);
        return verdict && verdict->value;
    }
    template <typename T>
    std::optional<T> shown(const std::expected<T, core::Refusal>& result) {
        // Shows a refusal only on failure; a success shows nothing.
        if (!result) core::show(prompter(), result.error());
        return result ? std::optional<T>(*result) : std::nullopt;
    }
    // A gate: true when it lets through.
    bool shown(const std::optional<core::Refusal>& refusal) {
        if (refusal) core::show(prompter(), *refusal);
        return !refusal;
    }

    app::Session session;
    QTemporaryDir folders;
    QString headTown, plainTown, street, bank;
    int deskRefreshes = 0;
    int treeRefreshes = 0;
    QStringList flagged;
};

}  // namespace tarvo::test
