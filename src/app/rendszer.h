#pragma once

#include "app/session.h"
#include "core/result.h"
#include "core/text_log.h"
#include "core/value.h"
#include "db/database.h"

#include <QList>
#include <QString>
#include <optional>

namespace tarvo::app {

// The groups of the system parameters: company data and counters (1),
// information texts for the staff (2), credentials of the outside services
// (3, never shown in an editor, an export or a log).
enum class ParameterGroup { Company = 1, Information = 2, Credentials = 3 };

// SQLERTEKKER: the value of a key in a group; where the key is stored twice
// the row with the highest Id wins. "" when there is none.
QString SQLERTEKKER(db::Database& db, const QString& group, const QString& key);
// GETSYSTEMTEXT: the same with both arguments turned into text first.
QString GETSYSTEMTEXT(db::Database& db, const core::Value& group, const core::Value& key);

// SQLTOMBTOLT: with "1" rebuilds CEGTOMB from the six company keys (name,
// address, tax number, bank account, e-mail, telephone); anything else does
// nothing.
void SQLTOMBTOLT(Session& session, db::Database& db, const QString& which);

// The service settings read once after login, in the order of the
// parameter table. A missing key empties its setting; a missing or
// non-numeric "TelefonAfa" keeps the current rate and is written to the
// error log.
void loadServiceSettings(Session& session, db::Database& db, core::TextLog& log);

// The keys a fresh installation's company group starts with.
const QStringList& companyKeys();

struct Parameter {
    qint64 id = 0;
    int group = 0;
    QString name;
    QString value;
    QString description;
};

// The editor's rules for groups 1 and 2 (RENDSZER, RENDSZER_UJ, RMENT,
// RENDSZER_TOROL).
// The telephone VAT: a whole percentage from 0 to 100.
bool isVatRate(const QString& text);

bool isEditableGroup(const QString& group);
// All rows of the group in the database's order. The company group is
// seeded with its eight keys when it has no rows at all.
QList<Parameter> parameterRows(db::Database& db, int group);
// Inserts (no id) or updates a row; "Hiányzó azonosító!" / "Hiányzó érték!"
// when the name or the value is empty.
core::Result<void> saveParameter(db::Database& db, int group, std::optional<qint64> id,
                                 const QString& name, const QString& value,
                                 const QString& description);
bool deleteParameter(db::Database& db, qint64 id);
// The rows of the information group ordered by description.
QList<Parameter> informationRows(db::Database& db);

}  // namespace tarvo::app
