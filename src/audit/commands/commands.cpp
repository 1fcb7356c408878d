/*
 * Registers the command-line audit export and runs it. exportCommand turns the options into a
 * Selection and checks it with checkSelection before any database is opened. Inside
 * app::withDatabase it then picks the target folder, loads the issuer and calls exportInvoices
 * with console progress. It prints the success message, or fails with the error's message text.
 */
#include "audit/commands/commands.h"

#include "app/commands/commands.h"

#include "audit/audit_export.h"
#include "core/data_root.h"
#include "core/formats.h"
#include "session/session.h"

namespace tarvo::audit {

namespace {

using cli::Context;

int exportCommand(Context& c) {
    const bool byDate = c.isSet(QStringLiteral("from")) || c.isSet(QStringLiteral("to"));
    const bool byNumber = c.isSet(QStringLiteral("first")) || c.isSet(QStringLiteral("last"));
    // Exactly one kind of filter is allowed: options of both kinds, or none, fail here.
    if (byDate == byNumber) {
        return c.fail(QStringLiteral(
            "Adja meg a számlák kelte (--from, --to) vagy sorszáma (--first, --last) "
            "szerinti szűrést, a kettő közül az egyiket."));
    }
    core::SystemClock clock;
    Selection selection;
    selection.by = byDate ? FilterBy::IssueDate : FilterBy::Number;
    // Both dates start as today; under the number filter they stay so and become the file header's
    // dates when nothing matches.
    selection.from = selection.to = clock.today();
    if (byDate) {
        for (const char* option : {"from", "to"}) {
            const QString text = c.value(QString::fromLatin1(option)).trimmed();
            // Dates must be exactly yyyy-MM-dd; anything else, empty text included, fails naming
            // the option.
            const QDate d = QDate::fromString(text, u"yyyy-MM-dd");
            if (!d.isValid()) {
                return c.fail(QStringLiteral("Hibás dátum (--%1): \"%2\"; a formája éééé-hh-nn.")
                                  .arg(QString::fromLatin1(option), text));
            }
            (option[0] == 'f' ? selection.from : selection.to) = d;
        }
    } else {
        // Number texts go on untrimmed; checkSelection trims and checks them.
        selection.firstNumber = c.value(QStringLiteral("first"));
        selection.lastNumber = c.value(QStringLiteral("last"));
    }
    const auto filter = checkSelection(selection);
    if (!filter) {
        return c.fail(filter.error().message);
    }

    return app::withDatabase(c, [&](db::Database& database, session::Session& s) {
        QString folder;
        if (c.isSet(QStringLiteral("folder"))) {
            folder = c.value(QStringLiteral("folder"));
        } else {
            // Without --folder the folder comes from the session's folders via ensure, and its
            // error message fails the command.
            const auto nav = s.folders().ensure(core::Folder::Nav);
            if (!nav) {
                return c.fail(nav.error().message);
            }
            folder = *nav;
        }

        const Issuer issuer = loadIssuer(database, s);
        core::ConsoleProgress progress;
        const auto done = exportInvoices(database, issuer, *filter, folder, clock, progress);
        if (!done) {
            return c.fail(done.error().message);
        }
        // maxNotes is the note count itself, so every note is printed.
        c.out(successMessage(*done, static_cast<int>(done->notes.size())));
        return 0;
    });
}

}  // namespace

void registerCommands(cli::Registry& registry) {
    registry.add(
        {{QStringLiteral("audit"), QStringLiteral("export")},
         QStringLiteral("adóhatósági ellenőrzési adatszolgáltatás: a számlák XML-be "
                        "(Szamla_<dátum>_<idő>.xml)"),
         {},
         {{QStringLiteral("from"), QStringLiteral("éééé-hh-nn"),
           QStringLiteral("A számla keltétől.")},
          {QStringLiteral("to"), QStringLiteral("éééé-hh-nn"), QStringLiteral("A számla keltéig.")},
          {QStringLiteral("first"), QStringLiteral("sorszám"),
           QStringLiteral("Kezdő számlasorszám.")},
          {QStringLiteral("last"), QStringLiteral("sorszám"),
           QStringLiteral("Záró számlasorszám.")},
          {QStringLiteral("folder"), QStringLiteral("mappa"),
           QStringLiteral("A célkönyvtár; alapesetben a NAV mappa az adatgyökérben.")}},
         exportCommand});
}

}  // namespace tarvo::audit
