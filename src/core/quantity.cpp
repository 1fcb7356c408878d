/*
 * Converts decimals and text to whole thousandths and back, and prices a quantity, rounding half
 * away from zero through 128-bit arithmetic.
 */
#include "core/quantity.h"

namespace tarvo::core {

Quantity Quantity::fromDecimal(const Decimal& d) {
    WideInt units = d.units;
    // At three decimals or fewer the units scale up exactly: 1.5 (units 15, scale 1) becomes 1500.
    if (d.scale <= 3) {
        for (int i = d.scale; i < 3; ++i) {
            units *= 10;
        }
        return Quantity(static_cast<std::int64_t>(units));
    }
    WideInt divisor = 1;
    // Beyond three decimals the divisor is 10^(scale − 3): 0.3335 (3335, scale 4) over 10 rounds
    // to 334.
    for (int i = 3; i < d.scale; ++i) {
        divisor *= 10;
    }
    return Quantity(static_cast<std::int64_t>(divRoundHalfAway(units, divisor)));
}

std::optional<Quantity> Quantity::parse(QStringView text) {
    QString t = text.trimmed().toString();
    // Plain and no-break blanks are removed and a comma becomes a point, so "1 234,5" reaches
    // Decimal::parse as "1234.5".
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    t.replace(u',', u'.');
    const auto d = Decimal::parse(t);
    if (!d) {
        return std::nullopt;
    }
    return fromDecimal(*d);
}

Decimal Quantity::toHundredths() const {
    return Decimal{static_cast<std::int64_t>(divRoundHalfAway(milli_, 10)), 2};
}

QString Quantity::toString() const {
    const std::int64_t a = milli_ < 0 ? -milli_ : milli_;
    QString out = QString::number(a / kScale);
    std::int64_t frac = a % kScale;
    if (frac != 0) {
        QString digits = QStringLiteral("%1").arg(frac, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0')) {
            digits.chop(1);
        }
        out += u'.' + digits;
    }
    return milli_ < 0 ? u'-' + out : out;
}

Money operator*(Quantity q, Money price) {
    // The product is in thousandths of a fillér: 1.5 × 10001 fillér is 1500 × 10001 = 15001500,
    // which over 1000 rounds to 15002 fillér.
    const WideInt exact = static_cast<WideInt>(q.milli()) * price.filler();
    return Money::fromFiller(static_cast<std::int64_t>(divRoundHalfAway(exact, Quantity::kScale)));
}

}  // namespace tarvo::core
