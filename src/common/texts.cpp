/*
 * Text, date and file helpers: dates and times built from an injected clock, line-feed conversion,
 * plain CSV splitting, reading the last record of a CSV file, reading invoice text files with
 * encoding detection, and 1-based list searches. Each function stands alone, except that SZLADUMA
 * and SZLADUMA2 share the textFile reader.
 */
#include "common/texts.h"

#include "core/codecs.h"

#include <QFile>
#include <QStringDecoder>
#include <QTimeZone>

namespace tarvo::common {

QString D2C(QDate date, const core::Clock& clock) {
    // An invalid date, including a default-constructed one, is replaced by the clock's today.
    return (date.isValid() ? date : clock.today()).toString(u"yyyy-MM-dd");
}

QString T2C(const QString& time, const core::Clock& clock) {
    if (time.trimmed().isEmpty()) {
        return clock.now().time().toString(u"HHmmss");
    }
    // Only digits are kept, and the result is padded on the right with '0' and cut at six. "12:30"
    // gives "123000", and "12:30:45.5" gives "123045".
    QString digits;
    for (const QChar c : time) {
        if (c.isDigit()) {
            digits += c;
        }
    }
    return digits.leftJustified(6, u'0', true);
}

QDateTime GMT(const core::Clock& clock) {
    return clock.now().toUTC();
}

QString TIMESTAMP(int hours, const core::Clock& clock) {
    // hours is widened to qint64 before the multiply, so a large offset cannot overflow int.
    // Negative hours go back in time.
    return GMT(clock).addSecs(qint64{hours} * 3600).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");
}

QString XMLDATE(QDate date, const QString& mode) {
    if (!date.isValid()) {
        return {};
    }
    // The mode is compared trimmed and upper-cased, so " s " also selects the first day.
    if (mode.trimmed().toUpper() == u"S") {
        return QDate(date.year(), date.month(), 1).toString(u"yyyy-MM-dd") +
               QStringLiteral("T00:00:00Z");
    }
    // daysInMonth follows leap years, so a February in a leap year ends on day 29.
    return QDate(date.year(), date.month(), date.daysInMonth()).toString(u"yyyy-MM-dd") +
           QStringLiteral("T12:00:00Z");
}

QString NL2BR(const QString& text) {
    qsizetype end = text.size();
    // Trailing whitespace, line feeds included, is cut first, so the result never ends in "<br>".
    // Carriage returns stay in the text.
    while (end > 0 && text[end - 1].isSpace()) {
        --end;
    }
    return text.left(end).replace(u'\n', QStringLiteral("<br>"));
}

QStringList EXTRACTCSVRECORD(const QString& line, const QString& separator) {
    // An empty separator falls back to ";".
    const QString sep = separator.isEmpty() ? QStringLiteral(";") : separator;
    return line.trimmed().split(sep);
}

core::Result<QString> IMPORTCSVRECORD(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return core::fail(QStringLiteral("(1) FILE NYITÁSI HIBA! File: ") + fileName,
                          file.errorString());
    }
    const QByteArray bytes = file.readAll();
    QString last;
    QByteArray line;
    bool header = true;
    // Works on raw bytes. A line is decoded only when its line feed arrives, and the first
    // completed line is taken as the header even when it is blank. Each later non-blank line
    // overwrites last, so a file without data lines yields an empty string.
    for (const char c : bytes) {
        if (c == '\x1a') {
            break;
        }
        if (c == '\r') {
            continue;
        }
        if (c != '\n') {
            line += c;
            continue;
        }
        if (header) {
            header = false;
        } else if (!line.trimmed().isEmpty()) {
            last = core::fromCp1250(line);
            last.replace(u'"', u'#').replace(u'\'', u'#');
        }
        line.clear();
    }
    return last;
}

namespace {

QStringList textFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    // Files written on the workstations are Windows-1250; newer ones UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Any UTF-8 error makes the whole file decode again as Windows-1250.
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = core::fromCp1250(bytes);
    }
    // Only CR LF splits lines. A file with bare line feeds comes back as one element, and a final
    // CR LF leaves an empty last element.
    return text.split(QStringLiteral("\r\n"));
}

}  // namespace

QStringList SZLADUMA(const QString& folder) {
    return textFile(folder + QStringLiteral("/SZAMLA.TXT"));
}

QStringList SZLADUMA2(const QString& folder) {
    return textFile(folder + QStringLiteral("/SZAMLA2.TXT"));
}

int TOMBKER(const QList<core::Value>& list, const core::Value& value) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        const core::Value& e = list[i];
        // Two numbers compare through toDecimal and two texts compare trimmed. Any other pairing
        // falls back to Value's operator==.
        if (e.isNumber() && value.isNumber()) {
            if (e.toDecimal() == value.toDecimal()) {
                return static_cast<int>(i + 1);
            }
        } else if (e.kind() == core::Value::Kind::Text && value.kind() == core::Value::Kind::Text) {
            if (e.toString().trimmed() == value.toString().trimmed()) {
                return static_cast<int>(i + 1);
            }
        } else if (e == value) {
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

int TOMBKER(const QStringList& list, const QString& value) {
    const QString wanted = value.trimmed();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].trimmed() == wanted) {
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

int ZS_ASCAN(const QStringList& list, const QString& text) {
    const QString prefix = text.trimmed();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Only the prefix is trimmed, not the list elements. An empty prefix matches the first
        // element of a non-empty list.
        if (list[i].startsWith(prefix)) {
            return static_cast<int>(i + 1);
        }
    }
    return -1;
}

}  // namespace tarvo::common
