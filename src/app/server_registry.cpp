/*
 * Keeps the local list of database servers in a fixed-width table file, with the four connection
 * fields scrambled by a repeating XOR against the installation's key word. Writes go through
 * encode, which converts each value to Windows-1250, checks its width and makes sure scrambling
 * leaves no blank at either end. Reads go through entries, which skips deleted or short records,
 * unscrambles the fields and sorts the result by name. Scrambled fields can only be read or
 * written with a non-empty key word; ensure and add create the file when it is missing.
 */
#include "app/server_registry.h"

#include "core/codecs.h"

#include <algorithm>

namespace tarvo::app {

namespace {

// Strips only space characters, not tabs or other whitespace, from both ends, which matches the
// blank padding of fixed-width fields; an all-blank array comes back empty.
QByteArray trimmedBlanks(QByteArray b) {
    qsizetype start = 0, end = b.size();
    while (start < end && b[start] == ' ') {
        ++start;
    }
    while (end > start && b[end - 1] == ' ') {
        --end;
    }
    return b.mid(start, end - start);
}

// Byte i is XOR-ed with key[i % key.size()], so with a 3-byte key, bytes 0, 1, 2 and 3 use key
// bytes 0, 1, 2 and 0. Applying it twice with the same key gives back the input. An empty key
// would make the modulo divide by zero, so both callers check for that first.
QByteArray xorWith(const QByteArray& bytes, const QByteArray& key) {
    QByteArray out = bytes;
    for (qsizetype i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
    }
    return out;
}

}  // namespace

// An empty key word gives an empty array here, so xorWith is never reached with a zero-length key.
QByteArray CRYPT(const QString& text, const QByteArray& keyWord) {
    if (keyWord.isEmpty()) {
        return {};
    }
    return xorWith(trimmedBlanks(core::toCp1250(text)), keyWord);
}

// The stored field is trimmed before it is unscrambled, so a scrambled byte that equals a blank at
// either end would be lost; encode refuses such values for this reason.
QString DECRYPT(const QByteArray& stored, const QByteArray& keyWord) {
    if (keyWord.isEmpty()) {
        return {};
    }
    return core::fromCp1250(xorWith(trimmedBlanks(stored), keyWord));
}

// Field names and widths are listed in record order. encode relies on entries 1 to 5 lining up
// with its five text values by index. The function-local static builds the list only once.
const QList<DbfTable::FieldDef>& ServerRegistry::layout() {
    static const QList<DbfTable::FieldDef> fields = {
        {"ServerId", 5}, {"ServerNev", 15}, {"Server", 15},
        {"Database", 20}, {"SQLUser", 20}, {"SQLPassw", 20}};
    return fields;
}

// Creates the file if it is absent. The first "1"/"Localhost" record, with empty connection
// fields, is added only when records() returns nothing at all.
core::Result<void> ServerRegistry::ensure() {
    if (!table_.exists()) {
        if (auto c = table_.create(layout()); !c) {
            return c;
        }
    }
    auto all = table_.records();
    if (!all) {
        return std::unexpected(all.error());
    }
    if (all->isEmpty()) {
        // The record number that append passes in is ignored; the id field is always written as
        // "1".
        auto added = table_.append([](int) {
            return QList<QByteArray>{"1", "Localhost", {}, {}, {}, {}};
        });
        if (!added) {
            return std::unexpected(added.error());
        }
    }
    return {};
}

// With no key word, this fails before the file is read, because no field could be unscrambled.
core::Result<QList<ServerEntry>> ServerRegistry::entries() const {
    if (keyWord_.isEmpty()) {
        return core::fail(QStringLiteral(
            "Hiányzik a szervertábla kulcsszava (Tarvo.Ini, [Telepites] SZERVERKULCS)."));
    }
    auto all = table_.records();
    if (!all) {
        return std::unexpected(all.error());
    }
    QList<ServerEntry> out;
    for (const auto& r : *all) {
        // Records marked deleted, and records with fewer than the six layout fields, are skipped
        // without an error.
        if (r.deleted || r.values.size() < 6) {
            continue;
        }
        out.append(ServerEntry{trimmedBlanks(r.values[0]).toInt(),
                               core::fromCp1250(trimmedBlanks(r.values[1])),
                               DECRYPT(r.values[2], keyWord_), DECRYPT(r.values[3], keyWord_),
                               DECRYPT(r.values[4], keyWord_), DECRYPT(r.values[5], keyWord_)});
    }
    // Names are compared by their Windows-1250 bytes, not by locale collation. The stable sort
    // keeps file order among equal names, so two entries both named "Teszt" stay in record order.
    std::stable_sort(out.begin(), out.end(), [](const ServerEntry& a, const ServerEntry& b) {
        return core::toCp1250(a.name) < core::toCp1250(b.name);
    });
    return out;
}

// Produces the six field values in layout order: the id as decimal text, then the name in plain
// form and the four connection values scrambled. It stops at the first value that fails a check
// and names that field's caption.
core::Result<QList<QByteArray>> ServerRegistry::encode(const ServerEntry& e, int id) const {
    if (keyWord_.isEmpty()) {
        return core::fail(QStringLiteral(
            "Hiányzik a szervertábla kulcsszava (Tarvo.Ini, [Telepites] SZERVERKULCS)."));
    }
    const QList<DbfTable::FieldDef>& f = layout();
    const QString captions[] = {QStringLiteral("Szerver neve"), QStringLiteral("Szerver Ip címe"),
                                QStringLiteral("Adatbázis neve"), QStringLiteral("User"),
                                QStringLiteral("Jelszava")};
    const QString values[] = {e.name, e.server, e.database, e.user, e.password};
    QList<QByteArray> out{QByteArray::number(id)};
    // f[i + 1] is the width for value i, because layout entry 0 is the id.
    for (int i = 0; i < 5; ++i) {
        bool lossless = true;
        // The width is checked on the encoded bytes. Windows-1250 uses one byte per character, so
        // a 16-character name is refused against the 15-wide field.
        const QByteArray plain = core::toCp1250(values[i].trimmed(), &lossless);
        if (!lossless) {
            return core::fail(captions[i] + QStringLiteral(": nem tárolható karaktert tartalmaz."));
        }
        if (plain.size() > f[i + 1].width) {
            return core::fail(captions[i] + QStringLiteral(": legfeljebb %1 karakter lehet.")
                                                .arg(f[i + 1].width));
        }
        // The display name is stored plain and is therefore never checked for scrambled blanks.
        if (i == 0) {
            out.append(plain);
            continue;
        }
        // A scrambled blank at either end would be trimmed away when read
        // back, and the value would come back corrupt: refuse it.
        const QByteArray scrambled = CRYPT(values[i], keyWord_);
        if (trimmedBlanks(scrambled).size() != scrambled.size()) {
            return core::fail(captions[i] +
                              QStringLiteral(": ez az érték a titkosítás miatt nem tárolható "
                                             "pontosan, kérem adjon meg másikat."));
        }
        out.append(scrambled);
    }
    return out;
}

// Probing with id 0 only validates the entry; a refused entry neither creates the file nor takes a
// record number. The id plays no part in the checks, so the second encode inside append passes
// just as the probe did, and its result is used without a check.
core::Result<int> ServerRegistry::add(const ServerEntry& entry) {
    // Validate before taking a record number.
    if (auto probe = encode(entry, 0); !probe) {
        return std::unexpected(probe.error());
    }
    if (!table_.exists()) {
        if (auto c = table_.create(layout()); !c) {
            return std::unexpected(c.error());
        }
    }
    return table_.append([this, &entry](int number) { return *encode(entry, number); });
}

// A password that is blank after trimming is replaced by the stored password of the entry with the
// same id. If no entry has that id, the password stays empty. Looking up the stored entry reads
// every entry, so a missing key word fails here as well.
core::Result<void> ServerRegistry::update(const ServerEntry& entry) {
    ServerEntry merged = entry;
    if (merged.password.trimmed().isEmpty()) {
        auto all = entries();
        if (!all) {
            return std::unexpected(all.error());
        }
        for (const auto& e : *all) {
            if (e.id == entry.id) {
                merged.password = e.password;
            }
        }
    }
    auto values = encode(merged, entry.id);
    if (!values) {
        return std::unexpected(values.error());
    }
    return table_.update(entry.id, *values);
}

// The record is only marked deleted, and entries then leaves it out.
core::Result<void> ServerRegistry::remove(int id) { return table_.markDeleted(id); }

}  // namespace tarvo::app
