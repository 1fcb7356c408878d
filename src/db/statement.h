#pragma once

#include "core/result.h"
#include "core/value.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace tarvo::db {

using Params = QList<core::Value>;
using Escaper = std::function<QByteArray(QByteArrayView)>;

// Fills the '?' placeholders of a statement (those outside quotes,
// identifiers and comments) with the values as SQL literals: texts quoted
// and escaped for the connection, numbers plain, dates 'yyyy-mm-dd' (the
// empty date NULL), logical 1 / 0, no value NULL. The statement text itself
// is trimmed and sent as UTF-8.
core::Result<QByteArray> bindStatement(QStringView statement, const Params& params,
                                       const Escaper& escape);

// The statement as the logs show it: when it touches a password or another
// secret, every bound value reads '***'.
QString loggableStatement(QStringView statement, const Params& params);

// True for statements that only read (SELECT, SHOW, ...): safe to send again
// after a broken link.
bool isReadOnlyStatement(QStringView statement);

// Only letters, digits and '_' (and a '.' between a database and a table):
// table and column names never come from data.
bool isIdentifier(QStringView name);

}  // namespace tarvo::db
