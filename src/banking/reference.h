#pragma once

#include <QString>

namespace tarvo::banking {

// The payment reference a subscriber may quote: "IDS", a check digit and the
// six-digit subscriber number. With the digits d1..d6 and
// s = d1 + 7·d2 + d3 + 7·d4 + d5 + 7·d6 the check digit is (10 − s mod 10) mod 10.
QString ENCODEBANKDEPOSITID(qint64 subscriberId);
// The subscriber number without leading zeros; "error" for a text that is
// not 10 characters, does not begin with "IDS" or fails the check; empty
// when all six digits are zero.
QString DECODEBANKDEPOSITID(const QString& reference);

// The reference found in a line: the first "IDS" of the trimmed line (case
// counts) and the digits among the 8 characters after it, decoded. Empty
// when the line holds no "IDS".
QString GETIDSFROMCSVRECORD(const QString& line);

// The "ID" and six digits rule on the trimmed, upper-cased line; the
// subscriber number without leading zeros, empty when there is none. The
// candidate text the number came from goes to matched.
QString GETIDFROMCSVRECORD(const QString& line, QString* matched = nullptr);

}  // namespace tarvo::banking
