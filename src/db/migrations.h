#pragma once

#include "core/result.h"
#include "db/connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tarvo::db {

// The schema folders shipped inside the program.
enum class Schema { Main, Netphone, Ticketing, Channels, External, Demo };
QString schemaFolder(Schema schema);

struct Migration {
    int number = 0;
    QString name;  // file name
    QString text;
};

// The numbered migrations of a folder (":/schema/main"), in number order.
QList<Migration> migrationsIn(const QString& folder);

// Splits a script the way the mariadb client does: statements end with the
// current delimiter (';' or the one a DELIMITER line sets), quotes and
// comments respected. Empty statements are dropped.
QStringList splitScript(QStringView script);

// Creates the database (utf8mb4, Hungarian collation) if it is missing.
core::Result<void> createDatabase(Connection& conn, const QString& name);

// Applies the folder's migrations that the database has not had yet, each
// recorded in schema_migrations. Returns how many ran. A failing migration
// stops the run with the file, the statement and the server's text.
core::Result<int> migrate(Connection& conn, const QString& database, const QString& folder,
                          const std::function<void(const QString&)>& progress = {});

// Runs every file of a folder once, unrecorded (demo data).
core::Result<int> runScripts(Connection& conn, const QString& database, const QString& folder);

}  // namespace tarvo::db
