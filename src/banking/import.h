#pragma once

#include "banking/discovery.h"
#include "core/clock.h"
#include "core/data_root.h"
#include "core/progress.h"
#include "core/result.h"
#include "db/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarvo::banking {

struct ImportContext {
    db::Database& db;
    core::DataRoot folders;
    const core::Clock& clock;
};

struct ImportOptions {
    // Reads, looks up and counts; writes no row, moves no file, logs nothing.
    bool dryRun = false;
    // Rows per insert statement.
    int batchSize = 500;
};

// What became of one file.
struct FileReport {
    QString path;
    QString label;
    QString archiveName;     // the name under \Bank\kesz\<tag>\ (also in a dry run)
    int lines = 0;           // data lines (no header, no blank lines)
    int inserted = 0;        // rows written (or to be written)
    int duplicates = 0;      // "duplikáció" and "dupla stm_record_id"
    int shortLines = 0;      // "empty"
    int malformed = 0;       // lines with an unreadable amount or date
    QStringList logEntries;  // appended to the month's error log
};

// IMPORTCSVTOTABLE: imports one file as one transaction. A file that
// cannot be opened gives "FILE NYITÁSI HIBA!"; a failed statement or move
// leaves the file where it was, nothing written, with the file and the
// reason in the message. After the commit the file is in the archive and
// the log entries are appended.
core::Result<FileReport> IMPORTCSVTOTABLE(ImportContext& context, const QString& path,
                                          const QString& label, const ImportOptions& options = {});

// The archive name: yyyymmdd_hhmmss_<tag>_<file name>.
QString archiveName(const QDateTime& when, const QString& tag, const QString& fileName);
// BANKDEPOSITERRORLOG: appends entries to \Bank\log\yyyy_mm_error.log.
core::Result<void> BANKDEPOSITERRORLOG(const core::DataRoot& folders, const QDate& month,
                                       const QStringList& entries);
QString errorLogPath(const core::DataRoot& folders, const QDate& month);

// The steps of an import run other subsystems provide. Empty hooks are
// skipped.
struct ImportHooks {
    // The mandate import of the direct-debit subsystem (UGIROUGYFELNEW),
    // run when mandate files wait in \OTP\EXPORT\. It runs while the
    // import lock is held and must not take that lock itself.
    std::function<core::Result<void>()> mandateImport;
    // GRIDFILL_BANKDEPOSITSTABLE: reloads and identifies the Work list
    // after a file was imported.
    std::function<void()> reloadWorkList;
};

struct FileOutcome {
    ListedFile file;
    core::Result<FileReport> result;
};

struct RunReport {
    QList<FileOutcome> files;
    bool mandateRan = false;
    std::optional<core::Error> mandateError;
};

inline constexpr auto kImportLockName = u"bank_import";

// The import run: every listed file with a name and a source label, in list
// order, under the named server lock that keeps import runs and the mandate
// import apart; then the mandate import when mandate files wait. A dry run
// takes no lock and runs no mandate import.
core::Result<RunReport> runImport(ImportContext& context, const QList<ListedFile>& files,
                                  core::Progress& progress, const ImportHooks& hooks,
                                  const QString& userName, const ImportOptions& options = {});

// The mandate import on its own (the window's opening): under the import
// lock, when mandate files wait and the hook is set. True when it ran.
core::Result<bool> runMandateImport(ImportContext& context, const ImportHooks& hooks,
                                    const QString& userName);

}  // namespace tarvo::banking
