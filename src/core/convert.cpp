/*
 * Turns database values into text for three uses: HU_WIN for the screen, AUTOCONVERT for plain
 * text and ANY2STR for the event log. Each switches on the value's kind, and AUTOCONVERT and
 * ANY2STR share plainNumber for numbers. UTF8 trims program text and encodes it for the database.
 */
#include "core/convert.h"

#include "core/formats.h"

namespace tarvo::core {

QByteArray UTF8(QStringView text) { return text.trimmed().toUtf8(); }

namespace {
// Reals go through QString::number with format 'f' and precision -1, the shortest digits that read
// back as the same double, so 2.5 gives "2.5"; integers and decimals use the value's own toString.
QString plainNumber(const Value& value) {
    return value.kind() == Value::Kind::Real ? QString::number(value.toDouble(), 'f', -1).remove(u' ')
                                             : value.toString();
}
}  // namespace

QString HU_WIN(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Null: return {};
        case Value::Kind::Text: return value.toString().trimmed();
        case Value::Kind::Date: return dateText(value.toDate());
        case Value::Kind::Logical: return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
        case Value::Kind::Integer: return formatAmount(value.toInt());
        case Value::Kind::Decimal:
        // Both kinds pass through toDecimal().rounded() before the amount picture, so a real and a
        // decimal of equal value print alike.
        case Value::Kind::Real: return formatAmount(value.toDecimal().rounded());
    }
    // Reached only for a kind the switch does not name, giving empty text.
    return {};
}

QString AUTOCONVERT(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Date: return dateText(value.toDate());
        case Value::Kind::Integer:
        case Value::Kind::Decimal:
        case Value::Kind::Real: return plainNumber(value);
        case Value::Kind::Text: return value.toString();
        case Value::Kind::Logical: return value.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
        case Value::Kind::Null: return {};
    }
    return {};
}

QString ANY2STR(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Date: return dateText(value.toDate());
        case Value::Kind::Logical: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case Value::Kind::Integer:
        case Value::Kind::Decimal:
        case Value::Kind::Real: return plainNumber(value);
        case Value::Kind::Null: return QStringLiteral("Nil");
        case Value::Kind::Text: return value.toString().trimmed();
    }
    return {};
}

}  // namespace tarvo::core
