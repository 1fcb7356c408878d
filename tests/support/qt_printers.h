/*
 * Defines the PrintTo overloads inside Qt's namespace, where argument-dependent lookup lets
 * GoogleTest find them for these types.
 */
#pragma once

// Readable failure output for Qt values in GoogleTest assertions.

#include <QDate>
#include <QString>
#include <QStringList>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[';
    // For example, {"a","b"} prints as ["a", "b"], because only elements after the first get a
    // leading comma.
    for (qsizetype i = 0; i < l.size(); ++i) {
        *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    }
    *os << ']';
}
inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("(empty date)"));
}
QT_END_NAMESPACE
