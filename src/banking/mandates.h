#pragma once

#include "core/clock.h"
#include "core/data_root.h"
#include "core/prompter.h"
#include "core/result.h"
#include "core/text_log.h"
#include "db/database.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tarvo::banking {

// One "03" record of a mandate file (fields by byte position).
struct MandateRecord {
    int line = 0;         // 1-based line of the file
    QString operation;    // "U" new or changed, "T" cancelled
    QString subscriber;   // six digits as written
    QString account;      // trimmed
    QDate firstDay;       // empty: none (eight zeros)
    QDate lastDay;        // empty: none
    QDate mandateDate;    // empty: none
    QString limitDigits;  // the ten characters as written
};

// UGYFATOMB: the "03" records of a file's bytes, the first line included.
// A "03" line that is too short, or whose subscriber field is not six
// digits, whose dates are impossible or whose limit holds anything but
// digits, makes the whole file unreadable: the error names the line.
core::Result<QList<MandateRecord>> UGYFATOMB(const QByteArray& bytes);

// The limit as stored and noted: 0 is "NINCS LIMIT!", 999999 and more is
// stored as 999999 with "TITKOS LIMIT!", anything else is the ten
// characters as written with no note.
struct MandateLimit {
    qint64 stored = 0;
    QString text;  // as the event shows it
    QString note;
};
MandateLimit mandateLimit(const QString& digits);

// The event texts of module "ugirougyfel".
QString mandateChangedEvent(const MandateRecord& record, const MandateLimit& limit);
QString mandateCancelledEvent(const MandateRecord& record, const MandateLimit& limit);

inline constexpr auto kMandateModule = u"ugirougyfel";
inline constexpr auto kMandateErrorLog = u"UGIRO_ERROR.log";
inline constexpr auto kMandateLog = u"UGIRO.log";
inline constexpr auto kNoMandates = u"Nincs feltöltendo adat";

struct MandateContext {
    db::Database& db;
    core::DataRoot folders;
    const core::Clock& clock;
    core::TextLog& log;  // the program folder's text logs
};

// A file that could not be processed: rolled back and left in place.
struct MandateFailure {
    QString path;
    QString reason;
};

struct MandateReport {
    bool noFiles = false;  // nothing waited
    int records = 0;       // records of the processed files
    int files = 0;         // files processed and archived
    int missing = 0;       // records of unknown subscribers
    QList<MandateFailure> failures;
    QStringList archived;  // full archive paths
    // The final message and its title, as appended to "UGIRO.log".
    QString message;
    QString title;
    bool isError() const { return missing > 0 || !failures.isEmpty(); }
};

// The archive name: start of the run as yyyymmddhhmmss, "_", the file's
// name without its extension, ".FKI".
QString mandateArchiveName(const QDateTime& start, const QString& fileName);

// UGIROUGYFELNEW: every "*.FKI" of \OTP\EXPORT\, each file as one
// transaction (its updates and events commit, then it moves to
// \Bank\kesz\ugiro_otp_felh\). Runs under the bank import's lock, which
// the caller holds.
core::Result<MandateReport> UGIROUGYFELNEW(MandateContext& context);

// The import hook of the window and the command line: the wait window,
// the mandate import and its final message through the prompter.
std::function<core::Result<void>()> mandateImportHook(MandateContext context,
                                                      core::Prompter& prompter);

}  // namespace tarvo::banking
