/*
 * Provides shared test doubles and a fixture for the rate tests. FakeServices stands in for both
 * the phone carrier and the conditional-access service: it records each call as one text line and
 * answers as scripted. RatesFixture seeds one subscriber with one location, an active phone there
 * and products from several groups. ratesContext wires the fixture's session, database, prompter
 * and clock into a RatesContext whose logout and ratesChanged callbacks only count their calls.
 * opened, newRate and rate then build on the seeded location.
 */
#pragma once

#include "editing/fixture.h"
#include "provisioning/services.h"
#include "rates/rates.h"

namespace tarvo::test {

// The outside services answering as told, recording what they were asked.
class FakeServices final : public provisioning::PhoneCarrier, public provisioning::ConditionalAccess {
public:
    core::Result<void> SERKOD(const QString& operation, core::Money netLimit, qint64 phoneId) override {
        // The operation comes first, then the phone id, then the limit rounded to whole forints,
        // so tests compare against lines such as "SERKOD UPD <phone> 5000".
        requests.append(QStringLiteral("SERKOD %1 %2 %3").arg(operation).arg(phoneId).arg(netLimit.roundedForint()));
        return {};
    }
    core::Result<int> ACJOGOSIT(qint64 locationId, const QString& serial, const QString& force,
                                const QString& mode) override {
        // The serial sits in brackets so that an empty serial still shows in the recorded line, as
        // "[]".
        requests.append(QStringLiteral("ACJOGOSIT %1 [%2] %3 %4").arg(locationId).arg(serial, force, mode));
        return 1;
    }
    QString SOAPFUNC(const QString& operation, const QString& nodeId, const QString& deviceId,
                     const QString& acKey) override {
        requests.append(QStringLiteral("SOAPFUNC %1 %2 [%3] %4").arg(operation, nodeId, deviceId, acKey));
        // Returns whatever soapAnswer holds, so a test can script the reply; tests that leave it
        // alone see "<ok/>" logged as a successful answer.
        return soapAnswer;
    }
    QStringList requests;
    QString soapAnswer = QStringLiteral("<ok/>");
};

// One subscriber of status U with one location and an active phone there;
// products of the kinds the rate editor tells apart.
class RatesFixture : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        // Status U is what later saves ask about switching to active, and the session's current
        // subscriber points at this row so that openRates has one to open.
        sub = insert(u"INSERT INTO subs (name, aktiv) VALUES ('Kiss Anna', 'U')");
        session.AKTPARTID = core::SubscriberId::fromText(sub);
        location = insert(u"INSERT INTO provlocations (sub_id, city_id, street_id, hsz) VALUES (?, ?, ?, '12')",
                          {sub, headTown, street});
        // The cable product alone carries a price; groups 1, 4, 8 and 9 are the kinds the rate
        // logic tells apart.
        cable = insert(u"INSERT INTO products (csoport, nev, itj, ft) VALUES (1, 'Alapcsomag', '64.20.99', 3000)");
        // Both phone packages share an itj but differ in ext_package, which is what the
        // package-conflict checks compare.
        solo = insert(u"INSERT INTO products (csoport, nev, itj, ext_package) VALUES (4, 'Telefon Solo', '64.20.16', 'NF_SOLO')");
        duo = insert(u"INSERT INTO products (csoport, nev, itj, ext_package) VALUES (4, 'Telefon Duo', '64.20.16', 'NF_DUO')");
        loyalty = insert(u"INSERT INTO products (csoport, nev, itj) VALUES (8, 'Hűség akció', '64.20')");
        // The digital product's ext_package is the access key sent with node deauthorisation, seen
        // as ac=101 in the recorded requests.
        digital = insert(u"INSERT INTO products (csoport, nev, itj, ext_package) VALUES (9, 'HD csomag', '64.20.99', '101')");
        // Status '1' with a limit of 5000 makes this the active phone whose number and limit are
        // pushed whenever a phone package changes at this location.
        phone = insert(u"INSERT INTO phones (telszam, sub_id, provlocation_id, status, ftlimit) VALUES ('76123456', ?, ?, '1', 5000)",
                       {sub, location});
    }
    rates::RatesContext ratesContext(provisioning::PhoneCarrier& carrier,
                                     provisioning::ConditionalAccess& access) {
        rates::RatesContext c{session, db(), prompter(), clock_, carrier, access, &log(), {}, {}};
        // The callbacks only count, so tests can assert how often a save logged out the clerk or
        // refreshed the tree.
        c.logout = [this] { ++logouts; };
        c.ratesChanged = [this] { ++treeRefreshes; };
        return c;
    }
    // DIJFEL's gate as the window runs it: the refusal shown (and the clerk
    // logged out when told to), or the warnings shown and the opening.
    std::optional<rates::Opening> opened(rates::RatesContext& ctx, bool isNew) {
        const auto opening = rates::openRates(ctx, isNew);
        if (!opening) {
            core::show(prompter(), opening.error().refusal);
            // The logout runs only when the refusal asks for it and a callback is set.
            if (opening.error().logout && ctx.logout) ctx.logout();
            return std::nullopt;
        }
        core::show(prompter(), opening->notices);
        return opening->value;
    }
    rates::RateForm newRate(const QString& product) {
        rates::RateForm f = rates::newRateForm(clock_.today());
        f.locationId = location;
        f.productId = product;
        return f;
    }
    QString rate(const QString& product, const QString& start, const QString& end) {
        return insert(u"INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) VALUES (?, ?, ?, ?, ?)",
                      {location, product, sub, start, end});
    }
    // The event log as "modul|type|msg", oldest first.
    QStringList events() {
        const db::ResultSet r = db().SQL(u"SELECT CONCAT(modul, '|', `type`, '|', msg) FROM system_events ORDER BY id");
        QStringList out;
        // ResultSet rows and columns are indexed from 1 here, so the loop runs through size()
        // inclusive.
        for (qsizetype i = 1; i <= r.size(); ++i) out.append(r.value(i, 1).toString());
        return out;
    }

    QString sub, location, cable, solo, duo, loyalty, digital, phone;
    int logouts = 0;
};

}  // namespace tarvo::test
