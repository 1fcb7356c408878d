/*
 * Builds the bank's mandate test files in memory, byte for byte, so they can be checked against
 * the committed copies and fed to the parser. mandateLine writes one 150-byte "03" record through
 * the record builder. join glues records together with CRLF. fixtures assembles the three named
 * files, and fixture looks one up from a list built once. place copies a committed copy into the
 * export folder for the import tests.
 */
#include "banking/mandate_fixtures.h"

#include "banking/record_builder.h"

#include <QDir>
#include <QFile>

namespace tarvo::test::mandates {

// Each field goes at the fixed position passed to put, so a value longer or shorter than its slot
// changes the bytes; the first two values are the same in every record.
QByteArray mandateLine(const Mandate& m) {
    bank::Record r(150);
    r.put(1, QStringLiteral("03"))
        .put(3, QStringLiteral("00000001"))
        .put(11, m.operation)
        .put(27, m.subscriber)
        .put(49, m.account)
        .put(108, m.firstDay)
        .put(116, m.lastDay)
        .put(124, m.mandateDate)
        .put(132, m.limit);
    return r.bytes();
}

namespace {

// CRLF goes between lines and after the last only when finalEol is set: two lines a and b with
// finalEol false give a, CRLF, b and no trailing break.
QByteArray join(const QList<QByteArray>& lines, bool finalEol) {
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || finalEol) {
            out += "\r\n";
        }
    }
    return out;
}

// Eight zeros, written into a date field where the mandate has no such date.
const QString kNone = QStringLiteral("00000000");

}  // namespace

QList<Fixture> fixtures() {
    bank::Record header(150);
    header.put(1, QStringLiteral("01FELHATALMAZÁS 20150302"));
    return {
        // A header of another type, then the records; no LF after the last.
        {QStringLiteral("FELH0302.FKI"),
         join({header.bytes(),
               mandateLine({"U", "000101", "117730160000010100000000", "20150301", kNone,
                            "20150225", "0000000000"}),
               mandateLine(
                   {"T", "000102", "1177301600000002", kNone, "20151231", kNone, "0001500000"}),
               mandateLine(
                   {"U", "999998", "1177301699999998", kNone, kNone, "20150226", "0000020000"}),
               mandateLine(
                   {"T", "000103", "1177301699999999", kNone, kNone, "20150226", "0000000000"}),
               mandateLine({"U", "000104", "11773016 00000104", kNone, "20161231", "20150227",
                            "0000015000"})},
              false)},
        // A "03" record on the first line.
        {QStringLiteral("masik.fki"),
         join({mandateLine({"U", "000105", "1177301600000105", "20150310", kNone, "20150301",
                            "0000999999"})},
              true)},
        // A good record, then an impossible date: nothing of the file counts.
        {QStringLiteral("ROSSZ.FKI"),
         join({header.bytes(),
               mandateLine(
                   {"U", "000106", "1177301600000106", kNone, kNone, "20150301", "0000000000"}),
               mandateLine({"U", "000107", "1177301600000107", "20150231", kNone, "20150301",
                            "0000000000"})},
              true)},
    };
}

// The list is built once on the first call, so returned references stay valid; an unknown name
// yields the first fixture rather than failing.
const Fixture& fixture(const QString& name) {
    static const QList<Fixture> all = fixtures();
    for (const Fixture& f : all) {
        if (f.name == name) {
            return f;
        }
    }
    return all.first();
}

// Copies the committed file from TARVO_TEST_DATA/ugiro, not the bytes built here, so tests depend
// on those copies matching the builder; if the folder cannot be ensured, the target is the bare
// name.
QString place(const core::DataRoot& folders, const QString& name) {
    const QString folder = folders.ensure(core::Folder::OtpExport).value_or(QString());
    const QString target = QDir(folder).filePath(name);
    QFile::copy(qEnvironmentVariable("TARVO_TEST_DATA") + QStringLiteral("/ugiro/") + name, target);
    return target;
}

}  // namespace tarvo::test::mandates
