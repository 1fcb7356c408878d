#pragma once

#include "core/money.h"
#include "core/subscriber_id.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <variant>

namespace tarvo::core {

class Quantity;

// An exact decimal as the database sends it: units × 10^-scale.
struct Decimal {
    std::int64_t units = 0;
    int scale = 0;

    static std::optional<Decimal> parse(QStringView text);
    // Two decimals, half away from zero.
    Money toMoney() const;
    // Whole number, half away from zero.
    std::int64_t rounded() const;
    QString toString() const;
    bool operator==(const Decimal& o) const;
};

// One typed value: what a query returns and what a statement binds.
// An empty (invalid) date is a date, not a null; it binds as NULL.
class Value {
public:
    enum class Kind { Null, Integer, Decimal, Real, Date, Text, Logical };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(long v) : v_(std::int64_t{v}) {}
    Value(long long v) : v_(std::int64_t{v}) {}
    Value(unsigned v) : v_(std::int64_t{v}) {}
    Value(unsigned long v) : v_(static_cast<std::int64_t>(v)) {}
    Value(unsigned long long v) : v_(static_cast<std::int64_t>(v)) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(Decimal v) : v_(v) {}
    Value(Money m) : v_(Decimal{m.filler(), 2}) {}
    Value(const Quantity& q);
    // A subscriber binds as its number; none as NULL.
    Value(SubscriberId id)
        : v_(id.isValid() ? Storage(static_cast<std::int64_t>(id.value())) : Storage()) {}
    Value(QDate d) : v_(d) {}
    Value(QString s) : v_(std::move(s)) {}
    Value(const char* s) : v_(QString::fromUtf8(s)) {}
    Value(QStringView s) : v_(s.toString()) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const {
        return kind() == Kind::Integer || kind() == Kind::Decimal || kind() == Kind::Real;
    }

    // Conversions never fail: a value of another kind gives its natural
    // reading (a numeric text its number, anything else 0 / empty).
    std::int64_t toInt() const;
    double toDouble() const;
    Money toMoney() const;
    // Three decimals, half away from zero.
    Quantity toQuantity() const;
    Decimal toDecimal() const;
    QDate toDate() const;
    bool toBool() const;
    // Text as stored; numbers and dates in their plain SQL form.
    QString toString() const;

    bool operator==(const Value& o) const = default;

private:
    using Storage = std::variant<std::monostate, std::int64_t, Decimal, double, QDate, QString, bool>;
    Storage v_;
};

}  // namespace tarvo::core
