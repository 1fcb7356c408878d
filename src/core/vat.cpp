/*
 * Splits gross prices into net and VAT content in fillér. Every product is held in 128 bits and
 * every division rounds half away from zero. The line functions round each line on its own.
 * ExactTotals instead sums quantity × gross unit price per VAT rate, in thousandths of a fillér,
 * and rounds only when a total is read, with the net kept as one reduced fraction across rates.
 */
#include "core/vat.h"

namespace tarvo::core::vat {

namespace {
// Greatest common divisor of the absolute values; it is 1 when both are zero, so callers can
// divide by it.
WideInt gcd128(WideInt a, WideInt b) {
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        const WideInt t = a % b;
        a = b;
        b = t;
    }
    return a == 0 ? 1 : a;
}
}  // namespace

Money netUnitPrice(Money grossUnit, int vatPercent) {
    // A rate of −100 would divide by zero, so it gives zero.
    if (100 + vatPercent == 0) {
        return {};
    }
    // Net = gross × 100 / (100 + rate): 1270 fillér at 27 % gives 127000 / 127 = 1000 fillér.
    return Money::fromFiller(
        static_cast<std::int64_t>(divRoundHalfAway(static_cast<WideInt>(grossUnit.filler()) * 100,
                                           100 + vatPercent)));
}

Money grossUnitPrice(Money netUnit, int vatPercent) {
    return Money::fromFiller(static_cast<std::int64_t>(
        divRoundHalfAway(static_cast<WideInt>(netUnit.filler()) * (100 + vatPercent), 100)));
}

LineAmounts lineAmounts(Quantity quantity, Money grossUnit, int vatPercent) {
    LineAmounts a;
    a.netUnit = netUnitPrice(grossUnit, vatPercent);
    // Net comes from the rounded net unit price and gross from the given one; VAT is their
    // difference, so net plus VAT equals gross.
    a.net = quantity * a.netUnit;
    a.gross = quantity * grossUnit;
    a.vat = a.gross - a.net;
    return a;
}

// One division gives whole forints: 12700 fillér at 27 % is 1270000 / 12700 = 100 forints.
Money reportNet(Money grossSum, int vatPercent) {
    if (100 + vatPercent == 0) {
        return {};
    }
    // fillér × 100 / (100 + VAT) gives fillér; whole forints are that / 100.
    return Money::fromForint(static_cast<std::int64_t>(
        divRoundHalfAway(static_cast<WideInt>(grossSum.filler()) * 100, (100 + vatPercent) * 100)));
}

void ExactTotals::add(Quantity quantity, Money grossUnit, int vatPercent) {
    // The product is in thousandths of a fillér and stays unrounded.
    const WideInt product = static_cast<WideInt>(quantity.milli()) * grossUnit.filler();
    grossMilliFiller_ += product;
    // A rate already seen adds to its sum and a new rate gets an entry, so each rate appears once,
    // in first-seen order.
    for (auto& [rate, sum] : perRate_) {
        if (rate == vatPercent) {
            sum += product;
            return;
        }
    }
    perRate_.append({vatPercent, product});
}

Money ExactTotals::gross() const {
    // Gross is rounded once from the exact sum: three lines of 0.333 × 100 fillér total 99900
    // thousandths, which gives 100 fillér.
    return Money::fromFiller(static_cast<std::int64_t>(divRoundHalfAway(grossMilliFiller_, Quantity::kScale)));
}

std::pair<WideInt, WideInt> ExactTotals::exactNet() const {
    // Σ sum × 100 / (1000 × (100 + rate)), kept as one reduced fraction.
    WideInt num = 0, den = 1;
    for (const auto& [rate, sum] : perRate_) {
        // A rate of −100 is left out of the net.
        if (100 + rate == 0) {
            continue;
        }
        // This rate's net is n / d fillér; adding it over the common denominator den / g × d and
        // then reducing keeps both numbers small.
        const WideInt n = sum * 100;
        const WideInt d = static_cast<WideInt>(Quantity::kScale) * (100 + rate);
        const WideInt g = gcd128(den, d);
        num = num * (d / g) + n * (den / g);
        den = den / g * d;
        const WideInt r = gcd128(num, den);
        num /= r;
        den /= r;
    }
    return {num, den};
}

Money ExactTotals::net() const {
    const auto [num, den] = exactNet();
    return Money::fromFiller(static_cast<std::int64_t>(divRoundHalfAway(num, den)));
}

std::pair<WideInt, WideInt> ExactTotals::exactVat() const {
    // gross(exact) − net(exact) in fillér, as one fraction.
    const auto [num, den] = exactNet();
    const WideInt grossDen = Quantity::kScale;
    const WideInt g = gcd128(den, grossDen);
    // Gross is grossMilliFiller_ / 1000; both fractions go over one denominator, so the VAT
    // content is exact before any rounding.
    return {grossMilliFiller_ * (den / g) - num * (grossDen / g), den / g * grossDen};
}

Money ExactTotals::vatContent() const {
    const auto [num, den] = exactVat();
    return Money::fromFiller(static_cast<std::int64_t>(divRoundHalfAway(num, den)));
}

std::int64_t ExactTotals::vatContentForintsTruncated() const {
    const auto [num, den] = exactVat();
    // Multiplying den by 100 turns the fillér fraction into forints, and integer division drops
    // the rest toward zero, so 199.9 fillér gives 1 forint.
    return static_cast<std::int64_t>(num / (den * 100));
}

std::strong_ordering ExactTotals::compareVatContent(Money limit) const {
    const auto [num, den] = exactVat();  // den > 0
    // Cross-multiplying compares num / den with the limit without rounding either side.
    const WideInt bound = static_cast<WideInt>(limit.filler()) * den;
    return num < bound ? std::strong_ordering::less
                       : (num > bound ? std::strong_ordering::greater : std::strong_ordering::equal);
}

Money cashAmount(Money amount) { return amount.roundToFive(); }

std::int64_t cashRoundingForints(Money amount) {
    // Positive when the cash amount rounds up (1233 Ft to 1235 Ft gives 2) and negative when it
    // rounds down; the division drops any fillér part toward zero.
    return (amount.roundToFive() - amount).filler() / 100;
}

}  // namespace tarvo::core::vat
