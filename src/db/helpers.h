#pragma once

#include "db/database.h"

#include <QList>
#include <QPair>

namespace tarvo::db {

using Assignments = QList<QPair<QString, core::Value>>;

// SQLBE: an INSERT (mode "INS") or UPDATE (any other mode) of the given
// columns. Texts are trimmed, logical values stored as "I" / "N", dates as
// dates (the empty date as NULL). The condition of an UPDATE takes its own
// '?' values. Returns the statement's result (insert id, error).
[[nodiscard]] ResultSet SQLBE(Database& db, const QString& mode, const QString& table,
                              const Assignments& values, const QString& condition = {},
                              const Params& conditionParams = {});

// SQLKERES: whether the table has a row meeting the condition. A failed
// read is an error, never "no such row".
[[nodiscard]] core::Result<bool> SQLKERES(Database& db, const QString& table,
                                          const QString& condition, const Params& params = {});

// ESEMENYNAPLO: one event-log row with the server's time and the logged-in
// user. An empty subscriber id is stored as an empty text, a missing type as
// "default".
void ESEMENYNAPLO(Database& db, const QString& area, const QString& message,
                  const core::Value& subscriberId = {}, const core::Value& type = {});

// Deletes the row whose key column equals id; true when the delete ran.
[[nodiscard]] bool deleteById(Database& db, const QString& table, const QString& id,
                              const QString& keyColumn = QStringLiteral("Id"));

// "?, ?, ?": the markers of n bound values, for an IN list or a row of a
// multi-row insert.
QString placeholders(qsizetype n);

}  // namespace tarvo::db
