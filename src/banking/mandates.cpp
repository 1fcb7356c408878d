/*
 * Applies OTP direct-debit mandate files (*.FKI) to subscriber records. UGYFATOMB parses a file's
 * "03" records into MandateRecord values. applyFile writes them in one transaction, adds an event
 * row per change and moves the file into the archive folder, retrying on retryable conflicts.
 * UGIROUGYFELNEW runs applyFile over every waiting file, writes failures and missing subscribers
 * to the error log, builds the summary message and logs it. mandateImportHook wraps that run for
 * the import, with wait and result messages.
 */
#include "banking/mandates.h"

#include "banking/direct_debit.h"
#include "banking/discovery.h"
#include "banking/records.h"
#include "core/codecs.h"
#include "core/formats.h"
#include "db/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvo::banking {

namespace {

// OTP mandates give their subscribers this bank_id (OTP's Id plus 1).
constexpr int kOtpMandateBankId = 11;
// The last byte the record's fields reach.
constexpr int kRecordLength = 141;

QString dashed(const QDate& d) {
    return core::sqlDateText(d);
}

}  // namespace

// Lines not starting with "03" are skipped. The first bad "03" record fails the whole parse,
// naming its line number, so no partial list is returned. The length is checked on the raw bytes
// before decoding. CP1250 is a single-byte encoding, so byte positions equal character positions.
core::Result<QList<MandateRecord>> UGYFATOMB(const QByteArray& bytes) {
    const SplitFile split = splitLines(bytes);
    QList<MandateRecord> out;
    for (const RawLine& raw : split.lines) {
        if (!raw.bytes.startsWith("03")) {
            continue;
        }
        const auto bad = [&raw](const QString& reason) {
            return core::fail(QStringLiteral("%1. sor: %2").arg(raw.number).arg(reason));
        };
        if (raw.bytes.size() < kRecordLength) {
            return bad(QStringLiteral("a sor túl rövid (%1 bájt, legalább %2 kell)")
                           .arg(raw.bytes.size())
                           .arg(kRecordLength));
        }
        const QString line = core::fromCp1250(raw.bytes);
        MandateRecord r;
        r.line = raw.number;
        r.operation = field(line, 11, 1);
        r.subscriber = field(line, 27, 6);
        if (!allDigits(r.subscriber)) {
            return bad(QStringLiteral("az ügyfélszám nem hat számjegy: „%1”").arg(r.subscriber));
        }
        r.account = field(line, 49, 24).trimmed();
        struct DateField {
            int position;
            QDate* into;
            const char16_t* label;
        };
        // The three dates share one check. An all-zero field leaves the date default-constructed
        // (invalid), and mandateChangedEvent then prints "-" for the mandate date.
        for (const DateField& d :
             {DateField{108, &r.firstDay, u"kezdő nap"}, DateField{116, &r.lastDay, u"utolsó nap"},
              DateField{124, &r.mandateDate, u"felhatalmazás dátuma"}}) {
            const QString text = field(line, d.position, 8);
            if (text == u"00000000") {
                continue;  // no date
            }
            *d.into = parseCompactDate(text);
            // Both checks are needed: the text must be eight digits and must also form a real
            // calendar date.
            if (!allDigits(text) || !d.into->isValid()) {
                return bad(QStringLiteral("hibás %1: „%2”").arg(QString::fromUtf16(d.label), text));
            }
        }
        r.limitDigits = field(line, 132, 10);
        if (!allDigits(r.limitDigits)) {
            return bad(QStringLiteral("a limit nem csak számjegy: „%1”").arg(r.limitDigits));
        }
        out.append(std::move(r));
    }
    return out;
}

// For example, "0000000000" gives 0 and "NINCS LIMIT!", and "0001500000" is cut to 999999 with
// "TITKOS LIMIT!". "0000050000" gives 50000, keeping the digit text with its leading zeros. Text
// that is not a number converts to 0 and so reads as no limit.
MandateLimit mandateLimit(const QString& digits) {
    const qint64 value = digits.toLongLong();
    if (value == 0) {
        return {0, QStringLiteral("0"), QStringLiteral("NINCS LIMIT!")};
    }
    if (value >= 999999) {
        return {999999, QStringLiteral("999999"), QStringLiteral("TITKOS LIMIT!")};
    }
    return {value, digits, QString()};
}

// This is the event text for an account change. It records the new account, the operation, the
// limit with its note, the start and end dates, and the mandate date or "-".
QString mandateChangedEvent(const MandateRecord& r, const MandateLimit& limit) {
    return QStringLiteral("UGIRO-FKI: Bankszámla átírva erre: ") + r.account +
           QStringLiteral("; Muvelet: ") + r.operation + QStringLiteral("; Limit= ") + limit.text +
           QStringLiteral(" Ft.; ") + limit.note + QStringLiteral("; Kezd.: ") +
           dashed(r.firstDay) + QStringLiteral("; Vég: ") + dashed(r.lastDay) +
           QStringLiteral("; Felhat.dátum: ") +
           (r.mandateDate.isValid() ? dashed(r.mandateDate) : QStringLiteral("-")) + u';';
}

// This is the same text without the account. It has no space after "Felhat.dátum:".
QString mandateCancelledEvent(const MandateRecord& r, const MandateLimit& limit) {
    return QStringLiteral("UGIRO-FKI: Muvelet: ") + r.operation + QStringLiteral("; Limit= ") +
           limit.text + QStringLiteral(" Ft.; ") + limit.note + QStringLiteral("; Kezd.: ") +
           dashed(r.firstDay) + QStringLiteral("; Vég: ") + dashed(r.lastDay) +
           QStringLiteral("; Felhat.dátum:") +
           (r.mandateDate.isValid() ? dashed(r.mandateDate) : QStringLiteral("-")) + u';';
}

// QFileInfo drops the directory and only the last suffix, so a file "a.b.FKI" becomes "<14-digit
// stamp>_a.b.FKI". All files of one run share the same start stamp, so their names differ only by
// base name.
QString mandateArchiveName(const QDateTime& start, const QString& fileName) {
    return start.toString(QStringLiteral("yyyyMMddHHmmss")) + u'_' +
           QFileInfo(fileName).completeBaseName() + QStringLiteral(".FKI");
}

namespace {

struct FileOutcome {
    int records = 0;
    QStringList missing;  // log lines
};

// The file is read and parsed before any transaction starts, so a parse error leaves the database
// untouched and the file in place.
core::Result<FileOutcome> applyFile(MandateContext& c, const QString& path, const QString& target) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return core::fail(QStringLiteral("NYITÁSI HIBA"), file.errorString());
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const auto records = UGYFATOMB(bytes);
    if (!records) {
        return std::unexpected(records.error());
    }
    FileOutcome outcome;
    const auto work = [&]() -> core::Result<void> {
        // The outcome is reset at the start of each attempt, so a retried transaction does not
        // count records or missing lines twice.
        outcome = {};
        const QString bankCode = core::codeText(PaymentMethod::DirectDebit);
        const QString chequeCode = core::codeText(PaymentMethod::Cheque);
        for (const MandateRecord& r : *records) {
            // FOR UPDATE locks the subscriber row until commit or rollback, so the account
            // compared for "T" cannot change under this transaction.
            const auto found = c.db.query(u"SELECT id, bankszla FROM subs WHERE id = ? FOR UPDATE",
                                          {r.subscriber.toLongLong()});
            if (!found) {
                return std::unexpected(found.error());
            }
            // An unknown subscriber does not fail the file. It is only reported as a log line, and
            // the record is not counted in outcome.records.
            if (found->size() == 0) {
                outcome.missing.append(QStringLiteral("Missing sub_id: #") + r.subscriber +
                                       QStringLiteral(" - (Renewed) File: ") +
                                       QDir::toNativeSeparators(target));
                continue;
            }
            const qint64 id = found->value(1, 1).toInt();
            const MandateLimit limit = mandateLimit(r.limitDigits);
            QString event;
            db::ResultSet updated;
            // "U" switches the subscriber to direct debit, stores the new account and sets the OTP
            // bank_id, the limit and the dates.
            if (r.operation == u"U") {
                updated = c.db.SQL(
                    u"UPDATE subs SET fizmod = ?, bankszla = ?, bank_id = ?, ugiro_limit = ?, "
                    u"ugiro_start_date = ?, ugiro_end_date = ? WHERE id = ?",
                    {bankCode, r.account, kOtpMandateBankId, limit.stored, r.firstDay, r.lastDay,
                     id});
                event = mandateChangedEvent(r, limit);
            } else if (r.operation == u"T" &&
                       found->value(1, 2).toString().trimmed() == r.account) {
                // "T" switches to cheque and keeps the stored account, but only when the trimmed
                // stored account equals the record's. Otherwise this record updates nothing and
                // logs no event.
                updated = c.db.SQL(
                    u"UPDATE subs SET fizmod = ?, bank_id = ?, ugiro_limit = ?, "
                    u"ugiro_start_date = ?, ugiro_end_date = ? WHERE id = ?",
                    {chequeCode, kOtpMandateBankId, limit.stored, r.firstDay, r.lastDay, id});
                event = mandateCancelledEvent(r, limit);
            }
            if (!updated.ok()) {
                return core::fail(updated.error(), updated.error(), updated.errorCode());
            }
            // Only a record that produced an update writes an event row, with the subscriber's ID
            // as text and the type "default".
            if (!event.isEmpty()) {
                const auto logged = c.db.query(
                    u"INSERT INTO system_events (`date`, modul, msg, `user`, sub_id, `type`) "
                    u"VALUES (now(), ?, ?, ?, ?, ?)",
                    {QString::fromUtf16(kMandateModule), event, c.db.userName(),
                     QString::number(id), QStringLiteral("default")});
                if (!logged) {
                    return std::unexpected(logged.error());
                }
            }
            ++outcome.records;
        }
        // The file moves inside the transaction: a failed commit moves it back.
        if (QFileInfo::exists(target) || !QFile::rename(path, target)) {
            return core::fail(QStringLiteral("nem helyezhető át ide: ") +
                              QDir::toNativeSeparators(target));
        }
        return {};
    };
    // Each attempt runs in its own block, so the Transaction is destroyed before the result is
    // checked. At most three attempts are made, and only conflicts that db::isRetryableConflict
    // accepts are retried.
    for (int attempt = 1;; ++attempt) {
        core::Result<void> done;
        int fault = 0;
        {
            db::Transaction transaction(c.db);
            if (!transaction.started()) {
                return core::fail(QStringLiteral("a tranzakció nem indítható"));
            }
            done = work();
            if (done) {
                done = transaction.commit();
                if (!done) {
                    // The move happened inside work(). Moving the file back after a failed commit
                    // keeps the file and the database in step, and lets a retry find the file
                    // again.
                    QFile::rename(target, path);
                }
            } else {
                transaction.rollback();
            }
            // The fault code is read while the transaction object still exists, because the retry
            // decision below depends on it.
            fault = transaction.faultCode();
        }
        if (done) {
            return outcome;
        }
        if (!db::isRetryableConflict(fault) || attempt >= 3) {
            return std::unexpected(done.error());
        }
    }
}

}  // namespace

// Returns noFiles with the no-mandates message when nothing waits. Each file gets its own
// transaction, so a failing file is logged and skipped while files already done stay committed and
// archived.
core::Result<MandateReport> UGIROUGYFELNEW(MandateContext& c) {
    MandateReport report;
    const QStringList files = c.folders.files(core::Folder::OtpExport, {QStringLiteral("*.FKI")});
    if (files.isEmpty()) {
        report.noFiles = true;
        report.message = QString::fromUtf16(kNoMandates);
        return report;
    }
    // One timestamp is taken for the whole run, so every archive name of this run carries the same
    // stamp.
    const QDateTime start = c.clock.now();
    const auto folder = c.folders.ensure(core::Folder::Bank, QStringLiteral("kesz/ugiro_otp_felh"));
    if (!folder) {
        return std::unexpected(folder.error());
    }
    const QString errorLog = QString::fromUtf16(kMandateErrorLog);
    for (const QString& path : files) {
        const QString target = QDir(*folder).filePath(mandateArchiveName(start, path));
        const auto outcome = applyFile(c, path, target);
        // A failed file is kept in report.failures and in the error log with a note that it stayed
        // in place. The loop then goes on to the next file.
        if (!outcome) {
            const QString reason = outcome.error().message;
            report.failures.append({QDir::toNativeSeparators(path), reason});
            c.log.append(errorLog, QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason +
                                       QStringLiteral(" - az állomány a helyén maradt."));
            continue;
        }
        for (const QString& line : outcome->missing) {
            c.log.append(errorLog, line);
        }
        report.records += outcome->records;
        report.missing += static_cast<int>(outcome->missing.size());
        ++report.files;
        report.archived.append(QDir::toNativeSeparators(target));
    }

    const QString counts = QString::number(report.records) +
                           QStringLiteral(" rekord. Fileok száma: ") +
                           QString::number(report.files);
    // Whether the run counts as an error is decided by report.isError(). The error text names
    // missing subscriber numbers when there were any, and lists each file that was left in place.
    if (!report.isError()) {
        report.message =
            QStringLiteral(
                "UGIRO felhatalmazások feldolgozása KÉSZ! Feldolgozott tételek száma: ") +
            counts;
    } else {
        report.title = QStringLiteral("---- HIBA! ----");
        report.message =
            QStringLiteral("HIBA! HIBA! HIBA!\n") +
            (report.missing > 0
                 ? QStringLiteral("A feldolgozás során hiba lépett fel a hiányzó ügyfél számok "
                                  "miatt! Kérlek ellenorizd az UGIRO_ERROR.log fileban!")
                 : QStringLiteral("A feldolgozás során hiba lépett fel! Kérlek ellenorizd az "
                                  "UGIRO_ERROR.log fileban!")) +
            u'\n' + counts;
        for (const MandateFailure& f : report.failures) {
            report.message += QStringLiteral("\nNem feldolgozott, a helyén maradt állomány: ") +
                              f.path + QStringLiteral(" - ") + f.reason;
        }
    }
    // The summary goes to the mandate log on success and on error alike, but not when there were
    // no files.
    c.log.append(QString::fromUtf16(kMandateLog), report.message);
    return report;
}

// The context is copied into the hook, while the prompter is held by reference and must outlive
// it. The lambda is mutable because UGIROUGYFELNEW takes a non-const context.
std::function<core::Result<void>()> mandateImportHook(MandateContext context,
                                                      core::Prompter& prompter) {
    return [context, &prompter]() mutable -> core::Result<void> {
        // When no mandate file waits, the hook only shows the no-mandates message and succeeds.
        if (!mandateFilesWaiting(context.folders)) {
            prompter.message(QString::fromUtf16(kNoMandates));
            return {};
        }
        prompter.showWait(QStringLiteral("Vannak banki felhatalmazások!"),
                          QStringLiteral("Banki felhatalmazások feldolgozása..."));
        const auto report = UGIROUGYFELNEW(context);
        // The wait message is hidden before the result is checked, so it does not stay on screen
        // when the run fails.
        prompter.hideWait();
        if (!report) {
            return std::unexpected(report.error());
        }
        prompter.message(report->message, report->title,
                         report->isError() ? core::MessageKind::Stop : core::MessageKind::Info);
        return {};
    };
}

}  // namespace tarvo::banking
