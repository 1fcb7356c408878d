#pragma once

#include "banking/discovery.h"
#include "core/data_root.h"
#include "db/database.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The small bank files of the tests (tests/data/bank), each made by the
// record builder, and where a bank drops it.
namespace tarvo::test::bank {

struct Fixture {
    QString name;
    core::Folder folder;
    QByteArray bytes;
};

QList<Fixture> fixtures();
const Fixture& fixture(const QString& name);
// The data line of a fixture as stored (1-based line number, header = 1).
QString storedLineOf(const QString& name, int line);

// Copies the committed fixture file into its folder under the data root;
// the full path.
QString place(const core::DataRoot& folders, const QString& name);

// The operator's accounts the fixtures' headers carry, as system
// parameters.
void storeAccounts(db::Database& db);
banking::BankAccounts accounts();

}  // namespace tarvo::test::bank
