/*
 * Gives text forms of numbers and dates. formatPicture fills a digit picture from the right. The
 * date functions print or parse the yyyy.MM.dd, yyyy-MM-dd and yyyyMMdd forms, and an invalid date
 * gives empty text.
 */
#include "core/formats.h"

namespace tarvo::core {

QString formatPicture(std::int64_t number, QStringView picture) {
    const bool negative = number < 0;
    // Digits of the magnitude, least significant first.
    QString digits = QString::number(negative ? -(number + 1) + 1ULL : number);
    std::reverse(digits.begin(), digits.end());
    const qsizetype places = picture.count(u'9');
    // The minus sign takes a digit place too: -1234567890 needs 11 of the 9 places in "999 999
    // 999", so every '9' becomes '*'.
    if (digits.size() + (negative ? 1 : 0) > places) {
        QString out = picture.toString();
        out.replace(u'9', u'*');
        return out;
    }
    QString out(picture.size(), u' ');
    qsizetype next = 0;  // next digit to place
    bool signPlaced = !negative;
    // Walking from the right, digit places take the next digit and the first spare one takes the
    // minus. A separator is copied only while digits remain for its left, so 1234 gives "      1
    // 234".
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
    const QStringView t = text.trimmed();
    // Reads n digits starting at from; a short string or a non-digit gives false and leaves *out
    // untouched.
    auto digits = [&t](qsizetype from, qsizetype n, int* out) {
        int v = 0;
        for (qsizetype i = from; i < from + n; ++i) {
            if (i >= t.size() || !t[i].isDigit()) {
                return false;
            }
            v = v * 10 + t[i].digitValue();
        }
        *out = v;
        return true;
    };
    int y = 0, m = 0, d = 0;
    // The separator at index 4 must be '.' or '-', and the one at index 7 must match it, so mixed
    // forms such as yyyy.mm-dd fail.
    if (t.size() == 10 && (t[4] == u'.' || t[4] == u'-') && t[7] == t[4]) {
        if (digits(0, 4, &y) && digits(5, 2, &m) && digits(8, 2, &d)) {
            // An impossible date such as month 13 yields an invalid QDate, which counts as the
            // empty date.
            return QDate(y, m, d);
        }
    } else if (t.size() == 8 && digits(0, 4, &y) && digits(4, 2, &m) && digits(6, 2, &d)) {
        return QDate(y, m, d);
    }
    return {};
}

QString dateTimeText(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace tarvo::core
