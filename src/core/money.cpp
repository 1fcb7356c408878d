/*
 * Money holds an amount in hundredths (filler_). parse reads user or file text into it, and
 * roundedForint and roundToFive divide it through divRoundHalfAway.
 */
#include "core/money.h"

#include "core/rounding.h"

namespace tarvo::core {

namespace {
std::int64_t roundedQuotient(std::int64_t value, std::int64_t divisor) {
    return static_cast<std::int64_t>(divRoundHalfAway(value, divisor));
}
}  // namespace

std::optional<Money> Money::parse(QStringView text) {
    QString t = text.trimmed().toString();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    if (t.isEmpty()) {
        return std::nullopt;
    }
    bool negative = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        i = 1;
    }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i, ++wholeDigits) {
        // Rejects a 17th whole digit, which keeps whole * 100 well inside int64.
        if (wholeDigits > 15) {
            return std::nullopt;
        }
        whole = whole * 10 + t[i].digitValue();
    }
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))) {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i, ++fracDigits) {
            // Only two decimals are kept. The third decides whether to add one hundredth, and
            // later digits are ignored: "12.345" gives 1235 hundredths.
            if (fracDigits < 2) {
                frac = frac * 10 + t[i].digitValue();
            } else if (fracDigits == 2) {
                roundUp = t[i].digitValue() >= 5;
            }
        }
    }
    // Trailing characters, or a lone sign or point, are rejected; "5." is accepted.
    if (i != t.size() || (wholeDigits == 0 && fracDigits == 0)) {
        return std::nullopt;
    }
    // In "1.5" one digit, 5, was read, and it stands for 50 hundredths.
    if (fracDigits == 1) {
        frac *= 10;
    }
    std::int64_t filler = whole * 100 + frac + (roundUp ? 1 : 0);
    return Money(negative ? -filler : filler);
}

std::int64_t Money::roundedForint() const { return roundedQuotient(filler_, 100); }

// Rounds hundredths to a multiple of 500, that is 5 forints: 1249 forints is 124900, divided by
// 500 gives 249.8, rounded to 250, then times 5 is 1250 forints.
Money Money::roundToFive() const { return fromForint(roundedQuotient(filler_, 500) * 5); }

// Sign and magnitude are printed apart, so -5 hundredths gives "-0.05" instead of losing the sign
// in a zero whole part.
QString Money::toSqlText() const {
    const std::int64_t a = filler_ < 0 ? -filler_ : filler_;
    return QStringLiteral("%1%2.%3")
        .arg(filler_ < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace tarvo::core
