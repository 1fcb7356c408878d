/*
 * Builds and reads payment references made of "IDS", a check digit and a six-digit subscriber
 * number, and pulls subscriber numbers out of bank statement lines. Encoding and decoding share
 * one weighted digit sum. One line scanner decodes an "IDS" reference; the other applies a looser
 * rule of "ID" followed by six digits.
 */
#include "banking/reference.h"

#include "banking/records.h"

namespace tarvo::banking {

namespace {

// Applies the weights 1,7,1,7,1,7 to the first six characters; callers pass only six checked
// digits.
int weightedSum(QStringView digits) {
    int s = 0;
    for (int i = 0; i < 6; ++i) {
        s += (digits[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 7);
    }
    return s;
}

}  // namespace

QString ENCODEBANKDEPOSITID(qint64 subscriberId) {
    // Zero-padded to width 6. An id above 999999, or a negative one, does not give six digits and
    // gets an empty result.
    const QString digits = QStringLiteral("%1").arg(subscriberId, 6, 10, QLatin1Char('0'));
    if (digits.size() != 6 || !allDigits(digits)) {
        return {};
    }
    // For 123456: s = 1+14+3+28+5+42 = 93 and check = (10 − 3) mod 10 = 7, giving "IDS7123456".
    const int check = (10 - weightedSum(digits) % 10) % 10;
    return QStringLiteral("IDS") + QString::number(check) + digits;
}

QString DECODEBANKDEPOSITID(const QString& reference) {
    const QString error = QStringLiteral("error");
    if (reference.size() != 10 || !reference.startsWith(u"IDS")) {
        return error;
    }
    const QStringView body = QStringView(reference).mid(3);
    if (!allDigits(body)) {
        return error;
    }
    const int check = body[0].unicode() - u'0';
    const QStringView digits = body.mid(1);
    // The check digit makes the sum a multiple of ten: for "IDS7123456", 93 + 7 = 100.
    if ((weightedSum(digits) + check) % 10 != 0) {
        return error;
    }
    const qint64 number = digits.toLongLong();
    // An all-zero number gives an empty string, unlike the "error" returned for a malformed text.
    return number == 0 ? QString() : QString::number(number);
}

QString GETIDSFROMCSVRECORD(const QString& line) {
    const QString trimmed = line.trimmed();
    const qsizetype at = trimmed.indexOf(u"IDS");
    if (at < 0) {
        return {};
    }
    QString digits;
    // Only digits among the next 8 characters are kept, so "IDS7 123456" still decodes. More or
    // fewer than seven digits make the text the wrong length, and the result is "error".
    for (const QChar c : QStringView(trimmed).mid(at + 3, 8)) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    return DECODEBANKDEPOSITID(QStringLiteral("IDS") + digits);
}

QString GETIDFROMCSVRECORD(const QString& line, QString* matched) {
    const QString text = line.trimmed().toUpper();
    const qsizetype first = text.indexOf(u"ID");
    if (first < 0) {
        return {};
    }
    const auto after = [&text](qsizetype at) {
        return at + 2 < text.size() ? text[at + 2] : QChar();
    };
    QString candidate;
    // A first "ID" followed by "0" is taken with up to 12 characters. Otherwise a later "ID" must
    // be followed by "0".
    if (after(first) == u'0') {
        candidate = text.mid(first, 12);
    } else {
        const qsizetype last = text.lastIndexOf(u"ID");
        if (last >= first + 2) {
            if (after(last) != u'0') {
                return {};
            }
            candidate = text.mid(last, 12);
        } else {
            // The only "ID": as far as it runs on with I, D and digits.
            const QString window = text.mid(first, 8);
            qsizetype n = 0;
            while (n < window.size() &&
                   (window[n] == u'I' || window[n] == u'D' || (window[n] >= u'0' && window[n] <= u'9'))) {
                ++n;
            }
            candidate = window.left(n);
        }
    }
    // Positions 2 to 7 must be six digits. For "IDS7123456" the lone-ID run stops at S, leaving
    // "ID" and no digits, so IDS references never match here.
    const QStringView digits = QStringView(candidate).mid(2, 6);
    if (digits.size() != 6 || !allDigits(digits)) {
        return {};
    }
    // In a 12-character candidate, a seventh digit rejects the match.
    if (candidate.size() > 8 && candidate[8] >= u'0' && candidate[8] <= u'9') {
        return {};
    }
    const qint64 number = digits.toLongLong();
    if (number == 0) {
        return {};
    }
    if (matched) {
        *matched = candidate.left(8);
    }
    return QString::number(number);
}

}  // namespace tarvo::banking
