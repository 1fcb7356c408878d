/*
 * Reads and writes a dBASE III table file that several program copies share. readHeader parses the
 * 32-byte header and the field descriptors, then checks the file size against the record count;
 * every public operation opens the file anew and starts there. append locks the header's 32 bytes,
 * writes the record and a new end mark, then stores the date and count in the header. update and
 * markDeleted go through rewriteRecord, which locks only that record's bytes. Readers take no
 * lock, so they accept one record beyond the count.
 */
#include "app/dbf_table.h"

#include <QDate>
#include <QFile>
#include <QtEndian>
#include <fcntl.h>
#include <unistd.h>

namespace tarvo::app {

namespace {

// Deletion flag, the first byte of every record; append writes a blank there for a live record.
constexpr char kDeleted = '*';
// End-of-file mark that follows the last record.
constexpr char kEndOfFile = 0x1A;
constexpr unsigned char kWindowsEasternEurope = 0xC8;  // language driver of code page 1250

}  // namespace

struct DbfTable::Header {
    quint32 count = 0;
    quint16 headerLength = 0;
    quint16 recordLength = 0;
    QList<DbfTable::FieldDef> fields;
};

namespace {
using Header = DbfTable::Header;

// With the default 50 ms sleep, 100 tries give up after about five seconds.
constexpr int kLockAttempts = 100;

// Holds a POSIX write lock on a byte range for its lifetime. Tries up to a
// hundred times, telling the wait callback after each failure.
class RangeLock {
public:
    // F_SETLK never waits, so the loop does the waiting; if the range stays held through every
    // attempt, ok() stays false instead of blocking.
    RangeLock(int fd, off_t start, off_t length, bool record, const DbfTable::LockWait& wait)
        : fd_(fd), start_(start), length_(length) {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = start_;
        fl.l_len = length_;
        for (int attempt = 1; attempt <= kLockAttempts; ++attempt) {
            if (fcntl(fd_, F_SETLK, &fl) == 0) {
                ok_ = true;
                return;
            }
            if (wait) {
                wait(attempt, record);
            } else {
                usleep(50000);
            }
        }
    }
    // Releases the same range whether or not the lock was taken.
    ~RangeLock() {
        struct flock fl {};
        fl.l_type = F_UNLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = start_;
        fl.l_len = length_;
        fcntl(fd_, F_SETLK, &fl);
    }
    bool ok() const { return ok_; }

private:
    int fd_;
    off_t start_;
    off_t length_;
    bool ok_ = false;
};

// Writers hold the header lock, so the file must be exactly what the header
// says (an end-of-file mark may follow). A reader may meet one record whose
// append is still on its way, never less than the header counts.
enum class SizeCheck { Exact, WhileAppending };

// Offsets follow dBASE III: the 32-bit count is at byte 4, and the 16-bit header and record
// lengths are at 8 and 10, all little-endian.
core::Result<Header> readHeader(QFile& f, SizeCheck check = SizeCheck::Exact) {
    f.seek(0);
    const QByteArray fixed = f.read(32);
    if (fixed.size() != 32) {
        return core::fail(QStringLiteral("Hibás szervertábla: ") + f.fileName());
    }
    Header h;
    h.count = qFromLittleEndian<quint32>(fixed.constData() + 4);
    h.headerLength = qFromLittleEndian<quint16>(fixed.constData() + 8);
    h.recordLength = qFromLittleEndian<quint16>(fixed.constData() + 10);
    // The header is 32 fixed bytes, 32 per field and a 0x0D terminator, so a two-field table has
    // 97 bytes and (97 - 33) / 32 = 2 descriptors.
    const int n = (h.headerLength - 33) / 32;
    for (int i = 0; i < n; ++i) {
        const QByteArray d = f.read(32);
        // A short read or the 0x0D terminator ends the loop early; the width-sum check below then
        // rejects a header that lost fields.
        if (d.size() != 32 || d[0] == 0x0D) {
            break;
        }
        QByteArray name = d.left(11);
        // Names are NUL-padded within their 11 bytes; an 11-character name has no NUL and keeps
        // all 11 bytes.
        name.truncate(name.indexOf('\0') < 0 ? 11 : name.indexOf('\0'));
        // The width is the unsigned byte at offset 16, so it runs from 0 to 255.
        h.fields.append({name, static_cast<unsigned char>(d[16])});
    }
    // Starts at 1 to count the deletion-flag byte of each record.
    int sum = 1;
    for (const auto& fd : h.fields) {
        sum += fd.width;
    }
    if (h.fields.isEmpty() || sum != h.recordLength) {
        return core::fail(QStringLiteral("Hibás szervertábla: ") + f.fileName());
    }
    // For example, header 97, record length 21 and count 3 give 160 bytes; 161 is accepted only
    // when byte 160 is the end mark.
    const qint64 expected = h.headerLength + static_cast<qint64>(h.count) * h.recordLength;
    const qint64 size = f.size();
    bool fits = size == expected;
    if (size == expected + 1) {
        f.seek(expected);
        fits = f.read(1) == QByteArray(1, kEndOfFile);
    }
    // A reader of that example also accepts 181 or 182 bytes: a record that append has written but
    // not yet counted in the header.
    if (!fits && check == SizeCheck::WhileAppending) {
        fits = size == expected + h.recordLength || size == expected + h.recordLength + 1;
    }
    if (!fits) {
        return core::fail(QStringLiteral("Sérült szervertábla: ") + f.fileName() +
                              QStringLiteral(" (a mérete nem egyezik a fejlécében írtakkal), nem írok bele. "
                                             "Állítsa helyre, vagy nevezze át, és a program újat készít."),
                          QStringLiteral("size %1, header says %2").arg(size).arg(expected));
    }
    return h;
}

// The year is stored as years since 1900, then the month and the day, giving the date of last
// update.
QByteArray dateBytes() {
    const QDate d = QDate::currentDate();
    QByteArray b(3, '\0');
    b[0] = static_cast<char>(d.year() - 1900);
    b[1] = static_cast<char>(d.month());
    b[2] = static_cast<char>(d.day());
    return b;
}

// Each value is cut to its field width and blank-padded; a missing value becomes all blanks and
// extra values are dropped. For width 5, "AB" becomes "AB   ".
QByteArray recordBytes(const Header& h, char flag, const QList<QByteArray>& values) {
    QByteArray rec(1, flag);
    for (int i = 0; i < h.fields.size(); ++i) {
        QByteArray v = i < values.size() ? values[i] : QByteArray();
        v.truncate(h.fields[i].width);
        rec += v.leftJustified(h.fields[i].width, ' ');
    }
    return rec;
}

core::Result<void> openFile(QFile& f, QIODevice::OpenMode mode) {
    if (!f.open(mode)) {
        return core::fail(QStringLiteral("Nem nyitható meg: ") + f.fileName(), f.errorString());
    }
    return {};
}

}  // namespace

bool DbfTable::exists() const { return QFile::exists(path_); }

// Truncates any existing file. Every field is written as a character field ('C'), and names are
// cut to 10 bytes so the 11th byte stays NUL.
core::Result<void> DbfTable::create(const QList<FieldDef>& fields) {
    QFile f(path_);
    if (auto o = openFile(f, QIODevice::WriteOnly | QIODevice::Truncate); !o) {
        return o;
    }
    QByteArray head(32, '\0');
    head[0] = 0x03;
    head.replace(1, 3, dateBytes());
    // Two fields give 32 + 64 + 1 = 97.
    const quint16 headerLength = static_cast<quint16>(32 + 32 * fields.size() + 1);
    quint16 recordLength = 1;
    for (const auto& fd : fields) {
        recordLength += static_cast<quint16>(fd.width);
    }
    qToLittleEndian<quint16>(headerLength, head.data() + 8);
    qToLittleEndian<quint16>(recordLength, head.data() + 10);
    head[29] = static_cast<char>(kWindowsEasternEurope);
    for (const auto& fd : fields) {
        QByteArray d(32, '\0');
        d.replace(0, std::min<qsizetype>(fd.name.size(), 10), fd.name.left(10));
        d[11] = 'C';
        d[16] = static_cast<char>(fd.width);
        head += d;
    }
    head += '\x0D';
    // A new table is its header plus the end mark, which readHeader accepts as expected + 1 with a
    // count of 0.
    head += kEndOfFile;
    if (f.write(head) != head.size()) {
        return core::fail(QStringLiteral("Nem írható: ") + path_, f.errorString());
    }
    return {};
}

core::Result<QList<DbfTable::FieldDef>> DbfTable::fields() const {
    QFile f(path_);
    if (auto o = openFile(f, QIODevice::ReadOnly); !o) {
        return std::unexpected(o.error());
    }
    // Reads without a lock, hence the looser size check.
    auto h = readHeader(f, SizeCheck::WhileAppending);
    if (!h) {
        return std::unexpected(h.error());
    }
    return h->fields;
}

core::Result<QList<DbfTable::Record>> DbfTable::records() const {
    QFile f(path_);
    if (auto o = openFile(f, QIODevice::ReadOnly); !o) {
        return std::unexpected(o.error());
    }
    auto h = readHeader(f, SizeCheck::WhileAppending);
    if (!h) {
        return std::unexpected(h.error());
    }
    QList<Record> out;
    f.seek(h->headerLength);
    // Reads no further than the header count, so a record that was appended but not yet counted is
    // left out.
    for (quint32 i = 0; i < h->count; ++i) {
        const QByteArray rec = f.read(h->recordLength);
        if (rec.size() != h->recordLength) {
            break;  // a record cut short by a crash is not a record
        }
        Record r;
        // Numbers are 1-based positions that include deleted slots, so they stay stable for update
        // and markDeleted.
        r.number = static_cast<int>(i + 1);
        r.deleted = rec[0] == kDeleted;
        int at = 1;
        for (const auto& fd : h->fields) {
            r.values.append(rec.mid(at, fd.width));
            at += fd.width;
        }
        out.append(r);
    }
    return out;
}

core::Result<int> DbfTable::append(const std::function<QList<QByteArray>(int)>& fill) {
    QFile f(path_);
    // Unbuffered, so each write goes straight to the descriptor that the fcntl lock covers.
    if (auto o = openFile(f, QIODevice::ReadWrite | QIODevice::Unbuffered); !o) {
        return std::unexpected(o.error());
    }
    RangeLock lock(f.handle(), 0, 32, false, lockWait_);  // the header holds the record count
    if (!lock.ok()) {
        return core::fail(QStringLiteral("A szervertábla zárolása nem sikerült."));
    }
    // Exact size check: while the header lock is held, no other append can be half done.
    auto h = readHeader(f);
    if (!h) {
        return std::unexpected(h.error());
    }
    const int number = static_cast<int>(h->count + 1);
    // The record overwrites the old end mark, and a new end mark follows it.
    const QByteArray rec = recordBytes(*h, ' ', fill(number)) + kEndOfFile;
    // The end of the last counted record, where the old end mark sits.
    f.seek(h->headerLength + static_cast<qint64>(h->count) * h->recordLength);
    // The record reaches the file before the header count, so a reader never counts a record whose
    // bytes are not there yet.
    if (f.write(rec) != rec.size() || !f.flush()) {
        return core::fail(QStringLiteral("Nem írható: ") + path_, f.errorString());
    }
    // Bytes 1-3 hold the update date and bytes 4-7 the count, so a single 7-byte write at offset 1
    // updates both.
    QByteArray head(7, '\0');
    head.replace(0, 3, dateBytes());
    qToLittleEndian<quint32>(static_cast<quint32>(number), head.data() + 3);
    f.seek(1);
    f.write(head);
    f.flush();
    return number;
}

core::Result<void> DbfTable::rewriteRecord(int number, const std::function<QByteArray(const Header&, char flag)>& bytes) {
    QFile f(path_);
    if (auto o = openFile(f, QIODevice::ReadWrite | QIODevice::Unbuffered); !o) {
        return o;
    }
    auto h = readHeader(f, SizeCheck::WhileAppending);
    if (!h) {
        return std::unexpected(h.error());
    }
    // Rejects 0, negative numbers and numbers past the header count.
    if (number < 1 || static_cast<quint32>(number) > h->count) {
        return core::fail(QStringLiteral("Nincs ilyen rekord: ") + QString::number(number));
    }
    // For record 2, with header 97 and record length 21, this is 97 + 21 = 118.
    const qint64 at = h->headerLength + static_cast<qint64>(number - 1) * h->recordLength;
    // Only this record's bytes are locked, so appends and changes to other records go ahead
    // alongside it.
    RangeLock lock(f.handle(), at, h->recordLength, true, lockWait_);
    if (!lock.ok()) {
        return core::fail(QStringLiteral("A rekord zárolása nem sikerült."));
    }
    f.seek(at);
    // The current deletion flag, read under the lock so that bytes can keep it.
    const QByteArray oldFlag = f.read(1);
    // bytes may return the whole record or just a prefix; writing always starts at the flag byte.
    const QByteArray rec = bytes(*h, oldFlag.isEmpty() ? ' ' : oldFlag[0]);
    f.seek(at);
    if (f.write(rec) != rec.size() || !f.flush()) {
        return core::fail(QStringLiteral("Nem írható: ") + path_, f.errorString());
    }
    return {};
}

core::Result<void> DbfTable::update(int number, const QList<QByteArray>& values) {
    return rewriteRecord(number, [&values](const Header& h, char flag) {
        return recordBytes(h, flag, values);
    });
}

core::Result<void> DbfTable::markDeleted(int number) {
    // Writes only the flag byte; the values stay where they are.
    return rewriteRecord(number, [](const Header&, char) { return QByteArray(1, kDeleted); });
}

// A record lock adds " tételen" after the alias, a file lock adds "-on"; the attempt is
// right-aligned in two characters.
QString lockWaitText(const QString& alias, bool record, int attempt) {
    return QStringLiteral("Dolgoznak: ") + alias + (record ? QStringLiteral(" tételen") : QStringLiteral("-on")) +
           QStringLiteral(" Vár:") + QStringLiteral("%1").arg(attempt, 2);
}

}  // namespace tarvo::app
