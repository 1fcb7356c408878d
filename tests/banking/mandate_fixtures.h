#pragma once

#include "core/data_root.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// The bank's mandate files of the tests (tests/data/ugiro), made here byte
// by byte from the mandate layout.
namespace tarvo::test::mandates {

struct Mandate {
    QString operation;   // "U", "T"
    QString subscriber;  // six characters as written
    QString account;
    QString firstDay;  // yyyymmdd or eight zeros
    QString lastDay;
    QString mandateDate;
    QString limit;  // ten characters as written
};
// One "03" record of 150 bytes.
QByteArray mandateLine(const Mandate& m);

struct Fixture {
    QString name;
    QByteArray bytes;
};
QList<Fixture> fixtures();
const Fixture& fixture(const QString& name);
// Copies the committed file into \OTP\EXPORT\; the full path.
QString place(const core::DataRoot& folders, const QString& name);

}  // namespace tarvo::test::mandates
