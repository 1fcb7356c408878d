/*
 * These free helpers build common statements and send them through a Database's SQL() or query().
 * They cover an INSERT or UPDATE built from column–value pairs that adapts empty form values to
 * each column, an existence test, an event-log insert, a delete by key and a list of '?' marks.
 * Table and column names passed in are spliced into the text, so each is checked with isIdentifier
 * before anything is sent; values travel as parameters.
 */
#include "db/helpers.h"

#include "core/convert.h"

namespace tarvo::db {

ResultSet SQLBE(Database& db, const QString& mode, const QString& table, const Assignments& values,
                const QString& condition, const Params& conditionParams) {
    // Any mode other than "INS" builds an UPDATE, which then needs condition.
    const bool insert = mode == u"INS";
    if (!isIdentifier(table) || values.isEmpty()) {
        return ResultSet::failure(-1, QStringLiteral("Belső hiba: hibás tábla: ") + table);
    }
    QString text = (insert ? QStringLiteral("INSERT INTO ") : QStringLiteral("UPDATE ")) + table +
                   QStringLiteral(" SET ");
    // Columns are looked up lower-cased. A column the schema read did not list is sent as given.
    const TableColumns& columns = db.columns(table);
    Params params;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto& [column, value] = values[i];
        if (!isIdentifier(column)) {
            return ResultSet::failure(-1, QStringLiteral("Belső hiba: hibás oszlop: ") + column);
        }
        text += (i ? QStringLiteral(",`") : QStringLiteral("`")) + column + QStringLiteral("`=?");
        const auto columnInfo = columns.constFind(column.toLower());
        const bool emptyText =
            value.kind() == core::Value::Kind::Text && value.toString().trimmed().isEmpty();
        // For example, "" for a NOT NULL int column becomes 0, for a NOT NULL date column
        // '0000-00-00', and for a nullable one NULL. Text columns keep the empty string.
        if (columnInfo != columns.constEnd() && columnInfo->kind != ColumnInfo::Kind::Text &&
            (emptyText || (value.kind() == core::Value::Kind::Date && !value.toDate().isValid()))) {
            // An empty field: NULL where the column allows it, else its zero.
            params.append(columnInfo->nullable ? core::Value()
                          : columnInfo->kind == ColumnInfo::Kind::Number
                              ? core::Value(0)
                              : core::Value(QStringLiteral("0000-00-00")));
            continue;
        }
        switch (value.kind()) {
            case core::Value::Kind::Text:
                params.append(value.toString().trimmed());
                break;
            case core::Value::Kind::Logical:
                params.append(value.toBool() ? QStringLiteral("I") : QStringLiteral("N"));
                break;
            default:
                params.append(value);
        }
    }
    if (!insert) {
        text += QStringLiteral(" where ") + condition;
        // The condition's own '?' marks come after the SET ones, matching their order in the text.
        params += conditionParams;
    }
    return db.SQL(text, params);
}

core::Result<bool> SQLKERES(Database& db, const QString& table, const QString& condition,
                            const Params& params) {
    if (!isIdentifier(table)) {
        return core::fail(QStringLiteral("Belső hiba: hibás tábla: ") + table);
    }
    const auto r = db.query(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") +
                                condition + QStringLiteral(" LIMIT 1"),
                            params);
    if (!r) {
        return std::unexpected(r.error());
    }
    // A failed read comes back as an Error and never as false.
    return r->lastRec() > 0;
}

void ESEMENYNAPLO(Database& db, const QString& area, const QString& message,
                  const core::Value& subscriberId, const core::Value& type) {
    const bool emptyId = subscriberId.isNull() || (subscriberId.kind() == core::Value::Kind::Text &&
                                                   subscriberId.toString().trimmed().isEmpty());
    // A null or blank id becomes an empty QString, and a null type becomes "default".
    const QString subId = emptyId ? QString() : core::ANY2STR(subscriberId);
    const QString kind = type.isNull() ? QStringLiteral("default") : core::ANY2STR(type);
    // A failed event row is in the error log already; the action it records
    // stands.
    (void)db.SQL(
        u"INSERT INTO system_events (`date`, modul, msg, `user`, sub_id, `type`) "
        u"VALUES (now(), ?, ?, ?, ?, ?)",
        {area, message, db.userName(), subId, kind});
}

bool deleteById(Database& db, const QString& table, const QString& id, const QString& keyColumn) {
    if (!isIdentifier(table) || !isIdentifier(keyColumn)) {
        return false;
    }
    return db
        .SQL(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE `") + keyColumn +
                 QStringLiteral("` = ?"),
             {id})
        .ok();
}

QString placeholders(qsizetype n) {
    QString out;
    out.reserve(n * 3);
    // For example, n = 3 gives "?, ?, ?", and zero or less gives an empty string.
    for (qsizetype i = 0; i < n; ++i) {
        out += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    return out;
}

}  // namespace tarvo::db
