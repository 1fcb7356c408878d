#pragma once

#include "core/result.h"
#include "db/database.h"
#include "reports/report.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo::events {

// The printed event log (NAPLO) -------------------------------------------

inline const QString kLogTitle = QStringLiteral("Eseménynapló");

// Every user name of the users table, ascending.
core::Result<QStringList> logUsers(db::Database& db);

struct LogRow {
    QString date, subscriberId, area, message, user;
};
// The user's events on the days from..to (both inclusive), by date and id.
core::Result<QList<LogRow>> logRows(db::Database& db, const QString& userName, QDate from,
                                    QDate to);

struct LogHeading {
    QString programName;  // PROGNEV
    QString printedAt;    // DATETIME at printing
    QDate from, to;
};
// Prints the log through the report frame: header and column headings on
// each page, one row per event from row 40 in 5 mm steps (a new page once a
// row lies past 270), a closing line and the count. progress gets 1..100.
core::Result<void> printLog(reports::ReportOutput& output, const QList<LogRow>& rows,
                            const LogHeading& heading, std::function<void(int)> progress = {});

}  // namespace tarvo::events
