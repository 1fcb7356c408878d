#pragma once

#include "core/money.h"
#include "core/rounding.h"
#include "core/value.h"

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace tarvo::core {

// An exact quantity with three decimals, as the quantity columns store it:
// call minutes come in fractions, batch lines are count × months.
class Quantity {
public:
    static constexpr std::int64_t kScale = 1000;

    constexpr Quantity() = default;
    static constexpr Quantity whole(std::int64_t n) { return Quantity(n * kScale); }
    static constexpr Quantity fromMilli(std::int64_t milli) { return Quantity(milli); }
    // More than three decimals round half away from zero.
    static Quantity fromDecimal(const Decimal& d);
    // "2", "-1.5", "0,333"; blanks are group separators.
    static std::optional<Quantity> parse(QStringView text);

    constexpr std::int64_t milli() const { return milli_; }
    constexpr bool isWhole() const { return milli_ % kScale == 0; }
    // Whole part, towards zero.
    constexpr std::int64_t truncated() const { return milli_ / kScale; }
    // To two decimals, half away from zero (the audit file's quantity).
    Decimal toHundredths() const;
    // The stored form, three decimals: "2.000".
    Decimal toDecimal() const { return Decimal{milli_, 3}; }
    // Shortest plain text: "2", "1.5", "-0.333".
    QString toString() const;

    constexpr Quantity operator+(Quantity o) const { return Quantity(milli_ + o.milli_); }
    constexpr Quantity operator-(Quantity o) const { return Quantity(milli_ - o.milli_); }
    constexpr Quantity operator-() const { return Quantity(-milli_); }
    Quantity& operator+=(Quantity o) { milli_ += o.milli_; return *this; }
    constexpr Quantity times(std::int64_t n) const { return Quantity(milli_ * n); }
    constexpr auto operator<=>(const Quantity&) const = default;

private:
    constexpr explicit Quantity(std::int64_t milli) : milli_(milli) {}
    std::int64_t milli_ = 0;
};

// Quantity × price, to the fillér, half away from zero.
Money operator*(Quantity q, Money price);
inline Money operator*(Money price, Quantity q) { return q * price; }

}  // namespace tarvo::core
