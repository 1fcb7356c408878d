#pragma once

#include "core/value.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

namespace tarvo::db {

enum class FieldType { Integer, Decimal, Real, Date, Text, Binary };

struct Field {
    QString name;
    FieldType type = FieldType::Text;
    int decimals = 0;
    int length = 0;  // display width in characters
};

class ResultSet;

// One row of a result; a row number outside the result reads as no values.
class Row {
public:
    Row(const ResultSet* set, qsizetype number) : set_(set), number_(number) {}
    // By field name (any case) or 1-based position; an unknown field gives
    // no value.
    core::Value field(QStringView name) const;
    core::Value field(int position) const;
    core::Value operator[](QStringView name) const { return field(name); }
    QString text(QStringView name) const { return field(name).toString(); }
    bool isValid() const;
    qsizetype number() const { return number_; }

private:
    const ResultSet* set_;
    qsizetype number_;
};

// What a statement returns. Values arrive typed: integer and decimal
// columns as numbers (NULL becomes 0), DATE columns as dates (NULL or the
// zero date become the empty date), anything else as text (NULL stays no
// value). Cells are kept as the server's bytes and converted when read.
class ResultSet {
public:
    ResultSet() = default;
    static ResultSet failure(int code, QString message);

    bool netErr() const { return failed_; }
    bool ok() const { return !failed_; }
    const QString& error() const { return error_; }
    int errorCode() const { return code_; }

    qsizetype lastRec() const { return rows_; }
    qsizetype size() const { return rows_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const QList<Field>& fields() const { return fields_; }
    // 0-based index of a field, any case; -1 when unknown.
    int fieldIndex(QStringView name) const;

    Row row(qsizetype number) const { return Row(this, number); }
    Row first() const { return Row(this, 1); }
    // 1-based row and column.
    core::Value value(qsizetype row, int column) const;
    bool isNull(qsizetype row, int column) const;
    // The raw bytes of a cell (binary columns).
    QByteArray bytes(qsizetype row, int column) const;

    quint64 insertId() const { return insertId_; }
    quint64 affectedRows() const { return affectedRows_; }

    // Building (database layer only).
    void setFields(QList<Field> fields);
    void reserve(qsizetype rows, qsizetype dataBytes);
    void appendRow(const char* const* cells, const unsigned long* lengths);
    void setCounts(quint64 insertId, quint64 affectedRows) {
        insertId_ = insertId;
        affectedRows_ = affectedRows;
    }
    void setFailure(int code, QString message);

private:
    const char* cell(qsizetype row, int column, qint32* length) const;

    QList<Field> fields_;
    QHash<QString, int> index_;
    QByteArray data_;
    std::vector<qint64> offsets_;  // per cell; -1 for NULL
    std::vector<qint32> lengths_;
    qsizetype rows_ = 0;
    bool failed_ = false;
    int code_ = 0;
    QString error_;
    quint64 insertId_ = 0;
    quint64 affectedRows_ = 0;
};

}  // namespace tarvo::db
