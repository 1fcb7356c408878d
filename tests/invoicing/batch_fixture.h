#pragma once

#include "fixture.h"
#include "invoicing/batch_run.h"

namespace tarvo::test {

namespace batch = invoicing::batch;

// The invoicing fixture grown to three towns and two cycles:
// - Kecskemét (1): Kovács (1, Posta) and Nagy (2, Kihordo), monthly.
// - Ágasegyháza (2): one monthly subscriber per delivery mode (ids 3..11
//   in the order Dijbeszedo ... SargaCsekk) and one of an unknown mode
//   (12, "Fax"), each with one location and one KTV rate; 13 bills by hand
//   ("Kézi"); 14, 15, 16, 17 are of status M, S, L and U; 18 is active
//   without any rate.
// - Budapest (3): 19 is active with nothing but a promotion product.
class BatchFixture : public InvoicingFixture {
protected:
    void SetUp() override {
        InvoicingFixture::SetUp();
        exec(
            u"INSERT INTO cities (id, name, irsz) VALUES (2, 'Ágasegyháza', '6076'), (3, "
            u"'Budapest', '1011')");
        const QStringList modes{QStringLiteral("Dijbeszedo"), QStringLiteral("Kihordo"),
                                QStringLiteral("Posta"),      QStringLiteral("Email"),
                                QStringLiteral("Egyeb"),      QStringLiteral("Reszletes"),
                                QStringLiteral("Plusz1"),     QStringLiteral("Plusz2"),
                                QStringLiteral("SargaCsekk"), QStringLiteral("Fax")};
        for (int i = 0; i < modes.size(); ++i) {
            subscriber(3 + i, 2, modes.at(i));
        }
        subscriber(13, 2, QStringLiteral("Posta"), QStringLiteral("A"), QStringLiteral("Kézi"));
        subscriber(14, 2, QStringLiteral("Posta"), QStringLiteral("M"));
        subscriber(15, 2, QStringLiteral("Posta"), QStringLiteral("S"));
        subscriber(16, 2, QStringLiteral("Posta"), QStringLiteral("L"));
        subscriber(17, 2, QStringLiteral("Posta"), QStringLiteral("U"));
        subscriber(18, 2, QStringLiteral("Posta"), QStringLiteral("A"), QStringLiteral("Havi"),
                   false);
        subscriber(19, 3, QStringLiteral("Email"), QStringLiteral("A"), QStringLiteral("Havi"),
                   false);
        rate(190, 8);
        rate(10, 1);
        rate(20, 2);
        worker.user = QStringLiteral("kata");
        worker.companyBankAccount = QStringLiteral("11732002-20345678");
        worker.now = QDateTime(today, QTime(9, 30));
        period = batch::Period{today.year(), today.month(), QStringLiteral("Havi")};
        settings.fulfilment = today;
        settings.issue = today;
        settings.due = today.addDays(8);
        settings.remark = batch::monthName(today.month());
    }

    // A subscriber with one location (id × 10) and, unless told, a KTV rate
    // there (3000 Ft with 27 % VAT).
    void subscriber(int id, int city, const QString& delivery,
                    const QString& status = QStringLiteral("A"),
                    const QString& cycle = QStringLiteral("Havi"), bool withRate = true) {
        exec(
            u"INSERT INTO subs (id, name, city_id, street_id, hazszam, hsz, fizmod, "
            u"szla_kezbesites, aktiv, "
            u"billing_cycle) VALUES (?, ?, ?, 1, '1', '1', 'CSEKK', ?, ?, ?)",
            {id, QStringLiteral("Előfizető ") + QString::number(id), city, delivery, status,
             cycle});
        exec(
            u"INSERT INTO provlocations (id, sub_id, city_id, street_id, hsz) VALUES (?, ?, ?, 1, "
            u"'1')",
            {id * 10, id, city});
        if (withRate) {
            rate(id * 10, 1);
        }
    }

    core::Result<batch::RunCounts> run(core::Progress& progress) {
        return batch::DO_CREATEINVOICES(db(), worker, period, settings, progress);
    }
    core::Result<batch::RunCounts> run() {
        core::NoProgress none;
        return run(none);
    }
    // Queues a town of the source list by id.
    void queue(qint64 cityId) {
        const auto towns = batch::GRID_FILL_CITIESSRC(db(), period, {}, today);
        ASSERT_TRUE(towns) << towns.error().message.toStdString();
        for (const batch::SourceTown& t : *towns) {
            if (t.cityId == cityId) {
                const auto id = batch::ONDBLCLICK_CITIESSRCGRID(db(), worker, period, t);
                ASSERT_TRUE(id) << id.error().message.toStdString();
                return;
            }
        }
        FAIL() << "town not listed: " << cityId;
    }

    batch::Worker worker;
    batch::Period period;
    batch::RunSettings settings;
};

}  // namespace tarvo::test
