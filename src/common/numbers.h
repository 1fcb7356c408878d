#pragma once

#include "core/subscriber_id.h"

#include "core/money.h"
#include "core/value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace tarvo::common {

// NTRIM: a whole number's digits without blanks.
QString NTRIM(qint64 number);

// BRUTTO, NETTO: net to gross and back at a VAT percent, to the fillér,
// half away from zero (computed exactly, so 15.50 at 27% is 19.69).
core::Money BRUTTO(core::Money net, int vatPercent);
core::Money NETTO(core::Money gross, int vatPercent);

// SUMT: the sum of a list's elements from position from to position to
// (1-based, both inclusive; to 0 means the end).
core::Money SUMT(const QList<core::Money>& list, int from = 1, int to = 0);
// The same over one column of a list of rows, plus a second column when
// given (1-based columns; secondColumn 0 means none).
core::Money SUMT(const QList<QList<core::Value>>& rows, int column, int secondColumn = 0,
                 int from = 1, int to = 0);

// NUMERIKUS: every character a digit; the empty text counts as numeric.
bool NUMERIKUS(const QString& text);

// LUHN: the digit text followed by its Luhn check digit.
QString LUHN(const QString& digits);
// CHECKLUHN: true when the last digit is the check digit of the rest.
bool CHECKLUHN(const QString& digits);
// GETNUMFROMLUHN: the text without its last digit, with the check digit
// computed again.
QString GETNUMFROMLUHN(const QString& digits);
// SUBID2LUHN: the payer identifier, "1", the id zero-padded to six digits
// and the check digit of those seven: 123 gives "10001236".
QString SUBID2LUHN(core::SubscriberId subscriberId);

// FTKI: a whole forint amount in Hungarian words as printed on invoices
// ("tizenkettőezer-háromszáznegyvenöt"); billions are not read.
QString FTKI(qint64 amount);
// FTKICSEKK: the same split for the postal payment form: millions and
// thousands upper-cased, units upper-cased, and an empty third line.
std::array<QString, 3> FTKICSEKK(qint64 amount);

}  // namespace tarvo::common
