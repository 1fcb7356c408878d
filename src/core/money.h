#pragma once

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace tarvo::core {

// A forint amount in whole fillér (1/100 forint). Never a double.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromFiller(std::int64_t filler) { return Money(filler); }
    static constexpr Money fromForint(std::int64_t forint) { return Money(forint * 100); }
    // "1234", "-12.5", "1 234,50": blanks are group separators, '.' or ','
    // the decimal mark. More than two decimals round half away from zero.
    static std::optional<Money> parse(QStringView text);

    constexpr std::int64_t filler() const { return filler_; }
    // Whole forints, half away from zero.
    std::int64_t roundedForint() const;
    Money roundToForint() const { return fromForint(roundedForint()); }
    // Cash at the counter: to the nearest 5 forints, half away from zero.
    Money roundToFive() const;

    // "1234.50", "-3.00": the form the database takes.
    QString toSqlText() const;

    constexpr Money operator+(Money o) const { return Money(filler_ + o.filler_); }
    constexpr Money operator-(Money o) const { return Money(filler_ - o.filler_); }
    constexpr Money operator-() const { return Money(-filler_); }
    Money& operator+=(Money o) { filler_ += o.filler_; return *this; }
    Money& operator-=(Money o) { filler_ -= o.filler_; return *this; }
    constexpr Money times(std::int64_t n) const { return Money(filler_ * n); }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t filler) : filler_(filler) {}
    std::int64_t filler_ = 0;
};

// KEREKIT5FORINTRA: to the nearest multiple of 5 forints, half away from
// zero (negative amounts too).
inline Money KEREKIT5FORINTRA(Money amount) { return amount.roundToFive(); }

}  // namespace tarvo::core
