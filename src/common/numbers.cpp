/*
 * Number helpers for invoices and payments: VAT conversion handed to core::vat, 1-based range
 * sums, a digit test, Luhn check digits, and Hungarian words for forint amounts. All Luhn
 * functions go through luhnDigit. FTKI and FTKICSEKK share amountGroups, which splits an amount
 * into million, thousand and unit groups and spells each with groupWords.
 */
#include "common/numbers.h"

#include "core/vat.h"

#include <cstdlib>

namespace tarvo::common {

QString NTRIM(qint64 number) {
    return QString::number(number);
}


core::Money BRUTTO(core::Money net, int vatPercent) {
    return core::vat::grossUnitPrice(net, vatPercent);
}

core::Money NETTO(core::Money gross, int vatPercent) {
    return core::vat::netUnitPrice(gross, vatPercent);
}

namespace {

// Clamps a 1-based range to the list: a from below 1 becomes 1, and a to of 0 or less, or past the
// end, becomes size. For size 5, from 0 and to 9 give 1..5. From 4 and to 2 give an empty range,
// so the caller sums nothing.
std::pair<qsizetype, qsizetype> span(qsizetype size, int from, int to) {
    const qsizetype first = std::max(1, from);
    const qsizetype last = to <= 0 ? size : std::min<qsizetype>(to, size);
    return {first, last};
}

}  // namespace

core::Money SUMT(const QList<core::Money>& list, int from, int to) {
    core::Money sum;
    const auto [first, last] = span(list.size(), from, to);
    for (qsizetype i = first; i <= last; ++i) {
        sum += list[i - 1];
    }
    return sum;
}

core::Money SUMT(const QList<QList<core::Value>>& rows, int column, int secondColumn, int from,
                 int to) {
    core::Money sum;
    const auto [first, last] = span(rows.size(), from, to);
    for (qsizetype i = first; i <= last; ++i) {
        const QList<core::Value>& row = rows[i - 1];
        // QList::value yields a default-constructed Value when the column lies beyond a short row,
        // instead of indexing past its end.
        sum += row.value(column - 1).toMoney();
        if (secondColumn > 0) {
            sum += row.value(secondColumn - 1).toMoney();
        }
    }
    return sum;
}

bool NUMERIKUS(const QString& text) {
    for (const QChar c : text) {
        // Only the ASCII digits 0 to 9 pass, so other Unicode digits and signs fail. An empty text
        // never enters the loop and counts as numeric.
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

namespace {

// Walks the payload from the right. Every other digit is doubled, starting with the rightmost one,
// and a doubled value above 9 loses 9.
int luhnDigit(QStringView digits) {
    int sum = 0;
    bool doubled = true;  // the rightmost digit of the payload is doubled
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int d = digits[i].digitValue();
        // A character that is not a digit counts as 0 instead of failing.
        if (d < 0) {
            d = 0;
        }
        if (doubled) {
            d *= 2;
            if (d > 9) {
                d -= 9;
            }
        }
        sum += d;
        doubled = !doubled;
    }
    // This is the digit that brings the sum up to a multiple of ten. For "123": 3 doubled is 6,
    // plus 2, plus 1 doubled is 2, which sums to 10, so the digit is 0 and LUHN gives "1230".
    return (10 - sum % 10) % 10;
}

}  // namespace

QString LUHN(const QString& digits) {
    return digits + QChar(u'0' + luhnDigit(digits));
}

bool CHECKLUHN(const QString& digits) {
    // An empty text, or one whose last character is not a digit, cannot hold a check digit.
    if (digits.isEmpty() || !digits.back().isDigit()) {
        return false;
    }
    return digits.back().digitValue() == luhnDigit(QStringView(digits).chopped(1));
}

QString GETNUMFROMLUHN(const QString& digits) {
    // Drops the last character, whatever it is, and appends a freshly computed check digit. The
    // empty text stays empty.
    return digits.isEmpty() ? QString() : LUHN(digits.chopped(1));
}

QString SUBID2LUHN(core::SubscriberId subscriberId) {
    return LUHN(QStringLiteral("1") +
                subscriberId.padded());
}

namespace {

const char16_t* const kOnes[] = {u"",   u"egy", u"kettő", u"három", u"négy",
                                 u"öt", u"hat", u"hét",   u"nyolc", u"kilenc"};
const char16_t* const kTens[] = {u"",      u"tizen",  u"huszon", u"harminc",  u"negyven",
                                 u"ötven", u"hatvan", u"hetven", u"nyolcvan", u"kilencven"};

// One three-digit group in words, without its name.
QString groupWords(int group) {
    // Splits the group into hundreds, tens and ones. 345 gives 3, 4 and 5, and so "háromszáz" plus
    // "negyven" plus "öt".
    const int h = group / 100;
    const int t = group / 10 % 10;
    const int o = group % 10;
    QString out;
    if (h > 0) {
        out += QString::fromUtf16(kOnes[h]) + QStringLiteral("száz");
    }
    // Ten and twenty alone take the short forms. With ones they use the combining forms from
    // kTens, so 12 is "tizen" plus "kettő".
    if ((t == 1 || t == 2) && o == 0) {
        out += t == 1 ? QStringLiteral("tiz") : QStringLiteral("husz");
    } else {
        out += QString::fromUtf16(kTens[t]) + QString::fromUtf16(kOnes[o]);
    }
    return out;
}

struct Groups {
    QString millions, thousands, units;
};

Groups amountGroups(qint64 amount) {
    // The sign is dropped, and the modulo keeps only the three groups below a billion.
    const qint64 n = std::llabs(amount);
    Groups g;
    const int m = static_cast<int>(n / 1000000 % 1000);
    const int k = static_cast<int>(n / 1000 % 1000);
    const int u = static_cast<int>(n % 1000);
    if (m > 0) {
        g.millions = groupWords(m) + QStringLiteral("millio-");
    }
    if (k > 0) {
        g.thousands = groupWords(k) + QStringLiteral("ezer-");
    }
    // The units group is always spelled, and groupWords(0) is empty, so an amount of zero yields
    // an empty string.
    g.units = groupWords(u);
    return g;
}

}  // namespace

QString FTKI(qint64 amount) {
    const Groups g = amountGroups(amount);
    return (g.millions + g.thousands + g.units).trimmed();
}

std::array<QString, 3> FTKICSEKK(qint64 amount) {
    const Groups g = amountGroups(amount);
    return {(g.millions + g.thousands).toUpper(), g.units.toUpper(), QString()};
}

}  // namespace tarvo::common
