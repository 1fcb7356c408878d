#pragma once

#include "db/database.h"

#include <QDate>
#include <QString>
#include <optional>

// Subscribers and stored deposits for the Work list's tests.
namespace tarvo::test::bank {

struct Subscriber {
    qint64 id = 0;
    QString name;
    QString town = QStringLiteral("Mohács");
    QString street = QStringLiteral("Kossuth utca");
    QString hazszam = QStringLiteral("12");
    QString epulet, lepcsohaz, ajto, kerulet;
};
// Writes the subscriber with its town and street.
void addSubscriber(db::Database& db, const Subscriber& s);

struct Deposit {
    int bankId = 12;
    QString line;
    QString status = QStringLiteral("new");
    qint64 subId = 0;
    qint64 amount = 0;
    QDate date;
    std::optional<qint64> invoiceId;
};
// The bank label of a source number.
QString bankLabel(int bankId);
// Stores a deposit as the import leaves it; its id.
qint64 addDeposit(db::Database& db, const Deposit& d);

// A payment row on a subscriber's account; its id.
qint64 addPayment(db::Database& db, qint64 subId, const QDate& date, qint64 forint,
                  const QString& storno = QStringLiteral(" "),
                  const QString& table = QStringLiteral("invoices"));

// One column of a deposit as text.
QString depositField(db::Database& db, qint64 id, const QString& column);

}  // namespace tarvo::test::bank
