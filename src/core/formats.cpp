#include "core/formats.h"

namespace tarvo::core {

QString formatPicture(std::int64_t number, QStringView picture) {
    const bool negative = number < 0;
    // Digits of the magnitude, least significant first.
    QString digits = QString::number(negative ? -(number + 1) + 1ULL : number);
    std::reverse(digits.begin(), digits.end());
    const qsizetype places = picture.count(u'9');
    if (digits.size() + (negative ? 1 : 0) > places) {
        QString out = picture.toString();
        out.replace(u'9', u'*');
        return out;
    }
    QString out(picture.size(), u' ');
    qsizetype next = 0;  // next digit to place
    bool signPlaced = !negative;
    for (qsizetype i = picture.size() - 1; i >= 0; --i) {
        if (picture[i] == u'9') {
            if (next < digits.size()) {
                out[i] = digits[next++];
            } else if (!signPlaced) {
                out[i] = u'-';
                signPlaced = true;
            }
        } else if (next < digits.size()) {
            out[i] = picture[i];
        }
    }
    return out;
}

QString formatAmount(std::int64_t forint) { return formatPicture(forint, kAmountPicture); }

QString formatAmount(Money amount) { return formatAmount(amount.roundedForint()); }

QString dateText(QDate date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

QString sqlDateText(QDate date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString compactDateText(QDate date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QDate parseDate(QStringView text) {
    const QString t = text.trimmed().toString();
    for (const auto* format : {"yyyy.MM.dd", "yyyy-MM-dd", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid()) {
            return d;
        }
    }
    return {};
}

QString dateTimeText(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace tarvo::core
