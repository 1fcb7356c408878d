#pragma once

#include "core/value.h"

#include <QByteArray>
#include <QString>

namespace tarvo::core {

// Program text to the database's UTF-8, blanks trimmed at both ends.
QByteArray UTF8(QStringView text);
// A database value as screen text: text trimmed, no value "", anything else
// (number, date, logical) through the amount picture.
QString HU_WIN(const Value& value);
// A value as plain text: date yyyy.mm.dd, number its digits without blanks,
// text unchanged, logical ".T." / ".F.", no value "".
QString AUTOCONVERT(const Value& value);
// A value as text for the event log: date yyyy.mm.dd, logical "True" /
// "False", number without blanks, no value "Nil", text trimmed.
QString ANY2STR(const Value& value);

}  // namespace tarvo::core
