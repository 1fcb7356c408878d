#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "core/value.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo::common {

// D2C: the date as yyyy-mm-dd; the empty date means today.
QString D2C(QDate date, const core::Clock& clock);
// T2C: a time text ("hh:mm:ss" or "hh:mm") as six digits hhmmss; the empty
// text means now.
QString T2C(const QString& time, const core::Clock& clock);
// GMT: the current date and time in UTC.
QDateTime GMT(const core::Clock& clock);
// TIMESTAMP: the current UTC time plus some hours as
// yyyy-mm-ddThh:mm:ss.fffZ.
QString TIMESTAMP(int hours, const core::Clock& clock);
// XMLDATE: "S" gives the month's first day as yyyy-mm-01T00:00:00Z, anything
// else its last day as yyyy-mm-ddT12:00:00Z.
QString XMLDATE(QDate date, const QString& mode);

// NL2BR: every line feed as "<br>", blanks at the end dropped.
QString NL2BR(const QString& text);

// EXTRACTCSVRECORD: the fields of the trimmed line split at every
// separator; no quoting rules, an empty last field remains.
QStringList EXTRACTCSVRECORD(const QString& line, const QString& separator = QStringLiteral(";"));

// IMPORTCSVRECORD: the last data line of a Windows-1250 CSV file: the first
// line is a header, carriage returns are skipped, Ctrl-Z ends the file, blank
// lines are ignored, quotes become '#', and a last line without a line feed
// does not count. A file that cannot be opened gives the error
// "(1) FILE NYITÁSI HIBA! File: " and the name.
core::Result<QString> IMPORTCSVRECORD(const QString& fileName);

// SZLADUMA, SZLADUMA2: the lines of "SZAMLA.TXT" and "SZAMLA2.TXT" of the
// folder, split at CR LF (UTF-8 when the bytes are valid UTF-8, else
// Windows-1250); empty when the file is missing.
QStringList SZLADUMA(const QString& folder);
QStringList SZLADUMA2(const QString& folder);

// TOMBKER: the 1-based position of the first element equal to the value
// (texts compared trimmed, numbers exactly); 0 when none.
int TOMBKER(const QList<core::Value>& list, const core::Value& value);
int TOMBKER(const QStringList& list, const QString& value);
// ZS_ASCAN: the 1-based position of the first element that starts with the
// trimmed text; -1 when none.
int ZS_ASCAN(const QStringList& list, const QString& text);

}  // namespace tarvo::common
