#pragma once

#include "app/dbf_table.h"
#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tarvo::app {

// CRYPT / DECRYPT: each byte of the Windows-1250 form is XOR-ed with the key
// word's byte at the same position, the key word repeating. CRYPT works on
// the trimmed text, DECRYPT trims the stored field first.
QByteArray CRYPT(const QString& text, const QByteArray& keyWord);
QString DECRYPT(const QByteArray& stored, const QByteArray& keyWord);

// One database server of the registry, unscrambled.
struct ServerEntry {
    int id = 0;
    QString name;
    QString server;
    QString database;
    QString user;
    QString password;
};

// "Rendszer/Server.Dbf": the local list of database servers. The
// connection fields are stored scrambled with the installation's key word.
class ServerRegistry {
public:
    ServerRegistry(QString path, QByteArray keyWord)
        : table_(std::move(path)), keyWord_(std::move(keyWord)) {}

    static const QList<DbfTable::FieldDef>& layout();

    // Creates the file when missing and adds the first "Localhost" record to
    // an empty one.
    core::Result<void> ensure();
    // ASERVER: the visible records, sorted by display name (byte order).
    core::Result<QList<ServerEntry>> entries() const;
    // A new record; its id is its record number.
    core::Result<int> add(const ServerEntry& entry);
    // Stores new values; an empty password keeps the stored one.
    core::Result<void> update(const ServerEntry& entry);
    core::Result<void> remove(int id);

    const QString& path() const { return table_.path(); }
    void setLockWait(DbfTable::LockWait wait) { table_.setLockWait(std::move(wait)); }

private:
    core::Result<QList<QByteArray>> encode(const ServerEntry& entry, int id) const;

    DbfTable table_;
    QByteArray keyWord_;
};

}  // namespace tarvo::app
