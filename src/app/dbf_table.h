#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <QString>

namespace tarvo::app {

// A dBASE III table of character fields, shared by several copies of the
// program: an append takes a lock on the header, a change of a record a
// lock on that record (POSIX advisory locks, which every copy honours).
// Values are the stored bytes (Windows-1250), blank-padded to the width.
class DbfTable {
public:
    struct FieldDef {
        QByteArray name;  // at most 10 characters
        int width = 0;
    };
    struct Record {
        int number = 0;  // 1-based record number
        bool deleted = false;
        QList<QByteArray> values;  // as stored, padding included
    };

    // Called after each failed try of a lock (1-based attempt, record or
    // file lock); the wait between tries is the callee's.
    using LockWait = std::function<void(int attempt, bool record)>;

    explicit DbfTable(QString path) : path_(std::move(path)) {}
    void setLockWait(LockWait wait) { lockWait_ = std::move(wait); }

    const QString& path() const { return path_; }
    bool exists() const;
    // Writes an empty table with these fields.
    core::Result<void> create(const QList<FieldDef>& fields);
    // Every record, deleted ones included (the caller hides them).
    core::Result<QList<Record>> records() const;
    core::Result<QList<FieldDef>> fields() const;
    // Appends a record under the header lock; returns its record number.
    // fill receives the new number before the bytes are written, so a field
    // may hold it.
    core::Result<int> append(const std::function<QList<QByteArray>(int number)>& fill);
    // Rewrites the values of a record under its record lock.
    core::Result<void> update(int number, const QList<QByteArray>& values);
    // Marks a record deleted ('*') under its record lock; the slot stays.
    core::Result<void> markDeleted(int number);

    struct Header;

private:
    // Rewrites the start of a record under its lock with what bytes gives
    // for the header and the record's deletion flag.
    core::Result<void> rewriteRecord(int number,
                                     const std::function<QByteArray(const Header&, char flag)>& bytes);

    QString path_;
    LockWait lockWait_;
};

// ZLOCK: the text shown while another copy holds the lock, e.g.
// "Dolgoznak: Server tételen Vár: 3".
QString lockWaitText(const QString& alias, bool record, int attempt);

}  // namespace tarvo::app
