#pragma once

#include <QString>
#include <QStringView>
#include <compare>

namespace tarvo::core {

// A subscriber's id (subs.id); none is 0. A number converts to it; text
// from a grid cell or a form becomes one only through fromText, when it is a
// plain positive number.
class SubscriberId {
public:
    constexpr SubscriberId() = default;
    constexpr SubscriberId(qint64 id) : id_(id > 0 ? id : 0) {}
    static SubscriberId fromText(QStringView text) {
        const QStringView t = text.trimmed();
        if (t.isEmpty() || t.size() > 18) {
            return {};
        }
        for (const QChar c : t) {
            if (!c.isDigit()) {
                return {};
            }
        }
        return SubscriberId(t.toLongLong());
    }

    constexpr bool isValid() const { return id_ > 0; }
    constexpr explicit operator bool() const { return isValid(); }
    constexpr qint64 value() const { return id_; }
    // The id as text; empty for none.
    QString toString() const { return isValid() ? QString::number(id_) : QString(); }
    // Zero-padded to six digits, as folder names and printed codes show it.
    QString padded() const { return QStringLiteral("%1").arg(id_, 6, 10, QLatin1Char('0')); }

    constexpr auto operator<=>(const SubscriberId&) const = default;

private:
    qint64 id_ = 0;
};

}  // namespace tarvo::core
