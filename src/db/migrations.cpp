/*
 * Finds numbered .sql scripts in the program's resource folders, splits each into statements and
 * runs them on a connection. migrate creates schema_migrations if missing, skips versions already
 * recorded there and records each script once all its statements succeed. runScripts runs every
 * numbered script and records nothing. Both first switch the session to utf8mb4 and the target
 * database, and stop at the first failing statement.
 */
#include "db/migrations.h"

#include "db/statement.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tarvo::db {

// Paths starting with ":/" are Qt resource paths, compiled into the program.
QString schemaFolder(Schema schema) {
    switch (schema) {
        case Schema::Main: return QStringLiteral(":/schema/main");
        case Schema::Netphone: return QStringLiteral(":/schema/netphone");
        case Schema::Ticketing: return QStringLiteral(":/schema/ticketing");
        case Schema::Channels: return QStringLiteral(":/schema/channels");
        case Schema::External: return QStringLiteral(":/schema/ext");
        case Schema::Demo: return QStringLiteral(":/schema/demo");
    }
    return {};
}

// Only names made of a number, an underscore and a .sql ending are taken; other files and
// unreadable ones are skipped silently. entryList sorts by name, which puts "10_x.sql" before
// "9_y.sql", so the list is sorted again by the parsed number.
QList<Migration> migrationsIn(const QString& folder) {
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)_.*\\.sql$"));
    QList<Migration> out;
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const auto m = numbered.match(file);
        if (!m.hasMatch()) {
            continue;
        }
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            continue;
        }
        out.append(Migration{m.captured(1).toInt(), file, QString::fromUtf8(f.readAll())});
    }
    std::sort(out.begin(), out.end(),
              [](const Migration& a, const Migration& b) { return a.number < b.number; });
    return out;
}

QStringList splitScript(QStringView s) {
    QStringList out;
    QString delimiter = QStringLiteral(";");
    QString current;
    qsizetype i = 0;
    const qsizetype n = s.size();
    // True while nothing but whitespace has been gathered for the current statement.
    auto atLineStart = [&]() {
        return current.trimmed().isEmpty();
    };
    while (i < n) {
        // A DELIMITER command stands on its own line.
        if (atLineStart() && (i == 0 || s[i - 1] == u'\n')) {
            qsizetype j = i;
            while (j < n && (s[j] == u' ' || s[j] == u'\t')) {
                ++j;
            }
            if (s.mid(j, 10).compare(u"DELIMITER ", Qt::CaseInsensitive) == 0) {
                qsizetype e = s.indexOf(u'\n', j);
                if (e < 0) {
                    e = n;
                }
                delimiter = s.mid(j + 10, e - j - 10).trimmed().toString();
                current.clear();
                i = e + 1;
                continue;
            }
        }
        const QChar c = s[i];
        // A quoted span is copied whole, closing quote included. Inside single and double quotes a
        // backslash skips the next character, so 'it\'s' stays one string; backticks have no
        // escapes.
        if (c == u'\'' || c == u'"' || c == u'`') {
            const qsizetype start = i;
            for (++i; i < n && s[i] != c; ++i) {
                if (s[i] == u'\\' && c != u'`') {
                    ++i;
                }
            }
            current += s.mid(start, i - start + 1);
            ++i;
            continue;
        }
        // '#' and "--" followed by whitespace drop the rest of the line but keep the newline;
        // "a--1" stays as code.
        if (c == u'#' || (c == u'-' && i + 2 < n && s[i + 1] == u'-' && s[i + 2].isSpace())) {
            while (i < n && s[i] != u'\n') {
                ++i;
            }
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype e = s.indexOf(u"*/", i + 2);
            i = e < 0 ? n : e + 2;
            current += u' ';
            continue;
        }
        // With ';' as the delimiter, "SELECT 1; ;SELECT 2" gives "SELECT 1" and "SELECT 2", and
        // the empty statement between them is dropped.
        if (s.mid(i, delimiter.size()) == delimiter) {
            if (!current.trimmed().isEmpty()) {
                out.append(current.trimmed());
            }
            current.clear();
            i += delimiter.size();
            continue;
        }
        current += c;
        ++i;
    }
    if (!current.trimmed().isEmpty()) {
        out.append(current.trimmed());
    }
    return out;
}

core::Result<void> createDatabase(Connection& conn, const QString& name) {
    // The name is pasted between backticks, so only identifiers without a dot are let through.
    if (!isIdentifier(name) || name.contains(u'.')) {
        return core::fail(QStringLiteral("Hibás adatbázisnév: ") + name);
    }
    const ResultSet r = conn.execute(
        QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4 "
                       "COLLATE utf8mb4_hungarian_ci")
            .arg(name)
            .toUtf8());
    if (r.netErr()) {
        return core::fail(QStringLiteral("Az adatbázis nem hozható létre: ") + name, r.error(),
                          r.errorCode());
    }
    return {};
}

namespace {
// Sets the session's character set and collation, then the default database that the scripts'
// unqualified table names refer to.
core::Result<void> use(Connection& conn, const QString& database) {
    conn.execute("SET NAMES utf8mb4 COLLATE utf8mb4_hungarian_ci");
    if (auto s = conn.selectDatabase(database); !s) {
        return core::fail(QStringLiteral("Nem tudok kapcsolódni az adatbázishoz ") + database +
                              QStringLiteral(": ") + s.error().message,
                          s.error().detail, s.error().code);
    }
    return {};
}

// A failing statement is reported with the file name and the server's text as the message, and the
// statement itself as the detail.
core::Result<void> runAll(Connection& conn, const Migration& m) {
    for (const QString& statement : splitScript(m.text)) {
        const ResultSet r = conn.execute(statement.toUtf8());
        if (r.netErr()) {
            return core::fail(QStringLiteral("Sikertelen adatbázis-módosítás (%1): %2")
                                  .arg(m.name, r.error()),
                              statement, r.errorCode());
        }
    }
    return {};
}
}  // namespace

core::Result<int> migrate(Connection& conn, const QString& database, const QString& folder,
                          const std::function<void(const QString&)>& progress) {
    if (auto u = use(conn, database); !u) {
        return std::unexpected(u.error());
    }
    const ResultSet created = conn.execute(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " version INT NOT NULL PRIMARY KEY,"
        " name VARCHAR(200) NOT NULL,"
        " applied_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP"
        ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
    if (created.netErr()) {
        return core::fail(QStringLiteral("Sikertelen adatbázis-módosítás: ") + created.error(), {},
                          created.errorCode());
    }
    const ResultSet done = conn.execute("SELECT version FROM schema_migrations");
    QSet<qint64> applied;
    for (qsizetype i = 1; i <= done.lastRec(); ++i) {
        applied.insert(done.value(i, 1).toInt());
    }
    int count = 0;
    // Scripts run in number order, and each is recorded only after all its statements ran, so a
    // script that fails midway starts again from its first statement next time.
    for (const Migration& m : migrationsIn(folder)) {
        if (applied.contains(m.number)) {
            continue;
        }
        if (progress) {
            progress(m.name);
        }
        if (auto r = runAll(conn, m); !r) {
            return std::unexpected(r.error());
        }
        const auto record =
            bindStatement(u"INSERT INTO schema_migrations (version, name) VALUES (?, ?)",
                          {m.number, m.name}, [&conn](QByteArrayView b) { return conn.escape(b); });
        conn.execute(*record);
        ++count;
    }
    return count;
}

// Nothing is recorded, so calling this twice runs every script twice.
core::Result<int> runScripts(Connection& conn, const QString& database, const QString& folder) {
    if (auto u = use(conn, database); !u) {
        return std::unexpected(u.error());
    }
    int count = 0;
    for (const Migration& m : migrationsIn(folder)) {
        if (auto r = runAll(conn, m); !r) {
            return std::unexpected(r.error());
        }
        ++count;
    }
    return count;
}

}  // namespace tarvo::db
