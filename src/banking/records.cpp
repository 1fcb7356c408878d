/*
 * Holds the statement sources and the fixed-position field layouts of the three record kinds, plus
 * helpers that read, describe and parse those fields and turn a file's raw bytes into numbered
 * lines. A field is read through its table row: fieldSpec finds the row through a lazily built
 * index, and field() cuts the characters out and blank-pads a short line. describeLine walks the
 * table in layout order and calls describe, which may read hidden helper rows (shown = false) to
 * turn an amount into whole forints. splitLines may return lines that point into the caller's
 * buffer, so that buffer must outlive them.
 */
#include "banking/records.h"

#include "core/codecs.h"

#include <QCryptographicHash>
#include <array>

namespace tarvo::banking {

namespace {

using enum RecordKind;
using F = FieldId;
using D = Describe;

// sources() hands out this array as it stands, so its order is the order of the monthly summary's
// columns; sourceByLabel and sourceByNumber scan it linearly and return the first match.
constexpr SourceInfo kSources[] = {
    {Source::Dorvany, u"DORVÁNYI TKSZ", "dorvany", core::Folder::Bank, Statement, u"Dorvány"},
    {Source::Mohacs, u"MOHÁCS TKSZ", "mohacs", core::Folder::Bank, Statement, u"Mohács"},
    {Source::Mecsek, u"MECSEKVIDÉKE TKSZ", "mecsek", core::Folder::Bank, Statement, u"Mecsek"},
    {Source::Borota, u"BOROTA TKSZ", "borota", core::Folder::Bank, Statement, u"Borota"},
    {Source::UgiroDorvany, u"UGIRO DORVÁNY", "ugiro_dorvany", core::Folder::DirectDebit,
     DirectDebit, u"D. TKSZ Ugiro"},
    {Source::Otp, u"OTP", "otp", core::Folder::OtpExport, Statement, u"OTP"},
    {Source::UgiroOtp, u"UGIRO OTP", "ugiro_otp", core::Folder::OtpExport, DirectDebit,
     u"OTP Ugiro"},
    {Source::Cheque, u"SÁRGA CSEKK", "sarga_csekk", core::Folder::OtpExport, Cheque, u"S.Csekk"},
};

constexpr const char16_t* kDdAnswerDateText =
    u"Szóköz, ha a T424 mező értéke: NO - egyébként feldolgozási dátum";

// clang-format off
constexpr FieldSpec kFields[] = {
    {Statement, F::StmRecordType, u"Rekordtípus", 1, 2, D::Text, u"\"12\" (minden adatrekordban állandó)"},
    {Statement, F::StmTransactionType, u"Tranzakciótípus", 3, 6, D::Text, u"Bankfüggő!"},
    {Statement, F::StmTransactionId, u"A tranzakció banki azonosítója", 9, 15},
    {Statement, F::StmAmount, u"A megbízás összege", 24, 16, D::SignedForint},
    {Statement, F::Other, u"A megbízás devizaneme", 40, 3},
    {Statement, F::Other, u"A megbízó bankja 1", 43, 35},
    {Statement, F::Other, u"A megbízó bankja 2", 78, 35},
    {Statement, F::Other, u"A megbízó bankja 3", 113, 35},
    {Statement, F::Other, u"A megbízó bankja 4", 148, 35},
    {Statement, F::Other, u"A megbízó neve 1", 183, 35},
    {Statement, F::Other, u"A megbízó neve 2", 218, 35},
    {Statement, F::Other, u"A megbízó neve 3", 253, 35},
    {Statement, F::Other, u"A megbízó neve 4", 288, 35},
    {Statement, F::Other, u"A megbízó számlaszáma", 323, 34},
    {Statement, F::Other, u"Közlemény 1", 357, 35},
    {Statement, F::Other, u"Közlemény 2", 392, 35},
    {Statement, F::Other, u"Közlemény 3", 427, 35},
    {Statement, F::Other, u"Közlemény 4", 462, 35},
    {Statement, F::Other, u"A kedvezményezett bankja 1", 497, 35},
    {Statement, F::Other, u"A kedvezményezett bankja 2", 532, 35},
    {Statement, F::Other, u"A kedvezményezett bankja 3", 567, 35},
    {Statement, F::Other, u"A kedvezményezett bankja 4", 602, 35},
    {Statement, F::Other, u"A kedvezményezett neve 1", 637, 35},
    {Statement, F::Other, u"A kedvezményezett neve 2", 672, 35},
    {Statement, F::Other, u"A kedvezményezett neve 3", 707, 35},
    {Statement, F::Other, u"A kedvezményezett neve 4", 742, 35},
    {Statement, F::Other, u"A kedvezményezett számlaszáma", 777, 34},
    {Statement, F::Other, u"Bizonylatszám", 811, 6},
    {Statement, F::StmDueDate, u"Határidő", 817, 8, D::Text, u"Csak határidős inkasszó esetén"},
    {Statement, F::Other, u"A jóváírás számlaszáma", 825, 24},
    {Statement, F::Other, u"A jóváírás devizaneme", 849, 3},
    {Statement, F::StmCreditFinal, u"A jóváírás végső összege", 852, 16, D::FinalAmount},
    {Statement, F::StmCreditValueDate, u"A jóváírás értéknapja", 868, 8, D::Text, u"ÉÉÉÉHHNN"},
    {Statement, F::Other, u"A terhelés számlaszáma", 876, 24},
    {Statement, F::Other, u"A terhelés devizaneme", 900, 3},
    {Statement, F::StmDebitFinal, u"A terhelés végső összege", 903, 16, D::FinalAmount},
    {Statement, F::StmDebitValueDate, u"A terhelés értéknapja", 919, 8, D::Text, u"ÉÉÉÉHHNN"},
    {Statement, F::StmCodes, u"Megbízó országkód", 927, 2, D::Text, u"Üres/nem használt mező"},
    {Statement, F::StmCodes, u"Kedvezményezett országkód", 929, 2, D::Text, u"Üres/nem használt mező"},
    {Statement, F::StmCodes, u"Jogcímkód", 931, 3, D::Text, u"Üres/nem használt mező"},
    {Statement, F::StmSignedForint, u"A megbízás összege", 24, 14, D::None, nullptr, false},
    {Statement, F::StmCreditFinalForint, u"A jóváírás végső összege", 852, 14, D::None, nullptr, false},
    {Statement, F::StmDebitFinalForint, u"A terhelés végső összege", 903, 14, D::None, nullptr, false},
    {Statement, F::StmHeaderDate, u"Kivonat dátuma", 86, 8, D::None, nullptr, false},

    {DirectDebit, F::DdItemType, u"Tétel típus", 1, 2},
    {DirectDebit, F::DdSequence, u"Tételsorszám", 3, 6, D::Text,
     u"A tétel eredeti, csoportos megbízás üzeneten belüli (T211 mezőjén jelzett) sorszáma"},
    {DirectDebit, F::DdAmount, u"Összeg", 9, 10, D::DdAmount},
    {DirectDebit, F::DdOriginalDate, u"Az eredeti tétel feldolgozási dátuma", 19, 8, D::Text,
     u"megegyezik a CS-STÁTUS üzenet F225.1 mezőjének értékével"},
    {DirectDebit, F::DdAnswerCode, u"A tételre vonatkozó, címzett bank általi visszajelzés-információ", 27, 2, D::Text,
     u"00 - Teljesített beszedés, vv-Visszautasítás oka, NO - nem érkezett válasz"},
    {DirectDebit, F::DdAnswerDate, u"A válasz feldolgozási dátuma", 29, 8, D::Text, kDdAnswerDateText},
    {DirectDebit, F::DdDebitDate, u"Ügyfélszámla terhelési dátuma", 37, 8, D::Text,
     u"A címzett bank ezen a napon terhelte meg a kötelezett számláját - szóköz, ha a T424 mező értéke != 00"},
    {DirectDebit, F::DdAnswerReference, u"A válasz hivatkozási dátuma", 45, 29, D::Text,
     u"A válasz BZSR hivatkozási kódja - szóköz, ha a T424 értéke \"NO\""},
    {DirectDebit, F::DdOriginalReference, u"Az eredeti BZSR hivatkozási kód", 74, 29, D::Text,
     u"Az eredeti tételből képzett BZSR tranzakció hivatkozási kódja"},
    {DirectDebit, F::DdCustomer, u"Ügyfélazonosító", 103, 24, D::Text, u"Az eredeti tétel T215 mezője"},
    {DirectDebit, F::DdCustomerNumber, u"Ügyfélazonosító", 105, 6, D::None, nullptr, false},
    {DirectDebit, F::DdHeaderDate, u"Állomány dátuma", 23, 8, D::None, nullptr, false},

    {Cheque, F::ChqProcessingDateShort, u"Feldolgozás kelte", 1, 6, D::Text, u"ÉÉHHNN"},
    {Cheque, F::ChqBeneficiaryAccount, u"Kedvezményezett számlaszám", 7, 24, D::Text, u"Balra igazítva"},
    {Cheque, F::Other, u"Tételrekord sorszáma", 31, 6},
    {Cheque, F::ChqPayerId, u"Befizető azonosító", 37, 24, D::PayerId},
    {Cheque, F::Other, u"Hibajel", 61, 1},
    {Cheque, F::ChqAmount, u"Befizetett összeg", 62, 9, D::ChequeAmount},
    {Cheque, F::Other, u"Felvevő postahivatal azonosítója", 71, 4},
    {Cheque, F::ChqPaymentDateShort, u"Befizetés kelte", 75, 6, D::Text, u"ÉÉHHNN"},
    {Cheque, F::Other, u"Tranzakciókód", 81, 2},
    {Cheque, F::Other, u"Gyártó kód", 83, 3},
    {Cheque, F::Other, u"Bizonylatsorszám", 86, 8},
    {Cheque, F::ChqOutputCode, u"Output kód", 94, 2, D::Text, u"31 v. 32"},
    {Cheque, F::ChqPostalId, u"A postai rendszer egyedi belső azonosítója", 96, 16},
    {Cheque, F::ChqProcessingDate, u"Feldolgozás kelte", 112, 8, D::Text, u"ÉÉÉÉHHNN"},
    {Cheque, F::ChqPaymentDate, u"Befizetés kelte", 120, 8, D::Text, u"ÉÉÉÉHHNN"},
    {Cheque, F::ChqSubscriberNumber, u"Befizető azonosító", 54, 6, D::None, nullptr, false},
};
// clang-format on

constexpr int kFieldIds = static_cast<int>(FieldId::ChqSubscriberNumber) + 1;

// The first table row of each id (Other and the code fields repeat).
const std::array<const FieldSpec*, kFieldIds>& index() {
    // The static local is built once, on the first call. Value-initialising the array leaves each
    // slot null until a row claims it, and each FieldId has at least one row in kFields.
    static const auto built = [] {
        std::array<const FieldSpec*, kFieldIds> a{};
        for (const FieldSpec& f : kFields) {
            auto& slot = a[static_cast<int>(f.id)];
            // Only the first row of an id is kept, so repeated ids resolve to their earliest row:
            // StmCodes gives "Megbízó országkód" at 927, length 2, not the later code fields.
            if (!slot) {
                slot = &f;
            }
        }
        return a;
    }();
    return built;
}

// Text that parseForint rejects counts as 0: "+00000000012345" gives "12345", while a blank or
// "12a" gives "0".
QString number(const QString& text) {
    return QString::number(parseForint(text).value_or(0));
}

// Amount descriptions read a different field from the same line rather than the row's own value:
// the signed amount uses the 14 characters at 24, without the two decimals the 16-character row
// holds.
QString describe(const FieldSpec& f, const QString& line) {
    switch (f.describe) {
        case D::None:
            return {};
        case D::Text:
            return QString::fromUtf16(f.text);
        case D::SignedForint:
            return number(field(line, F::StmSignedForint)) + QStringLiteral(" Ft");
        case D::FinalAmount:
            // Any FinalAmount row other than StmCreditFinal takes the debit part at 903, so a new
            // FinalAmount row would be described from the debit amount.
            return number(field(line, f.id == F::StmCreditFinal ? F::StmCreditFinalForint
                                                                : F::StmDebitFinalForint)) +
                   QStringLiteral(" Ft - 2 tizedes, tizedesvessző nélkül");
        case D::DdAmount:
            // DdAmount and ChequeAmount parse the row's own characters, for example the 10
            // characters at 9 of a direct-debit item.
            return number(field(line, f.id)) +
                   QStringLiteral(" Ft - Megegyezik az eredeti tétel T213 mezőjének értékével");
        case D::ChequeAmount:
            return number(field(line, f.id)) + QStringLiteral(" Ft");
        case D::PayerId:
            // The payer id is described by the subscriber number alone, characters 54–59, prefixed
            // with "ID".
            return QStringLiteral("Jobbra ütköztetve: ID") + field(line, F::ChqSubscriberNumber);
    }
    // Reached only when the describe value lies outside the enum's listed cases.
    return {};
}

}  // namespace

std::span<const SourceInfo> sources() {
    return kSources;
}

const SourceInfo* sourceByLabel(QStringView label) {
    for (const SourceInfo& s : kSources) {
        // The match is exact and case-sensitive against the label text; a label matching no source
        // gives nullptr.
        if (label == QStringView(s.label)) {
            return &s;
        }
    }
    return nullptr;
}

const SourceInfo* sourceByNumber(int number) {
    for (const SourceInfo& s : kSources) {
        if (s.number() == number) {
            return &s;
        }
    }
    return nullptr;
}

std::span<const FieldSpec> fieldTable() {
    return kFields;
}

const FieldSpec& fieldSpec(FieldId id) {
    // Returns the first table row of the id, so for ids that repeat, position and length are those
    // of that first row.
    return *index()[static_cast<int>(id)];
}

QString field(const QString& line, int position, int length) {
    // Positions are 1-based, hence the minus one. mid returns fewer characters, or none, when the
    // line ends early, and the padding restores the full length: a 100-character line read at 86
    // for 20 gives 15 characters and 5 blanks.
    QString out = line.mid(position - 1, length);
    if (out.size() < length) {
        out.append(QString(length - out.size(), u' '));
    }
    return out;
}

QString field(const QString& line, FieldId id) {
    const FieldSpec& f = fieldSpec(id);
    return field(line, f.position, f.length);
}

QList<FieldRow> describeLine(RecordKind kind, const QString& line) {
    QList<FieldRow> rows;
    for (const FieldSpec& f : kFields) {
        // Rows of other kinds and hidden helper rows never become details rows.
        if (f.kind != kind || !f.shown) {
            continue;
        }
        const QString value = field(line, f.position, f.length);
        // A field that is all blanks, including one past the end of a short line, is left out. A
        // non-blank value keeps its blanks.
        if (value.trimmed().isEmpty()) {
            continue;
        }
        rows.append({QString::fromUtf16(f.label), value, describe(f, line)});
    }
    return rows;
}

QString kindTitle(RecordKind kind) {
    switch (kind) {
        case Statement:
            return QStringLiteral("STM rekord");
        case DirectDebit:
            return QStringLiteral("UGIRO rekord");
        case Cheque:
            return QStringLiteral("Postai sárgacsekk rekord");
    }
    return {};
}

std::optional<qint64> parseForint(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (!t.isEmpty() && (t[0] == u'+' || t[0] == u'-')) {
        negative = t[0] == u'-';
        i = 1;
    }
    // Rejects empty text, a sign on its own, and more than 18 digits. The 18-digit cap keeps value
    // * 10 + digit inside qint64, whose maximum has 19 digits.
    if (i >= t.size() || t.size() - i > 18) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        // Example: "-0042" gives the sign, then 0, 0, 4, 42, and finally -42.
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

bool allDigits(QStringView text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    // Checked after the loop, so an empty view gives false although no character failed.
    return !text.isEmpty();
}

QDate parseCompactDate(const QString& text) {
    if (text.size() != 8) {
        return {};
    }
    for (const QChar c : text) {
        if (!c.isDigit()) {
            return {};
        }
    }
    // QDate yields an invalid date for impossible parts, such as month 13 or 20230230, so such
    // text reads as no date.
    return QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
}

QString STMDATE2C(const QString& yyyymmdd) {
    // Input of fewer than eight characters gives shorter or empty pieces around the dashes.
    return yyyymmdd.left(4) + u'-' + yyyymmdd.mid(4, 2) + u'-' + yyyymmdd.mid(6, 2);
}

SplitFile splitLines(const QByteArray& bytes) {
    SplitFile out;
    // Everything from the first 0x1A onward is excluded from the lines; only its tail is kept in
    // afterEof.
    const qsizetype eof = bytes.indexOf('\x1a');
    const qsizetype size = eof < 0 ? bytes.size() : eof;
    int number = 1;
    qsizetype from = 0;
    // A line shares the file's bytes unless a CR must come out of its middle.
    const auto take = [&](qsizetype to) {
        // Trailing CRs are trimmed before the view is taken, so "A\r\r" becomes "A".
        qsizetype end = to;
        while (end > from && bytes[end - 1] == '\r') {
            --end;
        }
        const QByteArrayView view(bytes.constData() + from, end - from);
        if (!view.contains('\r')) {
            // The line points into the caller's bytes with no copy. Only a line with a CR left in
            // its middle is copied, so that the CR can be removed.
            return QByteArray::fromRawData(view.data(), view.size());
        }
        QByteArray line = view.toByteArray();
        line.removeIf([](char c) { return c == '\r'; });
        return line;
    };
    while (from < size) {
        qsizetype lf = bytes.indexOf('\n', from);
        // An LF at or past the 0x1A is ignored, so the text before the 0x1A is handled as an
        // unterminated last line.
        if (lf < 0 || lf >= size) {
            break;
        }
        out.lines.append({number++, take(lf)});
        from = lf + 1;
    }
    if (from < size) {
        QByteArray last = take(size);
        // A last piece that is empty after trimming, such as a lone "\r", is not a line and uses
        // no number. The counter is not advanced either way.
        if (!last.isEmpty()) {
            out.lines.append({number, std::move(last)});
        }
    }
    if (eof >= 0) {
        out.eofLine = number;
        out.afterEof = bytes.mid(eof + 1);
        out.afterEof.removeIf([](char c) { return c == '\r' || c == '\n'; });
    }
    return out;
}

QByteArray firstLine(const QByteArray& bytes) {
    qsizetype end = 0;
    // Stops at the first CR or LF, not at 0x1A. Bytes that start with a line end give an empty
    // result, and bytes with no line end are returned whole.
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
        ++end;
    }
    return bytes.left(end);
}

QString storedLine(const QByteArray& bytes) {
    QString line = core::fromCp1250(bytes);
    // Both kinds of quote become '#', so two lines that differ only in their quote characters
    // store, and hash, the same.
    line.replace(u'"', u'#');
    line.replace(u'\'', u'#');
    return line;
}

QString lineHash(const QString& stored) {
    // toHex writes lower-case digits, so the 16-byte MD5 of the UTF-8 text always comes out as 32
    // characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Md5).toHex());
}

}  // namespace tarvo::banking
