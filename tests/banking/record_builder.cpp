/*
 * Builds fixed-width bank records for the tests. A Record starts as spaces of a given length, and
 * put and digits overwrite fields at 1-based positions and return the record so calls chain. bytes
 * encodes the text through core::toCp1250. Each layout builder fills one record from its item,
 * writing invalid dates as blanks of the date's width. file joins encoded records with an
 * end-of-line string, and payerId gives the identifier that chequeLine writes.
 */
#include "banking/record_builder.h"

#include "core/codecs.h"

namespace tarvo::test::bank {

Record& Record::put(int position, const QString& value, int length) {
    // A negative length, the default, keeps the whole value; otherwise the value is cut, so put(9,
    // id, 15) never writes past 23.
    const QString v = length < 0 ? value : value.left(length);
    // A field reaching past the end grows the record with spaces: in a 120-character record,
    // put(118, "ABCDE") needs 117 + 5 = 122 characters.
    if (position - 1 + v.size() > text_.size()) {
        text_.resize(position - 1 + v.size(), u' ');
    }
    text_.replace(position - 1, v.size(), v);
    return *this;
}

Record& Record::digits(int position, qint64 value, int width) {
    // rightJustified pads but does not cut: digits(3, 42, 6) writes "000042" at 3–8, but a wider
    // value runs into the next field.
    return put(position, QString::number(value).rightJustified(width, u'0'));
}

QByteArray Record::bytes() const {
    return core::toCp1250(text_);
}

namespace {
QString ymd(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString(8, u' ');
}
QString yymmdd(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("yyMMdd")) : QString(6, u' ');
}
}  // namespace

Record stmHeader(const QString& account, const QDate& date) {
    Record r(120);
    r.put(1, QStringLiteral("11KIVONAT")).put(20, account).put(86, ymd(date));
    return r;
}

Record stmLine(const StmItem& item) {
    Record r(933);
    r.put(1, QStringLiteral("12")).put(3, QStringLiteral("TR0001"));
    r.put(9, item.transactionId, 15);
    r.put(24, item.forint < 0 ? QStringLiteral("-") : QStringLiteral("+"));
    // The sign goes to 24 and only the magnitude is padded: -1500 gives "-" and "0000000001500" at
    // 25–37.
    r.digits(25, item.forint < 0 ? -item.forint : item.forint, 13).put(38, QStringLiteral("00"));
    r.put(40, QStringLiteral("HUF"));
    r.put(183, item.name, 35);
    r.put(357, item.remittance, 35);
    r.put(637, QStringLiteral("TARVO KFT"));
    r.put(868, ymd(item.creditDate));
    r.put(919, ymd(item.debitDate));
    return r;
}

Record ddHeader(const QDate& date) {
    Record r(126);
    r.put(1, QStringLiteral("01VALASZ")).put(23, ymd(date));
    return r;
}

Record ddLine(const DdItem& item) {
    Record r(126);
    r.put(1, QStringLiteral("02")).digits(3, item.sequence, 6).digits(9, item.forint, 10);
    r.put(19, ymd(item.answerDate)).put(27, item.code);
    // Positions 29–36 stay blank for code NO and repeat the answer date otherwise.
    r.put(29, item.code == u"NO" ? QString(8, u' ') : ymd(item.answerDate));
    r.put(37, ymd(item.debitDate));
    r.put(45, QStringLiteral("VALASZREF%1").arg(item.sequence));
    r.put(74, QStringLiteral("EREDETIREF%1").arg(item.sequence));
    r.put(103, QStringLiteral("ID") + QString::number(item.subscriber).rightJustified(6, u'0'));
    return r;
}

Record ddTrailer(int count) {
    Record r(126);
    r.put(1, QStringLiteral("09")).digits(3, count, 6);
    return r;
}

Record chequeHeader(const QDate& date) {
    Record r(127);
    r.put(1, yymmdd(date))
        .put(7, QStringLiteral("117730160123456700000000"))
        .put(31, QStringLiteral("FEJLEC"));
    r.put(112, ymd(date)).put(120, ymd(date));
    return r;
}

Record chequeLine(const ChequeItem& item) {
    Record r(127);
    r.put(1, yymmdd(item.paymentDate)).put(7, QStringLiteral("117730160123456700000000"));
    r.digits(31, 1, 6);
    // The eight-character payer identifier is right-aligned in 24, so 37–60 starts with 16 spaces.
    r.put(37, payerId(item.subscriber).rightJustified(24, u' '));
    r.put(61, QStringLiteral("0")).digits(62, item.forint, 9).put(71, QStringLiteral("1234"));
    r.put(75, yymmdd(item.paymentDate))
        .put(81, QStringLiteral("11"))
        .put(83, QStringLiteral("ABC"));
    r.digits(86, 1, 8).put(94, QStringLiteral("31")).put(96, item.postalId, 16);
    r.put(112, ymd(item.paymentDate)).put(120, ymd(item.paymentDate));
    return r;
}

QByteArray file(const QList<QByteArray>& lines, const QByteArray& eol, bool finalEol) {
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += lines[i];
        // For lines {"a", "b"} with finalEol false the result is "a\r\nb". An empty list gives an
        // empty array either way.
        if (i + 1 < lines.size() || finalEol) {
            out += eol;
        }
    }
    return out;
}

QString payerId(int subscriber) {
    // Luhn check: from the right, digits at even offsets are doubled, less 9 above 9. For 42,
    // "1000042" sums 4 + 4 + 2 = 10, giving "10000420".
    const QString body = QStringLiteral("1") + QString::number(subscriber).rightJustified(6, u'0');
    int sum = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        int d = body[body.size() - 1 - i].digitValue();
        if (i % 2 == 0) {
            d *= 2;
            if (d > 9) {
                d -= 9;
            }
        }
        sum += d;
    }
    return body + QString::number((10 - sum % 10) % 10);
}

}  // namespace tarvo::test::bank
