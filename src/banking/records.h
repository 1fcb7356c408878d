#pragma once

#include "core/data_root.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <span>

namespace tarvo::banking {

// The three record layouts the banks deliver.
enum class RecordKind { Statement, DirectDebit, Cheque };

// The statement sources: the number is the source's place in the
// payment-type list ("Rendszer\Bank.dat") and its bank_id.
enum class Source {
    Dorvany = 2,
    Mohacs = 3,
    Mecsek = 4,
    Borota = 5,
    UgiroDorvany = 11,
    Otp = 12,
    UgiroOtp = 13,
    Cheque = 14,
};

struct SourceInfo {
    Source source;
    const char16_t* label;  // bank_deposits.bank
    const char* tag;        // archive folder and name part
    core::Folder folder;    // where its files are dropped
    RecordKind kind;
    const char16_t* summaryHeader;  // column of the monthly summary
    int number() const { return static_cast<int>(source); }
    QString labelText() const { return QString::fromUtf16(label); }
};

// In the order of the monthly summary's columns.
std::span<const SourceInfo> sources();
const SourceInfo* sourceByLabel(QStringView label);
const SourceInfo* sourceByNumber(int number);

// Every field the program reads from a line. The fields shown in the
// details window come first, in layout order; the parts after them are
// pieces of shown fields that the rules read on their own.
enum class FieldId {
    Other,
    // Statement data record.
    StmRecordType,
    StmTransactionType,
    StmTransactionId,
    StmAmount,
    StmDueDate,
    StmCreditFinal,
    StmCreditValueDate,
    StmDebitFinal,
    StmDebitValueDate,
    StmCodes,
    StmSignedForint,       // 24–37: sign and whole forints
    StmCreditFinalForint,  // 852–865
    StmDebitFinalForint,   // 903–916
    StmHeaderDate,         // header line: statement date
    // Direct-debit answer item.
    DdItemType,
    DdSequence,
    DdAmount,
    DdOriginalDate,
    DdAnswerCode,
    DdAnswerDate,
    DdDebitDate,
    DdAnswerReference,
    DdOriginalReference,
    DdCustomer,
    DdCustomerNumber,  // 105–110
    DdHeaderDate,      // header line: file date
    // Postal yellow cheque.
    ChqProcessingDateShort,
    ChqBeneficiaryAccount,
    ChqPayerId,
    ChqAmount,
    ChqPaymentDateShort,
    ChqOutputCode,
    ChqPostalId,
    ChqProcessingDate,
    ChqPaymentDate,
    ChqSubscriberNumber,  // 54–59
};

// How the details window describes a field's value.
enum class Describe { None, Text, SignedForint, FinalAmount, DdAmount, ChequeAmount, PayerId };

// One field: position and length in bytes of the Windows-1250 line
// (1-based, one byte per character).
struct FieldSpec {
    RecordKind kind;
    FieldId id;
    const char16_t* label;
    int position;
    int length;
    Describe describe = Describe::None;
    const char16_t* text = nullptr;  // Describe::Text
    bool shown = true;               // a row of the details window
};

// The whole table, every kind.
std::span<const FieldSpec> fieldTable();
const FieldSpec& fieldSpec(FieldId id);
// The field's characters; a short line reads as blank-padded.
QString field(const QString& line, FieldId id);
QString field(const QString& line, int position, int length);

// The details window's rows: non-blank shown fields in table order.
struct FieldRow {
    QString label;
    QString value;
    QString description;
};
QList<FieldRow> describeLine(RecordKind kind, const QString& line);
// "STM rekord", "UGIRO rekord", "Postai sárgacsekk rekord".
QString kindTitle(RecordKind kind);

// Whole forints: an optional sign and digits only (blanks around allowed);
// anything else has no value.
std::optional<qint64> parseForint(const QString& text);
// A real date from yyyymmdd; anything else is the empty date.
QDate parseCompactDate(const QString& text);
// A non-empty run of the digits 0-9 and nothing else.
bool allDigits(QStringView text);
// STMDATE2C: yyyymmdd as yyyy-mm-dd (no check).
QString STMDATE2C(const QString& yyyymmdd);

// A file's lines as the banks write them: LF ends a line, CR is dropped,
// 0x1A ends the file. A last line without LF counts as a line. The lines
// share the given bytes, which must outlive them.
struct RawLine {
    int number = 0;  // 1-based, the header is line 1
    QByteArray bytes;
};
struct SplitFile {
    QList<RawLine> lines;
    QByteArray afterEof;  // bytes after 0x1A (CR and LF dropped)
    int eofLine = 0;      // line number where 0x1A stood (0: none)
};
SplitFile splitLines(const QByteArray& bytes);
// The first line: the bytes before the first CR or LF.
QByteArray firstLine(const QByteArray& bytes);

// The stored form of a line: '"' and '\'' become '#'.
QString storedLine(const QByteArray& bytes);
// MD5 of the stored form in UTF-8, 32 lower-case hexadecimal digits.
QString lineHash(const QString& stored);

}  // namespace tarvo::banking
