/*
 * Stores a query result as one flat byte buffer of cell data, with per-cell offset and length
 * arrays laid out row after row, and converts a cell to a typed value only when it is read. The
 * database layer calls setFields first, so the row width and the name index are known, then
 * reserve and appendRow once per row. Readers use 1-based row and column numbers through value,
 * bytes and isNull, or through Row, which asks the set again on each read. A failed statement
 * carries its code and message in the same object instead of rows.
 */
#include "db/result_set.h"

#include <charconv>

namespace tarvo::db {

using core::Value;

ResultSet ResultSet::failure(int code, QString message) {
    ResultSet r;
    r.setFailure(code, std::move(message));
    return r;
}

void ResultSet::setFailure(int code, QString message) {
    failed_ = true;
    code_ = code;
    error_ = std::move(message);
}

// Must run before any appendRow, because the cell layout depends on fields_.size(). Keys are
// lowercased so fieldIndex can match any case; when two names differ only in case, the later field
// owns the key.
void ResultSet::setFields(QList<Field> fields) {
    fields_ = std::move(fields);
    index_.clear();
    for (int i = 0; i < fields_.size(); ++i) {
        index_.insert(fields_[i].name.toLower(), i);
    }
}

void ResultSet::reserve(qsizetype rows, qsizetype dataBytes) {
    offsets_.reserve(static_cast<size_t>(rows * fields_.size()));
    lengths_.reserve(static_cast<size_t>(rows * fields_.size()));
    data_.reserve(dataBytes);
}

// cells and lengths must each hold fieldCount() entries. A NULL cell gets offset -1, so cell() can
// tell it from an empty string, which has a real offset and length 0.
void ResultSet::appendRow(const char* const* cells, const unsigned long* lengths) {
    for (int c = 0; c < fields_.size(); ++c) {
        if (cells[c] == nullptr) {
            offsets_.push_back(-1);
            lengths_.push_back(0);
        } else {
            offsets_.push_back(data_.size());
            lengths_.push_back(static_cast<qint32>(lengths[c]));
            data_.append(cells[c], static_cast<qsizetype>(lengths[c]));
        }
    }
    ++rows_;
}

// Tries an exact match first, then the lowercased index. For example, "Name" against a server
// field "name" misses the loop and is found through the key "name".
int ResultSet::fieldIndex(QStringView name) const {
    for (int i = 0; i < fields_.size(); ++i) {
        // Fast path: most callers spell the name as the server does.
        if (fields_[i].name == name) {
            return i;
        }
    }
    return index_.value(name.toString().toLower(), -1);
}

const char* ResultSet::cell(qsizetype row, int column, qint32* length) const {
    if (row < 1 || row > rows_ || column < 1 || column > fields_.size()) {
        return nullptr;
    }
    // Cells are stored row-major: with 3 fields, row 2 column 1 is index (2-1)*3+0 = 3.
    const size_t at = static_cast<size_t>((row - 1) * fields_.size() + (column - 1));
    if (offsets_[at] < 0) {
        return nullptr;
    }
    *length = lengths_[at];
    return data_.constData() + offsets_[at];
}

bool ResultSet::isNull(qsizetype row, int column) const {
    qint32 len = 0;
    return cell(row, column, &len) == nullptr;
}

QByteArray ResultSet::bytes(qsizetype row, int column) const {
    qint32 len = 0;
    const char* p = cell(row, column, &len);
    return p ? QByteArray(p, len) : QByteArray();
}

// The Integer case leaves 0 when from_chars finds no digits. A Decimal that core::Decimal::parse
// rejects falls back to a double. A Date is read from the fixed positions of "yyyy-mm-dd", and the
// zero date gives QDate(0,0,0), an invalid date.
Value ResultSet::value(qsizetype row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > fields_.size()) {
        return {};
    }
    const Field& f = fields_[column - 1];
    qint32 len = 0;
    const char* p = cell(row, column, &len);
    switch (f.type) {
        case FieldType::Integer: {
            std::int64_t v = 0;
            if (p) {
                std::from_chars(p, p + len, v);
            }
            return Value(v);
        }
        case FieldType::Decimal: {
            if (!p) {
                return Value(core::Decimal{0, f.decimals});
            }
            const auto d = core::Decimal::parse(QString::fromLatin1(p, len));
            return d ? Value(*d) : Value(QString::fromLatin1(p, len).toDouble());
        }
        case FieldType::Real: return Value(p ? QByteArray(p, len).toDouble() : 0.0);
        case FieldType::Date: {
            if (!p || len < 10) {
                return Value(QDate());
            }
            auto num = [p](int from, int n) {
                int v = 0;
                std::from_chars(p + from, p + from + n, v);
                return v;
            };
            return Value(QDate(num(0, 4), num(5, 2), num(8, 2)));
        }
        case FieldType::Text:
        case FieldType::Binary: return p ? Value(QString::fromUtf8(p, len)) : Value();
    }
    return {};
}

core::Value Row::field(QStringView name) const {
    const int i = set_->fieldIndex(name);
    return i < 0 ? core::Value() : set_->value(number_, i + 1);
}

core::Value Row::field(int position) const { return set_->value(number_, position); }

bool Row::isValid() const { return number_ >= 1 && number_ <= set_->lastRec(); }

}  // namespace tarvo::db
