/*
 * Registers three console commands under "bank" and runs them. Each handler reads its options,
 * opens the database and session through app::withDatabase, passes the work to the banking
 * routines, and turns their reports into output lines and an exit code. "bank import" lists the
 * detected files, runs the import with a mandate hook that can ask questions through the prompter,
 * and prints counts for each file. "bank mandates" runs only the mandate step and captures its
 * report through the hook. "bank ugiro" checks its options before touching the database and then
 * writes the collection file.
 */
#include "banking/commands/commands.h"

#include "app/commands/commands.h"

#include "banking/direct_debit.h"
#include "banking/discovery.h"
#include "banking/import.h"
#include "banking/mandates.h"
#include "core/clock.h"
#include "core/text_log.h"
#include "db/database.h"
#include "session/session.h"

#include <QDir>

namespace tarvo::banking {

namespace {

using cli::Context;

// One line of a file's counters, in the order: lines, new, duplicate, short and malformed rows.
QString counts(const FileReport& r) {
    return QStringLiteral("sorok: %1, új: %2, duplikált: %3, rövid: %4, hibás mezős: %5")
        .arg(r.lines)
        .arg(r.inserted)
        .arg(r.duplicates)
        .arg(r.shortLines)
        .arg(r.malformed);
}

// Every listed file is printed first; a file with an empty label is shown with the unknown-bank,
// skipped marker.
int bankImport(Context& c) {
    // The flag is read before the database opens, so the lambda captures a plain bool.
    const bool dryRun = c.isSet(QStringLiteral("dry-run"));
    core::SystemClock clock;
    return app::withDatabase(c, [&](db::Database& database, session::Session& s) {
        const auto accounts = loadBankAccounts(database);
        if (!accounts) {
            return c.fail(accounts.error().message);
        }
        ImportContext context{database, s.folders(), clock};
        const QList<ListedFile> files = FILLFILELISTGRID(context.folders, *accounts);
        for (const ListedFile& f : files) {
            c.out(f.name + u'\t' +
                  (f.label.isEmpty() ? QStringLiteral("(ismeretlen bank, kihagyva)") : f.label) +
                  u'\t' + f.date);
        }
        ImportOptions options;
        options.dryRun = dryRun;
        core::ConsoleProgress progress;
        ImportHooks hooks;
        // The mandate step reuses the import's database, folders and clock, and may ask questions
        // through this command's prompter.
        hooks.mandateImport =
            mandateImportHook({database, context.folders, clock, database.log()}, c.prompter());
        const auto run =
            runImport(context, files, progress, hooks, QStringLiteral("tarvo-cli"), options);
        if (!run) {
            return c.fail(run.error().message);
        }
        // A failed file does not stop the listing. It only makes the exit code cli::exitFailure
        // once every file and the mandate error have been reported.
        bool failed = false;
        for (const FileOutcome& o : run->files) {
            if (o.result) {
                // A dry run archives nothing, so the archive name is left off.
                c.out(o.file.name + QStringLiteral(": ") + counts(*o.result) +
                      (dryRun ? QString() : QStringLiteral(" -> ") + o.result->archiveName));
            } else {
                failed = true;
                c.prompter().message(o.file.name + QStringLiteral(": ") + o.result.error().message,
                                     QStringLiteral("Hiba:"), core::MessageKind::Stop);
            }
        }
        if (run->mandateError) {
            failed = true;
            c.prompter().message(run->mandateError->message, QStringLiteral("Hiba:"),
                                 core::MessageKind::Stop);
        }
        return failed ? cli::exitFailure : 0;
    });
}

// runMandateImport decides whether the hook runs at all. The hook stores UGIROUGYFELNEW's report
// in the captured optional. If the hook never ran, the optional stays empty and the command prints
// kNoMandates with exit code 0.
int bankMandates(Context& c) {
    core::SystemClock clock;
    return app::withDatabase(c, [&](db::Database& database, session::Session& s) {
        MandateContext mandates{database, s.folders(), clock, database.log()};
        ImportContext context{database, mandates.folders, clock};
        // The report is the command's output; failures make the exit code.
        std::optional<MandateReport> report;
        ImportHooks hooks;
        // Captures by reference; report and mandates live in the enclosing lambda, which outlives
        // runMandateImport.
        hooks.mandateImport = [&]() -> core::Result<void> {
            auto r = UGIROUGYFELNEW(mandates);
            if (!r) {
                return std::unexpected(r.error());
            }
            report = std::move(*r);
            return {};
        };
        const auto ran = runMandateImport(context, hooks, QStringLiteral("tarvo-cli"));
        if (!ran) {
            return c.fail(ran.error().message);
        }
        if (!report) {
            c.out(QString::fromUtf16(kNoMandates));
            return 0;
        }
        for (const QString& archived : report->archived) {
            c.out(QStringLiteral("archiválva: ") + archived);
        }
        c.out(report->message);
        // A report that carries an error fails the command even though the run itself succeeded.
        return report->isError() ? cli::exitFailure : 0;
    });
}

// Both options are checked before any connection is made. The due date must be written as
// yyyy-MM-dd; UGIROKI additionally requires it to be later than today.
int bankUgiro(Context& c) {
    const QDate due =
        QDate::fromString(c.value(QStringLiteral("due")), QStringLiteral("yyyy-MM-dd"));
    if (!due.isValid()) {
        return c.fail(QStringLiteral("A --due értéke éééé-hh-nn alakú dátum legyen."));
    }
    bool ok = false;
    const int position = c.value(QStringLiteral("bank")).toInt(&ok);
    // Only the two bank positions the collection file supports are accepted.
    if (!ok || (position != kDorvanyPosition && position != kOtpPosition)) {
        return c.fail(QString::fromUtf16(kOnlyTwoBanksMessage));
    }
    core::SystemClock clock;
    return app::withDatabase(c, [&](db::Database& database, session::Session& s) {
        const auto banks = BANKFILL(database);
        if (!banks) {
            return c.fail(banks.error().message);
        }
        // The position is 1-based in BANKFILL's list, which is ordered by name then id. For
        // example, position 3 picks banks->at(2), and a list of only two banks refuses it.
        if (position > banks->size()) {
            return c.fail(QStringLiteral("A bankok listájában nincs %1. bank.").arg(position));
        }
        const core::DataRoot folders = s.folders();
        QString folder = c.value(QStringLiteral("folder"));
        // Without --folder, the OTP position writes into the OTP import folder and the other
        // position into the direct-debit folder.
        if (folder.isEmpty()) {
            folder = folders.path(position == kOtpPosition ? core::Folder::OtpImport
                                                           : core::Folder::DirectDebit);
        }
        // The sequence counter's seed and its mirror copy are kept in Tarvo.Ini in the program
        // folder.
        CollectionContext context{database, clock,
                                  QDir(s.programFolder).filePath(QStringLiteral("Tarvo.Ini"))};
        core::ConsoleProgress progress;
        // The company name is the first CEGTOMB entry, or an empty string when the list is empty.
        const auto report =
            UGIROKI(context, {banks->at(position - 1), position, due, folder, s.CEGTOMB.value(0)},
                    progress);
        if (!report) {
            return c.fail(report.error().message);
        }
        c.out(report->message);
        return 0;
    });
}

}  // namespace

// Each entry gives the command words, a summary, positional arguments (none here), options as
// name, value label, help text and an optional default, and the handler; --bank defaults to
// kOtpPosition.
void registerCommands(cli::Registry& registry) {
    registry.add(
        {{QStringLiteral("bank"), QStringLiteral("import")},
         QStringLiteral("beolvassa a felismert banki, UGIRO és sárgacsekk állományokat"),
         {},
         {{QStringLiteral("dry-run"),
           {},
           QStringLiteral(
               "Csak kiírja állományonként a sorok, az új, a duplikált és a hibás sorok számát; "
               "semmit nem ír és nem mozgat.")}},
         bankImport});
    registry.add(
        {{QStringLiteral("bank"), QStringLiteral("ugiro")},
         QStringLiteral("elkészíti a csoportos beszedési (UGIRO) állományt a bank számára"),
         {},
         {{QStringLiteral("due"), QStringLiteral("ÉÉÉÉ-HH-NN"),
           QStringLiteral("A tételek fizetési határideje; a mai napnál későbbi.")},
          {QStringLiteral("bank"), QStringLiteral("HELY"),
           QStringLiteral("A bank helye a név szerint rendezett banklistában: 1 (Dorványi TKSZ) "
                          "vagy 6 (OTP)."),
           QString::number(kOtpPosition)},
          {QStringLiteral("folder"), QStringLiteral("MAPPA"),
           QStringLiteral(
               "Ide kerül az állomány; alapból az OTP\\IMPORT, illetve az UGIRO mappa.")}},
         bankUgiro});
    registry.add({{QStringLiteral("bank"), QStringLiteral("mandates")},
                  QStringLiteral("feldolgozza a bank felhatalmazási állományait (*.FKI) az "
                                 "OTP\\EXPORT mappából"),
                  {},
                  {},
                  bankMandates});
}

}  // namespace tarvo::banking
