#pragma once

#include "core/clock.h"
#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace tarvo::core {

// The display picture of money amounts.
inline constexpr auto kAmountPicture = u"999 999 999";

// A whole number in a digit picture ('9' a digit place, anything else a
// separator shown only between digits): right-aligned, a minus sign just
// before the first digit, every digit place '*' when the number does not fit.
QString formatPicture(std::int64_t number, QStringView picture);
// "999 999 999" of a whole forint amount: 1234 gives "      1 234".
QString formatAmount(std::int64_t forint);
QString formatAmount(Money amount);

// yyyy.mm.dd; the empty date gives "".
QString dateText(QDate date);
// yyyy-mm-dd; the empty date gives "".
QString sqlDateText(QDate date);
// yyyymmdd (bank files); the empty date gives "".
QString compactDateText(QDate date);
// Accepts yyyy.mm.dd, yyyy-mm-dd and yyyymmdd; anything else is the empty date.
QDate parseDate(QStringView text);
// yyyy-mm-dd hh:mm:ss
QString dateTimeText(const QDateTime& when);
// The current local date and time as yyyy-mm-dd hh:mm:ss.
inline QString DATETIME(const Clock& clock) { return dateTimeText(clock.now()); }

}  // namespace tarvo::core
