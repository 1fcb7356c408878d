/*
 * Stores the lines of bank files as rows of `bank_deposits` and archives each file.
 * `IMPORTCSVTOTABLE` reads a whole file, decodes and hashes its lines in parallel, and numbers
 * identical lines by occurrence. It then looks up already stored rows by hash and by transaction
 * id and applies the source's rules to sort each line into a new row or a log entry. Outside a dry
 * run it inserts the rows in batches, moves the file into the archive folder and commits, in that
 * order, and appends the log entries to the month's error log afterwards. `runImport` holds a
 * lease lock across the listed files and calls the mandate hook once they are done.
 */
#include "banking/import.h"

#include "banking/records.h"
#include "core/codecs.h"
#include "core/formats.h"
#include "core/money.h"
#include "core/text_log.h"
#include "db/helpers.h"
#include "db/lease_lock.h"
#include "db/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <thread>

namespace tarvo::banking {

namespace {

// Used both for a file that cannot be opened and for a cheque list flagged faulty by discovery.
const QString kOpenError = QStringLiteral("FILE NYITÁSI HIBA!");

// `hash` is empty for blank lines, which are dropped. Hash plus `occurrence` names a stored row;
// the third identical line of a file has occurrence 3.
struct Line {
    int number = 0;
    QString text;  // stored form
    QString hash;
    int occurrence = 1;  // how many times this text came so far in the file
};

// `line` points into `lines`, which is not changed after it is filled, so the pointer stays valid
// until the function returns.
struct NewRow {
    const Line* line = nullptr;
    // A null `stmId` is bound as NULL in the insert.
    QString stmId;  // null for direct debits
    qint64 amount = 0;
    QDate date;
    // Set for a line whose identical text came earlier in the same file; such a row is stored with
    // status "already_payed" instead of "new".
    bool repeated = false;
};

// A log entry whose "#ID" and "HASH" are those of the row the hash look-up
// finds; when that row is one of this file's, its id is known only after
// the insert.
struct PendingEntry {
    QString head;  // everything before " - #ID: "
    const Line* line = nullptr;
    qint64 id = 0;
    QString hash;
    // Zero means `id` and `hash` are already final. When `plain` is set, the other fields are
    // ignored.
    int ownOccurrence = 0;  // > 0: the id is of this file's row of that occurrence
    QString plain;          // an entry without id and hash
};

// For example, "Ab12  " becomes "ab12", so stored and new transaction ids are compared in the same
// normalised form.
QString stmKey(const QString& id) {
    // The column compares without trailing blanks and without case.
    qsizetype end = id.size();
    while (end > 0 && id[end - 1] == u' ') {
        --end;
    }
    return id.left(end).toCaseFolded();
}

// Each look-up query binds at most this many values in its IN list; longer lists are split into
// several queries.
constexpr qsizetype kLookupChunk = 500;

// The line without leading and trailing blanks, as a view (lines are long
// and mostly blank-padded: no copies).
QStringView trimmedView(const QString& text) {
    return QStringView(text).trimmed();
}

QString failedMessage(const QString& path, const QString& reason) {
    return QStringLiteral(
               "A(z) %1 állomány importálása nem sikerült, az állomány a helyén maradt: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

}  // namespace

// The name is "yyyyMMdd_HHmmss", the source tag and the original file name, joined by underscores.
QString archiveName(const QDateTime& when, const QString& tag, const QString& fileName) {
    return when.toString(QStringLiteral("yyyyMMdd_HHmmss")) + u'_' + tag + u'_' + fileName;
}

// One log file per month, named "yyyy_MM_error.log", in the Bank folder's "log" subfolder.
QString errorLogPath(const core::DataRoot& folders, const QDate& month) {
    return folders.path(core::Folder::Bank, QStringLiteral("log/") +
                                                month.toString(QStringLiteral("yyyy_MM")) +
                                                QStringLiteral("_error.log"));
}

// With no entries, nothing is created or written. Otherwise each entry is appended as UTF-8
// followed by CR LF. A short write is reported as a failure, although part of the text may already
// be in the file.
core::Result<void> BANKDEPOSITERRORLOG(const core::DataRoot& folders, const QDate& month,
                                       const QStringList& entries) {
    if (entries.isEmpty()) {
        return {};
    }
    auto folder = folders.ensure(core::Folder::Bank, QStringLiteral("log"));
    if (!folder) {
        return std::unexpected(folder.error());
    }
    const QString path = errorLogPath(folders, month);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return core::fail(
            QStringLiteral("A hibanapló nem írható: ") + QDir::toNativeSeparators(path),
            file.errorString());
    }
    QByteArray text;
    for (const QString& e : entries) {
        text += e.toUtf8() + "\r\n";
    }
    if (file.write(text) != text.size()) {
        return core::fail(
            QStringLiteral("A hibanapló nem írható: ") + QDir::toNativeSeparators(path),
            file.errorString());
    }
    return {};
}

core::Result<FileReport> IMPORTCSVTOTABLE(ImportContext& context, const QString& path,
                                          const QString& label, const ImportOptions& options) {
    // An unknown label fails before the file is touched, so the file stays where it is.
    const SourceInfo* source = sourceByLabel(label);
    if (!source) {
        return core::fail(QStringLiteral("Ismeretlen bank: ") + label);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return core::fail(
            kOpenError, QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString());
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const SplitFile split = splitLines(bytes);

    const QDateTime now = context.clock.now();
    const QString stamp = now.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    FileReport report;
    report.path = path;
    report.label = label;
    report.archiveName =
        archiveName(now, QString::fromLatin1(source->tag), QFileInfo(path).fileName());
    const QString& archive = report.archiveName;

    // The lines: the header and blank lines are skipped. Decoding and
    // hashing a large file is split over the processor's cores.
    QList<Line> decoded(std::max<qsizetype>(0, split.lines.size() - 1));
    // Detaching here, before any thread starts, makes sure the threads write through a pointer
    // into a buffer that no longer changes. Each thread fills only its own range of cells.
    Line* const cells = decoded.data();  // detached once, before the threads
    const auto decode = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            Line& l = cells[i];
            // The index is shifted by one so that the first split line, the header, is never
            // decoded.
            l.text = storedLine(split.lines[i + 1].bytes);
            l.number = split.lines[i + 1].number;
            if (!trimmedView(l.text).isEmpty()) {
                l.hash = lineHash(l.text);
            }
        }
    };
    // Files under 4000 lines use the calling thread alone. Otherwise up to four workers run; an
    // unknown core count, reported as 0, is clamped to 1.
    const qsizetype workers =
        decoded.size() < 4000 ? 1
                              : std::clamp<qsizetype>(std::thread::hardware_concurrency(), 1, 4);
    {
        std::vector<std::thread> threads;
        // The step is rounded up, so 10000 lines over 4 workers gives a step of 2500. The threads
        // take 2500–5000, 5000–7500 and 7500–10000, and the calling thread takes 0–2500. `min`
        // keeps any range past the end empty.
        const qsizetype step = (decoded.size() + workers - 1) / workers;
        for (qsizetype w = 1; w < workers; ++w) {
            threads.emplace_back(decode, std::min(decoded.size(), w * step),
                                 std::min(decoded.size(), (w + 1) * step));
        }
        decode(0, std::min(decoded.size(), step));
        for (std::thread& t : threads) {
            t.join();
        }
    }
    QList<Line> lines;
    lines.reserve(decoded.size());
    QHash<QString, int> seen;
    for (Line& l : decoded) {
        if (l.hash.isEmpty()) {
            continue;
        }
        // Equal lines have equal hashes; the stored rows are told apart by hash.
        l.occurrence = ++seen[l.hash];
        lines.append(std::move(l));
    }
    report.lines = static_cast<int>(lines.size());

    const bool statement = source->kind == RecordKind::Statement;
    const bool cheque = source->kind == RecordKind::Cheque;
    // Cheque lists and every statement except OTP's are checked for repeated transaction ids. OTP
    // statements store their id (see below) but are not checked.
    const bool checksTransaction = cheque || (statement && source->source != Source::Otp);
    const FieldId transactionField = cheque ? FieldId::ChqPostalId : FieldId::StmTransactionId;

    // What is stored already: the rows of these lines' hashes, and the
    // transaction identifiers.
    QHash<QString, qint64> firstIdOfHash;
    QHash<QString, qint64> idOfLine;  // hash + '/' + occurrence
    QSet<QString> storedTransactions;
    {
        // A file imported a moment ago through another node of a cluster
        // must be seen here, or it would be stored twice.
        db::CausalReads fresh(context.db);
        // The hashes and ids are deduplicated while keeping their first-seen order before they go
        // to the IN lists.
        QStringList hashes;
        QSet<QString> uniqueHashes;
        QStringList transactions;
        QSet<QString> uniqueTransactions;
        for (const Line& l : lines) {
            if (!uniqueHashes.contains(l.hash)) {
                uniqueHashes.insert(l.hash);
                hashes.append(l.hash);
            }
            if (checksTransaction) {
                const QString id = field(l.text, transactionField);
                if (!uniqueTransactions.contains(id)) {
                    uniqueTransactions.insert(id);
                    transactions.append(id);
                }
            }
        }
        for (qsizetype from = 0; from < hashes.size(); from += kLookupChunk) {
            const QStringList chunk = hashes.mid(from, kLookupChunk);
            const QString sql =
                QStringLiteral("SELECT id, hash, occurrence FROM bank_deposits WHERE hash IN (") +
                db::placeholders(chunk.size()) + QStringLiteral(") ORDER BY id");
            const auto rows = context.db.query(sql, db::Params(chunk.begin(), chunk.end()));
            if (!rows) {
                return core::fail(failedMessage(path, rows.error().message), rows.error().detail);
            }
            for (qsizetype r = 1; r <= rows->size(); ++r) {
                const QString hash = rows->value(r, 2).toString();
                const qint64 id = rows->value(r, 1).toInt();
                // Keeps the smallest id per hash, which becomes the "#ID" of log entries about
                // lines with that hash.
                firstIdOfHash.insert(hash, std::min(firstIdOfHash.value(hash, id), id));
                // Rows with a null occurrence only feed `firstIdOfHash`. They can never mark a
                // line of this file as a duplicate.
                if (!rows->isNull(r, 3)) {
                    idOfLine.insert(hash + u'/' + rows->value(r, 3).toString(), id);
                }
            }
        }
        for (qsizetype from = 0; from < transactions.size(); from += kLookupChunk) {
            const QStringList chunk = transactions.mid(from, kLookupChunk);
            const QString sql =
                QStringLiteral(
                    "SELECT DISTINCT stm_record_id FROM bank_deposits WHERE stm_record_id IN (") +
                db::placeholders(chunk.size()) + u')';
            const auto rows = context.db.query(sql, db::Params(chunk.begin(), chunk.end()));
            if (!rows) {
                return core::fail(failedMessage(path, rows.error().message), rows.error().detail);
            }
            for (qsizetype r = 1; r <= rows->size(); ++r) {
                storedTransactions.insert(stmKey(rows->value(r, 1).toString()));
            }
        }
    }

    // The rules of the source, line by line.
    QList<NewRow> rows;
    QList<PendingEntry> entries;
    QHash<QString, int> firstOwnOccurrence;  // hash -> occurrence of this file's first row
    QSet<QString> ownTransactions;
    // The log entry points to a stored row with the same hash if there is one, else to this file's
    // first new row of that hash (its id is filled in after the insert). Otherwise it carries id 0
    // and an empty hash.
    const auto lookedUp = [&](const Line& l, QString head) {
        PendingEntry e{std::move(head), &l};
        if (firstIdOfHash.contains(l.hash)) {
            e.id = firstIdOfHash.value(l.hash);
            e.hash = l.hash;
        } else if (firstOwnOccurrence.contains(l.hash)) {
            e.hash = l.hash;
            e.ownOccurrence = firstOwnOccurrence.value(l.hash);
        }
        entries.append(std::move(e));
    };
    for (const Line& l : lines) {
        const QString lineKey = l.hash + u'/' + QString::number(l.occurrence);
        // The same hash at the same occurrence is already stored. Re-importing an unchanged file
        // therefore turns every line into a duplicate that is logged with the stored row's id.
        if (idOfLine.contains(lineKey)) {
            ++report.duplicates;
            PendingEntry e{
                stamp + QStringLiteral(": duplikáció: ") + archive + QStringLiteral(" - ") + label,
                &l};
            e.id = idOfLine.value(lineKey);
            e.hash = l.hash;
            entries.append(std::move(e));
            continue;
        }
        // Statement and cheque lines with fewer than 10 non-blank characters are logged and not
        // stored. Direct-debit files are exempt here because their non-"02" records are skipped
        // further down.
        if (source->kind != RecordKind::DirectDebit && trimmedView(l.text).size() < 10) {
            ++report.shortLines;
            lookedUp(l,
                     stamp + QStringLiteral(": empty: ") + archive + QStringLiteral(" - ") + label);
            continue;
        }
        NewRow row;
        row.line = &l;
        row.repeated = l.occurrence > 1;
        QStringList bad;  // "<field>: <value>"
        const auto badField = [&](FieldId id) {
            bad.append(QString::fromUtf16(fieldSpec(id).label) + QStringLiteral(": ") +
                       field(l.text, id));
        };
        // A blank date falls back to today. An unparsable one is logged as a bad field, and the
        // invalid date is still stored with the row.
        const auto dateOrToday = [&](FieldId id) {
            const QString raw = field(l.text, id);
            if (raw.trimmed().isEmpty()) {
                return now.date();
            }
            const QDate d = parseCompactDate(raw);
            if (!d.isValid()) {
                badField(id);
            }
            return d;
        };
        if (checksTransaction) {
            row.stmId = field(l.text, transactionField);
            const QString key = stmKey(row.stmId);
            // A transaction id already stored, or already taken by an earlier line of this same
            // file, makes the line a logged duplicate.
            if (storedTransactions.contains(key) || ownTransactions.contains(key)) {
                ++report.duplicates;
                lookedUp(l, stamp + QStringLiteral(": dupla stm_record_id: ") + row.stmId +
                                QStringLiteral(" - Filename: ") + archive + QStringLiteral(" - ") +
                                label);
                continue;
            }
            ownTransactions.insert(key);
        }
        if (statement) {
            if (source->source == Source::Otp) {
                row.stmId = field(l.text, FieldId::StmTransactionId);
            }
            if (const auto amount = parseForint(field(l.text, FieldId::StmSignedForint))) {
                row.amount = *amount;
            } else {
                badField(FieldId::StmSignedForint);
            }
            // Negative amounts take the debit value date and others the credit one. An unparsable
            // amount leaves 0, so the credit date is used.
            const FieldId dateField =
                row.amount < 0 ? FieldId::StmDebitValueDate : FieldId::StmCreditValueDate;
            row.date = parseCompactDate(field(l.text, dateField));
            if (!row.date.isValid()) {
                badField(dateField);
            }
        } else if (cheque) {
            row.date = dateOrToday(FieldId::ChqPaymentDate);
        } else {
            // Only records whose trimmed text starts with "02" carry a debit; other record types
            // are dropped without a log entry.
            if (!trimmedView(l.text).startsWith(u"02")) {
                continue;  // header, trailer and other record types
            }
            if (const auto amount = parseForint(field(l.text, FieldId::DdAmount))) {
                row.amount = *amount;
            } else {
                badField(FieldId::DdAmount);
            }
            row.date = dateOrToday(FieldId::DdDebitDate);
        }
        // A row with bad fields is still stored. Each bad field adds its own log line giving the
        // line number, the field and the whole line.
        if (!bad.isEmpty()) {
            ++report.malformed;
            for (const QString& b : bad) {
                PendingEntry e;
                e.plain = stamp + QStringLiteral(": hibás mező: ") + archive +
                          QStringLiteral(" - ") + label + QStringLiteral(" - sor: ") +
                          QString::number(l.number) + QStringLiteral(" - ") + b +
                          QStringLiteral(" CSV: ") + l.text;
                entries.append(std::move(e));
            }
        }
        // Only the first stored row per hash is remembered; it is the one that later short or
        // duplicate lines of that hash refer to.
        if (!firstOwnOccurrence.contains(l.hash)) {
            firstOwnOccurrence.insert(l.hash, l.occurrence);
        }
        rows.append(std::move(row));
    }
    report.inserted = static_cast<int>(rows.size());
    // Bytes after the 0x1A end-of-file mark are not imported, but they are logged with their size
    // and their Windows-1250 text.
    if (!split.afterEof.isEmpty()) {
        PendingEntry e;
        e.plain = stamp + QStringLiteral(": 0x1A utáni szöveg: ") + archive +
                  QStringLiteral(" - ") + label + QStringLiteral(" - sor: ") +
                  QString::number(split.eofLine) + QStringLiteral(" - ") +
                  QString::number(split.afterEof.size()) + QStringLiteral(" bájt: ") +
                  core::fromCp1250(split.afterEof);
        entries.append(std::move(e));
    }

    // Entries referring to this file's own rows take their id from `ownIds` by hash and
    // occurrence. An id missing there comes out as 0, which is what a dry run prints.
    const auto compose = [&](const QHash<QString, qint64>& ownIds) {
        report.logEntries.clear();
        for (const PendingEntry& e : entries) {
            if (!e.plain.isEmpty()) {
                report.logEntries.append(e.plain);
                continue;
            }
            const qint64 id = e.ownOccurrence > 0
                                  ? ownIds.value(e.hash + u'/' + QString::number(e.ownOccurrence))
                                  : e.id;
            report.logEntries.append(e.head + QStringLiteral(" - #ID: ") + QString::number(id) +
                                     QStringLiteral(" - HASH: ") + e.hash +
                                     QStringLiteral(" CSV: ") + e.line->text);
        }
    };
    // A dry run reports counts and log entries but opens no transaction, inserts nothing, moves no
    // file and writes no log.
    if (options.dryRun) {
        compose({});
        return report;
    }

    // One transaction: the rows, then the file moves; the commit decides.
    db::Transaction transaction(context.db);
    if (!transaction.started()) {
        return core::fail(failedMessage(path, QStringLiteral("a tranzakció nem indítható")));
    }
    // A batch size below 1 is raised to 1. Each statement inserts up to `batch` rows, with ten
    // bound values per row and `created` set by the server.
    const int batch = std::max(1, options.batchSize);
    const QString rowPlaceholders = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NOW())");
    const Source number = source->source;
    for (qsizetype from = 0; from < rows.size(); from += batch) {
        const qsizetype count = std::min<qsizetype>(batch, rows.size() - from);
        QString sql = QStringLiteral(
            "INSERT INTO bank_deposits (stm_record_id, bank_id, bank, csvrecord, filename, hash, "
            "occurrence, amount, "
            "deposit_date, status, created) VALUES ");
        db::Params params;
        params.reserve(count * 10);
        for (qsizetype i = 0; i < count; ++i) {
            const NewRow& r = rows[from + i];
            if (i) {
                sql += QStringLiteral(", ");
            }
            sql += rowPlaceholders;
            params << (r.stmId.isNull() ? core::Value() : core::Value(r.stmId))
                   << static_cast<int>(number) << label << r.line->text << archive << r.line->hash
                   << r.line->occurrence << core::Money::fromForint(r.amount) << r.date
                   << (r.repeated ? QStringLiteral("already_payed") : QStringLiteral("new"));
        }
        const auto inserted = context.db.query(sql, params);
        if (!inserted) {
            return core::fail(failedMessage(path, inserted.error().message),
                              inserted.error().detail);
        }
    }
    // The ids of this file's rows are known only after the insert, so they are read back by hash.
    // Only hashes that some log entry still needs are queried.
    QHash<QString, qint64> ownIds;
    QStringList ownHashes;
    for (const PendingEntry& e : entries) {
        if (e.ownOccurrence > 0 && !ownHashes.contains(e.hash)) {
            ownHashes.append(e.hash);
        }
    }
    for (qsizetype from = 0; from < ownHashes.size(); from += kLookupChunk) {
        const QStringList chunk = ownHashes.mid(from, kLookupChunk);
        const auto own = context.db.query(
            QStringLiteral("SELECT id, hash, occurrence FROM bank_deposits WHERE hash IN (") +
                db::placeholders(chunk.size()) + u')',
            db::Params(chunk.begin(), chunk.end()));
        if (!own) {
            return core::fail(failedMessage(path, own.error().message), own.error().detail);
        }
        for (qsizetype r = 1; r <= own->size(); ++r) {
            ownIds.insert(own->value(r, 2).toString() + u'/' + own->value(r, 3).toString(),
                          own->value(r, 1).toInt());
        }
    }
    compose(ownIds);

    const auto folder = context.folders.ensure(
        core::Folder::Bank, QStringLiteral("kesz/") + QString::fromLatin1(source->tag));
    if (!folder) {
        return core::fail(failedMessage(path, folder.error().message), folder.error().detail);
    }
    const QString target = QDir(*folder).filePath(archive);
    // An archive file that already exists is never overwritten. The import fails with the
    // transaction left uncommitted and the file still in place.
    if (QFileInfo::exists(target) || !QFile::rename(path, target)) {
        return core::fail(failedMessage(
            path, QStringLiteral("nem helyezhető át ide: ") + QDir::toNativeSeparators(target)));
    }
    // When the commit fails, the file is moved back so that it can be imported again.
    if (auto committed = transaction.commit(); !committed) {
        QFile::rename(target, path);
        return core::fail(failedMessage(path, committed.error().message), committed.error().detail);
    }
    // The rows are in and the file archived; a log that cannot be written
    // is reported but undoes nothing.
    if (auto logged = BANKDEPOSITERRORLOG(context.folders, now.date(), report.logEntries);
        !logged) {
        context.db.log().errorLog(logged.error().message + QStringLiteral(" ") +
                                  logged.error().detail);
    }
    return report;
}

namespace {

// One named lease lock serialises imports. Its owner is derived from `userName`.
core::Result<std::unique_ptr<db::LeaseLock>> importLock(ImportContext& context,
                                                        const QString& userName) {
    return db::LeaseLock::acquire(context.db.params(), QString::fromUtf16(kImportLockName),
                                  QStringLiteral("A banki állományok importálása"),
                                  db::currentOwner(userName));
}

}  // namespace

// Returns false without locking when there is no hook or no "*.FKI" file waiting. The lock is
// taken before the hook runs and held while it runs.
core::Result<bool> runMandateImport(ImportContext& context, const ImportHooks& hooks,
                                    const QString& userName) {
    if (!hooks.mandateImport || !mandateFilesWaiting(context.folders)) {
        return false;
    }
    auto lock = importLock(context, userName);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    if (auto m = hooks.mandateImport(); !m) {
        return std::unexpected(m.error());
    }
    return true;
}

core::Result<RunReport> runImport(ImportContext& context, const QList<ListedFile>& files,
                                  core::Progress& progress, const ImportHooks& hooks,
                                  const QString& userName, const ImportOptions& options) {
    std::unique_ptr<db::LeaseLock> lock;
    // A dry run takes no lock, since it changes neither the database nor the files.
    if (!options.dryRun) {
        auto taken = importLock(context, userName);
        if (!taken) {
            return std::unexpected(taken.error());
        }
        lock = std::move(*taken);
    }
    RunReport report;
    const qint64 total = files.size();
    qint64 done = 0;
    // Cancellation is checked before each file. The files already done keep their results in the
    // report.
    for (const ListedFile& f : files) {
        if (progress.cancelRequested()) {
            break;
        }
        // Rows with a blank name or label are not imported but still advance the progress.
        if (!f.name.trimmed().isEmpty() && !f.label.trimmed().isEmpty()) {
            progress.phase(QStringLiteral("TÜRELEM! Adatok legyujtése: ") +
                           QDir::toNativeSeparators(f.path) + QStringLiteral(" (") + f.label +
                           u')');
            if (f.faulty) {
                // A cheque list with a broken first line is not read.
                report.files.append({f, core::fail(kOpenError, QDir::toNativeSeparators(f.path))});
            } else {
                report.files.append(
                    {f, IMPORTCSVTOTABLE(context, f.path, f.label.trimmed(), options)});
                // The work list is reloaded only after a file that succeeded outside a dry run.
                if (report.files.last().result && !options.dryRun && hooks.reloadWorkList) {
                    hooks.reloadWorkList();
                }
            }
        }
        progress.advance(++done, total);
        // A lost lock ends the run after the current file and returns only the failure, not the
        // partial report.
        if (lock && lock->lost()) {
            return core::fail(
                QStringLiteral("A banki állományok importálása megszakadt: elveszett a zárolás."));
        }
    }
    // The mandate hook runs once after the files, also after a cancel. Its error is stored in the
    // report rather than failing the run.
    if (!options.dryRun && mandateFilesWaiting(context.folders) && hooks.mandateImport) {
        report.mandateRan = true;
        if (auto m = hooks.mandateImport(); !m) {
            report.mandateError = m.error();
        }
    }
    return report;
}

}  // namespace tarvo::banking
