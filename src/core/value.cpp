/*
 * Implements the exact decimal and the typed value's conversions. Decimal::parse reads plain
 * signed text into units and a scale. rescale moves units between scales, multiplying exactly
 * upward and rounding half away from zero downward, and it backs the money, whole-number and
 * equality conversions. Each Value reader switches on the variant's kind, so every kind gets its
 * own reading and kinds without one fall to zero or empty.
 */
#include "core/value.h"

#include "core/formats.h"
#include "core/quantity.h"

#include <cmath>

namespace tarvo::core {

namespace {
// Powers of ten from 10^0 to 10^18, indexed by scales and scale differences; parse keeps a scale
// at 18 or below because it takes no more than 18 digits.
constexpr std::int64_t kPow10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000};

std::int64_t rescale(std::int64_t units, int from, int to) {
    if (from == to) {
        return units;
    }
    if (from < to) {
        return units * kPow10[to - from];
    }
    const std::int64_t d = kPow10[from - to];
    const std::int64_t q = units / d;
    const std::int64_t r = units % d;
    if (2 * (r < 0 ? -r : r) >= d) {
        return q + (units < 0 ? -1 : 1);
    }
    return q;
}
}  // namespace

std::optional<Decimal> Decimal::parse(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool negative = false;
    qsizetype i = 0;
    // One leading sign is allowed; a second sign, a comma, an inner blank or a letter fails the
    // digit test below.
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        i = 1;
    }
    std::int64_t units = 0;
    int digits = 0;
    int scale = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only the first point is the decimal mark; a later one is not a digit and fails.
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (!c.isDigit()) {
            return std::nullopt;
        }
        // Every digit counts, leading zeros too, so units stay below 10^18 and within the 64-bit
        // range.
        if (++digits > 18) {
            return std::nullopt;
        }
        units = units * 10 + c.digitValue();
        // Scale counts the digits after the point: "12.50" keeps units 1250 at scale 2, and "5."
        // gives 5 at scale 0.
        if (point) {
            ++scale;
        }
    }
    // A bare sign or point has no digits and fails.
    if (digits == 0) {
        return std::nullopt;
    }
    return Decimal{negative ? -units : units, scale};
}

// To fillér: 1.235 at scale 3 rounds to 124 fillér, and a whole 5 becomes 500.
Money Decimal::toMoney() const { return Money::fromFiller(rescale(units, scale, 2)); }

std::int64_t Decimal::rounded() const { return rescale(units, scale, 0); }

// The fraction is zero-padded to the full scale, so 1250 at scale 2 prints "12.50" and −5 at scale
// 3 prints "-0.005".
QString Decimal::toString() const {
    if (scale == 0) {
        return QString::number(units);
    }
    const std::int64_t a = units < 0 ? -units : units;
    return QStringLiteral("%1%2.%3")
        .arg(units < 0 ? QStringLiteral("-") : QString())
        .arg(a / kPow10[scale])
        .arg(a % kPow10[scale], scale, 10, QLatin1Char('0'));
}

// Equal by value, not by form: both go to the larger scale, so 1.5 (15, scale 1) equals 1.50 (150,
// scale 2).
bool Decimal::operator==(const Decimal& o) const {
    const int s = std::max(scale, o.scale);
    return rescale(units, scale, s) == rescale(o.units, o.scale, s);
}

// Decimals and numeric texts round half away from zero, and reals round through llround;
// unparsable text, null and dates give 0.
std::int64_t Value::toInt() const {
    switch (kind()) {
        case Kind::Integer: return std::get<std::int64_t>(v_);
        case Kind::Decimal: return std::get<Decimal>(v_).rounded();
        case Kind::Real: return std::llround(std::get<double>(v_));
        case Kind::Logical: return std::get<bool>(v_) ? 1 : 0;
        case Kind::Text: {
            const auto d = Decimal::parse(std::get<QString>(v_));
            return d ? d->rounded() : 0;
        }
        default: return 0;
    }
}

// Stored as a three-decimal Decimal, so a whole 2 binds as 2.000.
Value::Value(const Quantity& q) : v_(q.toDecimal()) {}

Quantity Value::toQuantity() const {
    if (kind() == Kind::Real) {
        // Never reached from DECIMAL columns; a REAL is rounded to 3 decimals.
        return Quantity::fromMilli(std::llround(std::get<double>(v_) * Quantity::kScale));
    }
    // Other kinds go through toDecimal, so the text "1.2345" rounds to 1.235 and unparsable text
    // gives zero.
    return Quantity::fromDecimal(toDecimal());
}

double Value::toDouble() const {
    switch (kind()) {
        case Kind::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
        // Only for REAL columns and measurements; money and quantities read
        // toMoney and toQuantity, which stay exact.
        case Kind::Decimal: {
            const Decimal& d = std::get<Decimal>(v_);
            // The units are divided by 10^scale: 1250 at scale 2 gives 12.5.
            return static_cast<double>(d.units) / static_cast<double>(kPow10[d.scale]);
        }
        case Kind::Real: return std::get<double>(v_);
        case Kind::Logical: return std::get<bool>(v_) ? 1 : 0;
        case Kind::Text: return std::get<QString>(v_).trimmed().toDouble();
        default: return 0;
    }
}

Decimal Value::toDecimal() const {
    switch (kind()) {
        case Kind::Integer: return Decimal{std::get<std::int64_t>(v_), 0};
        case Kind::Decimal: return std::get<Decimal>(v_);
        // A real keeps four decimals, rounded by llround: 2.5 becomes units 25000 at scale 4.
        case Kind::Real: return Decimal{std::llround(std::get<double>(v_) * 10000), 4};
        case Kind::Logical: return Decimal{std::get<bool>(v_) ? 1 : 0, 0};
        // Unparsable text gives the zero Decimal at scale 0.
        case Kind::Text: return Decimal::parse(std::get<QString>(v_)).value_or(Decimal{});
        default: return Decimal{};
    }
}

Money Value::toMoney() const { return toDecimal().toMoney(); }

QDate Value::toDate() const {
    switch (kind()) {
        case Kind::Date: return std::get<QDate>(v_);
        // Only the first ten characters after trimming are parsed, so any time part of a timestamp
        // text is dropped.
        case Kind::Text: return parseDate(QStringView(std::get<QString>(v_)).trimmed().left(10));
        default: return {};
    }
}

bool Value::toBool() const {
    switch (kind()) {
        case Kind::Logical: return std::get<bool>(v_);
        case Kind::Text: {
            // I, 1, T, Y and TRUE, in any letter case, are true; anything else, "0" and blank text
            // included, is false.
            const QString t = std::get<QString>(v_).trimmed().toUpper();
            return t == u"I" || t == u"1" || t == u"T" || t == u"Y" || t == u"TRUE";
        }
        case Kind::Null:
        case Kind::Date: return false;
        // Numbers go through toInt, so a decimal 0.4 rounds to 0 and is false while 0.5 is true.
        default: return toInt() != 0;
    }
}

QString Value::toString() const {
    switch (kind()) {
        case Kind::Null: return {};
        case Kind::Integer: return QString::number(std::get<std::int64_t>(v_));
        case Kind::Decimal: return std::get<Decimal>(v_).toString();
        // Seventeen significant digits are enough to read the same double back.
        case Kind::Real: return QString::number(std::get<double>(v_), 'g', 17);
        case Kind::Date: {
            const QDate d = std::get<QDate>(v_);
            // An invalid date gives empty text, as null does.
            return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        }
        case Kind::Text: return std::get<QString>(v_);
        case Kind::Logical: return std::get<bool>(v_) ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

}  // namespace tarvo::core
