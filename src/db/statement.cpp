/*
 * Turns statements with '?' placeholders into the bytes sent to the server, and answers simple
 * questions about statement text. scanPlaceholders walks the text, skipping quoted strings,
 * backquoted identifiers and comments. bindStatement takes the positions it reports, checks that
 * their count matches the values, and splices in literal() for each value. loggableStatement
 * reuses bindStatement with an escaper that needs no connection, masking the values when the
 * statement mentions a secret.
 */
#include "db/statement.h"

#include "core/convert.h"
#include "core/formats.h"

#include <QRegularExpression>

namespace tarvo::db {

namespace {

// Integers and decimals are written unquoted, from their own text. Reals use 17 significant digits
// so the double reads back unchanged. An invalid date becomes NULL rather than a quoted empty
// string.
QByteArray literal(const core::Value& v, const Escaper& escape) {
    using K = core::Value::Kind;
    switch (v.kind()) {
        case K::Null: return "NULL";
        case K::Integer:
        case K::Decimal: return v.toString().toLatin1();
        case K::Real: return QByteArray::number(v.toDouble(), 'g', 17);
        case K::Logical: return v.toBool() ? "1" : "0";
        case K::Date: {
            const QDate d = v.toDate();
            return d.isValid() ? "'" + core::sqlDateText(d).toLatin1() + "'" : QByteArray("NULL");
        }
        case K::Text: return "'" + escape(v.toString().toUtf8()) + "'";
    }
    return "NULL";
}

// Calls visit(position) for every placeholder outside quotes, identifiers
// and comments.
template <typename Visit>
void scanPlaceholders(QStringView s, Visit visit) {
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        // Inside single and double quotes a backslash skips the next character, so \' does not end
        // the string; backquoted names take no escapes. An unclosed quote runs to the end, and any
        // '?' after it is not counted.
        if (c == u'\'' || c == u'"' || c == u'`') {
            for (++i; i < n && s[i] != c; ++i) {
                if (s[i] == u'\\' && c != u'`') {
                    ++i;
                }
            }
        } else if (c == u'#' || (c == u'-' && i + 2 < n && s[i + 1] == u'-' && s[i + 2].isSpace())) {
            while (i < n && s[i] != u'\n') {
                ++i;
            }
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(s[i] == u'*' && s[i + 1] == u'/')) {
                ++i;
            }
            ++i;
        } else if (c == u'?') {
            visit(i);
        }
    }
}

}  // namespace

core::Result<QByteArray> bindStatement(QStringView statement, const Params& params,
                                       const Escaper& escape) {
    // Positions are taken in the trimmed text, and every splice below uses that same view s.
    const QStringView s = statement.trimmed();
    QList<qsizetype> marks;
    scanPlaceholders(s, [&marks](qsizetype at) { marks.append(at); });
    // For example, "a = ? AND b = '?'" has one mark; giving it two values fails here, so no
    // partially filled statement is ever produced.
    if (marks.size() != params.size()) {
        return core::fail(QStringLiteral("Belső hiba: az SQL utasítás paraméterei nem egyeznek."),
                          QStringLiteral("%1 placeholders, %2 values: %3")
                              .arg(marks.size())
                              .arg(params.size())
                              .arg(s.toString()));
    }
    QByteArray out;
    out.reserve(s.size() + 16 * params.size());
    qsizetype from = 0;
    for (qsizetype k = 0; k < marks.size(); ++k) {
        out += s.mid(from, marks[k] - from).toUtf8();
        out += literal(params[k], escape);
        from = marks[k] + 1;
    }
    out += s.mid(from).toUtf8();
    return out;
}

// Masking depends on the statement text only, and then replaces every value. When binding fails (a
// count mismatch), the trimmed statement is returned without values.
QString loggableStatement(QStringView statement, const Params& params) {
    static const QRegularExpression secret(
        QStringLiteral("jelsz|passw|secret|titok|rendszer"),
        QRegularExpression::CaseInsensitiveOption);
    const bool masked = secret.match(statement).hasMatch();
    // Doubles backslashes and escapes single quotes with a backslash, enough to keep the logged
    // text readable without a connection.
    const Escaper plain = [](QByteArrayView b) {
        QByteArray out = b.toByteArray();
        out.replace("\\", "\\\\").replace("'", "\\'");
        return out;
    };
    Params shown = params;
    if (masked) {
        for (auto& p : shown) {
            p = core::Value(QStringLiteral("***"));
        }
    }
    const auto bound = bindStatement(statement, shown, plain);
    return bound ? QString::fromUtf8(*bound) : statement.trimmed().toString();
}

// Leading parentheses are skipped, so "(SELECT ...) UNION ..." counts by its SELECT. Only the
// first run of letters is the keyword. SET and USE count as read-only. A SELECT containing " INTO
// " anywhere, even inside a string literal, counts as writing.
bool isReadOnlyStatement(QStringView statement) {
    QStringView s = statement.trimmed();
    while (s.startsWith(u'(')) {
        s = s.mid(1).trimmed();
    }
    qsizetype end = 0;
    while (end < s.size() && s[end].isLetter()) {
        ++end;
    }
    const QString word = s.left(end).toString().toUpper();
    static const QStringList reads = {QStringLiteral("SELECT"), QStringLiteral("SHOW"),
                                      QStringLiteral("DESCRIBE"), QStringLiteral("DESC"),
                                      QStringLiteral("EXPLAIN"), QStringLiteral("SET"),
                                      QStringLiteral("USE")};
    if (!reads.contains(word)) {
        return false;
    }
    // SELECT ... INTO OUTFILE and the like write.
    return !(word == u"SELECT" && s.contains(QStringLiteral(" INTO "), Qt::CaseInsensitive));
}

// Accepts "name" or "db.table": at most one dot, and no part may start with a digit.
bool isIdentifier(QStringView name) {
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return re.match(name).hasMatch();
}

}  // namespace tarvo::db
